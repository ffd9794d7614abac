// AES block cipher (128, 192 and 256-bit keys) and its ECB loops, used by the cipher layer of
// the wire format and by the records exchanged with the hall.
#pragma once
#include <cstdint>

class CAes {
public:
    CAes() = default;
    virtual ~CAes();

    // Builds both key schedules: 97..128 bits give a 128-bit key (16 key bytes read), 161..192 a
    // 192-bit key, 225..256 a 256-bit key. A null key or any other bit count answers 0 and leaves
    // the object without a key, so that every later call encrypts nothing.
    virtual int SetKey(const uint8_t* key, int keyBits);
    // One 16-byte block each; 0 (and nothing written) without a key. In and out may be the same.
    virtual int EncryptBlock(const uint8_t* in, uint8_t* out);
    virtual int DecryptBlock(const uint8_t* in, uint8_t* out);

    // ECB over n bytes. *outLength receives 16 * (n / 16 + 1); with a null out nothing else
    // happens. Encrypting writes exactly that many bytes: the input's whole blocks, then its last
    // 0..15 bytes padded with zeros to a block. Decrypting writes the whole blocks and a
    // zero-padded partial block when there is one (inputs made by the encryptor are whole blocks).
    // Answers 0, touching nothing, without a key or for a negative or too large n.
    int EncryptEcb(const uint8_t* in, int n, uint8_t* out, int* outLength);
    int DecryptEcb(const uint8_t* in, int n, uint8_t* out, int* outLength);

    bool HasKey() const { return m_rounds != 0; }

    // Runs every block through the table rounds even where the processor has AES instructions,
    // so that the portable rounds can be checked on any machine.
    static void UseTableRoundsOnly(bool on);

private:
    int Ecb(bool encrypt, const uint8_t* in, int n, uint8_t* out, int* outLength);

    int m_keyWords = 0;  // Nk
    int m_rounds = 0;    // 0 while no key is set
    uint32_t m_encryptKeys[60] = {};
    uint32_t m_decryptKeys[60] = {};  // equivalent inverse cipher: InvMixColumns applied
    // The same schedules as bytes in block order, the form that the processor's AES
    // instructions take.
    alignas(16) uint8_t m_encryptBytes[240] = {};
    alignas(16) uint8_t m_decryptBytes[240] = {};
};

// COztCipher: the flag checks around the AES object's ECB loops.
#include "net/ozt_cipher.h"

#include "net/aes.h"

// Checks the layer bit, the length pointer and the direction before a fresh AES object takes the
// key, so each call stands alone; when both direction bits are set, it encrypts.
COztCipher::~COztCipher() = default;

int COztCipher::Crypt(const uint8_t* key, int keyBits, const uint8_t* data, int length,
                      uint8_t* out, int* outLength, int flags) {
    if ((flags & XF_AES) == 0 || outLength == nullptr) return 0;
    const bool encrypt = (flags & XF_ENCODE) != 0;
    if (!encrypt && (flags & XF_DECODE) == 0) return 0;
    CAes aes;
    if (aes.SetKey(key, keyBits) == 0) return 0;
    return encrypt ? aes.EncryptEcb(data, length, out, outLength)
                   : aes.DecryptEcb(data, length, out, outLength);
}

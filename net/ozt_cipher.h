// The cipher layer's object: AES-128 in ECB mode over a whole buffer, also used directly for the
// records exchanged with the hall and for the web white list.
#pragma once
#include <cstdint>

// Flag words of a layer, and the direction bits passed with them.
constexpr int32_t XF_ENCODE = 1;    // compress / encrypt
constexpr int32_t XF_DECODE = 2;    // decrypt / uncompress
constexpr int32_t XF_AES = 0x100;   // the cipher layer is on
constexpr int32_t XF_ZLIB = 0x400;  // the compress layer is on
constexpr int32_t XF_DIRECTIONS = XF_ENCODE | XF_DECODE;

class COztCipher {
public:
    virtual ~COztCipher();

    // Requires XF_AES and a direction bit in flags, a key and key bits that AES accepts and a
    // length of 0 or more; otherwise answers 0 and touches nothing. Then *outLength receives
    // 16 * (length / 16 + 1) and, when out is not null, the data is encrypted (XF_ENCODE, exactly
    // that many bytes written) or decrypted (XF_DECODE, the input's blocks written, a partial last
    // block zero-padded first). So a caller asks for the length with a null out, allocates and
    // calls again.
    int Crypt(const uint8_t* key, int keyBits, const uint8_t* data, int length, uint8_t* out,
              int* outLength, int flags);
};

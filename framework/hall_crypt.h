// The cipher of the hall channel: AES-128 in ECB mode over whole 16-byte blocks, n bytes out for
// n bytes in, under the key the client and the hall share. The key is a secret: it is read from
// the program's keys.ini (section "Hall", key "Key", 32 hex digits), kept in this module only
// and never logged. Without a key nothing is encrypted or decrypted, so no record goes out in
// the clear by mistake.
#pragma once
#include <cstdint>
#include <string>

inline constexpr uint32_t kHallBlockSize = 16;

// Replaces the key with the one of a settings file: 1 when it holds a well-formed key, else 0
// and no key. Without a call the program's keys.ini is read on first use.
int LoadHallKey(const std::string& path);
bool HasHallKey();

// 1 when done; 0, writing nothing, without a key, for a null pointer, or for a length that is
// not a whole number of blocks. In and out may be the same buffer.
int EncryptHallData(uint32_t length, const uint8_t* in, uint8_t* out);
int DecryptHallData(uint32_t length, uint8_t* out, const uint8_t* in);

// The length rounded up to whole blocks: what a record of that size takes on the channel.
inline constexpr uint32_t HallPaddedLength(uint32_t length) {
    return (length + kHallBlockSize - 1) / kHallBlockSize * kHallBlockSize;
}

// CRC-32 with the reflected polynomial 0x04C11DB7 (the checksum of zlib and PKZIP), used to seal
// and check every frame on the wire.
#pragma once
#include <cstddef>
#include <cstdint>

// Reverses the low `bits` bits of `value`.
uint32_t Crc32Reflect(uint32_t value, int bits);

// Fills the caller's 256 entries: entry i is the reflected CRC of the byte i.
void Crc32BuildTable(uint32_t table[256]);

// Runs the raw CRC register over n bytes, one byte at a time through the caller's table
// (no inversion before or after).
uint32_t Crc32Update(const uint32_t table[256], const void* bytes, size_t n, uint32_t crc);

// The same register update through process-wide tables, many bytes per step, by the widest
// loop the processor runs.
uint32_t Crc32UpdateFast(uint32_t crc, const void* bytes, size_t n);

// The loops behind Crc32UpdateFast, from the plain to the widest: the sliced tables, the 128-bit
// carry-less fold, the 512-bit one. All give the same register.
enum class Crc32Path { Sliced, Fold128, Fold512 };
// Whether this processor runs the loop; a path it lacks falls back to the next narrower one.
bool Crc32PathAvailable(Crc32Path path);
uint32_t Crc32UpdatePath(Crc32Path path, uint32_t crc, const void* bytes, size_t n);

// The CRC-32 of n bytes (start 0xFFFFFFFF, result complemented); 0 for no bytes or n = 0.
uint32_t Crc32Compute(const void* bytes, size_t n);

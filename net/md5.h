// MD5 message digest: signs URL parameters for the web pages and the hall.
#pragma once
#include <cstddef>
#include <cstdint>

struct Md5Context {
    uint32_t count[2];   // message length in bits, low word first
    uint32_t state[4];   // A, B, C, D
    uint8_t buffer[64];  // the block being filled
    uint8_t digest[16];  // set by Md5Final
};

// Starts a digest. A null start state takes the standard initial words; otherwise the four words
// given are the state, and the bit count still starts at 0.
void Md5Init(Md5Context* context, const uint32_t* startState = nullptr);

void Md5Update(Md5Context* context, const void* bytes, size_t n);

// Pads, runs the last block and stores the digest in context->digest.
void Md5Final(Md5Context* context);

// The compression function on one 64-byte block.
void Md5Transform(uint32_t state[4], const uint8_t block[64]);

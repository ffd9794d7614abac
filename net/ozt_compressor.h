// The compress layer's object: a zlib stream that is flushed with a sync flush after each 32 KiB
// of input and never finished, so it ends with an empty stored block and has no trailer.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "net/ozt_cipher.h"

class COztCompressor {
public:
    virtual ~COztCompressor();

    // Requires XF_ZLIB in flags: XF_ENCODE compresses, XF_DECODE uncompresses into out (its
    // previous content replaced). Answers 1 or 0; on 0 out is untouched.
    int Zip(const uint8_t* data, int length, std::vector<uint8_t>& out, int flags);
};

// The whole stream operation; 1 when it produced bytes, else 0 (out then untouched).
int ZlibCompress(const uint8_t* data, int length, std::vector<uint8_t>& out);
// Inflates a stream with or without an end. A stream the library finds corrupt, or one that
// would inflate past kZlibMaxOutput bytes, answers 0.
int ZlibUncompress(const uint8_t* data, int length, std::vector<uint8_t>& out);

// Messages are a few KiB; this bound keeps a small hostile stream from exhausting memory.
constexpr size_t kZlibMaxOutput = 64u << 20;

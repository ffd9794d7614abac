// Feeds arbitrary bytes to the zlib block reader with the expected size taken from the first
// four bytes: it answers a block with a size no larger than expected, or null with size 0.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/engine_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    uint32_t expected;
    std::memcpy(&expected, data, 4);
    expected %= 1u << 20;
    uint32_t length = expected;
    auto block = ZlibUncompressBlock(length, data + 4, uint32_t(size - 4));
    if (!block && length != 0) abort();
    if (block && length > expected) abort();
    if (block) {
        // What came out packs and unpacks to itself.
        uint32_t packed = 0;
        auto z = ZlibCompressBlock(packed, block.get(), length);
        if (!z) abort();
        uint32_t again = length;
        auto back = ZlibUncompressBlock(again, z.get(), packed);
        if (!back || again != length || std::memcmp(back.get(), block.get(), length) != 0) abort();
    }
    return 0;
}

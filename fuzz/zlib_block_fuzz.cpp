// Drives the engine's zlib paths with streams that mostly are real: the input's payload is packed
// first, then optionally cut or damaged, and read back with an expected size taken from the
// input. Byte 0 picks what happens, bytes 1-4 give the expected size, 5-6 a position, 7 a value.
// Whatever the reader accepts is no larger than expected; an undamaged stream read with room
// enough gives back the payload; what comes out packs and unpacks to itself.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/engine_util.h"
#include "engine/pps_codec.h"

namespace {

enum : uint8_t {
    kPackFirst = 1,   // the payload is packed before it is read
    kCut = 2,         // the stream loses its tail from the position on
    kFlip = 4,        // one byte of the stream is changed
    kExactSize = 8,   // the expected size is the payload's own
    kViaPicture = 16  // the picture codec's reader, which wants exactly the size
};

void CheckRoundTrip(const uint8_t* block, uint32_t length) {
    uint32_t packed = 0;
    auto z = ZlibCompressBlock(packed, block, length);
    if (!z) abort();
    uint32_t again = length;
    auto back = ZlibUncompressBlock(again, z.get(), packed);
    if (!back || again != length || (length && std::memcmp(back.get(), block, length) != 0))
        abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8) return 0;
    const uint8_t mode = data[0];
    uint32_t expected;
    std::memcpy(&expected, data + 1, 4);
    const size_t position = size_t(data[5]) | size_t(data[6]) << 8;
    const uint8_t value = data[7];
    const uint8_t* payload = data + 8;
    const uint32_t payloadSize = uint32_t(size - 8);

    std::vector<uint8_t> stream(payload, payload + payloadSize);
    bool intact = false;
    if (mode & kPackFirst) {
        uint32_t packed = 0;
        auto z = ZlibCompressBlock(packed, payload, payloadSize);
        if (!z) abort();
        stream.assign(z.get(), z.get() + packed);
        intact = true;
    }
    if ((mode & kCut) && !stream.empty()) {
        stream.resize(position % stream.size());
        intact = false;
    }
    if ((mode & kFlip) && !stream.empty() && value != 0) {
        stream[position % stream.size()] ^= value;
        intact = false;
    }
    expected = (mode & kExactSize) ? payloadSize : expected % (1u << 20);
    // The reader refuses a size beyond what deflate could pack into the stream's bytes.
    const bool roomEnough =
        expected >= payloadSize && uint64_t(expected) <= uint64_t(stream.size()) * 1032u + 1032u;

    if (mode & kViaPicture) {
        std::vector<uint8_t> out(expected);
        const bool ok = ZlibUnpack(stream.data(), stream.size(), out.data(), out.size());
        if (intact && expected == payloadSize &&
            (!ok || (payloadSize && std::memcmp(out.data(), payload, payloadSize) != 0)))
            abort();
        return 0;
    }
    uint32_t length = expected;
    auto block = ZlibUncompressBlock(length, stream.data(), uint32_t(stream.size()));
    if (!block && length != 0) abort();
    if (block && length > expected) abort();
    if (intact && roomEnough) {
        if (!block || length != payloadSize) abort();
        if (payloadSize && std::memcmp(block.get(), payload, payloadSize) != 0) abort();
    }
    if (block) CheckRoundTrip(block.get(), length);
    return 0;
}

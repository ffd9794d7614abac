// COztCompressor and the zlib stream loops: deflate in 32 KiB input blocks, each sync-flushed
// into 4 KiB output pieces; inflate in 4 KiB input blocks into 32 KiB output pieces.
#include "net/ozt_compressor.h"

#include <zlib.h>

#include <cstring>

namespace {

constexpr size_t kDeflateInput = 32768;
constexpr size_t kDeflateOutput = 4096;
constexpr size_t kInflateInput = 4096;
constexpr size_t kInflateOutput = 32768;

// Reads what is left of a memory block, up to the amount asked for.
class MemoryReader {
public:
    MemoryReader(const uint8_t* data, size_t n) : m_data(data), m_left(n) {}
    size_t Read(const uint8_t** block, size_t want) {
        size_t n = want < m_left ? want : m_left;
        *block = m_data;
        m_data += n;
        m_left -= n;
        return n;
    }

private:
    const uint8_t* m_data;
    size_t m_left;
};

}  // namespace

COztCompressor::~COztCompressor() = default;

int COztCompressor::Zip(const uint8_t* data, int length, std::vector<uint8_t>& out, int flags) {
    if ((flags & XF_ZLIB) == 0) return 0;
    if (flags & XF_ENCODE) return ZlibCompress(data, length, out);
    if (flags & XF_DECODE) return ZlibUncompress(data, length, out);
    return 0;
}

int ZlibCompress(const uint8_t* data, int length, std::vector<uint8_t>& out) {
    if (length < 0 || (length > 0 && data == nullptr)) return 0;
    z_stream z;
    std::memset(&z, 0, sizeof z);
    if (deflateInit(&z, Z_DEFAULT_COMPRESSION) != Z_OK) return 0;
    std::vector<uint8_t> result;
    uint8_t area[kDeflateOutput];
    MemoryReader reader(data, size_t(length));
    const uint8_t* block;
    while (size_t n = reader.Read(&block, kDeflateInput)) {
        z.next_in = const_cast<Bytef*>(block);
        z.avail_in = uInt(n);
        do {
            z.next_out = area;
            z.avail_out = sizeof area;
            if (deflate(&z, Z_SYNC_FLUSH) != Z_OK) break;
            result.insert(result.end(), area, area + (sizeof area - z.avail_out));
        } while (z.avail_out == 0);
    }
    // Ended without Z_FINISH: no final block, no Adler-32 trailer.
    deflateEnd(&z);
    if (result.empty()) return 0;
    out = std::move(result);
    return 1;
}

int ZlibUncompress(const uint8_t* data, int length, std::vector<uint8_t>& out) {
    if (length < 0 || (length > 0 && data == nullptr)) return 0;
    z_stream z;
    std::memset(&z, 0, sizeof z);
    if (inflateInit(&z) != Z_OK) return 0;
    std::vector<uint8_t> result;
    std::vector<uint8_t> area(kInflateOutput);
    MemoryReader reader(data, size_t(length));
    const uint8_t* block;
    bool failed = false;
    while (size_t n = reader.Read(&block, kInflateInput)) {
        z.next_in = const_cast<Bytef*>(block);
        z.avail_in = uInt(n);
        int rc;
        do {
            z.next_out = area.data();
            z.avail_out = uInt(area.size());
            rc = inflate(&z, Z_SYNC_FLUSH);
            if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
                failed = true;  // corrupt data, a dictionary we do not have, no memory
                break;
            }
            result.insert(result.end(), area.data(), area.data() + (area.size() - z.avail_out));
            if (result.size() > kZlibMaxOutput) failed = true;
        } while (!failed && rc == Z_OK && z.avail_out == 0);
        if (failed) break;
        // Stream end or no progress ends work on this input block; the next block continues.
    }
    inflateEnd(&z);
    if (failed || result.empty()) return 0;
    out = std::move(result);
    return 1;
}

// What the picture decoders share: the size limits, a bounded little-endian reader, and one
// entry point per format. Each decoder fills an empty Image and answers false on damage.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/image.h"

namespace plat::image_detail {

// Whether a picture of this size and frame count stays within the limits, at `bytesPerPixel`.
inline bool SizeAllowed(int64_t width, int64_t height, int64_t frames = 1, int bytesPerPixel = 4) {
    if (width <= 0 || height <= 0 || frames <= 0) return false;
    if (width > kImageMaxSide || height > kImageMaxSide) return false;
    return uint64_t(width) * uint64_t(height) * uint64_t(frames) * uint64_t(bytesPerPixel) <=
           kImageMaxBytes;
}

// Reads little-endian fields at positions inside [data, data + length); reads past the end
// answer false.
class Bytes {
public:
    Bytes(const uint8_t* data, size_t length) : m_data(data), m_length(data ? length : 0) {}
    size_t Length() const { return m_length; }
    const uint8_t* At(size_t pos) const { return m_data + pos; }
    bool Has(size_t pos, size_t n) const { return pos <= m_length && n <= m_length - pos; }
    bool U8(size_t pos, uint8_t& v) const {
        if (!Has(pos, 1)) return false;
        v = m_data[pos];
        return true;
    }
    bool U16(size_t pos, uint16_t& v) const {
        if (!Has(pos, 2)) return false;
        v = uint16_t(m_data[pos] | m_data[pos + 1] << 8);
        return true;
    }
    bool U32(size_t pos, uint32_t& v) const {
        if (!Has(pos, 4)) return false;
        v = uint32_t(m_data[pos]) | uint32_t(m_data[pos + 1]) << 8 |
            uint32_t(m_data[pos + 2]) << 16 | uint32_t(m_data[pos + 3]) << 24;
        return true;
    }
    bool I32(size_t pos, int32_t& v) const {
        uint32_t u;
        if (!U32(pos, u)) return false;
        v = int32_t(u);
        return true;
    }

private:
    const uint8_t* m_data;
    size_t m_length;
};

// A read position over a picture in memory, for the libraries that pull their input.
struct MemoryInput {
    const uint8_t* data;
    size_t length;
    size_t pos;
    // Copies up to n bytes from the position on and answers how many.
    size_t Take(void* out, size_t n) {
        const size_t take = n < length - pos ? n : length - pos;
        if (take) std::memcpy(out, data + pos, take);
        pos += take;
        return take;
    }
};

inline void PutBgra(uint8_t* p, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    p[0] = b;
    p[1] = g;
    p[2] = r;
    p[3] = a;
}

bool DecodePng(const uint8_t* data, size_t length, Image* out);
bool DecodeJpeg(const uint8_t* data, size_t length, Image* out);
bool DecodeGif(const uint8_t* data, size_t length, Image* out);
bool DecodeTiff(const uint8_t* data, size_t length, Image* out);
bool DecodeBmp(const uint8_t* data, size_t length, Image* out);
bool DecodeIco(const uint8_t* data, size_t length, Image* out);
bool DecodeTga(const uint8_t* data, size_t length, Image* out);
bool DecodePcx(const uint8_t* data, size_t length, Image* out);
bool DecodeWbmp(const uint8_t* data, size_t length, Image* out);
// A device-independent bitmap without its file header (BMP body, ICO entry). With `iconMask`
// the height counts the colour rows and the AND mask below them; the mask becomes alpha.
bool DecodeDib(const uint8_t* data, size_t length, size_t pixelOffset, bool iconMask, Image* out);

}  // namespace plat::image_detail

// Our own WBMP reader: type 0, one bit per pixel, rows padded to a byte, 1 = white.
#include "platform/image_readers.h"

namespace plat::image_detail {

namespace {

// A multi-byte integer: seven bits per byte, high bit set on every byte but the last.
bool ReadMultiByte(const Bytes& b, size_t& pos, uint32_t& v) {
    v = 0;
    for (int i = 0; i < 4; ++i) {
        uint8_t c;
        if (!b.U8(pos++, c)) return false;
        v = v << 7 | (c & 0x7F);
        if (!(c & 0x80)) return true;
    }
    return false;
}

}  // namespace

bool DecodeWbmp(const uint8_t* data, size_t length, Image* out) {
    const Bytes b(data, length);
    size_t pos = 0;
    uint32_t type, w, h;
    uint8_t fixed;
    if (!ReadMultiByte(b, pos, type) || type != 0 || !b.U8(pos++, fixed) || fixed != 0 ||
        !ReadMultiByte(b, pos, w) || !ReadMultiByte(b, pos, h) || !SizeAllowed(w, h, 1, 1))
        return false;
    const size_t stride = (size_t(w) + 7) / 8;
    if (!b.Has(pos, stride * h)) return false;
    ImageFrame frame;
    frame.pixels.resize(size_t(w) * h);
    for (uint32_t y = 0; y < h; ++y) {
        const uint8_t* row = b.At(pos + y * stride);
        for (uint32_t x = 0; x < w; ++x)
            frame.pixels[size_t(y) * w + x] = (row[x / 8] >> (7 - x % 8)) & 1;
    }
    out->paletted = true;
    out->palette = {0, 0, 0, 255, 255, 255};
    out->width = int(w);
    out->height = int(h);
    out->frames.push_back(std::move(frame));
    return true;
}

}  // namespace plat::image_detail

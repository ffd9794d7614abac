// BMP pictures decoded for software painting.
#include "framework/bmp_picture.h"

#include <algorithm>

#include "platform/fs.h"
#include "platform/image.h"

namespace {

// A decoded picture as opaque pixels, rows top to bottom.
bool ImageToPixels(const plat::Image& image, std::vector<uint32_t>& out) {
    if (image.frames.empty() || image.width <= 0 || image.height <= 0) return false;
    const plat::ImageFrame& frame = image.frames[0];
    const size_t count = size_t(image.width) * size_t(image.height);
    // Every pixel starts as opaque black and the colour is only or-ed in, so the source's own
    // alpha never counts.
    out.assign(count, 0xFF000000u);
    for (size_t i = 0; i < count; ++i) {
        if (image.paletted) {
            // A palette entry is three bytes, red first: index 5 reads bytes 15 to 17. An index
            // beyond the palette leaves its pixel black.
            const size_t entry = size_t(frame.pixels[i]) * 3;
            if (entry + 2 >= image.palette.size()) continue;
            out[i] |= uint32_t(image.palette[entry]) << 16 |
                      uint32_t(image.palette[entry + 1]) << 8 | image.palette[entry + 2];
        } else {
            // Pixels without a palette take four bytes, blue first; the fourth is ignored.
            const uint8_t* p = &frame.pixels[i * 4];
            out[i] |= uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
        }
    }
    return true;
}

}  // namespace

void BmpPicture::Clear() {
    width = height = 0;
    pixels.clear();
}

bool BmpPicture::Load(const std::string& path) {
    Clear();
    std::string bytes;
    if (!plat::ReadFileBytes(path, bytes)) return false;
    plat::Image image;
    if (!plat::DecodeImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                           plat::IMAGE_FORMAT_BMP, &image) ||
        !ImageToPixels(image, pixels)) {
        pixels.clear();
        return false;
    }
    // The size is set only after decoding succeeded, so after a failure IsEmpty holds and
    // StretchTo draws nothing.
    width = image.width;
    height = image.height;
    return true;
}

void BmpPicture::StretchTo(uint32_t* frame, int frameWidth, int frameHeight, const plat::RECT& dst,
                           const plat::RECT* src) const {
    if (IsEmpty()) return;
    const plat::RECT from = src ? *src : plat::RECT{0, 0, width, height};
    const int sw = from.right - from.left, sh = from.bottom - from.top;
    const int dw = dst.right - dst.left, dh = dst.bottom - dst.top;
    // A source reaching outside the picture is refused whole, not clipped, which keeps the pixel
    // index below in range.
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0 || from.left < 0 || from.top < 0 ||
        from.right > width || from.bottom > height)
        return;
    for (int y = std::max<int>(dst.top, 0); y < std::min<int>(dst.bottom, frameHeight); ++y) {
        // The offset counts from dst.top even when the loop starts lower at the frame's edge, so
        // clipping does not shift the picture. With 10 source rows over 30 target rows, offset 29
        // gives 290 / 30 = 9, the last row. The product is 64-bit so that large sizes cannot
        // overflow.
        const int sy = from.top + int(int64_t(y - dst.top) * sh / dh);
        for (int x = std::max<int>(dst.left, 0); x < std::min<int>(dst.right, frameWidth); ++x) {
            const int sx = from.left + int(int64_t(x - dst.left) * sw / dw);
            frame[size_t(y) * frameWidth + x] = pixels[size_t(sy) * width + sx];
        }
    }
}

// Our own TGA reader: colour-mapped, true-colour and gray pictures, plain or run-length coded,
// in any of the four row and column orders.
#include "platform/image_readers.h"

namespace plat::image_detail {

namespace {

// One stored pixel (or colour-map entry) of 15/16, 24 or 32 bits as RGBA.
void Unpack(const uint8_t* p, int bits, bool useAlpha, uint8_t rgba[4]) {
    if (bits == 15 || bits == 16) {
        // The low five bits are blue, the next five green, the next five red, so 0x7C00 unpacks to
        // 255, 0, 0.
        const uint16_t v = uint16_t(p[0] | p[1] << 8);
        // Rounded to the nearest of 255: 30 of 31 is 247.
        rgba[0] = uint8_t((((v >> 10) & 31) * 255 + 15) / 31);
        rgba[1] = uint8_t((((v >> 5) & 31) * 255 + 15) / 31);
        rgba[2] = uint8_t(((v & 31) * 255 + 15) / 31);
        // Bit 15 counts as alpha only at 16 bits and on request; otherwise the pixel is opaque.
        rgba[3] = (useAlpha && bits == 16) ? ((v & 0x8000) ? 255 : 0) : 255;
    } else if (bits == 8) {
        rgba[0] = rgba[1] = rgba[2] = p[0];
        rgba[3] = 255;
    } else {
        rgba[0] = p[2];
        rgba[1] = p[1];
        rgba[2] = p[0];
        rgba[3] = (bits == 32 && useAlpha) ? p[3] : 255;
    }
}

}  // namespace

// Pixels are first gathered in file order, run-length coded or not, so that one loop can then undo
// the row and column order for both. Each refusal returns before out is touched.
bool DecodeTga(const uint8_t* data, size_t length, Image* out) {
    const Bytes b(data, length);
    uint8_t idLength, mapType, type, mapBits, bpp, desc;
    uint16_t mapFirst, mapLength, w, h;
    if (!b.U8(0, idLength) || !b.U8(1, mapType) || !b.U8(2, type) || !b.U16(3, mapFirst) ||
        !b.U16(5, mapLength) || !b.U8(7, mapBits) || !b.U16(12, w) || !b.U16(14, h) ||
        !b.U8(16, bpp) || !b.U8(17, desc))
        return false;
    const int kind = type & 7;  // 1 colour-mapped, 2 true colour, 3 gray; +8 run-length coded
    const bool rle = (type & 8) != 0;
    // The mask lets through only bits 0, 1 and 3: type 10 gives kind 2 with rle set, while type 4
    // or 32 is refused.
    if (kind < 1 || kind > 3 || (type & ~0x0B) != 0 || mapType > 1) return false;
    // Also refuses a zero width or height, so n below is at least 1.
    if (!SizeAllowed(w, h)) return false;
    if (kind == 1 && (mapType != 1 || bpp != 8)) return false;
    if (kind == 2 && bpp != 15 && bpp != 16 && bpp != 24 && bpp != 32) return false;
    if (kind == 3 && bpp != 8) return false;
    const bool useAlpha = (desc & 0x0F) != 0;
    size_t pos = 18 + size_t(idLength);

    std::vector<uint8_t> map;  // RGBA per entry
    // A map is stepped over even when the pixels are not colour-mapped, because the pixel data
    // starts after it.
    if (mapType == 1) {
        if (mapBits != 15 && mapBits != 16 && mapBits != 24 && mapBits != 32) return false;
        const size_t entry = (mapBits + 7) / 8;
        if (!b.Has(pos, entry * mapLength)) return false;
        map.resize(size_t(mapLength) * 4);
        // 32-bit entries carry their own alpha; narrower ones are opaque.
        for (size_t i = 0; i < mapLength; ++i)
            Unpack(b.At(pos + i * entry), mapBits, mapBits == 32, &map[i * 4]);
        pos += entry * mapLength;
    }

    const size_t pixelBytes = (bpp + 7) / 8;
    const size_t n = size_t(w) * h;
    std::vector<uint8_t> stored(n * pixelBytes);  // pixels in file order
    if (rle) {
        size_t filled = 0;
        while (filled < n) {
            uint8_t head;
            if (!b.U8(pos++, head)) return false;
            const size_t count = size_t(head & 0x7F) + 1;
            // A run may cross the end of a row but not the end of the picture; this check keeps
            // both copies below inside stored.
            if (count > n - filled) return false;
            // 0x82 repeats the one pixel that follows three times; 0x02 is followed by three
            // separate pixels.
            if (head & 0x80) {
                if (!b.Has(pos, pixelBytes)) return false;
                for (size_t i = 0; i < count; ++i)
                    std::memcpy(&stored[(filled + i) * pixelBytes], b.At(pos), pixelBytes);
                pos += pixelBytes;
            } else {
                if (!b.Has(pos, count * pixelBytes)) return false;
                std::memcpy(&stored[filled * pixelBytes], b.At(pos), count * pixelBytes);
                pos += count * pixelBytes;
            }
            filled += count;
        }
    } else {
        if (!b.Has(pos, stored.size())) return false;
        std::memcpy(stored.data(), b.At(pos), stored.size());
    }

    // Without bit 0x20 the bottom row is stored first: at height 4, output row 0 comes from stored
    // row 3.
    const bool topDown = (desc & 0x20) != 0, rightToLeft = (desc & 0x10) != 0;
    ImageFrame frame;
    // Indices are kept only when they count from 0 and the map fits 256 entries; other mapped
    // pictures are written as 32-bit pixels.
    const bool paletted = kind == 1 && mapLength >= 1 && mapLength <= 256 && mapFirst == 0;
    frame.pixels.resize(paletted ? n : n * 4);
    for (int y = 0; y < h; ++y) {
        const int sy = topDown ? y : h - 1 - y;
        for (int x = 0; x < w; ++x) {
            const int sx = rightToLeft ? w - 1 - x : x;
            const uint8_t* p = &stored[(size_t(sy) * w + sx) * pixelBytes];
            const size_t at = size_t(y) * w + x;
            if (paletted) {
                frame.pixels[at] = p[0];
                continue;
            }
            uint8_t rgba[4] = {0, 0, 0, 255};
            if (kind == 1) {
                // With mapFirst 16, a stored 20 means entry 4; an index outside the map leaves the
                // pixel opaque black.
                const int index = int(p[0]) - mapFirst;
                if (index >= 0 && index < mapLength) std::memcpy(rgba, &map[size_t(index) * 4], 4);
            } else {
                Unpack(p, bpp, useAlpha, rgba);
            }
            PutBgra(&frame.pixels[at * 4], rgba[0], rgba[1], rgba[2], rgba[3]);
        }
    }
    bool mapAlpha = false;
    // Only 32-bit entries can set this, since narrower ones were unpacked as opaque.
    for (size_t i = 0; i < map.size() / 4; ++i) mapAlpha |= map[i * 4 + 3] != 255;
    if (paletted) {
        out->paletted = true;
        for (size_t i = 0; i < mapLength; ++i)
            out->palette.insert(out->palette.end(), &map[i * 4], &map[i * 4 + 3]);
        if (mapAlpha) {  // the entries' alpha, one byte per pixel
            out->hasAlpha = true;
            frame.alpha.resize(n);
            // A stored index may lie past the map's end; it counts as opaque rather than reading
            // beyond map.
            for (size_t i = 0; i < n; ++i)
                frame.alpha[i] = frame.pixels[i] < mapLength ? map[frame.pixels[i] * 4 + 3] : 255;
        }
    } else {
        // At 15 or 24 bits Unpack gives 255 throughout, so the descriptor's alpha bits are ignored
        // there.
        out->hasAlpha =
            (kind == 2 && useAlpha && (bpp == 32 || bpp == 16)) || (kind == 1 && mapAlpha);
    }
    out->width = w;
    out->height = h;
    out->frames.push_back(std::move(frame));
    return true;
}

}  // namespace plat::image_detail

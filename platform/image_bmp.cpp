// Our own BMP and ICO readers over one device-independent-bitmap reader: 1, 4 and 8-bit
// paletted (plain or run-length coded), 16, 24 and 32-bit (plain or with bit masks), top-down
// or bottom-up. Icons take their first image, a DIB with an AND mask or an embedded PNG.
#include <algorithm>
#include <bit>

#include "platform/image_readers.h"

namespace plat::image_detail {

namespace {

// Turns the bytes of a BMP or ICO file into one decoded frame. DecodeBmp and DecodeIco check their
// container and pass the bitmap inside to DecodeDib, except that an icon holding a PNG goes to
// DecodePng. DecodeDib reads in file order, so a running position moves past header, masks and
// palette to the pixels, with DecodeRle unpacking coded rows. BMPs of up to 8 bits stay paletted;
// deeper ones and DIB icons become 32-bit. DecodeDib writes to the output only after its last
// check, so a refused bitmap leaves it untouched.
enum : uint32_t { BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3, BI_ALPHABITFIELDS = 6 };

// One colour channel of a masked pixel, cut out of the pixel word and scaled to 8 bits. `none` is
// the answer for a channel without a mask: DecodeDib passes 0 for colours and 255 for alpha, so a
// missing alpha mask means opaque.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;
    explicit Channel(uint32_t m = 0) : mask(m) {
        if (m) {
            // Mask 0x7C00 gives shift 10 and 5 bits. A zero mask must not get here: its shift
            // would be 32, which is undefined for a 32-bit value.
            shift = std::countr_zero(m);
            bits = std::popcount(m >> shift);
        }
    }
    uint8_t Get(uint32_t v, uint8_t none) const {
        if (!mask) return none;
        const uint32_t x = (v & mask) >> shift;
        // Wide channels keep their top 8 bits: 1023 of a 10-bit mask becomes 255. Returning here
        // also keeps a 32-bit mask away from the shift by `bits` below.
        if (bits >= 8) return uint8_t(x >> (bits - 8));
        const uint32_t top = (1u << bits) - 1;
        return uint8_t((x * 255 + top / 2) / top);  // rounded: 30 of 31 is 247
    }
};

// Run-length coded rows (8 or 4 bits per index) into `indices`, rows counted from the bottom
// as the file stores them. Pixels a run puts past the row's end (writers code the row's padding
// too) are dropped; runs below the last row are refused.
bool DecodeRle(const Bytes& b, size_t pos, int w, int h, int bpp, std::vector<uint8_t>& indices) {
    int x = 0, y = 0;
    // Stores one index and steps right. x keeps counting past the row's end, so dropped pixels
    // still use up their run.
    auto put = [&](uint8_t v) {
        if (y >= h) return false;
        if (x < w) indices[size_t(y) * w + x] = v;
        ++x;
        return true;
    };
    // Codes come in byte pairs: a nonzero count repeats the value, a zero count makes the value an
    // escape. Data that ends before the picture is finished is refused.
    for (;;) {
        uint8_t count, value;
        if (!b.U8(pos, count) || !b.U8(pos + 1, value)) return false;
        pos += 2;
        if (count > 0) {
            for (int i = 0; i < count; ++i) {
                // A 4-bit run alternates the two halves of its byte, high half first: count 3 with
                // value 0x1A gives 1, 10, 1.
                const uint8_t v = bpp == 8 ? value : (i & 1) ? (value & 0x0F) : (value >> 4);
                if (!put(v)) return false;
            }
            continue;
        }
        if (value == 0) {  // end of line
            // The rest of the row is not written and keeps the index 0 that DecodeDib filled in.
            x = 0;
            ++y;
        } else if (value == 1) {  // end of picture
            return true;
        } else if (value == 2) {  // move
            uint8_t dx, dy;
            if (!b.U8(pos, dx) || !b.U8(pos + 1, dy)) return false;
            pos += 2;
            // x may have run past the row on dropped pixels, so the move starts from the row's end
            // at most. With w = 10 and x = 12, dx = 0 passes and dx = 1 is refused.
            x = std::min(x, w) + dx;
            y += dy;
            if (x > w || y > h) return false;
        } else {  // literal of `value` indices
            // Two 4-bit indices share a byte, an odd last one taking a whole byte: 5 indices take
            // 3 bytes, and pos then moves on by 4 with the padding.
            const size_t bytes = bpp == 8 ? value : (value + 1) / 2;
            if (!b.Has(pos, bytes)) return false;
            for (int i = 0; i < value; ++i) {
                const uint8_t v = bpp == 8  ? *b.At(pos + i)
                                  : (i & 1) ? (*b.At(pos + i / 2) & 0x0F)
                                            : (*b.At(pos + i / 2) >> 4);
                if (!put(v)) return false;
            }
            pos += (bytes + 1) & ~size_t(1);  // literals are padded to a 16-bit boundary
        }
        // Moving past the last row ends the picture even without an end code. Runs and literals do
        // not change y, so a full last row still needs an end of line or end of picture after it.
        if (y >= h) return true;
    }
}

}  // namespace

// `data` starts at the bitmap header, and pixelOffset counts from there; 0 means the pixels follow
// the palette. With iconMask the stored height covers colour and mask rows, and the result is
// 32-bit with alpha.
bool DecodeDib(const uint8_t* data, size_t length, size_t pixelOffset, bool iconMask, Image* out) {
    const Bytes b(data, length);
    uint32_t headerSize;
    if (!b.U32(0, headerSize)) return false;
    int32_t w, h;
    uint16_t bpp;
    uint32_t compression = BI_RGB, colorsUsed = 0;
    size_t paletteEntry = 4;
    Channel red, green, blue, alpha;
    size_t pos = headerSize;
    // The 12-byte header has 16-bit sizes and 3-byte palette entries. Its height is read as
    // signed, so a negative one means top-down here too.
    if (headerSize == 12) {
        uint16_t w16, h16;
        if (!b.U16(4, w16) || !b.U16(6, h16) || !b.U16(10, bpp)) return false;
        w = w16;
        h = int16_t(h16);
        paletteEntry = 3;
    } else if (headerSize >= 40 && headerSize <= 1024) {
        if (!b.I32(4, w) || !b.I32(8, h) || !b.U16(14, bpp) || !b.U32(16, compression) ||
            !b.U32(32, colorsUsed))
            return false;
        if (compression == BI_BITFIELDS || compression == BI_ALPHABITFIELDS) {
            // Masks sit in a large header or right after the 40-byte one.
            const size_t at = headerSize >= 52 ? 40 : headerSize;
            uint32_t r, g, bl, a = 0;
            if (!b.U32(at, r) || !b.U32(at + 4, g) || !b.U32(at + 8, bl)) return false;
            // The fourth mask ends at byte 56, so a header must be that long to contain it; after
            // a shorter header it is read only for BI_ALPHABITFIELDS.
            const bool withAlpha = headerSize >= 56 || compression == BI_ALPHABITFIELDS;
            if (withAlpha && !b.U32(at + 12, a)) return false;
            red = Channel(r);
            green = Channel(g);
            blue = Channel(bl);
            alpha = Channel(a);
            // Masks outside the header push the palette and pixels back by 12 or 16 bytes.
            if (headerSize < 52) pos += withAlpha ? 16 : 12;
        } else if (headerSize >= 56) {
            // Without bit fields the alpha mask still counts: it makes 32-bit pixels use their
            // fourth byte and applies to 16-bit pixels as it stands.
            uint32_t a;
            if (!b.U32(52, a)) return false;
            alpha = Channel(a);
        }
    } else {
        return false;
    }
    // A 32 by 32 icon states a height of 64. Halving comes first because the size check, the row
    // order and the mask position all use the picture's own height.
    if (iconMask) h /= 2;
    const bool topDown = h < 0;
    if (topDown) {
        if (h < -kImageMaxSide) return false;  // also keeps -INT32_MIN out
        h = -h;
    }
    if (!SizeAllowed(w, h)) return false;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
    const bool rle = compression == BI_RLE8 || compression == BI_RLE4;
    if (compression == BI_RLE8 && bpp != 8) return false;
    if (compression == BI_RLE4 && bpp != 4) return false;
    if (!rle && compression != BI_RGB && compression != BI_BITFIELDS &&
        compression != BI_ALPHABITFIELDS)
        return false;
    if ((compression == BI_BITFIELDS || compression == BI_ALPHABITFIELDS) && bpp != 16 && bpp != 32)
        return false;

    std::vector<uint8_t> palette;
    if (bpp <= 8) {
        const uint32_t full = 1u << bpp;
        // Zero or too large a colour count means a full palette: at 4 bits, 0 and 20 both give 16
        // entries, while 10 gives 10.
        const uint32_t count = colorsUsed && colorsUsed < full ? colorsUsed : full;
        if (!b.Has(pos, count * paletteEntry)) return false;
        for (uint32_t i = 0; i < count; ++i) {
            const uint8_t* e = b.At(pos + i * paletteEntry);
            // Entries are stored blue, green, red; Image wants red first.
            palette.push_back(e[2]);
            palette.push_back(e[1]);
            palette.push_back(e[0]);
        }
        pos += count * paletteEntry;
    }
    if (pixelOffset) pos = pixelOffset;

    // Rows are padded to 4 bytes: 5 pixels at 24 bits need 15 bytes and take 16.
    const size_t stride = ((size_t(w) * bpp + 31) / 32) * 4;
    const size_t n = size_t(w) * h;
    std::vector<uint8_t> indices;
    if (rle) {
        indices.assign(n, 0);
        // Coded rows are checked as they are read. Plain rows get one check for the whole block
        // below, which the unchecked row reads later rely on.
        if (!DecodeRle(b, pos, w, h, bpp, indices)) return false;
    } else if (!b.Has(pos, stride * h)) {
        return false;
    }
    // Row y of the picture (0 = top) as the file stores it.
    auto fileRow = [&](int y) { return topDown ? y : h - 1 - y; };

    if (bpp <= 8) {
        if (indices.empty()) {
            indices.resize(n);
            for (int y = 0; y < h; ++y) {
                const uint8_t* row = b.At(pos + size_t(fileRow(y)) * stride);
                for (int x = 0; x < w; ++x) {
                    // The leftmost pixel sits in the highest bits. At 4 bits, x = 3 starts at bit
                    // 12: byte 1, shift 0, the low half.
                    const int bit = x * bpp;
                    const uint8_t byte = row[bit / 8];
                    indices[size_t(y) * w + x] =
                        uint8_t((byte >> (8 - bpp - bit % 8)) & ((1 << bpp) - 1));
                }
            }
        } else {
            // Run-length rows were decoded bottom first.
            std::vector<uint8_t> flipped(n);
            for (int y = 0; y < h; ++y)
                std::memcpy(&flipped[size_t(y) * w], &indices[size_t(fileRow(y)) * w], w);
            indices.swap(flipped);
        }
    }

    ImageFrame frame;
    // Paletted icons are expanded to 32-bit, since their transparency comes from the mask and goes
    // into the alpha bytes.
    if (bpp <= 8 && !iconMask) {
        out->paletted = true;
        out->palette = palette;
        frame.pixels = std::move(indices);
    } else {
        // 16-bit pixels without masks hold 5 bits per channel: 0x7C1F has red and blue at 31, both
        // becoming 255.
        if (bpp == 16 && !red.mask) {
            red = Channel(0x7C00);
            green = Channel(0x03E0);
            blue = Channel(0x001F);
        }
        frame.pixels.resize(n * 4);
        for (int y = 0; y < h; ++y) {
            const uint8_t* row = bpp > 8 ? b.At(pos + size_t(fileRow(y)) * stride) : nullptr;
            for (int x = 0; x < w; ++x) {
                uint8_t* dst = &frame.pixels[(size_t(y) * w + x) * 4];
                if (bpp <= 8) {
                    const size_t i = indices[size_t(y) * w + x];
                    // The palette may be shorter than the bit depth allows, so an index past it
                    // gives opaque black.
                    if (i * 3 + 2 < palette.size()) {
                        PutBgra(dst, palette[i * 3], palette[i * 3 + 1], palette[i * 3 + 2], 255);
                    } else {
                        PutBgra(dst, 0, 0, 0, 255);
                    }
                } else if (bpp == 24) {
                    const uint8_t* p = row + x * 3;
                    PutBgra(dst, p[2], p[1], p[0], 255);
                } else if (bpp == 16 || red.mask) {
                    const uint32_t v = bpp == 16 ? uint32_t(row[x * 2] | row[x * 2 + 1] << 8)
                                                 : uint32_t(row[x * 4]) | row[x * 4 + 1] << 8 |
                                                       row[x * 4 + 2] << 16 |
                                                       uint32_t(row[x * 4 + 3]) << 24;
                    PutBgra(dst, red.Get(v, 0), green.Get(v, 0), blue.Get(v, 0), alpha.Get(v, 255));
                } else {  // 32-bit without masks: the fourth byte is alpha only where declared
                    const uint8_t* p = row + x * 4;
                    // Icons keep the fourth byte even undeclared, because the mask step below
                    // tests whether any of them is nonzero.
                    PutBgra(dst, p[2], p[1], p[0], (alpha.mask || iconMask) ? p[3] : 255);
                }
            }
        }
        out->hasAlpha = alpha.mask != 0;
    }

    if (iconMask) {
        // Below the colour rows: the AND mask, one bit per pixel, 1 = transparent. A 32-bit
        // icon whose alpha bytes are all zero predates alpha and goes by its mask as well.
        bool anyAlpha = false;
        if (bpp == 32)
            for (size_t i = 0; i < n && !anyAlpha; ++i) anyAlpha = frame.pixels[i * 4 + 3] != 0;
        if (!anyAlpha) {
            const size_t maskStride = ((size_t(w) + 31) / 32) * 4;
            // Only plain rows have a known length to step over, so a run-length coded icon, or one
            // cut before its mask ends, comes out opaque.
            const size_t maskPos = pos + stride * h;
            const bool haveMask = !rle && b.Has(maskPos, maskStride * h);
            for (int y = 0; y < h; ++y) {
                const uint8_t* row =
                    haveMask ? b.At(maskPos + size_t(fileRow(y)) * maskStride) : nullptr;
                for (int x = 0; x < w; ++x) {
                    // Mask bits also run from the high end: x = 10 is byte 1, shift 5.
                    const bool clear = row && (row[x / 8] >> (7 - x % 8)) & 1;
                    frame.pixels[(size_t(y) * w + x) * 4 + 3] = clear ? 0 : 255;
                }
            }
        }
        out->hasAlpha = true;
    }
    out->width = w;
    out->height = h;
    out->frames.push_back(std::move(frame));
    return true;
}

bool DecodeBmp(const uint8_t* data, size_t length, Image* out) {
    const Bytes b(data, length);
    uint32_t offBits;
    if (length < 14 || data[0] != 'B' || data[1] != 'M' || !b.U32(10, offBits)) return false;
    // The offset counts from the start of the file, DecodeDib's from after the 14-byte file
    // header, so 54 becomes 40. A value under 14 would wrap around in that subtraction.
    if (offBits < 14 || offBits >= length) return false;
    return DecodeDib(data + 14, length - 14, offBits - 14, false, out);
}

bool DecodeIco(const uint8_t* data, size_t length, Image* out) {
    const Bytes b(data, length);
    uint16_t reserved, type, count;
    if (!b.U16(0, reserved) || !b.U16(2, type) || !b.U16(4, count)) return false;
    if (reserved != 0 || (type != 1 && type != 2) || count == 0) return false;
    uint32_t size, offset;
    // The first 16-byte entry follows the 6-byte directory header, with its size at 8 and its
    // offset at 12.
    if (!b.U32(6 + 8, size) || !b.U32(6 + 12, offset)) return false;  // the first entry
    // At least 8 bytes are required so that the signature comparison stays inside the image.
    if (!b.Has(offset, size) || size < 8) return false;
    const uint8_t* image = data + offset;
    static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (std::memcmp(image, kPng, 8) == 0) return DecodePng(image, size, out);
    return DecodeDib(image, size, 0, true, out);
}

}  // namespace plat::image_detail

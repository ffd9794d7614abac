// The per-pixel formulas every blitter ends in: blends of bytes shifted right by 8, on 32-bit
// pixels held as words with blue in the low byte and alpha in the high byte.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace pixel_ops {

constexpr uint32_t kAlphaMask = 0xff000000u;
constexpr uint32_t kColourMask = 0x00ffffffu;

// Colour bytes of (s * g + d * (255 - g)) >> 8 with the alpha byte 0. Blue and red share one
// multiplication: neither lane can carry into the other because g + (255 - g) is 255.
inline uint32_t Blend(uint32_t s, uint32_t d, uint32_t g) {
    const uint32_t ig = 255 - g;
    const uint32_t rb = (((s & 0xff00ffu) * g + (d & 0xff00ffu) * ig) >> 8) & 0xff00ffu;
    const uint32_t gr = (((s & 0xff00u) * g + (d & 0xff00u) * ig) >> 8) & 0xff00u;
    return rb | gr;
}

// The bilinear mix of four pixels with the 8-bit fractions fx and fy: each byte is
// (p00 * w00 + p10 * w10 + p01 * w01 + p11 * w11) >> 8 with w11 = (fx * fy) >> 8,
// w10 = fx - w11, w01 = fy - w11, w00 = 256 - fx - fy + w11. Two bytes share a multiplication:
// the weights sum to 256, so no lane reaches the next.
inline uint32_t BilinearMix(uint32_t p00, uint32_t p10, uint32_t p01, uint32_t p11, uint32_t fx,
                            uint32_t fy) {
    const uint32_t w11 = (fx * fy) >> 8;
    const uint32_t w10 = fx - w11, w01 = fy - w11, w00 = 256 - fx - fy + w11;
    auto lanes = [&](uint32_t shift) {
        return ((((p00 >> shift) & 0xff00ffu) * w00 + ((p10 >> shift) & 0xff00ffu) * w10 +
                 ((p01 >> shift) & 0xff00ffu) * w01 + ((p11 >> shift) & 0xff00ffu) * w11) >>
                8) &
               0xff00ffu;
    };
    return lanes(0) | lanes(8) << 8;
}

inline uint32_t AlphaOf(uint32_t p) {
    return p >> 24;
}

// Compose with coverage g: onto a pixel of alpha 0 the source colour is taken as it is.
inline uint32_t Compose(uint32_t d, uint32_t s, uint32_t g) {
    const uint32_t a = AlphaOf(d);
    if (a == 0) return (s & kColourMask) | g << 24;
    return Blend(s, d, g) | std::max(g, a) << 24;
}

// The write step of the smooth rotation: the alpha becomes the larger of g and 255 - g.
inline uint32_t ComposeRotated(uint32_t d, uint32_t sample, uint32_t v) {
    const uint32_t g = (AlphaOf(sample) * v) >> 8;
    if (AlphaOf(d) == 0) return (sample & kColourMask) | g << 24;
    return Blend(sample, d, g) | std::max(g, 255 - g) << 24;
}

inline uint32_t Opaque(uint32_t colour) {
    return (colour & kColourMask) | kAlphaMask;
}

inline uint32_t Invert(uint32_t d) {
    return (~d & kColourMask) | kAlphaMask;
}

// A COLORREF (red in the low byte) as pixel colour bytes (blue in the low byte).
inline uint32_t ColorRefToPixel(uint32_t c) {
    return ((c >> 16) & 0xffu) | (c & 0xff00u) | (c & 0xffu) << 16;
}

// An RGB palette entry as a pixel with the given alpha.
inline uint32_t PaletteToPixel(const uint8_t* entry, uint32_t alpha) {
    return uint32_t(entry[2]) | uint32_t(entry[1]) << 8 | uint32_t(entry[0]) << 16 | alpha << 24;
}

// trunc(alpha * 255) taken as a byte (its low eight bits, as an integer store would keep them).
inline uint32_t AlphaByte(double alpha) {
    double v = std::trunc(alpha * 255.0);
    if (!std::isfinite(v)) return 0;
    if (std::fabs(v) > 1e15) v = std::fmod(v, 256.0);
    return uint32_t(int64_t(v)) & 0xffu;
}

// A double truncated toward zero into an int, with values out of range held at its ends and a
// value that is not a number taken as 0.
inline int64_t TruncToInt64(double v) {
    if (!(v == v)) return 0;
    if (v >= 9.2e18) return int64_t(9.2e18);
    if (v <= -9.2e18) return -int64_t(9.2e18);
    return int64_t(v);
}

}  // namespace pixel_ops

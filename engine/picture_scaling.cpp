// Resamplers, readers and the rotation scans. All per-pixel work is integer: 10-bit steps for
// nearest sampling, 16.16 steps for bilinear sampling, 8-bit fractions as weights.
#include "engine/picture_scaling.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/blit_kernels.h"
#include "engine/pixel_ops.h"

namespace {

using namespace pixel_ops;

// Samples a source rectangle at a new size or angle. Scaling runs through RowResampler32, which
// works out the columns once and then writes rows, or through ResampleIndexed, which copies index
// bytes. Rotation runs through NearestScan or BilinearScan: both walk the clipped part of a
// square, step a fixed-point source position along each row and hand the pixels that hit the
// picture to a lambda that changes the destination. ScanSourceWindow repeats the arithmetic of
// both scans to bound the source they read, so they have to change together.
uint32_t Load32(const uint8_t* p) {
    uint32_t v;
    // Copying the bytes avoids the alignment and aliasing rules that a cast pointer would have to
    // meet.
    std::memcpy(&v, p, 4);
    return v;
}

// A paletted pixel as a 32-bit pixel: the palette entry (black past the palette) with the alpha
// byte after the index, or 255.
uint32_t PalettedPixel(const uint8_t* p, int bpp, const uint8_t* palette, int32_t count) {
    const uint32_t index = p[0];
    const uint32_t alpha = bpp == 2 ? p[1] : 255;
    // The index is checked before the palette is touched, so a count of 0 works without a palette.
    const uint32_t colour = int32_t(index) < count ? PaletteToPixel(palette + index * 3, 0) : 0;
    return colour | alpha << 24;
}

// Makes no bounds check: callers clamp x and y first. The surface's width also serves as the
// distance between rows.
uint32_t ReadPixel(const PixelSurface& s, int64_t x, int64_t y) {
    const uint8_t* p = s.pixels + (y * s.width + x) * s.bytesPerPixel;
    if (s.bytesPerPixel == 4) return Load32(p);
    return PalettedPixel(p, s.bytesPerPixel, s.palette, s.paletteCount);
}

bool Empty(const PixelSurface& s) {
    return !s.pixels || s.width <= 0 || s.height <= 0;
}

// The destination rows and columns of the rotation square that lie inside the clip and the
// destination, relative to the square's corner.
struct SquareSpan {
    int64_t i0, i1, j0, j1;
};

bool ClipSquare(const BlitArgs& a, int64_t r, SquareSpan* span) {
    const int64_t left = a.destLeft, top = a.destTop;
    // The start is pushed in by the clip and by the destination's own edge, whichever is further.
    // With left -5, r 10 and a clip from 0 to 100 on a destination 100 wide, i0 is 5 and i1 is 20,
    // so columns 5 to 19 are drawn.
    span->i0 = std::max<int64_t>({0, int64_t(a.clip.left) - left, -left});
    span->i1 = std::min<int64_t>({2 * r, int64_t(a.clip.right) - left, a.destWidth - left});
    span->j0 = std::max<int64_t>({0, int64_t(a.clip.top) - top, -top});
    span->j1 = std::min<int64_t>({2 * r, int64_t(a.clip.bottom) - top, a.destHeight - top});
    return span->i0 < span->i1 && span->j0 < span->j1;
}

// What both scans work out once per draw: the steps in their unit, R, and the square's part
// inside the clip.
struct Scan {
    int32_t c, s;
    int64_t r;
    SquareSpan span;
};

// The unit sets the fixed-point scale of c and s: 1024 for the nearest scan, 65536 for the
// bilinear one. On false nothing may be drawn, and the fields of the scan may be unset.
bool SetUpScan(const BlitArgs& a, int32_t unit, Scan* scan) {
    if (!a.dest || !a.src || a.destWidth <= 0 || a.destHeight <= 0 || a.drawWidth <= 0 ||
        a.drawHeight <= 0 || a.srcRowLength <= 0 || a.srcHeight <= 0)
        return false;
    RotationSteps(a.angle, unit, &scan->c, &scan->s);
    scan->r = BoxRadius(a.drawWidth, a.drawHeight);
    return scan->r != 0 && ClipSquare(a, scan->r, &scan->span);
}

// The nearest rotation scan: op(destination pixel, source pixel bytes) for every square pixel
// whose source point lies inside the picture.
template <class Op>
void NearestScan(const BlitArgs& a, Op op) {
    Scan scan;
    if (!SetUpScan(a, 1024, &scan)) return;
    const int64_t c = scan.c, s = scan.s, r = scan.r;
    const SquareSpan& span = scan.span;
    const int64_t sw = a.drawWidth, sh = a.drawHeight;
    // Half the size rounded up is the source point under the square's centre: 2 for a width of 4,
    // 3 for a width of 5.
    const int64_t hw = (sw + 1) / 2, hh = (sh + 1) / 2;
    const int bpp = a.srcBytesPerPixel;
    for (int64_t j = span.j0; j < span.j1; ++j) {
        uint32_t* row = a.dest + (a.destTop + j) * a.destWidth + a.destLeft;
        // Rotates the destination offset back into the picture, so the loop visits destination
        // pixels and leaves no holes between them. At 90 degrees c is 0 and s is 1024: with r 10
        // and row 7, tx is 3072, so the whole row reads source column hw + 3. One step to the
        // right adds c to tx and takes s from ty.
        int64_t tx = c * (span.i0 - r) + s * (r - j);
        int64_t ty = c * (r - j) + s * (r - span.i0);
        for (int64_t i = span.i0; i < span.i1; ++i, tx += c, ty -= s) {
            // The shift rounds down on both sides of the centre, so -1 gives -1. Dividing instead
            // would round toward 0 and make the centre column twice as wide.
            const int64_t sx = hw + (tx >> 10);
            const int64_t sy = hh - (ty >> 10);
            if (sx < 0 || sx >= sw || sy < 0 || sy >= sh) continue;
            // A point inside the drawn rectangle can still miss the source once srcX and srcY are
            // added, so it is tested again against the row length and height.
            const int64_t gx = a.srcX + sx, gy = a.srcY + sy;
            if (gx < 0 || gx >= a.srcRowLength || gy < 0 || gy >= a.srcHeight) continue;
            op(row[i], a.src + (gy * a.srcRowLength + gx) * bpp);
        }
    }
}

// The bilinear rotation scan: op(destination pixel, sample) for every square pixel whose 16.16
// source point lies inside the picture. The first and last columns and rows read the nearest
// pixel, the others the mix of four.
template <class Op>
void BilinearScan(const BlitArgs& a, Op op) {
    Scan scan;
    if (!SetUpScan(a, 65536, &scan)) return;
    const int64_t c = scan.c, s = scan.s, r = scan.r;
    const SquareSpan& span = scan.span;
    const int64_t sw = a.drawWidth, sh = a.drawHeight;
    const PixelSurface surface{a.src,     a.srcRowLength, a.srcHeight, a.srcBytesPerPixel,
                               a.palette, a.paletteCount};
    const int64_t ox = int64_t(a.srcX) << 16, oy = int64_t(a.srcY) << 16;
    for (int64_t j = span.j0; j < span.j1; ++j) {
        uint32_t* row = a.dest + (a.destTop + j) * a.destWidth + a.destLeft;
        // (sw + 1) * 32768 is half of sw + 1 in 16.16: 2.5 for a width of 4, 3.0 for a width of 5.
        // Here y grows downward, so its terms have the opposite sign to those of the nearest scan.
        int64_t x16 = (sw + 1) * 32768 + c * (span.i0 - r) + s * (r - j);
        int64_t y16 = (sh + 1) * 32768 + s * (span.i0 - r) + c * (j - r);
        for (int64_t i = span.i0; i < span.i1; ++i, x16 += c, y16 += s) {
            if (x16 < 0 || y16 < 0) continue;
            const int64_t x = x16 >> 16, y = y16 >> 16;
            if (x >= sw || y >= sh) continue;
            // SampleBilinear clamps to the whole surface, not to the drawn rectangle. Mixing at
            // the last drawn column or row could pull in source pixels that lie outside the part
            // being drawn.
            const bool edge = x == 0 || y == 0 || x == sw - 1 || y == sh - 1;
            op(row[i], edge ? SampleEdge(surface, ox + x16, oy + y16)
                            : SampleBilinear(surface, ox + x16, oy + y16));
        }
    }
}

// The source pixel of a nearest scan as a 32-bit pixel; false for pixels the member skips
// (alpha 0, and for paletted pictures the key index).
bool ScanPixel(const BlitArgs& a, const uint8_t* p, uint32_t* px) {
    if (a.srcBytesPerPixel == 4) {
        *px = Load32(p);
    } else {
        // Tested before the palette lookup, so a key pixel is skipped whatever its alpha byte
        // holds.
        if (p[0] == a.colorKey) return false;
        *px = PalettedPixel(p, a.srcBytesPerPixel, a.palette, a.paletteCount);
    }
    return AlphaOf(*px) != 0;
}

// Rotate32Alpha and RotateIndexedAlpha: compose with coverage whole for alpha below 0 or from
// 1 up, scaled by V otherwise; over the matte when one is set.
void RotateAlphaMember(const BlitArgs& a, bool paletted) {
    const bool matte = a.matte != kNoMatte;
    const bool whole = a.alpha < 0.0 || a.alpha >= 1.0;
    const uint32_t v = AlphaByte(a.alpha);
    const uint32_t m = ColorRefToPixel(a.matte);
    // The matte's top byte is the alpha a pixel must exceed, and paletted pictures may also equal
    // it. With 128 there, a 32-bit pixel needs 129 and a paletted one 128. Signed arithmetic lets
    // a top byte of 0 become -1.
    const int threshold = int(a.matte >> 24) - (paletted ? 1 : 0);
    NearestScan(a, [&](uint32_t& d, const uint8_t* p) {
        uint32_t px;
        if (!ScanPixel(a, p, &px)) return;
        const uint32_t alpha = AlphaOf(px);
        // Alpha 200 scaled by 128 gives 100. Whole coverage skips the scaling because even 255 *
        // 255 >> 8 is 254, which would leave a solid pixel slightly transparent.
        const uint32_t g = whole ? alpha : (alpha * v) >> 8;
        if (!matte)
            d = Compose(d, px, g);
        else if (int(alpha) > threshold)
            d = Blend(px, m, g) | kAlphaMask;
    });
}

// Rotate32Keyed and RotateIndexed: copy at alpha 1 and above, a uniform blend between 0 and 1.
void RotateKeyedMember(const BlitArgs& a, int threshold) {
    // Written as a negation so that NaN draws nothing either. Negative alpha also stops here,
    // whereas RotateAlphaMember treats it as whole coverage.
    if (!(a.alpha > 0.0)) return;
    const bool copy = a.alpha >= 1.0;
    const bool matte = a.matte != kNoMatte;
    const uint32_t f = AlphaByte(a.alpha);
    const uint32_t m = ColorRefToPixel(a.matte);
    NearestScan(a, [&](uint32_t& d, const uint8_t* p) {
        uint32_t px;
        if (!ScanPixel(a, p, &px)) return;
        // Comes before the matte tests: at full alpha the source pixel replaces the destination,
        // its own alpha byte included, and neither matte nor threshold is consulted.
        if (copy)
            d = px;
        else if (!matte)
            d = Blend(px, d, f) | kAlphaMask;
        else if (int(AlphaOf(px)) > threshold)
            d = Blend(px, m, f) | kAlphaMask;
    });
}

// Serves 32-bit and paletted pictures alike, because BilinearScan takes the pixel size and the
// palette from the arguments.
void RotateSmoothMember(const BlitArgs& a) {
    const uint32_t v = AlphaByte(a.alpha);
    BilinearScan(a, [v](uint32_t& d, uint32_t sample) { d = ComposeRotated(d, sample, v); });
}

// The step that makes the first output pixel read the first source pixel and the last read the
// last. From 5 to 9 pixels with shift 10 it is 4096 / 8 = 512. Both filters use it. Sizes below 2
// give step 0, which avoids dividing by 0 and keeps every output pixel on the first source pixel.
int64_t NearestStep(int32_t from, int32_t to, int shift) {
    if (from < 2 || to < 2) return 0;
    return ((int64_t(from) << shift) - (int64_t(1) << shift)) / (to - 1);
}

}  // namespace

// Pulls an outside coordinate to the nearest border pixel and then keeps just the kColourMask bits
// of it; a coordinate already inside returns its pixel unchanged. An empty surface is refused
// first, as it has no border pixel to read.
uint32_t SampleClamped(const PixelSurface& surface, int64_t x, int64_t y) {
    if (Empty(surface)) return 0;
    bool moved = false;
    if (x < 0) x = 0, moved = true;
    if (x >= surface.width) x = surface.width - 1, moved = true;
    if (y < 0) y = 0, moved = true;
    if (y >= surface.height) y = surface.height - 1, moved = true;
    const uint32_t p = ReadPixel(surface, x, y);
    return moved ? p & kColourMask : p;
}

uint32_t SampleEdge(const PixelSurface& surface, int64_t x16, int64_t y16) {
    return SampleClamped(surface, x16 >> 16, y16 >> 16);
}

uint32_t SampleBilinear(const PixelSurface& surface, int64_t x16, int64_t y16) {
    if (Empty(surface)) return 0;
    const int64_t x = std::clamp<int64_t>(x16 >> 16, 0, surface.width - 1);
    const int64_t y = std::clamp<int64_t>(y16 >> 16, 0, surface.height - 1);
    const int64_t x1 = std::min<int64_t>(x + 1, surface.width - 1);
    const int64_t y1 = std::min<int64_t>(y + 1, surface.height - 1);
    // The top eight bits of the fraction are the weights: x16 = 0x28000 is column 2 with weight
    // 128, halfway to column 3. At the last column or row the neighbour is the pixel itself, so
    // the mix stays inside the surface.
    const uint32_t fx = uint32_t(x16 >> 8) & 255, fy = uint32_t(y16 >> 8) & 255;
    return BilinearMix(ReadPixel(surface, x, y), ReadPixel(surface, x1, y),
                       ReadPixel(surface, x, y1), ReadPixel(surface, x1, y1), fx, fy);
}

// Right angles are set exactly, because truncation would turn a product just below the unit into
// one step less. Other angles are truncated toward 0: 45 degrees with unit 1024 gives 724 for
// both.
void RotationSteps(double angle, int32_t unit, int32_t* c, int32_t* s) {
    if (angle == 0.0) {
        *c = unit, *s = 0;
    } else if (angle == 90.0) {
        *c = 0, *s = unit;
    } else if (angle == 180.0) {
        *c = -unit, *s = 0;
    } else if (angle == 270.0) {
        *c = 0, *s = -unit;
    } else {
        const double r = angle * kDegreesToRadians;
        *c = int32_t(TruncToInt64(std::cos(r) * unit));
        *s = int32_t(TruncToInt64(std::sin(r) * unit));
    }
}

// Reads the source as 32-bit words without looking at its bytesPerPixel, so it must have 4 bytes
// per pixel. Just the pointer is kept, so the pixels must outlive the resampler.
RowResampler32::RowResampler32(const PixelSurface& source, int32_t srcX, int32_t srcY,
                               int32_t srcWidth, int32_t srcHeight, int32_t drawnWidth,
                               int32_t drawnHeight, bool bilinear, int32_t x0, int32_t x1)
    : m_base(reinterpret_cast<const uint32_t*>(source.pixels)),
      m_rowLength(source.width),
      m_srcX(srcX),
      m_srcY(srcY),
      m_srcHeight(srcHeight),
      m_bilinear(bilinear) {
    if (Empty(source) || srcWidth <= 0 || srcHeight <= 0 || x1 <= x0) {
        // A null base marks a resampler with nothing to draw: Row returns at once and leaves its
        // output as it was.
        m_base = nullptr;
        return;
    }
    const int shift = bilinear ? 16 : 10;
    const int64_t xstep = NearestStep(srcWidth, drawnWidth, shift);
    m_ystep = NearestStep(srcHeight, drawnHeight, shift);
    m_columns.resize(size_t(x1 - x0));
    if (!bilinear) {
        // Adding 512, half a source pixel, rounds to the nearest column: 3 pixels drawn as 5 use
        // step 512 and read columns 0, 1, 1, 2, 2. Because i counts from the drawn picture's left
        // edge, a window gets the same columns as a full draw.
        for (int32_t i = x0; i < x1; ++i)
            m_columns[i - x0] = int32_t(std::min<int64_t>((512 + i * xstep) >> 10, srcWidth - 1));
        return;
    }
    // Bilinear: the source column of each output column, its fraction, and the run of columns
    // that lie inside (neither the first nor the last source column) and so are mixed.
    m_fractions.resize(m_columns.size() * 4);
    m_insideBegin = m_insideEnd = 0;
    for (int32_t i = x0; i < x1; ++i) {
        const int64_t ax = i * xstep;
        const int32_t sx = int32_t(std::clamp<int64_t>(ax >> 16, 0, srcWidth - 1));
        const size_t k = size_t(i - x0);
        m_columns[k] = sx;
        // Each fraction is stored four times in a row, which is why Row moves into this table by 4
        // * begin.
        std::fill_n(m_fractions.begin() + ptrdiff_t(4 * k), 4, uint16_t((ax >> 8) & 255));
        // Columns never decrease, so the mixed ones form a single run. For 3 pixels drawn as 5 the
        // source columns are 0, 0, 1, 1, 2, and the run goes from 2 up to, but not including, 4.
        if (sx == 0) m_insideBegin = m_insideEnd = int32_t(k + 1);
        if (sx != 0 && sx != srcWidth - 1) m_insideEnd = int32_t(k + 1);
    }
}

int64_t RowResampler32::SourceRow(int32_t j) const {
    if (m_bilinear) return std::clamp<int64_t>((j * m_ystep) >> 16, 0, m_srcHeight - 1);
    return std::min<int64_t>((512 + j * m_ystep) >> 10, m_srcHeight - 1);
}

// Tells a caller that row j would equal row j - 1, so that row can be reused. Two rows drawn as
// four read source rows 0, 0, 1, 1, so rows 1 and 3 repeat. The answer compares row numbers alone;
// the caller must know that it has row j - 1.
bool RowResampler32::RowRepeats(int32_t j) const {
    // A nearest row is its source row; a bilinear row also depends on its fraction.
    return !m_bilinear && j > 0 && SourceRow(j) == SourceRow(j - 1);
}

void RowResampler32::Row(int32_t j, uint32_t* out) const {
    if (!m_base) return;
    const int64_t sy = SourceRow(j);
    const uint32_t* row = m_base + (m_srcY + sy) * m_rowLength + m_srcX;
    const int32_t n = int32_t(m_columns.size());
    const int32_t* cols = m_columns.data();
    // The first and last source rows, and the first and last columns, read the nearest pixel.
    const bool rowInside = m_bilinear && sy != 0 && sy != m_srcHeight - 1;
    // Splits the row into a copied start, a mixed middle and a copied end. On an unmixed row both
    // limits are n, so the first loop copies everything. The mix reads the row below, which exists
    // because the last source row is never mixed.
    const int32_t begin = rowInside ? m_insideBegin : n, end = rowInside ? m_insideEnd : n;
    for (int32_t k = 0; k < begin; ++k) out[k] = row[cols[k]];
    if (begin < end)
        blit_kernels::BilinearRow(out + begin, row, row + m_rowLength, cols + begin,
                                  m_fractions.data() + 4 * begin,
                                  uint32_t((j * m_ystep) >> 8) & 255, end - begin);
    for (int32_t k = std::max(begin, end); k < n; ++k) out[k] = row[cols[k]];
}

// The window is given in coordinates of the drawn picture, and its rows are written without gaps,
// so out needs (x1 - x0) * (y1 - y0) words.
void Resample32(const PixelSurface& source, int32_t srcX, int32_t srcY, int32_t srcWidth,
                int32_t srcHeight, int32_t drawnWidth, int32_t drawnHeight, bool bilinear,
                const ResampleWindow& w, uint32_t* out) {
    const RowResampler32 rows(source, srcX, srcY, srcWidth, srcHeight, drawnWidth, drawnHeight,
                              bilinear, w.x0, w.x1);
    for (int32_t j = w.y0; j < w.y1; ++j, out += w.x1 - w.x0) rows.Row(j, out);
}

// Samples by nearest pixel alone, since a mix of two palette indices would name an unrelated
// colour. An alpha byte, if present, travels with its index.
void ResampleIndexed(const PixelSurface& source, int32_t srcX, int32_t srcY, int32_t srcWidth,
                     int32_t srcHeight, int32_t drawnWidth, int32_t drawnHeight,
                     const ResampleWindow& w, uint8_t* out) {
    if (!source.pixels || srcWidth <= 0 || srcHeight <= 0 || drawnWidth <= 0 || drawnHeight <= 0)
        return;
    const int bpp = source.bytesPerPixel;
    // This step divides the full sizes and rounds down, unlike NearestStep. Drawing 3 pixels as 5
    // gives 614 and reads columns 0, 0, 1, 1, 2.
    const int64_t xstep = int64_t(srcWidth) * 1024 / drawnWidth;
    const int64_t ystep = int64_t(srcHeight) * 1024 / drawnHeight;
    for (int32_t j = w.y0; j < w.y1; ++j) {
        const int64_t row = std::min<int64_t>((j * ystep) >> 10, srcHeight - 1);
        const uint8_t* src = source.pixels + ((srcY + row) * source.width + srcX) * bpp;
        for (int32_t i = w.x0; i < w.x1; ++i) {
            const int64_t col = std::min<int64_t>((i * xstep) >> 10, srcWidth - 1);
            std::memcpy(out, src + col * bpp, size_t(bpp));
            out += bpp;
        }
    }
}

// The caller owns the result and releases it with delete[]. A new size of 0 or less gives null,
// while a missing or empty source gives a zero-filled block of the new size.
uint8_t* ScalePixels32(const uint8_t* pixels, int32_t width, int32_t height, int32_t newWidth,
                       int32_t newHeight) {
    if (newWidth <= 0 || newHeight <= 0) return nullptr;
    uint8_t* out = NewPictureBytes(size_t(newWidth) * size_t(newHeight) * 4);
    if (!pixels || width <= 0 || height <= 0) return out;
    if (width == newWidth && height == newHeight) {
        std::memcpy(out, pixels, size_t(width) * size_t(height) * 4);
        return out;
    }
    const PixelSurface surface{pixels, width, height, 4, nullptr, 0};
    Resample32(surface, 0, 0, width, height, newWidth, newHeight, false,
               {0, 0, newWidth, newHeight}, reinterpret_cast<uint32_t*>(out));
    return out;
}

uint8_t* ScaleIndexed(const uint8_t* pixels, int32_t rowLength, int32_t srcX, int32_t srcY,
                      int32_t srcWidth, int32_t srcHeight, int32_t drawnWidth, int32_t drawnHeight,
                      uint32_t pictureFlags) {
    if (drawnWidth <= 0 || drawnHeight <= 0) return nullptr;
    const int bpp = (pictureFlags & PICF_ALPHA) ? 2 : 1;
    uint8_t* out = NewPictureBytes(size_t(drawnWidth) * size_t(drawnHeight) * bpp);
    // The height is passed as 0 because ResampleIndexed does not read it. The caller must
    // therefore make sure that the source rectangle lies inside the pixels.
    const PixelSurface surface{pixels, rowLength, 0, bpp, nullptr, 0};
    ResampleIndexed(surface, srcX, srcY, srcWidth, srcHeight, drawnWidth, drawnHeight,
                    {0, 0, drawnWidth, drawnHeight}, out);
    return out;
}

ResampleWindow ScanSourceWindow(const BlitArgs& a, bool bilinear) {
    Scan scan;
    if (!SetUpScan(a, bilinear ? 65536 : 1024, &scan)) return {};
    const int64_t c = scan.c, s = scan.s, r = scan.r;
    const int64_t sw = a.drawWidth, sh = a.drawHeight;
    // Both coordinates are a linear form rounded down, so their extremes lie at the corners.
    int64_t xmin = INT64_MAX, xmax = INT64_MIN, ymin = INT64_MAX, ymax = INT64_MIN;
    // The span's ends are exclusive, so the last pixel visited is one before them. Using the ends
    // themselves would widen the window.
    for (int64_t i : {scan.span.i0, scan.span.i1 - 1}) {
        for (int64_t j : {scan.span.j0, scan.span.j1 - 1}) {
            int64_t x, y;
            if (bilinear) {
                x = ((sw + 1) * 32768 + c * (i - r) + s * (r - j)) >> 16;
                y = ((sh + 1) * 32768 + s * (i - r) + c * (j - r)) >> 16;
            } else {
                x = (sw + 1) / 2 + ((c * (i - r) + s * (r - j)) >> 10);
                y = (sh + 1) / 2 - ((c * (r - j) + s * (r - i)) >> 10);
            }
            xmin = std::min(xmin, x), xmax = std::max(xmax, x);
            ymin = std::min(ymin, y), ymax = std::max(ymax, y);
        }
    }
    // The bilinear mix also reads the next column and row.
    const int64_t extra = bilinear ? 2 : 1;
    // The window is relative to the drawn rectangle and its far ends are exclusive. A highest
    // column of 7 gives x1 = 8 for nearest and 9 for bilinear. Clamping both ends makes the window
    // empty when the points all fall on one side of the picture.
    ResampleWindow w;
    w.x0 = int32_t(std::clamp<int64_t>(xmin, 0, sw));
    w.y0 = int32_t(std::clamp<int64_t>(ymin, 0, sh));
    w.x1 = int32_t(std::clamp<int64_t>(xmax + extra, 0, sw));
    w.y1 = int32_t(std::clamp<int64_t>(ymax + extra, 0, sh));
    return w;
}

// Just the low eight bits of v count, so 256 acts as 0.
uint32_t ComposePixel(uint32_t dest, uint32_t sample, uint32_t v) {
    return ComposeRotated(dest, sample, v & 0xffu);
}

void Rotate32Alpha(const BlitArgs& args) {
    RotateAlphaMember(args, false);
}

void RotateIndexedAlpha(const BlitArgs& args) {
    RotateAlphaMember(args, true);
}

void Rotate32Keyed(const BlitArgs& args) {
    // The matte's top byte is used as it is, so a pixel blended over the matte needs an alpha
    // above it.
    RotateKeyedMember(args, int(args.matte >> 24));
}

void RotateIndexed(const BlitArgs& args) {
    // Every non-key pixel passes the uniform matte: there is no threshold.
    RotateKeyedMember(args, -1);
}

void Rotate32Smooth(const BlitArgs& args) {
    RotateSmoothMember(args);
}

void RotateIndexedAlphaSmooth(const BlitArgs& args) {
    RotateSmoothMember(args);
}

void RotateIndexedSmooth(const BlitArgs& args) {
    RotateSmoothMember(args);
}

void Invert32(const BlitArgs& args) {
    // Alpha works as a switch here, not as a weight: 0 draws nothing and other values invert in
    // full.
    if (args.alpha == 0.0) return;
    NearestScan(args, [](uint32_t& d, const uint8_t* p) {
        if (AlphaOf(Load32(p)) != 0) d = Invert(d);
    });
}

void InvertIndexed(const BlitArgs& args) {
    // With one byte per pixel, p[1] would be the next pixel's index, or lie past the block at its
    // end, so it is read as alpha just for two-byte pixels.
    const bool alphaPlane = args.srcBytesPerPixel == 2;
    NearestScan(args, [&](uint32_t& d, const uint8_t* p) {
        if (p[0] == args.colorKey || (alphaPlane && p[1] == 0)) return;
        d = Invert(d);
    });
}

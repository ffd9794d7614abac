// DrawPicture with its dispatch, and the unrotated members of the blitter family. Every member
// cuts its box to the clip, the destination and the readable source before touching a pixel.
#include "engine/blit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/blit_kernels.h"
#include "engine/engine_util.h"
#include "engine/entity_flags.h"
#include "engine/picture_scaling.h"
#include "engine/pixel_ops.h"

namespace {

using namespace pixel_ops;

struct Span {
    int64_t x0, x1, y0, y1;  // destination columns and rows, ends excluded
};

// The destination pixels an unrotated member may write: its box cut to the clip, the
// destination and the source rows and columns that can be read.
bool UnrotatedSpan(const BlitArgs& a, Span* span) {
    if (!a.dest || !a.src || a.destWidth <= 0 || a.destHeight <= 0 || a.drawWidth <= 0 ||
        a.drawHeight <= 0 || a.srcRowLength <= 0 || a.srcHeight <= 0)
        return false;
    const int64_t left = a.destLeft, top = a.destTop;
    span->x0 = std::max({left, int64_t(a.clip.left), int64_t(0), left - a.srcX});
    span->x1 = std::min({left + a.drawWidth, int64_t(a.clip.right), int64_t(a.destWidth),
                         left - a.srcX + a.srcRowLength});
    span->y0 = std::max({top, int64_t(a.clip.top), int64_t(0), top - a.srcY});
    span->y1 = std::min({top + a.drawHeight, int64_t(a.clip.bottom), int64_t(a.destHeight),
                         top - a.srcY + a.srcHeight});
    return span->x0 < span->x1 && span->y0 < span->y1;
}

uint32_t* DestRow(const BlitArgs& a, const Span& s, int64_t y) {
    return a.dest + y * a.destWidth + s.x0;
}

const uint32_t* SourceRow32(const BlitArgs& a, const Span& s, int64_t y) {
    const int64_t row = a.srcY + (y - a.destTop);
    const int64_t col = a.srcX + (s.x0 - a.destLeft);
    return reinterpret_cast<const uint32_t*>(a.src) + row * a.srcRowLength + col;
}

// One row of paletted pixels as 32-bit pixels; key-index pixels get alpha 0 so that the 32-bit
// kernels skip them, and indices past the palette read black.
void IndexedRow(const BlitArgs& a, const Span& s, int64_t y, uint32_t* out) {
    const int bpp = a.srcBytesPerPixel;
    const int64_t row = a.srcY + (y - a.destTop);
    const int64_t col = a.srcX + (s.x0 - a.destLeft);
    const uint8_t* p = a.src + (row * a.srcRowLength + col) * bpp;
    const int n = int(s.x1 - s.x0);
    for (int i = 0; i < n; ++i, p += bpp) {
        const uint32_t index = p[0];
        uint32_t alpha = bpp == 2 ? p[1] : 255;
        if (index == a.colorKey) alpha = 0;
        const uint32_t colour =
            int32_t(index) < a.paletteCount ? PaletteToPixel(a.palette + index * 3, 0) : 0;
        out[i] = colour | alpha << 24;
    }
}

// The shared body of the alpha members. threshold: a source alpha must be above it to pass the
// matte (T for 32-bit pictures, T - 1 for paletted ones, whose test is a >= T).
template <class RowSource>
void AlphaMember(const BlitArgs& a, bool opaqueOnly, bool paletted, RowSource rowSource) {
    const bool matte = a.matte != kNoMatte;
    if (!matte && a.alpha == 0.0) return;
    const bool scaled = a.alpha > 0.0 && a.alpha < 1.0;
    const uint32_t v = AlphaByte(a.alpha);
    Span s;
    if (!UnrotatedSpan(a, &s)) return;
    const int n = int(s.x1 - s.x0);
    const uint32_t m = ColorRefToPixel(a.matte);
    const int threshold = int(a.matte >> 24) - (paletted ? 1 : 0);
    std::vector<uint32_t> row(paletted ? n : 0);
    for (int64_t y = s.y0; y < s.y1; ++y) {
        const uint32_t* src = rowSource(s, y, row.data());
        uint32_t* d = DestRow(a, s, y);
        if (matte)
            blit_kernels::MatteRow(d, src, n, m, threshold, scaled, v, opaqueOnly);
        else if (opaqueOnly)
            blit_kernels::OpaqueOnlyRow(d, src, n, scaled, v);
        else
            blit_kernels::ComposeRow(d, src, n, scaled, v);
    }
}

// The shared body of the keyed members: copy at alpha 1 and above, a uniform blend below.
template <class RowSource>
void KeyedMember(const BlitArgs& a, int threshold, bool paletted, RowSource rowSource) {
    if (!(a.alpha > 0.0)) return;
    Span s;
    if (!UnrotatedSpan(a, &s)) return;
    const int n = int(s.x1 - s.x0);
    const bool copy = a.alpha >= 1.0;
    const bool matte = a.matte != kNoMatte;
    const uint32_t f = AlphaByte(a.alpha);
    const uint32_t m = ColorRefToPixel(a.matte);
    std::vector<uint32_t> row(paletted ? n : 0);
    for (int64_t y = s.y0; y < s.y1; ++y) {
        const uint32_t* src = rowSource(s, y, row.data());
        uint32_t* d = DestRow(a, s, y);
        if (copy)
            blit_kernels::KeyedCopyRow(d, src, n);
        else if (matte)
            blit_kernels::UniformMatteRow(d, src, n, f, m, threshold);
        else
            blit_kernels::UniformRow(d, src, n, f);
    }
}

auto Rows32(const BlitArgs& a) {
    return [&a](const Span& s, int64_t y, uint32_t*) { return SourceRow32(a, s, y); };
}

auto RowsIndexed(const BlitArgs& a) {
    return [&a](const Span& s, int64_t y, uint32_t* buffer) -> const uint32_t* {
        IndexedRow(a, s, y, buffer);
        return buffer;
    };
}

BlitRect Intersect(const BlitRect& a, const BlitRect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

int32_t ClampToInt32(int64_t v) {
    return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                       std::numeric_limits<int32_t>::max()));
}

// The unrotated members on a resampled picture, one drawn row at a time: a row is built only
// when it differs from the one before, and a plain copy builds it in the destination itself.
void DrawResampledRows(BlitMember member, const BlitArgs& args, const RowResampler32& rows,
                       const ResampleWindow& window, int64_t left, int64_t top) {
    const int32_t ww = window.x1 - window.x0;
    const size_t rowBytes = size_t(ww) * 4;
    std::vector<uint32_t> row(member == BlitMember::CopyRows32 ? 0 : size_t(ww));
    BlitArgs one = args;
    one.src = reinterpret_cast<const uint8_t*>(row.data());
    one.srcX = one.srcY = 0;
    one.srcRowLength = one.drawWidth = ww;
    one.srcHeight = one.drawHeight = 1;
    one.destLeft = int32_t(left + window.x0);
    for (int32_t j = window.y0; j < window.y1; ++j) {
        const bool repeats = j > window.y0 && rows.RowRepeats(j);
        if (member == BlitMember::CopyRows32) {
            uint32_t* d = args.dest + (top + j) * args.destWidth + one.destLeft;
            if (repeats)
                std::memcpy(d, d - args.destWidth, rowBytes);
            else
                rows.Row(j, d);
            continue;
        }
        if (!repeats) rows.Row(j, row.data());
        one.destTop = int32_t(top + j);
        RunBlitMember(member, one);
    }
}

// The top-left corner of what a draw changes: the drawn box's, or the rotation square's.
void BoxCorner(const DrawRecord& record, bool square, int64_t* left, int64_t* top) {
    *left = square ? int64_t(record.centreX) - record.radius
                   : int64_t(record.centreX) - (int64_t(record.width) + 1) / 2;
    *top = square ? int64_t(record.centreY) - record.radius
                  : int64_t(record.centreY) - (int64_t(record.height) + 1) / 2;
}

}  // namespace

BlitRect DrawnBox(const DrawRecord& record, BlitMember member) {
    const bool square = ScansRotationSquare(member);
    int64_t left, top;
    BoxCorner(record, square, &left, &top);
    const int64_t radius =
        record.radius > 0 ? record.radius : BoxRadius(record.width, record.height);
    const int64_t width = square ? 2 * radius : record.width;
    const int64_t height = square ? 2 * radius : record.height;
    return {ClampToInt32(left), ClampToInt32(top), ClampToInt32(left + std::max<int64_t>(width, 0)),
            ClampToInt32(top + std::max<int64_t>(height, 0))};
}

int32_t BoxRadius(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return 0;
    const double hw = width / 2.0, hh = height / 2.0;
    return int32_t(std::sqrt(hw * hw + hh * hh));
}

BlitMember ChooseBlitMember(uint32_t pictureFlags, uint32_t entityFlags, double angle,
                            double alpha) {
    const bool invert = (entityFlags & OBJF_INVERT) && (pictureFlags & PICF_COLORKEY);
    const bool perPixelAlpha = pictureFlags & PICF_ALPHA;
    const bool opaqueOnly = entityFlags & OBJF_OPAQUE_ONLY;
    const bool alt = entityFlags & OBJF_ALT_ROTATION;
    // A picture without per-pixel alpha is drawn unrotated while its angle lies strictly
    // between -1 and 1 degree; one with alpha is turned for any angle but exactly 0.
    const bool turned = std::trunc(angle) != 0.0;
    if ((pictureFlags & (PICF_BLOCK32 | PICF_PALETTE)) == 0) {
        if (invert) return BlitMember::Invert32;
        if (perPixelAlpha) {
            if (angle == 0.0)
                return opaqueOnly ? BlitMember::Blit32AlphaOpaque : BlitMember::Blit32Alpha;
            return alt ? BlitMember::Rotate32Alpha : BlitMember::Rotate32Smooth;
        }
        if (turned) return alt ? BlitMember::Rotate32Keyed : BlitMember::Rotate32Smooth;
        if ((pictureFlags & PICF_COLORKEY) || alpha < 1.0) return BlitMember::Blit32Keyed;
        return BlitMember::CopyRows32;
    }
    if (invert) return BlitMember::InvertIndexed;
    if (perPixelAlpha) {
        if (angle == 0.0)
            return opaqueOnly ? BlitMember::BlitIndexedAlphaOpaque : BlitMember::BlitIndexedAlpha;
        return alt ? BlitMember::RotateIndexedAlphaSmooth : BlitMember::RotateIndexedAlpha;
    }
    if (!turned) return BlitMember::BlitIndexed;
    return alt ? BlitMember::RotateIndexedSmooth : BlitMember::RotateIndexed;
}

bool UsesBilinearScan(BlitMember member) {
    return member == BlitMember::Rotate32Smooth || member == BlitMember::RotateIndexedSmooth ||
           member == BlitMember::RotateIndexedAlphaSmooth;
}

bool ScansRotationSquare(BlitMember member) {
    switch (member) {
        case BlitMember::Blit32Alpha:
        case BlitMember::Blit32AlphaOpaque:
        case BlitMember::Blit32Keyed:
        case BlitMember::CopyRows32:
        case BlitMember::BlitIndexedAlpha:
        case BlitMember::BlitIndexedAlphaOpaque:
        case BlitMember::BlitIndexed:
            return false;
        default:
            return true;
    }
}

void RunBlitMember(BlitMember member, const BlitArgs& args) {
    switch (member) {
        case BlitMember::Invert32:
            return Invert32(args);
        case BlitMember::Blit32Alpha:
            return Blit32Alpha(args);
        case BlitMember::Blit32AlphaOpaque:
            return Blit32AlphaOpaque(args);
        case BlitMember::Rotate32Alpha:
            return Rotate32Alpha(args);
        case BlitMember::Rotate32Smooth:
            return Rotate32Smooth(args);
        case BlitMember::Rotate32Keyed:
            return Rotate32Keyed(args);
        case BlitMember::Blit32Keyed:
            return Blit32Keyed(args);
        case BlitMember::CopyRows32:
            return CopyRows32(args);
        case BlitMember::InvertIndexed:
            return InvertIndexed(args);
        case BlitMember::BlitIndexedAlpha:
            return BlitIndexedAlpha(args);
        case BlitMember::BlitIndexedAlphaOpaque:
            return BlitIndexedAlphaOpaque(args);
        case BlitMember::RotateIndexedAlphaSmooth:
            return RotateIndexedAlphaSmooth(args);
        case BlitMember::RotateIndexedAlpha:
            return RotateIndexedAlpha(args);
        case BlitMember::BlitIndexed:
            return BlitIndexed(args);
        case BlitMember::RotateIndexedSmooth:
            return RotateIndexedSmooth(args);
        case BlitMember::RotateIndexed:
            return RotateIndexed(args);
    }
}

void Blit32Alpha(const BlitArgs& args) {
    AlphaMember(args, false, false, Rows32(args));
}

void Blit32AlphaOpaque(const BlitArgs& args) {
    AlphaMember(args, true, false, Rows32(args));
}

void Blit32Keyed(const BlitArgs& args) {
    KeyedMember(args, int(args.matte >> 24), false, Rows32(args));
}

void CopyRows32(const BlitArgs& args) {
    Span s;
    if (!UnrotatedSpan(args, &s)) return;
    const size_t bytes = size_t(s.x1 - s.x0) * 4;
    // Row by row even where rows follow each other: a copy of a whole frame at once would take
    // the path for large copies that writes past the caches, and the frame is drawn over next.
    for (int64_t y = s.y0; y < s.y1; ++y)
        std::memcpy(DestRow(args, s, y), SourceRow32(args, s, y), bytes);
}

void BlitIndexedAlpha(const BlitArgs& args) {
    AlphaMember(args, false, true, RowsIndexed(args));
}

void BlitIndexedAlphaOpaque(const BlitArgs& args) {
    AlphaMember(args, true, true, RowsIndexed(args));
}

void BlitIndexed(const BlitArgs& args) {
    // Every non-key pixel passes the uniform matte: there is no threshold.
    KeyedMember(args, -1, true, RowsIndexed(args));
}

void DrawPicture(const DrawTarget& target, DrawRecord& record, const PictureRecord& picture,
                 int32_t srcX, int32_t srcY, int32_t srcWidth, int32_t srcHeight, double alpha,
                 uint32_t matte) {
    // Source rectangle cut to the picture, all frames of a stacked picture included.
    const int64_t width = picture.width;
    const int64_t height = picture.frameCount > 1
                               ? uint16_t(uint32_t(picture.height) * picture.frameCount)
                               : picture.height;
    int64_t sw = std::min<int64_t>(srcWidth, width - srcX);
    int64_t sh = std::min<int64_t>(srcHeight, height - srcY);
    if (sw < 0 || sh < 0) return;

    const bool paletted = picture.flags & (PICF_BLOCK32 | PICF_PALETTE);
    if (paletted && !picture.palette) {
        DailyLog("%s", "256color pic without rgbquad!");
        return;
    }
    const int32_t dw = record.width, dh = record.height;
    if (record.radius <= 0) record.radius = BoxRadius(dw, dh);
    if (dw <= 0 || dh <= 0) return;

    // Reads stay inside the pixel block: a source origin before the picture, a rectangle cut to
    // nothing, or rows past the end of the block draw nothing.
    const int bpp = paletted ? ((picture.flags & PICF_ALPHA) ? 2 : 1) : 4;
    if (srcX < 0 || srcY < 0 || sw == 0 || sh == 0 || !picture.pixels) return;
    const int64_t blockRows = int64_t(picture.byteSize) / (width * bpp);
    sh = std::min<int64_t>(sh, blockRows - srcY);
    if (sh <= 0) return;
    if (!target.pixels || target.width <= 0 || target.height <= 0) return;

    const BlitMember member = ChooseBlitMember(picture.flags, record.flags, record.angle, alpha);
    const bool square = ScansRotationSquare(member);
    int64_t left, top;
    BoxCorner(record, square, &left, &top);

    BlitRect clip{0, 0, target.width, target.height};
    if (record.flags & OBJF_CLIP) {
        const int64_t dx = int64_t(record.centreX) - record.worldX;
        const int64_t dy = int64_t(record.centreY) - record.worldY;
        clip = Intersect(
            clip, {ClampToInt32(record.clip.left + dx), ClampToInt32(record.clip.top + dy),
                   ClampToInt32(record.clip.right + dx), ClampToInt32(record.clip.bottom + dy)});
    }
    clip = Intersect(clip, record.surfaceClip);
    if (clip.left >= clip.right || clip.top >= clip.bottom) return;
    // A box that starts beyond the reach of 32-bit coordinates cannot meet the destination.
    if (left != ClampToInt32(left) || top != ClampToInt32(top)) return;

    BlitArgs args;
    args.dest = target.pixels;
    args.destLeft = int32_t(left);
    args.destTop = int32_t(top);
    args.destWidth = target.width;
    args.destHeight = target.height;
    args.clip = clip;
    args.src = picture.pixels;
    args.srcX = srcX;
    args.srcY = srcY;
    args.srcRowLength = int32_t(width);
    args.srcHeight = int32_t(srcY + sh);
    args.drawWidth = int32_t(sw);
    args.drawHeight = int32_t(sh);
    args.colorKey = picture.colorKey;
    args.palette = paletted ? picture.palette : nullptr;
    args.paletteCount = paletted ? int32_t(PictureAuxBytes(picture) / 3) : 0;
    args.alpha = alpha;
    args.matte = matte;
    args.angle = record.angle;
    args.srcBytesPerPixel = bpp;

    // Resampling to the drawn size. The unrotated members see only the part of the drawn image
    // inside the clip, so only that part is built; the rotation scan needs the whole image.
    std::vector<uint32_t> scaled32;
    std::vector<uint8_t> scaledIndexed;
    if (dw != sw || dh != sh) {
        // Only the part of the drawn image that can reach the clip is built: for the unrotated
        // members the box cut to the clip, for the rotation scan the source points of the
        // square's visible part.
        ResampleWindow window{0, 0, dw, dh};
        if (!square) {
            window.x0 = int32_t(std::max<int64_t>(0, clip.left - left));
            window.y0 = int32_t(std::max<int64_t>(0, clip.top - top));
            window.x1 = int32_t(std::min<int64_t>(dw, clip.right - left));
            window.y1 = int32_t(std::min<int64_t>(dh, clip.bottom - top));
        } else {
            args.drawWidth = dw;
            args.drawHeight = dh;
            window = ScanSourceWindow(args, UsesBilinearScan(member));
        }
        if (window.x0 >= window.x1 || window.y0 >= window.y1) return;
        const int32_t ww = window.x1 - window.x0, wh = window.y1 - window.y0;
        const PixelSurface surface{picture.pixels, int32_t(width),   int32_t(srcY + sh), bpp,
                                   args.palette,   args.paletteCount};
        if (!paletted && !square) {
            const RowResampler32 rows(surface, srcX, srcY, int32_t(sw), int32_t(sh), dw, dh,
                                      record.flags & OBJF_SMOOTH_SCALE, window.x0, window.x1);
            DrawResampledRows(member, args, rows, window, left, top);
            return;
        }
        if (!paletted) {
            scaled32.resize(size_t(ww) * wh);
            Resample32(surface, srcX, srcY, int32_t(sw), int32_t(sh), dw, dh,
                       (record.flags & OBJF_SMOOTH_SCALE) != 0, window, scaled32.data());
            args.src = reinterpret_cast<const uint8_t*>(scaled32.data());
        } else {
            scaledIndexed.resize(size_t(ww) * wh * bpp);
            ResampleIndexed(surface, srcX, srcY, int32_t(sw), int32_t(sh), dw, dh, window,
                            scaledIndexed.data());
            args.src = scaledIndexed.data();
        }
        // The window stands in the drawn image at (x0, y0): the source origin moves by as much.
        args.srcX = -window.x0;
        args.srcY = -window.y0;
        args.srcRowLength = ww;
        args.srcHeight = wh;
        args.drawWidth = square ? dw : ww;
        args.drawHeight = square ? dh : wh;
        if (!square) {
            args.srcX = args.srcY = 0;
            args.destLeft = int32_t(left + window.x0);
            args.destTop = int32_t(top + window.y0);
        }
    }
    RunBlitMember(member, args);
}

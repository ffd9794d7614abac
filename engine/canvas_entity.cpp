// Canvas pixel operations, picture drawing, text layout helpers and the label fitting.
#include "engine/canvas_entity.h"

#include <algorithm>
#include <cstring>

#include "engine/blit.h"
#include "engine/engine_messages.h"
#include "engine/game_core.h"
#include "engine/picture_scaling.h"
#include "platform/text.h"

namespace {

// The widest and tallest canvas a picture record can describe.
constexpr int kMaxSide = 65535;
// The longest text DrawTextFitted lays out.
constexpr size_t kMaxFittedText = 259;

// Turns a fraction of 0 to 1 into a byte. The cast drops the decimals, so 0.5 gives 127, and
// values outside the range end at 0 or 255.
uint8_t Byte(double value) {
    return static_cast<uint8_t>(std::clamp(static_cast<int>(value * 255), 0, 255));
}

// Width of a text as the canvas estimates it without the renderer.
int EstimateWidth(const char* text, const FontStyle& style) {
    // Each single-byte character takes half the size, rounded up, plus one pitch; a double-byte
    // one takes the full size plus two. At size 15 and pitch 1, "A" counts 9 and a double-byte
    // character 17.
    int width = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        if (*p < 129) {
            width += (style.size + 1) / 2 + style.pitch;
        } else {
            width += style.size + 2 * style.pitch;
            // The trail byte is skipped only when there is one, so a lone lead byte at the end
            // cannot carry the loop past the terminator.
            if (p[1]) ++p;
        }
    }
    return width;
}

// Shortens a label's end to "..": the last four bytes when an even number of them are 0x80 or
// above, else the last three, so that no double-byte character is cut.
void ShortenWithDots(std::string& text) {
    // Needs at least four bytes, or n - 4 wraps around; both places in FitTextInBox call it with
    // more than four. The text loses two bytes or one in total, so repeated calls come to an end.
    const size_t n = text.size();
    int high = 0;
    for (size_t i = n - 4; i < n; ++i) high += static_cast<unsigned char>(text[i]) >= 0x80;
    text = text.substr(0, n - (high % 2 == 0 ? 4 : 3)) + "..";
}

}  // namespace

CanvasEntity::~CanvasEntity() {
    FreeRecord();
}

// Gives up the record and its pixels together, since the record's pixels pointer is the same
// buffer as m_pixels.
void CanvasEntity::FreeRecord() {
    if (!m_record) return;
    PictureRecord* record = m_record;
    // Both members are emptied before the record is handed over, so a second call returns at once
    // and the drawing methods find no buffer.
    m_record = nullptr;
    m_pixels = nullptr;
    // The paint module frees the record with its pixels (and forgets it in its cache); without
    // one the canvas frees them itself.
    GameCore* core = GetCore();
    if (core && core->GetModule(MOD_PAINT)) {
        core->SendMessage(MOD_PAINT, MSG_PAINT_FREE_PICTURE, reinterpret_cast<intptr_t>(record));
    } else {
        FreePictureRecord(record);
        delete record;
    }
}

// Describes the current m_pixels as a single-frame picture and publishes it through the handle.
// Both m_record and m_pixels must be set before the call. The colour key is not written here, so
// the caller looks after it.
void CanvasEntity::BuildRecord(int w, int h) {
    PictureRecord& r = *m_record;
    r.serial = 1;
    r.width = static_cast<uint16_t>(w);
    r.height = static_cast<uint16_t>(h);
    r.pixels = reinterpret_cast<uint8_t*>(m_pixels);
    r.byteSize = static_cast<uint32_t>(static_cast<uint64_t>(w) * h * 4);
    r.frameCount = 1;
    r.flags = PICF_COLORKEY | PICF_ALPHA;
    r.palette = nullptr;
    r.paletteCount = 0;
    r.delays = nullptr;
    r.extraA = 0;
    r.extraB = 0;
    r.framesPerRow = 1;
    PictureView view;
    view.serial = 1;
    view.record = m_record;
    view.width = w;
    view.height = h;
    view.matte = kNoColorKey;
    // GetCanvasWidth and GetCanvasHeight read this handle, so the canvas has its new size for the
    // drawing methods only from here on.
    m_picture.SetView(&view);
}

int CanvasEntity::Create(int w, int h, uint32_t backColor, FontRenderer* renderer) {
    // The check comes before FreeRecord, so a refused size leaves the existing canvas as it was.
    if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide) return 0;
    FreeRecord();
    // A new canvas starts with a fresh style whose text is half as tall as the canvas; pen and
    // font settings made before Create are lost.
    m_style = FontStyle{};
    m_style.size = h / 2;
    m_style.weight = 400;
    m_style.wrap = 1;
    m_style.alpha = 255;
    m_renderer = renderer;
    m_backColor = backColor;
    m_pixels = reinterpret_cast<uint32_t*>(NewPictureBytes(static_cast<size_t>(w) * h * 4));
    m_record = new PictureRecord;
    m_record->colorKey = kNoColorKey;
    BuildRecord(w, h);
    Resize(w, h);
    // Clear takes its extent from the handle and the colour key from the record, so it has to
    // follow BuildRecord.
    Clear();
    Invalidate();
    return RESULT_OK;
}

// Colours carry red in the low byte, while pixels carry blue there and alpha on top: 0x0000ff
// becomes 0xffff0000. A colour equal to the key keeps its colour bytes but gets alpha 0.
uint32_t CanvasEntity::ColorToPixel(uint32_t color, uint32_t key) {
    const uint32_t red = color & 0xff, green = (color >> 8) & 0xff, blue = (color >> 16) & 0xff;
    const uint32_t alpha = color == key ? 0 : 255;
    return blue | green << 8 | red << 16 | alpha << 24;
}

uint32_t CanvasEntity::GetColorKey() const {
    const PictureRecord* record = m_picture.GetRecord();
    return record ? record->colorKey : kNoColorKey;
}

// The right and bottom edges are exclusive, unlike those of DrawRect and InvertRect.
void CanvasEntity::ClearRect(int left, int top, int right, int bottom) {
    if (!m_pixels) return;
    // Clipped to the canvas: a rectangle reaching past an edge clears only what is inside.
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, GetCanvasWidth());
    bottom = std::min(bottom, GetCanvasHeight());
    if (right <= left || bottom <= top) return;
    const uint32_t pixel = ColorToPixel(m_backColor, GetColorKey());
    for (int y = top; y < bottom; ++y)
        std::fill(&At(left, y), &At(left, y) + (right - left), pixel);
    m_picture.MarkChanged();
}

int CanvasEntity::Clear() {
    if (!m_pixels) return 0;
    const uint32_t key = GetColorKey();
    // A background in the key's colour gives wholly zero pixels here, whereas ClearRect keeps the
    // colour bytes and clears just the alpha.
    const uint32_t pixel = m_backColor == key ? 0 : ColorToPixel(m_backColor, key);
    std::fill(m_pixels, m_pixels + static_cast<size_t>(GetCanvasWidth()) * GetCanvasHeight(),
              pixel);
    m_picture.MarkChanged();
    return RESULT_OK;
}

void CanvasEntity::SetPixel(int x, int y, uint32_t color) {
    // Points outside the canvas are dropped, which lets the line and dotted border loops run
    // without clipping. The picture is not marked as changed here; DrawLine and DrawDottedBorder
    // do that once, after their loops.
    if (Inside(x, y)) At(x, y) = ColorToPixel(color, GetColorKey());
}

void CanvasEntity::SetPixelAlpha(int x, int y, double alpha) {
    if (!Inside(x, y)) return;
    // The colour bytes stay, so a pixel made transparent can be shown again later with its old
    // colour.
    At(x, y) = (At(x, y) & 0x00ffffff) | static_cast<uint32_t>(Byte(alpha)) << 24;
}

int CanvasEntity::DrawBorder(uint32_t color, int thickness) {
    if (!m_pixels) return 0;
    const int w = GetCanvasWidth(), h = GetCanvasHeight();
    const uint32_t pixel = ColorToPixel(color, GetColorKey());
    // A negative thickness counts as 0 and draws nothing; one of half the shorter side or more
    // fills the canvas.
    thickness = std::max(thickness, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (y < thickness || y >= h - thickness || x < thickness || x >= w - thickness)
                At(x, y) = pixel;
    m_picture.MarkChanged();
    return RESULT_OK;
}

int CanvasEntity::DrawDottedBorder(uint32_t color) {
    if (!m_pixels) return 0;
    const int w = GetCanvasWidth(), h = GetCanvasHeight();
    // Every second pixel is set, counted from 0 on each side, so the top and bottom dots line up,
    // as do the left and right ones.
    for (int x = 0; x < w; x += 2) {
        SetPixel(x, 0, color);
        SetPixel(x, h - 1, color);
    }
    for (int y = 0; y < h; y += 2) {
        SetPixel(0, y, color);
        SetPixel(w - 1, y, color);
    }
    m_picture.MarkChanged();
    return RESULT_OK;
}

int CanvasEntity::DrawLine(int x1, int y1, int x2, int y2) {
    if (!m_pixels) return 0;
    const uint32_t pen = m_style.color;
    // The longer axis is stepped one pixel at a time and the other follows the slope, so a slanted
    // line has no holes. Lines at exactly 45 degrees take the last branch.
    const int dx = std::abs(x1 - x2), dy = std::abs(y1 - y2);
    if (x1 == x2) {
        for (int y = std::min(y1, y2); y <= std::max(y1, y2); ++y) SetPixel(x1, y, pen);
    } else if (y1 == y2) {
        for (int x = std::min(x1, x2); x <= std::max(x1, x2); ++x) SetPixel(x, y1, pen);
    } else if (dy < dx) {
        const int x0 = x1 < x2 ? x1 : x2, y0 = x1 < x2 ? y1 : y2, yEnd = x1 < x2 ? y2 : y1;
        // The ends are ordered by x first, so the slope's sign holds in either drawing direction.
        // From (0,0) to (4,2) the slope is 0.5 and x runs from 0 to 3 with y at 0, 0, 1, 1.
        const double slope = static_cast<double>(yEnd - y0) / dx;
        for (int j = 0; j < dx; ++j) SetPixel(x0 + j, static_cast<int>(y0 + j * slope), pen);
    } else {
        const int y0 = y1 < y2 ? y1 : y2, x0 = y1 < y2 ? x1 : x2, xEnd = y1 < y2 ? x2 : x1;
        const double slope = static_cast<double>(xEnd - x0) / dy;
        for (int j = 0; j < dy; ++j) SetPixel(static_cast<int>(x0 + j * slope), y0 + j, pen);
    }
    // Straight lines change pixels as much as slanted ones: all of them mark the picture.
    m_picture.MarkChanged();
    Invalidate();
    return RESULT_OK;
}

// Works on inclusive corners and changes the caller's variables, so the loops that follow may use
// At without a bounds check.
bool CanvasEntity::OrderAndClip(int& left, int& top, int& right, int& bottom) const {
    if (!m_pixels) return false;
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    const int w = GetCanvasWidth() - 1, h = GetCanvasHeight() - 1;
    // Entirely outside: nothing of it lies on the canvas.
    if (right < 0 || bottom < 0 || left > w || top > h) return false;
    left = std::clamp(left, 0, w);
    right = std::clamp(right, 0, w);
    top = std::clamp(top, 0, h);
    bottom = std::clamp(bottom, 0, h);
    return true;
}

int CanvasEntity::DrawRect(int left, int top, int right, int bottom, bool fill) {
    // The size is tested after clipping, so a rectangle with a single column or row left on the
    // canvas is refused too. The outline follows the clipped corners: a side beyond the canvas is
    // drawn along the canvas edge.
    if (!OrderAndClip(left, top, right, bottom) || right == left || bottom == top) return 0;
    const uint32_t pixel = PenPixel();
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            if (fill || y == top || y == bottom || x == left || x == right) At(x, y) = pixel;
    m_picture.MarkChanged();
    Invalidate();
    return RESULT_OK;
}

int CanvasEntity::DrawDottedRect(int left, int top, int right, int bottom) {
    if (!OrderAndClip(left, top, right, bottom) || right == left || bottom == top) return 0;
    const uint32_t pixel = PenPixel();
    for (int x = left; x <= right; x += 2) At(x, top) = At(x, bottom) = pixel;
    for (int y = top; y <= bottom; y += 2) At(left, y) = At(right, y) = pixel;
    m_picture.MarkChanged();
    Invalidate();
    return RESULT_OK;
}

int CanvasEntity::DrawPicture(const PictureView* view, int x, int y, int w, int h, double angle,
                              double alpha) {
    if (!view || !view->record || !view->record->pixels || !m_pixels) return 0;
    // A width or height of 0 means the canvas's own side, and a negative one the view's, so the
    // picture is drawn unscaled on that axis. Each axis is decided by itself.
    if (w == 0) w = GetCanvasWidth();
    if (w < 0) w = view->width;
    if (h == 0) h = GetCanvasHeight();
    if (h < 0) h = view->height;
    const DrawTarget target{m_pixels, GetCanvasWidth(), GetCanvasHeight(), 4, GetColorKey()};
    DrawRecord draw;
    draw.angle = angle;
    // The blitter is given the centre of the box rather than its corner, with odd sizes rounded
    // up: x = 10 and w = 5 give 13.
    draw.centreX = x + (w + 1) / 2;
    draw.centreY = y + (h + 1) / 2;
    draw.width = w;
    draw.height = h;
    draw.radius = BoxRadius(w, h);
    // The matte belongs to the paint module's compositing on screen; into the canvas the
    // picture is drawn as it is.
    const PictureRecord& picture = *view->record;
    // Frames in a single column are reached by moving the source down by whole frame heights. With
    // several frames per row that offset does not work, so the frame is first copied out into a
    // record of its own.
    const int frame = WrapFrame(view->frame, picture.frameCount);
    if (picture.framesPerRow > 1) {
        PictureRecord single = ExtractFrame(picture, frame);
        ::DrawPicture(target, draw, single, view->srcX, view->srcY, view->width, view->height,
                      alpha, kNoMatte);
        // The extracted record lives on the stack, so its contents are freed but the record itself
        // is not deleted, unlike in FreeRecord.
        FreePictureRecord(&single);
    } else {
        ::DrawPicture(target, draw, picture, view->srcX, view->srcY + frame * picture.height,
                      view->width, view->height, alpha, kNoMatte);
    }
    // Only the drawn box holds new pixels: the rest of the canvas was keyed when it was drawn.
    KeyBox(DrawnBox(draw, ChooseBlitMember(picture.flags, draw.flags, angle, alpha)));
    m_picture.MarkChanged();
    Invalidate();
    return RESULT_OK;
}

int CanvasEntity::DrawPart(const PictureView& view, int srcX, int srcY, int srcW, int srcH, int x,
                           int y, int w, int h) {
    // Empty parts must stop here, because DrawPicture reads a width or height of 0 as the whole
    // canvas and a negative one as the view's size.
    if (srcW <= 0 || srcH <= 0 || w <= 0 || h <= 0) return 0;
    PictureView part = view;
    // The part's origin is relative to the view's own source corner, so a view that already shows
    // a section of a picture can be divided further.
    part.srcX = view.srcX + srcX;
    part.srcY = view.srcY + srcY;
    part.width = srcW;
    part.height = srcH;
    return DrawPicture(&part, x, y, w, h, 0.0, 1.0);
}

int CanvasEntity::DrawThreePartsV(const PictureView* top, const PictureView* middle,
                                  const PictureView* bottom) {
    if (!top || !middle || !bottom) return 0;
    const int a = top->height, b = bottom->height, H = static_cast<int>(GetHeight());
    const int W = GetCanvasWidth();
    // With room for both ends they keep their heights and the middle is stretched between them:
    // ends of 10 and 10 in a height of 50 leave it 30 rows from row 10. Otherwise the middle is
    // left out and each end is squeezed into half the height.
    if (H > a + b) {
        DrawPart(*top, 0, 0, top->width, a, 0, 0, W, a);
        DrawPart(*middle, 0, 0, middle->width, middle->height, 0, a, W, H - a - b);
        DrawPart(*bottom, 0, 0, bottom->width, b, 0, H - b, W, b);
    } else {
        DrawPart(*top, 0, 0, top->width, a, 0, 0, W, H / 2);
        DrawPart(*bottom, 0, 0, bottom->width, b, 0, H - H / 2, W, H / 2);
    }
    return RESULT_OK;
}

int CanvasEntity::StretchPictureV(PictureView view) {
    if (!view.record) return 0;
    const int v = view.height, W = GetCanvasWidth(), H = static_cast<int>(GetHeight());
    // e is the height of the top and bottom strips: half the view's height, rounded up, moved by
    // the record's extraB.
    const int e = (v + 1) / 2 + view.record->extraB;
    // The strips keep their height and the rows between them are stretched. With H = 50 and e = 4
    // they fill rows 0 to 3 and 46 to 49, and the middle covers the 42 rows between.
    if (2 * e < H) {
        DrawPart(view, 0, 0, view.width, e, 0, 0, W, e);
        DrawPart(view, 0, e, view.width, view.record->height - 2 * e, 0, e, W, H - 2 * e);
        DrawPart(view, 0, v - e, view.width, e, 0, H - e, W, e);
    } else {
        // In a canvas too low for both strips, the first l rows and the last H - l rows of the
        // view meet without vertical scaling. For H = 15 that is 8 rows from the top and 7 from
        // the bottom.
        const int l = (H + 1) / 2;
        DrawPart(view, 0, 0, view.width, l, 0, 0, W, l);
        DrawPart(view, 0, v - (H - l), view.width, H - l, 0, l, W, H - l);
    }
    return RESULT_OK;
}

int CanvasEntity::StretchPictureH(PictureView view) {
    if (!view.record) return 0;
    const int v = view.width, H = GetCanvasHeight(), W = static_cast<int>(GetWidth());
    // The same scheme as StretchPictureV turned sideways: extraA sets the width of the side
    // strips, and the columns between them are stretched.
    const int e = (v + 1) / 2 + view.record->extraA;
    if (2 * e < W) {
        DrawPart(view, 0, 0, e, view.height, 0, 0, e, H);
        DrawPart(view, e, 0, view.record->width - 2 * e, view.height, e, 0, W - 2 * e, H);
        DrawPart(view, v - e, 0, e, view.height, W - e, 0, e, H);
    } else {
        const int l = (W + 1) / 2;
        DrawPart(view, 0, 0, l, view.height, 0, 0, l, H);
        DrawPart(view, v - (W - l), 0, W - l, view.height, l, 0, W - l, H);
    }
    return RESULT_OK;
}

int CanvasEntity::InvertRect(int left, int top, int right, int bottom) {
    if (!OrderAndClip(left, top, right, bottom)) return 0;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            if (At(x, y) >> 24) At(x, y) ^= 0x00ffffff;
    // Inverting can turn a pixel into the key's colour, so the key is applied again; that call
    // also marks the picture and invalidates the entity.
    return ApplyColorKey();
}

int CanvasEntity::FitText(const char* text, int width) {
    // The height is measured with the canvas's own style, so font, spacing and margins must be set
    // before this call.
    const int h = GetTextHeight(text, width);
    Resize(width, h);
    // The entity's size and the pixel buffer's size are separate values, so both are set. The
    // present pixels are scaled to the new size, not cleared.
    SetCanvasSize(width, h);
    return RESULT_OK;
}

void CanvasEntity::SetCanvasSize(int w, int h) {
    if (!m_pixels || w < 1 || h < 1 || w > kMaxSide || h > kMaxSide) return;
    if (w == GetCanvasWidth() && h == GetCanvasHeight()) return;
    uint8_t* scaled = ScalePixels32(reinterpret_cast<const uint8_t*>(m_pixels), GetCanvasWidth(),
                                    GetCanvasHeight(), w, h);
    // When scaling gives no buffer, the old pixels and record stay in use.
    if (!scaled) return;
    // The old buffer is the source of the scaling, so it is freed only afterwards. Pointers taken
    // earlier with GetBits are invalid from here on.
    delete[] reinterpret_cast<uint8_t*>(m_pixels);
    m_pixels = reinterpret_cast<uint32_t*>(scaled);
    const uint32_t key = m_record->colorKey;
    // The record object is kept and refilled with the new size and buffer.
    BuildRecord(w, h);
    m_record->colorKey = key;
    m_picture.MarkChanged();
    Invalidate();
}

void CanvasEntity::KeyBox(const BlitRect& box) {
    const int left = std::max(box.left, 0), top = std::max(box.top, 0);
    const int right = std::min(box.right, GetCanvasWidth());
    const int bottom = std::min(box.bottom, GetCanvasHeight());
    if (!m_pixels || left >= right || top >= bottom) return;
    // Passing ~0u as the key keeps a 24-bit colour from matching it; the call serves just to bring
    // the key into pixel byte order. Alpha is left out of the comparison, so half-transparent
    // pixels of that colour are cleared as well.
    const uint32_t key = ColorToPixel(GetColorKey(), ~0u) & 0x00ffffff;
    for (int y = top; y < bottom; ++y)
        for (uint32_t *p = &At(left, y), *end = p + (right - left); p < end; ++p)
            if ((*p & 0x00ffffff) == key) *p &= 0x00ffffff;
}

int CanvasEntity::ApplyColorKey() {
    if (!m_pixels) return 0;
    KeyBox(BlitRect{0, 0, GetCanvasWidth(), GetCanvasHeight()});
    m_picture.MarkChanged();
    Invalidate();
    return RESULT_OK;
}

int CanvasEntity::Tint(uint32_t color, double amount) {
    if (!m_pixels) return 0;
    const uint32_t k = Byte(amount);
    // The tint is brought into pixel byte order, so one shift picks the same channel from both.
    // For amount 0.5, k is 127, and a channel of 200 tinted with 100 gives (200 * 128 + 100 * 127)
    // / 256 = 149.
    const uint32_t tint = ColorToPixel(color, ~0u);
    const size_t count = static_cast<size_t>(GetCanvasWidth()) * GetCanvasHeight();
    for (size_t i = 0; i < count; ++i) {
        uint32_t& p = m_pixels[i];
        // Fully transparent pixels keep their colour bytes.
        if (!(p >> 24)) continue;
        uint32_t out = p & 0xff000000;
        for (int shift = 0; shift < 24; shift += 8) {
            const uint32_t c = (p >> shift) & 0xff, t = (tint >> shift) & 0xff;
            out |= ((c * (255 - k) + t * k) / 256) << shift;
        }
        p = out;
    }
    m_picture.MarkChanged();
    return RESULT_OK;
}

void CanvasEntity::CopyAlphaFrom(const PictureView* view) {
    const PictureRecord* record = m_picture.GetRecord();
    if (!m_pixels || !record || !record->pixels || record->width != GetCanvasWidth() ||
        record->height != GetCanvasHeight())
        return;
    // A palette picture without the alpha flag has no alpha plane to read, so the canvas stays
    // unchanged.
    if ((record->flags & PICF_PALETTE) && !(record->flags & PICF_ALPHA)) return;
    const int frame = view ? view->frame : 0;
    const int bytes = PictureBytesPerPixel(*record);
    for (int y = 0; y < GetCanvasHeight(); ++y)
        for (int x = 0; x < GetCanvasWidth(); ++x) {
            const int64_t at = PicturePixelOffset(*record, frame, x, y);
            // The alpha byte: the last of a 32-bit pixel, the plane byte after a palette index.
            const bool opaque = at >= 0 && record->pixels[at + bytes - 1] != 0;
            // Alpha is only ever taken away: pixels whose source alpha is not zero keep the value
            // they have, and a negative offset counts as transparent.
            if (!opaque) At(x, y) &= 0x00ffffff;
        }
    m_picture.MarkChanged();
}

int CanvasEntity::Darken() {
    if (!m_pixels) return 0;
    const size_t count = static_cast<size_t>(GetCanvasWidth()) * GetCanvasHeight();
    // All three channels are halved in one shift, and the mask removes the bit each channel passes
    // down to its neighbour: 0xff8040 becomes 0x7f4020. Alpha is put back unshifted.
    for (size_t i = 0; i < count; ++i)
        if (m_pixels[i] >> 24)
            m_pixels[i] = (m_pixels[i] & 0xff000000) | ((m_pixels[i] >> 1) & 0x7f7f7f);
    m_picture.MarkChanged();
    return RESULT_OK;
}

void CanvasEntity::SetColorKey(uint32_t key) {
    if (!m_record) return;
    // Pixels that an earlier key made transparent do not come back; the new key just adds its own.
    m_record->colorKey = key;
    ApplyColorKey();
}

// The alpha is kept in the text style alone. Lines and rectangles go through ColorToPixel, which
// writes full alpha unless the colour is the key.
void CanvasEntity::SetPen(uint32_t color, double alpha) {
    m_style.color = color;
    m_style.alpha = Byte(alpha);
}

void CanvasEntity::SetFont(int size, int weight, const char* face) {
    m_style.size = size;
    m_style.weight = weight;
    CopyFaceName(m_style.face, face);
}

void CanvasEntity::SetSpacing(int pitch, int rowSpace) {
    // A negative value leaves that setting as it is, so either one can be changed alone.
    if (pitch >= 0) m_style.pitch = pitch;
    if (rowSpace >= 0) m_style.rowSpace = rowSpace;
}

void CanvasEntity::SetMargins(int left, int right) {
    m_style.leftMargin = left;
    m_style.rightMargin = right;
}

void CanvasEntity::SetFontStyle(const FontStyle* style) {
    if (!style) return;
    const FontStyle in = *style;
    m_style = in;
    CopyFaceName(m_style.face, in.face);
}

int CanvasEntity::DrawTextAt(int x, int y, const char* text) {
    if (!m_renderer || !m_pixels || !text) return 0;
    // The renderer is shared, so its style is saved, replaced and put back while the lock is held.
    // Moving any of these steps outside would let another user of the lock draw with this canvas's
    // style.
    m_renderer->Lock();
    FontStyle saved;
    m_renderer->GetStyle(&saved);
    m_renderer->SetStyle(&m_style);
    m_renderer->DrawText(m_pixels, GetCanvasWidth(), GetCanvasHeight(), x, y, text);
    m_renderer->SetStyle(&saved);
    m_renderer->Unlock();
    m_picture.MarkChanged();
    return RESULT_OK;
}

void CanvasEntity::DrawTextCentred(int cx, int cy, const char* text) {
    if (!text) return;
    // The width is an estimate that needs no renderer and counts tag characters like any others,
    // so tagged text is centred as if its tags were visible.
    const int width = EstimateWidth(text, m_style);
    DrawTextAt(cx - width / 2, cy - m_style.size / 2, text);
}

// Walks the text once, adding up character widths, and hands each full line to drawLine. The left
// margin affects where lines break, while the lines themselves are centred on the canvas.
void CanvasEntity::DrawTextWrapped(const char* text, int y) {
    if (!text || !m_pixels) return;
    const FontStyle& s = m_style;
    const int W = GetCanvasWidth(), H = GetCanvasHeight();
    const int limit = W - s.rightMargin;
    const size_t length = std::strlen(text);
    int centre = y + s.size / 2;
    size_t lineStart = 0, pos = 0;
    int x = s.leftMargin;

    // Draws text[lineStart, end) centred, with the ellipsis when it is the last line that fits
    // and more text follows; false when no further line fits.
    auto drawLine = [&](size_t end) {
        std::string line(text + lineStart, end - lineStart);
        // Asks whether the line after this one would start too low. With H = 40, size 16 and no
        // row space, a line at 0 has room below it (8 < 0 fails), but the one at 16 is the last
        // and gets the dots if text remains.
        if (H - 2 * s.size - s.rowSpace < centre - s.size / 2 && end < length && line.size() > 2) {
            // Where the line's characters start, to cut on a boundary.
            std::vector<size_t> starts;
            for (size_t i = 0; i < line.size();) {
                starts.push_back(i);
                i += static_cast<unsigned char>(line[i]) >= 129 && i + 1 < line.size() ? 2 : 1;
            }
            const size_t n = line.size();
            const auto startsAt = [&](size_t i) {
                return std::find(starts.begin(), starts.end(), i) != starts.end();
            };
            // Two bytes are cut when the line ends in a double-byte character or when a cut of
            // three would split one; otherwise three are cut. As many dots are added as bytes
            // removed, so the line keeps its byte length.
            const bool endsDouble =
                startsAt(n - 2) && static_cast<unsigned char>(line[n - 2]) >= 129;
            const bool doubleThenTwo = n >= 4 && startsAt(n - 4) && startsAt(n - 2) &&
                                       startsAt(n - 1) &&
                                       static_cast<unsigned char>(line[n - 4]) >= 129;
            line = endsDouble || doubleThenTwo || !startsAt(n - 3) ? line.substr(0, n - 2) + ".."
                                                                   : line.substr(0, n - 3) + "...";
        }
        DrawTextCentred(W / 2, centre, line.c_str());
        centre += s.size + s.rowSpace;
        return !(H - s.size < centre - s.size / 2);
    };

    while (pos < length) {
        const unsigned char c = static_cast<unsigned char>(text[pos]);
        const bool wide = c >= 129 && pos + 1 < length;
        const int advance = wide ? s.size + 2 * s.pitch : (s.size + 1) / 2 + s.pitch;
        if (x + advance > limit) {
            // A character wider than the whole line would never fit: the text ends there.
            if (pos == lineStart || !drawLine(pos)) return;
            // pos stays where it is, so the character that did not fit is tried again as the first
            // of the new line.
            lineStart = pos;
            x = s.leftMargin;
            continue;
        }
        if (c == '<' && m_renderer) {
            // The search is bounded, so a stray '<' does not scan the whole text; at most 256
            // bytes between the brackets reach the renderer.
            size_t close = pos + 1;
            while (close < length && close - pos <= 256 && text[close] != '>') ++close;
            if (close < length && text[close] == '>') {
                // Only asks whether the renderer takes the tag: its style is put back.
                FontStyle saved;
                m_renderer->GetStyle(&saved);
                const bool tag =
                    m_renderer->ApplyTagText(text + pos + 1, static_cast<int>(close - pos - 1));
                m_renderer->SetStyle(&saved);
                if (tag) {
                    // An accepted tag is stepped over whole, so no line break falls inside it. It
                    // adds the width of one single-byte character to the line and stays in the
                    // text that is drawn.
                    x += advance;
                    pos = close + 1;
                    continue;
                }
            }
        }
        x += advance;
        pos += wide ? 2 : 1;
    }
    // The rest ends at the text's end, so drawLine adds no dots to it.
    if (pos > lineStart) drawLine(length);
}

int CanvasEntity::DrawTextFitted(const char* text, int fixedSize, int hMargin, int vMargin) {
    if (!text || !m_pixels) return 0;
    std::string copy = plat::GbkCut(text, kMaxFittedText);
    FontStyle style = m_style;
    const TextPosition at =
        FitTextInBox(GetCanvasWidth(), GetCanvasHeight(), copy, style, hMargin, vMargin, fixedSize);
    // The fitted size, pitch and margins have to be in m_style before DrawTextAt, which draws with
    // that style. They remain set for later text.
    m_style = style;
    return DrawTextAt(at.x, at.y, copy.c_str());
}

int CanvasEntity::GetTextHeight(const char* text, int width) {
    if (!m_renderer || !text) return 0;
    FontStyle saved;
    m_renderer->GetStyle(&saved);
    m_renderer->SetStyle(&m_style);
    const int height = m_renderer->MeasureHeight(width, text);
    m_renderer->SetStyle(&saved);
    return height;
}

uint32_t CanvasEntity::GetPixel(int x, int y) const {
    // Outside points answer kNoColorKey. Inside, red and blue change places again, the reverse of
    // ColorToPixel, and alpha is dropped: 0xffff0000 reads as 0x0000ff.
    if (!Inside(x, y)) return kNoColorKey;
    const uint32_t p = At(x, y);
    return ((p >> 16) & 0xff) | (p & 0xff00) | (p & 0xff) << 16;
}

uint8_t CanvasEntity::GetPixelAlpha(int x, int y) const {
    return Inside(x, y) ? static_cast<uint8_t>(At(x, y) >> 24) : 0;
}

TextPosition FitTextInBox(int W, int H, std::string& text, FontStyle& style, int hMargin,
                          int vMargin, int fixedSize) {
    bool shortened = false;
    // Text smaller than a fifth of the shorter side, or than 12, is shortened instead of being
    // shrunk further.
    const int minimum = std::max(std::min(W, H) / 5, 12);
    while (true) {
        int len = static_cast<int>(text.size());
        if (len == 0) return {};
        int m = hMargin, t = vMargin;
        // A byte is half a size wide. Without a margin each side gets half a size, so W = size *
        // (len + 2) / 2: a width of 100 and 8 bytes give 20. The height cap works alike, with a
        // quarter size above and below, hence 2 * H / 3.
        int size = hMargin ? (2 * W - 4 * m) / len : 2 * W / (len + 2);
        size = std::min(size, vMargin ? H - 2 * t : 2 * H / 3);
        if (!hMargin) m = size / 2;
        if (!vMargin) t = size / 4;
        if (fixedSize) size = fixedSize;
        // An even size keeps the half-width of a single-byte character a whole number.
        size = size / 2 * 2;
        if (fixedSize) {
            // A fixed size cannot shrink, so the text gives way: more than four bytes are
            // shortened with dots, three or four fall back to the first character, and if one or
            // two still do not fit the text is emptied.
            while (W - 2 * m - size * len / 2 < 0) {
                if (len >= 3 && len <= 4) {
                    text = text.substr(0, static_cast<unsigned char>(text[0]) >= 129 ? 2 : 1);
                } else if (len < 3) {
                    text.clear();
                    return {};
                } else {
                    ShortenWithDots(text);
                }
                shortened = true;
                len = static_cast<int>(text.size());
            }
        }
        // The characters after the first: single-byte s, double-byte d.
        int s = 0, d = 0;
        bool allDouble = true;
        for (size_t i = 0, n = 0; i < text.size(); ++n) {
            const bool wide = static_cast<unsigned char>(text[i]) >= 129 && i + 1 < text.size();
            allDouble = allDouble && wide;
            if (n > 0) (wide ? d : s) += 1;
            i += wide ? 2 : 1;
        }
        const int textW = len * size / 2;
        // Counts pitches between characters: one for each single-byte character after the first
        // and two for each double-byte one, the same weights as in EstimateWidth.
        const int gaps = s + 2 * d;
        // The spare width is shared between the gaps and both sides, with the margin as the least
        // side. "ABCD" in 100 x 40 without margins gets size 26, text width 52, side 13, pitch 22
        // / 3 = 7, left margin 13 and top 7.
        const int side = std::max((W - textW) / (gaps + 2), m);
        int pitch = 0;
        if (gaps > 0 && (len > 2 || (len == 2 && s == 1))) pitch = (W - 2 * side - textW) / gaps;
        style.size = size;
        style.advance = size;
        style.pitch = pitch;
        style.rowSpace = 0;
        style.leftMargin = (W - gaps * pitch - textW) / 2;
        int top = (H - size) / 2;

        // Two lines are tried only for an even number of double-byte characters, so that both hold
        // the same count, and not for shortened text or a fixed size.
        if (allDouble && len % 4 == 0 && !shortened && !fixedSize) {
            int m2 = hMargin, t2 = vMargin;
            int c = hMargin ? (4 * W - 8 * m2) / len : 2 * W / (len / 2 + 2);
            c = std::min(c, vMargin ? (H - 2 * t2) / 2 : H / 3);
            const int e = c / 2;
            if (!hMargin) m2 = e;
            if (!vMargin) t2 = e;
            // Two lines win if their characters are at least as large as on one line. Four
            // double-byte characters in 100 x 60 without margins get size 20 either way, so they
            // are split: line width 40, pitch 15, top 6, row space 8 and left margin 15.
            if (c >= size) {
                size = 2 * e;
                const int g = (gaps - 1) / 2;
                const int f = size * len / 4;
                const int side2 = std::max((W - f) / (g + 2), m2);
                top = std::max((H - 4 * e) / 3, vMargin);
                const int pitch2 = len > 4 && g > 0 ? (W - 2 * side2 - f) / g : 0;
                style.size = size;
                style.advance = size;
                style.pitch = pitch2;
                style.rowSpace = H - 4 * e - 2 * top;
                style.leftMargin = (W - g * pitch2 - f) / 2;
            }
        }
        // Starts over with the shorter text, which allows a larger size. Four bytes or fewer are
        // accepted even below the minimum, as ShortenWithDots needs its four bytes.
        if (size < minimum && !fixedSize && len > 4) {
            ShortenWithDots(text);
            shortened = true;
            continue;
        }
        return {style.leftMargin, top};
    }
}

// Picture handle queries, hit tests and frame stepping over a shared picture record.
#include "engine/picture_handle.h"

// Answers questions about the record a view points at and moves the view from frame to frame.
// Pixel queries turn a coordinate into a byte offset with PicturePixelOffset, whose -1 covers
// whatever is out of range, then branch on the 32-bit or paletted layout. The current frame is
// kept in the view, so two handles on one record can show different frames, while the changed flag
// lives in the record and is shared between them.
bool PictureHandle::HitTest(int x, int y) const {
    const PictureRecord* r = m_view.record;
    if (!r || x < 0 || y < 0 || x >= m_view.width || y >= m_view.height) return false;
    const int64_t at = PicturePixelOffset(*r, m_view.frame, x + m_view.srcX, y + m_view.srcY);
    if (at < 0) return false;  // the view reaches past the frame
    const uint8_t* p = r->pixels + at;
    if (IsPicture32(*r)) return p[3] != 0;
    // The key is tested before the alpha byte, so a key pixel misses even when its alpha is not 0.
    if (p[0] == r->colorKey) return false;
    return (r->flags & PICF_ALPHA) ? p[1] != 0 : true;
}

bool PictureHandle::IsValid() const {
    // The view keeps the serial it was made with, so a record refilled under another serial fails
    // here although the pointer is the same. SetRecord changes the pointer alone and leaves that
    // serial as it was.
    return m_view.record && m_view.serial == m_view.record->serial;
}

void PictureHandle::SetView(const PictureView* view) {
    if (view) m_view = *view;
}

void PictureHandle::MarkChanged() {
    if (m_view.record) m_view.record->flags |= PICF_CHANGED;
}

void PictureHandle::ClearChanged() {
    if (m_view.record) m_view.record->flags &= ~uint32_t(PICF_CHANGED);
}

uint32_t PictureHandle::GetColorKey() const {
    return m_view.record ? m_view.record->colorKey : kNoColorKey;
}

PictureView* PictureHandle::GetView(PictureView* out) const {
    if (out) *out = m_view;
    return out;
}

int PictureHandle::GetFrameDelayAt(int n) const {
    const PictureRecord* r = m_view.record;
    if (!r || !r->delays || r->frameCount == 0) return 0;
    // Out-of-range numbers wrap: with 5 frames, -1 reads entry 4 and 5 reads entry 0.
    return r->delays[WrapFrame(n, r->frameCount)];
}

int PictureHandle::GetTotalDelay() const {
    const PictureRecord* r = m_view.record;
    if (!r || !r->delays) return 0;
    uint32_t total = 0;  // wraps instead of overflowing on absurd delays from a file
    for (int i = 0; i < r->frameCount; ++i) total += uint32_t(r->delays[i]);
    return int(total);
}

int PictureHandle::GetExtraA() const {
    return m_view.record ? m_view.record->extraA : 0;
}

int PictureHandle::GetExtraB() const {
    return m_view.record ? m_view.record->extraB : 0;
}

uint32_t PictureHandle::GetPixelColor(int x, int y) const {
    const PictureRecord* r = m_view.record;
    if (!r) return 0;
    const int64_t at = PicturePixelOffset(*r, m_view.frame, x, y);
    if (at < 0) return 0;
    const uint8_t* p = r->pixels + at;
    // The block stores blue first, while a COLORREF has red in its low byte, so bytes 2 and 0
    // trade places.
    if (IsPicture32(*r)) return uint32_t(p[2]) | uint32_t(p[1]) << 8 | uint32_t(p[0]) << 16;
    // An index past the palette (or a picture without one) has no colour.
    if (!(r->flags & PICF_PALETTE) || (r->flags & PICF_BLOCK32) || !r->palette ||
        p[0] >= r->paletteCount)
        return 0;
    // Palette triples are already in red, green, blue order. Index 5 starts at byte 15.
    const uint8_t* rgb = r->palette + size_t(p[0]) * 3;
    return uint32_t(rgb[0]) | uint32_t(rgb[1]) << 8 | uint32_t(rgb[2]) << 16;
}

int PictureHandle::GetAlpha(int x, int y) const {
    const PictureRecord* r = m_view.record;
    if (!r) return 0;
    const int64_t at = PicturePixelOffset(*r, m_view.frame, x, y);
    if (at < 0) return 0;
    const uint8_t* p = r->pixels + at;
    if (IsPicture32(*r)) return p[3];
    if (r->flags & PICF_ALPHA) return p[1];
    return p[0] == r->colorKey ? 0 : 255;
}

int PictureHandle::GetFrameCount() const {
    return m_view.record ? m_view.record->frameCount : 0;
}

ResourceKey* PictureHandle::GetResourceKey(ResourceKey* out) const {
    if (out) *out = m_view.key;
    return out;
}

void PictureHandle::SetSize(int w, int h) {
    m_view.width = w;
    m_view.height = h;
}

int PictureHandle::SetFrame(int n) {
    PictureRecord* r = m_view.record;
    if (!r || r->frameCount <= 1) return 0;
    const int frame = WrapFrame(n, r->frameCount);
    // Compared before the view's frame is overwritten, so setting the frame already shown leaves
    // the flag alone.
    if (frame != m_view.frame) r->flags |= PICF_CHANGED;
    m_view.frame = frame;
    return GetFrameDelayAt(frame);
}

int PictureHandle::NextFrame() {
    const PictureRecord* r = m_view.record;
    if (!r || r->frameCount <= 1) return 0;
    m_view.frame = WrapFrame(m_view.frame + 1, r->frameCount);
    return GetFrameDelayAt(m_view.frame);
}

int PictureHandle::AdvanceFrames(uint32_t elapsed, int start) {
    const PictureRecord* r = m_view.record;
    if (!r || r->frameCount <= 1) return start;
    const int count = r->frameCount;
    const uint32_t total = uint32_t(GetTotalDelay());
    // Drops whole loops: delays of 100, 200 and 300 turn 750 ms into 150. The test avoids dividing
    // by zero; when all delays are 0 no frame matches below and start is returned.
    if (total != 0) elapsed %= total;
    uint64_t sum = 0;
    for (int i = 0; i < count; ++i) {
        const int k = WrapFrame(start + i, count);
        // The walk begins at start and wraps. Delays are added as unsigned values in 64 bits, so
        // the sum cannot overflow.
        sum += uint32_t(GetFrameDelayAt(k));
        if (elapsed < sum) return k == m_view.frame ? start : SetFrame(k);
    }
    return start;
}

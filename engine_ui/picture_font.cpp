// Measuring and drawing text from glyph pictures.
#include "engine_ui/picture_font.h"

#include <cstring>
#include <string>

#include "engine/canvas_entity.h"

namespace {

// One character of a text: its code and its bytes (1, or 2 for a GBK lead byte above 0x80).
struct Character {
    int code;
    int bytes;
};

// Joins a lead byte with the byte after it: 0xB7 followed by 0xD6 gives code 0xB7D6 and 2 bytes. A
// lead byte that ends the text has no partner and counts as a one-byte character, so nothing past
// the end is read. Callers step on by the returned byte count.
Character CharacterAt(const std::string& text, size_t i) {
    const auto lead = uint8_t(text[i]);
    if (lead > 0x80 && i + 1 < text.size()) return {lead << 8 | uint8_t(text[i + 1]), 2};
    return {lead, 1};
}

}  // namespace

void PictureFont::Create(int cellWidth, int cellHeight, uint32_t flags) {
    m_cellWidth = cellWidth;
    m_cellHeight = cellHeight;
    m_flags = flags;
    m_canvas = CreateCanvas(cellWidth, cellHeight, 0xff00ff);
    if (m_canvas) Attach(m_canvas, LINK_PART);
}

// The view is copied into the map, so the caller's own may go out of scope. A null or empty key,
// or a null view, changes nothing.
void PictureFont::AddGlyph(const char* key, const PictureView* view) {
    if (!key || !*key || !view) return;
    const auto first = uint8_t(key[0]);
    const uint16_t code = key[1] ? uint16_t(first << 8 | uint8_t(key[1])) : first;
    m_glyphs[code] = *view;
}

// The pointer leads into the map: adding other glyphs leaves it valid, while replacing this one
// changes what it shows.
const PictureView* PictureFont::FindGlyph(int code) const {
    const auto found = m_glyphs.find(uint16_t(code));
    return found == m_glyphs.end() ? nullptr : &found->second;
}

void PictureFont::LoadGlyphs(const char* characters, const char* pictureName) {
    if (!characters) return;
    PictureView first;
    GetRes(&first, pictureName, 0);
    // Without a record there is no frame count to bound the loop below.
    if (!first.record) return;
    const int w = first.width;
    const std::string text = characters;
    // Two counters run here: i over bytes, j over frames. With "0分" they go 0, 1, 3 and 0, 1, 2.
    // The shorter of the two ends the loop, so surplus characters get no glyph and surplus frames
    // are left out.
    for (size_t i = 0, j = 0; i < text.size() && j < first.record->frameCount; ++j) {
        const Character c = CharacterAt(text, i);
        PictureView glyph;
        GetRes(&glyph, pictureName, int(j));
        // The width comes from frame 0 for each glyph, even proportional ones. With a frame 20
        // wide, a fixed one-byte glyph keeps 10.
        glyph.width = c.bytes == 2 || (m_flags & PFF_PROPORTIONAL) ? w : w / 2;
        AddGlyph(text.substr(i, size_t(c.bytes)).c_str(), &glyph);
        i += size_t(c.bytes);
    }
}

// Adds up the advances, with no spacing after the last character. Fixed cells of 20 with spacing 4
// give "1分" a width of 10 + 2 + 20 = 32.
int PictureFont::MeasureText(const char* text) const {
    if (!text) return 0;
    const std::string s = text;
    const bool proportional = m_flags & PFF_PROPORTIONAL;
    int width = 0;
    for (size_t i = 0; i < s.size();) {
        const Character c = CharacterAt(s, i);
        const bool last = i + size_t(c.bytes) >= s.size();
        if (proportional) {
            const PictureView* glyph = FindGlyph(c.code);
            width += glyph ? glyph->width : (c.bytes == 2 ? m_cellWidth : m_cellWidth / 2);
            if (!last) width += m_spacing;
        } else {
            width += c.bytes == 2 ? m_cellWidth : m_cellWidth / 2;
            if (!last) width += c.bytes == 2 ? m_spacing : m_spacing / 2;
        }
        i += size_t(c.bytes);
    }
    return width;
}

// The canvas gets its new size before the drawing, and Align runs last because it places the
// canvas by its width. A null text measures 0 and leaves nothing drawn.
void PictureFont::SetText(const char* text) {
    if (!m_canvas) return;
    m_text = text ? text : "";
    const int width = MeasureText(text);
    m_canvas->SetCanvasSize(width, m_cellHeight);
    m_canvas->Resize(width, m_cellHeight);
    m_canvas->Clear();
    Redraw(m_canvas, 0, 0, text, PFD_LEFT);
    Align();
}

// Draws into whichever canvas it is given and does not clear it first, so earlier contents stay
// under the glyphs.
void PictureFont::Redraw(CanvasEntity* target, double x, double y, const char* text,
                         uint32_t drawFlags) {
    if (!target || !text) return;
    const std::string s = text;
    // Centring is reckoned from the byte count, not from MeasureText. Four bytes with a cell of 20
    // and no spacing move x left by 40, or by 20 with PFD_HALF.
    if (!(drawFlags & PFD_LEFT))
        x -= int(s.size()) * (m_cellWidth + m_spacing) / (drawFlags & PFD_HALF ? 4 : 2);
    const bool proportional = m_flags & PFF_PROPORTIONAL;
    // x is captured by reference, so each call draws at the position the loop has reached.
    auto draw = [&](const PictureView& glyph, double top, int w, int h) {
        // A glyph of no size draws nothing (the canvas would read 0 as its own size).
        if (w > 0 && h > 0) target->DrawPicture(&glyph, int(x), int(top), w, h, 0, 1.0);
    };
    for (size_t i = 0; i < s.size();) {
        const Character c = CharacterAt(s, i);
        const PictureView* glyph = FindGlyph(c.code);
        if (proportional) {
            if (glyph) {
                // Centres the glyph in the cell: height 21 in a cell of 30 starts at y + 15 - 10,
                // which is y + 5.
                draw(*glyph, y + m_cellHeight / 2 - glyph->height / 2, glyph->width, glyph->height);
                x += glyph->width + m_spacing;
            } else if (c.bytes == 2) {
                x += m_cellWidth + m_spacing;
            } else {
                x += m_spacing / 2 + m_cellWidth / 2;
            }
        } else if (c.bytes == 2) {
            if (glyph) draw(*glyph, y, m_cellWidth, m_cellHeight);
            x += m_cellWidth + m_spacing;
        } else {
            if (glyph) draw(*glyph, y, m_cellWidth / 2, m_cellHeight);
            x += m_spacing / 2 + m_cellWidth / 2;
        }
        i += size_t(c.bytes);
    }
    target->Invalidate();
}

// MoveTo places the canvas by its centre, hence the half widths: an anchor at 100 and a width of
// 40 with PFF_LEFT put the centre at 120. PFF_LEFT wins if both side flags are set. Positions are
// worked out from the anchor, so repeated calls do not drift.
void PictureFont::Align() {
    if (!m_canvas) return;
    // The anchor is this object's own position, which the body does not answer for.
    const double X = EntityBase::GetX(), Y = EntityBase::GetY();
    const double w = m_canvas->GetWidth();
    if (m_flags & PFF_LEFT)
        m_canvas->MoveTo(X + w / 2, Y);
    else if (m_flags & PFF_RIGHT)
        m_canvas->MoveTo(X - w / 2, Y);
    else
        m_canvas->MoveTo(X, Y);
    m_canvas->Invalidate();
}

void PictureFont::MoveBy(double dx, double dy) {
    AttachableObject::MoveBy(dx, dy);
    Align();
}

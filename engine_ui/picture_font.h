// Text drawn from glyph pictures instead of a system font: each character code (a byte, or a
// GBK lead byte above 0x80 with its trail byte) maps to a picture view. SetText measures the
// text, sizes the canvas (the body) to it and draws the glyphs side by side; the object's own
// position is the anchor the canvas is placed left of, right of or centred on.
//     auto* title = new PictureFont;
//     AddObject(title);
//     title->Create(20, 30, PFF_LEFT);
//     title->LoadGlyphs("0123456789分", "TitleGlyphs");
//     title->MoveTo(100, 50);
//     title->SetText("12分");
// Fixed glyphs take a cell (a two-byte character) or half a cell; proportional ones their own
// width, centred in the cell's height. A character without a glyph leaves an empty space.
#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "engine/attachable_object.h"
#include "engine/picture_record.h"

class CanvasEntity;

enum : uint32_t {
    PFF_LEFT = 0x1,           // the position is the text's left edge
    PFF_RIGHT = 0x4,          // the position is its right edge (when PFF_LEFT is clear)
    PFF_SUFFIX = 0x8,         // picture numbers: the suffix follows the value
    PFF_PROPORTIONAL = 0x10,  // glyphs of their own width, centred in the cell's height
};

// Draw flags of PictureFont::Redraw.
enum : uint32_t {
    PFD_LEFT = 0x1,  // x is the first glyph's left edge, else the text's centre
    PFD_HALF = 0x2,  // centring counts a quarter of a cell per byte instead of a half
};

class PictureFont : public AttachableObject {
public:
    PictureFont() = default;

    // The base move, then the canvas placed by the anchor again.
    void MoveBy(double dx, double dy) override;

    virtual void Create(int cellWidth, int cellHeight, uint32_t flags);
    // The key's first two bytes make the code of a key of two bytes or more; a glyph of that
    // code is replaced.
    virtual void AddGlyph(const char* key, const PictureView* view);
    // The picture's frames are the glyphs of the characters, in order; one-byte characters take
    // the frame's left half unless glyphs are proportional.
    virtual void LoadGlyphs(const char* characters, const char* pictureName);
    virtual void SetText(const char* text);
    // Draws the text's glyphs into the target with the top at y.
    virtual void Redraw(CanvasEntity* target, double x, double y, const char* text,
                        uint32_t drawFlags);
    virtual void Align();
    // Used from the next SetText on.
    virtual void SetLetterSpacing(int spacing) { m_spacing = spacing; }

    CanvasEntity* GetCanvas() const { return m_canvas; }
    uint32_t GetFontFlags() const { return m_flags; }
    // The glyph of a character code, or null.
    const PictureView* FindGlyph(int code) const;
    // The width SetText gives the text.
    int MeasureText(const char* text) const;
    // The text of the last SetText.
    const std::string& GetText() const { return m_text; }

protected:
    void SetFontFlags(uint32_t flags) { m_flags = flags; }

private:
    CanvasEntity* m_canvas = nullptr;
    std::map<uint16_t, PictureView> m_glyphs;
    uint32_t m_flags = 0;
    int m_cellWidth = 0;
    int m_cellHeight = 0;
    int m_spacing = 0;
    std::string m_text;
};

// Glyph rendering for the engine's text: a character of a font (face, pixel size, weight, italic,
// underline) drawn as coverage bytes into a glyph bitmap, as GDI drew white text on black into a
// DIB section. The faces the program names map to installed families through a table in the
// settings; FreeType and fontconfig draw them. Tests use the fake source, whose glyphs are
// blocks with exactly known pixels.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;

// What CreateFont is given: the character (em) height in pixels, GDI weight, italic, underline
// and the face name (GBK).
struct FontRequest {
    int size = 0;
    int weight = FW_NORMAL;
    bool italic = false;
    bool underline = false;
    std::string face;
};

// A coverage bitmap: width x height bytes, stride bytes a row, 0 none .. 255 full.
struct GlyphBitmap {
    uint8_t* bits = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
};

class GlyphSource {
public:
    virtual ~GlyphSource() = default;
    // Makes the font current; false when nothing can draw it (the previous font stays).
    virtual bool SelectFont(const FontRequest& request) = 0;
    // Draws one character (a Unicode code point) with the top-left corner of its cell at (0, 0):
    // the cell is the font's size high, the baseline where the font puts it. Coverage already in
    // the bitmap is kept where it is higher. With underline the line runs across cellWidth.
    // Answers the character's own advance in pixels.
    virtual int TextOut(char32_t ch, int cellWidth, const GlyphBitmap& bitmap) = 0;
};

// The glyph source the renderers use: FreeType and fontconfig, or the fake while fake glyphs are
// on. Null when FreeType cannot start.
std::unique_ptr<GlyphSource> CreateGlyphSource();
std::unique_ptr<GlyphSource> CreateFreeTypeGlyphSource();
// Process-wide switch for tests: CreateGlyphSource gives fake sources while it is on.
void UseFakeGlyphs(bool on);

// The installed family (UTF-8) that draws a face of the program: the [Fonts] section of qsjp.ini
// in the program folder (key: the face, value: the family) overrides the built-in table; a face
// in neither is looked up under its own name (as UTF-8).
std::string FontFamilyForFace(std::string_view gbkFace);

// Glyphs with exactly known pixels: every character except the space is a block of m_level
// coverage over rows 0 .. size - 1 and columns 0 .. cellWidth - 2 (at least column 0); underline
// adds the bottom row across the whole cell. It records the fonts selected and the characters
// drawn.
class FakeGlyphSource : public GlyphSource {
public:
    bool SelectFont(const FontRequest& request) override;
    int TextOut(char32_t ch, int cellWidth, const GlyphBitmap& bitmap) override;

    int m_level = 255;
    FontRequest m_font;
    std::vector<FontRequest> m_selected;
    std::vector<char32_t> m_drawn;
};

}  // namespace plat

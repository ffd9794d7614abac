// Shared shapes of the drawing kinds.
#include "assets/generator/art_shapes.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

// Suits in unit space: centre (0, 0), y down, top at -1.
float UnitSuit(int suit, float x, float y) {
    // The shapes are static, so all four are built once, on the first call for whichever suit, and
    // then shared by every later call.
    static const Sdf diamond = Polygon({{0, -1}, {0.74f, 0}, {0, 1}, {-0.74f, 0}});
    static const Sdf heart = Union(Union(Circle(-0.46f, -0.42f, 0.5f), Circle(0.46f, -0.42f, 0.5f)),
                                   Polygon({{-0.93f, -0.28f}, {0.93f, -0.28f}, {0, 0.98f}}));
    static const Sdf spade =
        Union(Union(Union(Circle(-0.44f, 0.22f, 0.44f), Circle(0.44f, 0.22f, 0.44f)),
                    Polygon({{-0.86f, 0.34f}, {0.86f, 0.34f}, {0, -1.0f}})),
              Polygon({{0, 0.25f}, {0.3f, 1.0f}, {-0.3f, 1.0f}}));
    static const Sdf club = Union(
        Union(Union(Circle(0, -0.5f, 0.4f), Circle(-0.46f, 0.1f, 0.4f)), Circle(0.46f, 0.1f, 0.4f)),
        Union(Circle(0, -0.05f, 0.22f), Polygon({{0, -0.1f}, {0.3f, 1.0f}, {-0.3f, 1.0f}})));
    // Any number other than 0, 1 or 2 draws a spade.
    switch (suit) {
        case 0:
            return diamond(x, y);
        case 1:
            return club(x, y);
        case 2:
            return heart(x, y);
        default:
            return spade(x, y);
    }
}

}  // namespace

Sdf SuitShape(int suit, float cx, float cy, float half, bool turned) {
    return [=](float x, float y) {
        // Maps pixels to unit space: with cx 50 and half 20, x 60 becomes 0.5. `half` must not be
        // zero. Flipping y alone is enough to turn a suit upside down, since each one is symmetric
        // left to right.
        const float ux = (x - cx) / half, uy = (y - cy) / half * (turned ? -1.0f : 1.0f);
        // The unit shape answers in units, so the value is scaled back to pixels: 0.1 with half 20
        // is 2 pixels.
        return UnitSuit(suit, ux, uy) * half;
    };
}

bool IsRedSuit(int suit) {
    return suit == 0 || suit == 2;
}

Colour SuitColour(int suit) {
    return IsRedSuit(suit) ? Rgb(0xd0161c) : Rgb(0x16181e);
}

Sdf StarShape(float cx, float cy, float outer, float inner, float turnDegrees) {
    std::vector<std::pair<float, float>> pts;
    // Ten corners 36 degrees apart, outer and inner by turns. As y points down, the default turn
    // of -90 puts the first tip straight above the centre, at cy - outer.
    for (int i = 0; i < 10; ++i) {
        const float a = (turnDegrees + i * 36.0f) * float(M_PI) / 180.0f;
        const float r = i % 2 ? inner : outer;
        pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return Polygon(pts);
}

void DrawGlossyBody(Raster& r, float x0, float y0, float x1, float y1, float radius, Colour base,
                    float gloss) {
    const Sdf body = RoundRect(x0, y0, x1, y1, radius);
    // The whole body is filled dark first; the gradient then covers all but its outer pixel, which
    // remains as the rim. Swapping the two fills would hide the gradient.
    Fill(r, body, Darker(base, 0.45f));
    const Sdf inner = Grow(body, -1.0f);
    Fill(r, inner, Vertical(y0, Lighter(base, 0.35f), y1, Darker(base, 0.18f)));
    if (gloss > 0) {
        // The shine starts 2 pixels inside the edge and is 48% of the body's height: a body 50
        // high gets 24, from y0 + 2 to y0 + 26. Its radius shrinks with the inset but stays at
        // least 1.
        const float h = (y1 - y0) * 0.48f;
        const Sdf shine = RoundRect(x0 + 2, y0 + 2, x1 - 2, y0 + 2 + h, std::max(1.0f, radius - 2));
        Fill(r, shine, Vertical(y0, Rgb(0xffffff, gloss), y0 + h, Rgb(0xffffff, gloss * 0.2f)));
    }
}

TextStyle Hei(int size, bool bold) {
    TextStyle s;
    s.size = size;
    s.weight = bold ? 700 : 400;
    return s;
}

TextStyle Song(int size) {
    TextStyle s;
    // Escapes keep these bytes the same whatever encoding the source is compiled with.
    s.face = "\xcb\xce\xcc\xe5";  // 宋体 in GBK
    s.size = size;
    return s;
}

void DrawWord(Raster& r, plat::GlyphSource& glyphs, const std::string& utf8, float cx, float cy,
              int size, Colour top, Colour bottom, Colour outline, float maxWidth,
              float outlineWidth) {
    TextStyle style = Hei(size);
    // Narrows the letters first and lowers the size only once squeeze is down to about 0.8. With
    // maxWidth 100 and an outline of 2, the text itself may take 94. It gives up after 12 steps or
    // at size 8, and the words are then drawn even if still too wide.
    for (int tries = 0; tries < 12; ++tries) {
        const int w = TextWidth(glyphs, utf8, style);
        if (w + 2 * outlineWidth + 2 <= maxWidth || style.size <= 8) break;
        if (style.squeeze > 0.8f)
            style.squeeze -= 0.1f;
        else
            style.size -= 1;
    }
    TextLook look;
    // Uses the size left after fitting, so the gradient spans the letters as drawn: size 20 at cy
    // 50 runs from 40 to 60.
    look.fill = Vertical(cy - style.size / 2.0f, top, cy + style.size / 2.0f, bottom);
    look.outline = outlineWidth;
    look.outlineColour = outline;
    look.shadow = outlineWidth > 0 ? 1.0f : 0.0f;
    DrawText(r, glyphs, utf8, style, cx, cy, look);
}

// There is one part more than there are separators: "a||b" gives "a", "" and "b", and empty text
// gives one empty part.
std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        const size_t at = s.find(sep, start);
        out.push_back(s.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return out;
        start = at + 1;
    }
}

std::vector<std::string> Tokens(const std::string& utf8) {
    std::vector<std::string> out;
    // A single space switches to whole words: "10 J" gives "10" and "J", while "10J" gives "1",
    // "0" and "J".
    if (utf8.find(' ') != std::string::npos) {
        std::istringstream in(utf8);
        for (std::string w; in >> w;) out.push_back(w);
        return out;
    }
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char c = utf8[i];
        // The first byte tells the character's length: 0xE5 >> 4 is 14, so three bytes. If the
        // text ends inside a character, substr returns what is left and the loop ends.
        const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
        out.push_back(utf8.substr(i, n));
        i += n;
    }
    return out;
}

// The generator's own raster code: an RGBA picture of float pixels (premultiplied alpha), shapes
// given as signed distance functions and filled with anti-aliased edges, gradients, and text
// drawn with the platform's glyphs. Every drawing kind of the generator is built from these.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {
class GlyphSource;
}

struct Colour {
    float r = 0, g = 0, b = 0, a = 0;  // straight alpha, 0..1
};
Colour Rgb(uint32_t rgb, float alpha = 1.0f);
Colour Mix(Colour a, Colour b, float t);
Colour Lighter(Colour c, float t);  // towards white
Colour Darker(Colour c, float t);   // towards black

class Raster {
public:
    Raster() = default;
    Raster(int width, int height);
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // Premultiplied pixel; outside the picture transparent.
    Colour At(int x, int y) const;
    void Set(int x, int y, Colour premultiplied);
    // Source-over of a straight colour whose alpha is scaled by coverage.
    void Blend(int x, int y, Colour c, float coverage);
    // Source-over of another raster's pixels at (dx, dy), optionally turned by 180 degrees,
    // with its alpha scaled by `opacity`.
    void Draw(const Raster& src, int dx, int dy, bool turned = false, float opacity = 1.0f);
    // Draws `src` scaled by `scale` (bilinear), centred at (cx, cy).
    void DrawScaled(const Raster& src, float cx, float cy, float scale, float opacity = 1.0f);
    // 8-bit straight RGBA rows, rounded.
    std::vector<uint8_t> ToRgba8() const;

private:
    int m_width = 0, m_height = 0;
    std::vector<Colour> m_px;
};

// Signed distance in pixels from a point to a shape's edge, negative inside.
using Sdf = std::function<float(float x, float y)>;
// Colour at a point.
using Paint = std::function<Colour(float x, float y)>;

Sdf Circle(float cx, float cy, float r);
Sdf Ellipse(float cx, float cy, float rx, float ry);
Sdf RoundRect(float x0, float y0, float x1, float y1, float radius);
Sdf Polygon(std::vector<std::pair<float, float>> points);  // any simple polygon
Sdf Union(Sdf a, Sdf b);
Sdf Subtract(Sdf a, Sdf b);
Sdf Grow(Sdf a, float by);     // negative shrinks
Sdf Ring(Sdf a, float width);  // a band of that width centred on the edge

Paint Solid(Colour c);
Paint Vertical(float y0, Colour top, float y1, Colour bottom);
Paint Radial(float cx, float cy, float r, Colour inner, Colour outer);

// Fills the shape; pixels are sampled at their centres with a one-pixel ramp at the edge.
void Fill(Raster& r, const Sdf& shape, const Paint& paint);
void Fill(Raster& r, const Sdf& shape, Colour c);

// Coverage of a run of text, trimmed to its inked pixels.
struct TextMask {
    int width = 0, height = 0;
    std::vector<float> a;  // 0..1
    float At(int x, int y) const {
        return x < 0 || y < 0 || x >= width || y >= height ? 0.0f : a[size_t(y) * width + x];
    }
};

struct TextStyle {
    std::string face = "\xba\xda\xcc\xe5";  // 黑体 in GBK
    int size = 14;
    int weight = 400;
    float squeeze = 1.0f;  // horizontal scale, below 1 narrows
    int spacing = 0;       // extra pixels between characters
};

// Draws UTF-8 text through the glyph source. An empty mask when nothing inked.
TextMask RenderText(plat::GlyphSource& glyphs, std::string_view utf8, const TextStyle& style);
// The mask widened by `radius` pixels in every direction (for outlines and shadows).
TextMask Dilate(const TextMask& m, float radius);
void DrawMask(Raster& r, const TextMask& m, float x, float y, const Paint& paint,
              float opacity = 1.0f);

// Text centred on (cx, cy) with an optional outline (width 0: none) and a soft drop shadow.
struct TextLook {
    Paint fill = Solid(Rgb(0xffffff));
    float outline = 0;
    Colour outlineColour = Rgb(0x000000);
    float shadow = 0;  // offset of a dark shadow, 0 for none
};
void DrawText(Raster& r, plat::GlyphSource& glyphs, std::string_view utf8, const TextStyle& style,
              float cx, float cy, const TextLook& look);
// The width the text inks, for fitting captions.
int TextWidth(plat::GlyphSource& glyphs, std::string_view utf8, const TextStyle& style);

// UTF-8 to code points (bad bytes skipped).
std::u32string Utf8ToCodePoints(std::string_view utf8);

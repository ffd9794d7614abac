// Raster operations of the generator: compositing, distance-field shapes and glyph text.
#include "assets/generator/raster.h"

#include <algorithm>
#include <cmath>

#include "platform/font.h"

// Composites float pictures in memory and draws shapes and text into them. Pixels are stored
// premultiplied while Blend takes straight colours, so code that reads stored pixels divides by
// alpha before handing them back. Shapes are closures giving a signed distance; Fill turns that
// distance into edge coverage, asks a Paint for the colour and calls Blend. Text takes another
// path: RenderText makes a coverage mask, Dilate widens it for outline and shadow, and DrawMask
// blends it. ToRgba8 undoes the premultiplication and rounds to bytes.
Colour Rgb(uint32_t rgb, float alpha) {
    return {((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f, alpha};
}

// Interpolates alpha along with the colour and does not clamp t; the gradients below clamp it
// themselves.
Colour Mix(Colour a, Colour b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

Colour Lighter(Colour c, float t) {
    return Mix(c, {1, 1, 1, c.a}, t);
}
Colour Darker(Colour c, float t) {
    return Mix(c, {0, 0, 0, c.a}, t);
}

Raster::Raster(int width, int height)
    : m_width(width), m_height(height), m_px(size_t(width) * height) {}

Colour Raster::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return {};
    return m_px[size_t(y) * m_width + x];
}

void Raster::Set(int x, int y, Colour c) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
    m_px[size_t(y) * m_width + x] = c;
}

void Raster::Blend(int x, int y, Colour c, float coverage) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
    const float a = std::clamp(c.a * coverage, 0.0f, 1.0f);
    if (a <= 0) return;
    Colour& d = m_px[size_t(y) * m_width + x];
    const float k = 1 - a;
    d = {c.r * a + d.r * k, c.g * a + d.g * k, c.b * a + d.b * k, a + d.a * k};
}

void Raster::Draw(const Raster& src, int dx, int dy, bool turned, float opacity) {
    for (int y = 0; y < src.m_height; ++y)
        for (int x = 0; x < src.m_width; ++x) {
            const Colour s =
                turned ? src.At(src.m_width - 1 - x, src.m_height - 1 - y) : src.At(x, y);
            if (s.a <= 0) continue;
            // Premultiplied source over the destination.
            const float a = s.a * opacity;
            // Stored colours already carry their alpha and Blend multiplies by it again, so it is
            // divided out first; otherwise half-transparent white would add 0.25 instead of 0.5.
            Colour straight{s.r / s.a, s.g / s.a, s.b / s.a, a};
            Blend(dx + x, dy + y, straight, 1.0f);
        }
}

void Raster::DrawScaled(const Raster& src, float cx, float cy, float scale, float opacity) {
    if (scale <= 0) return;
    const float w = src.m_width * scale, h = src.m_height * scale;
    const int x0 = int(std::floor(cx - w / 2)), y0 = int(std::floor(cy - h / 2));
    const int x1 = int(std::ceil(cx + w / 2)), y1 = int(std::ceil(cy + h / 2));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            // Maps the centre of the target pixel back to source pixel indices. For a source 10
            // wide at scale 2 centred at 10, x = 0 gives 0.5 / 2 - 0.5 = -0.25, so a quarter of
            // the weight falls on the column outside, which At returns as transparent, and the
            // border fades.
            const float sx = (x + 0.5f - (cx - w / 2)) / scale - 0.5f;
            const float sy = (y + 0.5f - (cy - h / 2)) / scale - 0.5f;
            const int ix = int(std::floor(sx)), iy = int(std::floor(sy));
            const float fx = sx - ix, fy = sy - iy;
            Colour c{};
            const float wts[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
            const Colour p[4] = {src.At(ix, iy), src.At(ix + 1, iy), src.At(ix, iy + 1),
                                 src.At(ix + 1, iy + 1)};
            // Averaging premultiplied values keeps transparent neighbours from tinting the colour.
            // Just four source pixels are read, so below half size some of the source contributes
            // nothing.
            for (int k = 0; k < 4; ++k) {
                c.r += p[k].r * wts[k];
                c.g += p[k].g * wts[k];
                c.b += p[k].b * wts[k];
                c.a += p[k].a * wts[k];
            }
            if (c.a <= 0.001f) continue;
            Blend(x, y, {c.r / c.a, c.g / c.a, c.b / c.a, c.a * opacity}, 1.0f);
        }
}

std::vector<uint8_t> Raster::ToRgba8() const {
    std::vector<uint8_t> out(m_px.size() * 4);
    const auto q = [](float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    for (size_t i = 0; i < m_px.size(); ++i) {
        const Colour& c = m_px[i];
        const uint8_t a = q(c.a);
        if (a == 0) continue;  // fully transparent pixels stay 0, so equal pictures compare
        out[i * 4 + 0] = q(c.r / c.a);
        out[i * 4 + 1] = q(c.g / c.a);
        out[i * 4 + 2] = q(c.b / c.a);
        out[i * 4 + 3] = a;
    }
    return out;
}

Sdf Circle(float cx, float cy, float r) {
    return [=](float x, float y) { return std::hypot(x - cx, y - cy) - r; };
}

Sdf Ellipse(float cx, float cy, float rx, float ry) {
    // Scaled circle distance: exact enough at the small sizes drawn here.
    return [=](float x, float y) {
        const float dx = (x - cx) / rx, dy = (y - cy) / ry;
        // Scaling by the smaller radius understates distance along the longer axis: with radii 20
        // and 10, a point 2 pixels beyond the long end measures 1, so the edge is softer there.
        return (std::hypot(dx, dy) - 1) * std::min(rx, ry);
    };
}

Sdf RoundRect(float x0, float y0, float x1, float y1, float radius) {
    const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    // Half sizes of the rectangle shrunk by the radius; the distance to that inner box minus the
    // radius rounds the corners. For 0..20 by 0..10 with radius 2 they are 8 and 3, and the centre
    // measures -3 - 2 = -5. The radius must not exceed half the shorter side.
    const float hw = (x1 - x0) / 2 - radius, hh = (y1 - y0) / 2 - radius;
    return [=](float x, float y) {
        const float qx = std::fabs(x - cx) - hw, qy = std::fabs(y - cy) - hh;
        const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
        return std::hypot(ox, oy) + std::min(std::max(qx, qy), 0.0f) - radius;
    };
}

Sdf Polygon(std::vector<std::pair<float, float>> v) {
    return [v = std::move(v)](float x, float y) {
        float d = 1e9f, s = 1;
        for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
            const float ex = v[j].first - v[i].first, ey = v[j].second - v[i].second;
            const float wx = x - v[i].first, wy = y - v[i].second;
            const float t = std::clamp((wx * ex + wy * ey) / (ex * ex + ey * ey), 0.0f, 1.0f);
            d = std::min(d, std::hypot(wx - ex * t, wy - ey * t));
            // Tests whether a ray going right from the point crosses this edge; each crossing
            // flips the sign, so either winding order works. One bound is inclusive and the other
            // strict, so a ray through the joint of two rising edges counts one crossing.
            const bool c1 = y >= v[i].second, c2 = y<v[j].second, c3 = ex * wy> ey * wx;
            if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
        }
        return s * d;
    };
}

Sdf Union(Sdf a, Sdf b) {
    return [=](float x, float y) { return std::min(a(x, y), b(x, y)); };
}
Sdf Subtract(Sdf a, Sdf b) {
    return [=](float x, float y) { return std::max(a(x, y), -b(x, y)); };
}
Sdf Grow(Sdf a, float by) {
    return [=](float x, float y) { return a(x, y) - by; };
}
Sdf Ring(Sdf a, float width) {
    return [=](float x, float y) { return std::fabs(a(x, y)) - width / 2; };
}

Paint Solid(Colour c) {
    return [=](float, float) { return c; };
}
Paint Vertical(float y0, Colour top, float y1, Colour bottom) {
    return [=](float, float y) {
        // The floor on the height keeps equal y0 and y1 from dividing by zero; the gradient then
        // becomes a near-hard step.
        return Mix(top, bottom, std::clamp((y - y0) / std::max(y1 - y0, 1e-3f), 0.0f, 1.0f));
    };
}
Paint Radial(float cx, float cy, float r, Colour inner, Colour outer) {
    return [=](float x, float y) {
        return Mix(inner, outer, std::clamp(std::hypot(x - cx, y - cy) / r, 0.0f, 1.0f));
    };
}

void Fill(Raster& r, const Sdf& shape, const Paint& paint) {
    for (int y = 0; y < r.Height(); ++y)
        for (int x = 0; x < r.Width(); ++x) {
            const float px = x + 0.5f, py = y + 0.5f;
            // A pixel centre 0.2 inside the edge has distance -0.2 and gets 0.7 coverage; half a
            // pixel inside is full, half a pixel outside is nothing.
            const float cover = std::clamp(0.5f - shape(px, py), 0.0f, 1.0f);
            if (cover > 0) r.Blend(x, y, paint(px, py), cover);
        }
}

void Fill(Raster& r, const Sdf& shape, Colour c) {
    Fill(r, shape, Solid(c));
}

std::u32string Utf8ToCodePoints(std::string_view s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = s[i];
        int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) {
            ++i;
            continue;
        }
        // The mask drops the length bits of the lead byte: E9 BB 91 keeps 9, then takes six bits
        // from each of the other two bytes to make U+9ED1.
        char32_t cp = n == 1 ? c : c & (0x7f >> n);
        for (int k = 1; k < n; ++k) cp = cp << 6 | (s[i + k] & 0x3f);
        out.push_back(cp);
        i += n;
    }
    return out;
}

TextMask RenderText(plat::GlyphSource& glyphs, std::string_view utf8, const TextStyle& style) {
    plat::FontRequest font;
    font.size = style.size;
    font.weight = style.weight;
    font.face = style.face;
    if (!glyphs.SelectFont(font)) return {};
    const std::u32string text = Utf8ToCodePoints(utf8);
    // A generous cell: glyphs may reach past the em box above and below.
    const int pad = style.size / 2 + 2;
    const int w = int(text.size()) * (style.size * 2 + style.spacing) + 2 * pad;
    const int h = style.size + 2 * pad;
    std::vector<uint8_t> cover(size_t(w) * h, 0);
    int pen = pad;
    for (char32_t ch : text) {
        plat::GlyphBitmap bm;
        bm.bits = cover.data() + size_t(pad) * w + pen;
        // The view starts at the pen and narrows as it advances, while the stride stays that of
        // the whole cell.
        bm.width = w - pen;
        bm.height = h - pad;
        bm.stride = w;
        pen += glyphs.TextOut(ch, style.size, bm) + style.spacing;
    }
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (cover[size_t(y) * w + x]) {
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    if (x1 < 0) return {};
    TextMask m;
    const int iw = x1 - x0 + 1;
    m.width = std::max(1, int(std::lround(iw * style.squeeze)));
    m.height = y1 - y0 + 1;
    m.a.assign(size_t(m.width) * m.height, 0);
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x) {
            // Horizontal resampling when squeezed: a box filter over the source columns.
            const float s0 = x / float(m.width) * iw, s1 = (x + 1) / float(m.width) * iw;
            float sum = 0;
            for (int sx = int(s0); sx < int(std::ceil(s1)) && sx < iw; ++sx) {
                // Share of this source column that lies inside the target column. Ten columns
                // squeezed by 0.8 give eight, each 1.25 wide: the first takes column 0 whole and a
                // quarter of column 1, and dividing by 1.25 keeps solid ink at 1.
                const float part = std::min(s1, sx + 1.0f) - std::max(s0, float(sx));
                sum += part * cover[size_t(y0 + y) * w + x0 + sx] / 255.0f;
            }
            m.a[size_t(y) * m.width + x] = std::min(1.0f, sum / (s1 - s0));
        }
    return m;
}

TextMask Dilate(const TextMask& m, float radius) {
    const int r = int(std::ceil(radius));
    TextMask out;
    out.width = m.width + 2 * r;
    out.height = m.height + 2 * r;
    out.a.assign(size_t(out.width) * out.height, 0);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            float best = 0;
            for (int dy = -r; dy <= r; ++dy)
                for (int dx = -r; dx <= r; ++dx) {
                    const float d = std::hypot(float(dx), float(dy));
                    if (d > radius + 0.5f) continue;
                    // Gives a soft rim: at radius 2 a pixel 1 away counts in full and one 2 away
                    // by half. Taking the maximum rather than a sum keeps overlapping strokes from
                    // exceeding 1.
                    const float fall = std::clamp(radius + 0.5f - d, 0.0f, 1.0f);
                    best = std::max(best, m.At(x - r + dx, y - r + dy) * fall);
                }
            out.a[size_t(y) * out.width + x] = best;
        }
    return out;
}

// The position is rounded to whole pixels, so the mask needs no resampling. The paint is asked in
// picture coordinates, so a gradient must be set up in those, not relative to the text.
void DrawMask(Raster& r, const TextMask& m, float x, float y, const Paint& paint, float opacity) {
    const int ix = int(std::lround(x)), iy = int(std::lround(y));
    for (int my = 0; my < m.height; ++my)
        for (int mx = 0; mx < m.width; ++mx) {
            const float a = m.a[size_t(my) * m.width + mx];
            if (a > 0)
                r.Blend(ix + mx, iy + my, paint(ix + mx + 0.5f, iy + my + 0.5f), a * opacity);
        }
}

void DrawText(Raster& r, plat::GlyphSource& glyphs, std::string_view utf8, const TextStyle& style,
              float cx, float cy, const TextLook& look) {
    const TextMask m = RenderText(glyphs, utf8, style);
    if (m.width == 0) return;
    const float x = cx - m.width / 2.0f, y = cy - m.height / 2.0f;
    if (look.shadow > 0 || look.outline > 0) {
        const float grow = std::max(look.outline, 1.0f);
        const TextMask wide = Dilate(m, grow);
        // Matches the margin Dilate adds on each side, so the widened mask stays centred on the
        // text; a shadow without an outline still grows by 1. Shadow, outline and text go down in
        // that order, each over the one before.
        const int off = int(std::ceil(grow));
        if (look.shadow > 0)
            DrawMask(r, wide, x - off + look.shadow, y - off + look.shadow,
                     Solid(Rgb(0x000000, 0.45f)));
        if (look.outline > 0) DrawMask(r, wide, x - off, y - off, Solid(look.outlineColour));
    }
    DrawMask(r, m, x, y, look.fill);
}

// Renders the whole text to measure it; outline and shadow are not included, and the result is 0
// when nothing inks.
int TextWidth(plat::GlyphSource& glyphs, std::string_view utf8, const TextStyle& style) {
    return RenderText(glyphs, utf8, style).width;
}

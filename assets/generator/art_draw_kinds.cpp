// Drawing kinds other than cards, buttons and digits. Each draws one frame; the strip is the
// frames side by side.
#include "assets/generator/art_draw_kinds.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "assets/generator/art_draw.h"
#include "assets/generator/art_shapes.h"

namespace {

struct Frame {
    Raster& r;
    int f, n, w, h;
    const ManifestRow& row;
    plat::GlyphSource& glyphs;
    float T() const { return n > 1 ? f / float(n - 1) : 0.0f; }  // 0 .. 1 over the frames
    float Phase() const { return n > 1 ? f / float(n) : 0.0f; }  // 0 .. 1, for loops
    Colour C(size_t i, uint32_t fallback) const { return Rgb(row.Colour(i, fallback)); }
};

constexpr float kPi = 3.14159265f;

// The row's text as a word filling the frame.
void Word(Frame& fr, Raster& into, float cx, float cy, float sizeFactor = 0.8f) {
    DrawWord(into, fr.glyphs, fr.row.text, cx, cy, std::max(8, int(fr.h * sizeFactor)),
             fr.C(0, 0xfff3a0), fr.C(1, 0xf0a020), fr.C(2, 0x6a1c00), fr.w - 4.0f,
             fr.h >= 28 ? 2.5f : 1.5f);
}

void Back(Frame& fr) {
    const float s = fr.w / 71.0f;
    const Colour main = fr.C(0, 0x1f4e9c), accent = fr.C(1, 0x8fbfff);
    const Sdf body = RoundRect(0.5f, 0.5f, fr.w - 0.5f, fr.h - 0.5f, 5 * s);
    Fill(fr.r, body, Rgb(0x7c7f86));
    Fill(fr.r, Grow(body, -1.0f), Rgb(0xfbfbf8));
    const float m = 4.0f * s;
    const Sdf inner = RoundRect(m, m, fr.w - m, fr.h - m, 3 * s);
    const float pitch = std::max(4.0f, 6.0f * s);
    const Paint lattice = [=](float x, float y) {
        const float u = (x + y) / pitch, v = (x - y + 1000) / pitch;
        const float du = std::fabs(u - std::round(u)), dv = std::fabs(v - std::round(v));
        const float line = std::clamp(1.0f - std::min(du, dv) * pitch / 0.9f, 0.0f, 1.0f);
        const Colour bg = Mix(Lighter(main, 0.12f), Darker(main, 0.25f), y / fr.h);
        return Mix(bg, accent, line * 0.45f);
    };
    Fill(fr.r, inner, lattice);
    Fill(fr.r, Ring(Grow(inner, -2.0f * s), 0.8f * s), Rgb(0xffffff, 0.8f));
    const float cx = fr.w / 2.0f, cy = fr.h / 2.0f, rr = 0.24f * fr.w;
    Fill(fr.r, Circle(cx, cy, rr + 1.5f * s), Rgb(0xffffff, 0.9f));
    Fill(fr.r, Circle(cx, cy, rr),
         Radial(cx, cy - rr / 3, rr * 1.4f, Lighter(main, 0.3f), Darker(main, 0.3f)));
    Fill(fr.r, StarShape(cx, cy, rr * 0.78f, rr * 0.33f),
         Radial(cx, cy, rr, Rgb(0xfff2a8), Rgb(0xd8a428)));
}

void Check(Frame& fr) {
    const float w = fr.w, h = fr.h;
    const Sdf box = RoundRect(1, 1, w - 1, h - 1, 3);
    Fill(fr.r, box, Rgb(0x5a6470));
    Fill(fr.r, Grow(box, -1.0f), Vertical(0, Rgb(0xffffff), h, Rgb(0xdfe5ea)));
    if (fr.f == 1)
        Fill(fr.r,
             Union(Polygon({{w * 0.18f, h * 0.52f},
                            {w * 0.32f, h * 0.38f},
                            {w * 0.46f, h * 0.56f},
                            {w * 0.44f, h * 0.82f}}),
                   Polygon({{w * 0.34f, h * 0.70f},
                            {w * 0.78f, h * 0.14f},
                            {w * 0.92f, h * 0.26f},
                            {w * 0.46f, h * 0.84f}})),
             Rgb(0x1f9d3a));
}

void Glyph(Frame& fr) {
    const std::vector<std::string> t = Tokens(fr.row.text);
    if (t.empty()) return;
    DrawWord(fr.r, fr.glyphs, t[fr.f % t.size()], fr.w / 2.0f, fr.h / 2.0f,
             std::max(7, int(fr.h * 1.05f)), fr.C(0, 0xffffff), fr.C(1, 0xd8d8d8),
             fr.C(2, 0x202020), fr.w - 1.0f, fr.h >= 18 ? 1.5f : 1.0f);
}

void StaticOrPulse(Frame& fr) {
    if (fr.n == 1) return Word(fr, fr.r, fr.w / 2.0f, fr.h / 2.0f);
    Raster big(fr.w, fr.h);
    Word(fr, big, fr.w / 2.0f, fr.h / 2.0f, 0.66f);
    const float scale = 1.0f + 0.07f * std::sin(fr.Phase() * 2 * kPi);
    fr.r.DrawScaled(big, fr.w / 2.0f, fr.h / 2.0f, scale);
}

void Pop(Frame& fr) {
    Raster big(fr.w, fr.h);
    Word(fr, big, fr.w / 2.0f, fr.h / 2.0f, 0.66f);
    const float t = fr.T();
    const float scale = t < 0.4f   ? 0.3f + 0.9f * t / 0.4f
                        : t < 0.6f ? 1.2f - 0.2f * (t - 0.4f) / 0.2f
                                   : 1.0f;
    const float fade = t > 0.85f ? 1.0f - (t - 0.85f) / 0.15f * 0.6f : 1.0f;
    fr.r.DrawScaled(big, fr.w / 2.0f, fr.h / 2.0f, scale, fade);
}

void Blink(Frame& fr) {
    Raster word(fr.w, fr.h);
    Word(fr, word, fr.w / 2.0f, fr.h / 2.0f);
    fr.r.Draw(word, 0, 0, false, fr.f % 2 ? 0.35f : 1.0f);
}

void Dots(Frame& fr) {
    const Sdf plate = RoundRect(0.5f, 0.5f, fr.w - 0.5f, fr.h - 0.5f, fr.h / 2.0f);
    Fill(fr.r, plate, Rgb(0x10202c, 0.72f));
    Fill(fr.r, Ring(plate, 1.2f), Rgb(0xf3d27a, 0.9f));
    const TextStyle st = Hei(int(fr.h * 0.5f));
    const int tw = TextWidth(fr.glyphs, fr.row.text, st);
    const float dotR = fr.h * 0.07f, gap = dotR * 3.2f;
    const float total = tw + 3 * gap + dotR;
    const float left = (fr.w - total) / 2;
    TextLook look;
    look.fill = Solid(Rgb(0xfff3c4));
    DrawText(fr.r, fr.glyphs, fr.row.text, st, left + tw / 2.0f, fr.h / 2.0f, look);
    for (int d = 0; d < fr.f % 4; ++d)
        Fill(fr.r, Circle(left + tw + gap * (d + 1), fr.h * 0.62f, dotR), Rgb(0xfff3c4));
}

// Panels: a cream body with a frame; text is "title;ITEM;ITEM..." where an ITEM is TEXT@X,Y
// (centred), <TEXT@X,Y (left-aligned) or -Y (a dividing line).
void PanelBody(Frame& fr, const std::string& title) {
    const float w = fr.w, h = fr.h;
    const Sdf body = RoundRect(1, 1, w - 1, h - 1, 10);
    Fill(fr.r, body, fr.C(1, 0x7a4a1e));
    Fill(fr.r, Grow(body, -2.5f),
         Vertical(0, Lighter(fr.C(0, 0xfdf3dc), 0.3f), h, fr.C(0, 0xfdf3dc)));
    Fill(fr.r, Ring(Grow(body, -5.5f), 1.0f), Rgb(0xd8a850, 0.8f));
    if (title.empty()) return;
    if (title[0] == '<') {
        // A band down the left edge with the title's characters stacked, for boxes whose
        // client text starts near the top.
        const std::vector<std::string> chars = Tokens(title.substr(1));
        const float band = 28;
        const Sdf side = RoundRect(3.5f, 3.5f, band, h - 3.5f, 8);
        Fill(fr.r, side,
             Vertical(3, Lighter(fr.C(2, 0xb8332a), 0.25f), h, Darker(fr.C(2, 0xb8332a), 0.2f)));
        const float step = std::min(22.0f, (h - 16) / std::max<size_t>(chars.size(), 1));
        const float first = h / 2 - step * (chars.size() - 1) / 2.0f;
        for (size_t i = 0; i < chars.size(); ++i)
            DrawWord(fr.r, fr.glyphs, chars[i], band / 2 + 2, first + step * i, 16, Rgb(0xffffff),
                     Rgb(0xffe9a8), Rgb(0x5a1010), band - 4, 1.5f);
        return;
    }
    const float bar = std::min(34.0f, h * 0.3f);
    const Sdf head = RoundRect(3.5f, 3.5f, w - 3.5f, bar, 8);
    Fill(fr.r, head,
         Vertical(3, Lighter(fr.C(2, 0xb8332a), 0.25f), bar, Darker(fr.C(2, 0xb8332a), 0.2f)));
    DrawWord(fr.r, fr.glyphs, title, w / 2, bar / 2 + 2, int(bar * 0.52f), Rgb(0xffffff),
             Rgb(0xffe9a8), Rgb(0x5a1010), w - 20, 1.5f);
}

void PanelItems(Frame& fr, const std::vector<std::string>& items) {
    const Colour ink = fr.C(3, 0x6b4423);
    for (const std::string& item : items) {
        if (item.empty()) continue;
        if (item[0] == '#') {
            // A recessed well where the client draws something of its own (an icon, a bar).
            float x = 0, y = 0, w = 0, h = 0;
            if (std::sscanf(item.c_str() + 1, "%f,%f,%f,%f", &x, &y, &w, &h) != 4) continue;
            const Sdf well = RoundRect(x, y, x + w, y + h, std::min(6.0f, h / 3));
            Fill(fr.r, Grow(well, 1.0f), Rgb(0xffffff, 0.18f));
            Fill(fr.r, well, Vertical(y, Rgb(0x000000, 0.45f), y + h, Rgb(0x000000, 0.2f)));
            continue;
        }
        if (item[0] == '-') {
            const float y = float(std::atof(item.c_str() + 1));
            Fill(fr.r, RoundRect(14, y - 0.5f, fr.w - 14.0f, y + 0.5f, 0.5f),
                 Mix(ink, Rgb(0xffffff), 0.55f));
            continue;
        }
        const size_t at = item.rfind('@');
        if (at == std::string::npos) continue;
        const bool left = item[0] == '<';
        const std::string text = item.substr(left ? 1 : 0, at - (left ? 1 : 0));
        float x = 0, y = 0;
        std::sscanf(item.c_str() + at + 1, "%f,%f", &x, &y);
        const TextStyle st = Hei(14, false);
        const float cx = left ? x + TextWidth(fr.glyphs, text, st) / 2.0f : x;
        TextLook look;
        look.fill = Solid(ink);
        DrawText(fr.r, fr.glyphs, text, st, cx, y, look);
    }
}

void Panel(Frame& fr) {
    std::vector<std::string> parts = Split(fr.row.text, ';');
    PanelBody(fr, parts[0]);
    parts.erase(parts.begin());
    PanelItems(fr, parts);
}

void Sheet(Frame& fr) {
    // One piece of a tall panel that the client builds from pieces: "top" has the frame's top
    // edge and sides, "middle" only the sides, so that it repeats downwards without seams,
    // "bottom" the sides and the bottom edge. The body is flat for the pieces to meet. The text
    // "top;TITLE" gives the top piece a title band across it. [body, frame, title bar]
    const size_t semi = fr.row.text.find(';');
    const std::string title = semi == std::string::npos ? "" : fr.row.text.substr(semi + 1);
    const std::string named = fr.row.text.substr(0, semi);
    const std::string part = named.empty() ? "middle" : named;
    const int extra = 24;  // the panel reaches this far past each open edge
    const bool openTop = part != "top", openBottom = part != "bottom";
    const float w = fr.w, h = float(fr.h + (openTop ? extra : 0) + (openBottom ? extra : 0));
    Raster tall(fr.w, int(h));
    const Sdf body = RoundRect(1, 1, w - 1, h - 1, 10);
    Fill(tall, body, fr.C(1, 0x7a4a1e));
    Fill(tall, Grow(body, -2.5f), fr.C(0, 0xfdf3dc));
    Fill(tall, Ring(Grow(body, -5.5f), 1.0f), Rgb(0xd8a850, 0.8f));
    fr.r.Draw(tall, 0, openTop ? -extra : 0);
    if (part != "top" || title.empty()) return;
    const float bar = std::min(30.0f, fr.h * 0.6f);
    Fill(fr.r, RoundRect(3.5f, 3.5f, w - 3.5f, bar, 8),
         Vertical(3, Lighter(fr.C(2, 0xb8332a), 0.25f), bar, Darker(fr.C(2, 0xb8332a), 0.2f)));
    DrawWord(fr.r, fr.glyphs, title, w / 2, bar / 2 + 2, int(bar * 0.52f), Rgb(0xffffff),
             Rgb(0xffe9a8), Rgb(0x5a1010), w - 20, 1.5f);
}

void LevelTable(Frame& fr) {
    // The level explanation drawn into its box: level, title and what it unlocks.
    static const char* const kRows[10][2] = {
        {"Lv.01", U8(u8"初入牌场")},           {"Lv.02", U8(u8"解锁签到功能")},
        {"Lv.03", U8(u8"解锁理牌功能")},       {"Lv.04", U8(u8"解锁出牌动画")},
        {"Lv.05", U8(u8"胜利多得1点经验")},    {"Lv.06", U8(u8"签到银子+50%")},
        {"Lv.07", U8(u8"任务银子+50%")},       {"Lv.08", U8(u8"失败少扣1点经验")},
        {"Lv.09", U8(u8"解锁第四个日常任务")}, {"Lv.10", U8(u8"签到任务银子+100%")},
    };
    PanelBody(fr, fr.row.text);
    const float top = 44, step = (fr.h - top - 60) / 10.0f;
    for (int i = 0; i < 10; ++i) {
        const float y = top + step * (i + 0.5f);
        if (i % 2 == 0)
            Fill(fr.r, RoundRect(16, y - step / 2, fr.w - 16.0f, y + step / 2, 3),
                 Rgb(0xe8c98a, 0.35f));
        TextLook look;
        look.fill = Solid(Rgb(0xa8321e));
        DrawText(fr.r, fr.glyphs, kRows[i][0], Hei(14), 56, y, look);
        look.fill = Solid(Rgb(0x6b4423));
        const TextStyle st = Hei(14, false);
        DrawText(fr.r, fr.glyphs, kRows[i][1], st,
                 110 + TextWidth(fr.glyphs, kRows[i][1], st) / 2.0f, y, look);
    }
}

// The dark plate of the board kinds; active adds a gold glow, hover lightens it.
void BoardPlate(Frame& fr, bool active, bool hover) {
    const float w = fr.w, h = fr.h;
    const Colour base = fr.C(0, 0x1b2a3c);
    const Sdf body = RoundRect(2, 2, w - 2, h - 2, std::min(12.0f, h / 3));
    if (active) {
        for (int k = 3; k >= 1; --k)
            Fill(fr.r, Ring(Grow(body, float(k)), 2.0f), Rgb(0xffd24a, 0.22f * (4 - k) / 3));
    }
    const Colour c = hover ? Lighter(base, 0.15f) : base;
    Fill(fr.r, body, Vertical(0, Lighter(c, 0.2f), h, Darker(c, 0.25f)));
    Fill(fr.r, Ring(body, 1.6f), active ? Rgb(0xffd24a) : fr.C(1, 0xc9a24a));
    Fill(fr.r, RoundRect(6, 5, w - 6, h * 0.45f, std::min(9.0f, h / 4)),
         Vertical(5, Rgb(0xffffff, 0.16f), h * 0.45f, Rgb(0xffffff, 0.02f)));
}

void Board(Frame& fr) {
    // Frames: 0 normal, 1 active (a gold glow), 2 hovered (lighter).
    BoardPlate(fr, fr.f == 1 && fr.n == 3, fr.f == 2 || (fr.n == 2 && fr.f == 1));
    PanelItems(fr, Split(fr.row.text, ';'));
}

void Choice(Frame& fr) {
    // The text's first field names each frame's look, a letter a frame: n normal, h hovered,
    // a active (a picked amount, the current tab); the other fields are items as in panel.
    std::vector<std::string> parts = Split(fr.row.text, ';');
    const std::string looks = parts.empty() ? std::string() : parts[0];
    const char look = size_t(fr.f) < looks.size() ? looks[size_t(fr.f)] : 'n';
    BoardPlate(fr, look == 'a', look == 'h');
    if (!parts.empty()) parts.erase(parts.begin());
    PanelItems(fr, parts);
}

void Badge(Frame& fr) {
    // Numbered badges whose colour climbs from the first colour to the second over the frames.
    const std::vector<std::string> t = Tokens(fr.row.text);
    const float w = fr.w, h = fr.h, cx = w / 2, cy = h / 2, rr = std::min(w, h) / 2 - 1;
    const Colour c = Mix(fr.C(0, 0x3f9f5a), fr.C(1, 0xd8302a), fr.T());
    if (fr.f >= 7 && fr.n >= 10) Fill(fr.r, StarShape(cx, cy, rr + 1, rr * 0.72f), Rgb(0xffd24a));
    Fill(fr.r, Circle(cx, cy, rr * (fr.f >= 7 && fr.n >= 10 ? 0.8f : 1.0f)), Darker(c, 0.45f));
    const float ir = rr * (fr.f >= 7 && fr.n >= 10 ? 0.8f : 1.0f) - 1.2f;
    Fill(fr.r, Circle(cx, cy, ir),
         Radial(cx - ir / 3, cy - ir / 3, ir * 1.6f, Lighter(c, 0.45f), c));
    if (t.empty()) return;
    DrawWord(fr.r, fr.glyphs, t[fr.f % t.size()], cx, cy + 0.5f, std::max(7, int(ir * 1.25f)),
             Rgb(0xffffff), Rgb(0xffeeb0), Darker(c, 0.6f), ir * 1.9f, ir > 10 ? 1.5f : 1.0f);
}

void Bar(Frame& fr) {
    const Sdf bar = RoundRect(0.5f, 0.5f, fr.w - 0.5f, fr.h - 0.5f, fr.h / 2.0f);
    if (fr.n == 2 && fr.f == 0) {
        // A seek bar's groove, the fill in its second frame.
        Fill(fr.r, bar, Rgb(0x000000, 0.55f));
        Fill(fr.r, Ring(bar, 1.0f), Darker(fr.C(0, 0x3fbf4a), 0.3f));
        return;
    }
    Fill(fr.r, bar, Darker(fr.C(0, 0x3fbf4a), 0.4f));
    Fill(fr.r, Grow(bar, -1.0f),
         Vertical(0, Lighter(fr.C(0, 0x3fbf4a), 0.45f), float(fr.h), fr.C(0, 0x3fbf4a)));
    Fill(fr.r, RoundRect(2, 1.5f, fr.w - 2.0f, fr.h * 0.45f, fr.h / 4.0f), Rgb(0xffffff, 0.3f));
}

void Pattern(Frame& fr) {
    // The felt of the table: a lit centre, darker edges and a faint woven lattice. Drawn pixel
    // by pixel, the picture being large.
    const Colour centre = fr.C(0, 0x2f8a52), edge = fr.C(1, 0x0f3f26);
    const float cx = fr.w / 2.0f, cy = fr.h / 2.0f, reach = std::hypot(cx, cy);
    for (int y = 0; y < fr.h; ++y)
        for (int x = 0; x < fr.w; ++x) {
            const float d = std::hypot(x - cx, (y - cy) * 1.3f) / reach;
            Colour c = Mix(centre, edge, std::clamp(d * d * 1.25f, 0.0f, 1.0f));
            const int u = (x + y) % 12, v = (x - y + 12000) % 12;
            if (u == 0 || v == 0) c = Lighter(c, 0.035f);
            fr.r.Set(x, y, c);
        }
}

void Weave(Frame& fr) {
    // Threads of a woven lattice, faint, on a clear ground: laid over the table cloth, which
    // shows through with whatever is painted on it.
    const Colour thread = Rgb(fr.row.Colour(0, 0xffffff), 0.06f);
    for (int y = 0; y < fr.h; ++y)
        for (int x = 0; x < fr.w; ++x)
            if ((x + y) % 24 == 0 || (x - y + 24 * fr.h) % 24 == 0) fr.r.Blend(x, y, thread, 1.0f);
}

void Logo(Frame& fr) {
    const float w = fr.w, h = fr.h;
    // Three fanned cards at the left, the name in gold beside them.
    for (int k = 0; k < 3; ++k) {
        const float cx = h * 0.42f + k * h * 0.16f, cy = h * 0.52f;
        const Sdf card = RoundRect(cx - h * 0.2f, cy - h * 0.28f, cx + h * 0.2f, cy + h * 0.28f, 4);
        Fill(fr.r, Grow(card, 1.2f), Rgb(0x5a3a10));
        Fill(fr.r, card, k == 2 ? Rgb(0xffffff) : Mix(Rgb(0x1f4e9c), Rgb(0xffffff), 0.1f * k));
        if (k == 2) Fill(fr.r, SuitShape(2, cx, cy, h * 0.13f), SuitColour(2));
    }
    DrawWord(fr.r, fr.glyphs, fr.row.text, w * 0.62f, h * 0.5f, int(h * 0.62f), Rgb(0xfff2a8),
             Rgb(0xe09a20), Rgb(0x7a1410), w * 0.66f, 3.0f);
}

// Silver coin and experience star icons, with the text (a sign or a word) after them.
void IconWithText(Frame& fr, bool star) {
    const float s = fr.h, cx = s / 2, cy = fr.h / 2.0f, rr = s / 2 - 1;
    if (star) {
        Fill(fr.r, StarShape(cx, cy + 0.5f, rr + 0.5f, rr * 0.48f), Rgb(0x27408a));
        Fill(fr.r, StarShape(cx, cy + 0.5f, rr - 0.8f, rr * 0.42f),
             Radial(cx, cy - rr / 3, rr * 1.4f, Rgb(0xbfe8ff), Rgb(0x3f7fe0)));
    } else {
        Fill(fr.r, Circle(cx, cy, rr), Rgb(0x6a6e78));
        Fill(fr.r, Circle(cx, cy, rr - 1.2f),
             Radial(cx - rr / 3, cy - rr / 3, rr * 1.7f, Rgb(0xffffff), Rgb(0xa8b0bc)));
        Fill(fr.r, Ring(Circle(cx, cy, rr * 0.62f), 1.0f), Rgb(0x7a808a));
        DrawWord(fr.r, fr.glyphs, U8(u8"银"), cx, cy, std::max(6, int(rr * 1.0f)), Rgb(0x5a606a),
                 Rgb(0x3a3f48), Rgb(0xffffff, 0), rr * 1.3f, 0);  // 银
    }
    if (fr.row.text.empty() || fr.w <= fr.h) return;
    const float room = fr.w - s;
    DrawWord(fr.r, fr.glyphs, fr.row.text, s + room / 2, cy, int(fr.h * 0.8f), fr.C(0, 0xfff3a0),
             fr.C(1, 0xf0a020), fr.C(2, 0x6a1c00), room, 1.5f);
}

void Bubble(Frame& fr) {
    // Speech bubble; the tail points down (0), up to the left (1), down to the right (2) or
    // down on the left (3). The client writes into a 160-pixel-wide area 12 pixels in from
    // the left, 20 pixels down (45 in frame 1, whose tail takes the top): the bodies leave
    // room around it.
    const float w = fr.w, h = fr.h, t = 24;
    Sdf body, tail;
    switch (fr.f % 4) {
        case 0:
            body = RoundRect(2, 4, w - 2, h - t, 14);
            tail = Polygon({{w / 2 - 14, h - t - 2}, {w / 2 + 8, h - t - 2}, {w / 2 - 8, h - 3}});
            break;
        case 1:
            body = RoundRect(2, t + 4, w - 2, h - 2, 14);
            tail = Polygon({{16, t + 6}, {40, t + 6}, {3, 3}});
            break;
        case 2:
            body = RoundRect(2, 4, w - 2, h - t, 14);
            tail = Polygon({{w - 40, h - t - 2}, {w - 16, h - t - 2}, {w - 3, h - 3}});
            break;
        default:
            body = RoundRect(2, 4, w - 2, h - t, 14);
            tail = Polygon({{22, h - t - 2}, {44, h - t - 2}, {10, h - 3}});
            break;
    }
    const Sdf all = Union(body, tail);
    Fill(fr.r, Grow(all, 1.5f), Rgb(0x3a2a12, 0.85f));
    Fill(fr.r, all, Vertical(0, Rgb(0xfffdf4), h, Rgb(0xfbeec8)));
}

// Faces: the expression is the row's text (smile, laugh, cry, sorry, doubt, money, rich, play,
// win, bye); the last frame blinks.
void Emoticon(Frame& fr) {
    const float s = std::min(fr.w, fr.h), cx = fr.w / 2.0f, cy = fr.h / 2.0f, rr = s / 2 - 2;
    const std::string& e = fr.row.text;
    Fill(fr.r, Circle(cx, cy, rr), Rgb(0xa86a10));
    Fill(fr.r, Circle(cx, cy, rr - 1.2f),
         Radial(cx - rr / 3, cy - rr / 2, rr * 1.8f, Rgb(0xfff27a), Rgb(0xf5b020)));
    const bool blink = fr.n > 1 && fr.f == fr.n - 1;
    const float ex = rr * 0.36f, ey = cy - rr * 0.18f;
    const Colour ink = Rgb(0x4a2a08);
    for (int side = -1; side <= 1; side += 2) {
        const float x = cx + side * ex;
        if (blink || e == "laugh" || e == "win")
            Fill(fr.r, Ring(Ellipse(x, ey + rr * 0.06f, rr * 0.14f, rr * 0.1f), 1.4f), ink);
        else if (e == "money")
            DrawWord(fr.r, fr.glyphs, "$", x, ey, int(rr * 0.5f), Rgb(0x1f8f3a), Rgb(0x1f8f3a),
                     Rgb(0xffffff), rr, 0.8f);
        else
            Fill(fr.r, Ellipse(x, ey, rr * 0.09f, rr * 0.14f), ink);
    }
    const float my = cy + rr * 0.38f;
    if (e == "cry" || e == "sorry") {
        Fill(fr.r, Ring(Ellipse(cx, my + rr * 0.12f, rr * 0.3f, rr * 0.16f), 1.6f), ink);
        Fill(fr.r, RoundRect(cx - rr * 0.5f, my + rr * 0.12f, cx + rr * 0.5f, my + rr * 0.4f, 1),
             Rgb(0, 0));
        if (e == "cry")
            for (int side = -1; side <= 1; side += 2)
                Fill(
                    fr.r,
                    Ellipse(cx + side * ex, ey + rr * 0.35f + fr.f % 2 * 2, rr * 0.08f, rr * 0.16f),
                    Rgb(0x3fa0ff, 0.9f));
    } else if (e == "doubt") {
        Fill(fr.r, Ellipse(cx, my, rr * 0.12f, rr * 0.08f), ink);
        DrawWord(fr.r, fr.glyphs, "?", cx + rr * 0.75f, cy - rr * 0.7f, int(rr * 0.7f),
                 Rgb(0xd02020), Rgb(0xa01010), Rgb(0xffffff), rr, 1.0f);
    } else {
        const bool open = e == "laugh" || e == "win" || e == "play";
        const Sdf smile = Subtract(Ellipse(cx, my - rr * 0.08f, rr * 0.42f, rr * 0.3f),
                                   Ellipse(cx, my - rr * 0.22f, rr * 0.46f, rr * 0.26f));
        Fill(fr.r, smile, open ? Rgb(0xb8322a) : ink);
    }
    if (e == "rich" || e == "win")
        Fill(fr.r,
             Polygon({{cx - rr * 0.5f, cy - rr * 0.78f},
                      {cx - rr * 0.5f, cy - rr * 1.05f},
                      {cx - rr * 0.2f, cy - rr * 0.88f},
                      {cx, cy - rr * 1.1f},
                      {cx + rr * 0.2f, cy - rr * 0.88f},
                      {cx + rr * 0.5f, cy - rr * 1.05f},
                      {cx + rr * 0.5f, cy - rr * 0.78f}}),
             Rgb(0xffd24a));
    for (int side = -1; side <= 1; side += 2)
        Fill(fr.r, Ellipse(cx + side * rr * 0.58f, cy + rr * 0.22f, rr * 0.14f, rr * 0.08f),
             Rgb(0xff6a5a, 0.45f));
}

// A character: skin, hair and clothes colours; text "f" draws long hair and a skirt.
void Figure(Raster& r, const ManifestRow& row) {
    const Colour skin = Rgb(row.Colour(0, 0xf7d2b0)), hair = Rgb(row.Colour(1, 0x3a2a1a));
    const Colour cloth = Rgb(row.Colour(2, 0x2f6fbf)), trousers = Rgb(row.Colour(3, 0x2a3040));
    const bool female = row.text == "f";
    const float cx = 67.5f;
    // Legs, body, arms, head, hair.
    if (female) {
        Fill(r, Polygon({{cx - 24, 150}, {cx + 24, 150}, {cx + 36, 215}, {cx - 36, 215}}),
             Darker(cloth, 0.15f));
        Fill(
            r,
            Union(RoundRect(cx - 20, 210, cx - 8, 262, 5), RoundRect(cx + 8, 210, cx + 20, 262, 5)),
            skin);
    } else {
        Fill(
            r,
            Union(RoundRect(cx - 24, 150, cx - 3, 258, 6), RoundRect(cx + 3, 150, cx + 24, 258, 6)),
            trousers);
    }
    Fill(r, Union(RoundRect(cx - 30, 258, cx - 2, 268, 4), RoundRect(cx + 2, 258, cx + 30, 268, 4)),
         Rgb(0x2a1a10));
    Fill(r, RoundRect(cx - 30, 82, cx + 30, 160, 16),
         Vertical(82, Lighter(cloth, 0.2f), 160, Darker(cloth, 0.15f)));
    Fill(r, Union(RoundRect(cx - 44, 88, cx - 28, 150, 8), RoundRect(cx + 28, 88, cx + 44, 150, 8)),
         cloth);
    Fill(r, Union(Circle(cx - 36, 154, 8), Circle(cx + 36, 154, 8)), skin);
    Fill(r, RoundRect(cx - 8, 66, cx + 8, 88, 4), Darker(skin, 0.08f));
    if (female) Fill(r, RoundRect(cx - 34, 24, cx + 34, 104, 26), hair);
    Fill(r, Ellipse(cx, 48, 28, 32),
         Radial(cx - 8, 38, 40, Lighter(skin, 0.1f), Darker(skin, 0.08f)));
    Fill(r, Subtract(Ellipse(cx, 36, 31, 26), Ellipse(cx + 4, 54, 30, 22)), hair);
    for (int side = -1; side <= 1; side += 2) {
        Fill(r, Ellipse(cx + side * 11, 50, 3.2f, 4.2f), Rgb(0x2a1a10));
        Fill(r, Circle(cx + side * 10, 48.5f, 1.2f), Rgb(0xffffff));
        Fill(r, Ellipse(cx + side * 17, 60, 5, 3), Rgb(0xff8a7a, 0.45f));
    }
    Fill(r, Subtract(Ellipse(cx, 62, 9, 6), Ellipse(cx, 58, 11, 6)), Rgb(0xb8322a));
}

void Character(Frame& fr) {
    Raster full(135, 270);
    Figure(full, fr.row);
    if (fr.h >= 200) {
        fr.r.DrawScaled(full, fr.w / 2.0f, fr.h / 2.0f, std::min(fr.w / 135.0f, fr.h / 270.0f));
        return;
    }
    // Small portraits: head and shoulders in a round frame.
    const float cx = fr.w / 2.0f, cy = fr.h / 2.0f, rr = fr.w / 2.0f - 0.5f;
    Fill(fr.r, Circle(cx, cy, rr), Rgb(0xffffff));
    Fill(fr.r, Circle(cx, cy, rr - 1.2f), Vertical(0, Rgb(0xbfe0ff), float(fr.h), Rgb(0x7fb0e0)));
    Raster head(135, 135);
    head.Draw(full, 0, 0);
    Raster portrait(fr.w, fr.h);
    portrait.DrawScaled(head, cx, cy + fr.h * 0.08f, fr.w / 120.0f);
    // Only what lies inside the round frame.
    for (int y = 0; y < fr.h; ++y)
        for (int x = 0; x < fr.w; ++x) {
            const float cover =
                std::clamp(rr - 1.2f + 0.5f - std::hypot(x + 0.5f - cx, y + 0.5f - cy), 0.0f, 1.0f);
            const Colour p = portrait.At(x, y);
            if (p.a > 0 && cover > 0)
                fr.r.Blend(x, y, {p.r / p.a, p.g / p.a, p.b / p.a, p.a}, cover);
        }
}

void Icon(Frame& fr) {
    const float w = fr.w, h = fr.h;
    const Sdf tile = RoundRect(2, 2, w - 2, h - 2, w * 0.2f);
    Fill(fr.r, tile, Rgb(0x0f3f26));
    Fill(fr.r, Grow(tile, -2.0f), Radial(w / 2, h * 0.4f, w * 0.75f, Rgb(0x3fa865), Rgb(0x145a32)));
    Raster card = DrawCardFace(fr.glyphs, 12 + 26, 71, 96);  // the ace of hearts
    Raster back(71, 96);
    Frame bf{back, 0, 1, 71, 96, fr.row, fr.glyphs};
    Back(bf);
    fr.r.DrawScaled(back, w * 0.4f, h * 0.5f, w / 150.0f);
    fr.r.DrawScaled(card, w * 0.58f, h * 0.52f, w / 135.0f);
}

void Burst(Frame& fr) {
    const float t = fr.T(), cx = fr.w / 2.0f, cy = fr.h / 2.0f, rr = std::min(fr.w, fr.h) / 2.0f;
    const float grow = 0.35f + 0.65f * std::min(1.0f, t * 1.6f),
                fade = t > 0.7f ? 1 - (t - 0.7f) / 0.3f : 1;
    std::vector<std::pair<float, float>> spikes;
    for (int i = 0; i < 24; ++i) {
        const float a = i * kPi / 12 + t * 0.6f,
                    r = (i % 2 ? 0.55f : 1.0f) * rr * grow * (0.92f + 0.08f * (i % 3));
        spikes.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    Raster fire(fr.w, fr.h);
    Fill(fire, Polygon(spikes), Radial(cx, cy, rr * grow, Rgb(0xfff6b0), Rgb(0xe83a10)));
    Fill(fire, Circle(cx, cy, rr * grow * 0.42f), Rgb(0xffffff, 0.7f));
    fr.r.Draw(fire, 0, 0, false, fade);
    if (!fr.row.text.empty()) {
        Raster word(fr.w, fr.h);
        Word(fr, word, cx, cy, 0.3f);
        fr.r.DrawScaled(word, cx, cy, 0.6f + 0.4f * std::min(1.0f, t * 2.5f));
    }
}

void Plane(Frame& fr) {
    const float w = fr.w, h = fr.h, cy = h / 2;
    const Colour body = fr.C(0, 0xe84a2a);
    Fill(fr.r,
         Polygon({{w * 0.42f, cy}, {w * 0.62f, cy}, {w * 0.5f, h * 0.06f}, {w * 0.4f, h * 0.06f}}),
         Darker(body, 0.15f));
    Fill(fr.r,
         Polygon({{w * 0.42f, cy}, {w * 0.62f, cy}, {w * 0.5f, h * 0.94f}, {w * 0.4f, h * 0.94f}}),
         Darker(body, 0.15f));
    Fill(
        fr.r,
        Polygon({{w * 0.08f, cy}, {w * 0.18f, cy}, {w * 0.12f, h * 0.22f}, {w * 0.06f, h * 0.22f}}),
        Darker(body, 0.25f));
    Fill(fr.r, Ellipse(w * 0.48f, cy, w * 0.42f, h * 0.13f),
         Vertical(cy - h * 0.13f, Lighter(body, 0.35f), cy + h * 0.13f, Darker(body, 0.2f)));
    Fill(fr.r, Ellipse(w * 0.7f, cy - h * 0.04f, w * 0.07f, h * 0.06f), Rgb(0xbfe8ff));
    // The propeller turns: its blade length changes from frame to frame.
    const float blade = h * (0.12f + 0.3f * std::fabs(std::cos(fr.Phase() * kPi)));
    Fill(fr.r, Ellipse(w * 0.92f, cy, w * 0.015f, blade), Rgb(0x303030, 0.75f));
    Fill(fr.r, Circle(w * 0.91f, cy, h * 0.05f), Rgb(0x505050));
}

void Glow(Frame& fr) {
    const float a = 0.35f + 0.65f * (0.5f + 0.5f * std::sin(fr.Phase() * 2 * kPi));
    const Sdf box = RoundRect(5, 5, fr.w - 5.0f, fr.h - 5.0f, std::min(10.0f, fr.h / 3.0f));
    for (int k = 4; k >= 0; --k)
        Fill(fr.r, Ring(Grow(box, float(k)), 1.6f),
             Rgb(fr.row.Colour(0, 0xffe066), a * (5 - k) / 5.0f));
}

void Dot(Frame& fr) {
    const float s = 0.82f + 0.18f * std::sin(fr.Phase() * 2 * kPi);
    const float cx = fr.w / 2.0f, cy = fr.h / 2.0f, rr = std::min(fr.w, fr.h) / 2.0f - 1;
    Fill(fr.r, Circle(cx, cy, rr * s), Rgb(0xffffff));
    Fill(fr.r, Circle(cx, cy, rr * s - 1.2f),
         Radial(cx - 2, cy - 2, rr * 1.5f, Rgb(0xff7a6a), Rgb(0xd01010)));
    DrawWord(fr.r, fr.glyphs, "!", cx, cy, std::max(6, int(rr * 1.3f * s)), Rgb(0xffffff),
             Rgb(0xffffff), Rgb(0, 0), rr * 2, 0);
}

void Suits(Frame& fr) {
    Fill(fr.r, SuitShape(fr.f % 4, fr.w / 2.0f, fr.h / 2.0f, std::min(fr.w, fr.h) / 2.0f - 1),
         SuitColour(fr.f % 4));
}

void Template(Frame& fr) {
    // A dialog's nine-part template: frame 0 the border, a title bar on top and a clear middle
    // (alpha 0, where the dialog's frame cutter looks for it); frame 1 the fill.
    const float w = fr.w, h = fr.h;
    if (fr.f == 1) {
        Fill(fr.r, RoundRect(0, 0, w, h, 0),
             Vertical(0, Lighter(fr.C(0, 0xf4f8ee), 0.3f), h, fr.C(0, 0xf4f8ee)));
        return;
    }
    const float bar = std::min(26.0f, h / 3), side = std::min(6.0f, w / 6);
    const Sdf body = RoundRect(0.5f, 0.5f, w - 0.5f, h - 0.5f, 6);
    const Sdf middle = RoundRect(side, bar, w - side, h - side, 0);
    Fill(fr.r, Subtract(body, middle), fr.C(1, 0x3f7a5a));
    Fill(fr.r, Subtract(RoundRect(2, 2, w - 2, bar, 5), middle),
         Vertical(2, Lighter(fr.C(2, 0x4f9a6e), 0.25f), bar, Darker(fr.C(2, 0x4f9a6e), 0.1f)));
    Fill(fr.r, Subtract(Ring(Grow(middle, 1.0f), 1.0f), middle), Rgb(0xffffff, 0.5f));
}

void Arrow(Frame& fr) {
    // A slim arrow plate; text "left" or "right"; frames normal and hovered (lighter).
    const float w = fr.w, h = fr.h, cx = w / 2, cy = h / 2;
    const Colour base = fr.f == 1 ? Lighter(fr.C(0, 0x2f6f4f), 0.3f) : fr.C(0, 0x2f6f4f);
    Fill(fr.r, RoundRect(0.5f, 0.5f, w - 0.5f, h - 0.5f, std::min(3.0f, w / 2)),
         Vertical(0, Lighter(base, 0.2f), h, Darker(base, 0.2f)));
    const float a = std::max(1.5f, w / 2 - 1), s = fr.row.text == "left" ? -1.0f : 1.0f;
    Fill(fr.r,
         Polygon({{cx - s * a, cy - a * 1.6f}, {cx + s * a, cy}, {cx - s * a, cy + a * 1.6f}}),
         fr.C(1, 0xffe9a8));
}

void Field(Frame& fr) {
    // An input field: a light well with a darker inset rim.
    const float w = fr.w, h = fr.h;
    const Sdf box = RoundRect(0.5f, 0.5f, w - 0.5f, h - 0.5f, 3);
    Fill(fr.r, box, fr.C(1, 0x6f8f7a));
    Fill(fr.r, Grow(box, -1.0f),
         Vertical(0, Darker(fr.C(0, 0xdcf0e6), 0.12f), h, fr.C(0, 0xdcf0e6)));
}

void Scroll(Frame& fr) {
    // A part of a scroll bar, by the text's first word: "track" (a groove), "thumb" (frames
    // normal, hover, pressed), "grip" (ridges for the thumb's middle, across the longer side),
    // "left" / "right" / "up" / "down" (arrow buttons, frames normal, hover, pressed, disabled).
    const float w = fr.w, h = fr.h, cx = w / 2, cy = h / 2;
    const std::string part = fr.row.text.substr(0, fr.row.text.find(' '));
    const Colour base = fr.C(0, 0x7a8a9a);
    if (part == "track") {
        const Sdf groove = RoundRect(0.5f, 0.5f, w - 0.5f, h - 0.5f, std::min(w, h) / 2);
        Fill(fr.r, groove, Darker(base, 0.35f));
        Fill(fr.r, Grow(groove, -1.0f), Vertical(0, Darker(base, 0.15f), h, Lighter(base, 0.35f)));
        return;
    }
    if (part == "grip") {
        const bool across = h > w;  // a vertical bar's grip: the ridges run across it
        for (int k = -1; k <= 1; ++k) {
            const float c = (across ? cy : cx) + k * 3.0f;
            if (across) {
                Fill(fr.r, RoundRect(1, c - 1, w - 1, c, 0.5f), Darker(base, 0.4f));
                Fill(fr.r, RoundRect(1, c, w - 1, c + 1, 0.5f), Rgb(0xffffff, 0.7f));
            } else {
                Fill(fr.r, RoundRect(c - 1, 1, c, h - 1, 0.5f), Darker(base, 0.4f));
                Fill(fr.r, RoundRect(c, 1, c + 1, h - 1, 0.5f), Rgb(0xffffff, 0.7f));
            }
        }
        return;
    }
    const bool disabled = fr.f == 3;
    Colour body = fr.f == 1 ? Lighter(base, 0.25f) : fr.f == 2 ? Darker(base, 0.2f) : base;
    if (disabled) body = Mix(base, Rgb(0xb0b0b0), 0.7f);
    DrawGlossyBody(fr.r, 0.5f, 0.5f, w - 0.5f, h - 0.5f, std::min(w, h) / 2 - 0.5f, body);
    const bool across = part == "up" || part == "down";
    if (part != "left" && part != "right" && !across) return;
    const float a = std::min(w, h) * 0.22f, s = part == "left" || part == "up" ? -1.0f : 1.0f;
    const float shift = fr.f == 2 ? 0.5f : 0.0f;
    // The arrow along the bar: its tip at s * a from the centre, its base 1.3 a to each side.
    auto at = [&](float along, float side) {
        return across ? std::pair{cx + side + shift, cy + along + shift}
                      : std::pair{cx + along + shift, cy + side + shift};
    };
    Fill(fr.r, Polygon({at(-s * a, -a * 1.3f), at(s * a, 0), at(-s * a, a * 1.3f)}),
         disabled ? Rgb(0xe8e8e8) : fr.C(1, 0xffffff));
}

void Tile(Frame& fr) {
    // An activity icon: a glossy tile with its name in outlined letters.
    const float w = fr.w, h = fr.h;
    const Colour base = fr.C(0, 0x2f8f4e);
    DrawGlossyBody(fr.r, 1, 1, w - 1, h - 1, std::min(w, h) * 0.22f, base, 0.32f);
    DrawWord(fr.r, fr.glyphs, fr.row.text, w / 2, h / 2 + 0.5f, std::max(8, int(h * 0.36f)),
             Rgb(0xffffff), Rgb(0xfff0b8), Darker(base, 0.55f), w - 6, 1.5f);
}

void Band(Frame& fr) {
    // A flat band from the first colour at the top to the second at the bottom, lit along its
    // top edge and shaded along its bottom one (headers stretched to any width, thin rules).
    // Frame n takes the colours 2n and 2n + 1 when the row gives them (list rows: hovered,
    // odd, even), else the first pair.
    const float w = fr.w, h = fr.h;
    const size_t pair = fr.row.colours.size() >= size_t(2 * fr.f + 2) ? size_t(2 * fr.f) : 0;
    const Colour top = fr.C(pair, 0xf4e6c0), bottom = fr.C(pair + 1, 0xd8bf86);
    Fill(fr.r, RoundRect(0, 0, w, h, 0), Vertical(0, top, h, bottom));
    if (h < 4) return;
    Fill(fr.r, RoundRect(0, 0, w, 1, 0), Lighter(top, 0.5f));
    Fill(fr.r, RoundRect(0, h - 1, w, h, 0), Darker(bottom, 0.3f));
}

const std::map<std::string, std::function<void(Frame&)>>& Kinds() {
    static const std::map<std::string, std::function<void(Frame&)>> kinds = {
        {"back", Back},
        {"check", Check},
        {"glyph", Glyph},
        {"word", StaticOrPulse},
        {"pop", Pop},
        {"blink", Blink},
        {"dots", Dots},
        {"panel", Panel},
        {"leveltable", LevelTable},
        {"sheet", Sheet},
        {"board", Board},
        {"choice", Choice},
        {"badge", Badge},
        {"bar", Bar},
        {"pattern", Pattern},
        {"weave", Weave},
        {"logo", Logo},
        {"coin", [](Frame& f) { IconWithText(f, false); }},
        {"star", [](Frame& f) { IconWithText(f, true); }},
        {"bubble", Bubble},
        {"emoticon", Emoticon},
        {"character", Character},
        {"icon", Icon},
        {"burst", Burst},
        {"plane", Plane},
        {"glow", Glow},
        {"dot", Dot},
        {"suits", Suits},
        {"template", Template},
        {"arrow", Arrow},
        {"field", Field},
        {"scroll", Scroll},
        {"tile", Tile},
        {"band", Band},
    };
    return kinds;
}

}  // namespace

bool DrawOtherKind(plat::GlyphSource& glyphs, const ManifestRow& row, Raster& out,
                   std::string& error) {
    const auto& kinds = Kinds();
    const auto it = kinds.find(row.kind);
    if (it == kinds.end()) {
        error = "the kind '" + row.kind + "' draws no picture";
        return false;
    }
    out = Raster(row.width * row.frames, row.height);
    for (int f = 0; f < row.frames; ++f) {
        Raster frame(row.width, row.height);
        Frame fr{frame, f, row.frames, row.width, row.height, row, glyphs};
        it->second(fr);
        out.Draw(frame, f * row.width, 0);
    }
    return true;
}

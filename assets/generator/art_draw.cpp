// Cards, buttons and digits, and the dispatch of every drawing kind.
#include "assets/generator/art_draw.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "assets/generator/art_draw_kinds.h"
#include "assets/generator/art_shapes.h"

namespace {

// Indexed by card % 13, so 0 is the 2, 9 to 11 are J, Q and K, and 12 is the ace. The rank tests
// further down rely on this order.
const char* const kRankText[13] = {"2", "3",  "4", "5", "6", "7", "8",
                                   "9", "10", "J", "Q", "K", "A"};

// Pip places of the number cards in the pip box: column (0 left, 1 middle, 2 right) and row
// (0 top .. 1 bottom); pips below the middle stand upside down.
struct Pip {
    int col;
    float row;
};
// Returns a reference to a table built once on the first call. Only counts 2 to 10 have an entry;
// at() throws for another count, so court cards and aces must not come here.
const std::vector<Pip>& PipLayout(int count) {
    static const std::map<int, std::vector<Pip>> layouts = {
        {2, {{1, 0}, {1, 1}}},
        {3, {{1, 0}, {1, 0.5f}, {1, 1}}},
        {4, {{0, 0}, {2, 0}, {0, 1}, {2, 1}}},
        {5, {{0, 0}, {2, 0}, {1, 0.5f}, {0, 1}, {2, 1}}},
        {6, {{0, 0}, {2, 0}, {0, 0.5f}, {2, 0.5f}, {0, 1}, {2, 1}}},
        {7, {{0, 0}, {2, 0}, {1, 0.25f}, {0, 0.5f}, {2, 0.5f}, {0, 1}, {2, 1}}},
        {8, {{0, 0}, {2, 0}, {1, 0.25f}, {0, 0.5f}, {2, 0.5f}, {1, 0.75f}, {0, 1}, {2, 1}}},
        {9,
         {{0, 0},
          {2, 0},
          {0, 1 / 3.0f},
          {2, 1 / 3.0f},
          {1, 0.5f},
          {0, 2 / 3.0f},
          {2, 2 / 3.0f},
          {0, 1},
          {2, 1}}},
        {10,
         {{0, 0},
          {2, 0},
          {1, 1 / 6.0f},
          {0, 1 / 3.0f},
          {2, 1 / 3.0f},
          {0, 2 / 3.0f},
          {2, 2 / 3.0f},
          {1, 5 / 6.0f},
          {0, 1},
          {2, 1}}},
    };
    return layouts.at(count);
}

// The card is filled twice: first the whole shape in grey, then the shape shrunk by one pixel in
// near-white. The grey left uncovered forms the outline, so the order matters.
void DrawCardBody(Raster& r, int w, int h, float s) {
    const Sdf body = RoundRect(0.5f, 0.5f, w - 0.5f, h - 0.5f, 5.0f * s);
    Fill(r, body, Rgb(0x7c7f86));
    Fill(r, Grow(body, -1.0f), Vertical(0, Rgb(0xffffff), float(h), Rgb(0xf1ede3)));
}

// The rank and small suit of the top-left corner; the bottom-right one is the same turned.
void DrawCorner(Raster& r, plat::GlyphSource& glyphs, int card, float sx, float sy) {
    // For the jokers card / 13 gives 4, which is no suit. The suit is therefore looked up only on
    // the non-joker side of the choice below, and the joker branch returns before a suit is drawn.
    const bool joker = card >= 52;
    const int suit = card / 13;
    const Colour ink = joker ? (card == 53 ? Rgb(0xd0161c) : Rgb(0x16181e)) : SuitColour(suit);
    const float cx = 8.5f * sx;
    if (joker) {
        // "JOKER" down the corner, letters stacked.
        const char* letters[5] = {"J", "O", "K", "E", "R"};
        // Letter centres start at 8 and step by 8.6 in units of a 96-high card, so the fifth
        // stands at 42.4. The size never drops below 6, even on tiny cards.
        TextStyle st = Hei(std::max(6, int(std::lround(8.5f * sy))));
        for (int i = 0; i < 5; ++i) {
            TextLook look;
            look.fill = Solid(ink);
            DrawText(r, glyphs, letters[i], st, cx, (8.0f + i * 8.6f) * sy, look);
        }
        return;
    }
    const std::string rank = kRankText[card % 13];
    TextStyle st = Hei(std::max(8, int(std::lround(15.0f * sy))));
    // "10" is the only rank of two characters; it is narrowed and its letters are pulled together
    // to stay in the corner column that the single characters use.
    if (rank == "10") {
        st.squeeze = 0.72f;
        st.spacing = -1;
    }
    TextLook look;
    look.fill = Solid(ink);
    DrawText(r, glyphs, rank, st, cx + (rank == "10" ? 0.5f : 0.0f), 10.0f * sy, look);
    Fill(r, SuitShape(suit, cx, 24.5f * sy, 5.2f * sx), Solid(ink));
}

// Expects a jack, queen or king only: the last branch treats whatever is not a queen or king as a
// jack.
void DrawCourt(Raster& r, plat::GlyphSource& glyphs, int card, int w, int h, float sx, float sy) {
    const int suit = card / 13;
    const Colour ink = SuitColour(suit);
    const float x0 = 16.5f * sx, y0 = 11.5f * sy, x1 = w - 16.5f * sx, y1 = h - 11.5f * sy;
    // A tinted frame with a double line, the letter large, the suit under it.
    const Sdf frame = RoundRect(x0, y0, x1, y1, 3.0f * sx);
    Fill(r, frame,
         Vertical(y0, Mix(Rgb(0xfff8e6), ink, 0.06f), y1, Mix(Rgb(0xf6e7c4), ink, 0.12f)));
    Fill(r, Ring(frame, 1.2f), Solid(ink));
    Fill(r, Ring(Grow(frame, -2.6f * sx), 0.6f), Solid(Rgb(0xc9a23a)));
    const std::string letter = kRankText[card % 13];
    TextStyle st = Hei(int(std::lround(30.0f * sy)));
    TextLook look;
    // The gradient spans the letter rather than the card. At 96 high it runs from 11.5 to 51.5,
    // while the letter is centred at 38.4.
    look.fill = Vertical(y0, Lighter(ink, 0.15f), y0 + 40 * sy, Darker(ink, 0.25f));
    look.outline = std::max(1.0f, 1.2f * sx);
    look.outlineColour = Rgb(0xf3d27a);
    DrawText(r, glyphs, letter, st, w / 2.0f, h * 0.40f, look);
    Fill(r, SuitShape(suit, w / 2.0f, h * 0.69f, 8.5f * sx), Solid(ink));
    // A small crown over the king and the queen, a halberd point over the jack.
    const float cy = y0 + 6.0f * sy, cx = w / 2.0f;
    const Colour gold = Rgb(0xd8a428);
    // 10 is the queen and 11 the king; the jack (9) takes the other branch.
    if (card % 13 == 11 || card % 13 == 10) {
        const float cw = 7.0f * sx;
        Fill(r,
             Polygon({{cx - cw, cy + 3 * sy},
                      {cx - cw, cy - 2 * sy},
                      {cx - cw / 2, cy + 0.5f * sy},
                      {cx, cy - 3.5f * sy},
                      {cx + cw / 2, cy + 0.5f * sy},
                      {cx + cw, cy - 2 * sy},
                      {cx + cw, cy + 3 * sy}}),
             gold);
    } else {
        Fill(r,
             Polygon({{cx, cy - 3.5f * sy},
                      {cx + 3 * sx, cy + 2.5f * sy},
                      {cx - 3 * sx, cy + 2.5f * sy}}),
             gold);
    }
}

void DrawJoker(Raster& r, plat::GlyphSource& glyphs, int card, int w, int h, float sx, float sy) {
    const bool big = card == 53;
    const Colour a = big ? Rgb(0xffd23c) : Rgb(0xe4e8ee), b = big ? Rgb(0xd0161c) : Rgb(0x3a4250);
    const float cx = w / 2.0f + 2 * sx, cy = h * 0.42f;
    // The larger, darker star goes down first, so that its edge remains as a rim around the bright
    // one.
    Fill(r, StarShape(cx, cy, 19.0f * sx, 8.0f * sx), Darker(b, 0.2f));
    Fill(r, StarShape(cx, cy, 17.0f * sx, 7.0f * sx), Radial(cx, cy - 4 * sy, 18 * sx, a, b));
    TextStyle st = Hei(int(std::lround(14.0f * sy)));
    TextLook look;
    look.fill = Solid(big ? Rgb(0xd0161c) : Rgb(0x16181e));
    DrawText(r, glyphs, big ? U8(u8"大王") : U8(u8"小王"), st, cx, h * 0.77f, look);  // 大王 / 小王
}

// Caption colour and body colour of the four button states.
struct State {
    // The sign picks the operation in DrawButtonStrip, and the size is the amount: -0.18 becomes
    // Darker by 0.18.
    float light;  // >0 lighter, <0 darker
    // Pixels by which the top of the body and the caption move down; the bottom edge stays where
    // it is.
    float pressDown;
    bool grey;
};
// Indexed by frame number, so the order must stay normal, hover, pressed, disabled.
const State kStates[4] = {{0, 0, false}, {0.18f, 0, false}, {-0.18f, 1, false}, {0, 0, true}};

// The weights add up to 1, so a neutral grey keeps its brightness in the first step. The half mix
// with a fixed grey then flattens the contrast between light and dark buttons.
Colour Grey(Colour c) {
    const float v = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
    return Mix({v, v, v, c.a}, Rgb(0x9a9a9a), 0.5f);
}

}  // namespace

Raster DrawCardFace(plat::GlyphSource& glyphs, int id, int w, int h) {
    // In C++ the remainder of a negative number is negative, hence the second step: -1 gives -1 +
    // 54 = 53, and 54 gives 0.
    const int card = ((id % 54) + 54) % 54;
    // All measures in the card functions are written for a 71 x 96 card and scaled from there,
    // separately across and down.
    const float sx = w / 71.0f, sy = h / 96.0f;
    Raster r(w, h);
    DrawCardBody(r, w, h, sx);
    // The corner is drawn once on an empty raster of the full card size, then laid on the card
    // twice, as it is and turned. Both corners thus match without a second layout.
    Raster corner(w, h);
    DrawCorner(corner, glyphs, card, sx, sy);
    r.Draw(corner, 0, 0);
    r.Draw(corner, 0, 0, true);
    if (card >= 52) {
        DrawJoker(r, glyphs, card, w, h, sx, sy);
        return r;
    }
    const int suit = card / 13, rank = card % 13;
    const Colour ink = SuitColour(suit);
    if (rank >= 9 && rank <= 11) {
        DrawCourt(r, glyphs, card, w, h, sx, sy);
    } else if (rank == 12) {
        // The ace: one large suit with a faint ring.
        Fill(r, Ring(Circle(w / 2.0f, h / 2.0f, 21.0f * sx), 0.8f), Mix(ink, Rgb(0xffffff), 0.6f));
        Fill(r, SuitShape(suit, w / 2.0f, h / 2.0f, 15.0f * sx), Solid(ink));
    } else {
        // Ranks 0 to 8 become 2 to 10 pips, exactly the range PipLayout covers.
        const int count = rank + 2;
        const float cols[3] = {24.5f * sx, w / 2.0f, w - 24.5f * sx};
        const float top = 19.0f * sy, bottom = h - 19.0f * sy;
        // Nines and tens have four pips in each outer column, so their pips are slightly smaller.
        const float half = (count >= 9 ? 6.0f : 6.8f) * sx;
        for (const Pip& p : PipLayout(count)) {
            // On a 96-high card the pip box runs from 19 to 77, so a row of 1/3 lands at about
            // 38.3. A pip at exactly 0.5 stays upright.
            const float y = top + (bottom - top) * p.row;
            Fill(r, SuitShape(suit, cols[p.col], y, half, p.row > 0.5f), Solid(ink));
        }
    }
    return r;
}

Raster DrawButtonStrip(plat::GlyphSource& glyphs, const ManifestRow& row) {
    const int w = row.width, h = row.height;
    Raster strip(w * row.frames, h);
    const Colour base = Rgb(row.Colour(0, 0x2f8f4e)), ink = Rgb(row.Colour(1, 0xffffff));
    const float radius = std::min(h / 2.0f, 7.0f);
    for (int f = 0; f < row.frames; ++f) {
        // Frames after the fourth repeat the disabled look instead of reading past the table.
        const State& st = kStates[std::min(f, 3)];
        Raster r(w, h);
        // Grey is tested first because the disabled state has light 0 and would otherwise be drawn
        // like the normal one.
        Colour body = st.grey        ? Grey(base)
                      : st.light > 0 ? Lighter(base, st.light)
                                     : Darker(base, -st.light);
        DrawGlossyBody(r, 0.5f, 0.5f + st.pressDown, w - 0.5f, h - 0.5f, radius, body,
                       st.pressDown > 0 ? 0.12f : 0.3f);
        if (!row.text.empty()) {
            const Colour text = st.grey ? Rgb(0xe8e8e8) : ink;
            // A 30-high button gets size 15 and the thicker outline, a 20-high one size 10 and the
            // thinner. The disabled caption has no outline.
            const int size = std::clamp(int(h * 0.52f), 9, 30);
            DrawWord(r, glyphs, row.text, w / 2.0f, h / 2.0f + st.pressDown, size, text,
                     Darker(text, 0.12f), Darker(body, 0.55f), w - 6.0f,
                     st.grey ? 0.0f : (size >= 14 ? 1.5f : 1.0f));
        }
        strip.Draw(r, f * w, 0);
    }
    return strip;
}

Raster DrawDigitStrip(plat::GlyphSource& glyphs, const ManifestRow& row) {
    static const char* const kGlyphs[12] = {"0", "1", "2", "3", "4", "5",
                                            "6", "7", "8", "9", "+", "-"};
    const int w = row.width, h = row.height;
    const Colour top = Rgb(row.Colour(0, 0xffffff)), bottom = Rgb(row.Colour(1, 0xd8d8d8));
    const Colour outline = Rgb(row.Colour(2, 0x202020));
    const std::vector<std::string> custom = Tokens(row.text);
    Raster strip(w * row.frames, h);
    for (int f = 0; f < row.frames; ++f) {
        // Tokens of the row's text replace the standard glyphs from the first frame on. Later
        // frames go by their own position: with three tokens, frame 3 still shows "3". After
        // twelve the standard set starts again.
        const std::string g = f < int(custom.size()) ? custom[f] : kGlyphs[f % 12];
        Raster r(w, h);
        // Digits fill the cell height; a thin outline keeps them crisp on any table colour.
        const float ow = h >= 18 ? 1.5f : 1.0f;
        // Starts larger than the cell and steps down until glyph and outline fit both ways; a
        // 20-high cell starts at 23. Each frame is fitted separately, so a wide glyph may end up
        // smaller than its neighbours. At size 6 it stops, fitting or not.
        TextStyle st = Hei(int(h * 1.18f));
        st.squeeze = 1.0f;
        while (st.size > 6 && (TextWidth(glyphs, g, st) > w - 2 * ow ||
                               RenderText(glyphs, g, st).height > h - 2 * ow))
            --st.size;
        TextLook look;
        look.fill = Vertical(0, top, float(h), bottom);
        look.outline = ow;
        look.outlineColour = outline;
        DrawText(r, glyphs, g, st, w / 2.0f, h / 2.0f, look);
        strip.Draw(r, f * w, 0);
    }
    return strip;
}

bool DrawRow(plat::GlyphSource& glyphs, const ManifestRow& row, Raster& out, std::string& error) {
    if (row.kind == "face") {
        out = Raster(row.width * row.frames, row.height);
        // The frame number serves as the card id, so a row of 54 frames holds the deck in id order
        // and further frames begin it again.
        for (int f = 0; f < row.frames; ++f)
            out.Draw(DrawCardFace(glyphs, f, row.width, row.height), f * row.width, 0);
        return true;
    }
    if (row.kind == "button") {
        out = DrawButtonStrip(glyphs, row);
        return true;
    }
    if (row.kind == "digits") {
        out = DrawDigitStrip(glyphs, row);
        return true;
    }
    // Kinds not handled above are looked up by name there; an unknown one sets the error and
    // leaves out untouched.
    return DrawOtherKind(glyphs, row, out, error);
}

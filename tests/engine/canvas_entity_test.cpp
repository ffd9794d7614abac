// Canvas and picture entities against exact pixels: creation, pixels in and out of the canvas,
// lines, rectangles, borders, pictures drawn, stretched and cut in three, colour key, tint,
// darken, inversion, alpha copy, text through the fake glyphs with the ellipsis rules, the label
// fitting table, resizing, the frame helpers and the record handed to the paint module.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/canvas_entity.h"
#include "engine/engine_messages.h"
#include "engine/game_core.h"
#include "engine/picture_entity.h"
#include "engine/stock_entity_maker.h"
#include "platform/text.h"
#include "tests/engine/blit_fixture.h"
#include "tests/engine/fake_font_fixture.h"

namespace {

using blit_test::Make32;
using blit_test::OwnedPicture;
using blit_test::Px;

constexpr uint32_t kClear = 0;
constexpr uint32_t kMagenta = 0xff00ff;

class Canvas : public FakeFontTest {
protected:
    void Make(int w, int h, uint32_t back = kMagenta) {
        ASSERT_EQ(m_canvas.Create(w, h, back, &m_renderer), RESULT_OK);
        m_canvas.SetFont(12, 400, "宋体");
    }
    uint32_t At(int x, int y) const {
        return m_canvas.GetBits()[y * m_canvas.GetCanvasWidth() + x];
    }
    // The pixels that are not transparent black, as (x, y) pairs.
    std::vector<std::pair<int, int>> Set() const {
        std::vector<std::pair<int, int>> out;
        for (int y = 0; y < m_canvas.GetCanvasHeight(); ++y)
            for (int x = 0; x < m_canvas.GetCanvasWidth(); ++x)
                if (At(x, y) != kClear) out.emplace_back(x, y);
        return out;
    }
    bool Changed() { return m_canvas.GetPicture()->GetRecord()->flags & PICF_CHANGED; }
    void ClearChanged() { m_canvas.GetPicture()->ClearChanged(); }

    CanvasEntity m_canvas;
};

TEST_F(Canvas, CreateMakesTheRecordAndFillsTheBackground) {
    Make(6, 4);
    EXPECT_EQ(Set().size(), 0u);  // the key colour as background: fully transparent
    const PictureRecord* r = m_canvas.GetPicture()->GetRecord();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->serial, 1);
    EXPECT_EQ(r->width, 6);
    EXPECT_EQ(r->height, 4);
    EXPECT_EQ(r->byteSize, 96u);
    EXPECT_EQ(r->colorKey, kMagenta);
    EXPECT_EQ(r->flags & ~uint32_t(PICF_CHANGED), 9u);
    EXPECT_EQ(r->frameCount, 1);
    EXPECT_EQ(r->framesPerRow, 1);
    EXPECT_EQ(reinterpret_cast<uint32_t*>(r->pixels), m_canvas.GetBits());
    PictureView view;
    m_canvas.GetPictureInfo(&view);
    EXPECT_EQ(view.width, 6);
    EXPECT_EQ(view.matte, kMagenta);
    EXPECT_EQ(m_canvas.GetWidth(), 6);
    EXPECT_EQ(m_canvas.GetHeight(), 4);
    EXPECT_EQ(m_canvas.GetType(), 3);
    FontStyle style;
    m_canvas.Create(6, 4, 0x8000, &m_renderer);
    m_canvas.GetFontStyle(&style);
    EXPECT_EQ(style.size, 2);
    EXPECT_EQ(style.weight, 400);
    EXPECT_EQ(style.wrap, 1);
    EXPECT_EQ(style.alpha, 255);
    EXPECT_EQ(At(5, 3), Px(0, 0x80, 0, 255));  // opaque green
    EXPECT_EQ(m_canvas.Create(0, 4, 0, &m_renderer), 0);
    EXPECT_EQ(m_canvas.Create(70000, 4, 0, &m_renderer), 0);
}

TEST_F(Canvas, PixelsInsideAndOutside) {
    Make(4, 3, 0x000000);
    m_canvas.SetPixel(1, 1, kMagenta);
    EXPECT_EQ(m_canvas.GetPixel(1, 1), kMagenta);
    EXPECT_EQ(m_canvas.GetPixelAlpha(1, 1), 0);
    m_canvas.SetPixel(2, 1, 0x123456);
    EXPECT_EQ(m_canvas.GetPixel(2, 1), 0x123456u);
    EXPECT_EQ(At(2, 1), Px(0x12, 0x34, 0x56, 255));
    m_canvas.SetPixelAlpha(2, 1, 0.5);
    EXPECT_EQ(m_canvas.GetPixelAlpha(2, 1), 127);
    // Writes and reads outside the canvas are refused, never reach memory.
    const std::vector<uint32_t> before(m_canvas.GetBits(), m_canvas.GetBits() + 12);
    for (auto [x, y] : {std::pair{-1, 0}, {4, 0}, {0, 3}, {0, -1}, {100000, 100000}}) {
        m_canvas.SetPixel(x, y, 0xffffff);
        m_canvas.SetPixelAlpha(x, y, 0.0);
        EXPECT_EQ(m_canvas.GetPixel(x, y), kMagenta);
        EXPECT_EQ(m_canvas.GetPixelAlpha(x, y), 0);
    }
    EXPECT_EQ(std::vector<uint32_t>(m_canvas.GetBits(), m_canvas.GetBits() + 12), before);
    // A clear reaching past the edges clears only what is inside.
    m_canvas.SetBackColor(0x0000ff);
    m_canvas.ClearRect(-5, -5, 2, 2);
    EXPECT_EQ(At(1, 1), Px(0, 0, 255, 255));
    EXPECT_EQ(At(2, 1), Px(0x12, 0x34, 0x56, 127));
    m_canvas.ClearRect(3, 0, 100, 100);
    EXPECT_EQ(At(3, 2), Px(0, 0, 255, 255));
    m_canvas.ClearRect(2, 2, 2, 9);  // empty
    EXPECT_EQ(At(2, 2), Px(0, 0, 0, 255));
}

TEST_F(Canvas, Lines) {
    struct Case {
        int x1, y1, x2, y2;
        std::vector<std::pair<int, int>> pixels;
    } cases[] = {
        {0,
         0,
         10,
         0,
         {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}, {10, 0}}},
        {0, 4, 0, 0, {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}}},
        // Slanted lines leave their far end out.
        {10,
         5,
         0,
         0,
         {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}, {6, 3}, {7, 3}, {8, 4}, {9, 4}}},
        {0, 0, 2, 4, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},
        {-2, 1, 1, 1, {{0, 1}, {1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2);
        Make(12, 6);
        ClearChanged();
        m_canvas.DrawLine(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(Set(), c.pixels);
        EXPECT_TRUE(Changed());
    }
    EXPECT_EQ(At(0, 1), Px(0, 0, 0, 255));  // the pen: colour 0, opaque
}

TEST_F(Canvas, RectanglesAndBorders) {
    Make(6, 5);
    m_canvas.SetPen(0x0000ff, 1.0);
    EXPECT_EQ(m_canvas.DrawRect(5, 5, 5, 20, false), 0);
    EXPECT_EQ(m_canvas.DrawRect(40, 40, 50, 50, true), 0);  // wholly outside
    EXPECT_TRUE(Set().empty());
    m_canvas.DrawRect(3, 3, 1, 1, false);  // corners in any order
    EXPECT_EQ(Set(), (std::vector<std::pair<int, int>>{
                         {1, 1}, {2, 1}, {3, 1}, {1, 2}, {3, 2}, {1, 3}, {2, 3}, {3, 3}}));
    EXPECT_EQ(At(1, 1), Px(0, 0, 255, 255));
    Make(6, 5);
    m_canvas.DrawRect(-10, 2, 100, 100, true);  // clipped to the canvas
    EXPECT_EQ(Set().size(), 18u);
    Make(6, 5);
    m_canvas.DrawDottedRect(0, 0, 4, 2);
    EXPECT_EQ(Set(),
              (std::vector<std::pair<int, int>>{{0, 0}, {2, 0}, {4, 0}, {0, 2}, {2, 2}, {4, 2}}));
    Make(6, 5);
    m_canvas.DrawBorder(0xffffff, 2);
    EXPECT_EQ(Set().size(), 28u);  // all but the 2 x 1 middle
    EXPECT_EQ(At(2, 2), kClear);
    EXPECT_EQ(At(1, 2), Px(255, 255, 255, 255));
    Make(5, 3);
    m_canvas.DrawDottedBorder(0xffffff);
    EXPECT_EQ(Set(),
              (std::vector<std::pair<int, int>>{{0, 0}, {2, 0}, {4, 0}, {0, 2}, {2, 2}, {4, 2}}));
}

TEST_F(Canvas, TintDarkenInvertAndKey) {
    Make(3, 1, 0x000000);
    m_canvas.SetPixel(0, 0, 0x003264);  // blue 0, green 50, red 100
    m_canvas.SetPixel(1, 0, kMagenta);  // transparent: left alone
    m_canvas.Tint(0x0000ff, 0.5);       // k = 127
    EXPECT_EQ(At(0, 0), Px(0, 25, (100 * 128 + 255 * 127) / 256, 255));
    EXPECT_EQ(At(1, 0), Px(255, 0, 255, 0));
    EXPECT_EQ(At(2, 0), Px(0, 0, 126, 255));
    m_canvas.Darken();
    EXPECT_EQ(At(0, 0), Px(0, 12, 88, 255));
    EXPECT_EQ(At(1, 0), Px(255, 0, 255, 0));
    // A zero-width rectangle still inverts its column; transparent pixels stay as they are.
    m_canvas.InvertRect(0, 0, 0, 0);
    EXPECT_EQ(At(0, 0), Px(255, 243, 167, 255));
    m_canvas.InvertRect(1, 0, 1, 0);
    EXPECT_EQ(At(1, 0), Px(255, 0, 255, 0));
    // A new key makes the pixels of that colour transparent.
    m_canvas.SetColorKey(63);  // red 63, the third pixel since the darkening
    EXPECT_EQ(m_canvas.GetPixelAlpha(2, 0), 0);
    EXPECT_EQ(m_canvas.GetColorKey(), 63u);
    EXPECT_EQ(m_canvas.GetPixelAlpha(0, 0), 255);
}

// A drawn picture keys the pixels of its box (the rotation square when it turns), and nothing
// around it: pixels of the key's colour made opaque outside the box stay as they are.
TEST_F(Canvas, PictureKeysItsDrawnBoxOnly) {
    const uint32_t A = Px(1, 0, 0, 255), K = Px(255, 0, 255, 255);
    const auto opaqueKey = [&](int x, int y) {
        m_canvas.SetPixel(x, y, kMagenta);
        m_canvas.SetPixelAlpha(x, y, 1.0);
    };
    OwnedPicture pic;
    Make32(pic, 2, 2, {A, K, A, A}, PICF_ALPHA);
    PictureView view;
    view.record = &pic.r;
    view.width = view.height = 2;
    Make(6, 4);
    for (auto [x, y] : {std::pair{1, 1}, {4, 1}, {2, 0}, {3, 3}, {0, 0}}) opaqueKey(x, y);
    m_canvas.DrawPicture(&view, 2, 1, -1, -1, 0.0, 1.0);  // the box x 2..3, y 1..2
    EXPECT_EQ(m_canvas.GetPixelAlpha(3, 1), 0);
    EXPECT_EQ(At(2, 1), A);
    for (auto [x, y] : {std::pair{1, 1}, {4, 1}, {2, 0}, {3, 3}, {0, 0}})
        EXPECT_EQ(At(x, y), K) << x << "," << y;

    // Turned, it may change the square around its centre (6, 6), 2 from it each way: the
    // square's top corners, which the picture turned by 30 degrees leaves as they were, are
    // keyed too; the pixels around the square are not.
    OwnedPicture clear;
    Make32(clear, 4, 4, std::vector<uint32_t>(16, Px(0, 0, 0, 0)), PICF_ALPHA);
    PictureView kv;
    kv.record = &clear.r;
    kv.width = kv.height = 4;
    Make(12, 12, 0x000000);
    for (int y = 3; y <= 8; ++y)
        for (int x = 3; x <= 8; ++x) opaqueKey(x, y);
    m_canvas.DrawPicture(&kv, 4, 4, -1, -1, 30.0, 1.0);
    EXPECT_EQ(m_canvas.GetPixelAlpha(4, 4), 0);
    EXPECT_EQ(m_canvas.GetPixelAlpha(7, 4), 0);
    for (int i = 3; i <= 8; ++i)
        for (auto [x, y] : {std::pair{i, 3}, {i, 8}, {3, i}, {8, i}})
            EXPECT_EQ(At(x, y), K) << x << "," << y;
}

TEST_F(Canvas, PicturesDrawnStretchedAndInThreeParts) {
    const uint32_t A = Px(1, 0, 0, 255), B = Px(2, 0, 0, 255), C = Px(3, 0, 0, 255),
                   D = Px(4, 0, 0, 255), E = Px(5, 0, 0, 255), K = Px(255, 0, 255, 255);
    OwnedPicture pic;
    Make32(pic, 2, 2, {A, K, B, C}, PICF_ALPHA);
    PictureView view;
    view.record = &pic.r;
    view.width = 2;
    view.height = 2;
    view.matte = kMagenta;
    Make(4, 4);
    m_canvas.DrawPicture(&view, 1, 1, -1, -1, 0.0, 1.0);
    EXPECT_EQ(At(1, 1), A);
    EXPECT_EQ(At(2, 1), Px(255, 0, 255, 0));  // the key colour became transparent
    EXPECT_EQ(At(1, 2), B);
    EXPECT_EQ(At(2, 2), C);
    EXPECT_EQ(At(0, 0), kClear);
    PictureView empty;
    EXPECT_EQ(m_canvas.DrawPicture(&empty, 0, 0, 0, 0, 0.0, 1.0), 0);

    // One column of five rows whose caps are two rows each (the second extra value moves them).
    OwnedPicture strip;
    Make32(strip, 1, 5, {A, B, C, D, E}, PICF_ALPHA);
    strip.r.extraB = -1;
    PictureView sv;
    sv.record = &strip.r;
    sv.width = 1;
    sv.height = 5;
    Make(2, 10);
    m_canvas.StretchPictureV(sv);
    const uint32_t tall[] = {A, B, C, C, C, C, C, C, D, E};
    for (int y = 0; y < 10; ++y) EXPECT_EQ(At(1, y), tall[y]) << y;
    Make(2, 3);
    m_canvas.StretchPictureV(sv);  // too short for the caps: the first two rows and the last
    EXPECT_EQ(At(0, 0), A);
    EXPECT_EQ(At(0, 1), B);
    EXPECT_EQ(At(0, 2), E);

    OwnedPicture row;
    Make32(row, 5, 1, {A, B, C, D, E}, PICF_ALPHA);
    row.r.extraA = -1;
    PictureView rv;
    rv.record = &row.r;
    rv.width = 5;
    rv.height = 1;
    Make(7, 1);
    m_canvas.StretchPictureH(rv);
    const uint32_t wide[] = {A, B, C, C, C, D, E};
    for (int x = 0; x < 7; ++x) EXPECT_EQ(At(x, 0), wide[x]) << x;

    OwnedPicture top, mid, bottom;
    Make32(top, 1, 1, {A}, PICF_ALPHA);
    Make32(mid, 1, 1, {B}, PICF_ALPHA);
    Make32(bottom, 1, 1, {C}, PICF_ALPHA);
    PictureView tv, mv, bv;
    for (auto [v, p] : {std::pair{&tv, &top}, {&mv, &mid}, {&bv, &bottom}}) {
        v->record = &p->r;
        v->width = v->height = 1;
    }
    Make(2, 5);
    m_canvas.DrawThreePartsV(&tv, &mv, &bv);
    const uint32_t three[] = {A, B, B, B, C};
    for (int y = 0; y < 5; ++y) EXPECT_EQ(At(0, y), three[y]) << y;
    Make(2, 2);
    m_canvas.DrawThreePartsV(&tv, &mv, &bv);
    EXPECT_EQ(At(1, 0), A);
    EXPECT_EQ(At(1, 1), C);
}

TEST_F(Canvas, CanvasSizeAndAlphaCopy) {
    Make(2, 1, 0x000000);
    m_canvas.SetPixel(1, 0, 0xffffff);
    m_canvas.SetCanvasSize(4, 2);
    EXPECT_EQ(m_canvas.GetCanvasWidth(), 4);
    EXPECT_EQ(m_canvas.GetPicture()->GetRecord()->width, 4);
    EXPECT_EQ(m_canvas.GetPicture()->GetRecord()->byteSize, 32u);
    EXPECT_EQ(m_canvas.GetWidth(), 2);  // the entity keeps its size until resized
    EXPECT_EQ(At(1, 1), Px(0, 0, 0, 255));
    EXPECT_EQ(At(2, 1), Px(255, 255, 255, 255));
    EXPECT_EQ(At(3, 0), Px(255, 255, 255, 255));
    m_canvas.SetCanvasSize(0, 5);
    EXPECT_EQ(m_canvas.GetCanvasWidth(), 4);

    // The alpha of a record of the same size that a caller put in the handle.
    OwnedPicture mask;
    Make32(mask, 4, 2, {0, Px(0, 0, 0, 1), 0, 0, 0, 0, 0, Px(9, 9, 9, 200)}, PICF_ALPHA);
    PictureRecord* own = m_canvas.GetPicture()->GetRecord();
    m_canvas.GetPicture()->SetRecord(&mask.r);
    m_canvas.CopyAlphaFrom(nullptr);
    m_canvas.GetPicture()->SetRecord(own);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(m_canvas.GetPixelAlpha(i % 4, i / 4), i == 1 || i == 7 ? 255 : 0) << i;
    OwnedPicture other;
    Make32(other, 2, 2, {0, 0, 0, 0}, PICF_ALPHA);
    m_canvas.GetPicture()->SetRecord(&other.r);
    m_canvas.CopyAlphaFrom(nullptr);  // a different size: nothing
    m_canvas.GetPicture()->SetRecord(own);
    EXPECT_EQ(m_canvas.GetPixelAlpha(1, 0), 255);
}

TEST_F(Canvas, TextAtCentredAndMeasured) {
    Make(40, 30);
    m_canvas.SetPen(0xff0000, 1.0);
    FontStyle before;
    m_renderer.GetStyle(&before);
    ClearChanged();
    m_canvas.DrawTextCentred(20, 15, "ab");  // 12 wide: from x 14, y 9
    EXPECT_TRUE(Changed());
    EXPECT_EQ(At(14, 9), Px(255, 0, 0, 255));
    EXPECT_EQ(At(13, 9), kClear);
    EXPECT_EQ(At(14, 8), kClear);
    FontStyle after;
    m_renderer.GetStyle(&after);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof(FontStyle)), 0);
    m_canvas.SetFont(14, 400, "宋体");
    EXPECT_EQ(m_canvas.GetTextHeight("ab", 100), 14);
    EXPECT_EQ(m_canvas.GetTextHeight("ab\ncd", 100), 28);
    EXPECT_EQ(m_canvas.GetTextHeight("", 100), 1);
    m_canvas.FitText("ab\ncd", 30);
    EXPECT_EQ(m_canvas.GetHeight(), 28);
    EXPECT_EQ(m_canvas.GetCanvasHeight(), 28);
    // A face longer than the style's field is cut on a character boundary.
    std::string longFace;
    for (int i = 0; i < 20; ++i) longFace += "黑";
    m_canvas.SetFont(12, 400, longFace.c_str());
    FontStyle style;
    m_canvas.GetFontStyle(&style);
    EXPECT_EQ(std::string(style.face), longFace.substr(0, 30));
}

TEST_F(Canvas, WrappedTextEndsItsLastLineWithAnEllipsis) {
    struct Case {
        const char* text;
        const char* shown;  // the characters drawn, dots included
    } cases[] = {
        {"abcdefghijklmnopqrst", "abcdefghi..."},
        {"abcdef中中中中", "abcdef中中.."},
        {"abcdef中中abxyz", "abcdef中中.."},
        {"abcdefgh", "abcdefgh"},             // no more text: no ellipsis
        {"ab<color=255>cdefgh", "abcdefgh"},  // a tag takes one character's width
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Make(40, 30);
        m_fake->m_drawn.clear();
        m_canvas.DrawTextWrapped(c.text, 0);
        EXPECT_EQ(Drawn(), plat::GbkToUnicode(c.shown));
    }
}

TEST(FitTextInBox, Table) {
    struct Case {
        int w, h;
        const char* text;
        int hMargin, vMargin, fixed;
        const char* shown;
        int size, pitch, rowSpace, left, x, y;
    } cases[] = {
        {100, 40, "ab", 0, 0, 0, "ab", 26, 26, 0, 24, 24, 7},
        {100, 40, "中文", 0, 0, 0, "中文", 26, 11, 0, 13, 13, 7},
        {40, 100, "中文", 0, 0, 0, "中文", 20, 0, 20, 10, 10, 20},  // two rows
        {30, 20, "abcdefgh", 0, 0, 10, "ab..", 10, 1, 0, 3, 3, 5},
        {10, 20, "ab", 0, 0, 20, "", 0, 0, 0, 0, 0, 0},
        {60, 20, "abcdefghijkl", 0, 0, 0, "abcdef..", 12, 0, 0, 6, 6, 4},
        {60, 20, "", 0, 0, 0, "", 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text = c.text;
        FontStyle style;
        const TextPosition at = FitTextInBox(c.w, c.h, text, style, c.hMargin, c.vMargin, c.fixed);
        EXPECT_EQ(text, c.shown);
        EXPECT_EQ(style.size, c.size);
        EXPECT_EQ(style.pitch, c.pitch);
        EXPECT_EQ(style.rowSpace, c.rowSpace);
        EXPECT_EQ(style.leftMargin, c.left);
        EXPECT_EQ(at.x, c.x);
        EXPECT_EQ(at.y, c.y);
    }
}

class PaintDouble : public EngineModule {
public:
    int GetID() const override { return MOD_PAINT; }
    const char* GetName() const override { return "paint double"; }
    int OnMessage(int32_t code, intptr_t param, intptr_t) override {
        if (code == MSG_PAINT_FREE_PICTURE) {
            auto* record = reinterpret_cast<PictureRecord*>(param);
            freed.push_back(record);
            FreePictureRecord(record);
            delete record;
        }
        return 0;
    }
    std::vector<PictureRecord*> freed;
};

TEST(CanvasRecord, HandedToThePaintModuleOrFreedByTheCanvas) {
    GameCore core;
    auto* paint = new PaintDouble;
    ASSERT_EQ(core.LoadModule(paint, true, false), RESULT_OK);
    PictureRecord* record = nullptr;
    {
        CanvasEntity canvas;
        canvas.Register(&core, 1);
        canvas.Create(3, 3, 0, nullptr);
        record = canvas.GetPicture()->GetRecord();
        canvas.Create(2, 2, 0, nullptr);  // a second Create hands the first record over
        ASSERT_EQ(paint->freed, std::vector<PictureRecord*>{record});
        record = canvas.GetPicture()->GetRecord();
    }
    EXPECT_EQ(paint->freed.size(), 2u);
    EXPECT_EQ(paint->freed[1], record);
    // Without a paint module the canvas frees its own record (the leak check would tell).
    CanvasEntity alone;
    alone.Create(3, 3, 0, nullptr);
}

TEST(PictureEntityFrames, DelaysAndViews) {
    OwnedPicture pic;
    Make32(pic, 1, 1, {0, 0, 0}, PICF_ALPHA | PICF_DELAYS, 3);
    pic.r.delays = NewPictureDelays(3);
    pic.r.delays[0] = 10;
    pic.r.delays[1] = 20;
    pic.r.delays[2] = 40;
    PictureView view;
    view.record = &pic.r;
    view.width = 7;
    view.height = 5;
    PictureEntity entity;
    EXPECT_EQ(entity.GetType(), 2);
    entity.SetPicture(&view, true);
    EXPECT_EQ(entity.GetWidth(), 7);
    EXPECT_EQ(entity.GetHeight(), 5);
    EXPECT_EQ(entity.GetFrameCount(), 3);
    EXPECT_EQ(entity.GetLoopTime(), 70);
    EXPECT_EQ(entity.GetFramesTime(0, 2), 30);
    EXPECT_EQ(entity.GetFramesTime(2, 1), 50);  // wraps: frames 2 and 0
    EXPECT_EQ(entity.GetFramesTime(1, 1), 0);
    EXPECT_EQ(entity.GetFrameDelayAt(4), 20);
    EXPECT_EQ(entity.SetFrame(-1), 40);
    EXPECT_EQ(entity.GetCurrentFrame(), 2);
    EXPECT_EQ(entity.NextFrame(), 10);
    entity.SetPictureTag(0x123456);
    PictureView out;
    EXPECT_EQ(entity.GetPictureInfo(&out)->matte, 0x123456u);
    EXPECT_EQ(entity.GetPicture()->GetMatte(), 0x123456u);
}

TEST(StockEntityMaker, MakesSizedPicturesAndClearedCanvases) {
    StockEntityMaker maker;
    FontRenderer renderer;
    std::unique_ptr<EntityBase> canvas(maker.MakeCanvas(4, 3, kMagenta, &renderer));
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->GetType(), 3);
    EXPECT_EQ(canvas->GetWidth(), 4);
    EXPECT_EQ(canvas->GetPicture()->GetWidth(), 4);
    EXPECT_EQ(maker.MakeCanvas(0, 3, kMagenta, &renderer), nullptr);
    PictureView view;
    view.width = 9;
    view.height = 2;
    std::unique_ptr<EntityBase> picture(maker.MakePicture(&view));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetType(), 2);
    EXPECT_EQ(picture->GetWidth(), 9);
    EXPECT_EQ(maker.MakePicture(nullptr), nullptr);
}

}  // namespace

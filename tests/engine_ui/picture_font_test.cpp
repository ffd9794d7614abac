// Picture fonts and numbers: widths of fixed and proportional text, where each glyph's pixels
// land, missing glyphs, the anchors, glyphs cut from a picture, the number's suffix and rolls.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "engine/canvas_entity.h"
#include "engine_ui/picture_font.h"
#include "engine_ui/picture_number.h"
#include "tests/engine_ui/control_fixture.h"

namespace {

class PictureFontTest : public ControlTest {
protected:
    PictureFontTest() { UsePaintModule(); }

    // A font of 20 x 30 cells with spacing 2, anchored at (300, 200).
    PictureFont* AddFont(uint32_t flags) {
        auto* font = AddControl<PictureFont>();
        font->Create(20, 30, flags);
        font->SetLetterSpacing(2);
        font->MoveTo(300, 200);
        font->Show();
        return font;
    }
    // A glyph of its own colour (frame `colour` - 1 of a strip).
    PictureView Glyph(int w, int h, int colour) {
        PictureView view = Strip(w, h, colour);
        view.frame = colour - 1;
        return view;
    }
    // The colour number of a canvas pixel: 0 where nothing is drawn.
    static int ColourAt(CanvasEntity* c, int x, int y) {
        return c->GetPixelAlpha(x, y) ? int(c->GetPixel(x, y) >> 16) : 0;
    }
};

TEST_F(PictureFontTest, FixedCellsMeasureAndPlaceEachGlyph) {
    PictureFont* font = AddFont(0);
    const PictureView one = Glyph(10, 30, 1), wide = Glyph(20, 30, 2);
    font->AddGlyph("1", &one);
    font->AddGlyph("2", &one);
    font->AddGlyph("汉", &wide);
    EXPECT_EQ(font->MeasureText("12"), 10 + 1 + 10);
    EXPECT_EQ(font->MeasureText("汉1"), 20 + 2 + 10);
    EXPECT_EQ(font->MeasureText(""), 0);

    font->SetText("1汉2");  // 10 + 1 + 20 + 2 + 10
    CanvasEntity* c = font->GetCanvas();
    EXPECT_EQ(c->GetCanvasWidth(), 43);
    EXPECT_EQ(c->GetCanvasHeight(), 30);
    const std::vector<std::pair<int, int>> columns = {{0, 1},  {9, 1},  {10, 0}, {11, 2}, {30, 2},
                                                      {31, 0}, {32, 0}, {33, 1}, {42, 1}};
    for (auto [x, colour] : columns) EXPECT_EQ(ColourAt(c, x, 15), colour) << x;
    EXPECT_EQ(ColourAt(c, 0, 29), 1);  // stretched to the cell's height
}

TEST_F(PictureFontTest, ProportionalGlyphsTakeTheirWidthCentredInTheCell) {
    PictureFont* font = AddFont(PFF_PROPORTIONAL);
    const PictureView one = Glyph(6, 10, 1);
    font->AddGlyph("1", &one);
    EXPECT_EQ(font->MeasureText("11"), 6 + 2 + 6);
    EXPECT_EQ(font->MeasureText("汉1"), 20 + 2 + 6);  // no glyph: a whole cell
    EXPECT_EQ(font->MeasureText("a1"), 10 + 2 + 6);   // no glyph: half a cell

    font->SetText("汉1");
    CanvasEntity* c = font->GetCanvas();
    for (int x = 0; x < 22; ++x) EXPECT_EQ(ColourAt(c, x, 15), 0) << x;  // nothing drawn there
    EXPECT_EQ(ColourAt(c, 22, 9), 0);
    EXPECT_EQ(ColourAt(c, 22, 10), 1);  // 30 / 2 - 10 / 2
    EXPECT_EQ(ColourAt(c, 27, 19), 1);
    EXPECT_EQ(ColourAt(c, 22, 20), 0);
}

TEST_F(PictureFontTest, AnchorHoldsItsEdgeAsTheTextGrows) {
    const PictureView one = Glyph(10, 30, 1);
    struct Case {
        uint32_t flags;
        double left1, left3;  // the canvas's left edge for "1" and "111"
    };
    const Case cases[] = {{PFF_RIGHT, 290, 268}, {PFF_LEFT, 300, 300}, {0, 295, 284}};
    for (const Case& c : cases) {
        PictureFont* font = AddFont(c.flags);
        font->AddGlyph("1", &one);
        font->SetText("1");
        EXPECT_EQ(font->GetCanvas()->GetLeft(), c.left1) << c.flags;
        font->SetText("111");
        EXPECT_EQ(font->GetCanvas()->GetLeft(), c.left3) << c.flags;
        font->MoveBy(10, 5);
        EXPECT_EQ(font->GetCanvas()->GetLeft(), c.left3 + 10) << c.flags;
        EXPECT_EQ(font->GetCanvas()->GetY(), 205) << c.flags;
    }
}

TEST_F(PictureFontTest, RedrawCentresByCellsUnlessToldTheLeftEdge) {
    PictureFont* font = AddFont(0);
    const PictureView one = Glyph(10, 30, 1);
    font->AddGlyph("1", &one);
    struct Case {
        uint32_t flags;
        int firstColumn;
    };
    // "11" at x = 50: 2 x 22 / 2 or / 4 to the left without PFD_LEFT.
    for (const Case& c : {Case{PFD_LEFT, 50}, Case{0, 28}, Case{PFD_HALF, 39}}) {
        auto* target = m_receiver->CreateCanvas(100, 40, 0xff00ff);
        ASSERT_NE(target, nullptr);
        font->Redraw(target, 50, 5, "11", c.flags);
        EXPECT_EQ(ColourAt(target, c.firstColumn - 1, 10), 0) << c.flags;
        EXPECT_EQ(ColourAt(target, c.firstColumn, 10), 1) << c.flags;
        EXPECT_EQ(ColourAt(target, c.firstColumn, 4), 0) << c.flags;
        EXPECT_EQ(ColourAt(target, c.firstColumn, 5), 1) << c.flags;
    }
}

TEST_F(PictureFontTest, GlyphsAreCutFromThePicturesFramesInOrder) {
    AddPicture("glyphs", Strip(20, 30, 3));
    PictureFont* fixed = AddFont(0);
    fixed->LoadGlyphs("1汉2345", "glyphs");  // three frames: the rest has no glyph
    struct Case {
        int code, width, frame;
    };
    const int han = int(uint8_t("汉"[0])) << 8 | uint8_t("汉"[1]);
    for (const Case& c : {Case{'1', 10, 0}, Case{han, 20, 1}, Case{'2', 10, 2}}) {
        const PictureView* glyph = fixed->FindGlyph(c.code);
        ASSERT_NE(glyph, nullptr) << c.code;
        EXPECT_EQ(glyph->width, c.width) << c.code;
        EXPECT_EQ(glyph->frame, c.frame) << c.code;
    }
    EXPECT_EQ(fixed->FindGlyph('3'), nullptr);
    PictureFont* proportional = AddFont(PFF_PROPORTIONAL);
    proportional->LoadGlyphs("1", "glyphs");
    EXPECT_EQ(proportional->FindGlyph('1')->width, 20);
    proportional->LoadGlyphs("7", "missing");
    EXPECT_EQ(proportional->FindGlyph('7'), nullptr);
}

class PictureNumberTest : public PictureFontTest {
protected:
    PictureNumber* AddNumber() {
        AddPicture("digits", Strip(8, 12, 10));
        auto* number = AddControl<PictureNumber>();
        number->LoadDigits("digits", PFF_LEFT);
        number->MoveTo(300, 200);
        number->Show();
        return number;
    }
    // The values shown while rolling, until it stops or two seconds pass.
    std::vector<int> Roll(PictureNumber* number, int target, int step) {
        const EventRecord done = To(kDone);
        EXPECT_NE(number->RollTo(target, step, 40, &done).counter, 0u);
        std::vector<int> shown;
        int last = number->GetValue();
        for (int i = 0; i < 200 && last != target; ++i) {
            Frame(10);
            if (number->GetValue() != last) shown.push_back(last = number->GetValue());
        }
        Frame(10);
        return shown;
    }
    static constexpr int kDone = 50001;
};

TEST_F(PictureNumberTest, SuffixShowsFromTheNextValue) {
    PictureNumber* number = AddNumber();
    number->SetValue(123);
    CanvasEntity* c = number->GetCanvas();
    EXPECT_EQ(c->GetCanvasWidth(), 24);  // a digit takes the picture's width
    EXPECT_EQ(ColourAt(c, 0, 5), 2);     // frame 1 for the digit 1
    EXPECT_EQ(ColourAt(c, 8, 5), 3);
    EXPECT_EQ(ColourAt(c, 16, 5), 4);
    number->SetSuffix("分");
    EXPECT_EQ(c->GetCanvasWidth(), 24);
    number->SetValue(123);
    EXPECT_EQ(c->GetCanvasWidth(), 24 + 16);  // the suffix has no glyph: an empty cell
    number->ClearSuffix();
    EXPECT_EQ(c->GetCanvasWidth(), 24);
    number->AddValue(-130);
    EXPECT_EQ(number->GetValue(), -7);
    EXPECT_EQ(c->GetCanvasWidth(), 16);
}

TEST_F(PictureNumberTest, RollsByTheStepAndSnapsToTheTarget) {
    PictureNumber* number = AddNumber();
    number->SetValue(0);
    EXPECT_EQ(Roll(number, 95, 10), (std::vector<int>{10, 20, 30, 40, 50, 60, 70, 80, 90, 95}));
    EXPECT_EQ(Received(), std::vector<int>{kDone});
    EXPECT_EQ(Roll(number, 0, -10), (std::vector<int>{85, 75, 65, 55, 45, 35, 25, 15, 5, 0}));
    EXPECT_EQ(Received(), std::vector<int>{kDone});
    EXPECT_EQ(Roll(number, 3, 0), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(Received(), std::vector<int>{kDone});
}

// Values from the server can lie the whole int range apart: the roll and the sum are computed
// wide, so the number neither wraps nor rolls away from its target.
TEST_F(PictureNumberTest, FarApartValuesRollAndAddWithoutWrapping) {
    PictureNumber* number = AddNumber();
    number->SetValue(INT_MIN);
    EXPECT_EQ(Roll(number, INT_MAX, INT_MIN), (std::vector<int>{-1, INT_MAX - 1, INT_MAX}));
    EXPECT_EQ(Received(), std::vector<int>{kDone});
    number->AddValue(INT_MAX);
    EXPECT_EQ(number->GetValue(), INT_MAX);
    number->SetValue(INT_MIN + 5);
    number->AddValue(-10);
    EXPECT_EQ(number->GetValue(), INT_MIN);
}

TEST_F(PictureNumberTest, StopRollingLeavesTheValueWhereItIs) {
    PictureNumber* number = AddNumber();
    number->SetValue(0);
    const EventRecord done = To(kDone);
    number->RollTo(1000, 1, 0, &done);
    for (int i = 0; i < 10; ++i) Frame(10);
    const int reached = number->GetValue();
    EXPECT_GT(reached, 0);
    number->StopRolling();
    for (int i = 0; i < 20; ++i) Frame(10);
    EXPECT_LE(number->GetValue(), reached + 1);
    const int stopped = number->GetValue();
    for (int i = 0; i < 20; ++i) Frame(10);
    EXPECT_EQ(number->GetValue(), stopped);
    EXPECT_TRUE(Received().empty());
}

}  // namespace

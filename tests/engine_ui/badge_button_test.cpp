// Badge buttons: the icon fitted into its box, the sizes of both layouts, the highlight and the
// badge in the inverse of the background, and the copy a drag shows.
#include <gtest/gtest.h>

#include "engine/canvas_entity.h"
#include "engine/picture_entity.h"
#include "engine_ui/badge_button.h"
#include "tests/engine_ui/control_fixture.h"

namespace {

// Builds badge buttons on the shared control fixture and reads back their geometry and canvas
// pixels. AddBadge gives the tests a shown button centred at (200, 200), while the horizontal
// layout is created by hand in its own test. The expected sizes follow from a 40 pixel icon box
// with 5 pixels around it. Highlight and badge both live on the background canvas, which is
// redrawn by SetState, so a new badge number shows only after the next SetState.
class BadgeButtonTest : public ControlTest {
protected:
    BadgeButton* AddBadge(int iconW, int iconH, int lines = 2) {
        auto* b = AddControl<BadgeButton>();
        // The view is a local, but the record it points to is kept in the fixture's m_pictures.
        const PictureView icon = Strip(iconW, iconH, 1);
        b->Create(&icon, "ab", 0, lines);
        b->MoveTo(200, 200);
        b->Show();
        return b;
    }
};

TEST_F(BadgeButtonTest, IconIsFittedIntoTheBox) {
    struct Case {
        int w, h, fittedW, fittedH;
    };
    // The longer side is brought down to 40 and the other keeps the ratio: 64 x 32 becomes 40 x
    // 20. An icon that already fits, such as 30 x 30, is not enlarged.
    for (const Case& c : {Case{64, 32, 40, 20}, Case{30, 30, 30, 30}, Case{20, 80, 10, 40}}) {
        BadgeButton* b = AddBadge(c.w, c.h);
        EXPECT_EQ(b->GetIcon()->GetWidth(), c.fittedW) << c.w << "x" << c.h;
        EXPECT_EQ(b->GetIcon()->GetHeight(), c.fittedH) << c.w << "x" << c.h;
        EXPECT_EQ(b->GetIcon()->GetX(), 200) << c.w << "x" << c.h;
        EXPECT_EQ(b->GetIcon()->GetY(), b->GetTop() + 25) << c.w << "x" << c.h;  // 40 / 2 + 5
    }
    BadgeButton* b = AddBadge(30, 30);
    const PictureView wide = Strip(80, 20, 1);
    b->SetIcon(&wide);
    EXPECT_EQ(b->GetIcon()->GetWidth(), 40);
    EXPECT_EQ(b->GetIcon()->GetHeight(), 10);
}

TEST_F(BadgeButtonTest, BothLayoutsTakeTheirSizesFromTheSettings) {
    BadgeButton* below = AddBadge(30, 30, 2);
    EXPECT_EQ(below->GetWidth(), 70);
    // 5 + 40 for the icon box + 24 for the two caption lines + 5 = 74.
    EXPECT_EQ(below->GetHeight(), 74);
    EXPECT_EQ(below->GetCaptionCanvas()->GetCanvasWidth(), 60);
    EXPECT_EQ(below->GetCaptionCanvas()->GetCanvasHeight(), 24);
    EXPECT_EQ(below->GetCaptionCanvas()->GetBottom(), below->GetBottom() - 5);

    auto* beside = AddControl<BadgeButton>();
    const PictureView icon = Strip(30, 30, 1);
    beside->CreateHorizontal(&icon, "abcdefgh", 8, 0);
    beside->MoveTo(300, 300);
    // A 50 pixel square for the icon and its margins, then 8 characters of 6 pixels: 50 + 48 = 98.
    EXPECT_EQ(beside->GetWidth(), 98);
    EXPECT_EQ(beside->GetHeight(), 50);
    EXPECT_EQ(beside->GetCaptionCanvas()->GetCanvasWidth(), 48);
    EXPECT_EQ(beside->GetCaptionCanvas()->GetCanvasHeight(), 50);
    EXPECT_EQ(beside->GetCaptionCanvas()->GetRight(), beside->GetRight());
    EXPECT_EQ(beside->GetIcon()->GetX(), beside->GetLeft() + 25);
    EXPECT_EQ(beside->GetLabel(), "abcdefgh");
}

TEST_F(BadgeButtonTest, BadgeShowsAtTheNextStateInTheInverseOfTheBackground) {
    BadgeButton* b = AddBadge(30, 30);
    CanvasEntity* back = b->GetBackground();
    // A transparent pixel is reported as 0xff00ff, so "no badge here" can be told from a badge
    // drawn in black.
    auto digit = [&] { return back->GetPixelAlpha(2, 2) ? back->GetPixel(2, 2) : 0xff00ffu; };
    b->SetBadgeNumber(3);
    EXPECT_EQ(digit(), 0xff00ffu);  // not yet
    b->SetState(BGF_HIGHLIGHT);
    EXPECT_EQ(digit() & 0xffffff, 0x000000u);    // black on the white square
    EXPECT_EQ(back->GetPixel(0, 0), 0x000000u);  // its border
    EXPECT_EQ(back->GetPixel(40, 40), 0xffffffu);
    EXPECT_DOUBLE_EQ(back->GetAlpha(), 0.4);
    EXPECT_DOUBLE_EQ(b->GetIcon()->GetAlpha(), 1.0);
    b->SetState(0);
    EXPECT_EQ(digit(), 0x00ff00u);  // green: the inverse of the colour key
    EXPECT_DOUBLE_EQ(back->GetAlpha(), 1.0);
    EXPECT_EQ(back->GetPixelAlpha(40, 40), 0);  // nothing behind the icon
    b->SetBadgeNumber(-1);
    b->SetState(0);
    EXPECT_EQ(digit(), 0xff00ffu);
}

TEST_F(BadgeButtonTest, DrawIntoCopiesIconAndCaptionButNotTheHighlight) {
    BadgeButton* b = AddBadge(30, 30);
    b->SetState(BGF_HIGHLIGHT);
    auto* image = m_receiver->CreateCanvas(60, 90, 0xff00ff);
    ASSERT_NE(image, nullptr);
    b->DrawInto(image);
    EXPECT_EQ(image->GetCanvasWidth(), 70);
    EXPECT_EQ(image->GetCanvasHeight(), 74);
    EXPECT_DOUBLE_EQ(image->GetAlpha(), 0.75);
    EXPECT_DOUBLE_EQ(image->GetZ(), b->GetZ() + 1.0);
    EXPECT_EQ(image->GetPixelAlpha(0, 0), 0);       // no border
    // The strip's only frame has blue 1, and GetPixel puts blue in the high byte, hence 0x010000.
    EXPECT_EQ(image->GetPixel(35, 25), 0x010000u);  // the icon's middle
    EXPECT_EQ(image->GetPixelAlpha(35, 5), 0);      // above the icon
    b->DrawInto(nullptr);
}

}  // namespace

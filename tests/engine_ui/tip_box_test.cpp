// The tooltip: its box fitted to the text, its place by the view's edges, and the fade that the
// pointer starts and a leave cuts short.
#include <gtest/gtest.h>

#include <vector>

#include "engine/canvas_entity.h"
#include "engine_ui/tip_box.h"
#include "tests/engine_ui/control_fixture.h"

namespace {

class TipTest : public ControlTest {
protected:
    TipTest() { UsePaintModule(); }

    // Frames of 5 ms until the tip's opacity stops changing; the opacities it passed through
    // and the engine times at which each was reached.
    void Fade(TipBox* tip, std::vector<double>* alphas, std::vector<uint32_t>* times) {
        double last = tip->GetAlpha();
        for (int i = 0; i < 100; ++i) {
            Frame(5);
            if (tip->GetAlpha() == last) continue;
            last = tip->GetAlpha();
            alphas->push_back(last);
            times->push_back(m_core.Now());
        }
    }
};

TEST_F(TipTest, BoxIsTheTextWithAThreePixelMarginAndABorder) {
    auto* tip = AddControl<TipBox>();
    tip->SetText("abcd", 200);
    CanvasEntity* c = tip->GetCanvas();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetCanvasWidth(), 30);  // 4 bytes x 12 / 2, plus 6
    EXPECT_EQ(c->GetCanvasHeight(), 12 + 6);
    EXPECT_EQ(tip->GetWidth(), 30);
    EXPECT_EQ(c->GetPixel(0, 0), 0x00E7BFC8u);
    EXPECT_EQ(c->GetPixel(29, 17), 0x00E7BFC8u);
    EXPECT_EQ(c->GetPixel(1, 1), 0x00FFFFFFu);
    EXPECT_EQ(c->GetPixel(3, 3), 0x000000u);  // the first letter's corner
    EXPECT_EQ(c->GetPixel(2, 3), 0x00FFFFFFu);

    tip->SetText("abcdefgh", 30);  // 48 wide at most 30: wrapped onto lines of 30
    EXPECT_EQ(c->GetCanvasWidth(), 36);
    EXPECT_EQ(c->GetCanvasHeight(), c->GetTextHeight("abcdefgh", 30) + 6);
    EXPECT_GT(c->GetCanvasHeight(), 12 + 6);
}

TEST_F(TipTest, TipSitsAboveItsObjectInsideTheView) {
    struct Case {
        const char* name;
        double x, y;  // the object's centre, 20 x 20
        double left, top, right, bottom;
    };
    const Case cases[] = {
        {"left edge on the centre line, bottom on the top", 400, 300, 400, 272, 430, 290},
        {"right edge of the view", 790, 300, 770, 272, 800, 290},
        {"top edge of the view, over the object", 400, 5, 400, 0, 430, 18},
    };
    auto* tip = AddControl<TipBox>();
    tip->SetText("abcd", 200);  // 30 x 18
    for (const Case& c : cases) {
        RecordingEntity* object = Add(c.x, c.y);
        tip->PlaceNear(object);
        EXPECT_EQ(tip->GetLeft(), c.left) << c.name;
        EXPECT_EQ(tip->GetTop(), c.top) << c.name;
        EXPECT_EQ(tip->GetRight(), c.right) << c.name;
        EXPECT_EQ(tip->GetBottom(), c.bottom) << c.name;
    }
}

TEST_F(TipTest, HoverFadesInAndLeaveHidesAtOnce) {
    RecordingEntity* object = Add(400, 300);
    auto* tip = AddControl<TipBox>();
    tip->AttachTo(object, "abcd", 200);
    EXPECT_FALSE(tip->IsVisible());

    MoveTo(400, 300);
    EXPECT_TRUE(tip->IsVisible());
    EXPECT_EQ(tip->GetLeft(), 400);
    const double early = tip->GetAlpha();
    EXPECT_LT(early, 0.5);
    MoveTo(100, 100);  // left in the middle of the fade
    EXPECT_FALSE(tip->IsVisible());
    Frame(200);
    Frame(200);
    EXPECT_LE(tip->GetAlpha(), early);  // the fade went with the tip

    ASSERT_GT(early, 0.0);
    m_input->OnMouseMove(400, 300, 0);  // entered again
    std::vector<double> alphas;
    std::vector<uint32_t> times;
    Fade(tip, &alphas, &times);
    ASSERT_EQ(alphas.size(), 6u);  // back to 0, then five steps
    for (size_t i = 0; i < alphas.size(); ++i) EXPECT_NEAR(alphas[i], 0.2 * double(i), 1e-9);
    for (size_t i = 2; i < times.size(); ++i) EXPECT_GE(times[i] - times[i - 1], 30u);
    EXPECT_TRUE(tip->IsVisible());
}

TEST_F(TipTest, OneTipFollowsTheObjectEnteredLast) {
    RecordingEntity* a = Add(200, 300);
    RecordingEntity* b = Add(600, 300);
    auto* tip = AddControl<TipBox>();
    tip->AttachTo(a, "abcd", 200);
    tip->AttachTo(b, "abcd", 200);
    tip->AttachTo(nullptr, "x", 200);  // nothing: the text stays
    EXPECT_EQ(tip->GetWidth(), 30);
    MoveTo(200, 300);
    EXPECT_EQ(tip->GetLeft(), 200);
    MoveTo(600, 300);
    EXPECT_EQ(tip->GetLeft(), 600);
    EXPECT_TRUE(tip->IsVisible());
}

}  // namespace

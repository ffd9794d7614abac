// The progress and seek bar: fill columns and the knob for a fraction, the timed walk and its
// replacement, seeking by knob drags and presses through the input module with what the owner
// hears, the knob's frame loop, the text canvas, and a bar without a fill picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/canvas_entity.h"
#include "engine/picture_entity.h"
#include "engine_ui/progress_bar.h"
#include "tests/engine_ui/control_fixture.h"

namespace {

// Drives a ProgressBar on the fake clock and through simulated mouse input, and checks its
// fraction, its fill pixels and the messages it sends. AddBar places a bar whose fill starts at x
// = 300 and is 200 pixels wide, so a pointer at x stands for the fraction (x - 300) / 200. The
// constructor hooks the receiver so that the fractions and scroll positions the owner hears
// collect in two vectors, while plain message codes are read through Received. Timed walks are
// followed frame by frame, by Walk or by a loop in the test.
class ProgressBarTest : public ControlTest {
protected:
    ProgressBarTest() {
        // param1 carries the address of a double, so the value is copied out while the event is
        // being handled rather than kept as a pointer.
        m_receiver->onEvent = [this](const EventRecord& r) {
            if (r.code == EVT_PROGRESS_CHANGED)
                changed.push_back(*reinterpret_cast<const double*>(r.param1));
            if (r.code == EVT_SCROLL)
                scrolled.push_back(reinterpret_cast<const double*>(r.param1)[0]);
        };
    }
    // A 220 x 20 back at (400, 300) under a 200 x 10 fill (left edge 300), with a knob of four
    // 10 x 20 frames that drags.
    ProgressBar* AddBar(bool knob = true, int fillWidth = 200) {
        auto* bar = AddControl<ProgressBar>();
        // A fillWidth of 0 passes an empty PictureView, which leaves the bar without a fill
        // canvas.
        bar->Create(Strip(220, 20, 1), fillWidth ? Strip(fillWidth, 10, 2) : PictureView{}, 0);
        bar->MoveTo(400, 300);
        if (knob) {
            // The knob animates only with per-frame times: four delays of 50 ms, with PICF_DELAYS
            // set to mark them as present. One full loop takes 200 ms.
            PictureView k = Strip(10, 20, 4);
            k.record->delays = NewPictureDelays(4);
            for (int i = 0; i < 4; ++i) k.record->delays[i] = 50;
            k.record->flags |= PICF_DELAYS;
            // The receiver is named as owner here, together with the knob, so a bar made with knob
            // = false never gets an owner from this helper.
            bar->SetKnobPicture(k, m_receiver->GetId());
            bar->EnableDrag(1);
        }
        bar->Show();
        bar->Invalidate();
        return bar;
    }
    // Frames of 10 ms until the fraction has not changed for 300 ms; the fractions it passed.
    std::vector<double> Walk(ProgressBar* bar) {
        std::vector<double> seen;
        double last = bar->GetValue();
        // Every change restarts the count, so the loop ends only after a pause far longer than the
        // 30 and 50 ms periods used here, and a walk is not taken as finished between two steps.
        for (int quiet = 0; quiet < 30; ++quiet) {
            Frame(10);
            if (bar->GetValue() == last) continue;
            seen.push_back(last = bar->GetValue());
            quiet = 0;
        }
        return seen;
    }
    static void ExpectFractions(const std::vector<double>& got, const std::vector<double>& want) {
        // A failed ASSERT leaves only this helper, which keeps the loop from indexing past the
        // shorter vector; the calling test goes on.
        ASSERT_EQ(got.size(), want.size());
        // Fractions reached by repeated addition of 0.1 or 0.01 are not exact doubles, hence the
        // tolerance.
        for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-9) << i;
    }

    std::vector<double> changed;
    std::vector<double> scrolled;
    static constexpr int kDone = 50001;
};

TEST_F(ProgressBarTest, FractionShowsAsFillColumnsWithTheKnobOnTheirEnd) {
    ProgressBar* bar = AddBar();
    CanvasEntity* fill = bar->GetFillCanvas();
    ASSERT_NE(fill, nullptr);
    // The fill is centred on the bar: 400 - 200 / 2 = 300.
    EXPECT_EQ(fill->GetLeft(), 300);
    struct Case {
        double set, value;
        int columns;
    };
    // 0.333 * 200 = 66.6 is cut to 66 columns, while 1.7 and -0.5 are clamped to 1 and 0 before
    // the columns are worked out.
    for (const Case& c : {Case{0.333, 0.333, 66}, Case{1.7, 1.0, 200}, Case{-0.5, 0.0, 0}}) {
        bar->SetFraction(c.set);
        EXPECT_EQ(bar->GetValue(), c.value) << c.set;
        // The two guards keep the pixel reads on the canvas: an empty fill has no last column, and
        // a full one has no column after it.
        if (c.columns > 0) {
            EXPECT_TRUE(fill->GetPixelAlpha(c.columns - 1, 5)) << c.set;
        }
        if (c.columns < 200) {
            EXPECT_FALSE(fill->GetPixelAlpha(c.columns, 5)) << c.set;
        }
        // The knob's centre stands on the end of the fill: 366, 500 and 300 for the three cases.
        EXPECT_EQ(bar->GetKnob()->GetX(), 300 + c.columns) << c.set;
    }
}

TEST_F(ProgressBarTest, WalkStepsOnItsPeriodAndSnapsToTheTarget) {
    ProgressBar* bar = AddBar(false);
    const EventRecord done = To(kDone);
    bar->AnimateTo(0.5, 0.1, 50, &done);
    std::vector<uint32_t> times;
    std::vector<double> seen;
    // The limit of 60 frames, 600 ms, ends the loop even if the target is never reached; five
    // steps of 50 ms fit well inside it.
    for (int i = 0; i < 60 && bar->GetValue() != 0.5; ++i) {
        const double before = bar->GetValue();
        Frame(10);
        if (bar->GetValue() == before) continue;
        seen.push_back(bar->GetValue());
        times.push_back(m_core.Now());
    }
    ExpectFractions(seen, {0.1, 0.2, 0.3, 0.4, 0.5});
    // A step may come late, since it waits for the next 10 ms frame, but never before its period
    // is over.
    for (size_t i = 1; i < times.size(); ++i) EXPECT_GE(times[i] - times[i - 1], 50u);
    // One more frame gives the completion message time to reach the receiver.
    Frame(10);
    EXPECT_EQ(Received(), std::vector<int>{kDone});
    EXPECT_TRUE(Walk(bar).empty());
    EXPECT_TRUE(Received().empty());
}

TEST_F(ProgressBarTest, NewWalkReplacesTheOldAndStepsTakeTheirSize) {
    ProgressBar* bar = AddBar(false);
    const EventRecord done = To(kDone);
    bar->AnimateTo(1.0, 0.1, 50, &done);
    // 120 ms is enough for the 50 ms walk to leave 0 but far too short for it to reach 1.0.
    for (int i = 0; i < 12; ++i) Frame(10);  // a step or two up
    const double start = bar->GetValue();
    ASSERT_GT(start, 0.0);
    // The direction comes from the target, not from the step's sign: 0.0 lies below the start, so
    // the bar goes down.
    bar->AnimateTo(0.0, -0.05, 30, nullptr);  // a negative step walks by its size
    const std::vector<double> down = Walk(bar);
    ASSERT_FALSE(down.empty());
    for (size_t i = 1; i < down.size(); ++i) EXPECT_LT(down[i], down[i - 1]);  // never up again
    // The first change is one step of the new walk; a leftover step of the old one would have
    // added 0.1.
    EXPECT_NEAR(start - down[0], 0.05, 1e-9);
    // The last step lands on the target itself, so an exact comparison holds.
    EXPECT_EQ(down.back(), 0.0);
    EXPECT_TRUE(Received().empty());  // the first walk's message went with it

    bar->AnimateTo(0.03, 0, 30, nullptr);  // a step of 0 walks by 0.01
    ExpectFractions(Walk(bar), {0.01, 0.02, 0.03});
}

TEST_F(ProgressBarTest, SetFractionDuringAWalkDropsItsMessage) {
    ProgressBar* bar = AddBar(false);
    const EventRecord done = To(kDone);
    bar->AnimateTo(0.2, 0.1, 30, &done);
    // The walk itself goes on from 0.15; the next step of 0.1 would pass the target, so it ends on
    // exactly 0.2. Only the completion message is lost.
    bar->SetFraction(0.15);
    Walk(bar);
    EXPECT_EQ(bar->GetValue(), 0.2);
    EXPECT_TRUE(Received().empty());
}

TEST_F(ProgressBarTest, KnobDragSeeksAndTellsTheOwnerOnTheRelease) {
    ProgressBar* bar = AddBar();
    bar->SetFraction(0.5);  // the knob at 400
    Press(400, 300);
    // (450 - 300) / 200 = 0.75, and the scroll message carries the same place in pixels, 150.
    m_input->OnMouseMove(450, 300, 0);
    Deliver();
    EXPECT_TRUE(bar->IsDragging());
    EXPECT_EQ(bar->GetValue(), 0.75);
    EXPECT_EQ(scrolled, std::vector<double>{150});
    bar->SetFraction(0.1);  // the user's hand wins
    EXPECT_EQ(bar->GetValue(), 0.75);
    // During the drag the owner hears only scroll messages; the changed fraction is held back
    // until the release.
    EXPECT_TRUE(changed.empty());
    // (700 - 300) / 200 = 2 is clamped to 1.0, and the drag goes on although the pointer has left
    // the knob.
    m_input->OnMouseMove(700, 340, 0);  // past the end and off the knob
    Deliver();
    EXPECT_EQ(bar->GetValue(), 1.0);
    Release(700, 340);
    EXPECT_FALSE(bar->IsDragging());
    EXPECT_EQ(changed, std::vector<double>{1.0});
    // After the release the program may set the fraction again.
    bar->SetFraction(0.1);
    EXPECT_EQ(bar->GetValue(), 0.1);
}

TEST_F(ProgressBarTest, PressSeeksWithinTheFill) {
    ProgressBar* bar = AddBar();
    // The back reaches from 290 to 510 but the fill ends at 500, so this press lands on the bar
    // and is clamped to 1.0.
    Click(505, 300);  // on the back, past the fill's right edge
    EXPECT_EQ(changed, std::vector<double>{1.0});
    EXPECT_EQ(bar->GetValue(), 1.0);
    Frame(600);
    // (350 - 300) / 200 = 0.25; the release also ends any drag the press began.
    Click(350, 300);
    EXPECT_EQ(changed.back(), 0.25);
    EXPECT_FALSE(bar->IsDragging());

    // Switching dragging off stops presses from seeking too: no third message comes and the
    // fraction stays.
    bar->EnableDrag(0);
    Frame(600);
    Click(450, 300);
    EXPECT_EQ(changed.size(), 2u);
    EXPECT_EQ(bar->GetValue(), 0.25);
}

TEST_F(ProgressBarTest, BarWithoutAFillPictureSeeksToZero) {
    ProgressBar* bar = AddBar(true, 0);
    EXPECT_EQ(bar->GetFillCanvas(), nullptr);
    Click(450, 300);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0], 0.0);
    // The drag goes straight to OnEvent, without the input module, so the handler meets a movement
    // of 5 pixels over a fill of width 0.
    EventRecord drag;
    InputState input;
    input.dx = 5;
    MakeEventRecord(&drag, bar->GetId(), CMD_PROGRESS_KNOB_DRAG, 0,
                    reinterpret_cast<intptr_t>(&input));
    bar->OnEvent(&drag);
    // Dividing by a width of 0 would give infinity or NaN, and a NaN fraction would spoil every
    // later calculation; the bar has to stay at 0.0.
    EXPECT_FALSE(std::isnan(bar->GetValue()));
    EXPECT_EQ(bar->GetValue(), 0.0);
}

TEST_F(ProgressBarTest, KnobFramesLoopOnlyWhileShown) {
    ProgressBar* bar = AddBar();
    PictureEntity* knob = bar->GetKnob();
    std::vector<int> frames;
    // 300 ms covers the knob's 200 ms loop, so at least one sample must show a frame other than 0.
    for (int i = 0; i < 30; ++i) {
        Frame(10);
        frames.push_back(knob->GetCurrentFrame());
    }
    EXPECT_NE(std::count(frames.begin(), frames.end(), 0), long(frames.size()));
    bar->Hide();
    // The frame number is sampled one frame after hiding, then compared after another 300 ms, in
    // which a running loop would have moved on.
    Frame(10);
    const int stopped = knob->GetCurrentFrame();
    for (int i = 0; i < 30; ++i) Frame(10);
    EXPECT_EQ(knob->GetCurrentFrame(), stopped);
    EXPECT_FALSE(knob->IsVisible());
}

TEST_F(ProgressBarTest, TextSizeAppliesToOneDrawing) {
    ProgressBar* bar = AddBar();
    CanvasEntity* text = bar->GetTextCanvas();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(bar->GetTextCanvas(), text);
    EXPECT_EQ(text->GetX(), 400);
    EXPECT_GT(text->GetZ(), bar->GetFillCanvas()->GetZ());
    FontStyle style;
    // 10 * 2 / 3 is cut to 6.
    EXPECT_EQ(text->GetFontStyle(&style)->size, 6);  // two thirds of the fill's 10 pixels
    bar->SetText("50%", 0xffffff, 18);
    // The glyph source saw 18 for this drawing, yet the canvas keeps its own size of 6.
    EXPECT_EQ(Glyphs()->m_font.size, 18);
    EXPECT_EQ(text->GetFontStyle(&style)->size, 6);
    // A size of 0 means the canvas's own size, which is still 6 after the larger text.
    bar->SetText("60%", 0xffffff, 0);
    EXPECT_EQ(Glyphs()->m_font.size, 6);
    // style was filled after the first SetText, so the colour, unlike the size, does stay in the
    // canvas's style.
    EXPECT_EQ(style.color, 0xffffffu);
}

}  // namespace

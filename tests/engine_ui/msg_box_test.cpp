// The engine message box on the fake clock: the countdown and its cancel, one answer per box
// whatever is pressed during the fade, the drag, and the engine services that build on it
// (sizes and button places) once the maker is installed.
#include <gtest/gtest.h>

#include <vector>

#include "engine/canvas_entity.h"
#include "engine_ui/msg_box.h"
#include "engine_ui/text_button.h"
#include "tests/engine_ui/control_fixture.h"

namespace {

// Makes message boxes through m_receiver's services, steps the clock and clicks, then checks which
// codes were posted and what is left of the box. The constructor installs the box maker first,
// which is what lets Show cast the returned entity to MsgBox. kOk and kCancel go out in the
// records that Show passes and come back through Received, so the list of codes tells which answer
// was sent and how often. A box goes away by itself after its fade, so tests that wait that long
// save the id first and ask Exists instead of touching the pointer.
class MsgBoxTest : public ControlTest {
protected:
    MsgBoxTest() {
        UsePaintModule();
        InstallMessageBoxes(m_objects);
    }
    // A box from the engine service, with the buttons asked for and the fade-in finished.
    MsgBox* Show(bool ok, bool cancel, int seconds, const char* text = "abcd") {
        // A null record is how a button is left out, so the addresses are passed on only for the
        // buttons asked for.
        const EventRecord okMessage = To(kOk), cancelMessage = To(kCancel);
        auto* box = dynamic_cast<MsgBox*>(m_receiver->ShowMessageBox(
            text, ok ? &okMessage : nullptr, cancel ? &cancelMessage : nullptr, seconds));
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and cannot
        // be used in a function that returns one.
        EXPECT_NE(box, nullptr);
        Deliver();
        return box;
    }
    // Frames of 10 ms for that long.
    void Wait(uint32_t ms) {
        // Whole frames only, rounded up: 25 would run three frames, 30 ms.
        for (uint32_t t = 0; t < ms; t += 10) Frame(10);
    }
    void ClickOn(TextButton* button) { Click(int(button->GetX()), int(button->GetY())); }
    bool Exists(int id) { return m_objects->GetObjectById(id) != nullptr; }

    static constexpr int kOk = 50001;
    static constexpr int kCancel = 50002;
};

TEST_F(MsgBoxTest, CountdownShowsEachSecondThenCancels) {
    MsgBox* box = Show(true, true, 3);
    const int id = box->GetId();
    // shown and times grow in step: times[i] is the clock when shown[i] was first seen.
    std::vector<int> shown = {box->GetSecondsLeft()};
    std::vector<uint32_t> times = {m_core.Now()};
    uint32_t cancelled = 0;
    // The 6000 ms limit makes the test fail instead of hang if the cancel never comes.
    while (!cancelled && m_core.Now() - times[0] < 6000) {
        Frame(10);
        if (box->GetSecondsLeft() != shown.back()) {
            shown.push_back(box->GetSecondsLeft());
            times.push_back(m_core.Now());
            // One digit is enough here, since the values stay between 0 and 3; at 2 the last glyph
            // drawn must be '2'.
            EXPECT_EQ(Glyphs()->m_drawn.back(), char32_t('0' + shown.back()));
        }
        // Kept in a variable because reading takes the events out; the check for an empty list at
        // the end relies on that.
        const std::vector<int> posted = Received();
        if (posted.empty()) continue;
        EXPECT_EQ(posted, std::vector<int>{kCancel});
        cancelled = m_core.Now();
    }
    EXPECT_EQ(shown, (std::vector<int>{3, 2, 1, 0}));
    // The cancel closes the interval of the 0. Four values make four intervals, so a countdown
    // from 3 runs for about four seconds, not three.
    times.push_back(cancelled);
    for (size_t i = 1; i < times.size(); ++i) {
        EXPECT_GE(times[i] - times[i - 1], 1000u) << i;
        // The 50 ms of slack are five frames of 10 ms.
        EXPECT_LE(times[i] - times[i - 1], 1050u) << i;
    }
    EXPECT_LT(box->GetAlpha(), 1.0);  // fading
    Wait(500);
    EXPECT_FALSE(Exists(id));
    EXPECT_TRUE(Received().empty());
}

TEST_F(MsgBoxTest, CountdownStartsAtNinetyNineAtMost) {
    // 150 is cut to 99 while 99 itself passes unchanged; 0 means no countdown at all, so there is
    // no canvas for it.
    EXPECT_EQ(Show(true, false, 150)->GetSecondsLeft(), 99);
    EXPECT_EQ(Show(true, false, 99)->GetSecondsLeft(), 99);
    EXPECT_EQ(Show(true, false, 0)->GetCountdownCanvas(), nullptr);
}

TEST_F(MsgBoxTest, FirstAnswerIsTheOnlyOne) {
    struct Case {
        const char* name;
        bool ok, cancel;
        uint32_t waitMs;  // before the presses
        bool pressOk, pressCancel;
        std::vector<int> posted;
    };
    // With 3 seconds the box shows 0 from about 3000 ms and cancels at about 4000 ms. A press at
    // 3100 therefore still wins, and one at 4100 meets a box that has already answered.
    const std::vector<Case> cases = {
        {"OK in the last second", true, true, 3100, true, false, {kOk}},
        {"Cancel during the fade after OK", true, true, 1000, true, true, {kOk}},
        {"OK during the fade after the countdown ran out",
         true,
         true,
         4100,
         true,
         false,
         {kCancel}},
        {"an OK-only box running out posts nothing", true, false, 5000, false, false, {}},
        {"OK while the box still fades in", true, true, 100, true, false, {kOk}},
    };
    for (const Case& c : cases) {
        MsgBox* box = Show(c.ok, c.cancel, 3);
        const int id = box->GetId();
        // cancel is null for the OK-only box, so a case must not press a button it did not ask
        // for.
        TextButton* ok = box->GetOkButton();
        TextButton* cancel = box->GetCancelButton();
        Wait(c.waitMs);
        if (c.pressOk) ClickOn(ok);
        // Comes after the OK press, so when both are set this click lands on a box that is already
        // closing.
        if (c.pressCancel) ClickOn(cancel);
        // Longer than the whole countdown and the fade together, so a late second answer would
        // still be caught by the check below.
        Wait(6000);
        EXPECT_EQ(Received(), c.posted) << c.name;
        EXPECT_FALSE(Exists(id)) << c.name;
    }
}

TEST_F(MsgBoxTest, DraggingTheFrameMovesButtonsAndCountdown) {
    MsgBox* box = Show(true, true, 30);
    CanvasEntity* frame = box->GetFrameCanvas();
    EntityBase* parts[] = {frame, box->GetOkButton(), box->GetCancelButton(),
                           box->GetCountdownCanvas()};
    std::vector<double> xs, ys;
    for (EntityBase* p : parts) {
        xs.push_back(p->GetX());
        ys.push_back(p->GetY());
    }
    // The buttons sit near the bottom edge, so a press 5 pixels below the top, at the middle, can
    // only take hold of the frame.
    const int x = int(frame->GetX()), y = int(frame->GetTop()) + 5;  // on the frame only
    Press(x, y);
    m_input->OnMouseMove(x + 30, y + 20, 0);
    Release(x + 30, y + 20);
    // Exact equality: each part must shift by the full 30 and 20, or the box would come apart
    // while dragged.
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(parts[i]->GetX(), xs[i] + 30) << i;
        EXPECT_EQ(parts[i]->GetY(), ys[i] + 20) << i;
    }
    EXPECT_TRUE(Received().empty());
}

TEST_F(MsgBoxTest, ServiceSizesTheBoxAndPlacesItsButtons) {
    struct Case {
        const char* name;
        bool ok, cancel;
        // Expected centres relative to the frame's centre (x) and its bottom (y).
        double okX, cancelX, countdownX, countdownY;
    };
    // The countdown stands in the button row, 20 above the bottom, except with both buttons, where
    // it moves up to 45. A 0 for a button that was not asked for is only a filler and is not
    // checked.
    const Case cases[] = {
        {"both", true, true, -50, 50, 90, -45},
        {"OK only", true, false, 0, 0, 90, -20},
        {"Cancel only", false, true, 0, -50, 10, -20},
        {"neither", false, false, 0, 0, 10, -20},
    };
    for (const Case& c : cases) {
        MsgBox* box = Show(c.ok, c.cancel, 9);
        CanvasEntity* frame = box->GetFrameCanvas();
        ASSERT_NE(frame, nullptr);
        // One line of 15 below 70 pixels of frame and buttons; centred on the view.
        EXPECT_EQ(frame->GetCanvasWidth(), 200) << c.name;
        EXPECT_EQ(frame->GetCanvasHeight(), 85) << c.name;
        EXPECT_EQ(frame->GetX(), 400) << c.name;
        EXPECT_EQ(box->GetZ(), 100000) << c.name;
        // Integer division: 85 / 2 is 42, so the offsets in the table count from 42 below the
        // frame's centre.
        const double cx = frame->GetX(), bottom = frame->GetY() + 85 / 2;
        if (c.ok) {
            EXPECT_EQ(box->GetOkButton()->GetX() - cx, c.okX) << c.name;
            EXPECT_EQ(box->GetOkButton()->GetY() - bottom, -20) << c.name;
            EXPECT_EQ(box->GetOkButton()->GetText(), "确定");
            // 100000.001 has no exact binary form, hence the tolerant comparison; the small step
            // puts the button just above the box's own z.
            EXPECT_DOUBLE_EQ(box->GetOkButton()->GetZ(), 100000.001) << c.name;
        }
        if (c.cancel) {
            EXPECT_EQ(box->GetCancelButton()->GetX() - cx, c.cancelX) << c.name;
            EXPECT_EQ(box->GetCancelButton()->GetY() - bottom, -20) << c.name;
            EXPECT_EQ(box->GetCancelButton()->GetText(), "取消");
        }
        EXPECT_EQ(box->GetOkButton() != nullptr, c.ok) << c.name;
        EXPECT_EQ(box->GetCancelButton() != nullptr, c.cancel) << c.name;
        EntityBase* countdown = box->GetCountdownCanvas();
        ASSERT_NE(countdown, nullptr);
        EXPECT_EQ(countdown->GetX() - cx, c.countdownX) << c.name;
        EXPECT_EQ(countdown->GetY() - bottom, c.countdownY) << c.name;
        m_objects->RemoveObject(box->GetId());
    }
}

TEST_F(MsgBoxTest, ManyShortLinesWidenTheBox) {
    // Lines of one character need hardly any width, so only the height can force the box wider.
    MsgBox* box = Show(true, false, 0, "a\nb\nc\nd\ne\nf\ng\nh\ni\nj\nk\nl\nm\nn");
    // 70 + 14 x 15 = 280 at 200 and 250 wide, so one more step to 300.
    EXPECT_EQ(box->GetFrameCanvas()->GetCanvasWidth(), 300);
    EXPECT_EQ(box->GetFrameCanvas()->GetCanvasHeight(), 280);
}

TEST_F(MsgBoxTest, SystemDetailsIsABoxWithoutButtons) {
    auto* box = dynamic_cast<MsgBox*>(m_receiver->ShowSystemDetails());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetFrameCanvas()->GetCanvasWidth(), 300);
    EXPECT_EQ(box->GetFrameCanvas()->GetCanvasHeight(), 200);
    EXPECT_EQ(box->GetFrameCanvas()->GetPixel(5, 150), 0x8000u);
    EXPECT_EQ(box->GetOkButton(), nullptr);
    EXPECT_EQ(box->GetCancelButton(), nullptr);
    EXPECT_EQ(box->GetCountdownCanvas(), nullptr);
    EXPECT_EQ(box->GetSpare(), nullptr);
    EXPECT_EQ(box->GetX(), 400);
    // No buttons are pressed and no countdown runs, so nothing should close the box in this time.
    Wait(3000);
    EXPECT_TRUE(Exists(box->GetId()));  // it stays until removed
}

}  // namespace

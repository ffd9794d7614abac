// The scroll bar: thumb length and place from the numbers, track clicks and thumb drags through
// the input module with what the owner hears, the arrow buttons by direction, the resize that
// counts them, the kept line step and a thumb with no room to move.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/canvas_entity.h"
#include "engine/picture_entity.h"
#include "engine_ui/picture_button.h"
#include "engine_ui/scroll_bar.h"
#include "tests/engine_ui/control_fixture.h"

namespace {

class ScrollBarTest : public ControlTest {
protected:
    ScrollBarTest() {
        m_receiver->onEvent = [this](const EventRecord& r) {
            if (r.code == EVT_SCROLL) heard.push_back(*reinterpret_cast<ScrollInfo*>(r.param1));
        };
    }
    // A bar whose track runs from 200 to 400 (vertical) or 300 to 500 (horizontal).
    ScrollBar* AddBar(bool vertical) {
        auto* bar = AddControl<ScrollBar>();
        bar->Create(m_receiver->GetId(), vertical ? 16 : 200, vertical ? 200 : 16, vertical, 0);
        bar->MoveTo(400, 300);
        bar->Show();
        bar->Invalidate();
        return bar;
    }
    std::vector<ScrollInfo> heard;
};

TEST_F(ScrollBarTest, ThumbLengthAndPlaceFollowTheNumbers) {
    struct Case {
        double position, page, total;
        double length, top;
    };
    const Case cases[] = {
        {0, 100, 1000, 20, 201},                             // one pixel inside the top
        {900, 100, 1000, 20, 380},                           // on the bottom
        {450, 100, 1000, 20, 290},  {0, 10, 1000, 15, 201},  // the minimum length, not 2
        {0, 1000, 1000, 200, 200},  // the page is everything: the thumb fills the track
        {5000, 100, 1000, 20, 380},
    };
    ScrollBar* bar = AddBar(true);
    for (const Case& c : cases) {
        bar->SetScrollInfo(c.position, c.page, c.total, -1.0);
        CanvasEntity* thumb = bar->GetThumb();
        EXPECT_EQ(thumb->GetHeight(), c.length) << c.position << " " << c.page;
        EXPECT_EQ(thumb->GetCanvasHeight(), int(c.length)) << c.position << " " << c.page;
        EXPECT_EQ(thumb->GetTop(), c.top) << c.position << " " << c.page;
        EXPECT_EQ(thumb->GetX(), 400);
        EXPECT_EQ(bar->GetThumbLength(), int(c.length));
    }
    bar->SetScrollInfo(10, 20, 0, 40.0);  // a total of 0 moves nothing
    EXPECT_EQ(bar->GetThumb()->GetTop(), 380);
    EXPECT_EQ(bar->GetPosition(), 10);
    EXPECT_EQ(bar->GetLineStep(), 15.0);
}

TEST_F(ScrollBarTest, TrackClickJumpsToThePointersShare) {
    ScrollBar* bar = AddBar(true);
    bar->SetScrollInfo(0, 100, 1000, -1.0);
    Click(400, 300);  // the middle: 500, not centred on the pointer
    Frame(600);
    Click(400, 399);  // the very bottom: at most total - page
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].position, 500);
    EXPECT_EQ(heard[0].page, 100);
    EXPECT_EQ(heard[0].total, 1000);
    EXPECT_EQ(heard[1].position, 900);
    EXPECT_EQ(bar->GetPosition(), 900);
    EXPECT_EQ(bar->GetThumb()->GetBottom(), 400);
}

TEST_F(ScrollBarTest, ThumbDragMovesByThePointerInsideTheTrackOnly) {
    ScrollBar* bar = AddBar(true);
    bar->SetScrollInfo(0, 100, 1000, -1.0);
    Press(400, 210);  // on the thumb (201 to 221)
    EXPECT_EQ(bar->GetThumb()->GetTop(), 201);
    m_input->OnMouseMove(400, 300, 0);
    Deliver();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].position, (201 + 90 - 200) * 900 / 180.0);
    m_input->OnMouseMove(400, 450, 0);  // below the track
    Deliver();
    Release(400, 450);
    EXPECT_EQ(heard.size(), 1u);
    EXPECT_EQ(bar->GetPosition(), heard[0].position);
}

TEST_F(ScrollBarTest, ThumbWithNoRoomGoesToAnEndNeverNan) {
    struct Case {
        double minLength;  // as long as the track, or longer (then its top lies above the track's)
        int dy;
        double position;
    };
    const Case cases[] = {{200, 0, 0}, {200, 5, 900}, {200, -5, 0}, {250, 60, 900}, {250, 0, 0}};
    ScrollBar* bar = AddBar(true);
    for (const Case& c : cases) {
        bar->SetMinThumbLength(c.minLength);
        bar->SetScrollInfo(0, 100, 1000, -1.0);
        InputState input;
        input.x = 400;
        input.y = 300;
        input.dy = c.dy;
        EventRecord drag;
        MakeEventRecord(&drag, bar->GetId(), CMD_SCROLLBAR_THUMB_DRAG, 0,
                        reinterpret_cast<intptr_t>(&input));
        EXPECT_EQ(bar->OnEvent(&drag), 1);
        ASSERT_FALSE(heard.empty());
        EXPECT_FALSE(std::isnan(heard.back().position)) << c.minLength << " " << c.dy;
        EXPECT_EQ(heard.back().position, c.position) << c.minLength << " " << c.dy;
    }
}

TEST_F(ScrollBarTest, ArrowsHangOutsideTheEndsOfTheirDirection) {
    const PictureView arrow = Strip(16, 16);
    ScrollBar* vertical = AddBar(true);
    vertical->CreateLeftButton(arrow);  // not on a vertical bar
    EXPECT_EQ(vertical->GetFirstButton(), nullptr);
    vertical->CreateUpButton(arrow);
    vertical->CreateDownButton(arrow);
    ASSERT_NE(vertical->GetFirstButton(), nullptr);
    ASSERT_NE(vertical->GetSecondButton(), nullptr);
    EXPECT_EQ(vertical->GetFirstButton()->GetY(), 192);  // placed before there is content
    EXPECT_EQ(vertical->GetSecondButton()->GetY(), 408);
    EXPECT_EQ(vertical->GetTotalLength(), 232);
    vertical->Show();  // the buttons came after the bar was shown
    vertical->Invalidate();
    Click(400, 405);
    EXPECT_EQ(Received(), std::vector<int>{EVT_SCROLL_DOWN});

    vertical->Resize(16, 132);  // the whole length: the track takes 100 of it
    EXPECT_EQ(vertical->GetHeight(), 100);
    EXPECT_EQ(vertical->GetTotalLength(), 132);
    EXPECT_EQ(vertical->GetSecondButton()->GetY(), 358);
    vertical->Resize(16, 32);  // nothing left for the track
    EXPECT_EQ(vertical->GetHeight(), 100);

    ScrollBar* horizontal = AddBar(false);
    horizontal->CreateUpButton(arrow);
    EXPECT_EQ(horizontal->GetFirstButton(), nullptr);
    horizontal->CreateLeftButton(arrow);
    horizontal->CreateRightButton(arrow);
    horizontal->SetScrollInfo(0, 100, 1000, -1.0);
    EXPECT_EQ(horizontal->GetFirstButton()->GetX(), 292);
    EXPECT_EQ(horizontal->GetSecondButton()->GetX(), 508);
    EXPECT_EQ(horizontal->GetThumb()->GetLeft(), 301);
    EXPECT_EQ(horizontal->GetThumb()->GetWidth(), 20);
    const int thumbId = horizontal->GetThumb()->GetId();
    m_objects->RemoveObject(horizontal->GetId());
    EXPECT_EQ(m_objects->GetObjectById(thumbId), nullptr);
}

TEST_F(ScrollBarTest, LineStepStartsAtFifteenAndMinusOneKeepsIt) {
    ScrollBar* bar = AddBar(true);
    EXPECT_EQ(bar->GetLineStep(), 15.0);
    bar->SetScrollInfo(0, 100, 1000, 30.0);
    EXPECT_EQ(bar->GetLineStep(), 30.0);
    bar->SetScrollInfo(0, 100, 1000, -1.0);
    EXPECT_EQ(bar->GetLineStep(), 30.0);
    bar->SetLineStep(0);
    EXPECT_EQ(bar->GetLineStep(), 30.0);
}

TEST_F(ScrollBarTest, ThumbLooksAndGripFollowTheThumb) {
    ScrollBar* bar = AddBar(true);
    const PictureView thumbPicture = Strip(12, 20, 3), grip = Strip(8, 8, 1);
    bar->SetThumbInfo(thumbPicture);
    EXPECT_EQ(bar->GetThumb()->GetCanvasWidth(), 12);
    bar->SetPattern(grip);
    bar->SetScrollInfo(0, 100, 1000, -1.0);
    ASSERT_NE(bar->GetGrip(), nullptr);
    EXPECT_EQ(bar->GetGrip()->GetY(), bar->GetThumb()->GetY());
    const uint32_t frameColour[] = {0x010000, 0x020000, 0x030000};  // the strip's frames
    auto look = [&] { return bar->GetThumb()->GetPixel(6, 10); };
    EXPECT_EQ(look(), frameColour[0]);
    MoveTo(400, 210);
    EXPECT_EQ(look(), frameColour[1]);
    Press(400, 210);
    EXPECT_EQ(look(), frameColour[2]);
    Release(400, 210);
    EXPECT_EQ(look(), frameColour[1]);
    MoveTo(100, 100);
    EXPECT_EQ(look(), frameColour[0]);
    bar->SetScrollInfo(900, 100, 1000, -1.0);
    EXPECT_EQ(bar->GetGrip()->GetY(), bar->GetThumb()->GetY());
}

}  // namespace

// The list scroll bar: thumb start and length from the numbers as a table, content that fits
// (page at least the range) giving position 0 with the thumb at the track's start for every
// drag and click, a click past the end, the direction in the notification, the whole-number
// answers, the resize that lays the track out again, and a removed bar taking its grip along.
#include <gtest/gtest.h>

#include <vector>

#include "engine/canvas_entity.h"
#include "engine/picture_entity.h"
#include "engine_ui/picture_button.h"
#include "side_panel/list_scroll_bar.h"
#include "tests/engine_ui/control_fixture.h"

namespace {

class ListScrollBarTest : public ControlTest {
protected:
    ListScrollBarTest() {
        m_receiver->onEvent = [this](const EventRecord& r) {
            if (r.code != EVT_SCROLL) return;
            heard.push_back(*reinterpret_cast<ScrollInfo*>(r.param1));
            directions.push_back(int(r.param2));
        };
    }
    // A bar whose track runs from 200 to 400 (vertical) or 300 to 500 (horizontal).
    CListScrollBar* AddBar(bool vertical) {
        auto* bar = AddControl<CListScrollBar>();
        bar->Create(m_receiver->GetId(), vertical ? 16 : 200, vertical ? 200 : 16, vertical, 0);
        bar->MoveTo(400, 300);
        bar->Show();
        bar->Invalidate();
        return bar;
    }
    // A thumb drag or a track click as the bar's canvases send them (a thumb that fills the
    // track leaves no track to click through the input module).
    void Send(CListScrollBar* bar, int code, int y, int dy) {
        InputState input;
        input.x = 400;
        input.y = y;
        input.dy = dy;
        EventRecord record;
        MakeEventRecord(&record, bar->GetId(), code, 0, reinterpret_cast<intptr_t>(&input));
        bar->OnEvent(&record);
    }
    std::vector<ScrollInfo> heard;
    std::vector<int> directions;
};

TEST_F(ListScrollBarTest, ThumbFollowsTheNumbers) {
    struct Case {
        double position, page, range;
        double start, length;
        int position2, max;
    };
    const Case cases[] = {
        {0, 100, 1000, 201, 20, 0, 900},     {450, 100, 1000, 290, 20, 450, 900},
        {900, 100, 1000, 380, 20, 900, 900}, {0.9, 10, 1000, 201, 15, 0, 990},
        {0, 200, 100, 200, 200, 0, 0},   // content that fits: the whole track
        {30, 100, 100, 200, 200, 0, 0},  // page = range: position 0
        {5, 500, 60, 200, 200, 0, 0},
    };
    CListScrollBar* bar = AddBar(true);
    for (const Case& c : cases) {
        bar->SetScrollInfo(c.position, c.page, c.range, -1.0);
        EXPECT_EQ(bar->GetThumb()->GetTop(), c.start)
            << c.position << "/" << c.page << "/" << c.range;
        EXPECT_EQ(bar->GetThumb()->GetHeight(), c.length) << c.position << "/" << c.page;
        EXPECT_EQ(bar->GetPosition(), c.position2) << c.position << "/" << c.page;
        EXPECT_EQ(bar->GetMaxPosition(), c.max) << c.position << "/" << c.page;
    }
    bar->SetScrollInfo(450, 100, 1000, -1.0);
    bar->SetScrollInfo(10, 20, 0, -1.0);  // a range of 0 keeps the thumb
    EXPECT_EQ(bar->GetThumb()->GetTop(), 290);
    EXPECT_EQ(bar->GetThumb()->GetHeight(), 20);
}

TEST_F(ListScrollBarTest, ContentThatFitsScrollsNowhere) {
    CListScrollBar* bar = AddBar(true);
    for (double page : {100.0, 150.0}) {
        bar->SetScrollInfo(0, page, 100, -1.0);
        for (int dy : {-30, 0, 40}) Send(bar, CMD_SCROLLBAR_THUMB_DRAG, 300, dy);
        Send(bar, CMD_SCROLLBAR_TRACK_CLICK, 390, 0);
    }
    ASSERT_EQ(heard.size(), 8u);
    for (const ScrollInfo& info : heard) EXPECT_EQ(info.position, 0);
    EXPECT_EQ(bar->GetThumb()->GetTop(), 200);
}

TEST_F(ListScrollBarTest, ClickPastTheEndAndTheDirectionOfEachBar) {
    CListScrollBar* vertical = AddBar(true);
    vertical->SetScrollInfo(0, 100, 1000, -1.0);
    Click(400, 399);
    CListScrollBar* horizontal = AddBar(false);
    horizontal->MoveTo(400, 500);
    horizontal->SetScrollInfo(0, 50, 300, -1.0);
    Frame(600);
    Click(499, 500);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].position, 900);
    EXPECT_EQ(heard[0].total, 1000);
    EXPECT_EQ(heard[1].position, 250);
    EXPECT_EQ(directions, (std::vector<int>{1, 0}));
    EXPECT_EQ(horizontal->GetPosition(), 250);
    EXPECT_EQ(horizontal->GetMaxPosition(), 250);
}

TEST_F(ListScrollBarTest, ResizeLaysTheTrackOutAgain) {
    const PictureView arrow = Strip(16, 16);
    CListScrollBar* bar = AddBar(true);
    bar->CreateUpButton(arrow);
    bar->CreateDownButton(arrow);
    bar->SetScrollInfo(900, 100, 1000, -1.0);
    bar->Resize(16, 132);  // the track takes what the arrows leave: 100
    EXPECT_EQ(bar->GetTrack()->GetHeight(), 100);
    EXPECT_EQ(bar->GetTrack()->GetCanvasHeight(), 100);
    EXPECT_EQ(bar->GetThumb()->GetBottom(), bar->GetTrack()->GetBottom());
    EXPECT_EQ(bar->GetTotalLength(), 132);
    EXPECT_EQ(bar->GetSecondButton()->GetY(), bar->GetTrack()->GetBottom() + 8);
}

TEST_F(ListScrollBarTest, ARemovedBarTakesItsGrip) {
    CListScrollBar* bar = AddBar(true);
    bar->SetPattern(Strip(8, 8, 1));
    ASSERT_NE(bar->GetGrip(), nullptr);
    const int grip = bar->GetGrip()->GetId();
    m_objects->RemoveObject(bar->GetId());
    Frame();
    EXPECT_EQ(m_objects->GetObjectById(grip), nullptr);
}

}  // namespace

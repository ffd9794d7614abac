// The splitter bar through the scene's maker: its size and arrow from the pictures, the arrow's
// looks, and two presses that collapse the side panel and restore it to the scene's width.
#include <gtest/gtest.h>

#include "engine/canvas_entity.h"
#include "framework/game_frame.h"
#include "framework/scene_makers.h"
#include "side_panel/splitter_bar.h"
#include "side_panel/splitter_maker.h"
#include "tests/side_panel/box_fixture.h"

namespace {

// A scene that only counts its layouts.
class CountingFrame : public CGameFrame {
public:
    int OnCreate() override { return 1; }
    void Layout() override { ++layouts; }
    int GetSidePanelWidth() override { return 282; }
    int layouts = 0;
};

class SplitterBarTest : public SkinTest {
protected:
    SplitterBarTest() {
        InstallSceneSplitter();
        m_frame = AddControl<CountingFrame>();
        m_frame->SetName("GameFrame");
        m_frame->SetPanelWidth2(282);
    }
    ~SplitterBarTest() override { InstallSplitterMaker(nullptr); }
    CountingFrame* m_frame = nullptr;
};

TEST_F(SplitterBarTest, TwoPressesCollapseAndRestoreTheSidePanel) {
    SplitterMaker* maker = GetSplitterMaker();
    auto* bar = dynamic_cast<CSplitterBar*>(maker->MakeSplitter(m_frame));
    ASSERT_NE(bar, nullptr);
    EXPECT_STREQ(bar->GetName(), "SplitterBar");
    EXPECT_EQ(bar->GetArrow()->GetCanvasHeight(), 85);
    bar->SetSize(6, 300);
    bar->MoveTo(500, 300);
    bar->Show();
    maker->Redraw(bar);
    bar->Invalidate();
    EXPECT_EQ(bar->GetBodyCanvas()->GetHeight(), 300);
    EXPECT_EQ(bar->GetArrow()->GetY(), 300);
    EXPECT_EQ(bar->GetArrow()->GetPixel(3, 40), 0x010000u);  // "箭头右", frame 0
    Frame(600);

    MoveTo(500, 300);
    EXPECT_EQ(bar->GetArrow()->GetPixel(3, 40), 0x020000u);  // hovered: frame 1
    Click(500, 300);
    EXPECT_TRUE(maker->IsCollapsed(bar));
    EXPECT_EQ(m_frame->GetPanelWidth2(), 0);
    EXPECT_EQ(m_frame->layouts, 1);
    Frame(600);
    Click(500, 300);
    EXPECT_FALSE(maker->IsCollapsed(bar));
    EXPECT_TRUE(bar->IsExpanded());
    EXPECT_EQ(m_frame->GetPanelWidth2(), 282);
    EXPECT_EQ(m_frame->layouts, 2);
    MoveTo(100, 100);
    EXPECT_EQ(bar->GetArrow()->GetPixel(3, 40), 0x010000u);
    maker->SetCollapsed(bar, true);
    EXPECT_TRUE(bar->IsCollapsed());
}

}  // namespace

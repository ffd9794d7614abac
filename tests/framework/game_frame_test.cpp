// The frame scene on a headless engine: layout by work area, the splitter's collapse, frame
// parts with and without their pictures, caption buttons, maximising, fitting and dragging the
// main window, the advert page kept out of the way of a layout, and the command table.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "engine/canvas_entity.h"
#include "engine_ui/picture_button.h"
#include "framework/advert_web_window.h"
#include "framework/scene_commands.h"
#include "framework/scene_makers.h"
#include "framework/url_open_job.h"
#include "platform/fs.h"
#include "platform/ini.h"
#include "platform/shell.h"
#include "tests/framework/scene_fixture.h"

namespace {

using plat::RECT;

// Turns a rectangle into a vector, so that one check compares the four sides and a failure prints
// them.
std::vector<int> Sides(const RECT& r) {
    return {r.left, r.top, r.right, r.bottom};
}

// Adds nothing to the base fixture and builds nothing in advance: a test calls Build itself,
// because the size of the work area decides the layout.
class GameFrameTest : public SceneTest {};

// One work area width with the smallest window width, the side panel width and the splitter state
// it must lead to.
struct LayoutCase {
    int work;
    int minWidth, sideWidth;
    bool collapsed;
};

class FrameLayoutTest : public SceneTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(FrameLayoutTest, FollowsTheWorkArea) {
    const LayoutCase& c = GetParam();
    Build(c.work);
    EXPECT_EQ(m_frame->GetMinWidth(), c.minWidth);
    EXPECT_EQ(m_frame->GetSidePanelWidth(), c.sideWidth);
    EXPECT_EQ(Collapsed(), c.collapsed);
    const int side = c.collapsed ? 0 : c.sideWidth;
    // Open, the side panel ends 4 short of the window's right edge. Collapsed, it keeps its width
    // but starts at W, just outside the window. With W at 1280 and a panel of 282, x0 is 994.
    const int x0 = c.collapsed ? W : W - side - 4;
    EXPECT_EQ(Sides(Rect(m_frame->side)), (std::vector<int>{x0, 25, x0 + c.sideWidth, H - 4}));
    // The gap of 6 is the splitter's place. In the same example the table ends at 988; with the
    // splitter collapsed it would run on to W - 10.
    const int right = (c.collapsed ? W - 4 : x0) - 6;
    EXPECT_EQ(Sides(Rect(m_frame->view)), (std::vector<int>{4, 25, right, H - 4}));
    // The splitter stands right of the table, as high as it.
    EXPECT_EQ(m_frame->GetSplitter()->GetLeft(), right);
    EXPECT_EQ(m_frame->GetSplitter()->GetHeight(), H - 4 - 25);
}

// 1280 and 1279 stand on either side of a limit, where the smallest width falls from 1050 to 800.
// At 800 there is no room for the side panel, so it starts collapsed.
INSTANTIATE_TEST_SUITE_P(WorkAreas, FrameLayoutTest,
                         ::testing::Values(LayoutCase{1280, 1050, 282, false},
                                           LayoutCase{1279, 800, 284, false},
                                           LayoutCase{800, 800, 250, true}));

TEST_F(GameFrameTest, ScenePositionsAreTheChildrensRectangles) {
    Build(1280);
    EXPECT_EQ(Sides(GetScenePosition()), Sides(Rect(m_frame->view)));
    EXPECT_EQ(Sides(GetScenePosition2()), Sides(Rect(m_frame->side)));
    // Without a frame the helpers have no children to measure, and the answer is an empty
    // rectangle.
    m_app->frame = nullptr;
    EXPECT_EQ(Sides(GetScenePosition()), (std::vector<int>{0, 0, 0, 0}));
}

// The advert bar's page as the scene sees it: whether it shows, and the calls it gets.
class AdvertPage : public EngineObject, public CAdvertWebWindow {
public:
    void NavigateAdvert() override { calls.push_back("navigate"); }
    int IsAdvertShown() override { return shown; }
    void HideWebView() override { calls.push_back("hide"); }
    void ShowWebView() override { calls.push_back("show"); }
    // Starts as not showing, so the first layout must leave the page alone.
    int shown = 0;
    std::vector<std::string> calls;
};

TEST_F(GameFrameTest, TheAdvertPageIsHiddenForTheLayoutAndShownAgainWhenItWasShowing) {
    Build(1280);
    auto* page = new AdvertPage;
    m_objects->AddObject(page, nullptr);
    // The scene finds the page by this name, so it must be set before Layout runs.
    page->SetName("AdvertBar");
    m_frame->Layout();
    EXPECT_TRUE(page->calls.empty());
    page->shown = 1;
    m_frame->Layout();
    // The order matters: the page is hidden before the parts move and shown again when they have
    // their places.
    EXPECT_EQ(page->calls, (std::vector<std::string>{"hide", "show"}));
    // The main window's start call reaches the bar's page; another object or none gets nothing.
    page->calls.clear();
    StartAdvertBar(page);
    StartAdvertBar(nullptr);
    // A plain object without the advert interface: the call must pass it over, as it does null.
    EngineObject other;
    StartAdvertBar(&other);
    EXPECT_EQ(page->calls, (std::vector<std::string>{"navigate"}));
}

TEST_F(GameFrameTest, SmallWorkAreaCollapsesTheSplitterAfterEveryMaximiseOrFit) {
    Build(800);
    // The command switches between fitted and maximised, so three passes cover both directions.
    for (int i = 0; i < 3; ++i) {
        // Opens the splitter by hand first; otherwise a splitter left collapsed would pass the
        // check without the command having done anything.
        m_splitters->SetCollapsed(m_frame->GetSplitter(), false);
        Send(CMD_FRAME_FIT);
        EXPECT_TRUE(Collapsed()) << i;
        EXPECT_EQ(m_frame->GetPanelWidth2(), 0);
    }
}

// The parameter tells whether the frame pictures are present.
class FramePartsTest : public SceneTest, public ::testing::WithParamInterface<bool> {};

TEST_P(FramePartsTest, TakeTheirPicturesOrTheDefaultColour) {
    const bool pictures = GetParam();
    Build(1280, 700, pictures);
    CanvasEntity* caption = m_frame->GetCaption();
    // A picture sets the size of its part. Without one the part falls back to a default: 25 for
    // the caption's height and 3 for the thickness of a border.
    EXPECT_EQ(caption->GetCanvasHeight(), pictures ? 30 : 25);
    EXPECT_EQ(caption->GetCanvasWidth(), W);
    EXPECT_EQ(m_frame->GetLeftBorder()->GetCanvasWidth(), pictures ? 5 : 3);
    EXPECT_EQ(m_frame->GetRightBorder()->GetCanvasWidth(), pictures ? 7 : 3);
    EXPECT_EQ(m_frame->GetBottomBorder()->GetCanvasHeight(), pictures ? 6 : 3);
    // GetX is the centre, half the width in from the edge: W - 3.5 with the picture, W - 1.5
    // without. The 2.0 keeps the half that integer division would lose.
    EXPECT_EQ(m_frame->GetRightBorder()->GetX(), W - (pictures ? 7 : 3) / 2.0);
    if (!pictures) {
        // Pixel (1, 1) lies inside even the strips that are 3 thick.
        for (CanvasEntity* c : {caption, m_frame->GetLeftBorder(), m_frame->GetBottomBorder()})
            EXPECT_EQ(c->GetPixel(1, 1), RGB(34, 177, 76));
    }
    // The caption lies above the borders, so it covers them where they meet.
    EXPECT_EQ(caption->GetZ(), 100100);
    EXPECT_EQ(m_frame->GetBottomBorder()->GetZ(), 100001);
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutPictures, FramePartsTest, ::testing::Bool());

TEST_F(GameFrameTest, CaptionButtonsRunLeftwardsFromTheRightEdge) {
    Build(1280);
    // Integer division on purpose of the comparison: 31 / 2 gives 15, the whole pixel on which the
    // buttons are centred.
    const double cy = (30 + 1) / 2;
    // The first button ends 4 from the window's right edge. The loop then steps left by each
    // button's own width, so neighbours touch without a gap, and the list must keep the order on
    // screen.
    double right = W - 4;
    using B = CGameFrame;
    for (int i :
         {B::BTN_CLOSE, B::BTN_FIT, B::BTN_MIN, B::BTN_HELP, B::BTN_SETTINGS, B::BTN_SHOP}) {
        PictureButton* b = m_frame->GetFrameButton(i);
        EXPECT_EQ(b->GetRight(), right) << i;
        EXPECT_EQ(b->GetY(), cy) << i;
        right -= b->GetWidth();
    }
    EXPECT_EQ(m_frame->GetFrameButton(B::BTN_CLOSE)->GetClickMessage().code, CMD_FRAME_CLOSE);
    EXPECT_EQ(m_frame->GetFrameButton(B::BTN_SHOP)->GetClickMessage().code, CMD_FRAME_SHOP);
    // The title canvas sits on the caption's left edge, just above it.
    EXPECT_EQ(m_frame->GetTitleCanvas()->GetLeft(), 0);
    EXPECT_GT(m_frame->GetTitleCanvas()->GetZ(), m_frame->GetCaption()->GetZ());
}

TEST_F(GameFrameTest, FittingAndMaximisingMoveTheWindowWithTheTopmostHintOff) {
    Build(1280);
    const EventRecord* dbl = m_frame->GetCaption()->FindEventBinding(EVT_LBUTTONDBLCLK);
    ASSERT_NE(dbl, nullptr);
    EXPECT_EQ(dbl->code, CMD_FRAME_FIT);
    // Built maximised, the window first goes to its fitted size of 1050 by 600, and the panel
    // width drops from 282 to 250. The second command restores both.
    Send(CMD_FRAME_FIT);
    EXPECT_EQ(Sides(WindowRect()), (std::vector<int>{100, 100, 100 + 1050, 100 + 600}));
    EXPECT_EQ(m_frame->GetMaximizedFlag(), 0);
    EXPECT_EQ(m_frame->GetPanelWidth(), 250);
    EXPECT_EQ(m_frame->GetPanelWidth2(), 250);
    Send(CMD_FRAME_FIT);
    EXPECT_EQ(Sides(WindowRect()), (std::vector<int>{0, 0, W, H}));
    EXPECT_EQ(m_frame->GetPanelWidth(), 282);
    const auto calls = m_display->WindowPosCalls();
    // One window move for each switch. An extra move would show here even if the final rectangle
    // were right.
    ASSERT_EQ(calls.size(), 2u);
    for (const auto& call : calls) EXPECT_EQ(call.insertAfter, plat::HWND_NOTOPMOST);
}

TEST_F(GameFrameTest, DraggingAMaximisedWindowFitsItUnderTheCursor) {
    Build(1280);
    const EventRecord* press = m_frame->GetCaption()->FindEventBinding(EVT_LBUTTONDOWN);
    ASSERT_NE(press, nullptr);
    EXPECT_EQ(press->code, CMD_FRAME_DRAG_BEGIN);
    // The press only records where the drag began; the window does not change until the cursor
    // moves.
    Send(CMD_FRAME_DRAG_BEGIN, 0, State(640, 10));
    EXPECT_EQ(m_frame->GetDragOrigin().x, 640);
    // 960 of 1280 is three quarters. A fitted width of 1050 leaves 230 to spare, and 230 * 960 /
    // 1280 gives 172 in whole numbers. Placing the window by this share keeps it under the cursor.
    plat::SetCursorPos(960, 12);
    Send(CMD_FRAME_DRAG_MOVE);
    // Three quarters across the screen: three quarters of the room the fitted window leaves.
    EXPECT_EQ(m_frame->GetFittedPosition().x, (1280 - 1050) * 960 / 1280);
    EXPECT_EQ(WindowRect().right - WindowRect().left, 1050);
    const plat::POINT fitted = m_frame->GetFittedPosition();
    // Fitted: the window follows the cursor's travel since the last move.
    Send(CMD_FRAME_DRAG_BEGIN, 0, State(300, 10));
    // Read back from the scene, so the travel below is measured from the point it really uses.
    const plat::POINT origin = m_frame->GetDragOrigin();
    plat::SetCursorPos(origin.x + 15, origin.y + 7);
    Send(CMD_FRAME_DRAG_MOVE);
    EXPECT_EQ(WindowRect().left, fitted.x + 15);
    EXPECT_EQ(WindowRect().top, fitted.y + 7);
    // Losing the focus ends the drag: further moves do nothing.
    const EventRecord* lost = m_frame->GetCaption()->FindEventBinding(EVT_KILLFOCUS);
    ASSERT_NE(lost, nullptr);
    // Sends whatever code the caption has bound to the loss of focus, so the binding is tested
    // together with its effect.
    Send(lost->code);
    // -1 marks that no drag is under way, which is what makes later moves do nothing.
    EXPECT_EQ(m_frame->GetDragOrigin().x, -1);
    plat::SetCursorPos(origin.x + 300, origin.y + 100);
    Send(CMD_FRAME_DRAG_MOVE);
    // Still 15 from the fitted place, although the cursor has gone 300 away.
    EXPECT_EQ(WindowRect().left, fitted.x + 15);
}

TEST_F(GameFrameTest, CommandTable) {
    Build(1280);
    Send(CMD_FRAME_SETTINGS);
    EXPECT_EQ(TakeLog(), (SceneLog{"main 80000084"}));
    Send(CMD_FRAME_MINIMIZE);
    EXPECT_TRUE(plat::IsIconic(m_window.m_hWnd));
    Send(CMD_BUY_CHARACTER);  // no character shown: nothing opens
    m_app->m_offline = 1;
    Send(CMD_FRAME_HELP);
    // Covers both commands above: neither the purchase without a character nor the help while
    // offline reaches a view or opens a box.
    EXPECT_TRUE(TakeLog().empty());
    // Offline the shop's page opens in the browser, from its thread.
    std::mutex lock;
    std::vector<std::string> opened;
    // The recorder is called on the job's thread, so the list is guarded by a mutex. The address
    // is the last argument of the command.
    plat::SetShellRecorder([&](const std::vector<std::string>& argv) {
        std::lock_guard<std::mutex> hold(lock);
        opened.push_back(argv.back());
    });
    // Without the shop's host nothing opens and a message box says the page is not available.
    char folder[] = "/tmp/qsjp_shop_XXXXXX";
    // An empty folder of its own serves as program folder, so the settings start without a shop
    // host and no real file is touched.
    ASSERT_NE(::mkdtemp(folder), nullptr);
    ::setenv("QSJP_PROGRAM_DIR", folder, 1);
    // Makes the program folder be worked out again now that the variable has changed.
    plat::ResetProgramDir();
    m_frame->OpenShop(12);
    Send(CMD_FRAME_SHOP);
    // One box for the direct call and one for the shop button.
    EXPECT_EQ(TakeLog(), (SceneLog(2, "box 抱歉，该页面暂时无法打开。")));
    plat::WritePrivateProfileString("SHOP", "Host", "shop.qsjp.local",
                                    m_app->GetGameIniPath().c_str());
    // -1 is no item: it opens no page, and the log at the end shows that it brings no box either.
    m_frame->OpenShop(-1);
    m_frame->OpenShop(12);
    // Waits up to about a second for the other thread. The lock is let go before the sleep, or the
    // recorder could not add its entry.
    for (int i = 0; i < 200; ++i) {
        {
            std::lock_guard<std::mutex> hold(lock);
            if (!opened.empty()) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    {
        std::lock_guard<std::mutex> hold(lock);
        EXPECT_EQ(opened,
                  std::vector<std::string>{"http://shop.qsjp.local/clothes.aspx?clothesid=12"});
    }
    // The recorder refers to local variables of this test, so it must be removed before they go
    // out of scope.
    plat::SetShellRecorder(nullptr);
    ::unsetenv("QSJP_PROGRAM_DIR");
    // Needed a second time, now that the variable is gone, so later tests do not look in the
    // deleted folder.
    plat::ResetProgramDir();
    EXPECT_EQ(std::system(("rm -rf '" + std::string(folder) + "'").c_str()), 0);
    // The opened page's job comes back to the main window, whose owner frees it.
    plat::MSG done{};
    // The job's message is posted from its thread and may come after the page was recorded, hence
    // a second wait.
    for (int i = 0; i < 200; ++i) {
        if (plat::PeekMessage(&done, m_window.m_hWnd, WM_URL_OPENED, WM_URL_OPENED)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Must stop the test on failure: without the message, wParam holds no job to free.
    ASSERT_EQ(done.message, WM_URL_OPENED);
    // The message carries the job as a bare pointer. The test stands in for the main window here
    // and frees it once.
    delete reinterpret_cast<UrlOpenJob*>(done.wParam);
    // The command posts the close instead of destroying the window, so the scene can still be used
    // below.
    EXPECT_EQ(Send(CMD_FRAME_CLOSE), 1);
    plat::MSG msg;
    ASSERT_TRUE(plat::PeekMessage(&msg, m_window.m_hWnd, plat::WM_CLOSE, plat::WM_CLOSE));
    m_frame->UpdateLayout();
    // The single entry also proves that nothing since the two message boxes was logged.
    EXPECT_EQ(TakeLog(), (SceneLog{"enter"}));
}

}  // namespace

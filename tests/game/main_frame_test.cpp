// The game's main window on the headless display: the dialog bar it is created with, a bar that
// fails (no main window), and an offline start from a replay file that fills the table, posts
// the start-up's end to the window and writes the settings at exit.
#include "game/main_frame.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/game_frame.h"
#include "game/qsjp_app.h"
#include "platform/display.h"
#include "platform/font.h"
#include "platform/process.h"
#include "tests/framework/app_fixture.h"

namespace {

using namespace plat;

// Stands in for a window whose bar cannot be created, so the refusal can be tested without
// breaking a resource.
class FailingBarFrame : public CMainFrame {
protected:
    bool CreateDialogBar() override { return false; }
};

class FrameApp : public CQsjpApp {
public:
    // With failBar unset the call goes through the game's own version, so the other tests exercise
    // the real frame. The flag must be set before this is called, because it is read just once,
    // here.
    int CreateMainWindow() override {
        if (failBar) return CreateMainWindowWith(std::make_unique<FailingBarFrame>());
        return CQsjpApp::CreateMainWindow();
    }
    using CGameApp::m_commandLine;
    bool failBar = false;
};

class MainFrameTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        UseFakeGlyphs(true);
        // The display is reset and sized before the application exists, so windows from an earlier
        // test cannot influence this one.
        HeadlessDisplay* display = GetHeadlessDisplay();
        ASSERT_NE(display, nullptr);
        display->Reset();
        display->SetScreen(1024, 768, 32);
        m_app = std::make_unique<FrameApp>();
        // Becomes the main window's caption, which the first test reads back.
        m_app->m_commandLine.title = "千手棋牌";
    }
    void TearDown() override {
        // The application goes first and the queue is drained after it, so messages it left behind
        // do not reach the next test. The command line and the fake glyphs outlive the fixture and
        // are put back by hand.
        m_app.reset();
        MSG msg;
        while (PeekMessage(&msg)) DispatchMessage(&msg);
        SetCommandLine("");
        UseFakeGlyphs(false);
        AppFixture::TearDown();
    }
    std::unique_ptr<FrameApp> m_app;
};

TEST_F(MainFrameTest, TheMainWindowHasItsZeroHeightDialogBar) {
    ASSERT_EQ(m_app->CreateMainWindow(), 1);
    auto* frame = dynamic_cast<CMainFrame*>(m_app->GetMainFrame());
    ASSERT_NE(frame, nullptr);
    // The bar must be the child that the frame finds under its dialog id, not merely some window
    // the frame points to.
    const HWND bar = frame->GetDialogBar()->GetSafeHwnd();
    EXPECT_EQ(GetDlgItem(frame->GetSafeHwnd(), IDD_DIALOG_BAR), bar);
    RECT r{};
    GetWindowRect(bar, &r);
    EXPECT_EQ(r.bottom - r.top, 0);
    const HWND button = GetDlgItem(bar, IDC_TOP);
    ASSERT_NE(button, 0u);
    EXPECT_EQ(GetWindowText(button), "IDC_TOP");
    EXPECT_EQ(GetWindowText(frame->GetSafeHwnd()), "千手棋牌");
    EXPECT_EQ(AfxGetMainWnd(), frame);
}

TEST_F(MainFrameTest, AFailingDialogBarRefusesTheWindow) {
    m_app->failBar = true;
    // Creation reports 0 and leaves both the frame pointer and the handle empty, so no half-made
    // window stays behind.
    EXPECT_EQ(m_app->CreateMainWindow(), 0);
    EXPECT_EQ(m_app->GetMainFrame(), nullptr);
    EXPECT_EQ(m_app->GetMainWindowHandle(), 0u);
}

TEST_F(MainFrameTest, AnOfflineStartFillsTheTableAndTheExitWritesTheSettings) {
    // The file's single byte is enough for start-up to succeed in replay mode. It must exist and
    // be on the command line before InitInstance runs.
    WriteNative("last.kqrep", "x");
    SetCommandLine(m_dir + "last.kqrep");
    ASSERT_TRUE(m_app->InitInstance());
    EXPECT_EQ(m_app->IsReplayMode(), 1);
    EXPECT_EQ(m_app->GetSeatedCount(), 3);
    EXPECT_EQ(m_app->GetChairUserName(2), "上家");
    EXPECT_EQ(m_app->GetScoreRounds(), 100);
    const HWND main = m_app->GetMainWindowHandle();
    ASSERT_NE(main, 0u);
    MSG msg;
    // The message range is narrowed to the one message and it is removed without being dispatched,
    // so this proves the posting and not its handling.
    EXPECT_TRUE(PeekMessage(&msg, main, WM_POST_INIT, WM_POST_INIT, PM_REMOVE));
    // The settings file is read only after this call because the exit is what is expected to write
    // it.
    m_app->ExitInstance();
    EXPECT_EQ(ReadNative("qsjp.ini"),
              "[GAMESET]\r\nSoundEffect=0\r\nMusic=0\r\nRejectKanPaiAsk=0\r\n"
              "RejectPassSound=0\r\nUnLikeTip=0\r\n");
}

}  // namespace

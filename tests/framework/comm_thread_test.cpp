// The communication thread and its wait dialog, on the headless display with fake glyphs and a
// fake clock: the bar's bands in the presented pixels and their rotation, the hide timer, the
// packet hand-over and the text that closes the game.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "framework/game_comm_thread.h"
#include "framework/hall_crypt.h"
#include "net/ozt_socket.h"
#include "net/wire_format.h"
#include "platform/display.h"
#include "platform/font.h"
#include "platform/process.h"
#include "tests/framework/app_fixture.h"

namespace {

using plat::HeadlessDisplay;

// Waits up to two seconds of real time for the thread to get there.
bool Eventually(const std::function<bool()>& done) {
    for (int i = 0; i < 400; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // One last look, because the state may have changed during the final sleep.
    return done();
}

// Red goes in the high byte, the layout the headless frame's pixels are compared in. A COLORREF
// from RGB() holds red in the low byte: (69, 96, 39) is 0x456027 here and 0x276045 there, so the
// two must not be mixed.
uint32_t Rgb(int r, int g, int b) {
    return uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

class CommThreadTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        plat::UseFakeGlyphs(true);
        m_display = plat::GetHeadlessDisplay();
        ASSERT_NE(m_display, nullptr);
        m_display->Reset();
        // The fake clock is in place before the thread starts, so the timers below run on fake
        // time.
        m_clock.Install();
        m_app = std::make_unique<TestGameApp>();
        ASSERT_EQ(m_app->StartCommThread(), 1);
        m_dialog = m_app->GetWaitDialogWindow();
        ASSERT_NE(m_dialog, 0u);
    }
    void TearDown() override {
        // The application goes first, while the fake clock and glyphs are still installed. Taking
        // those away earlier would pull them from under a running thread.
        m_app.reset();
        m_clock.Uninstall();
        plat::UseFakeGlyphs(false);
        AppFixture::TearDown();
    }
    CWaitDialog& Dialog() { return m_app->GetCommThread()->GetWaitDialog(); }
    bool Shown() { return plat::IsWindowVisible(m_dialog); }
    int Presents() { return m_display->PresentCount(m_dialog); }
    HeadlessDisplay::Frame Frame() {
        HeadlessDisplay::Frame f;
        EXPECT_TRUE(m_display->LastFrame(m_dialog, &f));
        return f;
    }
    // The colour in the middle of each band of the bar.
    std::vector<uint32_t> Bands(const HeadlessDisplay::Frame& f) {
        plat::RECT bar;
        plat::GetWindowRect(Dialog().GetBar().m_hWnd, &bar);
        // The width is cut into six equal bands and each is sampled at its centre, so a pixel lost
        // to the integer division does not move a sample into the next band.
        const int band = (bar.right - bar.left) / 6, y = (bar.top + bar.bottom) / 2;
        std::vector<uint32_t> out;
        for (int i = 0; i < 6; ++i) out.push_back(f.Pixel(bar.left + band * i + band / 2, y));
        return out;
    }
    // Moves the fake clock and lets the thread see it.
    void Advance(uint32_t ms) {
        m_clock.Advance(ms);
        // The real sleep gives the thread time to act on the new fake time. Checks that nothing
        // happened depend on it, since they have no condition to wait for.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }

    plat::FakeClock m_clock{1000};
    HeadlessDisplay* m_display = nullptr;
    std::unique_ptr<TestGameApp> m_app;
    plat::HWND m_dialog = 0;
};

TEST(WaitBarTest, BandsStepTowardTheSecondColour) {
    CWaitBar bar;
    bar.SetColors(RGB(46, 70, 26), RGB(115, 148, 66));
    EXPECT_EQ(bar.GetStep(0), -23);
    EXPECT_EQ(bar.GetStep(1), -26);
    // Each step is a third of the difference from the second colour to the first, truncated toward
    // zero: (46 - 115) / 3 = -23, (70 - 148) / 3 = -26, (26 - 66) / 3 = -13.
    EXPECT_EQ(bar.GetStep(2), -13);
    // Band 3 has the first colour and band i lies |i - 3| steps from it, so the pattern closes on
    // itself when it rotates. Band 0 is three steps away: blue 26 + 3 * 13 = 65, one short of the
    // requested 66 because the step was truncated.
    const COLORREF expected[6] = {RGB(115, 148, 65), RGB(92, 122, 52), RGB(69, 96, 39),
                                  RGB(46, 70, 26),   RGB(69, 96, 39),  RGB(92, 122, 52)};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(bar.GetBandColor(i), expected[i]) << i;
}

TEST_F(CommThreadTest, DialogShowsTextAndRotatesTheBarOnlyWhileShown) {
    EXPECT_FALSE(Shown());
    m_app->ShowWaitText("正在连接游戏服务器......", 1);
    ASSERT_TRUE(Eventually([&] { return Presents() > 0; }));
    EXPECT_EQ(plat::GetForegroundWindow(), m_dialog);
    HeadlessDisplay::Frame f = Frame();
    EXPECT_EQ(f.width, 311);
    EXPECT_EQ(f.height, 68);
    // The button face around, the text's fake glyphs black at the text control's corner.
    EXPECT_EQ(f.Pixel(2, 2), Rgb(240, 240, 240));
    EXPECT_EQ(f.Pixel(27, 19), Rgb(0, 0, 0));
    std::vector<uint32_t> bands = Bands(f);
    EXPECT_EQ(bands[2], Rgb(69, 96, 39));
    EXPECT_EQ(bands[0], Rgb(115, 148, 65));
    EXPECT_EQ(bands[5], Rgb(92, 122, 52));
    EXPECT_EQ(bands[3], Rgb(46, 70, 26));

    // One band to the right per 200 ms.
    int before = Presents();
    // The clock has not moved since the text was shown, so 199 ms is one short of the first period
    // and the next single millisecond completes it.
    Advance(199);
    EXPECT_EQ(Presents(), before);
    Advance(1);
    ASSERT_TRUE(Eventually([&] { return Presents() > before; }));
    const std::vector<uint32_t> moved = Bands(Frame());
    // The colour of band i is now in band i + 1, and that of band 5 wraps round to band 0.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(moved[(i + 1) % 6], bands[i]) << i;

    // Hidden: the bar stands still and nothing is presented.
    m_app->ShowWaitText("", 0);
    // The count is taken after the dialog is gone, otherwise a present still under way could be
    // mistaken for one made while hidden.
    ASSERT_TRUE(Eventually([&] { return !Shown(); }));
    before = Presents();
    Advance(200);
    Advance(200);
    EXPECT_EQ(Presents(), before);
    EXPECT_FALSE(Dialog().GetBar().IsRunning());
}

// A 24-bit BMP of two pixels: red on the left, blue on the right.
std::string TwoPixelBmp() {
    // Writes the low n bytes of v, lowest first, as BMP headers need them: le(62, 4) gives 3E 00
    // 00 00.
    auto le = [](uint32_t v, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += char((v >> (8 * i)) & 0xFF);
        return out;
    };
    // The file is 14 bytes of file header, 40 of info header and 8 of pixels, 62 in all, and the
    // pixels start at 14 + 40 = 54.
    std::string bmp = "BM" + le(62, 4) + le(0, 4) + le(54, 4);
    // Two pixels wide, one high, one plane, 24 bits, uncompressed. The row's 6 bytes are padded to
    // a multiple of four, which gives the image size of 8.
    bmp += le(40, 4) + le(2, 4) + le(1, 4) + le(1, 2) + le(24, 2) + le(0, 4) + le(8, 4) + le(0, 4) +
           le(0, 4) + le(0, 4) + le(0, 4);
    // The length is passed because the data starts with a zero byte, where a plain C string would
    // end. The last two bytes are the row's padding.
    bmp += std::string("\x00\x00\xFF\xFF\x00\x00\x00\x00", 8);  // B, G, R per pixel
    return bmp;
}

TEST_F(CommThreadTest, TheSkinGivesBackgroundAndBarColours) {
    MakeDir("skins");
    WriteNative("skins/bk.bmp", TwoPixelBmp());
    WriteNative("skins/skin.ini",
                "[BitmapResource]\nCommDlgBK=bk.bmp\n[CommColors]\nWaitBarfg=200 0 0\n"
                "WaitBarbg=0 0 90\n");
    // SetUp started the thread before these skin files existed. The restart makes a new dialog
    // that reads them, and m_dialog has to follow to the new handle.
    m_app->StopCommThread();
    ASSERT_EQ(m_app->StartCommThread(), 1);
    m_dialog = m_app->GetWaitDialogWindow();
    EXPECT_TRUE(Dialog().HasBackground());
    EXPECT_EQ(Dialog().GetSkinPath(), m_dir + "skins\\skin.ini");
    m_app->ShowWaitText("skin", 1);
    ASSERT_TRUE(Eventually([&] { return Presents() > 0; }));
    const HeadlessDisplay::Frame f = Frame();
    EXPECT_EQ(f.Pixel(2, 2), Rgb(255, 0, 0));  // the picture stretched over the whole dialog
    EXPECT_EQ(f.Pixel(f.width - 3, f.height - 3), Rgb(0, 0, 255));
    const std::vector<uint32_t> bands = Bands(f);
    EXPECT_EQ(bands[3], Rgb(200, 0, 0));
    // The steps are (200 - 0) / 3 = 66, 0 and (0 - 90) / 3 = -30. Band 2 is one step from the
    // first colour: 200 - 66 = 134, 0 and 0 + 30 = 30.
    EXPECT_EQ(bands[2], Rgb(134, 0, 30));  // steps (66, 0, -30)
}

TEST_F(CommThreadTest, TheFirstTextsTimerHidesALaterTextWithoutSeconds) {
    m_app->ShowWaitTextFor("first", 5);
    ASSERT_TRUE(Eventually([&] { return Shown(); }));
    Advance(2000);
    m_app->ShowWaitText("second", 1);
    ASSERT_TRUE(Eventually([&] { return Dialog().GetText() == "second"; }));
    // 2000 + 2999 is 4999 ms after the first text, one short of its five seconds. The second text
    // neither cancelled nor restarted that timer.
    Advance(2999);
    EXPECT_TRUE(Shown());
    Advance(1);
    EXPECT_TRUE(Eventually([&] { return !Shown(); }));
}

TEST_F(CommThreadTest, HideMessageHidesATimedText) {
    m_app->ShowWaitTextFor("timed", 5);
    ASSERT_TRUE(Eventually([&] { return Shown(); }));
    // The 0 decides, not the text: a non-empty string still hides the dialog, ahead of the five
    // second timer.
    m_app->ShowWaitText("ignored", 0);
    EXPECT_TRUE(Eventually([&] { return !Shown(); }));
}

TEST_F(CommThreadTest, PacketsGoToTheTargetOrAreFreed) {
    // Both records and the 16-byte buffer are allocated here, and posting hands them over to the
    // thread. The lambda must not touch them afterwards.
    auto post = [&](int32_t code) {
        auto* head = new ConnectionHead;
        auto* record = new RequestRecord;
        record->head.requestId = code;
        record->dataLength = 16;
        record->data = new uint8_t[16]();
        EXPECT_TRUE(plat::PostThreadMessage(m_app->GetCommThread()->m_nThreadID, WM_OZT_REQUEST,
                                            plat::WPARAM(head), plat::LPARAM(record)));
    };
    post(1);  // no target yet: freed by the thread

    plat::Window target;
    ASSERT_TRUE(target.CreateEx(0, nullptr, "target", 0, plat::RECT{0, 0, 10, 10}, 0, 0));
    const plat::DWORD thread = m_app->GetCommThread()->m_nThreadID;
    // The target is itself set by a posted message, which queues behind the first packet, so that
    // packet is handled while there is no target.
    plat::PostThreadMessage(thread, WM_COMM_SET_TARGET, target.m_hWnd, 0);
    ASSERT_TRUE(
        Eventually([&] { return m_app->GetCommThread()->GetTargetWindow() == target.m_hWnd; }));
    post(2);
    plat::MSG msg;
    ASSERT_TRUE(Eventually([&] { return plat::PeekMessage(&msg, target.m_hWnd) != 0; }));
    ASSERT_EQ(msg.message, WM_OZT_REQUEST);
    // The receiving window now owns both records. The request's buffer has to be released before
    // the record that points to it.
    std::unique_ptr<ConnectionHead> head(reinterpret_cast<ConnectionHead*>(msg.wParam));
    auto* record = reinterpret_cast<RequestRecord*>(msg.lParam);
    EXPECT_EQ(record->head.requestId, 2);
    FreeRequestData(record);
    delete record;

    target.DestroyWindow();  // a target that went: freed again
    post(3);
    m_app->StopCommThread();
    EXPECT_EQ(m_app->GetCommThread(), nullptr);
    EXPECT_EQ(m_app->GetWaitDialogWindow(), 0u);
}

TEST_F(CommThreadTest, TextAndQuitClosesTheMainWindowAfterFiveSeconds) {
    plat::Window main;
    ASSERT_TRUE(main.CreateEx(0, nullptr, "main", 0, plat::RECT{0, 0, 10, 10}, 0, 0));
    m_app->m_pMainWnd = &main;
    const uint32_t start = plat::GetTickCount();
    m_app->ShowTextAndQuit("bye");
    // The call blocks for its five seconds on the fake clock, so the time has passed when it
    // returns and the close message is already waiting.
    EXPECT_EQ(plat::GetTickCount() - start, 5000u);
    plat::MSG msg;
    ASSERT_TRUE(plat::PeekMessage(&msg, main.m_hWnd));
    EXPECT_EQ(msg.message, plat::WM_CLOSE);
    EXPECT_TRUE(Eventually([&] { return Dialog().GetText() == "bye" && !Shown(); }));
    // The window is local and the application lives on until TearDown, so the pointer must not
    // outlast this scope.
    m_app->m_pMainWnd = nullptr;
}

// A hall on a thread of its own that answers each sign request to the window it names, for
// the user it is told.
class SignHall : public plat::WinThread {
public:
    class HallWindow : public plat::Window {
    public:
        plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam,
                                 plat::LPARAM lParam) override {
            if (message != WM_HALL_GET_SIGN) return Default();
            HallSignReply reply{};
            reply.userId = m_user;
            plat::SetFieldText(reply.sign, sizeof reply.sign, "s1gn");
            // The request number arrives in lParam and is echoed in the reply.
            reply.requestId = uint32_t(lParam);
            const std::vector<uint8_t> plain = plat::RecordBytes(reply);
            std::vector<uint8_t> sealed(plain.size());
            EncryptHallData(uint32_t(plain.size()), plain.data(), sealed.data());
            plat::COPYDATASTRUCT cds{COPYDATA_SIGN_REPLY, uint32_t(sealed.size()), sealed.data()};
            // SendMessage returns after the receiver has handled the data, so it may point at the
            // local buffer. A posted message would outlive it.
            plat::SendMessage(plat::HWND(wParam), plat::WM_COPYDATA, m_hWnd, plat::LPARAM(&cds));
            return 0;
        }
        // Atomic because the test changes it while the hall's thread answers.
        std::atomic<int32_t> m_user{0};
    };
    bool InitInstance() override {
        m_ok = m_window.CreateEx(0, nullptr, "hall", 0, plat::RECT{0, 0, 1, 1}, 0, 0);
        // Signalled even when the window could not be made, so the test goes on to check m_ok
        // instead of waiting out its time. m_ok is written first for that reason.
        m_made.Set();
        return m_ok;
    }
    int ExitInstance() override {
        // Windows are destroyed on the thread that created them, so this belongs here and not in
        // the test body.
        m_window.DestroyWindow();
        return 0;
    }
    HallWindow m_window;
    plat::Event m_made{true, false};
    bool m_ok = false;
};

TEST_F(CommThreadTest, TheDialogTakesTheHallsSignReplies) {
    WriteNative("keys.ini", "[Hall]\nKey=000102030405060708090a0b0c0d0e0f\n");
    ASSERT_EQ(LoadHallKey(m_dir + "keys.ini"), 1);
    SignHall hall;
    ASSERT_TRUE(hall.CreateThread());
    ASSERT_EQ(hall.m_made.Wait(2000), plat::WAIT_OBJECT_0);
    ASSERT_TRUE(hall.m_ok);
    // The fourth field carries the hall's window and the sixth the user, 10001, against whom the
    // replies are checked.
    plat::SetCommandLine("1|host|2|" + std::to_string(hall.m_window.m_hWnd) + "|0|10001|3|0|0");
    ASSERT_EQ(m_app->ParseCommandLine(), 1);

    hall.m_window.m_user = 10001;
    EXPECT_EQ(m_app->GetSignFromHall(), "s1gn");
    hall.m_window.m_user = 10002;  // a reply for someone else ends the wait without a sign
    EXPECT_EQ(m_app->GetSignFromHall(), "");

    hall.PostThreadMessage(plat::WM_QUIT, 0, 0);
    // The thread uses members of the local hall object, so it has to end before that goes out of
    // scope.
    hall.Wait(2000);
    LoadHallKey(m_dir + "none.ini");
}

}  // namespace

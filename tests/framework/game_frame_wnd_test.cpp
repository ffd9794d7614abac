// The frame window made by CreateMainWindow on the headless display, with a recording request
// client, dispatcher and hall window of this process: server packets by connection id, the
// lost connection's texts, a throwing handler, the close rules, the hall records with their
// checks, the timers and the notice download through the fake HTTP GET.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>

#include "framework/command_codes.h"
#include "framework/frame_splitter_wnd.h"
#include "framework/game_frame.h"
#include "framework/game_frame_wnd.h"
#include "framework/game_server_client.h"
#include "framework/hall_crypt.h"
#include "framework/server_notify_handler.h"
#include "net/ozt_socket.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/font.h"
#include "platform/http.h"
#include "platform/record_io.h"
#include "tests/framework/app_fixture.h"

namespace {

using namespace plat;
using Log = std::vector<std::string>;

// RecordingClient answers with this id, so a packet sent as kConnection + 1 = 8 belongs to another
// connection.
constexpr int32_t kConnection = 7;
constexpr int32_t kTable = 4;
constexpr int32_t kGameId = 77;

// The request overrides send nothing and write one line each to the application's log. The
// handler, the scene and the message boxes write to the same log, so a test can compare the order
// of events across all of them. The log is borrowed and must outlive the client.
class RecordingClient : public CGameServerClient {
public:
    explicit RecordingClient(Log* log) : m_log(log) {}
    int32_t GetConnectionId() const override { return kConnection; }
    int CheckInGame(std::string&) override {
        m_log->push_back("in game check");
        // 0 lets a close go on to leaving the table; 1, with an exit request 10 s old, keeps the
        // window open in CloseRules.
        return inGame;
    }
    int LeaveTable(std::string& text, int32_t userId, int32_t chair) override {
        m_log->push_back("leave " + std::to_string(userId) + " " + std::to_string(chair));
        text = leaveText;
        // The answer is 1 with or without a text, so the window can tell a refusal only by the
        // text: an empty leaveText lets it close, 请稍候 keeps it open.
        return 1;
    }
    int ReportPlayerLeft(std::string&, int32_t userId, int32_t chair) override {
        m_log->push_back("left " + std::to_string(userId) + " " + std::to_string(chair));
        return 1;
    }
    int ReportNotifyFailure(std::string&, int32_t code, const void*, int32_t length) override {
        m_log->push_back("failure " + std::to_string(code) + " " + std::to_string(length));
        return 1;
    }
    int ReportNetStats(std::string&) override {
        m_log->push_back("stats");
        return 1;
    }
    int EnterGame(std::string& text) override {
        m_log->push_back("enter");
        text = enterText;
        // 1 while no text is set. A text means a refusal and turns the answer to 0, after which
        // EnterTable returns 0 and WM_CLOSE is posted.
        return enterText.empty();
    }
    void Disconnect() override { m_log->push_back("disconnect"); }
    int inGame = 0;
    std::string leaveText, enterText;

private:
    Log* m_log;
};

// Throws for 229500, records everything else.
class RecordingHandler : public CServerNotifyHandler {
public:
    explicit RecordingHandler(Log* log) : m_log(log) {}
    void OnNotify(int32_t code, const uint8_t*, size_t length) override {
        // Logged before the throw, so the log shows that the handler was reached even when it
        // fails.
        m_log->push_back("notify " + std::to_string(code) + " " + std::to_string(length));
        if (code == 229500) throw std::runtime_error("bad body");
    }
    void RecordLastNotify(int32_t code, const uint8_t*, size_t length) override {
        m_log->push_back("last " + std::to_string(code) + " " + std::to_string(length));
    }

private:
    Log* m_log;
};

// Watches for the notice text on its way through the side panel and hands each event on to
// RectPanel, whose answer it returns.
class LoggingSide : public RectPanel {
public:
    explicit LoggingSide(Log* log) : m_log(log) {}
    int OnEvent(EventRecord* e) override {
        // param1 is read as a pointer to NUL-ended text and copied into the log at once, so the
        // log does not depend on how long the sender keeps its buffer.
        if (e->code == CMD_NOTIFY_TEXT_READY)
            m_log->push_back("notice " + std::string(reinterpret_cast<const char*>(e->param1)));
        return RectPanel::OnEvent(e);
    }

private:
    Log* m_log;
};

// Puts a LoggingSide in place and turns three reactions to hall records into log lines, so a test
// sees which records got past the window's checks.
class SceneWithPanel : public CGameFrame {
public:
    explicit SceneWithPanel(Log* log) : m_log(log) {}
    void OnSceneCreated() override { SetSubSystem(new LoggingSide(m_log)); }
    void OnHallPlayerRecord(PlayerRecord* r) override {
        m_log->push_back("hall player " + std::to_string(r->userId));
    }
    void ShowPlayerDetail2(const PlayerRecord& r) override {
        m_log->push_back("detail " + std::to_string(r.userId));
    }
    void ShowSmallPlayerBoard(int32_t userId, int, int) override {
        m_log->push_back("small board " + std::to_string(userId));
    }

private:
    Log* m_log;
};

// Hands the window the recording client, handler and scene through its getters and factory, and
// turns message boxes and chat lines into log entries with all their arguments.
class FrameApp : public TestGameApp {
public:
    FrameApp() : client(&log), handler(&log) {}
    CGameServerClient* GetGameClient() override { return &client; }
    CServerNotifyHandler* GetNotifyHandler() override { return &handler; }
    CGameFrame* CreateGameFrame() override { return new SceneWithPanel(&log); }
    CGameStateHolder* GetGameStateHolder() override { return &holder; }
    void ShowMessageBox2(const std::string& text, int seconds, int style,
                         const std::string& face) override {
        log.push_back("box2 " + text + " " + std::to_string(seconds) + " " + std::to_string(style) +
                      " " + face);
    }
    void ShowMessageBox(const std::string& text, const EventRecord*, const EventRecord*,
                        int seconds, int style, const std::string& face) override {
        log.push_back("box " + text + " " + std::to_string(seconds) + " " + std::to_string(style) +
                      " " + face);
    }
    // The prefix ends in a space and the text itself may begin with one, which is why waitLine in
    // CloseRules has two spaces after "chat".
    void ShowChatLine(const std::string& text) override { log.push_back("chat " + text); }
    void StopCommThread() override { log.push_back("stop comm"); }
    int CanRequestForceQuit() override { return 0; }
    using CGameApp::m_chairNo;
    using CGameApp::m_commandLine;
    using CGameApp::m_matchMode;
    using CGameApp::m_players;
    using CGameApp::m_room;
    using CGameApp::m_tableNo;

    // Declared ahead of client and handler, which hold its address: it is built before them and
    // destroyed after them.
    Log log;
    RecordingClient client;
    RecordingHandler handler;
    CQsjpGameStateHolder holder;
};

class RecordingHall : public Window {
public:
    LRESULT WindowProc(UINT message, WPARAM, LPARAM lParam) override {
        // Only the kind is kept, because the structure behind lParam belongs to the sender and is
        // valid just while the message is handled.
        if (message == WM_COPYDATA)
            kinds.push_back(reinterpret_cast<const COPYDATASTRUCT*>(lParam)->dwData);
        return message == WM_COPYDATA ? 1 : Default();
    }
    std::vector<uintptr_t> kinds;
};

class FrameWndTest : public AppFixture {
protected:
    // The order matters: the hall key and the hall window must exist before the application, whose
    // command line carries the window's handle, and the main window comes last because it reads
    // the seats and table filled in here.
    void SetUp() override {
        AppFixture::SetUp();
        UseFakeGlyphs(true);
        m_display = GetHeadlessDisplay();
        ASSERT_NE(m_display, nullptr);
        m_display->Reset();
        m_display->SetScreen(1024, 768, 32);
        // EncryptHallData takes no key argument, so HallRecord depends on the key loaded from this
        // file.
        WriteNative("keys.ini", "[Hall]\nKey=000102030405060708090a0b0c0d0e0f\n");
        ASSERT_EQ(LoadHallKey(m_dir + "keys.ini"), 1);
        ASSERT_TRUE(m_hall.CreateEx(0, RegisterWndClass(0).c_str(), "hall", WS_POPUP,
                                    RECT{0, 0, 10, 10}, 0, 0));
        m_clock.Install();  // the window's timers run on it from their start
        m_app = std::make_unique<FrameApp>();
        m_app->m_commandLine.hallWindow = m_hall.m_hWnd;
        m_app->m_commandLine.userId = 1001;
        m_app->m_commandLine.gameId = kGameId;
        m_app->m_tableNo = kTable;
        m_app->m_chairNo = 1;
        // Seat 1 is the player's own, in line with m_chairNo and user 1001; seat 2 holds user
        // 2002, the one QuitRecord names.
        PlayerRecord& own = m_app->m_players.seats[1];
        own.userId = 1001;
        SetFieldText(own.name, "甲");
        PlayerRecord& other = m_app->m_players.seats[2];
        other.userId = 2002;
        SetFieldText(other.name, "乙");
        ASSERT_EQ(m_app->CreateMainWindow(), 1);
        m_wnd = m_app->GetMainFrame();
        ASSERT_NE(m_wnd, nullptr);
        m_hwnd = m_wnd->GetSafeHwnd();
    }
    void TearDown() override {
        SetHttpGetFake(nullptr);
        // The application goes first, so its window ends while the hall window and the fake clock
        // still exist. Draining afterwards takes out a WM_QUIT that the next test would otherwise
        // find.
        m_app.reset();
        Drain();
        m_hall.DestroyWindow();
        m_clock.Uninstall();
        UseFakeGlyphs(false);
        LoadHallKey("");
        AppFixture::TearDown();
    }
    // Handles what is queued; true when WM_QUIT came.
    bool Drain() {
        MSG msg;
        bool quit = false;
        // Goes on past WM_QUIT until the queue is empty, so nothing queued behind it is left for
        // the next step.
        while (PeekMessage(&msg)) {
            if (msg.message == WM_QUIT) quit = true;
            DispatchMessage(&msg);
        }
        return quit;
    }
    // Whether WM_CLOSE waits in the queue for the main window (taken out).
    bool ClosePosted() {
        MSG msg;
        // The filter leaves other messages in the queue. The WM_CLOSE found is removed without
        // being dispatched, so asking does not close the window.
        return PeekMessage(&msg, m_hwnd, WM_CLOSE, WM_CLOSE, PM_REMOVE) != 0;
    }
    // Builds a server packet and hands it to the window. Head, record and data are allocated here
    // and not deleted: the window takes them over with the message.
    void Packet(int32_t connection, int32_t code, size_t length) {
        auto* head = new ConnectionHead;
        head->connectionId = connection;
        auto* record = new RequestRecord;
        record->head.requestId = code;
        record->dataLength = int32_t(length);
        // The body is all zeros; length 0 gives a null pointer, the form used here for the
        // connection codes 1 and 2.
        record->data = length ? new uint8_t[length]() : nullptr;
        // SendMessage returns after the window has handled the packet, so the log can be checked
        // on the next line.
        SendMessage(m_hwnd, WM_OZT_REQUEST, WPARAM(head), LPARAM(record));
    }
    // A hall record as the hall sends it: encrypted and padded to blocks unless told otherwise.
    LRESULT HallRecord(uintptr_t kind, std::vector<uint8_t> plain, WPARAM from = 0,
                       bool pad = true) {
        if (pad) plain.resize(HallPaddedLength(uint32_t(plain.size())), 0);
        // A length that is not whole blocks cannot be encrypted and goes out as it is; that is how
        // the 17 and 15 byte records reach the window.
        if (plain.size() % kHallBlockSize == 0)
            EncryptHallData(uint32_t(plain.size()), plain.data(), plain.data());
        // The structure points into the local vector, which is enough because SendMessage finishes
        // before the vector goes.
        COPYDATASTRUCT cds{kind, uint32_t(plain.size()), plain.data()};
        // from = 0 means the hall window; another handle plays a foreign sender.
        return SendMessage(m_hwnd, WM_COPYDATA, from ? from : m_hall.m_hWnd, LPARAM(&cds));
    }
    // hallWindow is a field inside the record, apart from the message's sender, so a test can make
    // the two disagree.
    std::vector<uint8_t> QuitRecord(uint32_t hallWindow, int32_t table, int32_t chair) {
        HallPlayerQuitRecord r{};
        r.hallWindow = hallWindow;
        r.userId = 2002;
        r.tableNo = table;
        r.chair = chair;
        return RecordBytes(r);
    }
    std::vector<uint8_t> PlayerBytes(int32_t userId) {
        PlayerRecord r{};
        r.userId = userId;
        return RecordBytes(r);
    }
    Log& log() { return m_app->log; }

    FakeClock m_clock{100000};
    HeadlessDisplay* m_display = nullptr;
    RecordingHall m_hall;
    std::unique_ptr<FrameApp> m_app;
    CGameFrameWnd* m_wnd = nullptr;
    HWND m_hwnd = 0;
};

TEST_F(FrameWndTest, TheWindowCoversTheWorkAreaAsAPopUpAndIsAnnouncedToTheHall) {
    RECT r{}, work{};
    GetWindowRect(m_hwnd, &r);
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    EXPECT_EQ(r, work);
    // Visibility is masked out on both sides because showing the window changes that bit; the next
    // line checks it separately.
    EXPECT_EQ(GetWindowStyle(m_hwnd) & ~WS_VISIBLE, kGameFrameStyle & ~WS_VISIBLE);
    EXPECT_TRUE(IsWindowVisible(m_hwnd));
    EXPECT_EQ(GetForegroundWindow(), m_hwnd);
    EXPECT_FALSE(IsWindowTopmost(m_hwnd));  // raised, then not kept on top
    EXPECT_TRUE(m_wnd->IsTimerRunning(kHallWatchTimer));
    EXPECT_NE(m_wnd->GetScene(), nullptr);
    MSG msg;
    // PeekMessage finds it because the announcement is posted and SetUp does not drain the queue
    // after creating the window.
    EXPECT_TRUE(PeekMessage(&msg, m_hall.m_hWnd, 37125, 37125, PM_REMOVE));
    EXPECT_EQ(msg.wParam, WPARAM(m_hwnd));
    EXPECT_EQ(msg.lParam, kTable);
}

TEST_F(FrameWndTest, APacketOfAnotherConnectionIsFreedAndNothingElse) {
    Packet(kConnection + 1, 211011, 120);
    // On the own connection code 1 would log "disconnect" and a message box, so the empty log
    // shows that the id is checked before the code.
    Packet(kConnection + 1, 1, 0);
    EXPECT_TRUE(log().empty());
    Packet(kConnection, 211011, 120);
    EXPECT_EQ(log(), (Log{"notify 211011 120", "last 211011 120"}));
}

TEST_F(FrameWndTest, AClosedOrFailedConnectionShowsTheReason) {
    strcpy(m_app->m_room.serverName, "一区");
    strcpy(m_app->m_room.roomName, "新手房");
    // The reconnect text with server and room name needs both: playing and not a spectator. A
    // spectator of a running game gets the plain text.
    struct Case {
        int32_t code;
        bool playing, lookOn;
        const char* text;
    };
    const Case cases[] = {
        {1, false, false, "与服务器连接断开。"},
        {2, true, true, "与服务器连接断开。"},
        {2, true, false, "断线了！请尽快重入房间续玩。\r\n\r\n您的位置【一区_新手房】。"},
    };
    for (const Case& c : cases) {
        log().clear();
        c.playing ? m_app->SetPlaying() : m_app->ClearPlaying();
        m_app->m_commandLine.lookOn = c.lookOn;
        Packet(kConnection, c.code, 0);
        EXPECT_EQ(log(), (Log{"disconnect", std::string("box2 ") + c.text + " 30 49 pnf大哭"}));
        // The flag follows playing alone, so the spectator case also gives 1. The case without
        // playing runs first, before another one has set it.
        EXPECT_EQ(m_app->IsDroppedWhilePlaying(), c.playing ? 1 : 0);
    }
}

TEST_F(FrameWndTest, AThrowingHandlerReleasesTheEngineLockAndReportsTheFailure) {
    Packet(kConnection, 229500, 20);
    // The failure is reported with the packet's own code and length, and the packet is still
    // recorded as the last one after the throw.
    EXPECT_EQ(log(), (Log{"notify 229500 20", "failure 229500 20", "last 229500 20"}));
    // Another thread gets the lock at once.
    auto other = std::async(std::launch::async, [this] {
        m_wnd->GetCore().Lock();
        m_wnd->GetCore().Unlock();
    });
    EXPECT_EQ(other.wait_for(std::chrono::seconds(2)), std::future_status::ready);
}

TEST_F(FrameWndTest, CloseRules) {
    struct Case {
        const char* name;
        // requestAgeMs is the age of the exit request; -1 means no request and also sets the
        // application to not playing.
        int match, phase, confirmed, lookOn, inGame, requestAgeMs;
        const char* leaveText;
        Log expected;
        bool destroyed;
    };
    // 10 s have gone by since the request, and the line names the 20 s left of a 30 s wait.
    const std::string waitLine =
        "chat  <c=2906200>已经请求退出，请耐心等候其他玩家回应(20秒)。\r\n";
    const Case cases[] = {
        {"spectator", 0, 0, 0, 1, 1, -1, "", {"leave 1001 1", "stop comm"}, true},
        {"not in a game",
         0,
         0,
         0,
         0,
         0,
         -1,
         "",
         {"in game check", "leave 1001 1", "stop comm"},
         true},
        {"request 10 s old", 0, 0, 0, 0, 1, 10000, "", {"in game check", waitLine}, false},
        {"leave refused",
         0,
         0,
         0,
         0,
         0,
         -1,
         "请稍候",
         {"in game check", "leave 1001 1", "box 请稍候 5 0 "},
         false},
        {"match running", 1, 500, 0, 0, 1, -1, "", {}, false},
        {"match confirmed", 1, 500, 1, 0, 1, -1, "", {"leave 1001 1", "stop comm"}, true},
        {"match finished", 1, 600, 0, 0, 1, -1, "", {"leave 1001 1", "stop comm"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log().clear();
        m_hall.kinds.clear();
        // One application serves all the cases, so each case sets every value the close looks at
        // instead of relying on the one before.
        m_app->m_matchMode = c.match;
        m_app->SetMatchPhase(c.phase);
        m_app->SetQuitConfirmed(c.confirmed);
        m_app->m_commandLine.lookOn = c.lookOn;
        m_app->client.inGame = c.inGame;
        m_app->client.leaveText = c.leaveText;
        c.requestAgeMs >= 0 ? m_app->SetPlaying() : m_app->ClearPlaying();
        m_app->holder.SetForceQuitTick(c.requestAgeMs >= 0 ? GetTickCount() - c.requestAgeMs : 0);
        SendMessage(m_hwnd, WM_CLOSE, 0, 0);
        EXPECT_EQ(log(), c.expected);
        EXPECT_EQ(IsWindow(m_hwnd) == 0, c.destroyed);
        // A window that closes sends the hall exactly one report; one that stays open sends none.
        EXPECT_EQ(m_hall.kinds,
                  c.destroyed ? std::vector<uintptr_t>{COPYDATA_REPORT} : std::vector<uintptr_t>{});
        if (c.destroyed) {
            // WM_QUIT must be taken out before the next case. Then a new window is created and
            // both handles are refreshed, since the old ones name a destroyed window.
            EXPECT_TRUE(Drain());  // the main window's end ends the message loop
            ASSERT_EQ(m_app->CreateMainWindow(), 1);
            m_wnd = m_app->GetMainFrame();
            m_hwnd = m_wnd->GetSafeHwnd();
            Drain();
        }
    }
}

TEST_F(FrameWndTest, HallRecordsAreTakenOnlyWholeFromTheHallAndLongEnough) {
    // Decrypted only in whole blocks, from the hall window, holding the record they carry.
    HallRecord(COPYDATA_ADD_LOOKON, std::vector<uint8_t>(17, 1), 0, false);
    // The record is whole and long enough; the sender alone, the main window instead of the hall,
    // makes it refused.
    HallRecord(COPYDATA_ADD_LOOKON, PlayerBytes(3003), m_hwnd);
    // 304 bytes from the hall get past the sender and block checks and are left to the length
    // check.
    HallRecord(COPYDATA_ADD_LOOKON, std::vector<uint8_t>(304, 0));
    HallRecord(COPYDATA_USER_POPUP, std::vector<uint8_t>(304, 0));
    HallRecord(COPYDATA_PLAYER_QUIT, std::vector<uint8_t>(15, 0), 0, false);
    EXPECT_TRUE(log().empty());
    EXPECT_EQ(m_app->GetLookOnCount(), 0);
    // The same kind as the short record above, now complete, so the silence before came from the
    // checks and not from the kind.
    HallRecord(COPYDATA_USER_POPUP, PlayerBytes(2002));
    EXPECT_EQ(log(), (Log{"detail 2002", "small board 2002"}));
}

TEST_F(FrameWndTest, ASixtyFifthLookOnIsDropped) {
    // The ids run from 5000 to 5064. The 64 places end at index 63 with 5063, and 5064 neither
    // replaces an entry nor reaches the scene.
    for (int i = 0; i < 65; ++i) HallRecord(COPYDATA_ADD_LOOKON, PlayerBytes(5000 + i));
    EXPECT_EQ(m_app->GetLookOnCount(), 64);
    EXPECT_EQ(m_app->GetPlayerTable().lookOns[63].userId, 5063);
    EXPECT_EQ(log().size(), 64u);
    EXPECT_EQ(log().back(), "hall player 5063");
}

TEST_F(FrameWndTest, APlayersQuitCountsOnlyForTheOwnTableFromTheHall) {
    // First the table is wrong (5 instead of 4), then the hall handle inside the record, although
    // the message itself comes from the hall.
    HallRecord(COPYDATA_PLAYER_QUIT, QuitRecord(m_hall.m_hWnd, kTable + 1, 2));
    HallRecord(COPYDATA_PLAYER_QUIT, QuitRecord(m_hall.m_hWnd + 1, kTable, 2));
    EXPECT_TRUE(log().empty());
    EXPECT_FALSE(m_wnd->IsTimerRunning(kCloseTimer));

    HallRecord(COPYDATA_PLAYER_QUIT, QuitRecord(m_hall.m_hWnd, kTable, 2));
    EXPECT_EQ(log(), (Log{"left 2002 2"}));
    EXPECT_TRUE(m_wnd->IsTimerRunning(kCloseTimer));
    // At 2999 ms nothing is due; one more millisecond completes the 3 s.
    m_clock.Advance(2999);
    Drain();
    EXPECT_FALSE(ClosePosted());
    m_clock.Advance(1);
    // Dispatches timer messages alone. Drain would also dispatch the WM_CLOSE they post, and
    // ClosePosted would find nothing.
    MSG msg;
    while (PeekMessage(&msg, m_hwnd, WM_TIMER, WM_TIMER)) DispatchMessage(&msg);
    EXPECT_TRUE(ClosePosted());
    EXPECT_FALSE(m_wnd->IsTimerRunning(kCloseTimer));

    // Sent back to the hall by the server: a later quit no longer closes.
    log().clear();
    m_app->ClearClosingAllowed();
    HallRecord(COPYDATA_PLAYER_QUIT, QuitRecord(m_hall.m_hWnd, kTable, 2));
    // With closing no longer allowed the record is dropped whole: not even the "left" report goes
    // to the server.
    EXPECT_TRUE(log().empty());
}

TEST_F(FrameWndTest, TheHallGoingAwayEndsTheLoopWithinASecondWithoutAReport) {
    m_hall.DestroyWindow();
    Drain();
    m_clock.Advance(1000);
    // WM_QUIT comes while the main window still exists, so the loop ends here without the window
    // being destroyed first.
    EXPECT_TRUE(Drain());
    EXPECT_TRUE(IsWindow(m_hwnd));
}

TEST_F(FrameWndTest, EnteringStartsTheStatisticsTimerAndARefusalCloses) {
    EXPECT_EQ(m_app->EnterTable(), 1);
    EXPECT_TRUE(m_wnd->IsTimerRunning(kStatsTimer));
    m_clock.Advance(60000);
    Drain();
    // Exactly one "stats" line after 60 s: the timer has fired once and the report goes through
    // the client.
    EXPECT_EQ(log(), (Log{"enter", "stats"}));

    m_app->client.enterText = "房间已满";
    EXPECT_EQ(m_app->EnterTable(), 0);
    // The refusal posts WM_CLOSE and does not close inside EnterTable, so the window is still
    // valid when the call returns.
    EXPECT_TRUE(ClosePosted());
}

TEST_F(FrameWndTest, ANoticeBeginningWithTheMarkInAnyCaseIsTakenAnotherNot) {
    strcpy(m_app->m_room.webHost2, "notice.host");
    m_app->m_room.roomKey = 31;
    std::vector<std::string> urls;
    std::string body;
    // The fake reads body by reference, so body must stay unchanged until the download has
    // finished; the waiting loop below sees to that.
    SetHttpGetFake([&](const std::string& url, const HttpPiece& piece) {
        urls.push_back(url);
        // In pieces smaller than the mark, as a slow connection gives them.
        for (size_t i = 0; i < body.size(); i += 3)
            if (!piece(body.data() + i, std::min<size_t>(3, body.size() - i))) return 0;
        return 1;
    });
    for (const char* text : {"<NOTIFY>本周活动", "<html>404</html>", "<noti"}) {
        SCOPED_TRACE(text);
        log().clear();
        body = text;
        m_wnd->StartNotifyDownload();
        const size_t finished = m_wnd->GetFinishedDownloadCount();
        // Waits at most 400 × 5 ms = 2 s, draining each time so that messages from the download
        // are handled.
        for (int i = 0; i < 400 && m_wnd->GetFinishedDownloadCount() == finished; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            Drain();
        }
        // True for "<NOTIFY>" alone. "<noti" has a small n and ends before the mark's eight
        // characters are complete, so it is refused.
        const bool taken = body[1] == 'N';
        EXPECT_EQ(log(), taken ? Log{"notice " + body} : Log{});
        // A taken text is read and its file deleted; a refused one is left for the next.
        EXPECT_EQ(FileExists(m_app->GetTempDir() + "31_77.txt"), !taken);
    }
    ASSERT_EQ(urls.size(), 3u);
    EXPECT_EQ(urls[0], "http://notice.host//notify/game/77.txt");
    // Finished jobs still count: three starts give three jobs, though each download was over
    // before the next began.
    EXPECT_EQ(m_wnd->GetNotifyJobCount(), 3u);
}

// The window waits for a download under way before its job goes (ASan sees a job freed early).
TEST_F(FrameWndTest, ClosingWaitsForADownloadUnderWay) {
    std::atomic<bool> finished{false};
    SetHttpGetFake([&](const std::string&, const HttpPiece& piece) {
        // Long enough that the window is destroyed while the download is still running.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        piece("<notify>late", 12);
        finished = true;
        return 1;
    });
    m_wnd->StartNotifyDownload();
    m_app.reset();  // destroys the main window and its jobs
    // True only if destroying the window waited: the flag is set after the last piece has been
    // delivered.
    EXPECT_TRUE(finished);
}

TEST(FrameSplitterWnd, ALockedSplitterIgnoresThePress) {
    CFrameSplitterWnd splitter;
    ASSERT_TRUE(splitter.CreateEx(0, RegisterWndClass(0).c_str(), "split", WS_POPUP,
                                  RECT{0, 0, 6, 80}, 0, 0));
    splitter.SetLocked(true);
    SendMessage(splitter.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 10));
    EXPECT_FALSE(splitter.IsDragging());
    splitter.SetLocked(false);
    // The same press at the same point starts a drag once the lock is off, so the lock alone made
    // the difference.
    SendMessage(splitter.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 10));
    EXPECT_TRUE(splitter.IsDragging());
    SendMessage(splitter.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(2, 40));
    EXPECT_FALSE(splitter.IsDragging());
}

}  // namespace

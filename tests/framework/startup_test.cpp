// The application's start-up and shut-down against the stand-in server on 127.0.0.1: the
// connection with the version check and the active configuration, the failures that report to
// the hall (a recording window of this process stands for it), the communication thread asked
// to quit and waited for, the network log written to the end, and the restart line.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "framework/game_comm_thread.h"
#include "framework/game_server_client.h"
#include "framework/hall_protocol.h"
#include "framework/request_codes.h"
#include "net/ozt_log.h"
#include "net/ozt_socket.h"
#include "platform/font.h"
#include "platform/fs.h"
#include "platform/process.h"
#include "platform/record_io.h"
#include "platform/text.h"
#include "tests/framework/app_fixture.h"
#include "tests/support/channel_keys.h"
#include "tools/server/game_server.h"

namespace {

using namespace plat;

// Polls `done` up to 600 times with real 5 ms sleeps, so a state that changes on another thread
// gets at least 3 seconds to arrive. The last call after the loop counts whatever came true during
// the final sleep.
bool Eventually(const std::function<bool()>& done) {
    for (int i = 0; i < 600; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

// The hall as far as the reports go: a window of this process that keeps every record.
class RecordingHall : public Window {
public:
    // `kinds` and `records` grow together, so index i in both belongs to the same message. The
    // bytes are copied because the data behind WM_COPYDATA is valid only while the message is
    // being handled.
    LRESULT WindowProc(UINT message, WPARAM, LPARAM lParam) override {
        if (message != WM_COPYDATA) return Default();
        const auto& cds = *reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        const auto* bytes = static_cast<const uint8_t*>(cds.lpData);
        kinds.push_back(cds.dwData);
        records.emplace_back(bytes, bytes + cds.cbData);
        return 1;
    }
    std::vector<uintptr_t> kinds;
    std::vector<std::vector<uint8_t>> records;
};

// A communication thread that takes its time over the request to end.
class SlowCommThread : public CGameCommThread {
public:
    // 1300 ms is longer than the 1000 ms named in the log line that the exit test looks for, so
    // the wait is bound to run past that limit. The base handles the message only after the sleep.
    bool OnThreadMessage(const MSG& msg) override {
        if (msg.message == WM_COMM_QUIT)
            std::this_thread::sleep_for(std::chrono::milliseconds(1300));
        return CGameCommThread::OnThreadMessage(msg);
    }
};

class StartupApp : public TestGameApp {
public:
    // The client receives the app while the app is still being constructed; that works because its
    // constructor merely stores the pointer.
    StartupApp() : client(this) {}
    CGameServerClient* GetGameClient() override { return &client; }
    // `slowThread` is read when the thread is made, so a test has to set it before InitInstance.
    std::unique_ptr<CGameCommThread> NewCommThread() override {
        if (slowThread) return std::make_unique<SlowCommThread>();
        return TestGameApp::NewCommThread();
    }
    class Client : public CGameServerClient {
    public:
        explicit Client(CGameApp* app) : m_app(app) {}
        CGameApp* GetApp() override { return m_app; }

    private:
        CGameApp* m_app;
    } client;
    bool slowThread = false;
};

class StartupTest : public AppFixture {
protected:
    // The hall window and the server come up before the app because the command line needs both:
    // the window's handle as the fourth field and the server's port as the twelfth.
    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_EQ(m_keys.Loaded(), 3);
        UseFakeGlyphs(true);
        WNDCLASS wc;
        wc.lpszClassName = "StartupTestHall";
        RegisterClass(wc);
        ASSERT_TRUE(
            m_hall.CreateEx(0, "StartupTestHall", "hall", WS_POPUP, RECT{0, 0, 10, 10}, 0, 0));
        GameServerOptions options;
        options.log = [](const std::string&) {};
        options.keepHistory = true;
        m_server = std::make_unique<CGameServer>(options);
        ASSERT_TRUE(m_server->Start());
        m_app = std::make_unique<StartupApp>();
    }
    // The app goes first, while the server and the hall window it was pointed at still exist. The
    // command line is emptied at the end so that the next test does not inherit this one's fields.
    void TearDown() override {
        m_app.reset();
        m_server->Stop();
        // Requests still in the queue are handed to FreePostedRequest with both parameters;
        // dropping the messages alone would leave what they carry unreleased.
        MSG msg;
        while (PeekMessage(&msg))
            if (msg.message == WM_OZT_REQUEST) FreePostedRequest(msg.wParam, msg.lParam);
        m_hall.DestroyWindow();
        UseFakeGlyphs(false);
        SetCommandLine("");
        AppFixture::TearDown();
    }
    // The hall's quoted line for user 1001 at table 4, chair 1, on the given port.
    void SetHallLine(int port, const std::string& title = "争先牌") {
        // Fifteen fields parted by bars, in this order: game, server address, hall item, hall
        // window, hall value, user, table, chair, look-on flag, relaunch flag, title, port, room
        // flags, room options and extra options. The tests rely on these values, for example 77 as
        // the reported game id.
        SetCommandLine("\"77|127.0.0.1|5|" + std::to_string(m_hall.m_hWnd) + "|9|1001|4|1|0|0|" +
                       title + "|" + std::to_string(port) + "|4|8|16\"");
    }
    std::vector<int32_t> Codes() {
        std::vector<int32_t> codes;
        for (const ReceivedRequest& r : m_server->GetRequests()) codes.push_back(r.code);
        return codes;
    }
    // Without a communication thread the answer is an empty string, so a caller polling through
    // Eventually can go on asking instead of reading through a null pointer.
    std::string WaitText() {
        CGameCommThread* thread = m_app->GetCommThread();
        return thread ? thread->GetWaitDialog().GetText() : std::string();
    }
    // Uses EXPECT and an early return because gtest's ASSERT macros cannot be used in a function
    // that returns a value. With no record or several, the zeroed record comes back, so
    // `m_hall.records[0]` is not touched when the list is empty.
    HallReportRecord OnlyReport() {
        HallReportRecord r{};
        EXPECT_EQ(m_hall.kinds.size(), 1u);
        if (m_hall.kinds.size() != 1) return r;
        EXPECT_EQ(m_hall.kinds[0], COPYDATA_REPORT);
        EXPECT_TRUE(ReadRecord(r, m_hall.records[0].data(), m_hall.records[0].size()));
        return r;
    }

    // Members are destroyed in reverse order, so the keys and the hall window outlive the server
    // and the app even if TearDown did not reach its reset.
    testkeys::KeyTable m_keys{3};
    RecordingHall m_hall;
    std::unique_ptr<CGameServer> m_server;
    std::unique_ptr<StartupApp> m_app;
};

TEST_F(StartupTest, InitInstanceConnectsChecksTheVersionAndReadsTheConfiguration) {
    SetHallLine(m_server->GetPort());
    ASSERT_TRUE(m_app->InitInstance());
    ASSERT_TRUE(m_server->WaitForRequests(2, 5000));
    EXPECT_EQ(Codes(), (std::vector<int32_t>{REQ_CHECK_VERSION, REQ_ACTIVE_CONFIG}));
    for (const ReceivedRequest& r : m_server->GetRequests()) EXPECT_NE(r.cipherFlags, 0);
    EXPECT_EQ(m_app->GetHallButtons().size(), 7u);
    ASSERT_NE(m_app->GetCommThread(), nullptr);
    EXPECT_EQ(m_app->client.GetConnectedPort(), m_server->GetPort());
    EXPECT_TRUE(m_hall.kinds.empty());  // nothing reported while the start goes well

    m_app->ExitInstance();
    EXPECT_EQ(m_app->GetCommThread(), nullptr);
    EXPECT_EQ(m_app->client.IsConnected(), 0);
    // Polled, because the server may register the closed connection a little later than the client
    // does.
    EXPECT_TRUE(Eventually([&] { return m_server->GetConnectionCount() == 0; }));
}

TEST_F(StartupTest, FailuresShowTheirTextAndReportWithoutAWindow) {
    struct Case {
        const char* name;
        bool serverUp;
        std::vector<int32_t> versionWords;  // the server's answer to the version check
        const char* text;
        int32_t wantedMajor, wantedMinor;
    };
    // The report names just the number that is too low: an answer of 4, 6 gives major 0 and minor
    // 6, without repeating the 4. With no server both stay 0, since no version was ever received.
    const Case cases[] = {
        {"newer major", true, {5, 0}, "您的游戏程序太旧了,必须下载新的程序才能玩游戏。", 5, 0},
        {"newer minor", true, {4, 6}, "您的游戏程序需要更新。", 0, 6},
        {"no server", false, {}, "无法连接游戏服务器，请稍后再试。", 0, 0},
    };
    FakeClock clock;  // the 2 and 3 s waits pass at once
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_hall.kinds.clear();
        m_hall.records.clear();
        m_app = std::make_unique<StartupApp>();
        int port = m_server->GetPort();
        if (!c.serverUp) {
            // This second server lives only to the end of the block. It lends a port number that
            // was just in use and at which the case then expects no connection to succeed.
            CGameServer closed;
            ASSERT_TRUE(closed.Start());
            port = closed.GetPort();
        } else {
            // Two little-endian words, major first: 4, 6 becomes the bytes 04 00 00 00 06 00 00
            // 00.
            std::vector<uint8_t> body(8);
            SetLeI32(body.data(), c.versionWords[0]);
            SetLeI32(body.data() + 4, c.versionWords[1]);
            m_server->SetReply(REQ_CHECK_VERSION, 10, body);
        }
        SetHallLine(port);
        // The fake clock covers InitInstance alone. The polling afterwards sleeps in real time,
        // which the communication thread needs to get its text into the dialog.
        clock.Install();
        EXPECT_FALSE(m_app->InitInstance());
        clock.Uninstall();
        EXPECT_TRUE(Eventually([&] { return WaitText() == c.text; })) << GbkToUtf8(WaitText());
        const HallReportRecord r = OnlyReport();
        // Zero because the start fails before CreateMainWindow, a separate later step, has been
        // called.
        EXPECT_EQ(r.mainWindow, 0u);
        EXPECT_EQ(r.userId, 1001);
        EXPECT_EQ(r.tableNo, 4);
        EXPECT_EQ(r.chair, 1);
        EXPECT_EQ(r.versionMajor, c.wantedMajor);
        EXPECT_EQ(r.versionMinor, c.wantedMinor);
        EXPECT_EQ(r.gameId, 77);
        // Each round ends its own thread and removes the prepared answer; otherwise the next case
        // would meet the version words of this one.
        m_app->ExitInstance();
        m_server->ClearReply(REQ_CHECK_VERSION);
    }
}

TEST_F(StartupTest, TooFewFieldsEndTheStartBeforeAnyThreadOrConnection) {
    // Eight fields instead of fifteen: the line stops after the chair.
    SetCommandLine("77|127.0.0.1|5|6|9|1001|4|1");
    // The answer is set beforehand because InitInstance does not return to the test while the box
    // is up. It goes back to 0 afterwards so that later tests do not find it.
    GetHeadlessDisplay()->SetMessageBoxAnswer(IDNO);
    EXPECT_FALSE(m_app->InitInstance());
    GetHeadlessDisplay()->SetMessageBoxAnswer(0);
    EXPECT_EQ(m_app->GetCommThread(), nullptr);
    EXPECT_TRUE(m_server->GetRequests().empty());
}

// The thread is asked once and waited for however long it takes; the log written meanwhile
// still goes to the program's own log, which closes last.
TEST_F(StartupTest, ExitWaitsForTheCommunicationThreadAndClosesTheLogLast) {
    m_app->slowThread = true;
    SetHallLine(m_server->GetPort());
    ASSERT_TRUE(m_app->InitInstance());
    CGameCommThread* thread = m_app->GetCommThread();
    ASSERT_NE(thread, nullptr);
    m_app->ExitInstance();
    EXPECT_EQ(m_app->GetCommThread(), nullptr);

    std::string gameLog, other;
    // Read after ExitInstance has returned. Files whose names begin with "Game" are gathered apart
    // from the rest, so the test can tell that the line about the thread reached the program's log
    // and did not land in a different one.
    for (const DirEntry& e : ListDirectory(m_dir, "*.log")) {
        std::string text;
        ReadFileBytes(m_dir + e.name, text);
        (e.name.rfind("Game", 0) == 0 ? gameLog : other) += text;
    }
    EXPECT_NE(gameLog.find("communication thread did not end within 1000 ms"), std::string::npos)
        << gameLog;
    EXPECT_EQ(other.find("communication thread"), std::string::npos);
}

// Replay mode is offline: no command line, no server, no hall, and the hall watch lets it be.
TEST_F(StartupTest, ReplayModeStartsWithoutTheHallOrTheServer) {
    FakeClock clock(5000);
    clock.Install();
    SetCommandLine("");
    m_app->SetReplayMode(1);
    ASSERT_TRUE(m_app->InitInstance());
    ASSERT_EQ(m_app->CreateMainWindow(), 1);
    EXPECT_EQ(m_app->EnterTable(), 1);
    EXPECT_EQ(m_app->EnterMatch(), 1);
    m_app->ReportToHall(m_app->GetMainWindowHandle());
    // Three seconds pass for the hall watch. The loop below then drains the whole queue and
    // remembers a WM_QUIT anywhere in it, not just in the last message.
    clock.Advance(3000);
    MSG msg;
    bool quit = false;
    while (PeekMessage(&msg)) quit |= msg.message == WM_QUIT;
    EXPECT_FALSE(quit);
    EXPECT_TRUE(m_server->GetRequests().empty());
    EXPECT_TRUE(m_hall.kinds.empty());
    m_app->ExitInstance();
    // The app is destroyed while the fake clock is still installed, so it spends its whole running
    // life on one time source. TearDown's reset then finds an empty pointer and does nothing.
    m_app.reset();
    clock.Uninstall();
}

TEST_F(StartupTest, LaunchSelfStartsTheProgramWithTheArgumentsAsARelaunch) {
    std::vector<std::string> lines;
    SetProcessRecorder(
        [&](const std::string& program, const std::string& line, const STARTUPINFO& s) {
            EXPECT_EQ(program, ProgramDir() + ProgramFileName());
            EXPECT_EQ(s.wShowWindow, SW_SHOWMAXIMIZED);
            lines.push_back(line);
            return BOOL(1);
        });
    // Starts as a spectator that was not relaunched, the opposite of both values expected at the
    // end, so the last two checks show that LaunchSelf changes them.
    m_app->SetRelaunchFields(1, 0);
    EXPECT_EQ(m_app->LaunchSelf("a b"), 1);
    // Longer than the limit on purpose: with a program path of 40 characters, 1023 - 40 - 1 = 982
    // of the 2000 would be left. The call still answers 1, so the cut is not treated as a failure.
    EXPECT_EQ(m_app->LaunchSelf(std::string(2000, 'x')), 1);
    SetProcessRecorder(nullptr);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "a b");
    // Program path, blank and arguments within 1023 characters.
    EXPECT_EQ(lines[1].size(), 1023 - (ProgramDir() + ProgramFileName()).size() - 1);
    EXPECT_EQ(m_app->IsLookOn(), 0);
    EXPECT_EQ(m_app->IsRelaunched(), 1);
}

TEST_F(StartupTest, WithTheRestartFlagTheEndStartsTheProgramAgainAndReportsNothing) {
    // The port needs no listener: the line is parsed, but InitInstance is not called.
    SetHallLine(4321);
    ASSERT_EQ(m_app->ParseCommandLine(), 1);
    m_app->SetRestartOnExit(1);
    m_app->ReportToHall(0);
    EXPECT_TRUE(m_hall.kinds.empty());
    std::vector<std::string> lines;
    // Has to be in place before the app is destroyed, since the restart happens during that reset.
    // It is removed again before `lines`, which it holds by reference, goes out of scope.
    SetProcessRecorder([&](const std::string&, const std::string& line, const STARTUPINFO&) {
        lines.push_back(line);
        return BOOL(1);
    });
    m_app.reset();
    SetProcessRecorder(nullptr);
    ASSERT_EQ(lines.size(), 1u);
    // The line differs from the one parsed in a single field: the relaunch flag after the look-on
    // flag turns from 0 to 1.
    EXPECT_EQ(GbkToUtf8(lines[0]), GbkToUtf8("\"77|127.0.0.1|5|" + std::to_string(m_hall.m_hWnd) +
                                             "|9|1001|4|1|0|1|争先牌|4321|4|8|16\""));
}

TEST_F(StartupTest, RestartLineWithTheLongestFieldsParsesBackToTheSameFields) {
    std::string title;
    for (int i = 0; i < 63; ++i) title += "牌";  // 126 bytes
    title += "x";                                // 127
    const std::string low = "-2147483648";       // every number as wide as it gets but the chair,
                                                 // which is one of the table's or none
    SetCommandLine("\"" + low + "|abcdefghijklmnopqrstuvwxyz01234|" + low + "|4294967295|" + low +
                   "|" + low + "|" + low + "|-1|1|0|" + title + "|" + low + "|" + low + "|" + low +
                   "|" + low + "\"");
    ASSERT_EQ(m_app->ParseCommandLine(), 1);
    std::vector<std::string> lines;
    SetProcessRecorder([&](const std::string&, const std::string& line, const STARTUPINFO& s) {
        EXPECT_EQ(s.wShowWindow, SW_SHOWMAXIMIZED);
        lines.push_back(line);
        return BOOL(1);
    });
    m_app->RestartSelf();
    SetProcessRecorder(nullptr);
    ASSERT_EQ(lines.size(), 1u);
    // Unshortened, the line has 287 bytes: nine numbers of 11, the address of 31, the window of
    // 10, the chair of 2, two flags, the title of 127, 14 bars and 2 quotes. A buffer that cut it
    // near 280 would be noticed here.
    EXPECT_GT(lines[0].size(), 280u);

    StartupApp again;
    SetCommandLine(lines[0]);
    ASSERT_EQ(again.ParseCommandLine(), 1);
    // Taken after RestartSelf, so it already holds the changed flags: look-on went from 1 to 0 and
    // relaunched from 0 to 1.
    HallCommandLine expected = m_app->GetCommandLineFields();
    EXPECT_EQ(expected.lookOn, 0);
    EXPECT_EQ(expected.relaunched, 1);
    const HallCommandLine& got = again.GetCommandLineFields();
    EXPECT_EQ(got.gameId, expected.gameId);
    EXPECT_EQ(got.serverAddress, expected.serverAddress);
    EXPECT_EQ(got.hallItemId, expected.hallItemId);
    EXPECT_EQ(got.hallWindow, expected.hallWindow);
    EXPECT_EQ(got.hallValue, expected.hallValue);
    EXPECT_EQ(got.userId, expected.userId);
    EXPECT_EQ(got.tableNo, expected.tableNo);
    EXPECT_EQ(got.chair, expected.chair);
    EXPECT_EQ(got.lookOn, 0);
    EXPECT_EQ(got.relaunched, 1);
    // Compared with the test's own title, not with `expected`: if the first parse had shortened
    // it, both apps would agree on the wrong text. The INT32_MIN checks below work the same way.
    EXPECT_EQ(got.title, title);
    EXPECT_EQ(got.port, INT32_MIN);
    EXPECT_EQ(got.roomFlags, INT32_MIN);
    EXPECT_EQ(got.roomOptions, INT32_MIN);
    EXPECT_EQ(got.extraOptions, INT32_MIN);
}

}  // namespace

// The dispatcher behind the request client, against the stand-in server on 127.0.0.1: two
// clients at one table see each other come and go, and a body the server pushes short of its
// fields is dropped.
#include <gtest/gtest.h>

#include <memory>

#include "framework/game_server_client.h"
#include "framework/notify_codes.h"
#include "framework/server_notify_handler.h"
#include "platform/record_io.h"
#include "platform/text.h"
#include "platform/window.h"
#include "tests/framework/app_fixture.h"
#include "tests/net/frame_peer.h"
#include "tests/support/channel_keys.h"
#include "tools/server/game_server.h"

namespace {

// Runs real request clients against a server in the same process and checks what each player's
// dispatcher makes of the notifications. Join connects a Player and enters the game; what the
// server then sends is posted to the test thread's queue. Pump takes it from there and gives it to
// the handler with the matching connection id, which updates that player's PlayerApp. Nothing is
// dispatched outside Pump, so a test must pump before it looks at the other side's state.
constexpr int32_t kGame = 77;
constexpr int32_t kRoom = 300;
constexpr int32_t kTable = 12;

// One player's application: his request client, his dispatcher and what reached his scene.
class PlayerApp : public TestGameApp {
public:
    // Seats the player in his own table before any connection exists, so his record is there when
    // the client enters the game.
    PlayerApp(int32_t userId, int chair, const char* name) {
        m_commandLine.userId = userId;
        m_commandLine.gameId = kGame;
        m_roomOptions = ROOM_OPT_BIT6;  // the enter body carries the brief the others get
        m_room.roomId = kRoom;
        m_table.tableNo = kTable;
        m_chairNo = chair;
        PlayerRecord& own = m_players.seats[chair];
        own.userId = userId;
        own.chair = chair;
        own.tableNo = kTable;
        plat::SetFieldText(own.name, name);
        m_players.seatedCount = 1;
    }
    CGameServerClient* GetGameClient() override { return client; }
    void SceneOnPlayerEnter(PlayerRecord* r) override {
        scene.push_back("enter " + std::to_string(r->userId));
    }
    void SceneOnPlayerLeave(PlayerRecord* r) override {
        scene.push_back("leave " + std::to_string(r->userId));
    }
    void ShowMessageBox2(const std::string& text, int, int, const std::string&) override {
        scene.push_back("box " + text);
    }

    CGameServerClient* client = nullptr;
    std::vector<std::string> scene;
};

class PlayerClient : public CGameServerClient {
public:
    explicit PlayerClient(CGameApp* app) : m_app(app) {}
    CGameApp* GetApp() override { return m_app; }

private:
    CGameApp* m_app;
};

// Keeps the bodies of the enters and leaves it handles, as they came.
class PlayerHandler : public CServerNotifyHandler {
public:
    explicit PlayerHandler(CGameApp* app) : m_app(app) {}
    // The body is kept before the base class sees it, so it is recorded even if the base class
    // makes nothing of it.
    void OnPlayerEnter(const uint8_t* body, size_t length) override {
        enters.emplace_back(body, body + length);
        CServerNotifyHandler::OnPlayerEnter(body, length);
    }
    void OnPlayerLeave(const uint8_t* body, size_t length) override {
        leaves.emplace_back(body, body + length);
        CServerNotifyHandler::OnPlayerLeave(body, length);
    }
    std::vector<std::vector<uint8_t>> enters, leaves;

protected:
    // Binds each handler to its own application, which lets two players live side by side in one
    // process.
    CGameApp* App() override { return m_app; }

private:
    CGameApp* m_app;
};

// The client and the handler hold the address of app, so app is declared first and destroyed last.
// These inner pointers also mean a Player must stay where it was built.
struct Player {
    Player(int32_t userId, int chair, const char* name)
        : app(userId, chair, name), client(&app), handler(&app) {
        app.client = &client;
    }
    PlayerApp app;
    PlayerClient client;
    PlayerHandler handler;
};

class NotifyOverServerTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_EQ(m_keys.Loaded(), 3);
        ASSERT_TRUE(RegisterSocketWindowClass());
        plat::MSG msg;  // the sockets post their notifications to this thread's queue
        // In Win32 a thread gets its message queue with its first such call, and posting to a
        // thread without one fails. PM_NOREMOVE leaves any waiting message in place.
        plat::PeekMessage(&msg, 0, 0, 0, plat::PM_NOREMOVE);
        GameServerOptions options;
        options.log = [](const std::string&) {};
        options.keepHistory = true;
        m_server = std::make_unique<CGameServer>(options);
        ASSERT_TRUE(m_server->Start());
    }
    // The connections close and the server stops before the queue is emptied, so no new
    // notification arrives behind the clean-up. The players go last.
    void TearDown() override {
        for (auto& p : m_players) p->client.Disconnect();
        m_server->Stop();
        testpeer::TakePosted(size_t(-1), 100);  // what nobody handled is freed
        m_players.clear();
        AppFixture::TearDown();
    }
    // The order counts: the cipher key and the thread to notify are set before Connect, so both
    // are ready for the first data. The checks are EXPECT because ASSERT can't be used in a
    // function that returns a value.
    Player& Join(int32_t userId, int chair, const char* name) {
        m_players.push_back(std::make_unique<Player>(userId, chair, name));
        Player& p = *m_players.back();
        EXPECT_EQ(p.client.InitCipherKey(), 1);
        p.client.SetNotifyThread(plat::GetCurrentThreadId());
        int proxyFailed = 0;
        EXPECT_EQ(p.client.Connect("", "127.0.0.1", m_server->GetPort(), &proxyFailed), 1);
        std::string text;
        EXPECT_EQ(p.client.EnterGame(text), 1) << text;
        return p;
    }
    // Hands what came to each connection's dispatcher, as the frame window does, until the
    // condition holds or five seconds passed.
    bool Pump(const std::function<bool()>& done) {
        // The condition is tested before each round, so a state already reached costs no wait.
        for (int round = 0; round < 100 && !done(); ++round) {
            // Asks for one message at a time, so the condition is tested between messages and
            // later ones stay queued for the next Pump.
            for (auto& posted : testpeer::TakePosted(1, 50)) {
                for (auto& p : m_players) {
                    // Both clients post to the same thread; the connection id tells whose message
                    // this is.
                    if (posted.head->connectionId != p->client.GetConnectionId()) continue;
                    const RequestRecord& r = posted.record;
                    p->handler.OnNotify(r.head.requestId, r.data, size_t(r.dataLength));
                    // Recorded after the dispatcher has run, so a test that sees the code in
                    // GetLastNotify knows the handling is over. A dropped body is recorded too.
                    p->handler.RecordLastNotify(r.head.requestId, r.data, size_t(r.dataLength));
                }
            }
        }
        // Tested once more, since the last round may have brought the awaited message.
        return done();
    }

    testkeys::KeyTable m_keys{3};
    std::unique_ptr<CGameServer> m_server;
    // Holds pointers so that growth of the vector doesn't move a Player: the reference from the
    // first Join stays valid after the second.
    std::vector<std::unique_ptr<Player>> m_players;
};

TEST_F(NotifyOverServerTest, TwoClientsAtOneTableSeeEachOtherComeAndGo) {
    Player& a = Join(1001, 0, "甲");
    // Chair 1 already counts as taken here, before the second client joins. The next wait
    // therefore looks for user id 2002 on it, not merely for a taken chair.
    ASSERT_TRUE(Pump([&] { return a.app.GetChairUserID(0) == 1001 && a.app.IsChairTaken(1); }));
    Player& b = Join(2002, 1, "乙");
    ASSERT_TRUE(Pump([&] { return a.app.GetChairUserID(1) == 2002; }));

    // The newcomer's brief as he sent it, with his table and chair.
    PlayerBrief expected{};
    // The expected bytes start from the newcomer's own record; id, table and chair are then set
    // explicitly.
    b.app.PlayerRecordToBrief(expected, *b.app.GetSeat(1));
    expected.userId = 2002;
    expected.tableNo = kTable;
    expected.chair = 1;
    std::vector<uint8_t> brief;
    plat::AppendRecord(brief, expected);
    ASSERT_FALSE(a.handler.enters.empty());
    // The last enter is compared, because earlier ones may have been recorded before the newcomer
    // came.
    EXPECT_EQ(a.handler.enters.back(), brief);
    EXPECT_EQ(a.app.GetChairUserName(1), "乙");
    EXPECT_EQ(a.app.scene.back(), "enter 2002");

    std::string text;
    ASSERT_EQ(a.client.LeaveTable(text, 1001, 0), 0) << plat::GbkToUtf8(text);  // 0: not refused
    ASSERT_TRUE(Pump([&] { return !b.handler.leaves.empty(); }));
    // The expected leave body is 36 bytes: the user id at 0, the table number at 28 and zeros
    // elsewhere.
    std::vector<uint8_t> leave(36, 0);
    plat::SetLeI32(leave.data(), 1001);
    plat::SetLeI32(leave.data() + 28, kTable);
    EXPECT_EQ(b.handler.leaves.front(), leave);
    EXPECT_EQ(b.app.GetChairUserID(0), 0);
    // Searched for anywhere in the list, as other scene lines may stand before or after it.
    EXPECT_NE(std::find(b.app.scene.begin(), b.app.scene.end(), "leave 1001"), b.app.scene.end());
}

TEST_F(NotifyOverServerTest, APushedBodyShortOfItsFieldsIsDropped) {
    Player& a = Join(1001, 0, "甲");
    ASSERT_TRUE(Pump([&] { return a.app.IsChairTaken(1); }));
    plat::Window main;
    ASSERT_TRUE(main.CreateEx(0, nullptr, "main", 0, plat::RECT{0, 0, 10, 10}, 0, 0));
    a.app.m_pMainWnd = &main;
    std::string error;
    // 8 bytes: the period count at byte 8 is not there.
    ASSERT_TRUE(m_server->RunCommand("push 1001 211137 hex 0200000002000000", &error)) << error;
    // Waiting for the code works although the body is dropped, because Pump records it either way.
    ASSERT_TRUE(Pump([&] { return a.handler.GetLastNotify().code == NTF_OUTSIDE_OPEN_HOURS; }));
    EXPECT_EQ(a.handler.GetLastNotify().length, 8);
    // The whole form is shown.
    ASSERT_TRUE(m_server->RunCommand("push 1001 211137 zeros 92", &error)) << error;
    // Waits for the length this time: the code is the same as in the first push, so a wait for it
    // would end at once.
    ASSERT_TRUE(Pump([&] { return a.handler.GetLastNotify().length == 92; }));
    // The window is local to this test while the application lives until TearDown, so the pointer
    // is taken back.
    a.app.m_pMainWnd = nullptr;
    std::vector<std::string> boxes;
    for (const std::string& line : a.app.scene)
        if (line.rfind("box ", 0) == 0) boxes.push_back(line);
    // Exactly one box for two pushes: the 92-byte body showed it and the 8-byte one showed none.
    EXPECT_EQ(boxes, (std::vector<std::string>{"box 已超出限定时间，不能继续游戏。"}));
}

}  // namespace

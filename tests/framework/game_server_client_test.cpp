// The request client against the stand-in server on 127.0.0.1: what reaches the server byte for
// byte, the request contract (disconnected, time-out, server texts, statistics), the version
// check, the active configuration, the four enter answers, leaving, the safe-box limits and
// the replies that lack what the answer needs.
#include "framework/game_server_client.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include "framework/game_app.h"
#include "framework/request_codes.h"
#include "net/ozt_cipher.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "tests/framework/app_fixture.h"
#include "tests/net/fake_peer.h"
#include "tests/support/expected_body.h"
#include "tests/support/server_client_fixture.h"
#include "tools/server/game_server.h"

namespace {

constexpr int32_t kUser = 1001;
constexpr int32_t kOther = 2002;
constexpr int32_t kGame = 77;
constexpr int32_t kRoom = 300;
constexpr int32_t kTable = 12;
constexpr int32_t kChair = 1;

// Packs the values as little-endian 32-bit words, so Words({9}) is the four bytes 09 00 00 00. It
// builds replies and expected bodies alike.
std::vector<uint8_t> Words(std::initializer_list<int32_t> words) {
    std::vector<uint8_t> out(words.size() * 4);
    size_t at = 0;
    for (int32_t w : words) {
        plat::SetLeI32(out.data() + at, w);
        at += 4;
    }
    return out;
}

// Copies by the string's length and not up to a NUL, so a text with an embedded zero byte arrives
// whole.
std::vector<uint8_t> Bytes(const std::string& s) {
    return std::vector<uint8_t>(s.begin(), s.end());
}

// The application the client reads its user, room and seat from and calls back into. The callbacks
// are logged in calls with the length or text they were given, and the two buffers receive what
// the enter replies carry.
class ClientApp : public TestGameApp {
public:
    CGameServerClient* GetGameClient() override { return client; }
    uint8_t* GetRoomSettings() override { return roomSettings; }
    uint8_t* GetGameState() override { return gameState; }
    void OnMatchState11() override { calls.push_back("state 11"); }
    void OnMatchState12() override { calls.push_back("state 12"); }
    void OnMatchState13() override { calls.push_back("state 13"); }
    int UpdateSeatsFromTable(const uint8_t*, size_t length) override {
        calls.push_back("seats " + std::to_string(length));
        return 1;
    }
    void ShowChatLine(const std::string& text) override { calls.push_back("chat " + text); }
    void StopIdleTimer() override { calls.push_back("idle stopped"); }
    void OnSilverTooLittle(const uint8_t*, size_t n) override {
        calls.push_back("too little " + std::to_string(n));
    }
    void OnNoSignUp(const uint8_t*, size_t n) override {
        calls.push_back("no sign-up " + std::to_string(n));
    }
    void ShowTextAndQuit(const std::string& text) override { calls.push_back("quit " + text); }

    // The state the hall's records would have set.
    void Seat(int32_t roomOptions, int32_t lookOn = 0) {
        m_commandLine.userId = kUser;
        m_commandLine.gameId = kGame;
        m_commandLine.lookOn = lookOn;
        m_commandLine.title = "千手棋牌";
        m_chairNo = kChair;
        m_roomOptions = roomOptions;
        m_roomFlags = ROOM_FLAG_SILVER;
        m_room.roomId = kRoom;
        // Login sends this at offset 64 and the next word, 304, at 68; EnterGame sends the 304 at
        // offset 88.
        m_room.loginRoomWord = 296;
        m_room.roomWord = 304;
        m_table.tableNo = kTable;
        // This 5 goes out at offset 12 of the login body and at offset 4 of the match-ready body.
        m_players.stateHead.tableState = 5;
        PlayerRecord& own = m_players.seats[kChair];
        own = PlayerRecord{};
        own.userId = kUser;
        own.userFlags = 0x41;
        own.chair = kChair;
        own.tableNo = kTable;
        // The safe-box transfers carry this silver at offset 80.
        own.silver = 8888;
        plat::SetFieldText(own.name, "甲乙丙");
        m_players.seatedCount = 1;
    }
    using CGameApp::m_roomOptions;

    CGameServerClient* client = nullptr;
    // Both buffers start as zeros and have the full size of their records, so a test can see how
    // far a reply was copied.
    uint8_t roomSettings[244] = {};
    uint8_t gameState[4084] = {};
};

class ClientTest : public ServerClientFixture<CGameServerClient, ClientApp> {
protected:
    void SetUp() override {
        ServerClientFixture::SetUp();
        m_app->InitHallButtons();
        // No room options and not a spectator; tests that need the safe box or a hidden player
        // list seat the player again.
        m_app->Seat(0);
    }
    // The id depends on the machine the test runs on, so expected bodies take it from the same
    // function instead of a constant.
    std::string Machine() { return GetMachineID(); }
};

TEST_F(ClientTest, EnterLoginAndLeaveBodiesAreExact) {
    Open();
    const std::string machine = Machine();
    const Expected enterHead = Expected(108)
                                   .Word(0, kUser)
                                   .Word(4, 0x41)
                                   .Word(8, kGame)
                                   .Word(12, kRoom)
                                   .Word(16, kTable)
                                   .Word(20, kChair)
                                   .Text(24, machine)
                                   .Word(56, 0)
                                   .Word(72, 0)
                                   .Word(88, 304);
    size_t count = 0;
    // Without the option the body is the 108-byte head. With it, a 120-byte player brief and 16
    // zero bytes follow: 108 + 120 + 16 = 244.
    for (const int32_t options : {0, ROOM_OPT_BIT6}) {
        m_app->m_roomOptions = options;
        EXPECT_EQ(m_client.EnterGame(m_text), 1) << m_text;
        // Last takes the running number of the request, counted from 1, so count must go up with
        // each request that reaches the server.
        const ReceivedRequest r = Last(++count);
        EXPECT_EQ(r.code, REQ_ENTER_GAME);
        EXPECT_EQ(r.cipherFlags, XF_AES);
        ASSERT_EQ(r.body.size(), options ? 244u : 108u);
        // The head is compared in both rounds: the option adds to the body and leaves the first
        // 108 bytes alone.
        EXPECT_EQ(std::vector<uint8_t>(r.body.begin(), r.body.begin() + 108), enterHead.Get());
        if (options) {
            PlayerBrief brief;
            ASSERT_TRUE(plat::ReadRecord(brief, r.body.data() + 108, 120));
            EXPECT_EQ(brief.userId, kUser);
            EXPECT_EQ(plat::FieldText(brief.name), "甲乙丙");
            EXPECT_EQ(std::vector<uint8_t>(r.body.begin() + 228, r.body.end()),
                      std::vector<uint8_t>(16, 0));
        }
    }

    m_server->SetReply(REQ_LOGIN, ERR_NO_SIGN_UP, Words({9}));
    // Login returns 1 although the server says there is no sign-up: the answer is dealt with by
    // the callback, which gets the reply's 4 bytes.
    EXPECT_EQ(m_client.Login(m_text), 1);
    EXPECT_EQ(Last(3).body, Expected(176)
                                .Word(0, kUser)
                                .Word(4, 0x41)
                                .Word(8, kGame)
                                .Word(12, 5)
                                .Word(16, kRoom)
                                .Word(20, kTable)
                                .Word(24, kChair)
                                .Text(28, machine)
                                .Word(60, 0)
                                .Word(64, 296)
                                .Word(68, 304)
                                .Get());
    EXPECT_EQ(m_app->calls.back(), "no sign-up 4");

    EXPECT_EQ(m_client.ReportPlayerLeft(m_text, kOther, 2), 1);
    const ReceivedRequest left = Last(4);
    EXPECT_EQ(left.code, REQ_PLAYER_LEFT);
    // The report is sent without waiting for an answer, so it cannot hold up the caller.
    EXPECT_EQ(left.replyWanted, 0);
    // The player who left comes first with chair 2; the reporter's own table, chair and id follow
    // from offset 20. Word 16 is 1 because the two are different users.
    EXPECT_EQ(left.body, Expected(96)
                             .Word(0, kOther)
                             .Word(4, kRoom)
                             .Word(8, kTable)
                             .Word(12, 2)
                             .Word(16, 1)
                             .Word(20, kTable)
                             .Word(24, kChair)
                             .Word(28, kUser)
                             .Text(32, machine)
                             .Get());
    EXPECT_EQ(m_client.ReportPlayerLeft(m_text, kUser, kChair), 1);
    // When the user reports their own leaving, word 16 is 0.
    EXPECT_EQ(plat::GetLeI32(Last(5).body.data() + 16), 0);
}

TEST_F(ClientTest, OtherBodiesAsTheServerReadsThem) {
    Open();
    const std::string machine = Machine();
    const Expected base =
        Expected(32).Word(0, kUser).Word(4, kRoom).Word(8, kTable).Word(12, kChair);
    // Many requests begin with the same four words: user, room, table and chair. The helper
    // repeats them at the size each body needs.
    auto withBase = [&](size_t size) {
        Expected e(size);
        e.Word(0, kUser).Word(4, kRoom).Word(8, kTable).Word(12, kChair);
        return e;
    };
    // Longer than the chat limit, so the body must hold the first 61 characters and no more.
    const std::string seventy(70, 'a');
    // One row for each request: the call, its code, whether an answer is wanted, and the exact
    // body. The calls are lambdas, so they run in the loop and not while the table is built.
    struct Case {
        const char* name;
        std::function<void()> send;
        int32_t code;
        int32_t wait;
        std::vector<uint8_t> body;
    };
    // Room for replies. Their contents are not looked at here, since this test checks what is
    // sent.
    uint8_t box[32], challenge[24], welfare[124];
    int32_t amount = 0, result = 0;
    const Case cases[] = {
        {"start", [&] { m_client.StartGame(m_text); }, REQ_START_GAME, 0, base.Get()},
        {"next round", [&] { m_client.RequestNextRound(m_text); }, REQ_NEXT_ROUND, 0, base.Get()},
        {"match start", [&] { m_client.MatchStartGame(m_text); }, REQ_MATCH_START_GAME, 1,
         base.Get()},
        {"in-game check", [&] { m_client.CheckInGame(m_text); }, REQ_IN_GAME_CHECK, 1, base.Get()},
        {"game state", [&] { m_client.RequestGameState(m_text); }, REQ_GAME_STATE_QUERY, 1,
         base.Get()},
        {"change table", [&] { m_client.ChangeTable(m_text); }, REQ_CHANGE_TABLE, 1, base.Get()},
        {"match ready", [&] { m_client.RequestMatchReady(m_text); }, REQ_MATCH_READY, 0,
         Expected(32).Word(0, kUser).Word(4, 5).Word(8, kRoom).Word(12, 304).Get()},
        {"leave", [&] { m_client.LeaveTable(m_text, kUser, kChair); }, REQ_LEAVE_TABLE, 1,
         Expected(96)
             .Word(0, kUser)
             .Word(4, kRoom)
             .Word(8, kTable)
             .Word(12, kChair)
             .Word(20, kTable)
             .Word(24, kChair)
             .Word(28, kUser)
             .Text(32, machine)
             .Get()},
        {"call", [&] { m_client.CallPlayer(m_text, kUser); }, REQ_CALL_PLAYER, 0,
         withBase(40).Word(16, kUser).Word(20, kChair).Get()},
        {"201180", [&] { m_client.Request201180(m_text, 9); }, REQ_201180, 0,
         withBase(36).Word(16, 9).Get()},
        {"chat cut to 61", [&] { m_client.SendChatText(m_text, seventy); }, REQ_CHAT_TEXT, 0,
         withBase(128).Text(16, machine).Text(48, seventy.substr(0, 61)).Get()},
        {"chat cut on a character",
         [&] {
             // With two bytes to a character, the "a" and 30 of the 31 characters make 1 + 60 = 61
             // bytes. The last character is dropped whole, not split.
             m_client.SendChatTextAlt(m_text, "a" + std::string("牌牌牌牌牌牌牌牌牌牌"
                                                                "牌牌牌牌牌牌牌牌牌牌"
                                                                "牌牌牌牌牌牌牌牌牌牌"
                                                                "牌"));
         },
         REQ_CHAT_TEXT_ALT, 0,
         withBase(128)
             .Text(16, machine)
             .Text(48, "a" + std::string(
                                 "牌牌牌牌牌牌牌牌牌牌牌牌牌牌牌牌牌牌牌牌牌牌牌牌牌牌牌牌牌牌"))
             .Get()},
        {"exit request", [&] { m_client.RequestExit(m_text, std::string(80, 'r')); },
         REQ_EXIT_REQUEST, 0, withBase(84).Text(20, std::string(63, 'r')).Get()},
        {"exit answer", [&] { m_client.AnswerExitRequest(m_text, kOther, 1); }, REQ_EXIT_ANSWER, 0,
         withBase(40).Word(16, kOther).Word(20, 1).Get()},
        {"game value", [&] { m_client.SendGameValue(m_text, 3, 4); }, REQ_SET_LOOK_CARD, 0,
         withBase(40).Word(16, 3).Word(20, 4).Get()},
        {"player detail", [&] { m_client.RequestPlayerDetail(m_text, kOther); }, REQ_PLAYER_DETAIL,
         0, Expected(32).Word(0, kRoom).Word(4, kUser).Word(8, kOther).Get()},
        {"sign up", [&] { m_client.SignUpMatch(m_text); }, REQ_MATCH_SIGN_UP, 0,
         Expected(56).Word(0, kUser).Word(4, kGame).Word(8, kRoom).Get()},
        {"withdraw", [&] { m_client.WithdrawMatch(m_text); }, REQ_MATCH_WITHDRAW, 0,
         Expected(56).Word(0, kUser).Word(4, kGame).Word(8, kRoom).Get()},
        {"214102", [&] { m_client.RequestActivity214102(m_text); }, REQ_214102, 0,
         withBase(428).Text(28, "甲乙丙").Text(60, machine).Get()},
        {"214104", [&] { m_client.RequestActivity214104(m_text); }, REQ_214104, 0,
         withBase(428).Text(28, "甲乙丙").Text(60, machine).Get()},
        {"214110", [&] { m_client.RequestActivity214110(m_text, 6); }, REQ_214110, 0,
         withBase(380).Text(16, "甲乙丙").Word(52, 6).Get()},
        {"silver reward", [&] { m_client.ClaimSilverReward(m_text, 500); }, REQ_SILVER_REWARD, 1,
         Expected(192)
             .Word(0, kUser)
             .Word(4, kGame)
             .Word(8, kRoom)
             .Word(12, kTable)
             .Word(16, kChair)
             .Word(20, 500)
             .Text(28, machine)
             .Get()},
        {"safe-box query", [&] { m_client.SafeBoxQuery(m_text, box); }, REQ_SAFEBOX_QUERY, 1,
         Expected(76).Word(0, kUser).Word(4, kGame).Text(12, machine).Get()},
        {"safe-box challenge", [&] { m_client.SafeBoxQuery2(m_text, challenge, result); },
         REQ_SAFEBOX_QUERY_2, 1,
         Expected(76).Word(0, kUser).Word(4, kGame).Text(12, machine).Get()},
        {"withdraw silver", [&] { m_client.SafeBoxWithdraw(m_text, 300, 4321); },
         REQ_SAFEBOX_WITHDRAW, 1,
         Expected(112)
             .Word(0, kUser)
             .Word(4, kGame)
             .Word(8, kRoom)
             .Word(12, kTable)
             .Word(16, kChair)
             .Word(20, 300)
             .Word(24, 4321)
             .Text(48, machine)
             .Word(80, 8888)
             .Word(84, 2)
             .Get()},
        {"deposit silver",
         [&] {
             // The deposit takes the amount by reference and may change it, so it is set right
             // before the call.
             amount = 200;
             m_client.SafeBoxDeposit(m_text, amount, result);
         },
         REQ_SAFEBOX_DEPOSIT, 1,
         Expected(112)
             .Word(0, kUser)
             .Word(4, kGame)
             .Word(8, kRoom)
             .Word(12, kTable)
             .Word(16, kChair)
             .Word(20, 200)
             .Text(48, machine)
             .Word(80, 8888)
             .Word(84, 1)
             .Get()},
        {"welfare configuration", [&] { m_client.RequestWelfareConfig(m_text, 8, welfare); },
         REQ_WELFARE_CONFIG, 1, withBase(320).Word(20, 8).Get()},
        {"welfare claim", [&] { m_client.ClaimWelfare(m_text, 5, 1, amount); }, REQ_WELFARE_CLAIM,
         1, withBase(104).Text(16, "甲乙丙").Word(52, 5).Word(56, 1).Get()},
        {"welfare claim 2", [&] { m_client.ClaimWelfare2(m_text, 5, 0, amount); },
         REQ_WELFARE_CLAIM_2, 1,
         withBase(136).Text(16, "甲乙丙").Word(52, 5).Word(56, 0).Text(72, machine).Get()},
    };
    // The safe-box requests send nothing without this option. Setting it after the table is early
    // enough because the lambdas have not run yet.
    m_app->m_roomOptions = ROOM_OPT_SAFE_BOX;
    size_t count = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.send();
        // The requests are numbered in table order, so a row that sends nothing, or sends twice,
        // puts the rows after it out of step.
        const ReceivedRequest r = Last(++count);
        EXPECT_EQ(r.code, c.code);
        // 0 marks requests sent without waiting, 1 those whose caller waits for the answer.
        EXPECT_EQ(r.replyWanted, c.wait);
        EXPECT_EQ(r.cipherFlags, XF_AES);
        EXPECT_EQ(r.body, c.body);
    }
}

// Each refused call must return 0 and send nothing. That is checked once for all of them, after
// the spectator calls, by waiting for a first request that must not come.
TEST_F(ClientTest, GuardsSendNothing) {
    Open();
    int32_t amount = 0, result = 0;
    uint8_t box[32];
    // A negative amount is refused before anything is sent.
    EXPECT_EQ(m_client.ClaimSilverReward(m_text, -1), 0);
    // The third argument is a choice of 0 or 1; 2 is out of range.
    EXPECT_EQ(m_client.ClaimWelfare(m_text, 1, 2, amount), 0);
    EXPECT_EQ(m_client.AutoStartGame(m_text), 0);                   // options bits 1 and 7 clear
    EXPECT_EQ(m_client.SafeBoxDeposit(m_text, amount, result), 0);  // no safe box
    // All the options are on now, so being a spectator is what stops the calls that follow.
    m_app->Seat(ROOM_OPT_SAFE_BOX | ROOM_OPT_BIT1 | ROOM_OPT_BIT7, 1);  // a spectator
    EXPECT_EQ(m_client.SafeBoxQuery(m_text, box), 0);
    EXPECT_EQ(m_client.ChangeTable(m_text), 0);
    EXPECT_EQ(m_client.ClaimWelfare2(m_text, 1, 0, amount), 0);
    EXPECT_EQ(m_client.SafeBoxWithdraw(m_text, 1, 1), 0);
    EXPECT_EQ(m_client.AutoStartGame(m_text), 0);
    // Gives a request 200 ms to arrive; looking at once could miss one still under way.
    EXPECT_FALSE(m_server->WaitForRequests(1, 200));
    m_app->Seat(ROOM_OPT_BIT1 | ROOM_OPT_BIT7);
    // Both bits are set and the player is seated, so the start goes out, and it also stops the
    // idle timer.
    EXPECT_EQ(m_client.AutoStartGame(m_text), 1);
    EXPECT_EQ(m_app->calls.back(), "idle stopped");
}

TEST_F(ClientTest, DisconnectedTimedOutAndServerTexts) {
    int32_t result = 0;
    // One byte to begin with, so that the empty reply afterwards proves the call cleared it.
    std::vector<uint8_t> reply{1};
    // Open has not been called yet: the request fails at once with the disconnected code and makes
    // no connection of its own.
    EXPECT_EQ(m_client.SendRequest(m_text, REQ_CHAT_TEXT, "x", 1, result, &reply, 0), 0);
    EXPECT_EQ(result, ERR_DISCONNECTED);
    EXPECT_EQ(m_text, "与服务器连接断开。");
    EXPECT_TRUE(reply.empty());
    EXPECT_EQ(m_server->GetConnectionCount(), 0);
    EXPECT_TRUE(m_server->GetRequests().empty());

    Open();
    const std::string base(32, '\0');
    m_server->SetReply(REQ_GAME_STATE_QUERY, ERR_SERVER_TEXT, Bytes("abc"));
    EXPECT_EQ(
        m_client.SendRequest(m_text, REQ_GAME_STATE_QUERY, base.data(), 32, result, &reply, 1), 0);
    // For this result the reply's bytes become the text and the reply itself is handed back empty.
    EXPECT_EQ(result, ERR_SERVER_TEXT);
    EXPECT_EQ(m_text, "abc");
    EXPECT_TRUE(reply.empty());
    // Four bytes with a zero after "de": the text ends at the zero and the f is dropped.
    m_server->SetReply(REQ_GAME_STATE_QUERY, ERR_SERVER_TEXT, Bytes(std::string("de\0f", 4)));
    EXPECT_EQ(m_client.RequestGameState(m_text), 0);
    EXPECT_EQ(m_text, "de");

    // The in-game check waits 5 s, no more.
    m_server->Withhold(REQ_IN_GAME_CHECK);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(m_client.SendRequest(m_text, REQ_IN_GAME_CHECK, base.data(), 32, result, &reply, 1),
              0);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(result, ERR_TIMEOUT);
    EXPECT_EQ(m_text, "请求处理超时。");
    // The lower bound allows 100 ms of timer tolerance under the 5 s; the upper one leaves room
    // for a slow machine and still lies under the 10 s of ordinary requests.
    EXPECT_GE(waited, std::chrono::milliseconds(4900));
    EXPECT_LT(waited, std::chrono::milliseconds(8000));

    // The application's disconnect closes the client's connection.
    m_app->Disconnect();
    EXPECT_EQ(m_client.IsConnected(), 0);
    // The third answer, -1, keeps a lost connection apart from 0, which a caller reads as "not in
    // a game" and so as leave to go.
    EXPECT_EQ(m_client.CheckInGame(m_text), -1);  // no answer: not taken for "not playing"
    EXPECT_EQ(m_text, "与服务器连接断开。");

    struct Timeout {
        int32_t code;
        int seconds;
    };
    // The other limits are read from the client, not waited out; the longest would take 30 s.
    for (const Timeout t : {Timeout{REQ_CHECK_VERSION, 15}, Timeout{REQ_ENTER_GAME, 30},
                            Timeout{REQ_LOGIN, 30}, Timeout{REQ_WELFARE_CONFIG, 30},
                            Timeout{REQ_CHAT_TEXT, 10}, Timeout{REQ_SAFEBOX_QUERY, 10}})
        EXPECT_EQ(m_client.GetRequestTimeout(t.code), t.seconds) << t.code;
}

TEST_F(ClientTest, StatisticsCountWaitedAnswersAndAreReportedOnce) {
    // The waiting time is measured on this clock, so the statistics come out exact.
    plat::FakeClock clock(1000);
    clock.Install();
    Open();
    uint32_t step = 30;
    // Runs before the server answers a request and moves the clock: 30 ms for the first answer, 90
    // ms for later ones.
    m_beforeReply = [&](int32_t) {
        clock.Advance(step);
        step = 90;
    };
    m_client.RequestNextRound(m_text);  // not waited: no answer, no count
    m_client.RequestGameState(m_text);
    m_client.RequestGameState(m_text);
    m_client.StartGame(m_text);
    // Four requests were sent but two were waited for, and only those two count.
    EXPECT_EQ(m_client.GetStatCount(), 2u);
    EXPECT_EQ(m_client.ReportNetStats(m_text), 1);
    // The four requests above come first, so the report is the fifth.
    ReceivedRequest report = Last(5);
    EXPECT_EQ(report.code, REQ_NET_STATS);
    // The two answers took 30 and 90 ms: the average is (30 + 90) / 2 = 60 and the longest 90.
    EXPECT_EQ(report.body, Words({kUser, 60, 90, 0}));
    EXPECT_EQ(m_client.ReportNetStats(m_text), 1);
    // Reporting clears the figures, and the report does not count itself, so a second one carries
    // zeros.
    EXPECT_EQ(Last(6).body, Words({kUser, 0, 0, 0}));
    // The clock is a local object and must be taken out before it goes.
    clock.Uninstall();
}

TEST_F(ClientTest, VersionCheck) {
    Open();
    struct Case {
        int32_t result;
        std::vector<uint8_t> data;
        int passes;
        const char* text;
        int wantedMajor, wantedMinor;
    };
    // The server names the version it wants and the client compares it with its own 4.4. A higher
    // major number or, with the major equal, a higher minor one asks for an update and is handed
    // back. A lower one gives the "being updated" text and hands back nothing.
    const Case cases[] = {
        {1010, Words({4, 4}), 1, "", 0, 0},
        {10, Words({5, 0}), 0, "您的游戏程序太旧了,必须下载新的程序才能玩游戏。", 5, 0},
        {10, Words({4, 5}), 0, "您的游戏程序需要更新。", 0, 5},
        {10, Words({4, 3}), 0, "服务正在更新中，请稍候再试。", 0, 0},
        {10, Words({3, 9}), 0, "服务正在更新中，请稍候再试。", 0, 0},
        {10, {4, 0, 0, 0, 4, 0, 0}, 0, "服务器繁忙，请稍候再试。", 0, 0},
    };
    for (const Case& c : cases) {
        m_server->SetReply(REQ_CHECK_VERSION, c.result, c.data);
        // Both start at 0, so a 0 afterwards shows that the call reported no wanted version.
        int major = 0, minor = 0;
        m_text.clear();
        EXPECT_EQ(m_client.CheckVersion(m_text, major, minor), c.passes);
        // A pass makes no promise about the text, so it is compared for refusals only.
        if (!c.passes) {
            EXPECT_EQ(m_text, c.text);
        }
        EXPECT_EQ(major, c.wantedMajor);
        EXPECT_EQ(minor, c.wantedMinor);
    }
}

TEST_F(ClientTest, ActiveConfigurationFillsTheActivityMap) {
    Open();
    // 1104 bytes is the full record: the number of ids in the second word, the ids from offset 8,
    // and their texts from offset 48.
    std::vector<uint8_t> config(1104, 0);
    plat::SetLeI32(config.data(), 5);
    plat::SetLeI32(config.data() + 4, 4);
    // The ids are 0, 1, 2 and 7; the 7 is there to be left out.
    for (int32_t i : {0, 1, 2, 3}) plat::SetLeI32(config.data() + 8 + 4 * i, i == 3 ? 7 : i);
    // The pieces between the bars belong to the ids in order. "100x200!a" gives a size and a text,
    // "!b" a text without a size, and "c", which has no exclamation mark, leaves the text empty.
    // The fourth piece goes with id 7.
    const std::string text = "100x200!a|!b|c|300x1!skipped";
    std::memcpy(config.data() + 48, text.data(), text.size());
    m_server->SetReply(REQ_ACTIVE_CONFIG, 10, config);
    EXPECT_EQ(m_client.RequestActiveConfig(m_text), 1);
    EXPECT_EQ(m_app->IsActivitiesOn(), 1);
    EXPECT_EQ(m_app->GetActiveItems(), (std::vector<int32_t>{0, 1, 2}));
    struct Item {
        int32_t id, width, height;
        const char* text;
    };
    for (const Item& i : {Item{0, 100, 200, "a"}, Item{1, 0, 0, "b"}, Item{2, 0, 0, ""}}) {
        const ActiveItem* item = m_app->FindActivity(i.id);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->width, i.width);
        EXPECT_EQ(item->height, i.height);
        EXPECT_EQ(item->text, i.text);
    }
    // The id was dropped together with its piece, though the count covered it.
    EXPECT_EQ(m_app->FindActivity(7), nullptr);

    // A record of 1103 bytes is refused as a whole and not read as far as it goes.
    config.pop_back();  // one byte short
    m_server->SetReply(REQ_ACTIVE_CONFIG, 10, config);
    EXPECT_EQ(m_client.RequestActiveConfig(m_text), 0);
    EXPECT_EQ(m_text, "服务器繁忙，请稍候再试。");
}

TEST_F(ClientTest, TheFourEnterAnswers) {
    Open();
    // Settings: only the 244 bytes of the record are taken from a longer reply.
    std::vector<uint8_t> settings(300, 0x5A);
    // The first kind of answer carries the room settings: 244 of the 300 bytes are copied, which
    // just fills the buffer, and OnMatchState11 is called.
    m_server->SetReply(REQ_ENTER_GAME, ERR_ENTER_OK_1, settings);
    EXPECT_EQ(m_client.EnterGame(m_text), 1);
    EXPECT_EQ(m_app->GetEnterKind(), 0);
    EXPECT_EQ(std::vector<uint8_t>(m_app->roomSettings, m_app->roomSettings + 244),
              std::vector<uint8_t>(244, 0x5A));
    EXPECT_EQ(m_app->calls.back(), "state 11");

    // A hidden player list: the seat list goes to the seats, the rest to the game state.
    m_app->Seat(ROOM_OPT_HIDE_PLAYERS);
    // The reply is a 60-byte head with the number of seats at offset 8, then 136 bytes for each
    // seat, then the game state: 60 + 2 × 136 = 332 bytes before the state begins.
    std::vector<uint8_t> seated(60 + 2 * 136 + 5000, 0);
    plat::SetLeI32(seated.data() + 8, 2);
    std::fill(seated.begin() + 60 + 2 * 136, seated.end(), 0x33);
    m_server->SetReply(REQ_ENTER_GAME, ERR_ENTER_OK_2, seated);
    EXPECT_EQ(m_client.EnterGame(m_text), 1);
    EXPECT_EQ(m_app->GetEnterKind(), 1);
    ASSERT_GE(m_app->calls.size(), 2u);
    // The seats are handed over before the state callback, so the callback finds the table already
    // filled.
    EXPECT_EQ(m_app->calls[m_app->calls.size() - 2], "seats 332");
    EXPECT_EQ(m_app->calls.back(), "state 12");
    // 5000 bytes of state arrive and 4084 are taken, the size of the buffer.
    EXPECT_EQ(std::vector<uint8_t>(m_app->gameState, m_app->gameState + 4084),
              std::vector<uint8_t>(4084, 0x33));

    // Nine entries, or entries past the data: refused, nothing taken.
    for (const int32_t count : {9, 3}) {
        m_app->calls.clear();
        // The reply is cut to 332 bytes, room for two seats. Three would need 60 + 3 × 136 = 468,
        // and nine is too many whatever the length.
        plat::SetLeI32(seated.data() + 8, count);
        seated.resize(60 + 2 * 136);
        m_server->SetReply(REQ_ENTER_GAME, ERR_ENTER_OK_2, seated);
        EXPECT_EQ(m_client.EnterGame(m_text), 0);
        EXPECT_EQ(m_text, "进入游戏失败，请重新开始。");
        // The count is checked before anything is handed on, so neither the seats nor a state
        // callback are touched.
        EXPECT_TRUE(m_app->calls.empty());
    }

    // A spectator takes the whole reply as the game state.
    m_app->Seat(ROOM_OPT_HIDE_PLAYERS, 1);
    // The room option is the same as before, but for a spectator the ten bytes are not read as a
    // seat list and no head is needed.
    m_server->SetReply(REQ_ENTER_GAME, ERR_ENTER_OK_2, std::vector<uint8_t>(10, 0x44));
    EXPECT_EQ(m_client.EnterGame(m_text), 1);
    EXPECT_EQ(m_app->GetEnterKind(), 0);
    EXPECT_EQ(m_app->gameState[9], 0x44);
    // A short reply overwrites its own ten bytes; the rest of the buffer keeps what the earlier
    // entry left there.
    EXPECT_EQ(m_app->gameState[10], 0x33);

    // The third kind has no seat list either: its bytes go straight to the game state, and
    // OnMatchState13 follows.
    m_server->SetReply(REQ_ENTER_GAME, ERR_ENTER_OK_3, std::vector<uint8_t>(4, 0x55));
    EXPECT_EQ(m_client.EnterGame(m_text), 1);
    EXPECT_EQ(m_app->gameState[3], 0x55);
    EXPECT_EQ(m_app->calls.back(), "state 13");

    m_server->SetReply(REQ_ENTER_GAME, ERR_WAIT_RESULT);
    EXPECT_EQ(m_client.EnterGame(m_text), 0);
    EXPECT_EQ(m_text, "进入游戏失败，请等待本局结果提交。");
    m_server->SetReply(REQ_ENTER_GAME, ERR_ENTER_FAILED_3);
    EXPECT_EQ(m_client.EnterGame(m_text), 0);
    EXPECT_EQ(m_text, "进入游戏失败，请重新开始。");

    // Without the own record in the table nothing is sent.
    m_app->GetPlayerTable().seats[kChair] = PlayerRecord{};
    const size_t before = m_server->GetRequests().size();
    EXPECT_EQ(m_client.EnterGame(m_text), 0);
    EXPECT_EQ(m_text, "对象不存在。");
    EXPECT_EQ(m_client.Login(m_text), 0);
    EXPECT_EQ(m_text, "对象不存在。");
    // before is the number of requests so far; one more within 200 ms would mean that one of the
    // calls had sent something.
    EXPECT_FALSE(m_server->WaitForRequests(before + 1, 200));
}

TEST_F(ClientTest, LeavingAndStartingAnswers) {
    Open();
    struct Case {
        int32_t result;
        std::vector<uint8_t> data;
        int refused;
        const char* text;
    };
    // LeaveTable answers the other way round from most calls here: 0 means the player may go, 1
    // that leaving was refused, with the reason in the text.
    const Case cases[] = {
        {10, {}, 0, ""},
        {ERR_LEAVE_REFUSED,
         {},
         1,
         "生命不息，战斗不止，请继续游戏。\r\n("
         "如果游戏中有玩家长时间不活动，请您等待2分钟后再退出)"},
        {ERR_LEAVE_WAIT, Words({12}), 1,
         "系统已经为您分配了随机桌位，\r\n\r\n必须再等 12 秒钟才能离开。"},
        {ERR_LEAVE_WAIT, {1, 2}, 1, "请求处理失败。"},
        {ERR_WAIT_RESULT, {}, 1, "离开游戏失败，请等待本局结果提交。"},
    };
    for (const Case& c : cases) {
        // The seconds in the waiting text come from the reply's first word, 12. With two bytes
        // there is no whole word to read, and the general text is used.
        m_server->SetReply(REQ_LEAVE_TABLE, c.result, c.data);
        EXPECT_EQ(m_client.LeaveTable(m_text, kUser, kChair), c.refused) << c.result;
        EXPECT_EQ(m_text, c.text);
    }

    m_server->SetReply(REQ_MATCH_START_GAME, ERR_READY_REPLY_1, Words({100, 200}));
    // The start fails, and the reply's two words, 8 bytes, go to the callback for too little
    // silver.
    EXPECT_EQ(m_client.MatchStartGame(m_text), 0);
    EXPECT_EQ(m_app->calls.back(), "too little 8");
    m_server->SetReply(REQ_CHANGE_TABLE, ERR_CHANGE_TABLE_TOO_OFTEN);
    // This refusal reaches the player as a chat line from inside the call.
    EXPECT_EQ(m_client.ChangeTable(m_text), 0);
    EXPECT_EQ(m_app->calls.back(),
              "chat  <z=kq系统通知> <c=255>您的换桌操作过于频繁，请稍等片刻!\r\n");
    m_server->SetReply(REQ_LOGIN, ERR_SHOW_TEXT_AND_QUIT, Bytes("bye"));
    // As with the sign-up answer, Login returns 1 because the reply was dealt with; the text goes
    // to ShowTextAndQuit.
    EXPECT_EQ(m_client.Login(m_text), 1);
    EXPECT_EQ(m_app->calls.back(), "quit bye");
    m_server->SetReply(REQ_IN_GAME_CHECK, ERR_IN_GAME, Words({0x1234}));
    EXPECT_EQ(m_client.CheckInGame(m_text), 1);
    // An "in game" answer also carries the room flags, which replace the application's.
    EXPECT_EQ(m_app->GetRoomFlags(), 0x1234);
}

TEST_F(ClientTest, SafeBoxTransferTexts) {
    Open();
    m_app->Seat(ROOM_OPT_SAFE_BOX);
    struct Case {
        int32_t result;
        std::vector<uint8_t> data;
        const char* text;
    };
    // Each 64-bit amount goes out with its low word first: 5000000000 becomes 705032704 and then
    // 1.
    const auto Words64 = [](int64_t a, int64_t b) {
        return Words({int32_t(a), int32_t(a >> 32), int32_t(b), int32_t(b >> 32)});
    };
    // The monthly limit comes as two 64-bit amounts, used and allowed; the daily one as two 32-bit
    // words. What is left is the difference: 10000 - 9000 = 1000 a month, 500 - 100 = 400 a day.
    // Three words are 12 bytes, short of the 16 needed, and give the general text.
    const Case withdrawals[] = {
        {ERR_MONTHLY_LIMIT, Words64(10000, 10000),
         "系统限定每月划入游戏不能超过10000两，\r\n本月您已经超限，到下个月才能划银。"},
        {ERR_MONTHLY_LIMIT, Words64(9000, 10000),
         "系统限定每月划入游戏总额不能超过10000两，\r\n本月您最多还可以划入1000两。"},
        {ERR_MONTHLY_LIMIT, Words64(5000000000LL, 6000000000LL),
         "系统限定每月划入游戏总额不能超过6000000000两，\r\n本月您最多还可以划入1000000000两。"},
        {ERR_MONTHLY_LIMIT, Words64(INT64_MIN, INT64_MAX),  // no overflow: held at the top
         "系统限定每月划入游戏总额不能超过9223372036854775807两，\r\n本月您最多还可以划入"
         "9223372036854775807两。"},
        {ERR_MONTHLY_LIMIT, Words({1, 2, 3}), "操作失败！"},
        {ERR_DAILY_LIMIT, Words({500, 500}),
         "系统限定每日划入【千手棋牌】不能超过500两，\r\n今天您已经超限，到明天才能划银。"},
        {ERR_DAILY_LIMIT, Words({100, 500}),
         "系统限定每日划入【千手棋牌】不能超过500两，\r\n今天您最多还可以划入400两。"},
        {ERR_STORE_FORBIDDEN, {}, "系统禁止在【千手棋牌】里存放银子。"},
        {ERR_OVER_ROOM_MAX, Words({9000}), "高于房间最高银子限制【9000两】。"},
        {ERR_BAD_PARAM, {}, "保护密码计算结果错误。"},
        {ERR_MAINTENANCE, {}, "非常抱歉，系统正在维护中，请稍候再操作。"},
        {12345, {}, "操作失败！"},
    };
    for (const Case& c : withdrawals) {
        m_server->SetReply(REQ_SAFEBOX_WITHDRAW, c.result, c.data);
        // The amount asked for stays at 100, so the numbers in the texts can only come from the
        // reply.
        EXPECT_EQ(m_client.SafeBoxWithdraw(m_text, 100, 1), 0);
        EXPECT_EQ(m_text, c.text) << c.result;
    }
    m_server->SetReply(REQ_SAFEBOX_WITHDRAW, 10);
    EXPECT_EQ(m_client.SafeBoxWithdraw(m_text, 100, 1), 1);
    EXPECT_EQ(m_text, "银子已经成功划入您指定的游戏。");

    // More than the server will allow, so the change to amount can be seen.
    int32_t amount = 1000, result = 0;
    m_server->SetReply(REQ_SAFEBOX_DEPOSIT, ERR_GIFT_KEEP, Words({800, 300}));
    EXPECT_EQ(m_client.SafeBoxDeposit(m_text, amount, result), 0);
    EXPECT_EQ(result, ERR_GIFT_KEEP);
    // The reply gives 800 held and 300 to be kept, so 800 - 300 = 500 may be moved. The caller's
    // amount is overwritten with that figure.
    EXPECT_EQ(amount, 500);
    EXPECT_EQ(
        m_text,
        "很抱歉，由于您在初次进入游戏房间时获赠了银两,系统只允许你转出500两。(至少保留300两)");
    // The reply carries no data for the text to quote, so the general failure text is shown.
    m_server->SetReply(REQ_SAFEBOX_DEPOSIT, ERR_GIFT_MIN_ROUNDS, {});
    EXPECT_EQ(m_client.SafeBoxDeposit(m_text, amount, result), 0);
    EXPECT_EQ(m_text, "操作失败！");
    m_server->SetReply(REQ_SAFEBOX_DEPOSIT, ERR_UNDER_ROOM_MIN, Words({50}));
    EXPECT_EQ(m_client.SafeBoxDeposit(m_text, amount, result), 0);
    EXPECT_EQ(m_text, "低于房间最低银子限制【50两】。");

    // A query reply shorter than its record is a failure, not a short copy.
    uint8_t box[32] = {};
    // One byte less than the 32-byte record.
    m_server->SetReply(REQ_SAFEBOX_QUERY, 10, std::vector<uint8_t>(31, 1));
    EXPECT_EQ(m_client.SafeBoxQuery(m_text, box), 0);
    EXPECT_EQ(m_text, "操作失败！");
    m_server->SetReply(REQ_SAFEBOX_QUERY, 10, std::vector<uint8_t>(40, 2));
    EXPECT_EQ(m_client.SafeBoxQuery(m_text, box), 1);
    // The last byte of the record was filled; the 8 bytes beyond it in the 40-byte reply are
    // dropped, as they would not fit in box.
    EXPECT_EQ(box[31], 2);
    // Welfare: the configuration is cut to its 124 bytes, a claim needs its amount word.
    uint8_t welfare[124];
    m_server->SetReply(REQ_WELFARE_CONFIG, 10, std::vector<uint8_t>(200, 3));
    EXPECT_EQ(m_client.RequestWelfareConfig(m_text, 1, welfare), 1);
    EXPECT_EQ(welfare[123], 3);
    // Two bytes do not make the four-byte amount, so the claim counts as failed although the
    // server's result is 10.
    m_server->SetReply(REQ_WELFARE_CLAIM, 10, {1, 2});
    EXPECT_EQ(m_client.ClaimWelfare(m_text, 1, 0, amount), 0);
    m_server->SetReply(REQ_WELFARE_CLAIM, 10, Words({66}));
    EXPECT_EQ(m_client.ClaimWelfare(m_text, 1, 0, amount), 1);
    EXPECT_EQ(amount, 66);
}

TEST_F(ClientTest, ConnectNeedsTheChannelKeyAndReportsARefusedProxy) {
    {
        // With two blocks in the key table InitCipherKey fails and no connection is made. The
        // inner scope ends this table before the one with three blocks is set up.
        testkeys::KeyTable twoBlocks(2);
        CGameServerClient client;
        EXPECT_EQ(client.InitCipherKey(), 0);
        int proxyFailed = 0;
        EXPECT_EQ(client.Connect("", "127.0.0.1", m_server->GetPort(), &proxyFailed), 0);
        // The flag stays 0, so a caller does not blame the proxy when the key is the reason.
        EXPECT_EQ(proxyFailed, 0);
    }
    testkeys::KeyTable keys(3);
    // A proxy port nobody listens on: the one the server had before it stopped.
    CGameServer closed;
    ASSERT_TRUE(closed.Start());
    // The port is read while the server is still running and used after it has stopped.
    const uint16_t deadPort = closed.GetPort();
    closed.Stop();
    WriteNative("proxy.ini", "[PROXY]\nNeed=1\nPort=" + std::to_string(deadPort) +
                                 "\nSock=3\nHost=127.0.0.1\nUser=u\npwd=secret\n");
    m_client.LoadProxySettings(m_dir + "proxy.ini");
    EXPECT_STREQ(m_client.GetProxyHost(), "127.0.0.1");
    int proxyFailed = 0;
    EXPECT_EQ(m_client.Connect("", "127.0.0.1", m_server->GetPort(), &proxyFailed), 0);
    EXPECT_EQ(proxyFailed, 1);
    // The real server is running and could be reached, yet it sees no connection: a failed proxy
    // is not bypassed by connecting directly.
    EXPECT_EQ(m_server->GetConnectionCount(), 0);
    EXPECT_TRUE(m_server->GetRequests().empty());
}

// Relays bytes both ways between the proxy's client and the server until one side closes.
void Relay(int client, uint16_t serverPort) {
    const int server = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = testpeer::Loopback(serverPort);
    // Ends at once if the server cannot be reached; the proxy's client then gets no bytes back.
    if (::connect(server, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return;
    for (bool open = true; open;) {
        pollfd p[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
        // Five seconds without traffic end the relay, so a stuck test does not wait for good.
        if (::poll(p, 2, 5000) <= 0) break;
        for (int i = 0; i < 2 && open; ++i) {
            // A side that has hung up is read as well: recv then returns 0, and that ends the
            // loop.
            if (!(p[i].revents & (POLLIN | POLLHUP))) continue;
            char block[8192];
            const ssize_t n = ::recv(p[i].fd, block, sizeof block, 0);
            // p[1 - i] is the other side. A closed connection, an error or a block only partly
            // sent stops the relay, since losing bytes would spoil the stream.
            open = n > 0 && ::send(p[1 - i].fd, block, size_t(n), MSG_NOSIGNAL) == n;
        }
    }
    ::close(server);
}

TEST_F(ClientTest, ConnectsThroughTheHallsProxy) {
    testpeer::FakePeer proxy;
    const uint16_t serverPort = m_server->GetPort();
    // Plays a SOCKS5 proxy step by step: a 4-byte greeting answered with the user-and-password
    // method, a 10-byte login accepted, a 10-byte connect request accepted, then the relay. The
    // answers containing zero bytes are given with their length, because a plain literal would end
    // at the first zero.
    proxy.Start(
        {testpeer::FakePeer::Read(4), testpeer::FakePeer::Send("\x05\x02"),
         testpeer::FakePeer::Read(10), testpeer::FakePeer::Send(std::string("\x01\x00", 2)),
         testpeer::FakePeer::Read(10),
         testpeer::FakePeer::Send(std::string("\x05\x00\x00\x01\x7f\x00\x00\x01\x00\x50", 10)),
         testpeer::FakePeer::Call([&](int s) { Relay(s, serverPort); })});
    WriteNative("proxy.ini", "[PROXY]\nNeed=1\nPort=" + std::to_string(proxy.Port()) +
                                 "\nSock=3\nHost=127.0.0.1\nUser=u\npwd=secret\n");
    m_client.LoadProxySettings(m_dir + "proxy.ini");
    int proxyFailed = 0;
    ASSERT_EQ(m_client.Connect("", "127.0.0.1", serverPort, &proxyFailed), 1);
    EXPECT_EQ(proxyFailed, 0);
    int major = 0, minor = 0;
    // A full request and its answer cross the relay, so the channel works in both directions once
    // the proxy has stepped back.
    EXPECT_EQ(m_client.CheckVersion(m_text, major, minor), 1);
    EXPECT_EQ(Last(1).cipherFlags, XF_AES);
    // The relay ends when it sees the connection close, so the client must disconnect before Join
    // waits for the proxy.
    m_client.Disconnect();
    proxy.Join();
    // The login puts a length byte before each part: 1 for "u" and 6 for the password. With the
    // version byte in front that makes 1 + 2 + 7 = 10, the number of bytes the script reads.
    EXPECT_NE(proxy.Received().find("\x01u\x06secret"), std::string::npos);
}

}  // namespace

// The game's requests as the stand-in server reads them on 127.0.0.1: every body byte for byte,
// the spectator guard, the result words of plays, passes, options and game messages, the reply
// of a waited game message, and the failures (time-out, lost connection) with the network log's
// line.
#include "game/qsjp_game_client.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <functional>
#include <memory>

#include "framework/request_codes.h"
#include "framework/server_notify_handler.h"
#include "net/ozt_log.h"
#include "platform/window.h"
#include "tests/support/expected_body.h"
#include "tests/support/server_client_fixture.h"

namespace {

// The ids all differ from one another, so a request body with two fields swapped, such as chair 1
// where table 12 belongs, cannot pass the byte comparison.
constexpr int32_t kUser = 1001;
constexpr int32_t kRoom = 300;
constexpr int32_t kTable = 12;
constexpr int32_t kChair = 1;
constexpr int32_t kSpectator = 2002;

class ClientApp : public TestGameApp {
public:
    // The code under test reaches the client and the notify handler through these two getters. The
    // client pointer is not owned and stays null until it is assigned, while the handler lives
    // inside the application.
    CGameServerClient* GetGameClient() override { return client; }
    CServerNotifyHandler* GetNotifyHandler() override { return &handler; }
    // Fills in the ids that SeatHead expects back from the server. A lookOn of 1 turns the user
    // into a spectator. A test may call it again midway, because the own record is reset before it
    // is filled.
    void Seat(int lookOn) {
        m_commandLine.userId = kUser;
        m_commandLine.lookOn = lookOn;
        m_chairNo = kChair;
        m_room.roomId = kRoom;
        m_table.tableNo = kTable;
        PlayerRecord& own = m_players.seats[kChair];
        own = PlayerRecord{};
        own.userId = kUser;
        own.chair = kChair;
        // The rank list body carries this name at offset 32 and the 400008 body at offset 16, so a
        // change here needs the same change in both expected bodies.
        plat::SetFieldText(own.name, "甲乙丙");
        m_players.seatedCount = 1;
    }
    CGameServerClient* client = nullptr;
    CServerNotifyHandler handler;
};

// The first 16 bytes shared by most requests: user, room, table and chair at 0, 4, 8 and 12. The
// pass body is the exception, with the chair at 8 and the table at 12, so its case spells the
// words out.
Expected SeatHead(size_t size) {
    Expected e(size);
    e.Word(0, kUser).Word(4, kRoom).Word(8, kTable).Word(12, kChair);
    return e;
}

// Makes a play of n cards whose type, mask, value and count reappear in the body at offsets 48,
// 52, 56 and 60. Nothing here bounds n, so it must fit the record's card array; the tests go up to
// 16.
PlayCardsRecord Play(int32_t n) {
    PlayCardsRecord play;
    play.userId = kUser;
    play.roomId = kRoom;
    play.tableNo = kTable;
    play.chair = kChair;
    play.nextChair = 0;
    play.play.type = 0x10;
    play.play.beatMask = 0x30;
    play.play.value = 7;
    play.play.count = n;
    // Consecutive values from 20 upwards make a shifted or reordered card show in the comparison.
    for (int32_t i = 0; i < n; ++i) play.play.cards[i] = 20 + i;
    return play;
}

class GameClientTest : public ServerClientFixture<CQsjpGameClient, ClientApp> {
protected:
    // The base fixture comes first because Seat writes into m_app. The log's "Net" prefix is what
    // NetLog looks for among the files.
    void SetUp() override {
        ServerClientFixture::SetUp();
        m_app->Seat(0);
        OztLogInit("Net", 0);
    }
    // Undoes SetUp in reverse: the log is closed before the base fixture goes away.
    void TearDown() override {
        OztLogDone();
        ServerClientFixture::TearDown();
    }
    // The day's network log, whatever its date.
    std::string NetLog() {
        std::string found;
        // Matches any file whose name begins with "Net"; with several of them the last one read
        // wins. No match gives an empty string, which lets a test assert that nothing was logged.
        if (DIR* dir = ::opendir(m_native.c_str())) {
            while (dirent* e = ::readdir(dir))
                if (std::string(e->d_name).rfind("Net", 0) == 0) found = e->d_name;
            ::closedir(dir);
        }
        return found.empty() ? "" : ReadNative(found);
    }
};

TEST_F(GameClientTest, BodiesAsTheServerReadsThem) {
    Open();
    // These three are the requests in the table that wait for an answer. Without a scripted reply
    // each would run into its time-out instead of returning 10.
    m_server->SetReply(REQ_THROW_CARDS, 10);
    m_server->SetReply(REQ_PASS, 10);
    m_server->SetReply(REQ_TABLE_OPTION, 10);
    const uint8_t payload[3] = {7, 8, 9};
    // The four bytes at offset 8 are little-endian: 0x39, 0x30 reads as 0x3039, which is 12345,
    // the number expected at word 24 of the failure report.
    const uint8_t gameData[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0x39, 0x30, 0, 0};  // message 12345
    // The failure report also carries the last notification: its code at word 36, its length 44 at
    // word 44 and its tick at word 48. The tick is taken while recording, so it is read back here
    // instead of being fixed.
    m_app->handler.RecordLastNotify(211010, nullptr, 44);
    const int32_t lastTick = m_app->handler.GetLastNotify().tick;
    PassBody pass;
    pass.userId = kUser;
    pass.roomId = kRoom;
    pass.chair = kChair;
    pass.tableNo = kTable;
    pass.roundChair = 2;
    // Non-zero spare words in the caller's record must not travel: the expected body leaves their
    // places zero.
    PlayCardsRecord dirty = Play(16);
    dirty.spare16 = 5;
    dirty.spare24[3] = 6;
    // The body is cut to the cards played, 64 bytes plus 4 per card: 68 for one card and 64 + 16 *
    // 4 = 128 for sixteen.
    Expected sixteen = SeatHead(128).Word(48, 0x10).Word(52, 0x30).Word(56, 7).Word(60, 16);
    for (int i = 0; i < 16; ++i) sixteen.Word(64 + 4 * size_t(i), 20 + i);

    // One request and what the server must have received. The send functions capture the locals
    // above by reference, so those have to stay alive until the loop below has run.
    struct Case {
        const char* name;
        std::function<void()> send;
        int32_t code;
        int32_t wait;
        std::vector<uint8_t> body;
    };
    const Case cases[] = {
        {"one card", [&] { EXPECT_EQ(m_client.ThrowCards(Play(1)), 10); }, REQ_THROW_CARDS, 1,
         SeatHead(68).Word(48, 0x10).Word(52, 0x30).Word(56, 7).Word(60, 1).Word(64, 20).Get()},
        {"sixteen cards, spare words zeroed", [&] { m_client.ThrowCards(dirty); }, REQ_THROW_CARDS,
         1, sixteen.Get()},
        {"pass", [&] { EXPECT_EQ(m_client.Pass(pass), 10); }, REQ_PASS, 1,
         Expected(56)
             .Word(0, kUser)
             .Word(4, kRoom)
             .Word(8, kChair)
             .Word(12, kTable)
             .Word(16, 2)
             .Get()},
        {"table option", [&] { EXPECT_EQ(m_client.SetTableOption(3, 4), 1); }, REQ_TABLE_OPTION, 1,
         SeatHead(40).Word(16, 3).Word(20, 4).Get()},
        {"ask look card", [&] { EXPECT_EQ(m_client.AskLookCard(), 1); }, REQ_ASK_LOOK_CARD, 0,
         SeatHead(32).Get()},
        {"look permission", [&] { EXPECT_EQ(m_client.SendGameValue(m_text, kSpectator, 1), 1); },
         REQ_SET_LOOK_CARD, 0, SeatHead(40).Word(16, kSpectator).Word(20, 1).Get()},
        {"game data without payload",
         [&] { EXPECT_EQ(m_client.SendGameData(19840331, 0, nullptr, 0), 0); }, REQ_GAME_DATA, 0,
         Expected(20).Word(0, kRoom).Word(4, kUser).Word(8, 19840331).Get()},
        {"game data", [&] { m_client.SendGameData(77, 3, payload, 0); }, REQ_GAME_DATA, 0,
         Expected(23)
             .Word(0, kRoom)
             .Word(4, kUser)
             .Word(8, 77)
             .Word(16, 3)
             .Text(20, "\x07\x08\x09")
             .Get()},
        {"failed game message",
         [&] { EXPECT_EQ(m_client.ReportNotifyFailure(m_text, 229500, gameData, 12), 1); },
         REQ_NOTIFY_FAILED, 0,
         Expected(128)
             .Word(0, kUser)
             .Word(4, kRoom)
             .Word(8, kTable)
             .Word(12, kTable)
             .Word(20, 229500)
             .Word(24, 12345)
             .Word(28, 12)
             .Word(36, 211010)
             .Word(44, 44)
             .Word(48, lastTick)
             .Get()},
        {"rank list", [&] { EXPECT_EQ(m_client.RequestRankList(), 1); }, REQ_RANK_LIST, 0,
         SeatHead(80).Text(32, "甲乙丙").Get()},
        {"sign-in", [&] { m_client.SignIn(); }, REQ_SIGN_IN, 0, SeatHead(16).Get()},
        {"401006", [&] { m_client.Request401006(); }, REQ_401006, 0, SeatHead(16).Get()},
        {"400004", [&] { m_client.Request400004(); }, REQ_400004, 0, SeatHead(16).Get()},
        {"401008", [&] { m_client.Request401008(); }, REQ_401008, 0, SeatHead(1072).Get()},
        {"400008", [&] { m_client.Request400008(); }, REQ_400008, 0,
         SeatHead(48).Text(16, "甲乙丙").Get()},
        {"400010", [&] { m_client.Request400010(); }, REQ_400010, 0, SeatHead(2072).Get()},
    };
    // Each case sends exactly one request, so this running number also names the request to fetch.
    // A case that sent two would shift the ones after it.
    size_t count = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.send();
        ReceivedRequest r = Last(++count);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.replyWanted, c.wait);
        // The word at offset 32 changes from run to run, so it is blanked before the comparison.
        // The size is asserted first because the write would otherwise go past a shorter body.
        if (c.code == REQ_NOTIFY_FAILED) {
            ASSERT_EQ(r.body.size(), 128u);
            plat::SetLeI32(r.body.data() + 32, 0);  // the tick count of the moment of sending
        }
        EXPECT_EQ(r.body, c.body);
    }
}

TEST_F(GameClientTest, SpectatorSendsOnlyTheSharedRequests) {
    Open();
    // Reseats the same user with the spectator flag; the ids stay as SetUp left them.
    m_app->Seat(1);
    EXPECT_EQ(m_client.RequestRankList(), 0);
    EXPECT_EQ(m_client.SignIn(), 0);
    EXPECT_EQ(m_client.Request401006(), 0);
    EXPECT_EQ(m_client.Request400004(), 0);
    // This has to come before the allowed requests, which would satisfy the wait. Passing costs
    // the full 200 ms, since nothing is meant to arrive.
    EXPECT_FALSE(m_server->WaitForRequests(1, 200));
    EXPECT_EQ(m_client.Request401008(), 1);
    EXPECT_EQ(m_client.Request400008(), 1);
    EXPECT_EQ(m_client.Request400010(), 1);
    ASSERT_TRUE(m_server->WaitForRequests(3, 5000));
    // Checking from index 0 also shows that none of the four refused requests slipped in ahead.
    const auto all = m_server->GetRequests();
    EXPECT_EQ(all[0].code, REQ_401008);
    EXPECT_EQ(all[1].code, REQ_400008);
    EXPECT_EQ(all[2].code, REQ_400010);
}

TEST_F(GameClientTest, ResultWordsAndTheWaitedReply) {
    Open();
    // The table option turns the reply word into yes or no: 10 gives 1 in the test above, 11 gives
    // 0 here. ThrowCards hands the word through unchanged, so the caller sees 229001 itself.
    m_server->SetReply(REQ_TABLE_OPTION, 11);
    EXPECT_EQ(m_client.SetTableOption(1, 1), 0);
    m_server->SetReply(REQ_THROW_CARDS, 229001);
    EXPECT_EQ(m_client.ThrowCards(Play(2)), 229001);

    m_server->SetReply(REQ_GAME_DATA, 10, {1, 2, 3, 4, 5});
    // The length works both ways: 2 goes in as the payload's size and 5 comes out as the reply's.
    int32_t result = 0, length = 2;
    const uint8_t payload[2] = {0xAA, 0xBB};
    std::unique_ptr<uint8_t[]> reply = m_client.SendGameDataWait(55, result, length, payload);
    // Both assertions guard the read of five bytes from the reply below.
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(result, 10);
    ASSERT_EQ(length, 5);
    EXPECT_EQ(std::vector<uint8_t>(reply.get(), reply.get() + 5),
              std::vector<uint8_t>({1, 2, 3, 4, 5}));
    // The option and the throw were requests one and two. The body is the 20-byte head plus the
    // two payload bytes, hence 22.
    const ReceivedRequest r = Last(3);
    EXPECT_EQ(r.replyWanted, 1);
    EXPECT_EQ(r.body, Expected(22)
                          .Word(0, kRoom)
                          .Word(4, kUser)
                          .Word(8, 55)
                          .Word(16, 2)
                          .Text(20, "\xAA\xBB")
                          .Get());
    // With the wait flag set, the call returns the server's word 10, where the unwaited call in
    // the table returns 0.
    EXPECT_EQ(m_client.SendGameData(55, 0, nullptr, 1), 10);
}

TEST_F(GameClientTest, FailuresGive10100AndTheCardLayerLogsThem) {
    // Open is not called until the end of this test, so the checks up to there run with no
    // connection. The two limits are in seconds.
    EXPECT_EQ(m_client.GetRequestTimeout(REQ_THROW_CARDS), 5);
    EXPECT_EQ(m_client.GetRequestTimeout(REQ_CHECK_VERSION), 15);

    // Without a connection: every waited request fails at once.
    EXPECT_EQ(m_client.ThrowCards(Play(1)), ERR_SEND_FAILED);
    EXPECT_EQ(m_client.Pass(PassBody{}), ERR_SEND_FAILED);
    EXPECT_EQ(m_client.SetTableOption(1, 1), 0);
    EXPECT_EQ(m_client.SendGameData(1, 0, nullptr, 1), ERR_SEND_FAILED);
    // The length starts at the payload's 4 and must be reset to 0 on failure, so a caller never
    // takes it for the size of a reply.
    int32_t result = 0, length = 4;
    const uint8_t payload[4] = {};
    EXPECT_EQ(m_client.SendGameDataWait(1, result, length, payload), nullptr);
    EXPECT_EQ(result, ERR_SEND_FAILED);
    EXPECT_EQ(length, 0);
    // An unsent message is not reported as sent.
    EXPECT_EQ(m_client.AskLookCard(), 0);
    EXPECT_EQ(NetLog(), "");  // the game's sender keeps the log quiet

    // A separate client, also unconnected, so the same failure can be seen from the layer that
    // does write to the log.
    CCardGameClient card;
    int32_t word = 0;
    EXPECT_EQ(card.SendRequest(m_text, REQ_THROW_CARDS, payload, 4, word, nullptr, 1), 0);
    EXPECT_EQ(m_text, "与服务器连接断开。");
    EXPECT_NE(NetLog().find("ProcoessRequest Faild,ReQuestid:221080,nResponse:1031\r\n"),
              std::string::npos)
        << NetLog();
    EXPECT_EQ(card.SendRequest(m_text, REQ_CHECK_VERSION, nullptr, 0, word, nullptr, 1), 0);
    // The log already holds the throw's line, so an empty log cannot be expected here; the check
    // looks for the version request's number instead.
    EXPECT_EQ(NetLog().find("201001"), std::string::npos);

    // A throw the server never answers: 10100 after the 5-second wait.
    Open();
    // The send itself now succeeds and only the answer is missing, which makes this the one call
    // in the test that sits out the time-out.
    m_server->Withhold(REQ_THROW_CARDS);
    EXPECT_EQ(m_client.ThrowCards(Play(1)), ERR_SEND_FAILED);
}

}  // namespace

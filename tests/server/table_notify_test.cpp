// The table's notifications over the wire: who sits and leaves, the table's seats, relayed
// chat and calls, the answers to detail and match requests, the activity replies, what a newcomer
// is told on entering, bodies an operator pushes, and a spectator let see a hand.
#include <gtest/gtest.h>

#include "tests/server/server_fixture.h"
#include "tools/server/server_records.h"
#include "tools/server/server_script.h"

namespace {

using namespace serverfixture;

constexpr int32_t kTable = 2;

// An enter body with the user's own brief at byte 108.
std::string EnterWithBrief(const PlayerBrief& brief, int32_t chair, int32_t lookOn = 0) {
    std::string body = EnterBody(brief.userId, kTable, chair, lookOn);
    const std::vector<uint8_t> b = plat::RecordBytes(brief);
    return body + std::string(b.begin(), b.end()) + std::string(16, '\0');
}

PlayerBrief Brief(int32_t user, const char* name) {
    PlayerBrief b{};
    b.userId = user;
    b.gender = 1;
    b.characterId = 4;
    plat::SetFieldText(b.name, name);
    b.silver = 5000;
    return b;
}

std::string Bytes(const std::vector<uint8_t>& v) {
    return std::string(v.begin(), v.end());
}

class TableNotifications : public GameServerTest {};

TEST_F(TableNotifications, TwoPeopleAtOneTableSeeEachOthersEnterAndLeave) {
    auto a = Open();
    auto b = Open();
    ASSERT_EQ(Ask(*a, 200110, EnterWithBrief(Brief(11, "Ann"), 0)).requestId, 210200);
    Message bot;
    ASSERT_TRUE(Next(*a, SRV_NTF_PLAYER_ENTER, &bot));
    const int32_t botAtOne = WordAt(bot.data, 0);
    EXPECT_EQ(WordAt(bot.data, 16), 1);

    ASSERT_EQ(Ask(*b, 200110, EnterWithBrief(Brief(12, "Bob"), 1)).requestId, 210200);
    // The bot gives chair 1 up, then Bob's brief as he sent it, with his table and chair.
    Message left, entered, info;
    ASSERT_TRUE(Next(*a, SRV_NTF_PLAYER_LEAVE, &left));
    EXPECT_EQ(left.data, Words({botAtOne, 1, 0, 0, 0, 0, 0, kTable, 0}));
    ASSERT_TRUE(Next(*a, SRV_NTF_PLAYER_ENTER, &entered));
    PlayerBrief expected = Brief(12, "Bob");
    expected.tableNo = kTable;
    expected.chair = 1;
    EXPECT_EQ(entered.data, Bytes(plat::RecordBytes(expected)));
    for (RawClient* c : {a.get(), b.get()}) {
        ASSERT_TRUE(Next(*c, SRV_NTF_TABLE_INFO, &info));
        ASSERT_EQ(info.data.size(), 64u + 3 * 136);
        EXPECT_EQ(WordAt(info.data, 12), 11);
        EXPECT_EQ(WordAt(info.data, 16), 12);
        EXPECT_EQ(info.data.substr(64 + 136, 120), Bytes(plat::RecordBytes(expected)));
    }

    // Chat goes to the whole table, the sender too, in its other form with the sender's own id
    // and without his machine id; exit requests as they came, to the others only.
    std::string chat = Words({999, 1, kTable, 0}) + std::string(112, 'x');
    Tell(*a, 201211, chat);
    Message relayed;
    for (RawClient* c : {b.get(), a.get()}) {
        ASSERT_TRUE(Next(*c, 201210, &relayed));
        EXPECT_EQ(relayed.data,
                  Words({11, 1, kTable, 0}) + std::string(32, '\0') + chat.substr(48));
    }
    for (int32_t code : {201212, 201213}) {
        const std::string body =
            Words({12, 1, kTable, 1}) + std::string(size_t(code == 201212 ? 68 : 24), 'y');
        Tell(*b, code, body);
        ASSERT_TRUE(Next(*a, code, &relayed)) << code;
        EXPECT_EQ(relayed.data, body);
    }

    ASSERT_EQ(Ask(*b, 201125, LeaveBody(12, kTable, 1)).requestId, 10);
    ASSERT_TRUE(Next(*a, SRV_NTF_PLAYER_LEAVE, &left));
    EXPECT_EQ(left.data, Words({12, 1, 0, 0, 0, 0, 0, kTable, 0}));
    // A bot takes the chair again.
    ASSERT_TRUE(Next(*a, SRV_NTF_PLAYER_ENTER, &bot));
    EXPECT_EQ(WordAt(bot.data, 16), 1);
    EXPECT_NE(WordAt(bot.data, 0), 12);
}

TEST_F(TableNotifications, ACallReachesTheCalledUserWithHisChair) {
    auto a = Open();
    auto b = Open();
    auto s = Open();
    ASSERT_EQ(Ask(*a, 200110, EnterWithBrief(Brief(11, "Ann"), 0)).requestId, 210200);
    ASSERT_EQ(Ask(*b, 200110, EnterWithBrief(Brief(12, "Bob"), 1)).requestId, 210200);
    Ask(*s, 200110, EnterBody(21, kTable, 1, 1));
    Drain(*a);
    Drain(*b);
    Drain(*s);
    // The body's caller and chair are the server's: the sender and where the called user sits.
    const std::string call = Words({999, 1, kTable, 1, 11, 7}) + std::string(16, '\0');
    EXPECT_EQ(Ask(*b, SRV_REQ_CALL_PLAYER, call).requestId, 10);
    const std::string told = Words({12, 1, kTable, 1, 11, 0}) + std::string(16, '\0');
    Message m;
    for (RawClient* c : {a.get(), s.get()}) {
        ASSERT_TRUE(Next(*c, SRV_NTF_CALL_PLAYER, &m));
        EXPECT_EQ(m.data, told);
    }
    // A spectator is called at the chair he watches.
    Tell(*a, SRV_REQ_CALL_PLAYER, Words({11, 1, kTable, 0, 21, 0}) + std::string(16, '\0'));
    ASSERT_TRUE(Next(*s, SRV_NTF_CALL_PLAYER, &m));
    EXPECT_EQ(WordAt(m.data, 20), 1);
    ASSERT_TRUE(Next(*b, SRV_NTF_CALL_PLAYER, &m));
    for (const Message& left : Drain(*a)) EXPECT_NE(left.requestId, SRV_NTF_CALL_PLAYER);
    // Nobody is told of a call of a user who is not at the table.
    EXPECT_EQ(Ask(*b, SRV_REQ_CALL_PLAYER, Words({12, 1, kTable, 1, 55, 0}) + std::string(16, '\0'))
                  .requestId,
              1011);
    for (RawClient* c : {a.get(), s.get()})
        for (const Message& left : Drain(*c)) EXPECT_NE(left.requestId, SRV_NTF_CALL_PLAYER);
    for (const Message& left : Drain(*b)) EXPECT_NE(left.requestId, SRV_NTF_CALL_PLAYER);
}

TEST_F(TableNotifications, RequestsAnsweredWithNotificationsAndTheEntryNotices) {
    auto a = Open();
    ASSERT_EQ(Ask(*a, 200110, EnterWithBrief(Brief(11, "Ann"), 0)).requestId, 210200);
    Message m;
    ASSERT_TRUE(Next(*a, 400009, &m));
    EXPECT_EQ(m.data, Words({1, 1}));
    ASSERT_TRUE(Next(*a, 401000, &m));
    EXPECT_EQ(m.data.size(), 192u);
    EXPECT_EQ(WordAt(m.data, 0), 11);
    EXPECT_EQ(WordAt(m.data, 36), 3);  // the sign-in board: 3 days, not claimed
    EXPECT_EQ(WordAt(m.data, 40), 0);
    // The phone QR panel's show word and its text with its zero.
    ASSERT_TRUE(Next(*a, 211920, &m));
    EXPECT_EQ(m.data, Words({1}) + std::string("http://hallpay.test/m/qsjp", 27));
    ASSERT_TRUE(Next(*a, 225805, &m));
    EXPECT_FALSE(m.data.empty());
    EXPECT_EQ(m.data.back(), '\0');

    struct Case {
        int32_t code;
        size_t bodySize;
        int32_t answer;
        size_t answerSize;
    };
    for (const Case& c :
         {Case{201230, 32, 211241, 160}, Case{201231, 56, 211203, 56}, Case{201232, 56, 211204, 56},
          Case{401001, 80, 401001, 96}, Case{401003, 16, 401004, 40}, Case{401006, 16, 401007, 32},
          Case{401008, 1072, 401008, 1072}, Case{400010, 2072, 400010, 2072}}) {
        Tell(*a, c.code, Words({11, 1, kTable, 0}) + std::string(c.bodySize - 16, '\0'));
        ASSERT_TRUE(Next(*a, c.answer, &m)) << c.code;
        EXPECT_EQ(m.data.size(), c.answerSize) << c.code;
        EXPECT_EQ(WordAt(m.data, 0), 11) << c.code;
    }
    // The notice texts carry the versions 400009 announced.
    EXPECT_EQ(WordAt(m.data, 16), 1);
    EXPECT_EQ(WordAt(m.data, 20), 1);

    // The sign-in above was the day's first: its reward and the board's new state; a second
    // one fails.
    const std::string head = Words({11, 1, kTable, 0});
    Tell(*a, 401003, head);
    ASSERT_TRUE(Next(*a, 401004, &m));
    EXPECT_EQ(m.data, Words({11, 0, 0, 0, 0, 0, 4, 1, 0, 1}));
    // The ranking: ten rows in each list, the asker 11th and unranked last week.
    Tell(*a, 401008, head + std::string(1072 - 16, '\0'));
    ASSERT_TRUE(Next(*a, 401008, &m));
    EXPECT_EQ(m.data.substr(20, 10), std::string("Practice1\0", 10));
    EXPECT_EQ(WordAt(m.data, 16 + 36), 1);
    EXPECT_EQ(WordAt(m.data, 16 + 40), 5000);
    EXPECT_EQ(WordAt(m.data, 16 + 9 * 52 + 36), 10);
    EXPECT_EQ(WordAt(m.data, 536 + 40), 500);
    EXPECT_EQ(WordAt(m.data, 1056), 11);
    EXPECT_EQ(WordAt(m.data, 1068), -1);
    // A table option is answered 10.
    EXPECT_EQ(Ask(*a, 221070, Words({11, 1, kTable, 0, 1, 1, 0, 0, 0, 0})).requestId, 10);
}

TEST_F(TableNotifications, AnOperatorPushesAnyCodeAndBodyToAUser) {
    ServerScript script;
    std::string error;
    ASSERT_TRUE(script.Parse("push 13 211400 text hello\n", &error)) << error;
    m_server->SetScript(script);
    auto a = Open();
    Ask(*a, 200110, EnterBody(11, kTable, 0));
    ASSERT_TRUE(m_server->RunCommand("push 11 211137 hex 08000000 00000000", &error)) << error;
    Message m;
    ASSERT_TRUE(Next(*a, 211137, &m));
    EXPECT_EQ(m.data, Words({8, 0}));
    EXPECT_FALSE(m_server->RunCommand("push 99 211137 hex 00", &error));
    EXPECT_EQ(error, "nobody entered as user 99");
    for (const char* bad : {"pull 11 1", "push x 1", "push 11", "push 11 5 hex 0"})
        EXPECT_FALSE(m_server->RunCommand(bad, &error)) << bad;
    // A script's push reaches its user when he enters.
    auto c = Open();
    Ask(*c, 200110, EnterBody(13, kTable + 1, 0));
    ASSERT_TRUE(Next(*c, 211400, &m));
    EXPECT_EQ(m.data, "hello");
}

TEST_F(TableNotifications, OnlyTheChairsPlayerLetsASpectatorSeeHisHand) {
    TearDown();
    GameServerOptions options;
    options.table.thinkMs = 100000;  // nobody moves during the test
    StartServer(options);
    auto a = Open();
    Ask(*a, 200110, EnterBody(11, kTable, 0));
    Tell(*a, 201160, Words({11, 1, kTable, 0, 0, 0, 0, 0}));
    Message start;
    ASSERT_TRUE(Next(*a, SRV_NTF_ROUND_INFO, &start));
    std::string hand;
    for (int i = 0; i < 16; ++i) hand += start.data.substr(80 + 4 * size_t(i), 4);
    auto s = Open();
    auto t = Open();
    // Spectators entering a running game get its state without the hand, and the seats.
    for (RawClient* c : {s.get(), t.get()}) {
        Message entered = Ask(*c, 200110, EnterBody(c == s.get() ? 21 : 22, kTable, 0, 1));
        EXPECT_EQ(entered.requestId, 210210);
        ASSERT_EQ(entered.data.size(), 4084u);
        EXPECT_NE(entered.data.substr(80, 64), hand);
        Message info;
        ASSERT_TRUE(Next(*c, SRV_NTF_TABLE_INFO, &info));
        EXPECT_EQ(WordAt(info.data, 12), 11);
    }
    Drain(*s);
    Drain(*t);

    Tell(*s, SRV_REQ_ASK_LOOK_CARD, Words({999, 1, kTable, 0, 0, 0, 0, 0}));
    Message asked;
    ASSERT_TRUE(Next(*a, SRV_NTF_LOOK_CARD_ASKED, &asked));
    EXPECT_EQ(WordAt(asked.data, 0), 21);  // the asker's own id, not the body's
    // A spectator cannot admit another; the chair's player can.
    Tell(*t, SRV_REQ_SET_LOOK_CARD, Words({22, 1, kTable, 0, 21, 1, 0, 0, 0, 0}));
    Tell(*a, SRV_REQ_SET_LOOK_CARD, Words({11, 1, kTable, 0, 21, 1, 0, 0, 0, 0}));
    Message answer, shown;
    ASSERT_TRUE(Next(*s, SRV_NTF_LOOK_CARD_ANSWER, &answer));
    EXPECT_EQ(WordAt(answer.data, 0), 11);
    EXPECT_EQ(WordAt(answer.data, 20), 1);
    ASSERT_TRUE(Next(*s, SRV_NTF_SHOW_HAND, &shown));
    EXPECT_EQ(shown.data, Words({0, 0, 16}) + hand);
    for (const Message& m : Drain(*t)) {
        EXPECT_NE(m.requestId, SRV_NTF_SHOW_HAND);
        EXPECT_NE(m.requestId, SRV_NTF_LOOK_CARD_ANSWER);
    }
    // A waited permit has its result: 10 for the chair's player, a refusal for anyone else.
    EXPECT_EQ(
        Ask(*a, SRV_REQ_SET_LOOK_CARD, Words({11, 1, kTable, 0, 21, 0, 0, 0, 0, 0})).requestId, 10);
    ASSERT_TRUE(Next(*s, SRV_NTF_LOOK_CARD_ANSWER, &answer));
    EXPECT_EQ(WordAt(answer.data, 20), 0);
    EXPECT_EQ(
        Ask(*t, SRV_REQ_SET_LOOK_CARD, Words({22, 1, kTable, 0, 21, 1, 0, 0, 0, 0})).requestId,
        1011);
}

TEST_F(TableNotifications, AScriptRefusesTheLookPermit) {
    ServerScript script;
    std::string error;
    ASSERT_TRUE(script.Parse("229560 1011\n", &error)) << error;
    m_server->SetScript(script);
    auto a = Open();
    auto s = Open();
    Ask(*a, 200110, EnterBody(11, kTable, 0));
    Ask(*s, 200110, EnterBody(21, kTable, 0, 1));
    Drain(*s);
    const std::string permit = Words({11, 1, kTable, 0, 21, 1, 0, 0, 0, 0});
    EXPECT_EQ(Ask(*a, SRV_REQ_SET_LOOK_CARD, permit).requestId, 1011);
    Tell(*a, SRV_REQ_SET_LOOK_CARD, permit);
    for (const Message& m : Drain(*s)) EXPECT_NE(m.requestId, SRV_NTF_LOOK_CARD_ANSWER);
}

}  // namespace

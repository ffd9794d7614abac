// The daily subsidy of the silver room over the wire: the act id in the start record, the line
// and limit the client asks for, claims given below the line up to the day's limit (the silver
// moved in the seat, the table told with 211600), the refusals, and a start refused for want of
// silver, told to the player, then made once the subsidy is in.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

#include "tests/server/server_fixture.h"
#include "tools/server/server_records.h"

namespace {

using namespace serverfixture;

constexpr int32_t kUser = 11;
constexpr int32_t kTable = 2;
constexpr int32_t kActId = 1;

// The enter body with the user's brief (his silver) behind the 108 bytes.
std::string EnterWithSilver(int32_t user, int32_t chair, int32_t silver, int32_t lookOn = 0) {
    PlayerBrief brief{};
    brief.userId = user;
    brief.silver = silver;
    const std::vector<uint8_t> bytes = plat::RecordBytes(brief);
    std::string body = EnterBody(user, kTable, chair, lookOn);
    body.append(bytes.begin(), bytes.end());
    return body + std::string(16, '\0');
}

std::string ConfigBody(int32_t user, int32_t actId) {
    std::string body(320, '\0');
    WriteLe32(reinterpret_cast<uint8_t*>(body.data()), user);
    WriteLe32(reinterpret_cast<uint8_t*>(body.data() + 20), actId);
    return body;
}

// 214000 is 104 bytes, 214001 136 (the machine id at 72).
std::string ClaimBody(int32_t user, int32_t actId, size_t size = 104) {
    std::string body(size, '\0');
    WriteLe32(reinterpret_cast<uint8_t*>(body.data()), user);
    WriteLe32(reinterpret_cast<uint8_t*>(body.data() + 52), actId);
    return body;
}

std::string GameData(int32_t code) {
    return Words({1, kUser, code, 0, 4, 0});
}

class Welfare : public GameServerTest {
protected:
    void SetUp() override {}
    // A silver room of base 1 whose subsidy is 200 below 2000, twice a day.
    void Start(int32_t minSilver = 0, int32_t amount = 200) {
        GameServerOptions options;
        options.table.thinkMs = 0;
        options.table.baseSilver = 1;
        options.table.minSilver = minSilver;
        options.tickMs = 5;
        options.welfare.amount = amount;
        options.welfare.line = 2000;
        options.welfare.dailyLimit = 2;
        options.welfare.today = [this] { return m_day.load(); };
        StartServer(options);
    }
    Message Claim(RawClient& client, int32_t code = 214000) {
        return Ask(client, code, ClaimBody(kUser, kActId, code == 214000 ? 104 : 136));
    }
    // The text of a refusal (60031 and a GBK text with its zero).
    static std::string Refusal(const Message& m) {
        EXPECT_EQ(m.requestId, 60031);
        return m.data.substr(0, m.data.find('\0'));
    }
    int32_t SeatSilver() {
        int32_t silver = -1;
        EXPECT_TRUE(m_server->GetSeatSilver(kTable, kUser, &silver));
        return silver;
    }

    std::atomic<int32_t> m_day{20260101};
};

TEST_F(Welfare, APlayerBelowTheLineIsGivenTheSubsidyUpToTheDailyLimit) {
    Start();
    auto client = Open();
    ASSERT_EQ(Ask(*client, 200110, EnterWithSilver(kUser, 0, 1000)).requestId, 210200);
    m_server->SetSafeBoxBalance(kUser, 300);  // 1300 in all, below the line of 2000

    const Message config = Ask(*client, 214010, ConfigBody(kUser, kActId));
    EXPECT_EQ(config.requestId, 10);
    ASSERT_EQ(config.data.size(), 124u);
    EXPECT_EQ(WordAt(config.data, 0), 2000);
    EXPECT_EQ(WordAt(config.data, 4), 2);

    // Both claim forms count against the same day.
    int32_t silver = 1000;
    for (const int32_t code : {214000, 214001}) {
        SCOPED_TRACE(code);
        const Message given = Claim(*client, code);
        EXPECT_EQ(given.requestId, 10);
        EXPECT_EQ(given.data, Words({200}));
        silver += 200;
        // The table hears it as the safe box's transfers: user, chair, kind 3, amount, silver.
        Message moved;
        ASSERT_TRUE(Next(*client, 211600, &moved));
        EXPECT_EQ(moved.data, Words({kUser, 0, 3, 200, silver, 0}));
        EXPECT_EQ(SeatSilver(), silver);
    }
    EXPECT_TRUE(LogHas("welfare user 11 amount 200 today 2/2 silver 1400"));
    EXPECT_EQ(m_server->GetWelfareGivenToday(kUser), 2);
    // The limit is reached: no third today, the silver stays.
    EXPECT_NE(Refusal(Claim(*client)).find("今天的低保已领完"), std::string::npos);
    EXPECT_EQ(SeatSilver(), 1400);
    EXPECT_EQ(m_server->GetWelfareGivenToday(kUser), 2);
    // A new day gives again.
    m_day = 20260102;
    EXPECT_EQ(Claim(*client).requestId, 10);
    EXPECT_EQ(m_server->GetWelfareGivenToday(kUser), 1);
    EXPECT_EQ(SeatSilver(), 1600);

    // The next game carries the act id and stakes the silver with the subsidies in it.
    Tell(*client, 201160, Words({kUser, 1, kTable, 0, 0, 0, 0, 0}));
    Message start;
    ASSERT_TRUE(Next(*client, SRV_NTF_ROUND_INFO, &start));
    ASSERT_EQ(start.data.size(), GameStartRecord::kSize);
    EXPECT_EQ(WordAt(start.data, offsetof(GameStartRecord, welfareActId)), kActId);
    Tell(*client, SRV_REQ_GAME_DATA, GameData(GD_DEAL_FINISHED));
    Tell(*client, SRV_REQ_GAME_DATA, GameData(GD_AUTO_PLAY_ON));
    Message end;
    ASSERT_TRUE(Next(*client, SRV_NTF_GAME_RESULT, &end, 20000));
    QsjpGameResultRecord result{};
    ASSERT_TRUE(plat::ReadRecord(result, reinterpret_cast<const uint8_t*>(end.data.data()),
                                 end.data.size()));
    EXPECT_EQ(result.depositBefore[0], 1600);
    EXPECT_EQ(SeatSilver(), 1600 + result.depositDelta[0]);
}

TEST_F(Welfare, ClaimsThatMayNotBeGivenAreRefusedAndMoveNoSilver) {
    Start();
    auto client = Open();
    // Nobody entered on the connection yet.
    EXPECT_EQ(Ask(*client, 214010, ConfigBody(kUser, kActId)).requestId, 1011);
    EXPECT_EQ(Claim(*client).requestId, 1011);
    // A spectator has no seat whose silver could take it.
    ASSERT_EQ(Ask(*client, 200110, EnterWithSilver(kUser, 1, 0, 1)).requestId, 210200);
    EXPECT_EQ(Claim(*client).requestId, 1011);

    auto seated = Open();
    ASSERT_EQ(Ask(*seated, 200110, EnterWithSilver(kUser, 0, 1900)).requestId, 210200);
    // Another user's claim, another act id.
    EXPECT_EQ(Ask(*seated, 214000, ClaimBody(kUser + 1, kActId)).requestId, 1011);
    EXPECT_EQ(Ask(*seated, 214000, ClaimBody(kUser, kActId + 1)).requestId, 1011);
    // The safe box counts: 1900 in the game and its opening 100000 are not below the line.
    EXPECT_NE(Refusal(Claim(*seated)).find("不少于2000两"), std::string::npos);
    m_server->SetSafeBoxBalance(kUser, 100);  // 2000: still not below
    EXPECT_NE(Refusal(Claim(*seated)).find("不少于2000两"), std::string::npos);
    EXPECT_EQ(SeatSilver(), 1900);
    EXPECT_EQ(m_server->GetWelfareGivenToday(kUser), 0);
}

TEST_F(Welfare, AScoreRoomHasNoSubsidy) {
    GameServerOptions options;
    options.welfare.amount = 200;
    options.welfare.line = 2000;
    StartServer(options);
    auto client = Open();
    ASSERT_EQ(Ask(*client, 200110, EnterWithSilver(kUser, 0, 0)).requestId, 210200);
    const Message config = Ask(*client, 214010, ConfigBody(kUser, kActId));
    EXPECT_EQ(config.requestId, 10);
    EXPECT_EQ(config.data, std::string(124, '\0'));
    EXPECT_NE(Refusal(Claim(*client)).find("本房间没有低保"), std::string::npos);
    // The start record tells the client there is none to ask for.
    Tell(*client, 201160, Words({kUser, 1, kTable, 0, 0, 0, 0, 0}));
    Message start;
    ASSERT_TRUE(Next(*client, SRV_NTF_ROUND_INFO, &start));
    EXPECT_EQ(WordAt(start.data, offsetof(GameStartRecord, welfareActId)), -1);
}

// A player short of the room's minimum is told so (211110 with the silver needed), is not
// marked ready nor dealt; with the subsidy in his seat his next start deals.
TEST_F(Welfare, AStartShortOfTheMinimumIsToldThenDealtOnceTheSubsidyIsIn) {
    Start(1000, 600);
    auto client = Open();
    ASSERT_EQ(Ask(*client, 200110, EnterWithSilver(kUser, 0, 500)).requestId, 210200);
    m_server->SetSafeBoxBalance(kUser, 0);
    Tell(*client, 201160, Words({kUser, 1, kTable, 0, 0, 0, 0, 0}));
    // Told once what he needs; nobody sees him ready, and the table does not go on trying by
    // itself: no deal.
    const std::vector<Message> after = Drain(*client, 300);
    std::vector<std::string> shortOf;
    for (const Message& m : after) {
        if (m.requestId == SRV_NTF_SILVER_SHORT) shortOf.push_back(m.data);
        EXPECT_NE(m.requestId, SRV_NTF_ROUND_INFO);
        if (m.requestId == SRV_NTF_PLAYER_STARTED) EXPECT_NE(WordAt(m.data, 0), kUser);
    }
    EXPECT_EQ(shortOf, std::vector<std::string>{Words({kUser, 1, kTable, 1000})});
    size_t told = 0;
    for (const std::string& line : m_server->GetGameLog(kTable))
        told += line == "silver short chair 0 user 11 silver 500";
    EXPECT_EQ(told, 1u);

    EXPECT_EQ(Claim(*client).requestId, 10);
    EXPECT_EQ(SeatSilver(), 1100);
    Tell(*client, 201160, Words({kUser, 1, kTable, 0, 0, 0, 0, 0}));
    Message start;
    EXPECT_TRUE(Next(*client, SRV_NTF_ROUND_INFO, &start));
}

}  // namespace

// The match room over the wire: raw clients log in, sign up with the fee, withdraw, and play
// a match of nine (three tables, then the final table) against the bots to its places and
// prizes.
#include <gtest/gtest.h>

#include <set>

#include "tests/server/server_fixture.h"
#include "tools/server/server_catalogue.h"
#include "tools/server/server_match.h"
#include "tools/server/server_records.h"

namespace {

using namespace serverfixture;

// These three make the sums below: a sign-up leaves 1000 - 100 = 900, and places 1 to 3 raise that
// to 1400, 1200 or 1000. Lower places stay at 900. A prize is found at index place - 1.
constexpr int32_t kFee = 100;
constexpr int32_t kSilver = 1000;
const std::vector<int32_t> kPrizes = {500, 300, 100};

// A request body of the given size with the user's id in the first four bytes, little-endian, and
// zeros after it.
std::string Base(int32_t user, size_t size) {
    std::string body(size, '\0');
    WriteLe32(reinterpret_cast<uint8_t*>(body.data()), user);
    return body;
}

// Starts a server with a short, fast match and wraps the requests of its room. Login waits for its
// reply, while SignUp and Withdraw only send: their answers come as notifications, which the tests
// fetch with Next.
class MatchRoomTest : public GameServerTest {
protected:
    void SetUp() override {
        GameServerOptions options;
        options.table.thinkMs = 1;
        options.match.entrants = 9;
        // Three of the nine go on from the first round, just enough for one final table.
        options.match.advance = {3};
        options.match.fee = kFee;
        options.match.openingSilver = kSilver;
        options.match.prizes = kPrizes;
        // The countdown is one second, so a test that signs up has to finish its checks of the
        // waiting state within that time.
        options.match.startSeconds = 1;
        options.match.readyWaitMs = 1000;
        options.match.arrangeMs = 50;
        options.match.roundPauseMs = 50;
        options.match.names[21] = "甲";
        StartServer(options);
    }
    // The login's result and body.
    Message Login(RawClient& client, int32_t user) {
        return Ask(client, SRV_REQ_LOGIN, Base(user, 176));
    }
    void SignUp(RawClient& client, int32_t user) {
        Tell(client, SRV_REQ_MATCH_SIGN_UP, Base(user, 56));
    }
    void Withdraw(RawClient& client, int32_t user) {
        Tell(client, SRV_REQ_MATCH_WITHDRAW, Base(user, 56));
    }
    // Waits for the match's places; false after timeoutMs.
    bool WaitForPlaces(std::map<int32_t, int32_t>* places, int timeoutMs) {
        // Only the sleeps are counted, so the real wait can be somewhat longer than timeoutMs. On
        // false the map is left empty.
        for (int waited = 0; waited < timeoutMs; waited += 20) {
            *places = m_server->GetMatchPlaces();
            if (!places->empty()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
};

// Follows one person through the whole match, answering the server's messages as they come.
// Rounds, prize and silver are all checked against the place he happens to reach, so the test does
// not depend on how the cards fall.
TEST_F(MatchRoomTest, APersonSignsUpPaysOnceAndPlaysTheMatchToHisPlaceAndPrize) {
    auto client = Open();
    Message m = Login(*client, 21);
    EXPECT_EQ(m.requestId, SRV_ERR_NO_SIGN_UP);
    ASSERT_EQ(m.data.size(), kSrvMatchValuesSize);
    EXPECT_EQ(WordAt(m.data, 0), 0) << "no countdown before the first sign-up";
    EXPECT_EQ(WordAt(m.data, 4), kFee);
    EXPECT_EQ(WordAt(m.data, 8), 1);

    SignUp(*client, 21);
    ASSERT_TRUE(Next(*client, SRV_NTF_SIGN_UP_OK, &m));
    // A second sign-up (a click that crossed the answer) is answered the same and costs nothing.
    SignUp(*client, 21);
    ASSERT_TRUE(Next(*client, SRV_NTF_SIGN_UP_OK, &m));
    m = Login(*client, 21);
    ASSERT_EQ(m.requestId, SRV_ERR_MATCH_WAITING);
    // Once signed up, the reply has 260 bytes about the player before the match values, so the
    // countdown read at byte 0 above is now at byte 260.
    ASSERT_EQ(m.data.size(), 260 + kSrvMatchValuesSize);
    EXPECT_EQ(WordAt(m.data, 0), 21);
    EXPECT_EQ(m.data.substr(20, 3), std::string("甲") + '\0');
    EXPECT_EQ(WordAt(m.data, 192), kSilver - kFee);
    EXPECT_EQ(WordAt(m.data, 260), 1) << "seconds to the start";
    EXPECT_EQ(WordAt(m.data, 296), 1) << "signed up";
    // 900, not 800: the second sign-up took no second fee.
    EXPECT_EQ(m_server->GetMatchSilver(21), kSilver - kFee);

    ASSERT_TRUE(Next(*client, SRV_NTF_MATCH_BEGIN, &m, 3000));
    Tell(*client, SRV_REQ_MATCH_READY, Base(21, 32));
    // Each round: the table's state (the round at byte 116, the person's chair), the server
    // plays for him, and the match goes on until his result comes.
    int rounds = 0;
    // Place 0 keeps the loop going until the result arrives. Prize starts at -1 so that an unread
    // prize cannot pass for a real prize of 0.
    int32_t place = 0, prize = -1;
    bool outCount = false;
    while (place == 0) {
        // The ten seconds apply to each message, not to the match; on a stall the server's log is
        // printed before the test fails.
        if (!client->ReadMessage(&m, Key(), 10000)) {
            for (const std::string& line : m_log) printf("%s\n", line.c_str());
            FAIL() << "the match stalled";
        }
        if (m.header.type != SEG_DATA) continue;
        if (m.requestId == SRV_NTF_TABLE_STATE) {
            ++rounds;
            ASSERT_EQ(m.data.size(), TableStateHead::kSize + 3 * TablePlayerRecord::kSize);
            // The round in the message must equal the number of states received, so a state sent
            // twice or a round left out fails here.
            EXPECT_EQ(WordAt(m.data, 116), rounds);
            EXPECT_EQ(WordAt(m.data, 12), 3);
            std::set<int32_t> seated;
            // The players' ids are 288 bytes apart, at 244, 532 and 820; the person may be in any
            // of the three chairs.
            for (int c = 0; c < 3; ++c) seated.insert(WordAt(m.data, 244 + c * 288));
            EXPECT_EQ(seated.count(21), 1u);
            Tell(*client, 229510, Words({1, 21, GD_AUTO_PLAY_ON, 0, 4, 0}));
        } else if (m.requestId == SRV_NTF_ROUND_INFO) {
            Tell(*client, 229510, Words({1, 21, GD_DEAL_FINISHED, 0, 0}));
        } else if (m.requestId == SRV_NTF_OUT_COUNT_FULL) {
            outCount = true;
            EXPECT_EQ(WordAt(m.data, 8), 3) << "three go on";
        } else if (m.requestId == SRV_NTF_MATCH_RESULT) {
            ASSERT_EQ(m.data.size(), kSrvMatchResultSize);
            EXPECT_EQ(WordAt(m.data, 12), 21);
            place = WordAt(m.data, 20);
            prize = WordAt(m.data, 32);
        }
    }
    EXPECT_TRUE(outCount);
    // Place 2 means two rounds, a prize of 300 and 1000 - 100 + 300 = 1200 silver; place 5 means
    // one round, no prize and 900.
    EXPECT_EQ(rounds, place <= 3 ? 2 : 1) << "the first three play the final";
    EXPECT_EQ(prize, place <= 3 ? kPrizes[size_t(place - 1)] : 0);
    std::map<int32_t, int32_t> places;
    // His result can come while others still play, for example when he is out after the first
    // round, so the full list has to be waited for.
    ASSERT_TRUE(WaitForPlaces(&places, 20000));
    ASSERT_EQ(places.size(), 9u);
    std::set<int32_t> each;
    for (const auto& [user, p] : places) each.insert(p);
    // Nine users and nine different numbers: no place is shared or left out.
    EXPECT_EQ(each, (std::set<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(places[21], place);
    EXPECT_EQ(m_server->GetMatchSilver(21), kSilver - kFee + prize);
    EXPECT_EQ(Login(*client, 21).requestId, SRV_ERR_MATCH_END);
}

// User 21 withdraws and must stay out of the match with his silver whole. User 24 signs up and
// disconnects, and must still be placed and paid.
TEST_F(MatchRoomTest, AWithdrawalGivesTheFeeBackAndTheMatchGoesOnWithoutHim) {
    auto a = Open(), b = Open();
    ASSERT_EQ(Login(*a, 21).requestId, SRV_ERR_NO_SIGN_UP);
    Message m;
    // Nothing to withdraw from yet; another user's id is not his to sign up.
    Withdraw(*a, 21);
    ASSERT_TRUE(Next(*a, SRV_NTF_WITHDRAW_FAILED, &m));
    // Sent before the sign-up of 21, so an acceptance of 22 would arrive first and be caught by
    // the check of the id below.
    SignUp(*a, 22);
    SignUp(*a, 21);
    ASSERT_TRUE(Next(*a, SRV_NTF_SIGN_UP_OK, &m));
    EXPECT_EQ(WordAt(m.data, 0), 21);
    Withdraw(*a, 21);
    ASSERT_TRUE(Next(*a, SRV_NTF_WITHDRAW_OK, &m));
    EXPECT_EQ(m_server->GetMatchSilver(21), kSilver);
    EXPECT_EQ(m_server->GetMatchSilver(22), kSilver) << "22 never logged in here";
    EXPECT_EQ(Login(*a, 21).requestId, SRV_ERR_SELF_CANCEL);
    // With nobody signed up the countdown waits.
    std::this_thread::sleep_for(std::chrono::milliseconds(1300));
    EXPECT_EQ(Login(*a, 21).requestId, SRV_ERR_SELF_CANCEL);

    // 23 cannot pay more than he has; 24 signs up and leaves: the match plays for him.
    ASSERT_EQ(Login(*b, 23).requestId, SRV_ERR_NO_SIGN_UP);
    // Ten rounds of 100 use up exactly 1000, so even without refunds each sign-up could be paid;
    // it is the balance after the loop that shows the fee came back each time.
    for (int i = 0; i < kSilver / kFee; ++i) {
        SignUp(*b, 23);
        ASSERT_TRUE(Next(*b, SRV_NTF_SIGN_UP_OK, &m));
        Withdraw(*b, 23);
        ASSERT_TRUE(Next(*b, SRV_NTF_WITHDRAW_OK, &m));
    }
    EXPECT_EQ(m_server->GetMatchSilver(23), kSilver) << "each withdrawal gave the fee back";
    ASSERT_EQ(Login(*b, 24).requestId, SRV_ERR_NO_SIGN_UP);
    SignUp(*b, 24);
    ASSERT_TRUE(Next(*b, SRV_NTF_SIGN_UP_OK, &m));
    // The others hear each change of the count; the last is 1.
    do ASSERT_TRUE(Next(*a, SRV_NTF_SIGN_UP_COUNT, &m));
    while (WordAt(m.data, 8) != 1);
    b->Close();
    std::map<int32_t, int32_t> places;
    ASSERT_TRUE(WaitForPlaces(&places, 30000));
    EXPECT_EQ(places.size(), 9u);
    EXPECT_EQ(places.count(21), 0u) << "a withdrawn user has no place and no prize";
    ASSERT_EQ(places.count(24), 1u);
    EXPECT_EQ(m_server->GetMatchSilver(21), kSilver);
    // Place 3, for example, gives 1000 - 100 + 100 = 1000, and place 4 gives 900.
    const int32_t place = places[24];
    EXPECT_EQ(m_server->GetMatchSilver(24),
              kSilver - kFee + (place <= 3 ? kPrizes[size_t(place - 1)] : 0));
    EXPECT_EQ(Login(*a, 21).requestId, SRV_ERR_MATCH_END);
    SignUp(*a, 21);
    ASSERT_TRUE(Next(*a, SRV_NTF_SIGN_UP_FAILED, &m));
    EXPECT_EQ(m_server->GetMatchSilver(21), kSilver);
}

// Starts a server with its own options in place of the one from SetUp. The fee is 1001 against
// 1000 silver, so the refusal is tested at a shortfall of one.
TEST_F(MatchRoomTest, ASignUpWithoutTheFeeIsRefusedAndCostsNothing) {
    GameServerOptions options;
    options.match.entrants = 3;
    options.match.advance = {};
    options.match.fee = kSilver + 1;
    options.match.openingSilver = kSilver;
    // An hour's countdown keeps the match from starting during the test.
    options.match.startSeconds = 3600;
    StartServer(options);
    auto client = Open();
    ASSERT_EQ(Login(*client, 21).requestId, SRV_ERR_NO_SIGN_UP);
    SignUp(*client, 21);
    Message m;
    ASSERT_TRUE(Next(*client, SRV_NTF_SIGN_UP_FAILED, &m));
    EXPECT_NE(m.data.find("银两不足"), std::string::npos);
    EXPECT_EQ(m_server->GetMatchSilver(21), kSilver);
    EXPECT_EQ(Login(*client, 21).requestId, SRV_ERR_NO_SIGN_UP);
    // The match's table (the room's last) is not entered from the hall.
    EXPECT_EQ(Ask(*client, SRV_REQ_ENTER_GAME, EnterBody(21, 99, 0)).requestId,
              SRV_ERR_ENTER_FAILED);
    // The table next to it accepts the same user, so the refusal above was due to table 99 and not
    // to him.
    EXPECT_EQ(Ask(*client, SRV_REQ_ENTER_GAME, EnterBody(21, 98, 0)).requestId, SRV_ERR_ENTER_OK_1);
}

}  // namespace

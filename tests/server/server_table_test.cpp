// One table of the stand-in server without a network: bots alone play seeded games from the
// ready marks to the result, and what a watcher is sent shows the order of the notifications.
#include "tools/server/server_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "platform/clock.h"

namespace {

struct Sent {
    int32_t user;
    int32_t code;
    std::vector<uint8_t> body;
};

int32_t WordOf(const std::vector<uint8_t>& body, size_t offset) {
    int32_t v = -12345;
    plat::ByteCursor(body.data(), body.size()).ReadI32At(offset, v);
    return v;
}

// The card ids of a "play chair C type T cards a,b" or "deal ... | C:a,b" part of the log.
std::vector<int32_t> Ids(const std::string& list) {
    std::vector<int32_t> out;
    std::stringstream in(list);
    std::string id;
    while (std::getline(in, id, ',')) out.push_back(std::stoi(id));
    return out;
}

TEST(ServerTable, BotsPlayTwoHundredSeededGamesToTheirResults) {
    plat::FakeClock clock{1000};
    clock.Install();
    ServerTableOptions options;
    options.thinkMs = 0;
    options.seed = 12;
    std::vector<Sent> sent;
    CServerTable table(4, options, [&](int32_t user, int32_t code, const std::vector<uint8_t>& b) {
        sent.push_back({user, code, b});
    });
    table.SeatBots();
    table.AddWatcher(77, 0);
    // Genders alternate, characters lie in 2..9.
    std::vector<int32_t> genders;
    for (const Sent& s : sent) {
        if (s.code != SRV_NTF_PLAYER_ENTER) continue;
        PlayerBrief brief{};
        ASSERT_TRUE(plat::ReadRecord(brief, s.body.data(), s.body.size()));
        genders.push_back(brief.gender);
        EXPECT_GE(brief.characterId, 2);
        EXPECT_LE(brief.characterId, 9);
        EXPECT_EQ(brief.tableNo, 4);
    }
    // The watcher came after the seating: the bots' briefs went to nobody.
    EXPECT_TRUE(genders.empty());
    sent.clear();

    for (int i = 0; i < 20000 && table.GamesFinished() < 200; ++i) table.Tick();
    ASSERT_EQ(table.GamesFinished(), 200);

    // Game by game from the log: the deal gives 16 distinct cards to each chair, every card
    // played is one of them and is played once, and the result holds the rest.
    const std::vector<std::string>& log = table.GetLog();
    const std::vector<QsjpGameResultRecord>& results = table.GetResults();
    size_t game = 0;
    std::set<int32_t> dealt, played;
    std::map<int32_t, int> types;
    std::set<int32_t> leads;
    bool freeLead = true;
    for (const std::string& line : log) {
        if (line.rfind("deal ", 0) == 0) {
            dealt.clear();
            played.clear();
            for (size_t at = line.find('|'); at != std::string::npos; at = line.find('|', at + 1)) {
                const size_t colon = line.find(':', at);
                const size_t end = line.find(' ', colon);
                for (int32_t id : Ids(line.substr(colon + 1, end - colon - 1)))
                    EXPECT_TRUE(dealt.insert(id).second);
            }
            EXPECT_EQ(dealt.size(), 48u);
            freeLead = true;
        } else if (line.rfind("play ", 0) == 0) {
            int32_t chair = 0, type = 0;
            char cards[400] = {};
            ASSERT_EQ(std::sscanf(line.c_str(), "play chair %d type %d cards %399s", &chair, &type,
                                  cards),
                      3);
            ++types[type];
            if (freeLead) leads.insert(type);
            freeLead = false;
            for (int32_t id : Ids(cards)) {
                EXPECT_TRUE(dealt.count(id)) << line;
                EXPECT_TRUE(played.insert(id).second) << "played twice: " << line;
            }
        } else if (line.rfind("pass ", 0) == 0) {
            freeLead = line.find("round over") != std::string::npos;
        } else if (line.rfind("result ", 0) == 0) {
            ASSERT_LT(game, results.size());
            const QsjpGameResultRecord& r = results[game++];
            EXPECT_EQ(r.endReason, END_REASON_SHED);
            int32_t sum = 0;
            size_t left = 0;
            for (int32_t c = 0; c < 3; ++c) {
                sum += r.scoreDelta[c];
                for (int32_t i = 0; i < r.game.cardsLeftCount[c]; ++i) {
                    EXPECT_TRUE(dealt.count(r.game.cardsLeftIds[c][i]));
                    EXPECT_FALSE(played.count(r.game.cardsLeftIds[c][i]));
                    ++left;
                }
            }
            EXPECT_EQ(r.game.cardsLeftCount[r.game.winnerChair], 0);
            EXPECT_EQ(sum, 0) << "game " << game;
            EXPECT_EQ(played.size() + left, 48u) << "game " << game;
        }
    }
    EXPECT_EQ(game, 200u);
    // The rotation of the leads makes the bots lead every kind, bombs among them.
    for (int32_t type : {CT_SINGLE, CT_PAIR, CT_THREE_WITH_TWO, CT_STRAIGHT, CT_PAIR_STRAIGHT,
                         CT_AIRPLANE_WITH_WINGS, CT_BOMB})
        EXPECT_GT(types[type], 0) << "no play of type " << type;
    EXPECT_GE(leads.size(), 5u);

    // The watcher saw each game in order: ready marks, the start, plays and passes, the result;
    // never a hand (211040 goes to players only).
    std::vector<int32_t> order;
    int results211080 = 0, bombs = 0;
    for (const Sent& s : sent) {
        EXPECT_EQ(s.user, 77);
        EXPECT_NE(s.code, SRV_NTF_ROUND_INFO);
        if (s.code == SRV_NTF_GAME_RESULT) {
            ++results211080;
            EXPECT_EQ(s.body.size(), QsjpGameResultRecord::kSize);
        }
        if (s.code == SRV_NTF_CARDS_THROWN) {
            const int32_t n = WordOf(s.body, 60);
            EXPECT_EQ(s.body.size(), size_t(64 + 4 * n));
        }
        if (s.code == SRV_NTF_PLAYER_PASS) EXPECT_EQ(s.body.size(), 56u);
        if (s.code == SRV_NTF_BOMB) {
            ++bombs;
            EXPECT_EQ(s.body.size(), 40u);
            EXPECT_TRUE(WordOf(s.body, 12) >= 0 && WordOf(s.body, 12) < 3);
        }
        if (order.empty() || order.back() != s.code) order.push_back(s.code);
    }
    EXPECT_EQ(results211080, 200);
    EXPECT_EQ(bombs, types[CT_BOMB] + types[CT_THREE_ACES]);
    ASSERT_GE(order.size(), 4u);
    EXPECT_EQ(order[0], SRV_NTF_PLAY_BEGIN);
    EXPECT_EQ(order.back(), SRV_NTF_PLAYER_STARTED);  // the bots are ready for the next game
}

TEST(ServerTable, TheSameSeedPlaysTheSameGames) {
    plat::FakeClock clock{1000};
    clock.Install();
    auto run = [](uint32_t seed) {
        ServerTableOptions options;
        options.thinkMs = 0;
        options.seed = seed;
        CServerTable table(1, options, nullptr);
        table.SeatBots();
        for (int i = 0; i < 2000 && table.GamesFinished() < 5; ++i) table.Tick();
        std::vector<std::string> moves;
        for (const std::string& line : table.GetLog())
            if (line.rfind("play ", 0) == 0 || line.rfind("pass ", 0) == 0) moves.push_back(line);
        return moves;
    };
    const std::vector<std::string> a = run(3);
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, run(3));
    EXPECT_NE(a, run(4));
}

// A person at chair 0 with bots that move at once, on the fake clock.
class PersonAtTable : public ::testing::Test {
protected:
    void SetUp() override {
        m_clock.Install();
        ServerTableOptions options;
        options.thinkMs = 0;
        options.dealDeadlineMs = 15000;
        m_table = std::make_unique<CServerTable>(
            6, options, [this](int32_t user, int32_t code, const std::vector<uint8_t>& body) {
                m_sent.push_back({user, code, body});
            });
        PlayerBrief brief{};
        brief.userId = kPerson;
        ASSERT_TRUE(m_table->Sit(brief, 0));
        m_table->AddWatcher(kWatcher, 1);
        m_table->OnReady(kPerson);
    }
    int Count(int32_t code, int32_t user) const {
        int n = 0;
        for (const Sent& s : m_sent) n += s.code == code && s.user == user;
        return n;
    }
    bool Logged(const std::string& start) const {
        for (const std::string& line : m_table->GetLog())
            if (line.rfind(start, 0) == 0) return true;
        return false;
    }
    // Lets the table's clock run until the person has the turn.
    void UntilPersonsTurn() {
        for (int i = 0; i < 100 && m_table->Rules().GetCurrentChair() != 0; ++i) {
            m_clock.Advance(1000);
            m_table->Tick();
        }
        ASSERT_EQ(m_table->Rules().GetCurrentChair(), 0);
    }

    static constexpr int32_t kPerson = 31;
    static constexpr int32_t kWatcher = 32;
    plat::FakeClock m_clock{1000};
    std::vector<Sent> m_sent;
    std::unique_ptr<CServerTable> m_table;
};

TEST_F(PersonAtTable, TheDealWaitsForThePersonUntilItsDeadline) {
    EXPECT_EQ(Count(SRV_NTF_ROUND_INFO, kPerson), 1);
    EXPECT_EQ(Count(SRV_NTF_ROUND_INFO, kWatcher), 0);  // a watcher gets no hand
    m_clock.Advance(14999);
    m_table->Tick();
    EXPECT_EQ(Count(SRV_NTF_PLAY_BEGIN, kPerson), 0);
    m_clock.Advance(1);
    m_table->Tick();
    EXPECT_EQ(Count(SRV_NTF_PLAY_BEGIN, kPerson), 1);
}

TEST_F(PersonAtTable, APersonsChairIsPlayedForThreeSecondsPastItsClock) {
    m_table->OnGameData(kPerson, GD_DEAL_FINISHED, {});
    UntilPersonsTurn();
    const size_t moves = m_table->GetLog().size();
    m_clock.Advance(18000 + 2999);
    m_table->OnGameData(kPerson, GD_TURN_TIMEOUT, {});
    EXPECT_EQ(m_table->GetLog().size(), moves);
    m_clock.Advance(1);
    m_table->Tick();
    ASSERT_GT(m_table->GetLog().size(), moves);
    const std::string move = m_table->GetLog()[moves];
    EXPECT_TRUE(move.rfind("play chair 0", 0) == 0 || move.rfind("pass chair 0", 0) == 0) << move;
}

TEST_F(PersonAtTable, ADroppedPersonsChairMovesAtOnceAndTheOthersAreTold) {
    m_table->OnGameData(kPerson, GD_DEAL_FINISHED, {});
    UntilPersonsTurn();
    m_table->Drop(kPerson);
    ASSERT_EQ(Count(SRV_NTF_PLAYER_OFFLINE, kWatcher), 1);
    EXPECT_EQ(Count(SRV_NTF_PLAYER_OFFLINE, kPerson), 0);
    const size_t sentToPerson = size_t(std::count_if(
        m_sent.begin(), m_sent.end(), [](const Sent& s) { return s.user == kPerson; }));
    // Played for without waiting for his clock, to the end of the game; then he is gone and a
    // bot takes his chair.
    for (int i = 0; i < 50 && m_table->GamesFinished() == 0; ++i) m_table->Tick();
    ASSERT_EQ(m_table->GamesFinished(), 1);
    EXPECT_TRUE(Logged("drop chair 0"));
    EXPECT_EQ(size_t(std::count_if(m_sent.begin(), m_sent.end(),
                                   [](const Sent& s) { return s.user == kPerson; })),
              sentToPerson);
    EXPECT_EQ(m_table->ChairOf(kPerson), -1);
    EXPECT_FALSE(m_table->HasPeople());
}

TEST_F(PersonAtTable, AutoPlayIsEchoedForTheSendersChairAndMovesForHim) {
    m_table->OnGameData(kPerson, GD_DEAL_FINISHED, {});
    UntilPersonsTurn();
    m_table->OnGameData(kPerson, GD_AUTO_PLAY_ON, {2, 0, 0, 0});
    ASSERT_EQ(Count(SRV_NTF_GAME_DATA, kWatcher), 1);
    const Sent& echo = *std::find_if(m_sent.begin(), m_sent.end(),
                                     [](const Sent& s) { return s.code == SRV_NTF_GAME_DATA; });
    EXPECT_EQ(WordOf(echo.body, 8), GD_AUTO_PLAY_ON);
    EXPECT_EQ(WordOf(echo.body, 16), 4);
    EXPECT_EQ(WordOf(echo.body, 20), 0);
    for (int i = 0; i < 50 && m_table->GamesFinished() == 0; ++i) m_table->Tick();
    EXPECT_EQ(m_table->GamesFinished(), 1);  // without the clock moving
    // Auto-play ends with the game; the person is asked to mark ready again.
    EXPECT_TRUE(m_table->HasPerson(kPerson));
}

}  // namespace

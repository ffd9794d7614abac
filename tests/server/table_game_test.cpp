// Games over the wire: a raw client sits at a table of the in-process server, the bots take the
// other chairs, and the client plays with the hint search as a person would, sees every body the
// server sends, sends requests the table must refuse, drops out and comes back.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <thread>

#include "rules/qsjp_hint.h"
#include "rules/settlement_math.h"
#include "tests/server/server_fixture.h"
#include "tools/server/server_records.h"

namespace {

using namespace serverfixture;

constexpr int32_t kUser = 11;
constexpr int32_t kTable = 1;

std::string GameData(int32_t user, int32_t code, std::initializer_list<int32_t> payload) {
    std::string out = Words({1, user, code, 0, int32_t(payload.size() * 4)});
    return out + Words(payload);
}

std::string PlayBody(int32_t user, int32_t chair, const PlayRecord& play) {
    PlayCardsRecord r;
    r.userId = user;
    r.chair = chair;
    r.play = play;
    std::string out;
    WritePlayCardsRequest(r, out);
    return out;
}

std::string PassBody(int32_t user, int32_t chair) {
    return Words({user, 1, chair, kTable, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
}

// The ids dealt to a chair, from the table's log line "deal banker B | 0:a,b | 1:... ".
std::vector<int32_t> DealtTo(const std::vector<std::string>& log, int32_t chair) {
    for (auto it = log.rbegin(); it != log.rend(); ++it) {
        if (it->rfind("deal ", 0) != 0) continue;
        const std::string key = "| " + std::to_string(chair) + ":";
        const size_t at = it->find(key) + key.size();
        std::stringstream in(it->substr(at, it->find(' ', at) - at));
        std::vector<int32_t> ids;
        std::string id;
        while (std::getline(in, id, ',')) ids.push_back(std::stoi(id));
        return ids;
    }
    return {};
}

// What the person at chair 0 knows of the game, kept from the notifications.
struct PersonView {
    std::vector<int32_t> hand;
    PlayRecord last;  // type 0: a free lead
    int32_t current = -1;
    int32_t counts[3] = {16, 16, 16};
    std::set<int32_t> played;
    std::string lastThrown;  // the body of the last 221170

    PersonView() { last.Clear(); }
    // Takes one notification; false when it is the result.
    void Take(const Message& m) {
        const uint8_t* d = reinterpret_cast<const uint8_t*>(m.data.data());
        if (m.requestId == SRV_NTF_CARDS_THROWN) {
            PlayCardsRecord r;
            ASSERT_TRUE(ReadPlayCardsRecord(m.data, r));
            ASSERT_EQ(m.data.size(), 64u + 4u * uint32_t(r.play.count));
            last = r.play;
            current = r.nextChair;
            counts[r.chair] -= r.play.count;
            for (int32_t i = 0; i < r.play.count; ++i) {
                EXPECT_TRUE(played.insert(r.play.cards[i]).second) << "played twice";
                if (r.chair == 0) std::erase(hand, r.play.cards[i]);
            }
            if (counts[r.chair] > 0) EXPECT_GT(ReadLe32(d + 28), 0);  // the next turn's seconds
            lastThrown = m.data;
        } else if (m.requestId == SRV_NTF_PLAYER_PASS) {
            ASSERT_EQ(m.data.size(), 56u);
            current = ReadLe32(d + 16);
            if (ReadLe32(d + 20) == 1) last.Clear();
            EXPECT_GT(ReadLe32(d + 32), 0);
        }
    }
    // The person's move: the hint over his hand.
    PlayRecord Hint(CQsjpTable& scratch, int32_t kind) {
        PlayRecord out;
        const bool nextOnOne = counts[scratch.PrevChair(0)] == 1;
        if (!QsjpHintSearch(scratch, hand.data(), int32_t(hand.size()), last, nextOnOne, kind, out))
            out.Clear();
        return out;
    }
};

class TableGames : public GameServerTest {
protected:
    void SetUp() override {}
    void Start(uint32_t thinkMs) {
        GameServerOptions options;
        options.table.thinkMs = thinkMs;
        options.table.seed = 9;
        options.tickMs = 5;
        StartServer(options);
    }
    // Enters at chair 0 of the table and reads the table's information.
    std::unique_ptr<RawClient> Sit(int32_t user = kUser, int32_t chair = 0) {
        auto client = Open();
        EXPECT_EQ(Ask(*client, 200110, EnterBody(user, kTable, chair)).requestId, 210200);
        return client;
    }
    // The next notification of the game (plays, passes, start, result), others skipped.
    bool NextOfGame(RawClient& client, Message* m, int timeoutMs = 5000) {
        static const std::set<int32_t> game = {SRV_NTF_CARDS_THROWN, SRV_NTF_PLAYER_PASS,
                                               SRV_NTF_GAME_RESULT, SRV_NTF_PLAY_BEGIN,
                                               SRV_NTF_ROUND_INFO};
        std::vector<Message>& kept = m_pending[&client];
        while (!kept.empty()) {
            *m = kept.front();
            kept.erase(kept.begin());
            if (m->header.type == SEG_DATA && game.count(m->requestId)) return true;
        }
        while (client.ReadMessage(m, Key(), timeoutMs))
            if (m->header.type == SEG_DATA && game.count(m->requestId)) return true;
        return false;
    }
    // Ready, the deal read (the hand checked against the table's log), the deal reported over.
    void StartGame(RawClient& client, PersonView& view, bool reportDeal = true) {
        Tell(client, 201160, Words({kUser, 1, kTable, 0, 0, 0, 0, 0}));
        Message start;
        ASSERT_TRUE(Next(client, SRV_NTF_ROUND_INFO, &start));
        ASSERT_EQ(start.data.size(), GameStartRecord::kSize);
        GameStartRecord s{};
        ASSERT_TRUE(plat::ReadRecord(s, reinterpret_cast<const uint8_t*>(start.data.data()),
                                     start.data.size()));
        view = PersonView{};
        view.hand.assign(s.ownCards, s.ownCards + 16);
        // Only the own 16 ids: exactly the chair's deal.
        std::vector<int32_t> dealt = DealtTo(m_server->GetGameLog(kTable), 0);
        std::vector<int32_t> own = view.hand;
        std::sort(dealt.begin(), dealt.end());
        std::sort(own.begin(), own.end());
        EXPECT_EQ(own, dealt);
        view.current = s.bankerChair;
        if (reportDeal) Tell(client, SRV_REQ_GAME_DATA, GameData(kUser, GD_DEAL_FINISHED, {}));
    }
};

TEST_F(TableGames, APersonPlaysSeededGamesAgainstBotsWithExactBodies) {
    Start(0);
    auto client = Open();
    Message entered = Ask(*client, 200110, EnterBody(kUser, kTable, 0));
    EXPECT_EQ(entered.requestId, 210200);
    // The bots' briefs, the table with three seats, the bots' ready marks.
    Message info, brief, ready;
    ASSERT_TRUE(Next(*client, SRV_NTF_PLAYER_ENTER, &brief));
    EXPECT_EQ(brief.data.size(), 120u);
    EXPECT_EQ(WordAt(brief.data, 12), kTable);
    EXPECT_EQ(WordAt(brief.data, 16), 1);
    const int32_t firstGender = WordAt(brief.data, 20);
    ASSERT_TRUE(Next(*client, SRV_NTF_PLAYER_ENTER, &brief));
    EXPECT_EQ(WordAt(brief.data, 16), 2);
    EXPECT_EQ(WordAt(brief.data, 20), 1 - firstGender);
    // Level 0, which the stand-in hall names 新手 for the client, as the results title it.
    EXPECT_EQ(WordAt(brief.data, offsetof(PlayerBrief, levelId)), 0);
    EXPECT_GE(WordAt(brief.data, 32), 2);
    EXPECT_LE(WordAt(brief.data, 32), 9);
    ASSERT_TRUE(Next(*client, SRV_NTF_TABLE_INFO, &info));
    ASSERT_EQ(info.data.size(), 64u + 3 * 136);
    EXPECT_EQ(WordAt(info.data, 4), kTable);
    EXPECT_EQ(WordAt(info.data, 8), 3);
    EXPECT_EQ(WordAt(info.data, 12), kUser);
    EXPECT_EQ(WordAt(info.data, 64), kUser);
    EXPECT_EQ(WordAt(info.data, 64 + 136 + 16), 1);
    for (int32_t chair : {1, 2}) {
        ASSERT_TRUE(Next(*client, SRV_NTF_PLAYER_STARTED, &ready));
        EXPECT_EQ(ready.data.size(), 32u);
        EXPECT_EQ(WordAt(ready.data, 12), chair);
    }

    CQsjpTable scratch;
    bool oneCardSeen = false, freePassTried = false;
    for (int32_t game = 0; game < 6 && (game < 2 || !oneCardSeen || !freePassTried); ++game) {
        PersonView view;
        StartGame(*client, view);
        Message m;
        ASSERT_TRUE(NextOfGame(*client, &m));
        EXPECT_EQ(m.requestId, SRV_NTF_PLAY_BEGIN);
        EXPECT_TRUE(m.data.empty());
        int32_t turn = 0;
        QsjpGameResultRecord result{};
        for (bool over = false; !over && turn < 300; ++turn) {
            if (view.current == 0) {
                const PlayRecord hint = view.Hint(scratch, game + turn);
                if (hint.type == 0) {
                    EXPECT_EQ(Ask(*client, SRV_REQ_PASS, PassBody(kUser, 0)).requestId, 10);
                } else {
                    if (view.last.type == 0 && !freePassTried) {
                        // A pass on a free lead is refused.
                        EXPECT_NE(Ask(*client, SRV_REQ_PASS, PassBody(kUser, 0)).requestId, 10);
                        freePassTried = true;
                    }
                    EXPECT_EQ(Ask(*client, SRV_REQ_THROW_CARDS, PlayBody(kUser, 0, hint)).requestId,
                              10);
                }
                view.current = -1;
            }
            ASSERT_TRUE(NextOfGame(*client, &m)) << "game " << game << " turn " << turn;
            if (m.requestId == SRV_NTF_GAME_RESULT) {
                ASSERT_EQ(m.data.size(), QsjpGameResultRecord::kSize);
                ASSERT_TRUE(plat::ReadRecord(
                    result, reinterpret_cast<const uint8_t*>(m.data.data()), m.data.size()));
                over = true;
                continue;
            }
            view.Take(m);
            if (m.requestId == SRV_NTF_CARDS_THROWN && m.data.size() == 68) oneCardSeen = true;
        }
        // Every card played once or left in the result; the scores sum to 0.
        size_t left = 0;
        int32_t sum = 0;
        for (int32_t c = 0; c < 3; ++c) {
            sum += result.scoreDelta[c];
            EXPECT_EQ(result.game.cardsLeftCount[c], view.counts[c]);
            for (int32_t i = 0; i < result.game.cardsLeftCount[c]; ++i, ++left)
                EXPECT_FALSE(view.played.count(result.game.cardsLeftIds[c][i]));
        }
        EXPECT_EQ(view.played.size() + left, 48u);
        EXPECT_EQ(sum, 0);
        EXPECT_EQ(result.endReason, END_REASON_SHED);
        for (int32_t c = 0; c < 3; ++c) EXPECT_EQ(plat::FieldText(result.levelTitle[c]), "新手");
    }
    EXPECT_TRUE(oneCardSeen);
    EXPECT_TRUE(freePassTried);
}

TEST_F(TableGames, RequestsTheTableMustRefuseAreAnsweredWithoutANotification) {
    Start(400);
    auto client = Sit();
    PersonView view;
    StartGame(*client, view, false);
    CQsjpTable scratch;
    // Before the deal is over nothing may be played.
    const PlayRecord early = view.Hint(scratch, 0);
    EXPECT_NE(Ask(*client, SRV_REQ_THROW_CARDS, PlayBody(kUser, 0, early)).requestId, 10);
    Tell(*client, SRV_REQ_GAME_DATA, GameData(kUser, GD_DEAL_FINISHED, {}));
    Message m;
    ASSERT_TRUE(Next(*client, SRV_NTF_PLAY_BEGIN, &m));
    // His first turn with something to play (he passes while nothing beats the table).
    PlayRecord hint;
    for (;;) {
        while (view.current != 0) {
            ASSERT_TRUE(NextOfGame(*client, &m));
            ASSERT_NE(m.requestId, SRV_NTF_GAME_RESULT);
            view.Take(m);
        }
        hint = view.Hint(scratch, 1);
        if (hint.type != 0) break;
        ASSERT_EQ(Ask(*client, SRV_REQ_PASS, PassBody(kUser, 0)).requestId, 10);
        view.current = -1;
    }
    std::vector<int32_t> others;
    for (int32_t id = 0; id < 52; ++id)
        if (std::find(view.hand.begin(), view.hand.end(), id) == view.hand.end() &&
            !view.played.count(id) && id != 0 && id != 13 && id != 26 && id != 51)
            others.push_back(id);
    PlayRecord stolen = hint;
    stolen.cards[0] = others[0];
    PlayRecord mask = hint;
    mask.beatMask = int32_t(0xFFFFFFFF);
    PlayRecord twice;
    twice.Clear();
    twice.type = CT_PAIR;
    twice.count = 2;
    twice.cards[0] = twice.cards[1] = view.hand[0];
    PlayRecord oddBomb;
    oddBomb.Clear();
    for (size_t i = 1; i < view.hand.size(); ++i) {
        if (CardRank(view.hand[i]) == CardRank(view.hand[0])) continue;
        oddBomb.type = CT_BOMB;
        oddBomb.count = 2;
        oddBomb.cards[0] = view.hand[0];
        oddBomb.cards[1] = view.hand[i];
        break;
    }
    std::string tooMany = PlayBody(kUser, 0, hint).substr(0, 64);
    WriteLe32(reinterpret_cast<uint8_t*>(tooMany.data() + 60), 65);
    for (int i = 0; i < 65; ++i) tooMany += Words({view.hand[size_t(i) % view.hand.size()]});
    const std::string refused[] = {
        PlayBody(kUser, 0, stolen),
        PlayBody(kUser, 0, mask),
        PlayBody(kUser, 0, twice),
        PlayBody(kUser, 0, oddBomb),
        tooMany,
        PlayBody(kUser, 0, hint).substr(0, 60),
    };
    for (const std::string& body : refused)
        EXPECT_NE(Ask(*client, SRV_REQ_THROW_CARDS, body).requestId, 10) << body.size();
    // The body's seat is not the sender's: the play counts for his own chair.
    EXPECT_EQ(Ask(*client, SRV_REQ_THROW_CARDS, PlayBody(kTable + 900, 1, hint)).requestId, 10);
    // Out of turn now: the bot after him thinks for 400 ms.
    PlayRecord again = hint;
    EXPECT_NE(Ask(*client, SRV_REQ_THROW_CARDS, PlayBody(kUser, 0, again)).requestId, 10);
    EXPECT_NE(Ask(*client, SRV_REQ_PASS, PassBody(kUser, 0)).requestId, 10);
    // The first play notification is the one taken, at chair 0.
    ASSERT_TRUE(NextOfGame(*client, &m));
    ASSERT_EQ(m.requestId, SRV_NTF_CARDS_THROWN);
    EXPECT_EQ(WordAt(m.data, 0), kUser);
    EXPECT_EQ(WordAt(m.data, 12), 0);
    EXPECT_EQ(WordAt(m.data, 60), hint.count);
    view.Take(m);
    // A replayed card is refused at his next turn.
    while (view.current != 0) {
        ASSERT_TRUE(NextOfGame(*client, &m));
        if (m.requestId == SRV_NTF_GAME_RESULT) return;  // the bots ended the game first
        view.Take(m);
    }
    PlayRecord replay;
    replay.Clear();
    replay.type = CT_SINGLE;
    replay.count = 1;
    replay.cards[0] = hint.cards[0];
    EXPECT_NE(Ask(*client, SRV_REQ_THROW_CARDS, PlayBody(kUser, 0, replay)).requestId, 10);
}

TEST_F(TableGames, ADroppedPersonIsPlayedForAndComesBackToTheRunningGame) {
    Start(60);
    auto client = Sit();
    PersonView view;
    StartGame(*client, view);
    client->Close();
    // His chair is played for after the drop.
    auto playedFor = [&] {
        const std::vector<std::string> log = m_server->GetGameLog(kTable);
        auto drop = std::find_if(log.begin(), log.end(), [](const std::string& l) {
            return l.rfind("drop chair 0", 0) == 0;
        });
        return drop != log.end() && std::any_of(drop, log.end(), [](const std::string& l) {
                   return l.rfind("play chair 0", 0) == 0 || l.rfind("pass chair 0", 0) == 0;
               });
    };
    for (int i = 0; i < 300 && !playedFor(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(playedFor());
    ASSERT_EQ(m_server->GetGamesFinished(kTable), 0);

    auto back = Open();
    Message entered = Ask(*back, 200110, EnterBody(kUser, kTable, 0));
    ASSERT_EQ(entered.requestId, 210210);
    ASSERT_EQ(entered.data.size(), GameStateRecord::kSize);
    // The state holds his remaining hand, as a query during the game gives it again.
    const Message query = Ask(*back, 201140, Words({kUser, 1, kTable, 0, 0, 0, 0, 0}));
    EXPECT_EQ(query.requestId, 10);
    ASSERT_EQ(query.data.size(), GameStateRecord::kSize);
    EXPECT_NE(query.data.substr(80, 4), Words({-1}));
    EXPECT_EQ(Ask(*back, 201130, Words({kUser, 1, kTable, 0, 0, 0, 0, 0})).requestId, 210030);
    Message returned;
    ASSERT_TRUE(Next(*back, SRV_NTF_GAME_DATA, &returned));
    EXPECT_EQ(returned.data, GameData(kUser, GD_PLAYER_RETURNED, {0}));
    // Auto-play for his own chair, whatever chair the message names; the game then ends.
    Tell(*back, SRV_REQ_GAME_DATA, GameData(kUser, GD_AUTO_PLAY_ON, {2}));
    Message echoed;
    ASSERT_TRUE(Next(*back, SRV_NTF_GAME_DATA, &echoed));
    EXPECT_EQ(echoed.data, GameData(kUser, GD_AUTO_PLAY_ON, {0}));
    Message result;
    ASSERT_TRUE(Next(*back, SRV_NTF_GAME_RESULT, &result, 20000));
    EXPECT_EQ(result.data.size(), QsjpGameResultRecord::kSize);
}

}  // namespace

namespace {

// Reads until the server closes the connection; false when it stays open past the time.
bool ReadUntilClosed(RawClient& client, const uint8_t* key, int timeoutMs = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    Message m;
    while (std::chrono::steady_clock::now() < end)
        if (!client.ReadMessage(&m, key, 200) && client.WaitClosed(0)) return true;
    return false;
}

TEST_F(TableGames, ASecondConnectionOfTheSeatedUserTakesTheSeatWithTheGameState) {
    Start(60);
    auto first = Sit();
    PersonView view;
    StartGame(*first, view);
    // The same user enters again while his first connection is still open: the seat and the
    // running game go to the new connection, and the old one is closed.
    auto second = Open();
    Message entered = Ask(*second, 200110, EnterBody(kUser, kTable, 0));
    ASSERT_EQ(entered.requestId, 210210);
    ASSERT_EQ(entered.data.size(), GameStateRecord::kSize);
    EXPECT_TRUE(ReadUntilClosed(*first, Key()));
    EXPECT_TRUE(LogHas("replaced by connection"));
    // The old connection's close touches the seat no more.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(m_server->GetSeatedUser(kTable, 0), kUser);
    for (const std::string& line : m_server->GetGameLog(kTable)) {
        EXPECT_NE(line.rfind("drop chair 0", 0), 0u) << line;
        EXPECT_NE(line.rfind("leave chair 0", 0), 0u) << line;
    }
    // The game goes on with the new connection, to its result.
    Tell(*second, SRV_REQ_GAME_DATA, GameData(kUser, GD_AUTO_PLAY_ON, {0}));
    Message result;
    ASSERT_TRUE(Next(*second, SRV_NTF_GAME_RESULT, &result, 20000));
    EXPECT_EQ(m_server->GetSeatedUser(kTable, 0), kUser);
}

}  // namespace

namespace {

using namespace serverfixture;

class SilverRoom : public GameServerTest {
protected:
    void SetUp() override {}
    // Bots play table 0 until `games` results are in (or ten seconds pass).
    std::vector<QsjpGameResultRecord> Play(int32_t baseSilver, size_t games) {
        GameServerOptions options;
        options.botTables = 1;
        options.table.thinkMs = 0;
        options.table.baseSilver = baseSilver;
        options.table.minSilver = 20000;
        options.tickMs = 5;
        StartServer(options);
        for (int i = 0; i < 1000 && m_server->GetResults(0).size() < games; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::vector<QsjpGameResultRecord> results = m_server->GetResults(0);
        EXPECT_GE(results.size(), games);
        return results;
    }
};

// A silver room stakes the base on every game: each chair's silver moves by the settlement of
// its units at the game's base deposit (a loss no more than the chair has, the shortfall taken
// back from the winners), fee included; the next game starts from what the last one left, and a
// bot left below the room's minimum sits down again with its opening silver.
TEST_F(SilverRoom, EachChairsSilverMovesByTheSettlementFromGameToGame) {
    const std::vector<QsjpGameResultRecord> results = Play(1, 6);
    ASSERT_GE(results.size(), 6u);
    int32_t moved = 0;
    for (size_t g = 0; g < results.size(); ++g) {
        const QsjpGameResultRecord& r = results[g];
        EXPECT_GT(r.baseDeposit, 0) << "game " << g;
        int32_t want[3], caps[3];
        for (int32_t c = 0; c < 3; ++c) {
            want[c] = r.units[c] * r.baseDeposit;
            caps[c] = r.depositBefore[c];
        }
        settlement::SettleShortfall(caps, want, 3);
        for (int32_t c = 0; c < 3; ++c) {
            EXPECT_EQ(r.depositDelta[c] + r.fee[c], want[c]) << "game " << g << " chair " << c;
            moved += r.depositDelta[c] != 0;
            if (g == 0) EXPECT_EQ(r.depositBefore[c], 100000);
            if (g + 1 == results.size()) continue;
            const int32_t left = r.depositBefore[c] + r.depositDelta[c];
            EXPECT_EQ(results[g + 1].depositBefore[c], left < 20000 ? 100000 : left)
                << "game " << g + 1 << " chair " << c;
        }
    }
    EXPECT_GT(moved, 0);
}

// A score room leaves the silver alone.
TEST_F(SilverRoom, AScoreRoomMovesNoSilver) {
    for (const QsjpGameResultRecord& r : Play(0, 2))
        for (int32_t c = 0; c < 3; ++c) EXPECT_EQ(r.depositDelta[c], 0);
}

}  // namespace

// Whole games through the table logic: three players whose moves come from the card table's
// hint search play seeded games from the deal to the settlement, while every turn also brings
// requests the table must refuse.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "rules/qsjp_table.h"
#include "tests/rules/qsjp_fixture.h"

namespace {

// The card table's hint searches: single, pair, three with two, straights, pair straights,
// airplanes with wings, each only against its own type or an empty table, and bombs against any
// of the game's types (its second search adds the bomb with one). Against a play the order is
// the card table's; a leader starts at the kind `first` and goes round, so that the games lead
// every kind of play. Type 0 when nothing beats the last play.
PlayRecord Hint(CQsjpTable& t, int32_t chair, int32_t first) {
    int32_t hand[16];
    const int32_t n = t.GetChairCards(chair, hand);
    int32_t counts[RANK_COUNTERS] = {};
    int32_t wild = 0;
    t.CountRanks(hand, n, counts, RANK_COUNTERS, wild);
    const PlayStateRecord& state = t.GetPlayState();
    PlayRecord last;
    last.Clear();
    if (state.lastPlayChair != -1) last = state.lastPlay;
    const int32_t type = last.type;
    auto open = [&](int32_t own) { return type == 0 || type == own; };
    PlayRecord p = last;
    auto found = [&](bool ok) {
        if (ok) return true;
        p = last;
        return false;
    };
    auto kind = [&](int32_t k) -> bool {
        switch (k) {
            case 0:
                return open(CT_SINGLE) &&
                       found(t.IsNextOnLastCard(chair)
                                 ? t.FindHighestSingle(hand, n, p)
                                 : t.FindSingle(hand, n, counts, RANK_COUNTERS, wild, p));
            case 1:
                return open(CT_PAIR) && found(t.FindPair(hand, n, counts, RANK_COUNTERS, wild, p));
            case 2: {
                int32_t s1 = 0, s2 = 0;
                return open(CT_THREE_WITH_TWO) &&
                       found(t.SearchThreeWithTwo(hand, n, counts, RANK_COUNTERS, wild, p, s1, s2));
            }
            case 3:
                for (int32_t len = 5; len <= 12 && open(CT_STRAIGHT); ++len)
                    if (found(t.FindStraight(hand, n, counts, RANK_COUNTERS, wild, p, len)))
                        return true;
                return false;
            case 4:
                for (int32_t pairs = 2; pairs <= 12 && open(CT_PAIR_STRAIGHT); ++pairs)
                    if (found(t.FindPairStraight(hand, n, counts, RANK_COUNTERS, wild, p, pairs)))
                        return true;
                return false;
            case 5:
                for (int32_t k3 = 2; k3 <= 3 && open(CT_AIRPLANE_WITH_WINGS); ++k3)
                    if (found(
                            t.SearchAirplaneWithWings(hand, n, counts, RANK_COUNTERS, wild, p, k3)))
                        return true;
                return false;
            case 6:
                if ((type & CT_MASK_GAME_ALL) != type) return false;
                for (int32_t size = 4; size <= 8; ++size)
                    if (found(t.FindBomb(hand, n, counts, RANK_COUNTERS, wild, p, size)))
                        return true;
                return false;
            default:
                return type == 0 &&
                       found(t.FindBombWithOne(hand, n, counts, RANK_COUNTERS, wild, p, 5));
        }
    };
    constexpr int32_t kKinds = 8;
    const int32_t from = type == 0 ? first % kKinds : 0;
    for (int32_t i = 0; i < kKinds; ++i)
        if (kind((from + i) % kKinds)) return p;
    PlayRecord none;
    none.Clear();
    return none;
}

class WholeGames : public QsjpFixture {
protected:
    int32_t Start() {
        int32_t fail = -1;
        return m_table.StartGame(fail, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10, -1000000, 1000000, 100000,
                                 100000, 0, 0, 0);
    }
    PlayCardsRecord RequestFor(int32_t chair, const PlayRecord& play) {
        PlayCardsRecord r;
        r.userId = int32_t(Id(chair));
        r.chair = chair;
        r.play = play;
        return r;
    }
    // Requests the table must refuse at this turn: the hint under another chair's name, a
    // changed head, a card of another chair.
    void TryIllegal(int32_t chair, const PlayRecord& hint) {
        for (int32_t other = 0; other < 3; ++other) {
            if (other == chair) continue;
            PlayCardsRecord r = RequestFor(chair, hint);
            r.userId = int32_t(Id(other));
            EXPECT_EQ(m_table.OnPlayCardsFrom(Id(other), r), 0);
            PlayCardsRecord own = RequestFor(other, hint);
            EXPECT_EQ(m_table.OnPlayCardsFrom(Id(other), own), 0);
        }
        PlayCardsRecord higher = RequestFor(chair, hint);
        higher.play.value += 1;
        EXPECT_EQ(m_table.OnPlayCardsFrom(Id(chair), higher), 0);
        int32_t theirs[16];
        if (m_table.GetChairCards(m_table.PrevChair(chair), theirs) > 0) {
            PlayCardsRecord stolen = RequestFor(chair, hint);
            stolen.play.cards[0] = theirs[0];
            EXPECT_EQ(m_table.OnPlayCardsFrom(Id(chair), stolen), 0);
        }
    }
};

TEST_F(WholeGames, HintPlayersPlaySeededGamesToTheirEnd) {
    LevelTitleMap titles;
    int32_t previousWinner = -1;
    std::map<int32_t, int32_t> kinds;  // plays taken by type (CT_BOMB | 5: the bomb with one)
    for (int32_t game = 0; game < 150; ++game) {
        m_clock.Advance(7919u * uint32_t(game + 1));
        ASSERT_EQ(Start(), 1) << "game " << game;
        if (previousWinner >= 0) {
            EXPECT_EQ(m_table.m_bankerChair, previousWinner);
        }
        ASSERT_EQ(m_table.CheckDeck(), 1);
        m_table.BeginPlay();

        std::set<int32_t> played;
        int32_t winner = -1;
        for (int32_t turn = 0; turn < 500 && winner < 0; ++turn) {
            const int32_t chair = m_table.GetCurrentChair();
            ASSERT_TRUE(chair >= 0 && chair < 3);
            const PlayRecord hint = Hint(m_table, chair, game + turn);
            if (hint.type == 0) {
                int32_t out[8] = {};
                ASSERT_TRUE(Pass(chair, out)) << "game " << game << " turn " << turn;
                continue;
            }
            TryIllegal(chair, hint);
            const PlayCardsRecord r = RequestFor(chair, hint);
            ASSERT_EQ(m_table.OnPlayCardsFrom(Id(chair), r), 1)
                << "game " << game << " turn " << turn << " type " << hint.type;
            ++kinds[hint.type == CT_BOMB && hint.count == 5 ? CT_BOMB | 5 : hint.type];
            for (int32_t i = 0; i < hint.count; ++i)
                EXPECT_TRUE(played.insert(hint.cards[i]).second) << "card played twice";
            ASSERT_EQ(m_table.ApplyPlay(r), 0);
            int32_t out[8] = {};
            if (m_table.NextTurnAfterPlay(out) == 1) winner = chair;
        }
        ASSERT_GE(winner, 0) << "game " << game << " did not end";
        EXPECT_EQ(m_table.m_endReason, END_REASON_SHED);

        QsjpGameResultRecord result{};
        m_table.FinishGame(result, 0, winner, 0, titles);
        EXPECT_EQ(result.endReason, END_REASON_SHED);
        EXPECT_EQ(result.game.winnerChair, winner);
        EXPECT_EQ(result.game.cardsLeftCount[winner], 0);
        int32_t units = 0, scores = 0, left = 0;
        std::set<int32_t> all = played;
        for (int32_t c = 0; c < 3; ++c) {
            units += result.units[c];
            scores += result.scoreDelta[c];
            left += result.game.cardsLeftCount[c];
            for (int32_t i = 0; i < result.game.cardsLeftCount[c]; ++i)
                EXPECT_TRUE(all.insert(result.game.cardsLeftIds[c][i]).second);
            EXPECT_GE(m_players[c]->m_levelPoints, 0);
        }
        EXPECT_EQ(units, 0);
        EXPECT_EQ(scores, 0);
        EXPECT_GE(result.units[winner], 0);
        EXPECT_EQ(int32_t(played.size()) + left, 48);
        EXPECT_EQ(all.size(), 48u);

        previousWinner = winner;
        m_table.PrepareNextGame(0, 0);
    }
    for (int32_t type : {CT_SINGLE, CT_PAIR, CT_THREE_WITH_TWO, CT_STRAIGHT, CT_PAIR_STRAIGHT,
                         CT_AIRPLANE_WITH_WINGS, CT_BOMB, CT_BOMB | 5})
        EXPECT_GT(kinds[type], 0) << "no play of type " << type;
}

}  // namespace

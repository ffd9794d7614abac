// Whole games through the table logic: three players whose moves come from the card table's
// hint search play seeded games from the deal to the settlement, while every turn also brings
// requests the table must refuse.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "rules/qsjp_hint.h"
#include "rules/qsjp_table.h"
#include "tests/rules/qsjp_fixture.h"

namespace {

// Takes the table through full rounds of start, deck check, turns, settlement and preparation of
// the next game. At a turn the hint decides between passing and playing. Before a play is sent,
// TryIllegal offers altered requests, and the real one must still be accepted afterwards, so a
// refusal may not disturb the turn. The winner is carried from game to game because it has to be
// the next banker.
class WholeGames : public QsjpFixture {
protected:
    int32_t Start() {
        int32_t fail = -1;
        return m_table.StartGame(fail, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10, -1000000, 1000000, 100000,
                                 100000, 0, 0, 0);
    }
    // User id, chair and play agree in this request; the refused ones are made by spoiling one of
    // them or by sending it for the wrong player.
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
            // Id and chair agree here, both naming the other player, but neither the turn nor the
            // cards are that player's.
            PlayCardsRecord own = RequestFor(other, hint);
            EXPECT_EQ(m_table.OnPlayCardsFrom(Id(other), own), 0);
        }
        PlayCardsRecord higher = RequestFor(chair, hint);
        // The cards stay as they are, so the stated value no longer fits them. The table must work
        // the value out itself rather than take it from the request.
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
        // The step grows with the game number, so the games start at different clock times.
        m_clock.Advance(7919u * uint32_t(game + 1));
        ASSERT_EQ(Start(), 1) << "game " << game;
        if (previousWinner >= 0) {
            EXPECT_EQ(m_table.m_bankerChair, previousWinner);
        }
        ASSERT_EQ(m_table.CheckDeck(), 1);
        m_table.BeginPlay();

        std::set<int32_t> played;
        int32_t winner = -1;
        // The limit stops a game that would never end. 48 cards allow at most 48 plays, and with
        // no more than two passes after each that makes 144 turns, well below 500.
        for (int32_t turn = 0; turn < 500 && winner < 0; ++turn) {
            const int32_t chair = m_table.GetCurrentChair();
            ASSERT_TRUE(chair >= 0 && chair < 3);
            const PlayRecord hint = QsjpHintForChair(m_table, chair, game + turn);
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
            // The accepted request is applied before the turn moves on; only then can
            // NextTurnAfterPlay report with 1 that this chair has ended the game.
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
        // Starts with the cards played and adds those still held. Three hands of 16 make 48, so 48
        // different ids show that no card was lost or counted twice.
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
        // 0 is allowed, since a loser with one card left pays nothing.
        EXPECT_GE(result.units[winner], 0);
        EXPECT_EQ(int32_t(played.size()) + left, 48);
        EXPECT_EQ(all.size(), 48u);

        previousWinner = winner;
        m_table.PrepareNextGame(0, 0);
    }
    // Without this check the games could pass although one of these kinds of play never came up.
    for (int32_t type : {CT_SINGLE, CT_PAIR, CT_THREE_WITH_TWO, CT_STRAIGHT, CT_PAIR_STRAIGHT,
                         CT_AIRPLANE_WITH_WINGS, CT_BOMB, CT_BOMB | 5})
        EXPECT_GT(kinds[type], 0) << "no play of type " << type;
}

}  // namespace

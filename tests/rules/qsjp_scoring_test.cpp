// The game's scoring: score units from the cards the losers hold, the pay-for-others rule, the
// zero-sum check, level points with their rules, the 30-game history and the next leader.
#include <gtest/gtest.h>

#include "rules/qsjp_table.h"
#include "tests/rules/qsjp_fixture.h"

namespace {

// Sets cards, play counts and flags straight into the table, settles the hand through FinishGame,
// and compares the result record, level points and score history with worked numbers. Finish is
// the usual way in; tests that need another end reason or a kept result call FinishGame
// themselves. Hands and play counts must be in place before settling, because a loser's units
// depend on both. The table lives on through a test, so totals and level points left by one
// settlement are there for the next.
class QsjpScoring : public QsjpFixture {
protected:
    // Ends the game by shedding and settles it for the winner.
    QsjpGameResultRecord Finish(int32_t winner, int32_t keepValues = 0) {
        m_table.m_endReason = END_REASON_SHED;
        m_table.m_baseScore = 10;
        // Games are counted from 1 and the count picks the history entry, so a table without a
        // game is moved to game 1, which is entry 0. A count set by the test is kept.
        if (m_table.m_gameCount == 0) m_table.m_gameCount = 1;
        QsjpGameResultRecord result{};
        m_table.FinishGame(result, 0, winner, keepValues, m_titles);
        return result;
    }
    void Played(int32_t chair, int32_t plays) { m_table.GetSeatState(chair)->playsMade = plays; }
    LevelTitleMap m_titles;
};

// A loser pays one unit per card left, nothing for a single last card, and double for all 16 cards
// without a play: 5 cards cost 5, 1 costs 0, 16 cost 32. The winner gets the sum, 32 + 7 = 39 in
// the second case. closed is expected only where neither loser has made a play.
struct UnitsCase {
    const char* hands[3];
    int32_t plays[3];
    int32_t winner;
    int32_t payFlagChair;  // -1 none
    int32_t units[3];
    int32_t closed;
    int32_t payer;
};

TEST_F(QsjpScoring, UnitsFromTheCardsLeft) {
    const UnitsCase cases[] = {
        {{"", "3579J", "K"}, {3, 1, 1}, 0, -1, {5, -5, 0}, 0, -1},
        {{"", "3333444455556666", "7777888"}, {3, 0, 1}, 0, -1, {39, -32, -7}, 0, -1},
        {{"", "3333444455556666", "7777888899992TTT"}, {3, 0, 0}, 0, -1, {64, -32, -32}, 1, -1},
        // Chair 0 played a low single while chair 2 held its last card: it pays for chair 1.
        {{"345678", "9TJQ", ""}, {2, 2, 5}, 2, 0, {-10, 0, 10}, 0, 0},
        // A flag of a chair that did not move just before the winner only names the payer.
        {{"345678", "9TJQ", ""}, {2, 2, 5}, 2, 1, {-6, -4, 10}, 0, 1},
    };
    for (const UnitsCase& c : cases) {
        SetHands(c.hands[0], c.hands[1], c.hands[2]);
        for (int32_t chair = 0; chair < 3; ++chair) Played(chair, c.plays[chair]);
        // The cases share one table, so a flag set for the case before has to go first or it could
        // name a payer again.
        std::fill(std::begin(m_table.m_payForOthers), std::end(m_table.m_payForOthers), 0);
        if (c.payFlagChair >= 0) m_table.m_payForOthers[c.payFlagChair] = 1;
        const QsjpGameResultRecord r = Finish(c.winner);
        for (int32_t chair = 0; chair < 3; ++chair) {
            EXPECT_EQ(r.units[chair], c.units[chair]) << c.hands[1] << " chair " << chair;
            EXPECT_EQ(r.scoreDelta[chair], 10 * c.units[chair]);
            EXPECT_EQ(r.game.cardsLeftCount[chair], int32_t(std::strlen(c.hands[chair])));
        }
        EXPECT_EQ(r.endReason, END_REASON_SHED);
        EXPECT_EQ(r.game.winnerChair, c.winner);
        EXPECT_EQ(r.game.closedFlag, c.closed);
        EXPECT_EQ(r.game.payerChair, c.payer);
        // The ids left fill the list from the front and -1 ends it, so an empty hand starts with
        // -1. With 16 cards no end mark is looked for.
        EXPECT_EQ(r.game.cardsLeftIds[1][0], m_hands[1].empty() ? -1 : m_hands[1][0]);
        if (m_hands[1].size() < 16) {
            EXPECT_EQ(r.game.cardsLeftIds[1][m_hands[1].size()], -1);
        }
    }
}

// Here the flag comes from real moves. Play passes from chair 0 to chair 2, so chair 0 moved just
// before the winner. After its low single it holds 6 cards and chair 1 holds 4; it pays 6 + 4 = 10
// and chair 1 nothing.
TEST_F(QsjpScoring, AChairThatLetTheWinnerOutPaysForBoth) {
    SetHands("3456789", "TJQK", "A");
    Played(1, 1);
    ASSERT_TRUE(PlayCards(0, Cards(0, 0, 1)));  // not its highest, with chair 2 on one card
    int32_t over = 0;
    ASSERT_TRUE(PlayCards(2, Cards(2, 0, 1), &over));
    ASSERT_EQ(over, 1);
    const QsjpGameResultRecord r = Finish(2);
    EXPECT_EQ(r.units[0], -10);
    EXPECT_EQ(r.units[1], 0);
    EXPECT_EQ(r.units[2], 10);
    EXPECT_EQ(r.game.payerChair, 0);
    EXPECT_EQ(r.game.cardsLeftCount[0], 6);
}

TEST_F(QsjpScoring, UnitsThatDoNotSumToZeroScoreNothing) {
    SetHands("", "3579J", "K");
    Played(1, 1);
    Played(2, 1);
    // The units would be 5, -5 and 0. The extra points lift chair 1 to 0 with nobody paying them,
    // the sum becomes 5, and the settlement sets every unit and score change to 0. The counter is
    // cleared all the same.
    m_table.m_bombCounter[1] = 1;  // five points for chair 1 from nowhere
    const QsjpGameResultRecord r = Finish(0);
    for (int32_t chair = 0; chair < 3; ++chair) {
        EXPECT_EQ(r.units[chair], 0);
        EXPECT_EQ(r.scoreDelta[chair], 0);
    }
    EXPECT_EQ(m_table.m_bombCounter[1], 0);
}

TEST_F(QsjpScoring, OtherEndsAreNotScored) {
    SetHands("3", "3579J", "K");
    m_players[0]->m_levelPoints = 20;
    // Finish would set the end reason to shed, hence the direct call. An aborted game still names
    // the winner and lists the cards left, but moves no units or level points.
    m_table.m_endReason = END_REASON_ABORT;
    QsjpGameResultRecord r{};
    m_table.FinishGame(r, 0, 0, 0, m_titles);
    EXPECT_EQ(r.units[1], 0);
    EXPECT_EQ(r.game.winnerChair, 0);
    EXPECT_EQ(r.game.levelPointChange[0], 0);
    EXPECT_EQ(r.game.cardsLeftCount[1], 5);
    EXPECT_EQ(m_players[0]->m_levelPoints, 20);
}

TEST_F(QsjpScoring, LevelPointsAndTheirRules) {
    // A level begins at its threshold itself: 10 points are level 1, 1500 are level 7. Negative
    // points count as level 0.
    EXPECT_EQ(CQsjpTable::GetScoreLevel(9), 0);
    EXPECT_EQ(CQsjpTable::GetScoreLevel(10), 1);
    EXPECT_EQ(CQsjpTable::GetScoreLevel(1499), 6);
    EXPECT_EQ(CQsjpTable::GetScoreLevel(1500), 7);
    EXPECT_EQ(CQsjpTable::GetScoreLevel(5000), 9);
    EXPECT_EQ(CQsjpTable::GetScoreLevel(-5), 0);

    SetHands("", "35", "79");
    m_players[0]->m_levelPoints = 200;   // level 4: the winner gets one more
    m_players[1]->m_levelPoints = 0;     // never below 0
    m_players[2]->m_levelPoints = 1500;  // level 7: loses nothing
    const QsjpGameResultRecord r = Finish(0);
    EXPECT_EQ(r.game.levelPointChange[0], 3);
    EXPECT_EQ(r.game.levelRuleFlag[0], 1);
    // The record shows the loss of 1 although the points stop at 0, so the change and the points
    // need not agree.
    EXPECT_EQ(r.game.levelPointChange[1], -1);
    EXPECT_EQ(r.game.levelRuleFlag[1], 0);
    EXPECT_EQ(r.game.levelPointChange[2], 0);
    EXPECT_EQ(r.game.levelRuleFlag[2], 1);
    EXPECT_EQ(m_players[0]->m_levelPoints, 203);
    EXPECT_EQ(m_players[1]->m_levelPoints, 0);
    EXPECT_EQ(m_players[2]->m_levelPoints, 1500);
    EXPECT_EQ(r.levelAfter[0], 4);
    EXPECT_EQ(m_players[2]->m_level, 7);

    SetHands("", "35", "79");
    // The settlement before left chair 0 at 203, so its points are set anew; 49 + 2 = 51 lies in
    // level 2.
    m_players[0]->m_levelPoints = 49;  // a plain winner's 2 points move it up a level
    const QsjpGameResultRecord up = Finish(0);
    EXPECT_EQ(up.game.levelPointChange[0], 2);
    EXPECT_EQ(up.levelAfter[0], 2);
}

TEST_F(QsjpScoring, HistoryKeepsThirtyGames) {
    SetHands("", "3579J", "K");
    Played(1, 1);
    Played(2, 1);
    m_table.m_gameCount = 1;
    Finish(0);
    EXPECT_EQ(m_table.m_scoreHistory[0][0], 50);
    EXPECT_EQ(m_table.m_scoreHistory[1][0], -50);
    m_table.m_gameCount = 31;  // game 31 takes entry 0 again
    SetHands("", "3579J", "K");
    Played(1, 1);
    Played(2, 1);
    Finish(0);
    EXPECT_EQ(m_table.m_scoreHistory[0][0], 50);
    // Entry 0 was overwritten and stays at 5 units x 10 = 50, while the totals add up over both
    // games to 100.
    EXPECT_EQ(m_table.m_scoreTotals[0], 100);
    EXPECT_EQ(m_table.m_scoreTotals[1], -100);

    // Values kept for the players record nothing and mark the result.
    m_table.m_gameCount = 2;
    SetHands("345", "3579J", "");
    m_table.m_endReason = END_REASON_SHED;
    QsjpGameResultRecord kept{};
    m_table.FinishGame(kept, 0, 2, 1, m_titles);
    EXPECT_EQ(kept.game.resultMark, 1);
    EXPECT_EQ(kept.game.resultBaseArg, 2);
    EXPECT_EQ(kept.scoreDelta[0], 0);
    EXPECT_EQ(m_table.m_scoreHistory[0][1], 0);
    EXPECT_EQ(kept.game.resultBaseScore, m_table.CalcBaseScore(0));

    m_table.ResetGameValues();
    EXPECT_EQ(m_table.m_scoreTotals[0], 0);
    EXPECT_EQ(m_table.m_scoreHistory[0][0], 0);
}

TEST_F(QsjpScoring, DepositGamesRecordDepositAndFee) {
    SetHands("", "3579J", "K");
    Played(1, 1);
    Played(2, 1);
    m_table.m_allFlag4 = 1;
    m_table.m_baseDeposit = 3;
    for (CTablePlayer* p : m_players) p->m_deposit = 1000;
    const QsjpGameResultRecord r = Finish(0);
    // A unit is worth the base deposit here, 5 x 3 = 15. The fee comes out of the winner's gain,
    // so only change plus fee gives 15, and the history keeps the amount before the fee.
    EXPECT_EQ(r.depositDelta[0] + r.fee[0], 15);
    EXPECT_EQ(m_table.m_scoreHistory[0][0], 15);
    EXPECT_EQ(m_table.m_scoreHistory[1][0], -15);
}

TEST_F(QsjpScoring, TheWinnerLeadsTheNextGame) {
    SetHands("345", "3579J", "");
    Finish(2);
    // The winner becomes banker here, and that choice has to survive the next deal for
    // BeginFirstTurn to return it.
    m_table.PrepareNextGame(0, 0);
    EXPECT_EQ(m_table.m_bankerChair, 2);
    m_table.m_gameCount = 2;
    m_table.DealCards();
    EXPECT_EQ(m_table.BeginFirstTurn(), 2);
}

}  // namespace

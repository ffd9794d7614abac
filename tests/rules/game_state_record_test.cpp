// The game's state and result records: their byte layouts, the copies a client receives with
// the hands it may not see hidden, the start and table information records, and the client's
// game-state holder.
#include "rules/game_state_record.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/record_io.h"
#include "rules/game_state_holder.h"
#include "tests/rules/qsjp_fixture.h"
#include "tests/rules/scripted_rand.h"

namespace {

using plat::GetLeI32;

// Fields are set at non-zero indexes where possible, so that the offsets check the element sizes
// and strides as well as where each array begins. A shifted field would be misread by the receiver
// of the record.
TEST(GameStateRecord, FieldsSitAtTheirOffsets) {
    auto r = std::make_unique<GameStateRecord>();
    InitGameStateRecord(*r);
    r->start.gameCount = 11;
    r->start.ownCards[15] = 47;
    r->start.levelPoints[2] = 1234;
    r->start.shareInfo[0] = 'x';
    r->start.nRule = 9;
    r->start.autoExitTime = 77;
    r->play.lastPlay.count = 3;
    r->play.dealtCount = 48;
    r->play.cardSlots[1].owner = 2;
    r->play.scoreHistory[1][2] = -40;
    r->play.scoreTotals[7] = 5;
    r->seats[2].taskId = 13;
    std::vector<uint8_t> bytes(GameStateRecord::kSize);
    ASSERT_TRUE(plat::WriteRecord(*r, bytes.data(), bytes.size()));
    const uint8_t* b = bytes.data();
    EXPECT_EQ(GetLeI32(b + 32), 11);
    // ownCards begins at 80 (its entry 15 is at 140), and initialising fills it with -1, the mark
    // for no card.
    EXPECT_EQ(GetLeI32(b + 80), -1);
    EXPECT_EQ(GetLeI32(b + 140), 47);
    EXPECT_EQ(GetLeI32(b + 148), 0);
    EXPECT_EQ(GetLeI32(b + 160), 1234);
    EXPECT_EQ(b[632], 'x');
    EXPECT_EQ(GetLeI32(b + 900), 9);
    EXPECT_EQ(GetLeI32(b + 908), 77);
    EXPECT_EQ(GetLeI32(b + 912), -1);
    EXPECT_EQ(GetLeI32(b + 916 + 12), 3);
    EXPECT_EQ(GetLeI32(b + 1188), 48);
    EXPECT_EQ(GetLeI32(b + 1192), 1);
    EXPECT_EQ(GetLeI32(b + 1240 + 32 + 20), 2);
    // A history row has 30 entries, so [1][2] is entry 32. Eight such rows take 960 bytes, which
    // puts the totals at 2904 + 960 = 3864.
    EXPECT_EQ(GetLeI32(b + 2904 + (30 + 2) * 4), -40);
    EXPECT_EQ(GetLeI32(b + 3864 + 28), 5);
    EXPECT_EQ(GetLeI32(b + 3912 + 4), 18);
    EXPECT_EQ(GetLeI32(b + 3912 + 2 * 52 + 28), 13);

    auto back = std::make_unique<GameStateRecord>();
    ASSERT_TRUE(plat::ReadRecord(*back, b, bytes.size()));
    // Comparing the raw memory covers every field, including those not set above. A buffer one
    // byte short is then refused.
    EXPECT_EQ(std::memcmp(back.get(), r.get(), sizeof(GameStateRecord)), 0);
    EXPECT_FALSE(plat::ReadRecord(*back, b, bytes.size() - 1));

    QsjpGameResultRecord result{};
    result.game.cardsLeftIds[1][0] = 30;
    result.game.winnerChair = 2;
    result.game.resultBaseArg = 8;
    result.units[0] = -3;
    std::vector<uint8_t> rb(QsjpGameResultRecord::kSize);
    ASSERT_TRUE(plat::WriteRecord(result, rb.data(), rb.size()));
    EXPECT_EQ(GetLeI32(rb.data() + 56), -3);
    // The game part starts at 432 and each chair has 16 card places of 4 bytes, so chair 1 begins
    // 64 bytes further on.
    EXPECT_EQ(GetLeI32(rb.data() + 432 + 64), 30);
    EXPECT_EQ(GetLeI32(rb.data() + 636), 2);
    EXPECT_EQ(GetLeI32(rb.data() + 692), 8);
    // The struct in memory must have the same offset as the written bytes.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(&result.game) - reinterpret_cast<uint8_t*>(&result), 432);
}

class GameStateCopies : public QsjpFixture {
protected:
    // Brings the table to the first turn: deal, set the playing state, then begin play. The
    // scripted draw fixes who leads, and the tests below rely on that being chair 1.
    void Deal() {
        ScriptedRand rand({1});
        m_table.m_gameCount = 1;
        m_table.DealCards();
        m_table.SetPlayingState();
        m_table.BeginPlay();  // chair 1 holds id 40 and leads
    }
};

TEST_F(GameStateCopies, AChairSeesOnlyItsOwnHand) {
    Deal();
    ASSERT_EQ(m_table.GetCurrentChair(), 1);
    int32_t hand[16];
    ASSERT_EQ(m_table.GetChairCards(1, hand), 16);
    ASSERT_TRUE(PlayCards(1, {hand[0]}));
    // The viewer and another chair both get private values, so the copy can be checked for what it
    // keeps and for what it leaves out.
    m_table.m_seatFlags[1] = 0x40;
    m_table.m_seatFlags[0] = 0x1000;
    m_players[1]->m_taskId = 8;
    m_players[1]->m_taskProgress = 1;
    m_players[0]->m_taskId = 3;

    auto copy = std::make_unique<GameStateRecord>();
    // The last argument 0 lets the viewer see its own hand; the spectator case further down passes
    // 1.
    m_table.FillGameState(*copy, 1, 0);
    int32_t own = 0, hidden = 0, played = 0;
    for (const CardSlotRecord& s : copy->play.cardSlots) {
        if (s.state == CARD_STATE_PLAYED) {
            EXPECT_EQ(s.id, hand[0]);
            ++played;
        } else if (s.state == CARD_STATE_IN_HAND && s.owner == 1) {
            EXPECT_GE(s.id, 0);
            EXPECT_EQ(s.playCount, 15);
            ++own;
        } else if (s.state == CARD_STATE_IN_HAND) {
            // Rank, suit and face are cleared along with the id, since they would give the card
            // away. State, owner and play count stay, so a client can still count the hidden
            // cards.
            EXPECT_EQ(s.id, -1);
            EXPECT_EQ(s.rank, 0);
            EXPECT_EQ(s.suit, 0);
            EXPECT_EQ(s.face, 0);
            EXPECT_EQ(s.playCount, 16);
            ++hidden;
        }
    }
    // One card of the viewer's 16 was played, leaving 15; the two other hands make 32. With the
    // played card that is the full deck of 48.
    EXPECT_EQ(own, 15);
    EXPECT_EQ(hidden, 32);
    EXPECT_EQ(played, 1);
    EXPECT_EQ(copy->seats[1].chairWord, 0x40);
    EXPECT_EQ(copy->seats[1].taskId, 8);
    EXPECT_EQ(copy->seats[1].taskProgress, 1);
    // Chair 0 has a flag word and a task on the table, but neither reaches chair 1's copy.
    EXPECT_EQ(copy->seats[0].chairWord, 0);
    EXPECT_EQ(copy->seats[0].taskId, 0);
    EXPECT_EQ(copy->seats[1].handCount, 15);
    EXPECT_EQ(copy->seats[1].playsMade, 1);
    EXPECT_EQ(copy->start.ownCards[0], 0);  // the hand travels in the start form only

    // A spectator who may see no hand, and a looker outside the chairs, see no card in hand.
    for (int32_t chair : {1, 5}) {
        // Chair 1 is asked for with its hand hidden and chair 5 without that switch, because no
        // hand belongs to it.
        m_table.FillGameState(*copy, chair, chair == 1);
        for (const CardSlotRecord& s : copy->play.cardSlots)
            if (s.state == CARD_STATE_IN_HAND) {
                EXPECT_EQ(s.id, -1);
            }
        EXPECT_EQ(copy->seats[1].chairWord, 0);
        EXPECT_EQ(copy->seats[1].taskId, 0);
    }
    // The table's own record keeps every card.
    for (const CardSlotRecord& s : m_table.GetPlayState().cardSlots)
        if (s.state == CARD_STATE_IN_HAND) {
            // Hiding must work on the copy alone: clearing ids in the table's record would destroy
            // the running game.
            EXPECT_GE(s.id, 0);
        }

    std::vector<uint8_t> bytes(4084, 0xAB);
    EXPECT_EQ(m_table.FillGameState(bytes.data(), 4084, 0, 0), 0);
    EXPECT_EQ(GetLeI32(bytes.data() + 912), 1);  // the last play's chair
    std::vector<uint8_t> small(100, 0xAB);
    m_table.FillGameState(small.data(), 100, 0, 0);
    // A buffer too small for the record is zeroed over its given length, with no partial record
    // and none of the 0xAB fill left.
    EXPECT_EQ(small, std::vector<uint8_t>(100, 0));
}

TEST_F(GameStateCopies, RemainingSecondsStayWithinTheTurn) {
    Deal();
    auto copy = std::make_unique<GameStateRecord>();
    m_table.FillGameState(*copy, 0, 0);
    EXPECT_EQ(copy->start.remainingSeconds, 18);
    m_clock.Advance(10500);
    m_table.FillGameState(*copy, 0, 0);
    // 7.5 s of the 18 are left and are reported as 8.
    EXPECT_EQ(copy->start.remainingSeconds, 8);
    m_clock.Advance(60000);
    m_table.FillGameState(*copy, 0, 0);
    // Long after the limit the value stays at a floor of 5 and does not reach 0 or go negative.
    EXPECT_EQ(copy->start.remainingSeconds, 5);
}

TEST_F(GameStateCopies, StartRecordCarriesTheReceiversHand) {
    Deal();
    m_players[2]->m_levelPoints = 260;
    m_players[2]->m_playerExtra = 4;
    GameStartRecord start{};
    // The return value is the number of cards put into the record, here the receiver's full hand.
    EXPECT_EQ(m_table.FillGameStart(start, 2, 0), 16);
    int32_t hand[16];
    m_table.GetChairCards(2, hand);
    EXPECT_TRUE(std::equal(hand, hand + 16, start.ownCards));
    EXPECT_EQ(start.handSize, 16);
    EXPECT_EQ(start.gameCount, 1);
    EXPECT_EQ(start.bankerChair, 1);
    EXPECT_EQ(start.currentChair, 1);
    EXPECT_EQ(start.firstOperateTime, 18);
    EXPECT_EQ(start.startConstA, 90);
    EXPECT_EQ(start.startConstB, 3);
    EXPECT_EQ(start.welfareActId, -1);
    EXPECT_EQ(start.levelFloorWord, -1);
    EXPECT_EQ(start.levelPoints[2], 260);
    EXPECT_EQ(start.playerExtra[2], 4);
    EXPECT_EQ(start.stateFlags, m_table.m_stateFlags);

    // A non-zero last argument is returned as it is and the hand is left out, while handSize stays
    // 16. Id 0 is not in the game's deck, so a 0 in ownCards cannot be a dealt card; it also shows
    // that the first call's hand was cleared.
    EXPECT_EQ(m_table.FillGameStart(start, 2, 7), 7);
    EXPECT_EQ(start.ownCards[0], 0);
    EXPECT_EQ(start.handSize, 16);
    std::vector<uint8_t> bytes(912);
    EXPECT_EQ(m_table.FillGameStart(bytes.data(), 912, 0, 0), 16);
    EXPECT_EQ(GetLeI32(bytes.data() + 76), 16);
}

TEST_F(GameStateCopies, TableInfoCarriesTheHistory) {
    m_table.m_scoreHistory[0][0] = 12;
    m_table.m_scoreHistory[7][29] = -3;
    m_table.m_scoreTotals[2] = 99;
    std::vector<uint8_t> bytes(1096, 0xAB);
    m_table.FillTableInfo(bytes.data(), 1096, 0, 0);
    EXPECT_EQ(GetLeI32(bytes.data() + 8), 3);  // the table's chair count
    EXPECT_EQ(GetLeI32(bytes.data() + 88), 12);
    // The last history entry, 7 * 30 + 29 = 239, lies at 88 + 956 = 1044, directly before the
    // totals at 1048. The history has eight rows although this table has three chairs.
    EXPECT_EQ(GetLeI32(bytes.data() + 88 + (7 * 30 + 29) * 4), -3);
    EXPECT_EQ(GetLeI32(bytes.data() + 1048 + 8), 99);
    // The word behind the eight totals is 0, not the 0xAB fill, so it is written too.
    EXPECT_EQ(GetLeI32(bytes.data() + 1080), 0);
}

// A new start record clears the force quit count and the seat marks but keeps the tick. Storing
// these in shared fields would let a seat mark overwrite the tick.
TEST(GameStateHolder, ForceQuitCountAndTickStandApartFromTheSeatMarks) {
    CQsjpGameStateHolder h;
    h.SetForceQuitCount(2);
    h.SetForceQuitTick(123456);
    uint8_t body[16] = {};  // chair 0 asks to start
    h.MarkSeat(body, sizeof(body));
    EXPECT_TRUE(h.IsSeatMarked(0));
    EXPECT_EQ(h.GetForceQuitTick(), 123456u);
    EXPECT_EQ(h.GetForceQuitCount(), 2);
    EXPECT_EQ(h.SetStartRecord(GameStartRecord{}), 0);  // a new game
    EXPECT_EQ(h.GetForceQuitCount(), 0);
    EXPECT_FALSE(h.IsSeatMarked(0));
    EXPECT_EQ(h.GetForceQuitTick(), 123456u);
}

TEST(GameStateHolder, KeepsTheLatestStartAndResult) {
    CQsjpGameStateHolder h;
    EXPECT_FALSE(h.IsPlaying());
    EXPECT_EQ(h.GetCurrentChair(), 0);
    EXPECT_EQ(h.GetStateRecord().play.lastPlayChair, -1);
    EXPECT_EQ(h.GetStateRecord().play.levelRank, 1);
    // The start record is the front part of the state record, not a second copy, so storing a
    // start changes what readers of the state see.
    EXPECT_EQ(static_cast<void*>(&h.GetStartRecord()), static_cast<void*>(&h.GetStateRecord()));
    EXPECT_EQ(h.IsValid(), 1);

    uint8_t body[16] = {};
    // The chair number is read at byte 12 of the body, which is why at least 16 bytes are needed.
    body[12] = 2;
    h.MarkSeat(body, sizeof(body));
    EXPECT_TRUE(h.IsSeatMarked(2));
    body[12] = 9;
    // Chair 9 is outside the seats: the mark is dropped, and asking for 9 or -1 answers false.
    h.MarkSeat(body, sizeof(body));
    body[12] = 1;
    h.MarkSeat(body, 15);  // too short to hold the chair
    EXPECT_FALSE(h.IsSeatMarked(1));
    EXPECT_FALSE(h.IsSeatMarked(9));
    EXPECT_FALSE(h.IsSeatMarked(-1));

    // A winner left from an earlier game; the next start record has to reset it to 0.
    h.GetResultRecord().game.winnerChair = 2;
    GameStartRecord start{};
    start.stateFlags = 0x8001;
    start.currentChair = 1;
    start.bankerChair = 1;
    start.gameCount = 4;
    EXPECT_EQ(h.SetStartRecord(start), 0);
    EXPECT_FALSE(h.IsSeatMarked(2));
    EXPECT_EQ(h.GetResultRecord().game.winnerChair, 0);
    EXPECT_TRUE(h.IsPlaying());
    EXPECT_EQ(h.GetCurrentChair(), 1);
    EXPECT_EQ(h.GetGameCount(), 4);

    QsjpGameResultRecord result{};
    result.game.winnerChair = 1;
    std::vector<uint8_t> bytes(704);
    plat::WriteRecord(result, bytes.data(), bytes.size());
    // One byte short is refused with -1 and changes nothing: the game still counts as playing. The
    // full 704 bytes are stored and end it.
    EXPECT_EQ(h.SetResultRecord(bytes.data(), 703), -1);
    EXPECT_TRUE(h.IsPlaying());
    EXPECT_EQ(h.SetResultRecord(bytes.data(), 704), 0);
    EXPECT_FALSE(h.IsPlaying());
    EXPECT_EQ(h.GetResultRecord().game.winnerChair, 1);
    EXPECT_EQ(h.SetStartRecord(bytes.data(), 911), -1);

    // A reset restores the initial values rather than plain zeros: the operate time is 18 again.
    h.ResetGameState();
    EXPECT_EQ(h.GetGameCount(), 0);
    EXPECT_EQ(h.GetStateRecord().seats[0].operateTime, 18);
}

}  // namespace

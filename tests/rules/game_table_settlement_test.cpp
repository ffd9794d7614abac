// The table's settlement: result filling, deposits, fees and cuts by mode, levels and titles,
// pending results, escapes, team splits, leavers and the chance reduction of a loss.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "tests/rules/table_fixture.h"

namespace {

using Three = std::array<int32_t, 3>;

class SettlementTest : public TableFixture {
protected:
    // Three players with the given deposits in a silver game started with these settings; the
    // game's units are set afterwards by the test.
    void StartSilverGame(Three deposits, Start s = {}) {
        for (int32_t c = 0; c < 3; ++c) {
            Seat(101 + c, c, 100, deposits[size_t(c)]);
            m_table.m_userFlags[c] = 0x4;
        }
        s.startBase = s.startBase ? s.startBase : 1;
        ASSERT_EQ(StartWith(s), 1);
        m_table.m_baseDeposit = 1;  // one unit is one silver, whatever the deposits gave
    }
    GameResultRecord Result(Three units) {
        for (int32_t c = 0; c < 3; ++c) m_table.m_units[c] = units[size_t(c)];
        GameResultRecord r{};
        EXPECT_EQ(m_table.FillGameResult(r, 0, 0), 1);
        return r;
    }
    static Three Deltas(const GameResultRecord& r) {
        return {r.depositDelta[0], r.depositDelta[1], r.depositDelta[2]};
    }
    static Three Fees(const GameResultRecord& r) { return {r.fee[0], r.fee[1], r.fee[2]}; }
};

TEST_F(SettlementTest, WorkedExamplesThroughTheResult) {
    StartSilverGame({100, 500, 1000});
    GameResultRecord r = Result({-300, 200, 100});
    EXPECT_EQ(Deltas(r), (Three{-100, 66, 33}));  // sums to -1 and is kept
    EXPECT_EQ(r.depositBefore[2], 1000);
    EXPECT_EQ(r.units[0], -300);
    EXPECT_EQ(r.scoreDelta[1], 200 * m_table.m_baseScore);
    EXPECT_EQ(r.chairCount, 3);
    EXPECT_EQ(r.gameCount, 1);
    EXPECT_EQ(r.absentMask, 0);

    m_table.ResetTable(1);
    StartSilverGame({300, 50, 1000});
    EXPECT_EQ(Deltas(Result({-200, -100, 300})), (Three{-50, -50, 100}));
    m_table.m_tableOptions = TABLE_OPT_OWN_DEPOSIT_CAP;
    EXPECT_EQ(Deltas(Result({-200, -100, 300})), (Three{-200, -50, 250}));
}

TEST_F(SettlementTest, NoSilverGameLeavesDepositsAlone) {
    Seat(101, 0, 100, 100);
    Seat(102, 1, 100, 100);
    Seat(103, 2, 100, 100);  // no chair plays for silver
    ASSERT_EQ(StartWith({}), 1);
    m_table.m_baseDeposit = 1;
    GameResultRecord r = Result({-300, 200, 100});
    EXPECT_EQ(Deltas(r), (Three{-300, 200, 100}));  // not capped: deposits are not settled
}

TEST_F(SettlementTest, ServiceFeeByMode) {
    Start s;
    s.settleMode = SETTLE_SERVICE_FEE;
    s.feeRate = 1;
    StartSilverGame({1000000, 1000000, 1000000}, s);
    GameResultRecord r = Result({-30101, 30000, 101});
    EXPECT_EQ(Fees(r), (Three{0, 600, 1}));
    EXPECT_EQ(Deltas(r), (Three{-30101, 29400, 100}));
}

TEST_F(SettlementTest, FixedFeeLackedComesFromTheFirstWinner) {
    Start s;
    s.settleMode = SETTLE_FIXED_FEE;
    s.fixedFee = 10;
    m_table.m_tableOptions = TABLE_OPT_OWN_DEPOSIT_CAP;
    StartSilverGame({10, 1000, 1000}, s);
    // Chair 0 loses 6 of its 10: 4 are left for the fee, the first winner pays the other 6.
    GameResultRecord r = Result({-6, 26, -20});
    EXPECT_EQ(Fees(r), (Three{4, 10 + 6, 10}));
    EXPECT_EQ(Deltas(r), (Three{-10, 10, -30}));
}

TEST_F(SettlementTest, CutsByMode) {
    struct Case {
        int32_t mode;
        Three deposits;
        Three wantFees;
    } cases[] = {
        {SETTLE_CUT_SMALLEST, {1000, 3000, 5000}, {5, 5, 5}},
        {SETTLE_CUT_EACH, {1000, 3000, 400}, {5, 15, 0}},  // below the threshold: no cut
        {SETTLE_FIXED_CUT, {1000, 3, 5000}, {7, 3, 7}},    // never more than the deposit
    };
    for (const Case& c : cases) {
        m_table.ResetTable(1);
        Start s;
        s.settleMode = c.mode;
        s.cutRate = 50;
        s.cutThreshold = 500;
        s.fixedFee = 7;
        StartSilverGame(c.deposits, s);
        GameResultRecord r = Result({0, 0, 0});
        EXPECT_EQ(Fees(r), c.wantFees) << c.mode;
        EXPECT_EQ(Deltas(r), (Three{-c.wantFees[0], -c.wantFees[1], -c.wantFees[2]})) << c.mode;
    }
    // The smallest deposit below the threshold: mode 8 cuts nothing.
    m_table.ResetTable(1);
    Start s;
    s.settleMode = SETTLE_CUT_SMALLEST;
    s.cutRate = 50;
    s.cutThreshold = 500;
    StartSilverGame({499, 3000, 5000}, s);
    EXPECT_EQ(Fees(Result({0, 0, 0})), (Three{0, 0, 0}));
}

TEST_F(SettlementTest, CutLossIsCappedAtWhatIsLeftAfterTheCut) {
    Start s;
    s.settleMode = SETTLE_CUT_EACH;
    s.cutRate = 100;
    s.cutThreshold = 0;
    StartSilverGame({1000, 1000, 1000}, s);
    GameResultRecord r = Result({-2000, 1000, 1000});
    EXPECT_EQ(Fees(r), (Three{10, 10, 10}));
    // Chair 0 can lose only the 990 left: 1010 come back, 505 from each winner.
    EXPECT_EQ(Deltas(r), (Three{-990 - 10, 495 - 10, 495 - 10}));
}

TEST_F(SettlementTest, FinishGameAppliesLevelsTitlesAndBase) {
    StartSilverGame({100, 500, 1000});
    LevelTitleMap titles;
    LevelTitleEntry e;
    e.level = 4;
    std::strcpy(e.title, "\xD6\xD0\xBC\xB6\xCD\xE6\xBC\xD2\xB5\xDA\xCB\xC4\xBC\xB6\xB1\xF0");
    titles[4] = e;  // 16 bytes: cut to 14 to keep the terminator
    for (int32_t c = 0; c < 3; ++c) m_table.m_units[c] = 0;
    m_table.m_units[1] = 2;
    m_table.m_units[0] = -2;
    GameResultRecord r{};
    EXPECT_EQ(m_table.FinishGame(r, 0, 0, 0, titles), 1);
    EXPECT_EQ(m_table.m_players[0]->m_score, 100 - 2 * m_table.m_baseScore);
    EXPECT_EQ(m_table.m_players[0]->m_deposit, 98);
    EXPECT_EQ(m_table.m_players[1]->m_deposit, 502);
    EXPECT_EQ(r.levelAfter[2], 4);  // 100 points with unit 1
    EXPECT_EQ(m_table.m_players[2]->m_level, 4);
    EXPECT_EQ(std::string(r.levelTitle[2]),
              "\xD6\xD0\xBC\xB6\xCD\xE6\xBC\xD2\xB5\xDA\xCB\xC4\xBC\xB6");
    EXPECT_EQ(r.resultBase, 1);

    // Keeping the values: the players stay as they were and the result says so.
    m_table.m_players[0]->m_level = 3;
    const int32_t score = m_table.m_players[0]->m_score;
    GameResultRecord kept{};
    m_table.FinishGame(kept, 0, 0, 1, titles);
    EXPECT_EQ(m_table.m_players[0]->m_score, score);
    EXPECT_EQ(kept.scoreDelta[0], 0);
    EXPECT_EQ(kept.depositDelta[0], 0);
    EXPECT_EQ(kept.levelAfter[0], 3);
}

TEST_F(SettlementTest, BankerSideAndAbsentChairs) {
    SeatThree();
    ASSERT_EQ(StartWith({}), 1);
    m_table.m_players[2]->m_waitingFlag = 1;
    m_table.m_bankerChair = 0;
    struct Case {
        int32_t reason, chair, want;
    } cases[] = {{1, 0, 1}, {1, 1, 0}, {4, 1, 1}, {8, 0, 0}, {2, 1, 0}, {1, 9, 0}};
    for (const Case& c : cases) {
        m_table.m_endReason = c.reason;
        GameResultRecord r{};
        m_table.FillGameResult(r, 0, c.chair);
        EXPECT_EQ(r.bankerSide, c.want) << c.reason << " " << c.chair;
        EXPECT_EQ(r.absentMask, 0x4);
        EXPECT_EQ(r.endReason, c.reason);
    }
}

TEST_F(SettlementTest, AboveLimit) {
    StartSilverGame({1000, 1000, 1000});
    m_table.m_resultLimit = 100;
    GameResultRecord r = Result({-100, 100, 0});
    EXPECT_EQ(m_table.IsAboveLimit(r, 0), 0);  // the option is off
    m_table.m_tableOptions = TABLE_OPT_ABOVE_LIMIT;
    EXPECT_EQ(m_table.IsAboveLimit(r, 0), 1);
    r.depositDelta[1] = 99;
    EXPECT_EQ(m_table.IsAboveLimit(r, 0), 0);
}

TEST_F(SettlementTest, Escape) {
    Start s;
    s.escapePercent = 10;
    StartSilverGame({250, 1000, 1000}, s);
    m_table.m_baseDeposit = 100;
    int32_t fee = -1;
    EXPECT_EQ(m_table.CalcEscapePenalty(0, -3, fee), -250);
    EXPECT_EQ(fee, 25);
    m_table.m_escapeCap = 120;
    EXPECT_EQ(m_table.CalcEscapePenalty(1, -3, fee), -120);
    EXPECT_EQ(fee, 12);
    m_table.RemovePlayer(103, 1);
    fee = -1;
    EXPECT_EQ(m_table.CalcEscapePenalty(2, -3, fee), 0);  // nobody there
    EXPECT_EQ(m_table.CalcEscapePenalty(-1, -3, fee), 0);
}

TEST_F(SettlementTest, SplitsAmongTheOtherTeams) {
    m_table.ResetTeams();                            // three single-chair teams
    EXPECT_EQ(m_table.SplitAmongTeam(0, 0, 10), 0);  // the payer itself
    EXPECT_EQ(m_table.SplitAmongTeam(1, 0, 10), 5);
    EXPECT_EQ(m_table.SplitAmongTeam(2, 0, 10), 5);
    // The remainder goes to the chair after the payer in play order (PrevChair).
    EXPECT_EQ(m_table.SplitAmongTeam(2, 0, 11), 6);
    EXPECT_EQ(m_table.SplitAmongTeam(1, 0, 11), 5);
    EXPECT_EQ(m_table.SplitAmongTeam(0, 1, 11), 6);
    // Everybody on the payer's team: nobody to split among gives 0 instead of dividing by 0.
    for (int32_t c = 0; c < 3; ++c) m_table.m_teamOf[c] = 0;
    EXPECT_EQ(m_table.SplitAmongTeam(1, 0, 11), 0);
    EXPECT_EQ(m_table.SplitAmongTeam(1, 7, 11), 0);
}

TEST_F(SettlementTest, LeaverPaysHisPenaltyWithinHisDeposit) {
    // A game whose rules charge a leaver 300 silver and 40 points.
    struct PenaltyTable : ScoringTable {
        using ScoringTable::ScoringTable;
        int32_t GetChairExtra(int32_t, int32_t& extra, int32_t& scoreDelta,
                              int32_t& depositDelta) override {
            extra = 9;
            scoreDelta = -40;
            depositDelta = -300;
            return 1;
        }
    };
    PenaltyTable table(-1, 2, 1, 3, 0, 0, 3);
    for (int32_t c = 0; c < 3; ++c) {
        auto p = std::make_unique<CTablePlayer>();
        p->m_userId = 201 + c;
        p->m_chair = c;
        p->m_score = 100;
        p->m_deposit = 250;
        table.AddPlayer(std::move(p));
        table.m_userFlags[c] = 0x4;
    }
    int32_t fail = 0;
    ASSERT_EQ(table.StartGame(fail, 1, 0, 0, 0, 0, 0, SETTLE_FIXED_FEE, 10, 0, 0, 10, -1000, 1000,
                              1000, 1000, 0, 0, 0),
              1);
    LeaverRecord r{};
    EXPECT_EQ(table.SettleLeaver(nullptr, 0, 1, 0, {}), 0);
    EXPECT_EQ(table.SettleLeaver(&r, 0, 5, 0, {}), 0);
    ASSERT_EQ(table.SettleLeaver(&r, 0, 1, 0, {}), 1);
    EXPECT_EQ(r.userId, 202);
    EXPECT_EQ(r.extra, 9);
    EXPECT_EQ(r.depositDelta, -250);  // capped at the deposit; nothing left for the fee
    EXPECT_EQ(r.fee, 0);
    EXPECT_EQ(r.scoreDelta, -40);
    EXPECT_EQ(r.levelAfter, 3);  // 60 points
    EXPECT_EQ(table.m_players[1]->m_score, 60);
    EXPECT_EQ(table.m_players[1]->m_deposit, 0);
    EXPECT_EQ(table.m_players[1]->m_level, 3);
}

TEST_F(SettlementTest, PendingResultTakesTheHostsRecords) {
    StartSilverGame({1000, 1000, 1000});
    EXPECT_EQ(m_table.ApplyPendingResult(nullptr, 0, {}), 0);  // none kept

    GameResultRecord pending{};
    m_table.m_pendingResult.assign(GameResultRecord::kSize, 0);
    m_table.m_pendingResultSize = GameResultRecord::kSize;
    m_table.m_pendingResultBase = 5;
    plat::WriteRecord(pending, m_table.m_pendingResult.data(), GameResultRecord::kSize);

    std::vector<uint8_t> block(EndHead::kSize + 3 * ScoreRecord::kSize);
    EndHead head{};
    head.recordCount = 2;  // another table size: nothing changes
    plat::WriteRecord(head, block.data(), block.size());
    EXPECT_EQ(m_table.ApplyPendingResult(block.data(), block.size(), {}), 1);
    EXPECT_EQ(m_table.m_players[0]->m_score, 100);

    head.recordCount = 3;
    plat::WriteRecord(head, block.data(), block.size());
    for (int32_t c = 0; c < 3; ++c) {
        ScoreRecord s{};
        s.scoreBefore = 100;
        s.scoreDelta = 10 * (c - 1);
        s.depositBefore = 1000;
        s.depositDelta = -5 * (c - 1);
        plat::WriteRecord(s, block.data() + EndHead::kSize + size_t(c) * ScoreRecord::kSize,
                          ScoreRecord::kSize);
    }
    EXPECT_EQ(m_table.ApplyPendingResult(block.data(), block.size() - 1, {}), 1);  // too short
    EXPECT_EQ(m_table.m_players[0]->m_score, 100);
    EXPECT_EQ(m_table.ApplyPendingResult(block.data(), block.size(), {}), 1);
    EXPECT_EQ(m_table.m_players[0]->m_score, 90);
    EXPECT_EQ(m_table.m_players[2]->m_deposit, 995);
    plat::ReadRecord(pending, m_table.m_pendingResult.data(), GameResultRecord::kSize);
    EXPECT_EQ(pending.scoreDelta[2], 10);
    EXPECT_EQ(pending.levelAfter[2], 4);  // recomputed from 110 points
}

TEST_F(SettlementTest, LossReducedByChance) {
    int32_t chance = 0;
    int32_t percents[4] = {}, values[4] = {};
    EXPECT_EQ(m_table.GetLossBands(chance, percents, values, 4), 4);
    EXPECT_EQ(chance, 55);
    EXPECT_EQ(percents[1], 12);
    EXPECT_EQ(values[2], 100);
    struct Case {
        int32_t loss;
        std::vector<int32_t> rolls;  // the chance roll, then the band roll
        int32_t want;
    } cases[] = {
        {-3, {55, 83}, -2},                           // 10 per cent band, at least 1
        {-100, {0, 83}, -90},  {-100, {0, 84}, -50},  // 50 per cent band
        {-100, {0, 99}, 0},                           // 100 per cent band
        {-100, {56, 0}, -100},                        // the chance missed
        {5, {0, 0}, 5},                               // a win stays
    };
    for (const Case& c : cases) {
        ScriptedRand rand(c.rolls);
        EXPECT_EQ(m_table.AdjustLossByChance(c.loss), c.want) << c.loss;
    }
}

TEST_F(SettlementTest, FlaggedPlayersLossShrinksWhenTheTableSwitchesItOn) {
    SeatThree();
    ASSERT_EQ(StartWith({}), 1);
    m_table.m_players[0]->m_flags = 0x1;
    m_table.m_extra = 1;
    ScriptedRand rand({0, 99});  // every chance hits the 100 per cent band
    GameResultRecord r = Result({-3, 3, 0});
    EXPECT_EQ(r.scoreDelta[0], 0);
    EXPECT_EQ(m_table.m_lossForgiven[0], 3 * m_table.m_baseScore);
    uint32_t ids[TABLE_MAX_CHAIRS] = {};
    int32_t values[TABLE_MAX_CHAIRS] = {};
    EXPECT_EQ(m_table.GetSeatValues(ids, values), 1);
    EXPECT_EQ(ids[0], 101u);
    EXPECT_EQ(values[0], 3 * m_table.m_baseScore);
    EXPECT_EQ(ids[1], 0u);
}

TEST_F(SettlementTest, LeaverCuts) {
    m_table.m_fixedFee = 7;
    m_table.m_cutRate = 50;
    m_table.m_cutThreshold = 500;
    m_table.m_chairSnapshot[0][SNAPSHOT_DEPOSIT] = 1000;
    m_table.m_chairSnapshot[1][SNAPSHOT_DEPOSIT] = 3000;
    struct Case {
        int32_t mode, deposit, wantCut;
    } cases[] = {
        {SETTLE_FIXED_CUT, 5, 5},      {SETTLE_FIXED_CUT, 500, 7},
        {SETTLE_CUT_SMALLEST, 3, 3},   {SETTLE_CUT_SMALLEST, 3000, 5},  // from the smallest
        {SETTLE_CUT_EACH, 3000, 15},   {SETTLE_CUT_EACH, 400, 0},       // below the threshold
        {SETTLE_SERVICE_FEE, 3000, 0},
    };
    for (const Case& c : cases) {
        m_table.m_settleMode = c.mode;
        int32_t remaining = -1, delta = 0, fee = 1;
        EXPECT_EQ(m_table.CalcLeaverCut(c.deposit, remaining, delta, fee), c.wantCut) << c.mode;
        EXPECT_EQ(fee, 1 + c.wantCut);
        EXPECT_EQ(remaining, c.deposit - c.wantCut);
    }
    m_table.m_chairSnapshot[0][SNAPSHOT_DEPOSIT] = 499;  // the smallest is below the threshold
    m_table.m_settleMode = SETTLE_CUT_SMALLEST;
    int32_t remaining = 0, delta = 0, fee = 0;
    EXPECT_EQ(m_table.CalcLeaverCut(3000, remaining, delta, fee), 0);
}

TEST_F(SettlementTest, SnapshotTablesChargeFromTheSnapshot) {
    m_table.m_seatFlags[0] = 0x1000;  // the table works from the snapshot taken at the start
    m_table.m_seatFlags[1] = 0x2;     // and does not wait for ready marks
    Start s;
    s.settleMode = SETTLE_FIXED_FEE;
    s.fixedFee = 10;
    StartSilverGame({1000, 1000, 1000}, s);
    m_table.m_players[0]->m_deposit = 0;  // changed since the start: the snapshot still counts
    m_table.RemovePlayer(103, 1);         // gone, but in the snapshot: still pays
    int32_t deltas[TABLE_MAX_CHAIRS] = {0, 0, 0};
    int32_t fees[TABLE_MAX_CHAIRS] = {};
    EXPECT_EQ(m_table.CalcServiceFee(deltas, fees), 30);
    EXPECT_EQ(fees[0], 10);
    EXPECT_EQ(fees[2], 10);
    GameResultRecord r{};
    m_table.FillResultChairValues(r, 0);
    EXPECT_EQ(r.depositBefore[0], 1000);
    EXPECT_EQ(r.scoreBefore[2], 100);
}

}  // namespace

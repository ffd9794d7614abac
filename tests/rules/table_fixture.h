// A three-chair table on the fake clock with players seated by the test, and a scripted
// generator, for the start, settlement and record tests.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/clock.h"
#include "rules/game_table.h"
#include "tests/rules/scripted_rand.h"

// A table whose pauses are allowed and whose game scores every chair by units set by the test.
class ScoringTable : public CGameTable {
public:
    using CGameTable::CGameTable;
    int32_t CanPause() override { return m_pausable; }
    int32_t CalcResultScores(GameResultRecord& result, int32_t, int32_t* scoreDelta,
                             int32_t* depositDelta) override {
        for (int32_t c = 0; c < m_chairCount; ++c) {
            result.units[c] = m_units[c];
            scoreDelta[c] = m_units[c] * m_baseScore;
            depositDelta[c] = m_units[c] * m_baseDeposit;
        }
        return 0;
    }
    int32_t HasExtraResult() override { return m_extra; }
    int32_t m_pausable = 1;
    int32_t m_extra = 0;
    int32_t m_units[TABLE_MAX_CHAIRS] = {};
};

class TableFixture : public ::testing::Test {
protected:
    void SetUp() override { m_clock.Install(); }

    CTablePlayer* Seat(uint32_t id, int32_t chair, int32_t score = 0, int32_t deposit = 0) {
        auto p = std::make_unique<CTablePlayer>();
        p->m_userId = id;
        p->m_chair = chair;
        p->m_score = score;
        p->m_deposit = deposit;
        CTablePlayer* raw = p.get();
        EXPECT_GT(m_table.AddPlayer(std::move(p)), 0);
        return raw;
    }
    void SeatThree(int32_t score = 100, int32_t deposit = 1000) {
        for (int32_t c = 0; c < 3; ++c) Seat(101 + c, c, score, deposit);
    }
    // Starts a game with generous limits; the arguments that matter to a test go in here.
    struct Start {
        int32_t startBase = 0, minDeposit = 0, feeRate = 0, escapeCap = 0, escapePercent = 0;
        int32_t resultLimit = 0, settleMode = 0, fixedFee = 0, baseCap = 0, playTimeCap = 0;
        int32_t scoreBase = 10, minScore = -1000000, maxScore = 1000000, playerBouts = 1000;
        int32_t tableGames = 1000, readyRequired = 0, cutRate = 0, cutThreshold = 0;
    };
    int32_t StartWith(const Start& s, int32_t* failChair = nullptr) {
        int32_t fail = -7;
        const int32_t r = m_table.StartGame(
            fail, s.startBase, s.minDeposit, s.feeRate, s.escapeCap, s.escapePercent, s.resultLimit,
            s.settleMode, s.fixedFee, s.baseCap, s.playTimeCap, s.scoreBase, s.minScore, s.maxScore,
            s.playerBouts, s.tableGames, s.readyRequired, s.cutRate, s.cutThreshold);
        if (failChair) *failChair = fail;
        return r;
    }

    plat::FakeClock m_clock{5000};
    ScoringTable m_table{-1, 2, 1, 3, 0, 0, 3};
};

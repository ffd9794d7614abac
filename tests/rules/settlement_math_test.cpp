// Settlement arithmetic: shortfall sharing, service fee, fixed fee, cuts, escapes and splits.
#include <gtest/gtest.h>

#include <array>

#include "rules/settlement_math.h"

namespace {

using Three = std::array<int32_t, 3>;

Three Settle(Three caps, Three deltas, int32_t* sum = nullptr) {
    const int32_t s = settlement::SettleShortfall(caps.data(), deltas.data(), 3);
    if (sum) *sum = s;
    return deltas;
}

TEST(SettlementMath, ShortfallIsTakenBackFromWinnersInProportion) {
    // Deposits 100, 500, 1000 without own caps: everybody's cap is the smallest deposit, 100.
    int32_t sum = 0;
    EXPECT_EQ(Settle({100, 100, 100}, {-300, 200, 100}, &sum), (Three{-100, 66, 33}));
    EXPECT_EQ(sum, -1);  // ceil(133.3) = 134 and ceil(66.7) = 67 were taken back
    // Deposits 300, 50, 1000: shared cap 50, then each chair's own deposit.
    EXPECT_EQ(Settle({50, 50, 50}, {-200, -100, 300}), (Three{-50, -50, 100}));
    EXPECT_EQ(Settle({300, 50, 1000}, {-200, -100, 300}), (Three{-200, -50, 250}));
}

TEST(SettlementMath, ShortfallEdgeCases) {
    // A winner whose win is smaller than its share ends at 0, never below.
    EXPECT_EQ(Settle({0, 0, 0}, {-100, 1, 2}), (Three{0, 0, 0}));  // 34 and 67 asked back
    EXPECT_EQ(Settle({10, 10, 10}, {-100, 10, 90}), (Three{-10, 1, 9}));
    // No winner: losses are capped and nothing is taken back.
    EXPECT_EQ(Settle({40, 40, 40}, {-100, -10, 0}), (Three{-40, -10, 0}));
    // Large amounts do not overflow on the way.
    EXPECT_EQ(Settle({1, 1, 1}, {-2000000000, 1000000000, 1000000000}), (Three{-1, 0, 0}));
}

TEST(SettlementMath, ServiceFeeTable) {
    struct Case {
        int32_t win, rate, want;
    } cases[] = {
        {0, 1, 0},
        {100, 1, 0},
        {101, 1, 1},
        {5000, 1, 50},
        {10000, 1, 100},
        {10001, 1, 100},
        {30000, 1, 600},
        {100001, 1, 5000},
        {250000, 1, 12500},
        {100000, 2, 5000},
        {9999, 3, 297},
        {-500, 1, 0},
        {2147483647, 9, 107374180},  // 5 per hundred of 21474836 hundreds
    };
    for (const Case& c : cases)
        EXPECT_EQ(settlement::ServiceFee(c.win, c.rate, 5), c.want) << c.win << " x" << c.rate;
}

TEST(SettlementMath, FixedFeeLackedIsCollectedFromWinnersInChairOrder) {
    Three deposits{0, 1000, 1000};
    Three deltas{4, 50, 100};
    Three fees{0, 0, 0};
    const bool pays[3] = {true, false, false};
    // The payer has 4 of the 10; the first winner gives the other 6.
    EXPECT_EQ(settlement::CollectFixedFee(deposits.data(), pays, deltas.data(), fees.data(), 3, 10),
              10);
    EXPECT_EQ(deltas, (Three{0, 44, 100}));
    EXPECT_EQ(fees, (Three{4, 6, 0}));

    // Everybody pays out of delta + deposit; a player with nothing left pays nothing (never a
    // negative fee), and only the chairs still winning cover his part, as far as their wins go.
    deposits = {0, 100, 100};
    deltas = {-50, 12, 3};
    fees = {0, 0, 0};
    const bool all[3] = {true, true, true};
    EXPECT_EQ(settlement::CollectFixedFee(deposits.data(), all, deltas.data(), fees.data(), 3, 10),
              10 + 10 + 2);
    EXPECT_EQ(fees, (Three{0, 12, 10}));
    EXPECT_EQ(deltas, (Three{-50, 0, -7}));
}

TEST(SettlementMath, CutsAndNoStake) {
    EXPECT_EQ(settlement::CutOf(1000, 50), 5);
    EXPECT_EQ(settlement::CutOf(3000, 50), 15);
    EXPECT_EQ(settlement::CutOf(1, 50), 1);       // a started unit is cut whole
    EXPECT_EQ(settlement::CutOf(10, 20000), 10);  // never more than the amount
    EXPECT_EQ(settlement::CutOf(0, 50), 0);
    EXPECT_EQ(settlement::CutOf(2147483647, 10000), 2147483647);

    Three deltas{-100, 99, 0};
    Three fees{0, 1, 0};
    EXPECT_EQ(settlement::ZeroIfNoStake(deltas.data(), fees.data(), 3, 1), 1);  // 1 - 1 = 0
    EXPECT_EQ(deltas, (Three{-100, 99, 0}));
    EXPECT_EQ(settlement::ZeroIfNoStake(deltas.data(), fees.data(), 3, 2), 0);  // creates 1
    EXPECT_EQ(deltas, (Three{0, 0, 0}));
    EXPECT_EQ(fees, (Three{0, 0, 0}));
}

TEST(SettlementMath, EscapePenalty) {
    struct Case {
        int32_t base, units, deposit, cap, percent, want, wantFee;
    } cases[] = {
        {100, -3, 250, 0, 10, -250, 25},  // no more than the deposit
        {100, -3, 1000, 0, 10, -300, 30}, {100, -3, 1000, 120, 10, -120, 12},  // capped
        {100, -1, 1000, 0, 15, -100, 15}, {7, -1, 1000, 0, 10, -7, 0},  // fee truncated toward zero
        {100, 0, 1000, 0, 10, 0, 0},
    };
    for (const Case& c : cases) {
        int32_t fee = -99;
        EXPECT_EQ(settlement::EscapePenalty(c.base, c.units, c.deposit, c.cap, c.percent, &fee),
                  c.want);
        EXPECT_EQ(fee, c.wantFee);
    }
}

TEST(SettlementMath, SplitsAndLeaverClamps) {
    EXPECT_EQ(settlement::SplitShare(10, 2, false), 5);
    EXPECT_EQ(settlement::SplitShare(10, 2, true), 5);
    EXPECT_EQ(settlement::SplitShare(11, 2, true), 6);
    EXPECT_EQ(settlement::SplitShare(11, 2, false), 5);
    EXPECT_EQ(settlement::SplitShare(11, 0, true), 0);  // nobody to split among
    EXPECT_EQ(settlement::SplitShare(-11, 2, true), -6);

    int32_t delta = -300;
    EXPECT_EQ(settlement::ClampLoss(250, &delta), 0);
    EXPECT_EQ(delta, -250);
    EXPECT_EQ(settlement::ClampLoss(250, &delta), 1);
    int32_t fee = 25;
    EXPECT_EQ(settlement::ZeroIfNonPositive(&delta, &fee), 1);
    delta = 10;
    EXPECT_EQ(settlement::ZeroIfNonPositive(&delta, &fee), 0);
    EXPECT_EQ(delta, 0);
    EXPECT_EQ(fee, 0);
}

}  // namespace

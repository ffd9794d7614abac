// The arithmetic of settling a game in silver, free of any table: loss caps with the shortfall
// taken back from the winners, the service fee, fixed fees, cuts, the no-stake check, escape
// penalties and team splits. The table's settlement operations call these with its settings.
// Every ceiling is taken in double precision in the order the rules give it, because the
// amounts players see depend on that rounding.
#pragma once
#include <cstdint>

namespace settlement {

// The smallest value above 0 among the n values; 0 when there is none.
int32_t SmallestPositive(const int32_t* values, int n);

// a + b held to the 32-bit range instead of overflowing.
int32_t AddClamped(int32_t a, int32_t b);

// Sum of n values (wrapping like the 32-bit words they are).
int32_t Sum(const int32_t* values, int n);

// Caps every loss at the chair's cap (what it can pay) and takes each shortfall back from the
// chairs that started with a win: each gives ceil(shortfall / winSum * its starting win) and never
// ends below 0. Chairs are handled in order 0..n-1. Returns the sum of the settled deltas.
int32_t SettleShortfall(const int32_t* caps, int32_t* deltas, int n);

// The service fee of one win b in hundredths: 0 up to 100; feeRate per hundred up to 10000;
// ceil(b * 0.00005) * feeRate per hundred up to 100000; 5 * feeRate per hundred above; never
// more than capPerHundred per hundred.
int32_t ServiceFee(int32_t win, int32_t feeRate, int32_t capPerHundred);

// ceil(amount * ratePerTenThousand * 0.0001), never more than amount nor below 0.
int32_t CutOf(int32_t amount, int32_t ratePerTenThousand);

// The fixed fee of every paying chair: a chair pays what it has of delta + deposit up to fee
// (never below 0); what it lacked is collected afterwards from the chairs with a positive delta,
// in chair order, each giving at most its delta. Payments leave deltas and go into fees.
// Returns the total taken.
int32_t CollectFixedFee(const int32_t* deposits, const bool* pays, int32_t* deltas, int32_t* fees,
                        int n, int32_t fee);

// A game whose deposit changes plus the total taken create no silver keeps them (1); any other
// game is settled with every delta and fee at 0 (0).
int ZeroIfNoStake(int32_t* deltas, int32_t* fees, int n, int32_t total);

// The penalty of a player who escapes with `units` (negative for a loss): baseDeposit * units,
// no more than the deposit, no more than escapeCap when one is set; the fee is escapeFeePercent
// of the penalty, truncated toward zero.
int32_t EscapePenalty(int32_t baseDeposit, int32_t units, int32_t deposit, int32_t escapeCap,
                      int32_t escapeFeePercent, int32_t* fee);

// A receiver's share of amount split among `receivers` chairs; the one that takes the remainder
// gets it on top. Nobody to split among gives 0.
int32_t SplitShare(int32_t amount, int32_t receivers, bool takesRemainder);

// A leaver's loss capped at the deposit: 0 when it had to be capped, else 1.
int ClampLoss(int32_t deposit, int32_t* delta);

// A leaver's change that would create silver (delta + fee above 0) becomes 0 with its fee (0);
// else 1.
int ZeroIfNonPositive(int32_t* delta, int32_t* fee);

}  // namespace settlement

// Settlement arithmetic. Intermediate products are taken in 64 bits or doubles so that large
// deposits cannot overflow a 32-bit word before the caps bring them back into range.
#include "rules/settlement_math.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace settlement {
namespace {

// Turns the raw wins and losses of one game into amounts the chairs can bear, working in place on
// arrays the caller owns. Nothing is remembered between calls, so a fee taken by CollectFixedFee
// changes the deltas that a later ZeroIfNoStake adds up. Narrow brings wide results back by
// stopping at the int32_t limits, while Sum wraps.
int32_t Narrow(int64_t v) {
    return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                       std::numeric_limits<int32_t>::max()));
}

}  // namespace

int32_t AddClamped(int32_t a, int32_t b) {
    return Narrow(int64_t(a) + b);
}

int32_t SmallestPositive(const int32_t* values, int n) {
    int32_t m = 0;
    for (int i = 0; i < n; ++i)
        if (values[i] > 0 && (m == 0 || values[i] < m)) m = values[i];
    return m;
}

int32_t Sum(const int32_t* values, int n) {
    // Unsigned because signed overflow is undefined in C++.
    uint32_t s = 0;
    for (int i = 0; i < n; ++i) s += uint32_t(values[i]);
    return int32_t(s);
}

int32_t SettleShortfall(const int32_t* caps, int32_t* deltas, int n) {
    if (n <= 0) return 0;
    int64_t winSum = 0;
    // The wins as they stood before any capping: deltas shrink as losers are handled, yet each
    // later shortfall is still shared out by these weights and the fixed winSum.
    std::vector<double> start(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        if (deltas[i] > 0) winSum += deltas[i];
        start[size_t(i)] = double(deltas[i]);
    }
    for (int i = 0; i < n; ++i) {
        const int64_t cap = caps[i];
        if (deltas[i] >= 0 || int64_t(deltas[i]) + cap >= 0) continue;
        const double shortfall = double(-(int64_t(deltas[i]) + cap));
        deltas[i] = Narrow(-cap);
        if (winSum == 0) continue;  // nobody won: the loss is only capped
        for (int j = 0; j < n; ++j) {
            if (start[size_t(j)] <= 0) continue;
            // Caps 100, 500, 500 and deltas -300, 200, 100 give a shortfall of 200 and a winSum of
            // 300: the winners return ceil(133.3) = 134 and ceil(66.7) = 67, leaving -100, 66, 33.
            // Rounding up makes the sum -1, not 0.
            const double back = std::ceil(shortfall / double(winSum) * start[size_t(j)]);
            const double left = double(deltas[j]) - back;
            deltas[j] = left < 0 ? 0 : Narrow(int64_t(left));
        }
    }
    return Sum(deltas, n);
}

int32_t ServiceFee(int32_t win, int32_t feeRate, int32_t capPerHundred) {
    if (win <= 100) return 0;
    // Whole hundreds only, so 250 counts as 2. A win of 30000 has h = 300 and a factor of
    // ceil(1.5) = 2, giving 600 * feeRate before the cap.
    const int64_t h = win / 100;
    int64_t fee;
    if (win <= 10000)
        fee = int64_t(feeRate) * h;
    else if (win <= 100000)
        fee = int64_t(std::ceil(double(win) * 0.00005)) * feeRate * h;
    else
        fee = 5 * int64_t(feeRate) * h;
    return Narrow(std::min(fee, int64_t(capPerHundred) * h));
}

int32_t CutOf(int32_t amount, int32_t ratePerTenThousand) {
    if (amount <= 0) return 0;
    const double c = std::ceil(double(amount) * double(ratePerTenThousand) * 0.0001);
    if (c <= 0) return 0;
    // Compared as doubles before the cast, so the converted value is below amount and fits.
    return c >= double(amount) ? amount : int32_t(c);
}

int32_t CollectFixedFee(const int32_t* deposits, const bool* pays, int32_t* deltas, int32_t* fees,
                        int n, int32_t fee) {
    int64_t total = 0;
    int64_t lacking = 0;
    for (int i = 0; i < n; ++i) {
        if (!pays[i]) continue;
        const int64_t has = std::max<int64_t>(int64_t(deltas[i]) + deposits[i], 0);
        const int64_t paid = std::min<int64_t>(has, fee);
        deltas[i] = Narrow(deltas[i] - paid);
        fees[i] = Narrow(fees[i] + paid);
        total += paid;
        lacking += fee - paid;
    }
    // With fee 10, deposits 3 and 100 and deltas 0 and 20, the first pass takes 3 and 10 and lacks
    // 7; chair 1 then gives 7 more, leaving deltas -3 and 3. Winners exempt from the fee are drawn
    // on too, and what nobody can cover stays out of total.
    for (int i = 0; i < n && lacking > 0; ++i) {
        if (deltas[i] <= 0) continue;
        const int64_t give = std::min<int64_t>(deltas[i], lacking);
        deltas[i] = Narrow(deltas[i] - give);
        fees[i] = Narrow(fees[i] + give);
        total += give;
        lacking -= give;
    }
    return Narrow(total);
}

int ZeroIfNoStake(int32_t* deltas, int32_t* fees, int n, int32_t total) {
    int64_t sum = total;
    for (int i = 0; i < n; ++i) sum += deltas[i];
    if (sum <= 0) return 1;
    for (int i = 0; i < n; ++i) deltas[i] = fees[i] = 0;
    return 0;
}

int32_t EscapePenalty(int32_t baseDeposit, int32_t units, int32_t deposit, int32_t escapeCap,
                      int32_t escapeFeePercent, int32_t* fee) {
    int64_t amount = int64_t(baseDeposit) * units;
    // A loss is negative: base 100 and -3 units give -300, a deposit of 250 makes it -250, a cap
    // of 200 makes it -200. Dividing by -100 then turns 5 percent into a fee of +10.
    if (deposit < -amount) amount = -int64_t(deposit);
    if (escapeCap != 0 && -amount > escapeCap) amount = -int64_t(escapeCap);
    if (fee) *fee = Narrow(int64_t(escapeFeePercent) * amount / -100);
    return Narrow(amount);
}

int32_t SplitShare(int32_t amount, int32_t receivers, bool takesRemainder) {
    if (receivers <= 0) return 0;
    // Division truncates toward zero and % keeps the sign, so -10 among 3 gives -3, -3 and, with
    // the remainder, -4.
    int32_t share = amount / receivers;
    if (takesRemainder) share += amount % receivers;
    return share;
}

int ClampLoss(int32_t deposit, int32_t* delta) {
    if (int64_t(deposit) + *delta < 0) {
        *delta = Narrow(-int64_t(deposit));
        return 0;
    }
    return 1;
}

int ZeroIfNonPositive(int32_t* delta, int32_t* fee) {
    if (int64_t(*delta) + *fee <= 0) return 1;
    *delta = *fee = 0;
    return 0;
}

}  // namespace settlement

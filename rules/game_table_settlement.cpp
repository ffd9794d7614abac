// The table's settlement: the result of a game, deposits with caps and shortfall sharing, fees
// and cuts, levels and titles, pending results, escapes, team splits, leavers and the chance
// reduction of a flagged player's loss.
#include <algorithm>
#include <cstring>

#include "platform/clock.h"
#include "rules/crt_random.h"
#include "rules/game_table.h"
#include "rules/settlement_math.h"

namespace {

// Works out what each chair wins or loses when a game ends and writes it to the players.
// FinishGame drives a normal end: FillGameResult builds the record from the values before the
// game, the deltas and the fees, then either the players take the new values or the record's
// deltas are cleared. ApplyPendingResult replays a stored record with numbers from a host block,
// and SettleLeaver does the same arithmetic for one departing chair. The settle mode decides
// whether money is taken from deposits before the losses are limited or from the deltas
// afterwards. Fee helpers add to their output, so fee fields must start at zero.
bool IsCutMode(int32_t mode) {
    return mode == SETTLE_FIXED_CUT || mode == SETTLE_CUT_SMALLEST || mode == SETTLE_CUT_EACH;
}

}  // namespace

// The order matters: values before the game come first, because the later steps settle against
// depositBefore and derive levels from scoreBefore. Players are not changed here; that is left to
// ApplyResultToPlayers. In this method b serves as the chair that IsBankerSide tests.
int32_t CGameTable::FillGameResult(GameResultRecord& result, int32_t a, int32_t b) {
    result.endReason = m_endReason;
    result.chairCount = m_chairCount;
    result.gameCount = m_gameCount;
    result.bankerChair = m_bankerChair;
    std::memcpy(result.teams, m_teamOf, sizeof(result.teams));
    result.baseScore = m_baseScore;
    result.baseDeposit = m_baseDeposit;

    FillResultChairValues(result, a);
    FillResultExtra(result, a, b, result.units);
    result.bankerSide = IsBankerSide(result, a, b);
    CalcResultScores(result, a, result.scoreDelta, result.depositDelta);
    ApplyExtraResult(result, a, result.scoreDelta, result.depositDelta);

    // Deposits are settled only when m_allFlag4 is set and the base deposit is not zero.
    // ApplyResultToPlayers repeats this test before it writes deposits, so the two conditions must
    // stay the same.
    if (m_allFlag4 && m_baseDeposit != 0) {
        int32_t total;
        if (IsCutMode(m_settleMode)) {
            // In the cut modes the cut leaves the deposits first, and losses are then limited by
            // what remains. The fee is subtracted from the deltas last, so each delta covers both
            // game and cut: a deposit of 1000 with a cut of 50 leaves 950 to lose, and losing all
            // of it gives -950 - 50 = -1000.
            int32_t remaining[TABLE_MAX_CHAIRS] = {};
            total =
                CalcSettlementCut(result.depositBefore, remaining, result.depositDelta, result.fee);
            SettleDeposits(remaining, result.depositDelta);
            for (int32_t c = 0; c < m_chairCount; ++c) result.depositDelta[c] -= result.fee[c];
        } else {
            // In the other modes the deltas are settled against the full deposits first, so the
            // fee is worked out from amounts already limited.
            SettleDeposits(result.depositBefore, result.depositDelta);
            total = CalcServiceFee(result.depositDelta, result.fee);
        }
        ZeroIfNoStake(result.depositDelta, result.fee, total);
    }

    // Needs the final scoreDelta, so it has to stay behind ApplyExtraResult, which may have made a
    // loss smaller.
    CalcLevels(result.scoreBefore, result.scoreDelta, result.levelAfter);
    result.flags |= GetEndFlags(result, a);
    result.flags |= GetExtraEndFlags(result, a);
    MarkAbsentChairs(result, a);
    return 1;
}

int32_t CGameTable::FillResultChairValues(GameResultRecord& result, int32_t) {
    // The source is chosen once for the whole table: a single flagged chair makes all chairs read
    // the snapshot. Without the snapshot, an empty chair keeps whatever the record already held.
    const bool fromSnapshot = AnyChairFlag1000();
    for (int32_t c = 0; c < m_chairCount; ++c) {
        if (fromSnapshot) {
            result.scoreBefore[c] = m_chairSnapshot[c][SNAPSHOT_SCORE];
            result.depositBefore[c] = m_chairSnapshot[c][SNAPSHOT_DEPOSIT];
        } else if (m_players[c]) {
            result.scoreBefore[c] = m_players[c]->m_score;
            result.depositBefore[c] = m_players[c]->m_deposit;
        }
    }
    return 1;
}

// The answer depends on how the game ended. With END_REASON_SHED the chair must share the banker's
// team; with either normal reason it must be on another team. The shed bit is tested first and
// wins if both are set. An invalid chair or banker, or another end reason, gives 0.
int32_t CGameTable::IsBankerSide(GameResultRecord& result, int32_t, int32_t chair) {
    const int32_t banker = result.bankerChair;
    if (!IsValidChair(chair) || !IsValidChair(banker)) return 0;
    if (result.endReason & END_REASON_SHED) return result.teams[chair] == result.teams[banker];
    if (result.endReason & (END_REASON_NORMAL | END_REASON_NORMAL_FLAGGED))
        return result.teams[chair] != result.teams[banker];
    return 0;
}

int32_t CGameTable::ApplyExtraResult(GameResultRecord& result, int32_t a, int32_t* scoreDelta,
                                     int32_t*) {
    // Just the score deltas are handed on, so the chance reduction leaves the deposit deltas as
    // they were.
    if (HasExtraResult()) AdjustNegativeDeltas(result, a, scoreDelta);
    return 0;
}

int32_t CGameTable::SumChairValues(const int32_t* values) {
    return settlement::Sum(values, m_chairCount);
}

// Builds one cap per chair, then lets SettleShortfall rework the deltas in place. With
// TABLE_OPT_OWN_DEPOSIT_CAP a chair's cap is its own deposit; otherwise all chairs share one.
// Deposits of 300, 500 and 800 give caps of 300, 500 and 800 with the option, and a single common
// figure without it.
int32_t CGameTable::SettleDeposits(const int32_t* deposits, int32_t* deltas) {
    int32_t caps[TABLE_MAX_CHAIRS] = {};
    const int32_t shared = settlement::SmallestPositive(deposits, m_chairCount);
    const bool own = (m_tableOptions & TABLE_OPT_OWN_DEPOSIT_CAP) != 0;
    for (int32_t c = 0; c < m_chairCount; ++c) caps[c] = own ? deposits[c] : shared;
    return settlement::SettleShortfall(caps, deltas, m_chairCount);
}

// Moves the fee out of the deltas and into fees, and returns the table's total. SETTLE_SERVICE_FEE
// charges winners alone, SETTLE_FIXED_FEE hands the work to CollectFixedFee, and other modes
// return 0 with both arrays unchanged.
int32_t CGameTable::CalcServiceFee(int32_t* deltas, int32_t* fees) {
    if (m_settleMode == SETTLE_SERVICE_FEE) {
        // The sum is kept in 64 bits while adding and narrowed once at the end.
        int64_t total = 0;
        for (int32_t c = 0; c < m_chairCount; ++c) {
            if (deltas[c] <= 0) continue;
            const int32_t fee = settlement::ServiceFee(deltas[c], m_feeRate, GetFeeCap());
            deltas[c] -= fee;
            fees[c] += fee;
            total += fee;
        }
        return int32_t(total);
    }
    if (m_settleMode == SETTLE_FIXED_FEE) {
        // Who pays and out of what: the seated players' deposits, or the snapshot when the table
        // works from one.
        int32_t deposits[TABLE_MAX_CHAIRS] = {};
        bool pays[TABLE_MAX_CHAIRS] = {};
        // Uses the same source test as FillResultChairValues, so the fee is judged on the same
        // kind of deposit as the record's. A snapshot chair pays if it has a user id above zero; a
        // live chair pays if it is occupied and not waiting.
        const bool fromSnapshot = AnyChairFlag1000();
        for (int32_t c = 0; c < m_chairCount; ++c) {
            if (fromSnapshot) {
                pays[c] = m_chairSnapshot[c][SNAPSHOT_USER_ID] > 0;
                deposits[c] = m_chairSnapshot[c][SNAPSHOT_DEPOSIT];
            } else if (m_players[c] && m_players[c]->m_waitingFlag == 0) {
                pays[c] = true;
                deposits[c] = m_players[c]->m_deposit;
            }
        }
        return settlement::CollectFixedFee(deposits, pays, deltas, fees, m_chairCount, m_fixedFee);
    }
    return 0;
}

int32_t CGameTable::CalcSettlementCut(const int32_t* deposits, int32_t* remaining, int32_t*,
                                      int32_t* fees) {
    // Copied before the mode is looked at, so the early returns still leave remaining equal to the
    // full deposits, which SettleDeposits uses next.
    std::memcpy(remaining, deposits, sizeof(int32_t) * size_t(m_chairCount));
    int32_t cuts[TABLE_MAX_CHAIRS] = {};
    switch (m_settleMode) {
        case SETTLE_FIXED_CUT:
            // The cut never exceeds the deposit and never goes below zero: with a fixed fee of 50,
            // a deposit of 30 is cut by 30 and a deposit of 200 by 50.
            for (int32_t c = 0; c < m_chairCount; ++c)
                cuts[c] = std::max(0, std::min(m_fixedFee, deposits[c]));
            break;
        case SETTLE_CUT_SMALLEST: {
            // One figure, derived from a single deposit, is used for the whole table. If that
            // deposit is under the threshold nobody is cut, however much the others hold.
            const int32_t m = settlement::SmallestPositive(deposits, m_chairCount);
            if (m < m_cutThreshold) return 0;
            const int32_t cut = settlement::CutOf(m, m_cutRate);
            const bool fromSnapshot = AnyChairFlag1000();
            for (int32_t c = 0; c < m_chairCount; ++c) {
                // When the table works from the snapshot, chairs without a user or a positive
                // deposit there are passed over.
                if (fromSnapshot && (m_chairSnapshot[c][SNAPSHOT_USER_ID] <= 0 ||
                                     m_chairSnapshot[c][SNAPSHOT_DEPOSIT] <= 0))
                    continue;
                cuts[c] = std::max(0, std::min(cut, deposits[c]));
            }
            break;
        }
        case SETTLE_CUT_EACH:
            // Here each chair is judged alone: its own deposit must reach the threshold, and the
            // rate applies to that deposit. A deposit equal to the threshold is cut.
            for (int32_t c = 0; c < m_chairCount; ++c)
                if (deposits[c] >= m_cutThreshold)
                    cuts[c] = settlement::CutOf(deposits[c], m_cutRate);
            break;
        default:
            return 0;
    }
    int64_t total = 0;
    for (int32_t c = 0; c < m_chairCount; ++c) {
        fees[c] += cuts[c];
        remaining[c] -= cuts[c];
        total += cuts[c];
    }
    return int32_t(total);
}

int32_t CGameTable::ZeroIfNoStake(int32_t* deltas, int32_t* fees, int32_t total) {
    return settlement::ZeroIfNoStake(deltas, fees, m_chairCount, total);
}

int32_t CGameTable::CalcLevels(const int32_t* values, const int32_t* deltas, int32_t* out) {
    for (int32_t c = 0; c < m_chairCount; ++c)
        out[c] = GetLevelOfValue(settlement::AddClamped(values[c], deltas[c]), m_levelUnit);
    return 1;
}

// Titles are filled after the keepValues branch because both they and the branch depend on
// levelAfter: with keepValues it is reset to the player's current level, and the title must match
// that. Calling this with keepValues set leaves score, level and deposit of the players as they
// were.
int32_t CGameTable::FinishGame(GameResultRecord& result, int32_t a, int32_t b, int32_t keepValues,
                               const LevelTitleMap& titleMap) {
    FillGameResult(result, a, b);
    if (keepValues)
        ResetPlayerResultFields(result, a);
    else
        ApplyResultToPlayers(result, a);
    FillLevelTitles(result, a, titleMap);
    SetResultBase(result, a, b);
    return 1;
}

// Writes the value before the game plus the delta, not the player's current value plus the delta,
// so applying the same record twice gives the same score and deposit. Empty and waiting chairs are
// skipped, and a deposit is held at zero or more.
int32_t CGameTable::ApplyResultToPlayers(GameResultRecord& result, int32_t) {
    const bool deposits = m_allFlag4 && m_baseDeposit != 0;
    for (int32_t c = 0; c < m_chairCount; ++c) {
        CTablePlayer* p = m_players[c];
        if (!p || p->m_waitingFlag != 0) continue;
        p->m_score = settlement::AddClamped(result.scoreBefore[c], result.scoreDelta[c]);
        p->m_level = result.levelAfter[c];
        if (deposits)
            p->m_deposit = std::max(
                0, settlement::AddClamped(result.depositBefore[c], result.depositDelta[c]));
    }
    return 1;
}

// Makes the record say that nothing changed: deltas become zero and the level is the one the
// player already has. Empty chairs are left alone.
int32_t CGameTable::ResetPlayerResultFields(GameResultRecord& result, int32_t) {
    for (int32_t c = 0; c < m_chairCount; ++c) {
        if (!m_players[c]) continue;
        result.scoreDelta[c] = result.depositDelta[c] = 0;
        result.levelAfter[c] = m_players[c]->m_level;
    }
    return 1;
}

int32_t CGameTable::FillLevelTitles(GameResultRecord& result, int32_t,
                                    const LevelTitleMap& titleMap) {
    // A table with any such flagged chair gets no titles; the title fields keep their contents and
    // the return is 0.
    if (AnyChairFlag1()) return 0;
    for (int32_t c = 0; c < m_chairCount; ++c)
        CopyLevelTitle(titleMap, result.levelAfter[c], result.levelTitle[c],
                       sizeof(result.levelTitle[c]));
    return 1;
}

int32_t CGameTable::SetResultBase(GameResultRecord& result, int32_t, int32_t) {
    return result.resultBase = CalcBaseDeposit(m_startBase);
}

// Rebuilds the mask from zero with one bit per chair. If chairs 1 and 3 are empty or waiting, the
// result is 2 + 8 = 10.
int32_t CGameTable::MarkAbsentChairs(GameResultRecord& result, int32_t) {
    result.absentMask = 0;
    for (int32_t c = 0; c < m_chairCount; ++c)
        if (!m_players[c] || m_players[c]->m_waitingFlag != 0) result.absentMask |= 1 << c;
    return result.absentMask;
}

// A limit of zero means no limit. Reaching the limit exactly counts, and because the test is on
// gains after settlement, fees already taken lower the figure compared.
int32_t CGameTable::IsAboveLimit(GameResultRecord& result, int32_t) {
    if (!(m_tableOptions & TABLE_OPT_ABOVE_LIMIT) || m_resultLimit == 0) return 0;
    for (int32_t c = 0; c < m_chairCount; ++c)
        if (result.depositDelta[c] >= m_resultLimit) return 1;
    return 0;
}

// Returns 0 when there is no readable stored record, and 1 in all other cases, including when the
// block is left unused. A return of 1 therefore does not show that players were updated.
int32_t CGameTable::ApplyPendingResult(const uint8_t* block, size_t size,
                                       const LevelTitleMap& titleMap) {
    GameResultRecord pending{};
    // The read is bounded by both the buffer's real size and the recorded size, whichever is
    // smaller.
    if (m_pendingResultSize <= 0 ||
        !plat::ReadRecord(pending, m_pendingResult.data(),
                          std::min(m_pendingResult.size(), size_t(m_pendingResultSize))))
        return 0;
    // The host's block: an end head whose first word is the chair count, then one score record
    // per chair. A block for another table size, or too short to hold its records, is left.
    EndHead head{};
    if (!plat::ReadRecord(head, block, size) || head.recordCount != m_chairCount) return 1;
    // This check covers all the records at once, which is why the reads in the loop below do not
    // test their results.
    if (size < EndHead::kSize + size_t(m_chairCount) * ScoreRecord::kSize) return 1;
    for (int32_t c = 0; c < m_chairCount; ++c) {
        ScoreRecord r{};
        plat::ReadRecord(r, block + EndHead::kSize + size_t(c) * ScoreRecord::kSize,
                         ScoreRecord::kSize);
        pending.scoreBefore[c] = r.scoreBefore;
        pending.depositBefore[c] = r.depositBefore;
        pending.scoreDelta[c] = r.scoreDelta;
        pending.depositDelta[c] = r.depositDelta;
        pending.levelAfter[c] = r.levelAfter;
        pending.fee[c] = r.fee;
    }
    ApplyResultToPlayers(pending, 0);
    pending.flags |= GetEndFlags(pending, 0) | GetExtraEndFlags(pending, 0);
    SetResultBase(pending, 0, m_pendingResultBase);
    // Levels are recomputed before the titles, since FillLevelTitles looks titles up by
    // levelAfter. The record then goes back into the buffer it was read from.
    CalcLevels(pending.scoreBefore, pending.scoreDelta, pending.levelAfter);
    FillLevelTitles(pending, 0, titleMap);
    plat::WriteRecord(pending, m_pendingResult.data(), m_pendingResult.size());
    return 1;
}

// An invalid or empty chair returns 0 and leaves fee as the caller set it, so the caller should
// initialise it.
int32_t CGameTable::CalcEscapePenalty(int32_t chair, int32_t units, int32_t& fee) {
    if (!IsValidChair(chair) || !m_players[chair]) return 0;
    return settlement::EscapePenalty(m_baseDeposit, units, m_players[chair]->m_deposit, m_escapeCap,
                                     m_escapeFeePercent, &fee);
}

// Gives one chair's share of what payer pays, so it is called once per chair. The amount is
// divided by the number of chairs outside the payer's team, and NextChairOutsideTeam names one
// chair for which SplitShare gets true. The payer itself receives 0.
int32_t CGameTable::SplitAmongTeam(int32_t chair, int32_t payer, int32_t amount) {
    if (chair == payer || !IsValidChair(payer)) return 0;
    const int32_t team = m_teamOf[payer];
    const int32_t receivers = CountOutsideTeam(team);
    return settlement::SplitShare(amount, receivers, chair == NextChairOutsideTeam(payer, team));
}

// Settles one chair from the live player's values. It returns 0 and writes nothing if out is null,
// the chair is invalid or the seat is empty. No other player is touched.
int32_t CGameTable::SettleLeaver(LeaverRecord* out, int32_t, int32_t chair, int32_t keepValues,
                                 const LevelTitleMap& titleMap) {
    if (!out || !IsValidChair(chair) || !m_players[chair]) return 0;
    CTablePlayer* p = m_players[chair];
    LeaverRecord& r = *out;
    r.userId = int32_t(p->m_userId);
    r.chair = chair;
    r.gameCount = m_gameCount;
    r.baseScore = m_baseScore;
    r.baseDeposit = m_baseDeposit;
    r.scoreBefore = p->m_score;
    r.depositBefore = p->m_deposit;
    // CalcLeaverCut and CalcLeaverFee add to this field, so it has to be cleared first.
    r.fee = 0;
    GetChairExtra(chair, r.extra, r.scoreDelta, r.depositDelta);

    const bool deposits = m_allFlag4 && m_baseDeposit != 0;
    if (deposits) {
        const int32_t deposit = p->m_deposit;
        if (IsCutMode(m_settleMode)) {
            // The same order as in FillGameResult: cut first, loss held to what remains, then the
            // fee taken off the delta, so that loss and cut together fit in the deposit.
            int32_t remaining = deposit;
            CalcLeaverCut(deposit, remaining, r.depositDelta, r.fee);
            ClampLoss(remaining, r.depositDelta);
            r.depositDelta -= r.fee;
        } else {
            // The loss is limited before the fee, because the fixed fee is taken from what the
            // loss leaves.
            ClampLoss(deposit, r.depositDelta);
            CalcLeaverFee(deposit, r.depositDelta, r.fee);
        }
        ZeroIfNonPositive(r.depositDelta, r.fee);
    }
    // Computed from the score before it is changed; moving this below the update would count
    // scoreDelta twice.
    r.levelAfter = GetLevel(settlement::AddClamped(p->m_score, r.scoreDelta), m_levelUnit);
    if (keepValues) {
        r.scoreDelta = r.depositDelta = 0;
        r.levelAfter = p->m_level;
    } else {
        p->m_score = settlement::AddClamped(p->m_score, r.scoreDelta);
        p->m_level = r.levelAfter;
        if (deposits)
            p->m_deposit = std::max(0, settlement::AddClamped(p->m_deposit, r.depositDelta));
    }
    if (!AnyChairFlag1())
        CopyLevelTitle(titleMap, r.levelAfter, r.levelTitle, sizeof(r.levelTitle));
    return 1;
}

int32_t CGameTable::ClampLoss(int32_t deposit, int32_t& delta) {
    return settlement::ClampLoss(deposit, &delta);
}

int32_t CGameTable::ZeroIfNonPositive(int32_t& delta, int32_t& fee) {
    return settlement::ZeroIfNonPositive(&delta, &fee);
}

// A service fee applies to a gain alone. The fixed fee is limited to what is left after the delta:
// a deposit of 100 with a delta of -80 leaves 20, so a fixed fee of 50 takes 20 and the delta
// becomes -100.
int32_t CGameTable::CalcLeaverFee(int32_t deposit, int32_t& delta, int32_t& fee) {
    if (m_settleMode == SETTLE_SERVICE_FEE && delta > 0) {
        const int32_t f = settlement::ServiceFee(delta, m_feeRate, GetFeeCap());
        fee += f;
        delta -= f;
    } else if (m_settleMode == SETTLE_FIXED_FEE) {
        const int32_t f = std::max(0, std::min(settlement::AddClamped(deposit, delta), m_fixedFee));
        fee += f;
        delta -= f;
    }
    return fee;
}

// The single-chair counterpart of CalcSettlementCut. It sets remaining itself, adds the cut to fee
// and returns this cut alone.
int32_t CGameTable::CalcLeaverCut(int32_t deposit, int32_t& remaining, int32_t&, int32_t& fee) {
    remaining = deposit;
    int32_t cut = 0;
    switch (m_settleMode) {
        case SETTLE_FIXED_CUT:
            cut = std::max(0, std::min(m_fixedFee, deposit));
            break;
        case SETTLE_CUT_SMALLEST: {
            // The figure comes from the snapshot deposits of all chairs, not just the leaver's,
            // and the cut is then held to the leaver's own deposit. The m > 0 test matters when
            // the threshold is zero or less.
            int32_t snapshot[TABLE_MAX_CHAIRS] = {};
            for (int32_t c = 0; c < m_chairCount; ++c)
                snapshot[c] = m_chairSnapshot[c][SNAPSHOT_DEPOSIT];
            const int32_t m = settlement::SmallestPositive(snapshot, m_chairCount);
            if (m >= m_cutThreshold && m > 0)
                cut = std::min(settlement::CutOf(m, m_cutRate), std::max(deposit, 0));
            break;
        }
        case SETTLE_CUT_EACH:
            if (deposit >= m_cutThreshold) cut = settlement::CutOf(deposit, m_cutRate);
            break;
        default:
            break;
    }
    fee += cut;
    remaining -= cut;
    return cut;
}

// The caller's arrays need room for four entries; with n below 4 chance is set but the arrays are
// not. The percents add up to 84 + 12 + 4 + 0 = 100, so a draw from 0 to 99 falls in one of the
// first three bands.
int32_t CGameTable::GetLossBands(int32_t& chance, int32_t* bandPercents, int32_t* bandValues,
                                 int32_t n) {
    chance = 55;
    if (n < 4) return 0;
    static const int32_t kPercents[4] = {84, 12, 4, 0};
    static const int32_t kValues[4] = {10, 50, 100, 0};
    std::copy(kPercents, kPercents + 4, bandPercents);
    std::copy(kValues, kValues + 4, bandValues);
    return 4;
}

// Two draws are made: the first decides whether the loss is reduced, the second picks the band.
// For a loss of -200 and a second draw of 90, the running sum passes 84 and reaches 96, so the
// band value is 50, the reduction 100 and the result -100.
int32_t CGameTable::AdjustLossByChance(int32_t loss) {
    if (loss >= 0) return loss;
    int32_t chance = 0;
    int32_t percents[4] = {};
    int32_t values[4] = {};
    const int32_t bands = GetLossBands(chance, percents, values, 4);
    if (chance < CrtRand() % 100) return loss;
    const int32_t r = CrtRand() % 100;
    int32_t percent = 0;
    int32_t upTo = 0;
    for (int32_t i = 0; i < bands; ++i) {
        upTo += percents[i];
        if (r < upTo) {
            percent = values[i];
            break;
        }
    }
    // Widened before negating, so the lowest 32-bit value does not overflow. The reduction is at
    // least 1 even when the division gives 0: -5 at 10 percent becomes -4. The next line keeps a
    // loss from turning into a gain.
    const int64_t reduction = std::max<int64_t>(-int64_t(loss) * percent / 100, 1);
    return int32_t(std::min<int64_t>(loss + reduction, 0));
}

int32_t CGameTable::AdjustNegativeDeltas(GameResultRecord&, int32_t, int32_t* deltas) {
    // Cleared for all chairs first, so no amount from an earlier game remains for GetSeatValues to
    // report.
    std::memset(m_lossForgiven, 0, sizeof(m_lossForgiven));
    CrtSrand(plat::GetTickCount());
    for (int32_t c = 0; c < m_chairCount; ++c) {
        const CTablePlayer* p = m_players[c];
        // Reduced are losses of seated, non-waiting players whose flag bit 0x1 is set; gains and
        // zero deltas pass unchanged.
        if (!p || p->m_waitingFlag != 0 || !(p->m_flags & 0x1) || deltas[c] >= 0) continue;
        const int32_t adjusted = AdjustLossByChance(deltas[c]);
        // Stored as a positive amount: a delta of -200 adjusted to -100 records 100.
        m_lossForgiven[c] = adjusted - deltas[c];
        deltas[c] = adjusted;
    }
    return 1;
}

// Reports what AdjustNegativeDeltas forgave, behind the same HasExtraResult test that lets it run.
// Entries are written just for chairs with an amount above zero, at the chair's own index, so the
// caller should clear both arrays beforehand. Returns 1 if at least one was written.
int32_t CGameTable::GetSeatValues(uint32_t* ids, int32_t* values) {
    if (!HasExtraResult()) return 0;
    int32_t any = 0;
    for (int32_t c = 0; c < m_chairCount; ++c) {
        const CTablePlayer* p = m_players[c];
        if (!p || !(p->m_flags & 0x1) || m_lossForgiven[c] <= 0) continue;
        ids[c] = p->m_userId;
        values[c] = m_lossForgiven[c];
        any = 1;
    }
    return any;
}

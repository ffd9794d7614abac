// The game's scoring: the cards the losers still hold become score units, the level points move,
// and every chair keeps the results of its last 30 games.
#include <algorithm>
#include <cstring>

#include "net/ozt_log.h"
#include "rules/qsjp_table.h"
#include "rules/rule_settings.h"
#include "rules/settlement_math.h"

namespace {

// The lower bounds of levels 0..9.
constexpr int32_t kLevelFloors[10] = {-1, 10, 50, 100, 200, 400, 800, 1500, 2500, 5000};
constexpr int32_t kBombPoints = 5;
// Level 4 starts at 200 points and level 7 at 1500, by the floors above.
constexpr int32_t kWinnerRuleLevel = 4;
constexpr int32_t kLoserRuleLevel = 7;

// Multiplies in 64 bits, where two 32-bit factors cannot overflow, then limits the product: 100000
// times 100000 gives 2147483647.
int32_t TimesClamped(int32_t a, int32_t b) {
    return int32_t(std::clamp<int64_t>(int64_t(a) * b, INT32_MIN, INT32_MAX));
}

}  // namespace

// The last floor reached wins, so the floors must stay in ascending order. 9 points give level 0,
// 10 give level 1 and 250 give level 4; negative points also give level 0.
int32_t CQsjpTable::GetScoreLevel(int32_t points) {
    int32_t level = 0;
    for (int32_t i = 1; i < 10; ++i)
        if (points >= kLevelFloors[i]) level = i;
    return level;
}

// A winner gains 2 points, or 3 from level 4 on; the flag tells the client record which rule
// applied.
int32_t CQsjpTable::CalcWinnerLevelPoints(int32_t level, int32_t& flag) {
    flag = level >= kWinnerRuleLevel ? 1 : 0;
    return flag ? 3 : 2;
}

// A loser drops 1 point, but from level 7 on loses nothing and gets the flag instead.
int32_t CQsjpTable::CalcLoserLevelPoints(int32_t, int32_t level, int32_t& flag) {
    flag = level >= kLoserRuleLevel ? 1 : 0;
    return flag ? 0 : -1;
}

int32_t CQsjpTable::FinishGame(QsjpGameResultRecord& result, int32_t a, int32_t b,
                               int32_t keepValues, const LevelTitleMap& titleMap) {
    const int32_t done =
        CGameTable::FinishGame(static_cast<GameResultRecord&>(result), a, b, keepValues, titleMap);
    // Copied after the base call so that whatever the steps below stored in m_resultPart by then
    // is included.
    result.game = m_resultPart;
    return done;
}

int32_t CQsjpTable::FillGameResult(GameResultRecord& result, int32_t a, int32_t b) {
    // This clears the base record alone, as sizeof sees the reference's type; FinishGame
    // overwrites the derived part.
    std::memset(&result, 0, sizeof(result));
    std::memset(&m_resultPart, 0, sizeof(m_resultPart));
    for (int32_t c = 0; c < GAME_CHAIRS; ++c) {
        int32_t* ids = m_resultPart.cardsLeftIds[c];
        // Replaces the zeros of the memset with -1, so unused places do not look like card id 0.
        std::fill(ids, ids + GAME_HAND_SIZE, -1);
        m_resultPart.cardsLeftCount[c] = GetChairCards(c, ids);
    }
    const int32_t filled = CCardGameTable::FillGameResult(result, a, b);
    // With any other end reason the level points stay put, and the change and flag fields keep
    // their zeros.
    if (m_endReason != END_REASON_SHED) return filled;

    // FillResultExtra stores this, so it must have run since the memset above; otherwise the
    // cleared 0 would make chair 0 the winner.
    const int32_t winner = m_resultPart.winnerChair;
    for (int32_t c = 0; c < GAME_CHAIRS; ++c) {
        CTablePlayer* p = m_players[c];
        if (!p) continue;
        // The rule follows the level held before this game. A winner at 199 is level 3, gains 2,
        // and ends at 201 on level 4.
        const int32_t level = GetScoreLevel(p->m_levelPoints);
        int32_t flag = 0;
        const int32_t change = c == winner ? CalcWinnerLevelPoints(level, flag)
                                           : CalcLoserLevelPoints(p->m_levelPoints, level, flag);
        m_resultPart.levelPointChange[c] = change;
        m_resultPart.levelRuleFlag[c] = flag;
        // Points stop at 0, while levelPointChange keeps the change the rule gave.
        p->m_levelPoints = std::max(0, settlement::AddClamped(p->m_levelPoints, change));
        p->m_level = result.levelAfter[c] = GetScoreLevel(p->m_levelPoints);
    }
    return filled;
}

int32_t CQsjpTable::FillResultExtra(GameResultRecord&, int32_t, int32_t winner, int32_t* units) {
    QsjpResultPart& part = m_resultPart;
    if (m_endReason == END_REASON_SHED && winner >= 0 && winner < GAME_CHAIRS) {
        part.winnerChair = winner;
        m_lastWinnerChair = winner;
        // The two other chairs in ascending order: winner 0 gives 1 and 2, winner 1 gives 0 and 2,
        // winner 2 gives 0 and 1.
        const int32_t losers[2] = {winner == 0 ? 1 : 0, winner == 2 ? 1 : 2};
        int32_t multiplier[2], left[2] = {};
        for (int32_t i = 0; i < 2; ++i) {
            const SeatStateRecord* seat = GetSeatState(losers[i]);
            // A loser who made no play pays double; a missing seat counts as single.
            multiplier[i] = seat && seat->playsMade == 0 ? 2 : 1;
        }
        part.closedFlag = multiplier[0] == 2 && multiplier[1] == 2 ? 1 : 0;
        for (const CardSlotRecord& slot : GetPlayState().cardSlots) {
            if (slot.state != CARD_STATE_IN_HAND || slot.id < 0) continue;
            for (int32_t i = 0; i < 2; ++i)
                if (slot.owner == losers[i]) ++left[i];
        }
        // One remaining card costs nothing. This precedes the pay-for-others step, so with 1 and 6
        // cards left the payer takes over 6, not 7.
        for (int32_t& count : left)
            if (count == 1) count = 0;
        for (int32_t c = 0; c < m_chairCount && c < TABLE_MAX_CHAIRS; ++c) units[c] = 0;

        // The chair that moved just before the winner pays for both when its flag is set.
        const int32_t payer = NextChair(winner);
        if (payer >= 0 && payer < GAME_CHAIRS && m_payForOthers[payer]) {
            const int32_t i = payer == losers[0] ? 0 : 1;
            // The moved cards are charged at the payer's multiplier. With 4 and 6 cards,
            // multipliers 1 and 2 and the second loser paying, the losses are 0 and 20.
            left[i] += left[1 - i];
            left[1 - i] = 0;
        }
        const int32_t loss0 = multiplier[0] * left[0], loss1 = multiplier[1] * left[1];
        // The losses cancel between winner and losers, so the units sum to zero only if the three
        // bomb counters do too.
        units[winner] += loss0 + loss1 + kBombPoints * m_bombCounter[winner];
        units[losers[0]] += kBombPoints * m_bombCounter[losers[0]] - loss0;
        units[losers[1]] += kBombPoints * m_bombCounter[losers[1]] - loss1;

        // Reports the highest chair with its flag set, or -1, whether or not cards were moved
        // above.
        part.payerChair = -1;
        for (int32_t c = 0; c < GAME_CHAIRS; ++c)
            if (m_payForOthers[c]) part.payerChair = c;
        std::memcpy(part.chairExtraResult, m_chairExtra, sizeof(part.chairExtraResult));
        std::memset(m_bombCounter, 0, sizeof(m_bombCounter));
    }
    int64_t sum = 0;
    for (int32_t c = 0; c < m_chairCount && c < TABLE_MAX_CHAIRS; ++c) sum += units[c];
    if (sum != 0) {
        OztLog("%s", "错误的记分错误，记分总和不为0!");
        // Unbalanced units are dropped for all chairs, which makes the amounts in CalcResultScores
        // zero as well.
        for (int32_t c = 0; c < m_chairCount && c < TABLE_MAX_CHAIRS; ++c) units[c] = 0;
    }
    return 1;
}

int32_t CQsjpTable::CalcResultScores(GameResultRecord& result, int32_t, int32_t* scoreDeltas,
                                     int32_t* depositDeltas) {
    for (int32_t c = 0; c < m_chairCount && c < TABLE_MAX_CHAIRS; ++c) {
        scoreDeltas[c] = TimesClamped(result.units[c], m_baseScore);
        // With a base deposit of 0 the caller's deposit amounts are left as they were.
        if (m_baseDeposit != 0) depositDeltas[c] = TimesClamped(result.units[c], m_baseDeposit);
    }
    return 0;
}

int32_t CQsjpTable::SetResultBase(GameResultRecord& result, int32_t a, int32_t b) {
    const int32_t base = CCardGameTable::SetResultBase(result, a, b);
    const int32_t setting = ReadBaseScoreSetting(m_roomId);
    // A room setting above 0 takes precedence over the calculated base score.
    m_resultPart.resultBaseScore = setting > 0 ? setting : CalcBaseScore(0);
    if (m_resultPart.resultMark) m_resultPart.resultBaseArg = b;
    return base;
}

int32_t CQsjpTable::ResetPlayerResultFields(GameResultRecord& result, int32_t a) {
    // Makes a later SetResultBase store its second argument; the memset in FillGameResult takes
    // the mark back.
    m_resultPart.resultMark = 1;
    return CCardGameTable::ResetPlayerResultFields(result, a);
}

int32_t CQsjpTable::ApplyResultToPlayers(GameResultRecord& result, int32_t a) {
    const int32_t applied = CCardGameTable::ApplyResultToPlayers(result, a);
    const int32_t g = m_gameCount;
    // Before the first game the column index below would be negative.
    if (g <= 0) return applied;
    for (int32_t c = 0; c < GAME_CHAIRS; ++c) {
        const int32_t value = m_baseDeposit != 0
                                  ? settlement::AddClamped(result.depositDelta[c], result.fee[c])
                                  : result.scoreDelta[c];
        // The columns are reused in turn: with 30 of them, game 31 overwrites game 1. The total
        // keeps the overwritten games, and a second call for the same game would add to it again.
        m_scoreHistory[c][(g - 1) % SCORE_HISTORY_GAMES] = value;
        m_scoreTotals[c] = settlement::AddClamped(m_scoreTotals[c], value);
    }
    return applied;
}

// The table's start checks, stakes, turn clock, pauses and the steps between games.
#include <algorithm>
#include <cstring>
#include <vector>

#include "net/net_helpers.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "platform/ini.h"
#include "rules/game_table.h"

namespace {

// Milliseconds since a tick, unsigned so that a wrap of the counter in between is harmless.
uint32_t Since(uint32_t tick) {
    return plat::GetTickCount() - tick;
}

// seconds * 1000 without overflowing the 32-bit word; a negative count is no time.
int64_t SecondsToMs(int32_t seconds) {
    return int64_t(seconds) * 1000;
}

}  // namespace

// One chair with flag 1000 is enough to turn ready mode on, and one chair with flag 2 turns it off
// again for the whole table. StartGame and MarkPlayersForNextGame both branch on this answer.
bool CGameTable::IsReadyMode() {
    return AnyChairFlag1000() && !AnyChairFlag2();
}

// Returns 1 once the game runs, otherwise an ERR_START code. failChair is written only when a
// single chair is to blame, so a caller must not read it after the ready count or the table's game
// limit has refused the start.
int32_t CGameTable::StartGame(int32_t& failChair, int32_t startBase, int32_t minDeposit,
                              int32_t feeRate, int32_t escapeCap, int32_t escapeFeePercent,
                              int32_t resultLimit, int32_t settleMode, int32_t fixedFee,
                              int32_t baseCap, int32_t playTimeCap, int32_t scoreBaseValue,
                              int32_t minScore, int32_t maxScore, int32_t playerBoutLimit,
                              int32_t tableGameLimit, int32_t readyRequired, int32_t cutRate,
                              int32_t cutThreshold) {
    // Whose flags decide the kind of game: every chair, or in ready mode with some chairs not
    // ready the chairs that have a player.
    std::vector<int32_t> considered;
    if (IsReadyMode()) {
        int32_t ready = 0;
        for (int32_t c = 0; c < m_chairCount; ++c)
            if (m_players[c] && (m_chairState[c] & CHAIR_STATE_READY)) ++ready;
        if (ready < readyRequired) return ERR_START_NOT_SEATED;
        // Seated players who are not ready still have a say here: with 4 chairs, 3 players, 2 of
        // them ready and readyRequired 2, the flags of all 3 players are considered and the empty
        // chair's are left out.
        for (int32_t c = 0; c < m_chairCount; ++c)
            if (ready == m_chairCount || m_players[c]) considered.push_back(m_userFlags[c]);
    } else {
        for (int32_t c = 0; c < m_chairCount; ++c) {
            if (!m_players[c]) {
                failChair = c;
                return ERR_START_NOT_SEATED;
            }
        }
        considered.assign(m_userFlags, m_userFlags + m_chairCount);
    }
    const int32_t n = int32_t(considered.size());
    m_allFlag2 = AllHaveFlag2(considered.data(), n);
    m_allFlag4 = AllHaveFlag4(considered.data(), n);
    m_allFlag4000 = AllHaveFlag4000(considered.data(), n);

    // The terms are stored before the checks because CalcBaseDeposit below reads m_allFlag2,
    // m_settleMode and m_baseCap. A refused start therefore leaves the new terms in place.
    m_startBase = startBase;
    m_minDeposit = minDeposit;
    m_feeRate = feeRate;
    m_escapeCap = escapeCap;
    m_escapeFeePercent = escapeFeePercent;
    m_resultLimit = resultLimit;
    m_settleMode = settleMode;
    m_fixedFee = fixedFee;
    m_baseCap = baseCap;
    m_playTimeCap = playTimeCap;
    m_minScore = minScore;
    m_maxScore = maxScore;
    m_cutRate = cutRate;
    m_cutThreshold = cutThreshold;

    ClearPause();
    // Has to run before the checks: it sets the waiting flags that the playing test below reads,
    // so players who sit this game out are not measured against the deposit, score and bout
    // limits.
    MarkPlayersForNextGame();

    auto playing = [this](int32_t c) { return m_players[c] && m_players[c]->m_waitingFlag == 0; };
    if (m_allFlag4 && !(m_tableOptions & TABLE_OPT_NO_DEPOSIT_CHECK)) {
        // Recalculated only when all considered chairs have flag 4 and the deposit check is on;
        // otherwise m_baseDeposit keeps the value it had.
        m_baseDeposit = CalcBaseDeposit(startBase);
        for (int32_t c = 0; c < m_chairCount; ++c) {
            if (playing(c) && m_players[c]->m_deposit < minDeposit) {
                failChair = c;
                return ERR_START_SILVER_LOW;
            }
        }
    }
    for (int32_t c = 0; c < m_chairCount; ++c) {
        if (playing(c) && m_players[c]->m_score < minScore) {
            failChair = c;
            return ERR_START_SCORE_LOW;
        }
    }
    for (int32_t c = 0; c < m_chairCount; ++c) {
        if (playing(c) && m_players[c]->m_score > maxScore) {
            failChair = c;
            return ERR_START_SCORE_HIGH;
        }
    }
    // The bout of this game counts for every seated player as it is checked; a failure keeps
    // the counts raised so far.
    for (int32_t c = 0; c < m_chairCount; ++c) {
        if (!m_players[c]) continue;
        ++m_players[c]->m_boutCount;
        // The count already includes this game, so with a limit of 10 the tenth game still starts
        // and the eleventh is refused.
        if (playing(c) && m_players[c]->m_boutCount > playerBoutLimit) {
            failChair = c;
            return ERR_START_PLAYER_BOUTS;
        }
    }
    // m_gameCount does not yet include this game, hence >= here where the player's check uses >.
    // With a limit of 10, a table that has started 10 games is refused.
    if (m_gameCount >= tableGameLimit) return ERR_START_TABLE_BOUTS;

    ++m_gameCount;
    // The tick serves elapsed-time questions such as GetPlayTime and IsWithinSeconds; the Unix
    // time below records the moment on the calendar clock.
    m_gameStartTick = plat::GetTickCount();
    m_baseScore = CalcBaseScore(scoreBaseValue);
    m_gameStartSeconds = plat::GetUnixTime();

    // Taken after the bout counts were raised and before the deal, so the snapshot shows this
    // game's bout number with the scores and deposits the players bring in. The 0 leaves waiting
    // players out.
    SaveChairSnapshot(0);
    CreateGameState();
    OnBeforeDeal();
    DealCards();
    OnDealt();
    SetPlayingState();
    BeginFirstTurn();
    ResetTeams();
    UpdateFirstGameFlag();

    MakeRandomHexId(m_gameId, sizeof(m_gameId));
    return 1;
}

// ResetTable comes last, so the choice of the first player, the hook and the first-game flag still
// work on the state the finished game left behind. The parameter a carries a pointer as an
// integer; 0 means no player.
int32_t CGameTable::PrepareNextGame(intptr_t a, int32_t b) {
    m_bankerChair = ChooseNextFirstPlayer(a, b);
    OnPrepareNextGame(a, b);
    GetFirstGameFlag(a, b);
    // The host's word names the player object that opens the next game, as GetUserIdOf reads
    // it; without one there is nobody to name.
    const CTablePlayer* owner = reinterpret_cast<const CTablePlayer*>(a);
    m_turnOwnerValue = owner ? int32_t(GetUserIdOf(owner, b)) : 0;
    ResetTable(0);
    return 1;
}

// A positive value is the base score as it stands. Zero or less asks for one worked out from the
// seated players' scores, where an empty chair counts as 0.
int32_t CGameTable::CalcBaseScore(int32_t value) {
    if (value > 0) return value;
    int32_t scores[TABLE_MAX_CHAIRS] = {};
    for (int32_t c = 0; c < m_chairCount; ++c)
        if (m_players[c]) scores[c] = m_players[c]->m_score;
    return GetBaseScoreFor(scores, m_scoreFactor);
}

// A table with a room kind uses its fixed base and ignores the scores passed in. Otherwise values
// must hold m_chairCount entries.
int32_t CGameTable::GetBaseScoreFor(const int32_t* values, int32_t factor) {
    if (HasRoomKind()) return m_roomSettings.FixedScoreBase();
    return GetBaseByMinLevel(values, factor, m_chairCount, m_levelUnit);
}

// Reads m_allFlag2, m_settleMode and m_baseCap, so these must be set for the coming game before
// the call. Empty chairs enter as a deposit of 0.
int32_t CGameTable::CalcBaseDeposit(int32_t base) {
    int32_t deposits[TABLE_MAX_CHAIRS] = {};
    for (int32_t c = 0; c < m_chairCount; ++c)
        if (m_players[c]) deposits[c] = m_players[c]->m_deposit;
    const int32_t factor = m_allFlag2 ? 0 : m_scoreFactor;
    // Multiplied in 64 bits so that a large base cannot wrap before the cap is applied; the return
    // at the end clamps the result into 32 bits.
    int64_t result = int64_t(base) * GetDepositMultiplier(deposits, factor);
    switch (m_settleMode) {
        case SETTLE_NO_FEE:
        case SETTLE_FIXED_FEE:
            // A cap of 0 means no cap. Base 100 with multiplier 8 gives 800, which a cap of 500
            // brings down to 500.
            if (m_baseCap != 0 && result > m_baseCap) result = m_baseCap;
            break;
        case SETTLE_FIXED_CUT:
        case SETTLE_CUT_SMALLEST:
        case SETTLE_CUT_EACH: {
            int32_t m = 0;
            // Finds the smallest deposit above 0, so empty chairs and players with nothing do not
            // count. With deposits 800, 600 and 0 it is 600, and a cap of 500 is then returned
            // whatever the product was. With a smallest deposit of 300 the product stands.
            for (int32_t c = 0; c < m_chairCount; ++c)
                if (deposits[c] > 0 && (m == 0 || deposits[c] < m)) m = deposits[c];
            if (m_baseCap != 0 && m >= m_baseCap) return m_baseCap;
            break;
        }
        default:
            break;
    }
    return int32_t(std::clamp<int64_t>(result, INT32_MIN, INT32_MAX));
}

int32_t CGameTable::GetDepositMultiplier(const int32_t* deposits, int32_t factor) {
    return CalcScoreMultiplier(deposits, factor, m_chairCount);
}

int32_t CGameTable::GetPlayTime(int32_t& seconds, int32_t& minutes) {
    // The default is written back to the member, so later calls use the same cap.
    if (m_playTimeCap <= 0) m_playTimeCap = 60000;
    return GetElapsedSince(m_gameStartTick, seconds, minutes, m_playTimeCap);
}

// Applies only to an idle table that has not started a game yet. A join tick of 0 means no join is
// recorded. With 10 seconds, a join 9999 ms ago is recent and one 10000 ms ago is not.
int32_t CGameTable::IsRecentJoin(int32_t chair, int32_t seconds) {
    if (!IsIdle() || m_gameCount != 0 || m_recentJoinSwitch == 0) return 0;
    if (!IsValidChair(chair) || m_joinTick[chair] == 0) return 0;
    return Since(m_joinTick[chair]) < SecondsToMs(seconds) ? 1 : 0;
}

// Returns the current chair when it has overrun its time and somebody else asks; getting the own
// chair back means there is nobody to act for. At 20 seconds, exactly 20000 ms is still in time.
int32_t CGameTable::GetTimedOutChair(int32_t chair, int32_t seconds) {
    if (chair != m_currentChair && Since(m_turnTick) > SecondsToMs(seconds)) return m_currentChair;
    return chair;
}

// The first index of m_consent is the chair that asks, the second the one that answers. Empty
// chairs, waiting players and exempt chairs cannot block, so a player alone at the table gets 1.
int32_t CGameTable::AllOthersAgree(int32_t chair) {
    if (!IsValidChair(chair)) return 0;
    for (int32_t c = 0; c < m_chairCount; ++c) {
        if (c == chair || !m_players[c] || m_players[c]->m_waitingFlag != 0) continue;
        if (m_consentExempt[c] == 0 && m_consent[chair][c] == 0) return 0;
    }
    return 1;
}

int32_t CGameTable::IsStale() {
    return m_roomSettings.StaleCheck() != 0 && Since(m_stateTick) > 60000 ? 1 : 0;
}

int32_t CGameTable::IsTurnTimedOut() {
    return Since(m_turnStartTick) >= m_turnLimitMs ? 1 : 0;
}

// An idle table expires after two minutes without a state change. A running one gets twice the
// turn limit plus ten seconds: a limit of 20000 ms expires at 50000 ms.
int32_t CGameTable::IsTableExpired() {
    if (IsIdle()) return Since(m_stateTick) > 120000 ? 1 : 0;
    return Since(m_turnStartTick) >= 2 * int64_t(m_turnLimitMs) + 10000 ? 1 : 0;
}

// The away flag alone is enough, whatever the clock says. Without it the chair's own turn tick
// decides, not the table's m_turnStartTick.
int32_t CGameTable::IsChairInactive(int32_t chair) {
    if (!IsValidChair(chair)) return 0;
    if (m_chairState[chair] & CHAIR_STATE_AWAY_8) return 1;
    return Since(m_chairTurnTick[chair]) > m_turnLimitMs ? 1 : 0;
}

int32_t CGameTable::IsWithinSeconds(int32_t seconds) {
    return seconds != 0 && Since(m_gameStartTick) < SecondsToMs(seconds) ? 1 : 0;
}

// A recorded start tick is not enough: the pause stops counting as soon as the table is no longer
// idle or pausing is not allowed.
int32_t CGameTable::IsPauseActive() {
    return IsIdle() && CanPause() && m_pauseStartTick != 0 ? 1 : 0;
}

// A running pause can be neither restarted nor extended: a second request returns 0 until the
// first is switched off or has been cleared.
int32_t CGameTable::SetPause(int32_t on, int32_t seconds) {
    if (!CanPause()) return 0;
    if (!on) {
        ClearPause();
        return 1;
    }
    if (IsPauseActive() || seconds < 1) return 0;
    m_pauseSeconds = seconds;
    m_pauseStartTick = plat::GetTickCount();
    // A tick of 0 means no pause; a pause that starts on it is taken one tick later.
    if (m_pauseStartTick == 0) m_pauseStartTick = 1;
    return 1;
}

int32_t CGameTable::GetPauseRemaining(uint32_t tick) {
    if (!IsPauseActive()) return 0;
    // Unsigned subtraction keeps this right when the counter wraps during the pause. The first
    // second counts as used at once: a 30-second pause answers 29 after 0.5 s and 1 after 29 s.
    int64_t elapsed = (tick - m_pauseStartTick) / 1000;
    if (elapsed < 1) elapsed = 1;
    const int64_t remaining = m_pauseSeconds - elapsed;
    // An elapsed pause answers 2, not 0: callers take 0 as no pause at all.
    return remaining > 0 ? int32_t(remaining) : 2;
}

// Outside ready mode everybody seated plays. In ready mode those not ready are set to wait, and
// m_notReadyCount counts how many calls in a row found them so, since being ready puts it back to
// 0.
int32_t CGameTable::MarkPlayersForNextGame() {
    const bool readyMode = IsReadyMode();
    for (int32_t c = 0; c < m_chairCount; ++c) {
        CTablePlayer* p = m_players[c];
        if (!p) continue;
        p->m_waitingFlag = 0;
        if (!readyMode) continue;
        if (m_chairState[c] & CHAIR_STATE_READY) {
            m_notReadyCount[c] = 0;
        } else {
            p->m_waitingFlag = 1;
            ++m_notReadyCount[c];
        }
    }
    return AnyChairFlag2();
}

int32_t CGameTable::SaveChairSnapshot(int32_t all) {
    if (!AnyChairFlag1000()) return 0;
    // Cleared as a whole first, so that chairs left out below read as zeros and not as the players
    // of an earlier game.
    std::memset(m_chairSnapshot, 0, sizeof(m_chairSnapshot));
    for (int32_t c = 0; c < m_chairCount; ++c) {
        const CTablePlayer* p = m_players[c];
        if (!p || (!all && p->m_waitingFlag != 0)) continue;
        // The order of these words must agree with the SNAPSHOT_ indices through which
        // SaveChairScore later overwrites the score and deposit.
        const int32_t words[SNAPSHOT_WORDS] = {
            int32_t(p->m_userId), p->m_flags,   p->m_chair, p->m_lookerFlag,  p->m_waitingFlag,
            p->m_score,           p->m_deposit, p->m_level, p->m_playMinutes, p->m_boutCount};
        std::memcpy(m_chairSnapshot[c], words, sizeof(words));
    }
    return 1;
}

// Refreshes two words of one row and leaves the rest as SaveChairSnapshot stored it. The all
// switch has the same meaning there and here: non-zero includes waiting players.
int32_t CGameTable::SaveChairScore(int32_t all, int32_t chair) {
    if (!AnyChairFlag1000()) return 0;
    if (!IsValidChair(chair)) return 0;
    const CTablePlayer* p = m_players[chair];
    if (!p || (!all && p->m_waitingFlag != 0)) return 0;
    m_chairSnapshot[chair][SNAPSHOT_SCORE] = p->m_score;
    m_chairSnapshot[chair][SNAPSHOT_DEPOSIT] = p->m_deposit;
    return 1;
}

int32_t CGameTable::GetKickTime() {
    // The server-settings file sits beside the program and is named after the first four
    // characters of the program's file name: abcdefg gives abcdsvr.ini.
    const std::string name = plat::ProgramFileName();
    // Without a program name there is no file to look in, so the answer is the same 120 that is
    // used when the key is missing. A name shorter than four characters is used whole.
    if (name.empty()) return 120;
    const std::string file = plat::ProgramDir() + name.substr(0, 4) + "svr.ini";
    return plat::GetPrivateProfileInt("SoloAlone", "KickTime", 120, file.c_str());
}

// The records a table fills: table information, score records with their end heads, leaver
// records, totals, the seat summary and generated players with their caches.
#include <algorithm>
#include <cstring>

#include "platform/clock.h"
#include "rules/crt_random.h"
#include "rules/game_table.h"

namespace {

// A slot holds the three words of kPairWords in its first 12 bytes; the remaining bytes stay zero.
constexpr size_t kPairSlotSize = 32;
constexpr size_t kNameSlotSize = 52;

// Entry offsets of a generated player in the host's seat list.
constexpr size_t kGenFlag4 = 4;
constexpr size_t kGenWord20 = 20;
constexpr size_t kGenWord24 = 24;
constexpr size_t kGenWord28 = 28;
constexpr size_t kGenWord32 = 32;
constexpr size_t kGenZero68 = 68;
constexpr size_t kGenWord84 = 84;
constexpr size_t kGenLevel88 = 88;
constexpr size_t kGenWord92 = 92;
constexpr size_t kGenZero96 = 96;

// The three words a viewer keeps seeing for a seat.
constexpr size_t kPairWords[3] = {kGenWord20, kGenWord24, kGenWord32};

// Exactly one of the three is set, by the sign of the score change alone: -5 gives lost, 0 gives
// drawn. The deposit change plays no part.
void SetOutcome(ScoreRecord& r) {
    r.won = r.scoreDelta > 0 ? 1 : 0;
    r.lost = r.scoreDelta < 0 ? 1 : 0;
    r.drawn = r.scoreDelta == 0 ? 1 : 0;
}

}  // namespace

// The kick time is returned even when there is no buffer to fill, so a caller may pass null just
// to get it.
int32_t CGameTable::FillTableInfo(uint8_t* out, int32_t size, int32_t, int32_t) {
    const int32_t kick = GetKickTime();
    if (!out || size <= 0) return kick;
    std::memset(out, 0, size_t(size));
    TableInfoRecord r{};
    r.roomId = m_roomId;
    r.scoreFactor = m_scoreFactor;
    r.chairCount = m_chairCount;
    r.baseScore = m_baseScore;
    r.baseDeposit = m_baseDeposit;
    // Only the table's own chairs are copied; the remaining entries stay 0 from the record's
    // initialization.
    std::copy(m_chairState, m_chairState + m_chairCount, r.chairState);
    r.gameCount = m_gameCount;
    r.kickSeconds = kick;
    plat::WriteRecord(r, out, size_t(size));
    return kick;
}

// One chair's record from the result, without the room and host words, which the end-head
// operations write.
static void FillScoreFromResult(CGameTable& t, const GameResultRecord& result, int32_t c,
                                ScoreRecord& r) {
    // The chair must have a player; both callers check this before the call.
    r.userId = int32_t(t.m_players[c]->m_userId);
    r.scoreFactor = t.m_scoreFactor;
    r.chair = c;
    r.baseScore = t.m_baseScore;
    r.baseDeposit = t.m_baseDeposit;
    r.scoreBefore = result.scoreBefore[c];
    r.depositBefore = result.depositBefore[c];
    r.scoreDelta = result.scoreDelta[c];
    r.depositDelta = result.depositDelta[c];
    r.levelAfter = result.levelAfter[c];
    std::memcpy(r.levelTitle, result.levelTitle[c], sizeof(r.levelTitle));
    // The bytes are copied without regard to a terminator, so the last one is forced to 0 to keep
    // the title a valid string.
    r.levelTitle[sizeof(r.levelTitle) - 1] = 0;
    r.fee = result.fee[c];
    t.GetPlayTime(r.playSeconds, r.playMinutes);
    r.games = 1;
    r.word48 = 0;
    SetOutcome(r);
}

// Each record sits at the index of its chair, and the record of an empty chair is not touched.
// AddResultTotals relies on this layout.
int32_t CGameTable::FillScoreRecords(const GameResultRecord& result, int32_t,
                                     ScoreRecord (&records)[TABLE_MAX_CHAIRS]) {
    for (int32_t c = 0; c < m_chairCount; ++c)
        if (m_players[c]) FillScoreFromResult(*this, result, c, records[c]);
    return m_chairCount;
}

// Records are packed without gaps, unlike in FillScoreRecords: if only chairs 0 and 2 play, they
// land in records 0 and 1, and the chair field tells whose they are.
int32_t CGameTable::FillLeaveScoreRecords(const GameResultRecord& result, int32_t,
                                          ScoreRecord (&records)[TABLE_MAX_CHAIRS]) {
    int32_t k = 0;
    for (int32_t c = 0; c < m_chairCount; ++c)
        if (m_players[c] && m_players[c]->m_waitingFlag == 0)
            FillScoreFromResult(*this, result, c, records[k++]);
    return m_chairCount;
}

int32_t CGameTable::FillGameEnd(GameResultRecord& result, int32_t a, int32_t, int32_t value,
                                EndHead& head, ScoreRecord (&records)[TABLE_MAX_CHAIRS]) {
    head.recordCount = m_chairCount;
    head.roomId = m_roomId;
    head.hostValue = value;
    head.resetTick = int32_t(m_resetTick);
    head.flags = 0;
    if (NotAllFlag4()) head.flags |= END_HEAD_FLAG_1;
    if (IsAboveLimit(result, a)) head.flags |= END_HEAD_ABOVE_LIMIT;
    // Written for all chairs, because FillScoreFromResult leaves these two words alone. An empty
    // chair's record thus still carries the room and host words.
    for (int32_t c = 0; c < m_chairCount; ++c) {
        records[c].roomId = m_roomId;
        records[c].hostValue = value;
    }
    FillScoreRecords(result, a, records);
    return 1;
}

int32_t CGameTable::FillLeaveEnd(GameResultRecord& result, int32_t a, int32_t, int32_t value,
                                 EndHead& head, ScoreRecord (&records)[TABLE_MAX_CHAIRS]) {
    int32_t playing = 0;
    bool allFlag4 = true;
    for (int32_t c = 0; c < m_chairCount; ++c) {
        // Must stay the same test as in FillLeaveScoreRecords: the number counted here is the
        // record count in the head and the number of packed records that get their room and host
        // words below.
        if (!m_players[c] || m_players[c]->m_waitingFlag != 0) continue;
        ++playing;
        if (!(m_userFlags[c] & 0x4)) allFlag4 = false;
    }
    head.recordCount = playing;
    head.roomId = m_roomId;
    head.hostValue = value;
    head.resetTick = int32_t(m_resetTick);
    head.flags = 0;
    if (allFlag4) head.flags |= END_HEAD_FLAG_1;
    if (m_leaveFlag) head.flags |= END_HEAD_LEAVE_FLAG;
    FillLeaveScoreRecords(result, a, records);
    for (int32_t k = 0; k < playing; ++k) {
        records[k].roomId = m_roomId;
        records[k].hostValue = value;
    }
    return 1;
}

// The player's figures come from the leaver record and not from m_players, so the chair may
// already be empty or taken by somebody else. The won and drawn fields are not written and keep
// what the caller put there.
int32_t CGameTable::FillLeaverRecord(const LeaverRecord& leaver, int32_t, int32_t, int32_t chair,
                                     int32_t value, EndHead& head, ScoreRecord& record) {
    head.recordCount = 1;
    head.roomId = m_roomId;
    head.hostValue = value;
    head.resetTick = int32_t(m_resetTick);
    head.flags = END_HEAD_LEAVER;
    for (int32_t c = 0; c < std::min(chair, m_chairCount); ++c)
        if (m_userFlags[c] & 0x4) head.flags |= END_HEAD_FLAG_1;

    record.userId = leaver.userId;
    record.roomId = m_roomId;
    record.scoreFactor = m_scoreFactor;
    record.chair = chair;
    record.hostValue = value;
    record.baseScore = leaver.baseScore;
    record.baseDeposit = leaver.baseDeposit;
    record.scoreBefore = leaver.scoreBefore;
    record.depositBefore = leaver.depositBefore;
    record.scoreDelta = leaver.scoreDelta;
    record.depositDelta = leaver.depositDelta;
    record.levelAfter = leaver.levelAfter;
    plat::SetFieldText(record.levelTitle, plat::FieldText(leaver.levelTitle));
    record.fee = leaver.fee;
    // Measured at the moment of the call, so it gives the time from the start of the game until
    // this record is made.
    GetPlayTime(record.playSeconds, record.playMinutes);
    record.games = 1;
    record.word48 = 0;
    record.lost = 1;  // leaving a running game counts as a loss, whatever it cost
    return 1;
}

// Reads records by chair, so it fits the array from FillScoreRecords and not the packed one from
// FillLeaveScoreRecords. Each call adds the minutes again, so it must run once per game.
int32_t CGameTable::AddResultTotals(const ScoreRecord (&records)[TABLE_MAX_CHAIRS]) {
    for (int32_t c = 0; c < m_chairCount; ++c)
        if (m_players[c]) m_players[c]->m_playMinutes += records[c].playMinutes;
    return 1;
}

// Finds the player through the record's chair field. If the chair has been vacated nothing is
// added, and the answer is still 1.
int32_t CGameTable::AddLeaverTotal(const ScoreRecord& record) {
    if (IsValidChair(record.chair) && m_players[record.chair])
        m_players[record.chair]->m_playMinutes += record.playMinutes;
    return 1;
}

// Needs CHAIR_STATE_1 on every chair and a player in each. A missing player ends the loop with 0
// and leaves out partly filled, so its contents count only when the answer is 1.
int32_t CGameTable::FillSeatSummary(SeatSummary& out, const LevelTitleMap& titleMap) {
    if (!AllHaveFlags(m_chairState, m_chairCount, CHAIR_STATE_1)) return 0;
    out.chairCount = m_chairCount;
    for (int32_t c = 0; c < m_chairCount; ++c) {
        const CTablePlayer* p = m_players[c];
        if (!p) return 0;
        SeatSummaryEntry& e = out.entries[c];
        e.userId = int32_t(p->m_userId);
        e.chair = c;
        e.score = p->m_score;
        e.deposit = p->m_deposit;
        e.level = p->m_level;
        std::memset(e.levelTitle, 0, sizeof(e.levelTitle));
        CopyLevelTitle(titleMap, p->m_level, e.levelTitle, sizeof(e.levelTitle));
    }
    return 1;
}

// v is the viewer's position in the list; that entry is left as it came. The generated words are
// cached afterwards so that FillGeneratedPlayerCached can show the same viewer the same values
// again.
void CGameTable::FillGeneratedPlayers(int32_t v, SeatListRecord& list) {
    const int n = list.UsableCount(m_chairCount);
    for (int i = 0; i < n; ++i)
        if (i != v && list.IsPresent(i)) FillGeneratedPlayer(v, list.Entry(i));
    CachePlayerPairs(v, list);
}

int32_t CGameTable::FillGeneratedPlayer(int32_t, uint8_t* entry) {
    if (!entry) return 0;
    // The seat's chair comes from the host's list: one outside the table or without a player
    // gets nothing written.
    const int32_t chair = plat::GetLeI32(entry + SeatListRecord::kChairOffset);
    if (!IsValidChair(chair) || !m_players[chair]) return 0;
    const CTablePlayer* p = m_players[chair];
    // The player's two seed words are mixed into the tick so that seats filled within the same
    // millisecond can still get different values. The sum is unsigned, so an overflow merely
    // wraps.
    CrtSrand(plat::GetTickCount() + 10u * uint32_t(p->m_seedWord2) + uint32_t(p->m_seedWord1));
    auto put = [entry](size_t offset, int32_t value) { plat::SetLeI32(entry + offset, value); };
    // The draws below share one random sequence, so adding, removing or reordering a CrtRand call
    // changes every value after it. This one sets the flag for remainders 0 to 9, that is 10 out
    // of 100.
    put(kGenFlag4, CrtRand() % 100 < 10 ? 1 : 0);
    const int32_t word20 = CrtRand() % 2;
    put(kGenWord20, word20);
    put(kGenWord24, CrtRand() % 107);
    // Gives 10 to 100, both included.
    put(kGenWord28, CrtRand() % 91 + 10);
    int32_t word32 = CrtRand() % 187;
    // Keeps the two words consistent: when word20 is 1, word32 is at least 1, and when word20 is
    // 0, a lone 1 is turned into 0. Larger values stay as drawn.
    if (word32 == 0 && word20 == 1)
        word32 = 1;
    else if (word32 == 1 && word20 == 0)
        word32 = 0;
    put(kGenWord32, word32);
    put(kGenWord84, 1000);
    put(kGenWord92, 100);
    // The level is worked out from the same 100 that was just written at kGenWord92, so the two
    // must be changed together.
    put(kGenLevel88, GetLevel(100, m_levelUnit));
    std::memset(entry + kGenZero96, 0, 24);
    plat::SetFieldText(reinterpret_cast<char*>(entry + SeatListRecord::kNameOffset),
                       SeatListRecord::kNameSize, GetChairLabel(chair));
    // Clears bytes 68 to 83 and so ends right before kGenWord84, which has already been written; a
    // longer clear would wipe it.
    std::memset(entry + kGenZero68, 0, 16);
    return 0;
}

// Generates the whole entry first and then puts the remembered three words over the new ones.
// Without a cache or a valid viewer the fresh values stay.
void CGameTable::FillGeneratedPlayerCached(int32_t v, uint8_t* entry) {
    FillGeneratedPlayer(v, entry);
    if (!entry || m_pairCache.empty() || !IsValidChair(v)) return;
    const int32_t chair = plat::GetLeI32(entry + SeatListRecord::kChairOffset);
    if (!IsValidChair(chair) || !m_players[chair]) return;
    // One row per viewer, one slot per chair: with 4 chairs, viewer 1 and chair 2 the slot starts
    // at byte (1 * 4 + 2) * 32 = 192.
    const uint8_t* slot =
        &m_pairCache[(size_t(v) * size_t(m_chairCount) + size_t(chair)) * kPairSlotSize];
    for (size_t w = 0; w < 3; ++w)
        plat::SetLeI32(entry + kPairWords[w], plat::GetLeI32(slot + 4 * w));
}

void CGameTable::CachePlayerPairs(int32_t v, SeatListRecord& list) {
    if (!IsValidChair(v)) return;
    const size_t cc = size_t(m_chairCount);
    // Allocated on first use for all viewers at once; later calls overwrite only the row of their
    // own viewer.
    if (m_pairCache.empty()) m_pairCache.assign(cc * cc * kPairSlotSize, 0);
    const int n = list.UsableCount(m_chairCount);
    size_t k = 0;
    // The bound on k keeps a row from running into the next viewer's. The viewer's own entry uses
    // up a slot although nothing is stored in it.
    for (int i = 0; i < n && k < cc; ++i) {
        if (!list.IsPresent(i)) continue;
        if (i != v) {
            const uint8_t* e = list.Entry(i);
            uint8_t* slot = &m_pairCache[(size_t(v) * cc + k) * kPairSlotSize];
            for (size_t w = 0; w < 3; ++w)
                plat::SetLeI32(slot + 4 * w, plat::GetLeI32(e + kPairWords[w]));
        }
        ++k;
    }
}

// Names do not depend on who is looking, so there is a single row with one slot per present entry,
// rewritten from the start on each call.
void CGameTable::CachePlayerNames(SeatListRecord& list) {
    const size_t cc = size_t(m_chairCount);
    if (cc == 0) return;
    if (m_nameCache.empty()) m_nameCache.assign(cc * kNameSlotSize, 0);
    const int n = list.UsableCount(m_chairCount);
    size_t k = 0;
    for (int i = 0; i < n && k < cc; ++i) {
        if (!list.IsPresent(i)) continue;
        plat::SetFieldText(reinterpret_cast<char*>(&m_nameCache[k * kNameSlotSize]), kNameSlotSize,
                           list.EntryName(i));
        ++k;
    }
}

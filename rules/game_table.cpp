// The table base: seats, users, lookers, state bits, turns, teams and resets.
#include "rules/game_table.h"

#include <cstring>

#include "platform/clock.h"
#include "rules/game_helpers.h"

namespace {

// Per-chair arrays such as m_teamOf and m_players have TABLE_MAX_CHAIRS entries, and many loops
// below run to m_chairCount without a second check. A count that passes here keeps those loops
// inside the arrays.
bool ChairCountAccepted(int32_t chairCount) {
    return chairCount >= 1 && chairCount <= TABLE_MAX_CHAIRS;
}

}  // namespace

CGameTable::CGameTable(int32_t roomId, int32_t scoreFactor, int32_t levelUnit, int32_t chairCount,
                       int32_t tableOptions, int32_t spareWord6, int32_t spareWord7)
    : CGameTable(ResetByDerived{}, roomId, scoreFactor, levelUnit, chairCount, tableOptions,
                 spareWord6, spareWord7) {
    // Inside a constructor this call reaches CGameTable's own ResetTable, not an override. A
    // derived class therefore uses the tagged constructor and resets once its own members exist.
    ResetTable(1);
}

CGameTable::CGameTable(ResetByDerived, int32_t roomId, int32_t scoreFactor, int32_t levelUnit,
                       int32_t chairCount, int32_t tableOptions, int32_t spareWord6,
                       int32_t /*spareWord7*/)
    : m_roomId(roomId),
      m_scoreFactor(scoreFactor),
      m_levelUnit(levelUnit),
      m_chairCount(ChairCountAccepted(chairCount) ? chairCount : 0),
      m_tableOptions(tableOptions),
      m_spareWord6(spareWord6) {
    // m_teamOf has no initializer in the class, so it must be filled here; -1 means the chair
    // belongs to no team, while 0 would put it in team 0.
    for (int32_t& team : m_teamOf) team = -1;
    m_ownerId = 0;
    m_ownerChanged = 0;
    ClearRoomSettings();
    std::memset(m_chairSnapshot, 0, sizeof(m_chairSnapshot));
}

// The players go first, as a full reset would free them; everything else the table holds goes
// with its members, so the rest of a reset (the clock read, the lock) is not needed here.
CGameTable::~CGameTable() {
    m_userMap.Clear();
}

// Takes the game count over from the host's record and restarts both the turn and the state clock.
// SetState replaces all state bits, so a table that was playing stops counting as playing here.
void CGameTable::SetRoomSettings(const RoomSettingsRecord& record) {
    m_roomSettings = record;
    m_gameCount = record.GameCount();
    m_turnTick = m_stateTick = plat::GetTickCount();
    SetState(TABLE_STATE_ROOM_SET);
}

void CGameTable::ClearRoomSettings() {
    m_roomSettings = RoomSettingsRecord{};
}

int32_t CGameTable::HasRoomKind() {
    return m_roomSettings.RoomKind() != 0 ? 1 : 0;
}

// Shared by the full form of ResetTable and by ResetGameValues, so a new start value added to the
// class needs its zero here to be covered by both.
void CGameTable::ClearStartValues() {
    m_allFlag2 = m_allFlag4 = m_allFlag4000 = 0;
    m_reserved1 = m_reserved2 = m_recentJoinSwitch = m_reserved4 = 0;
    m_baseScore = m_baseDeposit = 0;
    m_startBase = m_minDeposit = m_feeRate = m_escapeCap = m_escapeFeePercent = 0;
    m_resultLimit = m_settleMode = m_fixedFee = m_baseCap = m_playTimeCap = 0;
    m_minScore = m_maxScore = m_cutRate = m_cutThreshold = 0;
}

void CGameTable::FreePendingResult() {
    // Swapping with an empty temporary releases the buffer's memory; clear() would set the size to
    // 0 but could keep the capacity.
    std::vector<uint8_t>().swap(m_pendingResult);
    m_pendingResultSize = 0;
    m_pendingResultBase = -1;
}

void CGameTable::ZeroCaches() {
    std::fill(m_pairCache.begin(), m_pairCache.end(), 0);
    std::fill(m_nameCache.begin(), m_nameCache.end(), 0);
}

// With full set, users, seats, teams, start values and the game count go as well. Without it they
// stay, so the same players can go on to another game while turn, consent, pause and chair states
// start afresh. Neither form touches m_roomSettings; ClearRoomSettings does that.
void CGameTable::ResetTable(int32_t full) {
    uint32_t now = plat::GetTickCount();
    if (full) {
        // Clearing the map destroys the player objects, which leaves the raw pointers in m_players
        // dangling until they are zeroed two lines below. Nothing may read a seat in between.
        m_userMap.Clear();
        for (auto& lookers : m_lookerMaps) lookers.Clear();
        std::memset(m_players, 0, sizeof(m_players));
        std::memset(m_chairLinks, 0, sizeof(m_chairLinks));
        std::memset(m_userFlags, 0, sizeof(m_userFlags));
        std::memset(m_seatFlags, 0, sizeof(m_seatFlags));
        m_ownerId = 0;
        m_ownerChanged = 0;
        ClearStartValues();
        m_firstGameFlag = m_gameCount = m_bankerChair = m_turnOwnerValue = 0;
        for (int32_t& team : m_teamOf) team = -1;
        std::memset(m_joinTick, 0, sizeof(m_joinTick));
        std::memset(m_notReadyCount, 0, sizeof(m_notReadyCount));
        m_resetTick = now;
        ZeroCaches();
    }
    std::memset(m_gameId, 0, sizeof(m_gameId));
    m_stateFlags = 0;
    m_stateTick = now;
    // No chair has the turn. Together with the zero m_turnStartTick this makes the next
    // SetCurrentChair charge no time to anybody.
    m_currentChair = -1;
    m_turnTick = m_turnStartTick = m_gameStartTick = m_turnLimitMs = 0;
    std::memset(m_usedTime, 0, sizeof(m_usedTime));
    std::memset(m_consentExempt, 0, sizeof(m_consentExempt));
    std::memset(m_chairTurnTick, 0, sizeof(m_chairTurnTick));
    std::memset(m_chairCounter, 0, sizeof(m_chairCounter));
    std::memset(m_chairState, 0, sizeof(m_chairState));
    std::memset(m_reservedChairA, 0, sizeof(m_reservedChairA));
    std::memset(m_reservedChairB, 0, sizeof(m_reservedChairB));
    std::memset(m_reservedChairC, 0, sizeof(m_reservedChairC));
    std::memset(m_consent, 0, sizeof(m_consent));
    m_endReason = 0;
    FreePendingResult();
    ClearPause();
    m_leaveFlag = 0;
    std::memset(m_leaveReserved, 0, sizeof(m_leaveReserved));
    std::memset(m_chairSnapshot, 0, sizeof(m_chairSnapshot));
    std::memset(m_lossForgiven, 0, sizeof(m_lossForgiven));
    // Written through the setter so that the store happens under m_ownerLock, the lock
    // GetLockedWord reads it with.
    SetLockedWord(0);
    m_gameStartSeconds = 0;
}

// Resets the values of the game but keeps the people: users, seats, lookers, teams and join ticks
// stay. Unlike both forms of ResetTable it also leaves the game id, the chair state bits and the
// pause as they are.
void CGameTable::ResetGameValues() {
    uint32_t now = plat::GetTickCount();
    ClearStartValues();
    m_firstGameFlag = m_gameCount = m_bankerChair = m_turnOwnerValue = 0;
    m_stateFlags = 0;
    m_stateTick = m_resetTick = now;
    m_currentChair = -1;
    m_turnTick = m_turnStartTick = m_gameStartTick = m_turnLimitMs = 0;
    m_endReason = 0;
    FreePendingResult();
    m_leaveFlag = 0;
    std::memset(m_leaveReserved, 0, sizeof(m_leaveReserved));
    std::memset(m_usedTime, 0, sizeof(m_usedTime));
    std::memset(m_consentExempt, 0, sizeof(m_consentExempt));
    std::memset(m_chairTurnTick, 0, sizeof(m_chairTurnTick));
    std::memset(m_chairCounter, 0, sizeof(m_chairCounter));
    std::memset(m_reservedChairA, 0, sizeof(m_reservedChairA));
    std::memset(m_reservedChairB, 0, sizeof(m_reservedChairB));
    std::memset(m_reservedChairC, 0, sizeof(m_reservedChairC));
    std::memset(m_consent, 0, sizeof(m_consent));
    std::memset(m_chairSnapshot, 0, sizeof(m_chairSnapshot));
    ZeroCaches();
    SetLockedWord(0);
}

// Empties the chair's words without deleting anybody: the player object belongs to m_userMap, so
// it has to be taken out there as well, as RemovePlayer does. The ids of the chair's lookers are
// dropped, but their objects stay in the map. The range test uses the array size, so chairs beyond
// m_chairCount may be cleared too.
void CGameTable::ClearChair(int32_t chair) {
    if (chair < 0 || chair >= TABLE_MAX_CHAIRS) return;
    m_players[chair] = nullptr;
    m_lookerMaps[chair].Clear();
    m_chairLinks[chair] = 0;
    m_userFlags[chair] = m_seatFlags[chair] = 0;
    m_joinTick[chair] = m_usedTime[chair] = m_chairTurnTick[chair] = 0;
    m_consentExempt[chair] = m_chairCounter[chair] = m_chairState[chair] = 0;
    m_reservedChairA[chair] = m_reservedChairB[chair] = m_reservedChairC[chair] = 0;
    m_notReadyCount[chair] = 0;
    m_teamOf[chair] = -1;
}

// Refuses a chair outside the table and an id already at the table (as player or looker): a
// second object under one id would leave the first one seated but owned by nobody.
int32_t CGameTable::AddPlayer(std::unique_ptr<CTablePlayer> player) {
    if (!player) return -1;
    // The count covers everybody in m_userMap, lookers included. At a table of 3 chairs, 2 players
    // and 1 looker already reach the limit.
    if (GetUserCount() >= m_chairCount) return -1;
    int32_t chair = player->m_chair;
    if (!IsValidChair(chair)) return -1;
    if (m_players[chair]) return -1;
    if (m_userMap.Contains(player->m_userId)) return -1;
    // The raw pointer stays good after the move below, because moving a unique_ptr hands over
    // ownership without relocating the object.
    m_players[chair] = player.get();
    // A ready mark left by an earlier occupant must not count for the new player; the other state
    // bits of the chair are kept.
    m_chairState[chair] &= ~CHAIR_STATE_READY;
    // The id is read before the move, since the order in which call arguments are evaluated is not
    // fixed and player may be null by then.
    uint32_t id = player->m_userId;
    m_userMap.Set(id, std::move(player));
    return GetUserCount();
}

int32_t CGameTable::AddLooker(std::unique_ptr<CTablePlayer> looker, int32_t chair) {
    if (!looker || !IsValidChair(chair)) return -1;
    if (m_userMap.Contains(looker->m_userId)) return -1;
    // FindPlayer and FindLooker tell the two kinds of user apart by this flag alone, so a looker
    // stored with 0 would be found as a player. A nonzero value set by the caller is kept.
    if (looker->m_lookerFlag == 0) looker->m_lookerFlag = 1;
    uint32_t id = looker->m_userId;
    m_lookerMaps[chair].Set(id, 1);
    m_userMap.Set(id, std::move(looker));
    return GetUserCount();
}

int32_t CGameTable::RemovePlayer(uint32_t userId, int32_t destroy) {
    // With no place to hand the object to, it is deleted even when destroy is 0; destroy then
    // decides just whether the ownership hand-over runs.
    return RemovePlayer(userId, destroy, nullptr);
}

// Only the seated player of a chair is removed here: a looker's object names the chair it came
// with, and clearing that chair would unseat whoever really sits there.
int32_t CGameTable::RemovePlayer(uint32_t userId, int32_t destroy,
                                 std::unique_ptr<CTablePlayer>* keep) {
    std::unique_ptr<CTablePlayer>* found = m_userMap.Find(userId);
    if (found == nullptr) return -1;
    // Read before Take moves the object out of the map, after which found must not be used.
    const int32_t chair = (*found)->m_chair;
    if (chair < 0 || chair >= TABLE_MAX_CHAIRS || m_players[chair] != found->get()) return -1;
    std::unique_ptr<CTablePlayer> object;
    m_userMap.Take(userId, object);
    // The object has left the map and the seat before OnUserRemoved runs, so the hand-over sees an
    // empty map when the last user goes and cannot pick the leaving user as the new owner.
    m_players[chair] = nullptr;
    OnUserRemoved(object.get(), destroy);
    // Without the destroy flag the object goes back to the caller when it asked for it; an
    // object nobody takes back is deleted rather than lost.
    if (!destroy && keep) *keep = std::move(object);
    object.reset();
    // Comes last and also applies when the object is kept: its ready mark, times, team and the
    // chair's looker ids are gone, so seating it again starts with clean chair words.
    ClearChair(chair);
    return chair;
}

// The looker path deletes only lookers: deleting a seated player here would leave its chair
// pointing at a freed object.
void CGameTable::RemoveLooker(uint32_t userId, int32_t chair) {
    std::unique_ptr<CTablePlayer>* object = m_userMap.Find(userId);
    if (object && (*object)->m_lookerFlag != 0) m_userMap.Remove(userId);
    if (IsValidChair(chair)) m_lookerMaps[chair].Remove(userId);
}

// Takes the id off the watch list of each valid chair, for callers that don't know which one the
// user watched. With fromUserMap 0 the looker object stays in the map; a seated player is not
// deleted in either case.
void CGameTable::RemoveUserEverywhere(uint32_t userId, int32_t fromUserMap) {
    if (fromUserMap) {
        std::unique_ptr<CTablePlayer>* object = m_userMap.Find(userId);
        if (object && (*object)->m_lookerFlag != 0) m_userMap.Remove(userId);
    }
    for (int32_t chair = 0; chair < m_chairCount; ++chair) m_lookerMaps[chair].Remove(userId);
}

int32_t CGameTable::IsPlayer(uint32_t userId) {
    return FindPlayer(userId) ? 1 : 0;
}
int32_t CGameTable::IsLooker(uint32_t userId) {
    return FindLooker(userId) ? 1 : 0;
}

int32_t CGameTable::IsFull() {
    // Lookers count here too, because they share m_userMap with the players.
    return static_cast<int32_t>(m_userMap.Size()) == m_chairCount ? 1 : 0;
}
int32_t CGameTable::IsEmpty() {
    return m_userMap.Empty() ? 1 : 0;
}
int32_t CGameTable::IsFullInKindRoom() {
    return IsFull() && HasRoomKind() ? 1 : 0;
}
int32_t CGameTable::IsValidChair(int32_t chair) {
    return chair >= 0 && chair < m_chairCount ? 1 : 0;
}

int32_t CGameTable::IsPlayerInChair(uint32_t userId, int32_t chair) {
    return IsValidChair(chair) && m_players[chair] && m_players[chair]->m_userId == userId ? 1 : 0;
}

int32_t CGameTable::GetUserCount() {
    return static_cast<int32_t>(m_userMap.Size());
}

// The table keeps ownership of the returned object, so the pointer is good only until that user is
// removed or the map is cleared. A looker's id gives null.
CTablePlayer* CGameTable::FindPlayer(uint32_t userId) {
    std::unique_ptr<CTablePlayer>* object = m_userMap.Find(userId);
    return object && (*object)->m_lookerFlag == 0 ? object->get() : nullptr;
}

CTablePlayer* CGameTable::FindLooker(uint32_t userId) {
    std::unique_ptr<CTablePlayer>* object = m_userMap.Find(userId);
    return object && (*object)->m_lookerFlag != 0 ? object->get() : nullptr;
}

bool CGameTable::IsLookingAt(uint32_t userId, int32_t chair) const {
    // The range test is written out because IsValidChair is not const and cannot be called from
    // here.
    return chair >= 0 && chair < m_chairCount && m_lookerMaps[chair].Contains(userId);
}

// The base deals no cards and just picks the chair that opens. BeginFirstTurn reads m_bankerChair,
// so this has to run before it.
void CGameTable::DealCards() {
    m_bankerChair = ChooseFirstPlayer();
}

int32_t CGameTable::FillGameState(uint8_t* out, int32_t size, int32_t, int32_t) {
    if (out && size > 0) std::memset(out, 0, static_cast<size_t>(size));
    return 0;
}

int32_t CGameTable::FillGameStart(uint8_t* out, int32_t size, int32_t, int32_t) {
    if (out && size > 0) std::memset(out, 0, static_cast<size_t>(size));
    return 0;
}

int32_t CGameTable::IsIdle() {
    return (m_stateFlags & TABLE_STATE_PLAYING) ? 0 : 1;
}

int32_t CGameTable::CountTeams() {
    bool seen[TABLE_MAX_CHAIRS] = {};
    int32_t teams = 0;
    for (int32_t chair = 0; chair < m_chairCount; ++chair) {
        int32_t team = m_teamOf[chair];
        // A chair without a team holds -1, which would index outside seen. Teams 0, 1, 0, -1 on
        // four chairs give 2.
        if (team < 0 || team >= TABLE_MAX_CHAIRS || seen[team]) continue;
        seen[team] = true;
        ++teams;
    }
    return teams;
}

int32_t CGameTable::GetTeamSize(int32_t team) {
    // Asking for team -1 gives 0 rather than the number of chairs without a team.
    if (team < 0 || team >= TABLE_MAX_CHAIRS) return 0;
    int32_t size = 0;
    for (int32_t chair = 0; chair < m_chairCount; ++chair)
        if (m_teamOf[chair] == team) ++size;
    return size;
}

int32_t CGameTable::CountOutsideTeam(int32_t team) {
    int32_t count = 0;
    for (int32_t chair = 0; chair < m_chairCount; ++chair)
        if (m_teamOf[chair] != -1 && m_teamOf[chair] != team) ++count;
    return count;
}

// Searches downwards through PrevChair and leaves out the starting chair. With teams 0, 1, 1 on
// chairs 0 to 2, a search from chair 1 for team 1 passes chair 0 and returns 2. The walk ends
// because it comes back to the valid starting chair.
int32_t CGameTable::NextChairInTeam(int32_t chair, int32_t team) {
    if (!IsValidChair(chair)) return -1;
    for (int32_t c = PrevChair(chair); c != chair; c = PrevChair(c))
        if (m_teamOf[c] == team) return c;
    return -1;
}

int32_t CGameTable::NextChairOutsideTeam(int32_t chair, int32_t team) {
    if (!IsValidChair(chair)) return -1;
    // Chairs without a team are skipped, so -1 is returned when the other chairs are all teamless
    // or in the given team.
    for (int32_t c = PrevChair(chair); c != chair; c = PrevChair(c))
        if (m_teamOf[c] != -1 && m_teamOf[c] != team) return c;
    return -1;
}

void CGameTable::ResetTeams() {
    // Everyone plays alone: CountTeams then equals the chair count. The loop covers the whole
    // array, including entries beyond m_chairCount.
    for (int32_t chair = 0; chair < TABLE_MAX_CHAIRS; ++chair) m_teamOf[chair] = chair;
}

// Packs the flag into the low 32 bits and the game count into the high 32; in the first game that
// is 0x100000001. The casts to uint32_t stop a negative flag from spreading its sign into the
// count. The flag is raised here but not lowered, so it lasts until a reset.
int64_t CGameTable::UpdateFirstGameFlag() {
    if (m_gameCount == 1) m_firstGameFlag = 1;
    return static_cast<int64_t>(static_cast<uint32_t>(m_firstGameFlag)) |
           (static_cast<int64_t>(static_cast<uint32_t>(m_gameCount)) << 32);
}

int32_t CGameTable::SetCurrentChair(int32_t chair, int32_t seconds) {
    uint32_t now = plat::GetTickCount();
    if (m_currentChair >= 0 && m_currentChair < TABLE_MAX_CHAIRS && m_turnStartTick != 0)
        m_usedTime[m_currentChair] += now - m_turnStartTick;
    m_currentChair = chair;
    m_turnTick = m_turnStartTick = now;
    if (chair >= 0 && chair < TABLE_MAX_CHAIRS) m_chairTurnTick[chair] = now;
    // For 18 seconds the limit is 19000 ms.
    m_turnLimitMs = static_cast<uint32_t>(seconds) * 1000u + 1000u;
    return chair;
}

int32_t CGameTable::SwitchCurrentChair(int32_t chair) {
    // Returning early keeps m_turnStartTick, so the running turn goes on being measured from its
    // real start.
    if (chair == m_currentChair) return chair;
    uint32_t now = plat::GetTickCount();
    if (m_currentChair >= 0 && m_currentChair < TABLE_MAX_CHAIRS && m_turnStartTick != 0)
        m_usedTime[m_currentChair] += now - m_turnStartTick;
    m_currentChair = chair;
    m_turnTick = m_turnStartTick = now;
    return chair;
}

// Moves m_turnTick alone; m_turnStartTick stays, so the time charged to the chair at the end of
// the turn is not shortened.
uint32_t CGameTable::StampTurnTick() {
    return m_turnTick = plat::GetTickCount();
}

int32_t CGameTable::PrevChair(int32_t chair) {
    if (m_chairCount <= 0) return -1;
    // Adding m_chairCount - 1 steps back without going below 0 for a valid chair: with 3 chairs, 0
    // becomes 2 % 3 = 2. A remainder takes the sign of its dividend in C++, so -4 gives -2, which
    // the next line lifts to 1.
    int32_t c = (chair + m_chairCount - 1) % m_chairCount;
    return c < 0 ? c + m_chairCount : c;
}

int32_t CGameTable::NextChair(int32_t chair) {
    if (m_chairCount <= 0) return -1;
    // From -1, the value for no chair, this gives chair 0.
    int32_t c = (chair + 1) % m_chairCount;
    return c < 0 ? c + m_chairCount : c;
}

int32_t CGameTable::BeginFirstTurn() {
    // The switch leaves m_turnLimitMs alone, so after a reset it is still 0 until SetCurrentChair
    // sets one. If the banker already has the turn, nothing changes.
    SwitchCurrentChair(m_bankerChair);
    return m_currentChair;
}

int32_t CGameTable::ChooseFirstPlayer() {
    return RandomBelow(m_chairCount);
}
int32_t CGameTable::ChooseNextFirstPlayer(intptr_t, int32_t) {
    return RandomBelow(m_chairCount);
}

int32_t CGameTable::AddStateFlags(int32_t bits) {
    // Stamped even when bits is 0, which is how RefreshState restarts the state clock without
    // changing a bit.
    m_stateTick = plat::GetTickCount();
    m_stateFlags |= bits;
    if (bits & TABLE_STATE_PLAYING) m_stateFlags &= ~TABLE_STATE_ROOM_SET;
    return m_stateFlags;
}

int32_t CGameTable::ClearStateFlags(int32_t bits) {
    m_stateTick = plat::GetTickCount();
    m_stateFlags &= ~bits;
    return m_stateFlags;
}

void CGameTable::SetState(int32_t bits) {
    m_stateTick = plat::GetTickCount();
    m_stateFlags = bits;
}

int32_t CGameTable::SetEndReason(int32_t, int32_t flag) {
    return m_endReason = flag ? 8 : 4;
}

int32_t CGameTable::GetPairScoreSign(int32_t a, int32_t b, int32_t value) {
    // Tested before the range check, so equal chairs give -value whatever their number. Otherwise
    // the result is 1 for different teams and 0 for the same one; two chairs that both hold -1
    // count as the same.
    if (a == b) return -value;
    if (a < 0 || a >= TABLE_MAX_CHAIRS || b < 0 || b >= TABLE_MAX_CHAIRS) return 0;
    return m_teamOf[a] != m_teamOf[b] ? 1 : 0;
}

int32_t CGameTable::HasFlag100000() {
    // Two different bits lead to the same answer: 0x1000000 in the table options, or 0x100000 in
    // the flags of some user.
    return (m_tableOptions & TABLE_OPT_FLAG_100000) ||
                   AnyHasFlags(m_userFlags, m_chairCount, 0x100000)
               ? 1
               : 0;
}
int32_t CGameTable::NotAllFlag4() {
    return AllHaveFlag4(m_userFlags, m_chairCount) ? 0 : 1;
}
int32_t CGameTable::AnyUserFlag400() {
    return AnyHasFlags(m_userFlags, m_chairCount, 0x400);
}
int32_t CGameTable::AnyUserFlag80000() {
    return AnyHasFlags(m_userFlags, m_chairCount, 0x80000);
}
int32_t CGameTable::AnyUserFlag200() {
    return AnyHasFlags(m_userFlags, m_chairCount, 0x200);
}
int32_t CGameTable::AnyChairFlag1() {
    // The tests named after chairs read m_seatFlags, those named after users read m_userFlags; the
    // same bit means different things in the two words.
    return AnyHasFlags(m_seatFlags, m_chairCount, 0x1);
}
int32_t CGameTable::AnyChairFlag40() {
    return AnyHasFlags(m_seatFlags, m_chairCount, 0x40);
}
int32_t CGameTable::AnyChairFlag2() {
    return AnyHasFlags(m_seatFlags, m_chairCount, 0x2);
}
int32_t CGameTable::AnyChairFlag1000() {
    return AnyHasFlags(m_seatFlags, m_chairCount, 0x1000);
}

int32_t CGameTable::IsChairAway(int32_t chair) {
    if (chair < 0 || chair >= TABLE_MAX_CHAIRS) return 0;
    return (m_chairState[chair] & (CHAIR_STATE_AWAY_20 | CHAIR_STATE_AWAY_8)) ? 1 : 0;
}

int32_t CGameTable::IsChairFlag10(int32_t chair) {
    if (chair < 0 || chair >= TABLE_MAX_CHAIRS) return 0;
    return (m_chairState[chair] & CHAIR_STATE_10) ? 1 : 0;
}

int32_t CGameTable::IncChairCounter(int32_t chair) {
    if (chair < 0 || chair >= TABLE_MAX_CHAIRS) return 0;
    // Returns the count after the step, so the first call gives 1 and 0 is left for a chair out of
    // range.
    return ++m_chairCounter[chair];
}

int32_t CGameTable::GetUserWord52(uint32_t userId) {
    std::unique_ptr<CTablePlayer>* object = m_userMap.Find(userId);
    return object && (*object)->m_userId == userId ? (*object)->m_seedWord2 : 0;
}

int32_t CGameTable::SetChairReady(int32_t chair) {
    if (IsValidChair(chair)) m_chairState[chair] |= CHAIR_STATE_READY;
    // The chair comes back even when it was not valid and nothing was marked, so the result does
    // not tell success.
    return chair;
}

void CGameTable::ClearPause() {
    m_pauseStartTick = 0;
    m_pauseSeconds = 0;
}

int32_t CGameTable::CountSeatedPlayers() {
    int32_t count = 0;
    for (int32_t chair = 0; chair < m_chairCount; ++chair)
        if (m_players[chair] && static_cast<int32_t>(m_players[chair]->m_userId) > 0) ++count;
    return count;
}

int32_t CGameTable::GetChairExtra(int32_t, int32_t& extra, int32_t& scoreDelta,
                                  int32_t& depositDelta) {
    extra = scoreDelta = depositDelta = 0;
    return 0;
}

int32_t CGameTable::GetLockedWord() {
    plat::CriticalSectionLock lock(m_ownerLock);
    return m_lockedWord;
}

void CGameTable::SetLockedWord(int32_t value) {
    plat::CriticalSectionLock lock(m_ownerLock);
    m_lockedWord = value;
}

int32_t CGameTable::CountActivePlayers() {
    plat::CriticalSectionLock lock(m_ownerLock);
    int32_t count = 0;
    for (int32_t chair = 0; chair < m_chairCount; ++chair) {
        CTablePlayer* player = m_players[chair];
        if (player && player->m_waitingFlag == 0 && player->IsActive()) ++count;
    }
    return count;
}

int32_t CGameTable::IsChairActive(int32_t chair) {
    if (!IsValidChair(chair)) return 0;
    plat::CriticalSectionLock lock(m_ownerLock);
    CTablePlayer* player = m_players[chair];
    return player && player->m_waitingFlag == 0 && player->IsActive() ? 1 : 0;
}

// The owner hand-over: a leaving host passes the table to the first seated player (from chair
// 0) that it brought along; otherwise a leaving owner passes it to the first user in map order.
void CGameTable::OnUserRemoved(CTablePlayer* player, int32_t destroying) {
    // An object handed back to the caller with destroy 0 causes no hand-over, and m_ownerId stays
    // as it was.
    if (!destroying || !player) return;
    if (m_userMap.Empty()) {
        m_ownerId = 0;
        return;
    }
    uint32_t leaving = player->m_userId;
    if (player->m_hostFlag && player->m_ownerId == leaving) {
        uint32_t newOwner = 0;
        for (int32_t chair = 0; chair < m_chairCount; ++chair) {
            CTablePlayer* other = m_players[chair];
            // Players whose m_ownerId names someone else did not come with this host and keep
            // their owner.
            if (!other || other == player || other->m_ownerId != leaving) continue;
            if (newOwner == 0) {
                // The first match takes the table, and all matches, itself included, are then
                // pointed at it. If host 10 leaves and players 11 and 12 came along, 11 becomes
                // the owner and both carry m_ownerId 11.
                newOwner = other->m_userId;
                m_ownerId = newOwner;
                m_ownerChanged = 1;
            }
            other->m_ownerId = newOwner;
        }
        return;
    }
    if (m_ownerId == leaving) {
        // Returning false ends the walk at the first entry that holds an object. The map has
        // lookers in it too, so one of them may become the owner.
        m_userMap.ForEach([&](uint32_t id, std::unique_ptr<CTablePlayer>& object) {
            if (!object) return true;
            m_ownerId = id;
            m_ownerChanged = 1;
            return false;
        });
    }
}

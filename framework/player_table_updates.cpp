// The player table's updates: the hall's enter records, the server's table state, seat lists,
// results and the per-seat notifications. Each body's length is checked before a field is read;
// a body short of its fixed part, or of the records it announces, changes nothing.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <type_traits>

#include "framework/game_app.h"
#include "platform/record_io.h"
#include "platform/window.h"
#include "rules/table_records.h"

namespace {

using plat::ByteCursor;
using plat::FieldText;
using plat::SetFieldText;

// Sums that wrap as the 32-bit words on the wire do, without overflowing.
int32_t AddWrapped(int32_t a, int32_t b) {
    // Signed overflow is undefined in C++, unsigned addition wraps: 2147483647 + 1 gives
    // -2147483648 here.
    return int32_t(uint32_t(a) + uint32_t(b));
}

// The mask bit of a chair, so chair 3 gives 8. The chair must lie in 0..31, since a wider shift is
// undefined.
int32_t BitOf(int chair) {
    return int32_t(uint32_t(1) << chair);
}

bool IsChair(int32_t chair) {
    return chair >= 0 && chair < kMaxSeats;
}

// How many seat entries of entrySize from offset a list announcing `count` may give: at most
// eight, and only those the body holds.
int EntriesHeld(const ByteCursor& in, size_t offset, int32_t count, size_t entrySize) {
    // The offset is compared before the subtraction below, which is unsigned and would wrap to a
    // huge size for a body shorter than the offset.
    if (count <= 0 || offset > in.Size()) return 0;
    const size_t held = (in.Size() - offset) / entrySize;
    // With 3 entries of 136 bytes announced and 300 bytes left, held is 2 and the answer is 2. The
    // count is known to be positive here, so the cast to size_t keeps its value.
    return int(std::min<size_t>({size_t(count), size_t(kMaxSeats), held}));
}

}  // namespace

// ---- Shared steps ----

void CGameApp::RefreshPlayers(int32_t userId) {
    RefreshUserList();
    SceneRefreshPlayerDetail(userId);
}

PlayerRecord* CGameApp::SeatOfUser(int chair, int32_t userId) {
    PlayerRecord* seat = GetSeat(chair);
    // User id 0 marks an empty seat, so without the zero test a body naming user 0 would match any
    // empty chair.
    return seat && userId != 0 && seat->userId == userId ? seat : nullptr;
}

int CGameApp::SetChairToZeroIfNone() {
    // -1 stands for a chair not yet known; a chair that is already set is kept.
    if (m_chairNo == -1) m_chairNo = 0;
    return m_chairNo;
}

// ---- Conversions ----

void CGameApp::TablePlayerToRecord(PlayerRecord& record, const TablePlayerRecord& player, int chair,
                                   int tableNo) {
    // Fields not named in this method, such as status and levelId, keep what the record held
    // before. Both callers therefore pass a seat they have just reset.
    record.userId = player.userId;
    record.userFlags = player.userFlags;
    std::memcpy(record.name, player.name, sizeof record.name);
    std::memcpy(record.nickname, player.nickname, sizeof record.nickname);
    record.gender = player.gender;
    record.valueB = player.valueB;
    record.characterId = player.characterId;
    record.silver = player.silver;
    record.disconnects = player.disconnects;
    record.wins = player.wins;
    record.losses = player.losses;
    record.draws = player.draws;
    record.rounds = player.rounds;
    record.playSeconds = player.playSeconds;
    record.tableNo = tableNo;
    record.chair = chair;
    // The look-on flag and the 20 bytes after it.
    record.lookOn = 0;
    std::fill(std::begin(record.reserved152), std::end(record.reserved152), 0);
    record.runState = 0;
    record.reserved168[0] = 0;
    // Converting the own user's entry also moves the own chair and table number, so the loop in
    // OnTableState finds the own seat as it goes. The zero test keeps an empty entry from being
    // taken for the own user.
    if (player.userId != 0 && player.userId == GetUserID()) {
        m_chairNo = chair;
        m_tableNo = tableNo;
    }
}

namespace {

// Copies one field, whole arrays included.
template <class T>
void CopyField(T& to, const T& from) {
    // Built-in arrays cannot be assigned, so they are copied element by element. The choice is
    // made at compile time, because std::begin would not compile for a plain integer.
    if constexpr (std::is_array_v<T>) {
        std::copy(std::begin(from), std::end(from), std::begin(to));
    } else {
        to = from;
    }
}

// The fields a brief shares with the full record, as pairs (record field, brief field).
template <class Record, class Brief, class F>
void ForEachBriefField(Record& r, Brief& b, F&& f) {
    // One list serves both directions: the record field always comes first, and the function
    // passed in decides which side is written. A field added to both types must be added here, or
    // neither conversion carries it.
    f(r.userId, b.userId), f(r.userFlags, b.userFlags), f(r.status, b.status);
    f(r.tableNo, b.tableNo), f(r.chair, b.chair), f(r.gender, b.gender), f(r.valueB, b.valueB);
    f(r.netSpeed, b.netSpeed), f(r.characterId, b.characterId), f(r.name, b.name);
    f(r.nickname, b.nickname), f(r.silver, b.silver), f(r.levelId, b.levelId);
    f(r.score, b.score), f(r.disconnects, b.disconnects), f(r.wins, b.wins);
    f(r.losses, b.losses), f(r.draws, b.draws), f(r.rounds, b.rounds);
    f(r.playSeconds, b.playSeconds);
}

}  // namespace

// The brief holds a level id but no level name and no experience, so both are worked out after the
// shared fields are copied. Record fields outside the list and these two stay as they were, which
// is why the seat loaders reset a seat first.
void CGameApp::BriefToPlayerRecord(PlayerRecord& record, const PlayerBrief& brief) {
    ForEachBriefField(record, brief, [](auto& to, const auto& from) { CopyField(to, from); });
    SetFieldText(record.levelName, GetLevelName(brief.levelId));
    // Whole minutes of play, the rest cut off: 3725 seconds give 62.
    record.experience = brief.playSeconds / 60;
}

void CGameApp::PlayerRecordToBrief(PlayerBrief& brief, const PlayerRecord& record) {
    // The lambda's parameters are swapped against BriefToPlayerRecord, because the record is now
    // the source.
    ForEachBriefField(record, brief, [](const auto& from, auto& to) { CopyField(to, from); });
}

int CGameApp::LoadPlayerRecord(PlayerRecord& record, const uint8_t* source, size_t length) {
    PlayerSnapshot s;
    // The snapshot is read into a local first, so a source that cannot be read leaves the caller's
    // record untouched. Fields the snapshot lacks, such as tableNo and lookOn, keep their values
    // on success too.
    if (!plat::ReadRecord(s, source, length)) return 0;
    record.userId = s.userId;
    record.userFlags = s.userFlags;
    record.status = s.status;
    record.chair = s.chair;
    record.gender = s.gender;
    record.valueB = s.valueB;
    record.characterId = s.characterId;
    std::memcpy(record.name, s.name, sizeof record.name);
    std::memcpy(record.nickname, s.nickname, sizeof record.nickname);
    record.silver = s.silver;
    record.levelId = s.levelId;
    std::memcpy(record.levelName, s.levelName, sizeof record.levelName);
    record.score = s.score;
    record.disconnects = s.disconnects;
    record.wins = s.wins;
    record.losses = s.losses;
    record.draws = s.draws;
    record.rounds = s.rounds;
    record.playSeconds = s.playSeconds;
    return 1;
}

// ---- The hall's enter records ----

int CGameApp::LoadEnterRecord(const uint8_t* body, size_t length) {
    // Works in two stages: the body is checked and a new player table built on the side, then the
    // members are replaced together. An early 0 leaves the old state whole, but the 0 from the
    // last line means the record was taken and the own seat does not match the command line.
    ByteCursor in(body, length);
    HallRoomRecord room;
    HallTableRecord table;
    if (!in.Record(room) || !in.Record(table)) return 0;
    // Negative counts would turn into huge unsigned numbers below, and could even cancel out: -1
    // seated and 1 watching would add up to 0 players.
    if (table.seatedCount < 0 || table.lookOnCount < 0) return 0;
    // Everything the record announces must be there before anything is taken.
    const uint64_t players = uint64_t(table.seatedCount) + uint64_t(table.lookOnCount);
    if (!in.Has(players * PlayerRecord::kSize)) return 0;
    const size_t namesAt = in.Position() + size_t(players) * PlayerRecord::kSize;
    // The block of level names also takes up its 360 bytes when only match items are announced, so
    // the items' offset must count it. The names themselves are read only when hasLevelNames is
    // set.
    const bool hasNames = room.hasLevelNames != 0 || room.matchItemCount > 0;
    size_t itemsAt = namesAt + (hasNames ? kLevelNamesSize : 0);
    if (itemsAt > length) return 0;
    MatchItemsHead itemsHead{};
    bool takeItems = false;
    if (room.matchItemCount > 0) {
        if (!in.ReadRecordAt(itemsAt, itemsHead)) return 0;
        itemsAt += MatchItemsHead::kSize;
        // A head whose count differs from the room's, or more than 31 items, does not refuse the
        // record; it only means that no item is added.
        takeItems =
            itemsHead.itemCount == room.matchItemCount && room.matchItemCount <= kMaxMatchItems;
        if (takeItems && !in.HasAt(itemsAt, size_t(room.matchItemCount) * MatchItem::kSize))
            return 0;
    }

    PlayerTable next;
    // The enter record carries no table state, and next replaces m_players as a whole, so these
    // parts are carried over from the current table.
    next.stateHead = m_players.stateHead;
    std::copy(std::begin(m_players.tablePlayers), std::end(m_players.tablePlayers),
              next.tablePlayers);
    next.matchPhase = m_players.matchPhase;
    // Hiding needs bit 6 set and bit 1 clear. It never applies to the chair in m_chairNo, which
    // still has its value from before this load.
    const bool hideStatus12 =
        (room.roomOptions & ROOM_OPT_BIT6) && !(room.roomOptions & ROOM_OPT_BIT1);
    for (int32_t i = 0; i < table.seatedCount; ++i) {
        PlayerRecord p;
        // Read before any test, because each read moves the cursor on to the next record; a
        // skipped player must still be consumed. The result needs no check, as the length of all
        // players was verified above.
        in.Record(p);
        if (hideStatus12 && p.chair != m_chairNo && p.status == PLAYER_STATUS_HIDDEN) continue;
        // The chair comes from the body and is used as an index on the next line.
        if (!IsChair(p.chair)) continue;
        next.seats[p.chair] = p;
        // Counts only the players taken, so it can be lower than the announced number that stays
        // in m_table.
        ++next.seatedCount;
    }
    for (int32_t i = 0; i < table.lookOnCount; ++i) {
        PlayerRecord p;
        in.Record(p);
        // Watching users beyond kMaxLookOns are read and left out; the record is still accepted.
        if (next.lookOnCount < kMaxLookOns) next.lookOns[next.lookOnCount++] = p;
    }
    if (room.hasLevelNames != 0) {
        std::string text;
        in.ReadTextAt(namesAt, kLevelNamesSize, text);
        char* names[kMaxLevelNames] = {};
        const int count = SplitFields(text.data(), names, kMaxLevelNames, nullptr);
        // The first empty name ends the list, even if names follow it. Level ids after that point
        // keep the entry of the fresh table.
        for (int n = 0; n < count && names[n][0] != '\0'; ++n) next.levelNames[n] = names[n];
    } else {
        next.levelNames = m_players.levelNames;
    }

    // From here on members change, and no later step refuses the record.
    m_room = room;
    m_table = table;
    m_roomFlags = room.roomFlags;
    m_roomOptions = room.roomOptions;
    m_extraOptions = room.extraOptions;
    m_players = std::move(next);
    if (room.matchItemCount > 0) {
        // The match kind is passed on even when the items themselves were refused above.
        SetMatchItems(itemsHead.matchKind);
        for (int32_t i = 0; takeItems && i < room.matchItemCount; ++i) {
            MatchItem item;
            in.ReadRecordAt(itemsAt + size_t(i) * MatchItem::kSize, item);
            AddMatchItem(item);
        }
    }
    // Searched after the new table is in place, so it judges the record just loaded. An own player
    // who was left out or is not listed gives 0.
    const PlayerRecord* own = FindPlayer(GetUserID());
    return own && own->lookOn == m_commandLine.lookOn && own->chair == m_commandLine.chair ? 1 : 0;
}

int CGameApp::LoadMatchEnterRecord(const uint8_t* body, size_t length) {
    ByteCursor in(body, length);
    HallRoomRecord room;
    HallTableRecord table;
    PlayerRecord own;
    MatchBlock block;
    // The parts are read at fixed offsets, not one after another, since the room record fills only
    // 444 bytes of its 572-byte area. The table record starts at 572, the own player at 748 and
    // the match block at 1068, ending at 2548.
    if (length < kMatchEnterRecordSize || !in.ReadRecordAt(0, room) ||
        !in.ReadRecordAt(kMatchRoomAreaSize, table) ||
        !in.ReadRecordAt(kMatchRoomAreaSize + HallTableRecord::kSize, own) ||
        !in.ReadRecordAt(kMatchRoomAreaSize + HallTableRecord::kSize + PlayerRecord::kSize, block))
        return 0;
    m_room = room;
    m_table = table;
    m_roomFlags = room.roomFlags;
    m_roomOptions = room.roomOptions;
    m_extraOptions = room.extraOptions;
    // Match mode keeps the own player in seat 0 whatever chair the record names, and m_chairNo is
    // set to agree. The other seats are not touched.
    m_players.seats[0] = own;
    m_matchBlock = block;
    m_chairNo = 0;
    if (plat::HWND window = GetMainWindowHandle())
        plat::SetWindowText(window, FieldText(block.title));
    return 1;
}

// ---- The server's table state and seat lists ----

int CGameApp::OnTableState(const uint8_t* body, size_t length) {
    ByteCursor in(body, length);
    TableStateHead head;
    if (!in.Record(head)) return 0;
    const int count =
        EntriesHeld(in, TableStateHead::kSize, head.playerCount, TablePlayerRecord::kSize);
    // The announced count is replaced by the number of entries really taken before the head is
    // stored, so a later reader of stateHead does not see more players than were read.
    head.playerCount = count;
    m_players.stateHead = head;
    for (int i = 0; i < kMaxSeats; ++i) {
        // Every slot is reset, including those past the count, so players of the previous state do
        // not linger. The cursor already stands behind the head, where the entries begin.
        m_players.tablePlayers[i] = TablePlayerRecord{};
        if (i < count) in.Record(m_players.tablePlayers[i]);
    }
    UpdateTableInfo(head.roomId, head.tableNo, head.tableState, count);
    if (m_matchMode) m_matchScreen.round = head.EliminationRound();
    for (int i = 0; i < kMaxSeats; ++i) {
        // The seats are derived from the table players just stored, with the entry's index as the
        // chair. If the own user is not among them, m_chairNo keeps its old value.
        m_players.seats[i] = PlayerRecord{};
        if (i < count)
            TablePlayerToRecord(m_players.seats[i], m_players.tablePlayers[i], i, head.tableNo);
    }
    return 1;
}

void CGameApp::UpdateTableInfo(int32_t roomId, int32_t tableNo, int32_t tableState,
                               int32_t seatedCount) {
    // The table number is held twice, in m_tableNo and in m_table.tableNo, and both are set here.
    m_room.roomId = roomId;
    m_tableNo = tableNo;
    m_table.tableNo = tableNo;
    m_tableInfoWord = tableState;
    m_players.seatedCount = seatedCount;
}

namespace {
// The brief of the i-th 136-byte seat entry from offset.
PlayerBrief EntryBrief(const ByteCursor& in, size_t offset, int i) {
    // Callers pass only indexes below the result of EntriesHeld for the same offset, so the entry
    // lies within the body.
    SeatEntry entry{};
    in.ReadRecordAt(offset + size_t(i) * SeatEntry::kSize, entry);
    return entry.brief;
}
}  // namespace

int CGameApp::LoadSeatsFromTable(const uint8_t* body, size_t length) {
    constexpr size_t kEntries = 64;
    ByteCursor in(body, length);
    int32_t tableNo, count;
    // The fixed part must be complete before the first member changes: the table number at 4, the
    // count at 8 and a user id for each chair from 12.
    if (!in.HasAt(0, kEntries) || !in.ReadI32At(4, tableNo) || !in.ReadI32At(8, count)) return 0;
    for (int chair = 0; chair < kMaxSeats; ++chair) {
        int32_t userId;
        // Cannot fail after the check above: the id of chair 7 lies at 40 and ends at 44, inside
        // the 64 bytes.
        in.ReadI32At(12 + 4 * size_t(chair), userId);
        // The own chair comes from this id list, not from the seat entries below; when the own
        // user is not in it, the former chair stays.
        if (userId != 0 && userId == GetUserID()) m_chairNo = chair;
    }
    const int taken = EntriesHeld(in, kEntries, count, SeatEntry::kSize);
    m_tableNo = tableNo;
    m_table.tableNo = tableNo;
    m_players.seatedCount = taken;
    for (int i = 0; i < kMaxSeats; ++i) {
        m_players.seats[i] = PlayerRecord{};
        if (i < taken) BriefToPlayerRecord(m_players.seats[i], EntryBrief(in, kEntries, i));
    }
    return 1;
}

int CGameApp::UpdateSeatsFromTable(const uint8_t* body, size_t length) {
    // Entries begin at 60 here, against 64 in LoadSeatsFromTable and 68 in LoadSeatsFromList. This
    // variant leaves the table number, the seated count and seats without an entry as they are.
    constexpr size_t kEntries = 60;
    ByteCursor in(body, length);
    int32_t count;
    if (!in.HasAt(0, kEntries) || !in.ReadI32At(8, count)) return 0;
    const int taken = EntriesHeld(in, kEntries, count, SeatEntry::kSize);
    for (int i = 0; i < taken; ++i) {
        const PlayerBrief brief = EntryBrief(in, kEntries, i);
        // The own seat's record is kept, so an update of the others does not overwrite it.
        if (brief.chair == m_chairNo) continue;
        m_players.seats[i] = PlayerRecord{};
        BriefToPlayerRecord(m_players.seats[i], brief);
    }
    return 1;
}

int CGameApp::LoadSeatsFromList(const uint8_t* body, size_t length) {
    constexpr size_t kEntries = 68;
    ByteCursor in(body, length);
    int32_t tableNo, chair, count;
    if (!in.HasAt(0, kEntries) || !in.ReadI32At(8, tableNo) || !in.ReadI32At(12, chair) ||
        !in.ReadI32At(16, count))
        return 0;
    const int taken = EntriesHeld(in, kEntries, count, SeatEntry::kSize);
    m_tableNo = tableNo;
    m_chairNo = chair;
    m_table.tableNo = tableNo;
    m_players.seatedCount = taken;
    // All seats are cleared before the first is filled. Entries go to the chair their brief names,
    // in any order, so clearing inside the loop could wipe a seat filled a step earlier.
    for (PlayerRecord& seat : m_players.seats) seat = PlayerRecord{};
    for (int i = 0; i < taken; ++i) {
        const PlayerBrief brief = EntryBrief(in, kEntries, i);
        // An entry for which GetSeat answers no seat is dropped.
        if (PlayerRecord* seat = GetSeat(brief.chair)) BriefToPlayerRecord(*seat, brief);
    }
    return 1;
}

// ---- Match mode ----

int CGameApp::OnMatchWaiting(const uint8_t* body, size_t length) {
    // The body opens with 260 bytes of the player's record, then 68 bytes of waiting data up to
    // 328. The match value at 296 lies inside that second part, 36 bytes in.
    constexpr size_t kPlayerPart = 260;
    constexpr size_t kWaitingPart = 68;
    constexpr size_t kMatchValueAt = 296;
    ByteCursor in(body, length);
    // Starts as zeros, so bytes of the record past the 260 taken from the body read as zero.
    uint8_t player[TablePlayerRecord::kSize] = {};
    int32_t matchValue;
    if (!in.ReadBytesAt(0, player, kPlayerPart) || !in.HasAt(kPlayerPart, kWaitingPart) ||
        !in.ReadI32At(kMatchValueAt, matchValue))
        return 0;
    SetChairToZeroIfNone();
    TablePlayerRecord first;
    plat::ReadRecord(first, player, sizeof player);
    // Replaces whatever the player part gave for this field with the value from the waiting part.
    first.matchValue = matchValue;
    m_matchValue = matchValue;
    m_matchWaitingData.assign(body + kPlayerPart, body + kPlayerPart + kWaitingPart);
    MatchValuesRecord values{};
    // Optional: a body too short for the whole values record is still accepted, and the match
    // screen keeps its former values.
    if (in.ReadRecordAt(kPlayerPart, values)) m_matchScreen.Take(values);
    m_players.tablePlayers[0] = first;
    m_players.seats[0] = PlayerRecord{};
    TablePlayerToRecord(m_players.seats[0], first, 0, m_tableNo);
    // The scene is told last, when seat 0 and the match values already hold the new state.
    SceneOnMatchWaiting();
    return 1;
}

void CGameApp::OnMatchState11() {
    SetChairToZeroIfNone();
    SceneOnMatchState(11);
}

void CGameApp::OnMatchState12() {
    // States 12 and 13 mark the game as playing before the scene hears of them; state 11 does not.
    SetPlaying();
    SetChairToZeroIfNone();
    SceneOnMatchState(12);
}

void CGameApp::OnMatchState13() {
    SetPlaying();
    SetChairToZeroIfNone();
    SceneOnMatchState(13);
}

// ---- Values and results ----

int CGameApp::OnRoomValues(const uint8_t* body, size_t length) {
    ByteCursor in(body, length);
    int32_t roomId, tableNo, seated, flags, options;
    // All five words are read into locals first, so a body shorter than 68 bytes, where the last
    // one ends, changes no member.
    if (!in.ReadI32At(0, roomId) || !in.ReadI32At(4, tableNo) || !in.ReadI32At(8, seated) ||
        !in.ReadI32At(16, flags) || !in.ReadI32At(64, options))
        return 0;
    m_room.roomId = roomId;
    m_tableNo = tableNo;
    m_table.tableNo = tableNo;
    m_players.seatedCount = seated;
    m_roomFlags = flags;
    m_roomOptions = options;
    return 1;
}

int CGameApp::ApplyGameResult(const uint8_t* body, size_t length) {
    constexpr size_t kKeptSize = 704;
    GameResultRecord r;
    if (!plat::ReadRecord(r, body, length)) return 0;
    // The raw bytes are kept as well, at most 704 of them; anything longer is cut.
    m_lastResult.assign(body, body + std::min(length, kKeptSize));
    if (IsMatchMode()) {
        // The match table takes its chair count from the record, the normal table from the game.
        // Both are clamped because they bound array indexes.
        const int count = std::clamp(r.chairCount, 0, kMaxSeats);
        for (int c = 0; c < count; ++c) {
            TablePlayerRecord& p = m_players.tablePlayers[c];
            // Computed from the score before the round, not added to the local value, so a stale
            // local score is corrected: 1000 before and -50 give 950.
            p.score = AddWrapped(r.scoreBefore[c], r.scoreDelta[c]);
            p.silver = AddWrapped(r.depositBefore[c], r.depositDelta[c]);
        }
    } else {
        const int count = std::clamp(GetPlayerCount(), 0, kMaxSeats);
        for (int c = 0; c < count; ++c) {
            PlayerRecord& p = m_players.seats[c];
            // Empty seats and chairs marked absent keep their values and tallies. A mask of 4
            // skips chair 2.
            if (p.userId == 0 || (r.absentMask & BitOf(c))) continue;
            p.levelId = r.levelAfter[c];
            SetFieldText(p.levelName, FieldText(r.levelTitle[c]));
            p.score = AddWrapped(r.scoreBefore[c], r.scoreDelta[c]);
            p.silver = AddWrapped(r.depositBefore[c], r.depositDelta[c]);
            // The tallies are counted locally, unlike score and silver, so each result must be
            // applied once only.
            ++p.rounds;
            // In a silver room the silver change alone decides the outcome: -200 silver with +5
            // score is a loss. No change counts as a draw.
            const int32_t change = IsSilverRoom() ? r.depositDelta[c] : r.scoreDelta[c];
            if (change > 0) {
                ++p.wins;
            } else if (change < 0) {
                ++p.losses;
            } else {
                ++p.draws;
            }
        }
    }
    AddScoreRound(IsSilverRoom() ? r.depositDelta : r.scoreDelta);
    RefreshAdvertBar();
    RefreshUserList();
    ResetLookPermits();
    SceneRefreshPlayerDetail(0);
    return 1;
}

int CGameApp::OnPlayerValues(const uint8_t* body, size_t length) {
    ByteCursor in(body, length);
    int32_t chair, baseScore, baseSilver, scoreChange, silverChange, levelId;
    std::string levelName;
    if (!in.ReadI32At(4, chair) || !in.ReadI32At(24, baseScore) || !in.ReadI32At(28, baseSilver) ||
        !in.ReadI32At(32, scoreChange) || !in.ReadI32At(36, silverChange) ||
        !in.ReadI32At(44, levelId) || !in.ReadTextAt(48, 16, levelName))
        return 0;
    PlayerRecord* seat = GetSeat(chair);
    // An empty chair is refused before anything is written, so its values and tallies stay
    // untouched.
    if (!seat || seat->userId == 0) return 0;
    seat->levelId = levelId;
    SetFieldText(seat->levelName, levelName);
    seat->score = AddWrapped(baseScore, scoreChange);
    seat->silver = AddWrapped(baseSilver, silverChange);
    // This notification counts as a lost round whatever the sign of its two changes.
    ++seat->losses;
    ++seat->rounds;
    RefreshPlayers();
    return 1;
}

int CGameApp::OnSeatValue1(const uint8_t* body, size_t length) {
    ByteCursor in(body, length);
    int32_t chair, flag, value;
    if (!in.ReadI32At(4, chair) || !in.ReadI32At(8, flag) || !in.ReadI32At(16, value)) return 0;
    // Flag 0 is refused here, while OnSeatValue2 refuses only negative flags. The chair is checked
    // before it serves as an index.
    if (flag == 0 || !IsChairTaken(chair)) return 0;
    // In match mode silver and score live in tablePlayers, otherwise in seats; the value must go
    // to the one in use.
    if (IsMatchMode()) {
        m_players.tablePlayers[chair].silver = value;
    } else {
        m_players.seats[chair].silver = value;
    }
    RefreshPlayers();
    SceneOnStatusCmd(21, body, length);
    return 1;
}

int CGameApp::OnSeatValue2(const uint8_t* body, size_t length) {
    ByteCursor in(body, length);
    int32_t chair, flag, value;
    if (!in.ReadI32At(4, chair) || !in.ReadI32At(8, flag) || !in.ReadI32At(16, value)) return 0;
    if (flag < 0 || !IsChairTaken(chair)) return 0;
    if (IsMatchMode()) {
        m_players.tablePlayers[chair].score = value;
    } else {
        m_players.seats[chair].score = value;
    }
    RefreshPlayers();
    return 1;
}

namespace {
// The silver and score change notifications: 0 user id, 4 kind, 8 what, 12 game id, 24 value,
// and the chair at an offset of their own.
constexpr int32_t kChangeKindOwnGame = 2;
}  // namespace

int CGameApp::OnSilverScoreChanged(const uint8_t* body, size_t length) {
    // The chair lies at 112 in this body and at 152 in the second form, so they need at least 116
    // and 156 bytes. The scene is told only if the named user really sits there.
    if (!ApplySilverScoreChange(body, length, 112)) return 0;
    SceneOnStatusCmd(104, body, length);
    return 1;
}

int CGameApp::OnSilverScoreChanged2(const uint8_t* body, size_t length) {
    if (!ApplySilverScoreChange(body, length, 152)) return 0;
    OnSilverScoreChangedHook(body, length);
    return 1;
}

bool CGameApp::ApplySilverScoreChange(const uint8_t* body, size_t length, size_t chairAt) {
    ByteCursor in(body, length);
    int32_t userId, kind, what, gameId, value, chair;
    if (!in.ReadI32At(0, userId) || !in.ReadI32At(4, kind) || !in.ReadI32At(8, what) ||
        !in.ReadI32At(12, gameId) || !in.ReadI32At(24, value) || !in.ReadI32At(chairAt, chair))
        return false;
    PlayerRecord* seat = SeatOfUser(chair, userId);
    if (!seat) return false;
    // A change of another kind or for another game alters no value but still answers true, so both
    // callers hand the body on.
    if (kind == kChangeKindOwnGame && gameId == GetGameID() && (what == 0 || what == 1)) {
        if (what == 0) {
            (IsMatchMode() ? m_players.tablePlayers[chair].silver : seat->silver) = value;
        } else {
            (IsMatchMode() ? m_players.tablePlayers[chair].score : seat->score) = value;
        }
        RefreshUserList();
    }
    return true;
}

int CGameApp::SetSeatNames(const uint8_t* body, size_t length) {
    constexpr size_t kNameSize = 52;
    ByteCursor in(body, length);
    const int count = std::clamp(GetPlayerCount(), 0, kMaxSeats);
    // Each chair of the game has its 52-byte field, taken or not, so a game of four needs 208
    // bytes and chair 2 starts at 104.
    if (!in.HasAt(0, size_t(count) * kNameSize)) return 0;
    for (int c = 0; c < count; ++c) {
        if (!IsChairTaken(c)) continue;
        std::string name;
        in.ReadTextAt(size_t(c) * kNameSize, kNameSize, name);
        SetFieldText(m_players.seats[c].name, name);
    }
    SceneOnStatusCmd(62, body, length);
    return 1;
}

int CGameApp::OnPlayerStatus(const uint8_t* body, size_t length) {
    ByteCursor in(body, length);
    int32_t userId, chair, characterId;
    if (!in.ReadI32At(0, userId) || !in.ReadI32At(4, chair) || !in.ReadI32At(8, characterId))
        return 0;
    if (!IsChair(chair) || characterId < 0) return 0;
    PlayerRecord* p = FindPlayer(userId);
    // The user must be known at exactly this chair, and an unchanged character answers 0 without a
    // refresh.
    if (!p || p->chair != chair || p->characterId == characterId) return 0;
    // While the player list is hidden, a seated client ignores changes of other seated players;
    // its own change and those of watching users still pass.
    if (IsPlayerListHidden() && !IsLookOn() && userId != GetUserID() && IsSeatedUser(userId))
        return 0;
    p->characterId = characterId;
    RefreshUserList();
    SceneRefreshPlayerDetail(userId);
    // A watching user's change is stored and shown too, yet answers 0; only a change for a user
    // who is not watching answers 1.
    return IsLookOnUser(userId) ? 0 : 1;
}

int CGameApp::SetMemberFlag(const uint8_t* body, size_t length) {
    ByteCursor in(body, length);
    int32_t userId, chair, value;
    if (!in.ReadI32At(0, userId) || !in.ReadI32At(4, chair) || !in.ReadI32At(8, value)) return 0;
    PlayerRecord* seat = SeatOfUser(chair, userId);
    if (!seat) return 0;
    const int32_t flags =
        value ? (seat->userFlags | USER_FLAG_MEMBER) : (seat->userFlags & ~USER_FLAG_MEMBER);
    // Only the member bit can differ, as the other flags are carried over, so a repeated
    // notification ends here without redrawing the list.
    if (flags == seat->userFlags) return 0;
    seat->userFlags = flags;
    RefreshUserList();
    return 1;
}

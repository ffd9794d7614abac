// The flat records a game table sends to players and to the host's score store: table
// information, game result, score records with their end head, the leaver's record, the seat
// summary, and the seat list that generated players are written into. Every record keeps its
// byte layout: 32-bit little-endian words and fixed GBK text fields, written field by field.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/record_io.h"

constexpr int32_t TABLE_MAX_CHAIRS = 8;         // every per-chair array holds 8
inline constexpr size_t kResultTitleSize = 16;  // title fields of results and score records
inline constexpr size_t kLongTitleSize = 32;    // title fields of leaver and seat records

// The table's part of the information every client of a table receives (the card rules append
// theirs behind it).
struct TableInfoRecord {
    static constexpr size_t kSize = 88;
    int32_t roomId;
    int32_t scoreFactor;
    int32_t chairCount;
    int32_t baseScore;
    int32_t baseDeposit;
    int32_t chairState[TABLE_MAX_CHAIRS];
    int32_t gameCount;
    int32_t kickSeconds;
    uint8_t reserved[28];

    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.roomId), v(r.scoreFactor), v(r.chairCount), v(r.baseScore), v(r.baseDeposit);
        v(r.chairState), v(r.gameCount), v(r.kickSeconds), v(r.reserved);
    }
};
static_assert(sizeof(TableInfoRecord) == TableInfoRecord::kSize);

// End reasons carried in the result.
inline constexpr int32_t END_REASON_SHED = 1;  // a player shed all cards
inline constexpr int32_t END_REASON_ABORT = 2;
inline constexpr int32_t END_REASON_NORMAL = 4;
inline constexpr int32_t END_REASON_NORMAL_FLAGGED = 8;

// The table's part of a game's result (the card rules append theirs behind it).
struct GameResultRecord {
    static constexpr size_t kSize = 432;
    int32_t endReason;
    int32_t flags;
    int32_t chairCount;
    int32_t gameCount;
    int32_t bankerChair;
    int32_t teams[TABLE_MAX_CHAIRS];
    int32_t bankerSide;
    int32_t units[TABLE_MAX_CHAIRS];
    int32_t baseScore;
    int32_t baseDeposit;
    int32_t scoreBefore[TABLE_MAX_CHAIRS];
    int32_t depositBefore[TABLE_MAX_CHAIRS];
    int32_t scoreDelta[TABLE_MAX_CHAIRS];
    int32_t depositDelta[TABLE_MAX_CHAIRS];
    int32_t fee[TABLE_MAX_CHAIRS];
    int32_t levelAfter[TABLE_MAX_CHAIRS];
    char levelTitle[TABLE_MAX_CHAIRS][kResultTitleSize];
    int32_t resultBase;
    int32_t absentMask;
    uint8_t reserved[8];

    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.endReason), v(r.flags), v(r.chairCount), v(r.gameCount), v(r.bankerChair);
        v(r.teams), v(r.bankerSide), v(r.units), v(r.baseScore), v(r.baseDeposit);
        v(r.scoreBefore), v(r.depositBefore), v(r.scoreDelta), v(r.depositDelta), v(r.fee);
        v(r.levelAfter), v(r.levelTitle), v(r.resultBase), v(r.absentMask), v(r.reserved);
    }
};
static_assert(sizeof(GameResultRecord) == GameResultRecord::kSize);

// One player's line for the host's score store.
struct ScoreRecord {
    static constexpr size_t kSize = 116;
    int32_t userId;
    int32_t roomId;
    int32_t scoreFactor;
    int32_t chair;
    int32_t hostValue;
    int32_t baseScore;
    int32_t baseDeposit;
    int32_t scoreBefore;
    int32_t depositBefore;
    int32_t playMinutes;
    int32_t playSeconds;
    int32_t games;   // always 1: one record per game
    int32_t word48;  // always 0
    int32_t won;
    int32_t lost;
    int32_t drawn;
    int32_t scoreDelta;
    int32_t depositDelta;
    int32_t levelAfter;
    char levelTitle[kResultTitleSize];
    int32_t fee;
    uint8_t reserved[20];

    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.userId), v(r.roomId), v(r.scoreFactor), v(r.chair), v(r.hostValue), v(r.baseScore);
        v(r.baseDeposit), v(r.scoreBefore), v(r.depositBefore), v(r.playMinutes);
        v(r.playSeconds), v(r.games), v(r.word48), v(r.won), v(r.lost), v(r.drawn);
        v(r.scoreDelta), v(r.depositDelta), v(r.levelAfter), v(r.levelTitle), v(r.fee);
        v(r.reserved);
    }
};
static_assert(sizeof(ScoreRecord) == ScoreRecord::kSize);

// End head flags.
// Bit 0x1: at a game end, not every chair plays for silver; on leave records, see their fills.
inline constexpr int32_t END_HEAD_FLAG_1 = 0x1;
inline constexpr int32_t END_HEAD_ABOVE_LIMIT = 0x2;
inline constexpr int32_t END_HEAD_LEAVER = 0x100;
inline constexpr int32_t END_HEAD_LEAVE_FLAG = 0x200;

// The head in front of a batch of score records.
struct EndHead {
    static constexpr size_t kSize = 36;
    int32_t recordCount;
    int32_t roomId;
    int32_t hostValue;
    int32_t word12;
    int32_t flags;
    int32_t word20;
    int32_t resetTick;
    uint8_t reserved[8];

    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.recordCount), v(r.roomId), v(r.hostValue), v(r.word12), v(r.flags), v(r.word20);
        v(r.resetTick), v(r.reserved);
    }
};
static_assert(sizeof(EndHead) == EndHead::kSize);

// What a player who leaves a running game is charged.
struct LeaverRecord {
    static constexpr size_t kSize = 80;
    int32_t userId;
    int32_t chair;
    int32_t gameCount;
    int32_t extra;
    int32_t baseScore;
    int32_t baseDeposit;
    int32_t scoreBefore;
    int32_t depositBefore;
    int32_t scoreDelta;
    int32_t depositDelta;
    int32_t fee;
    int32_t levelAfter;
    char levelTitle[kLongTitleSize];

    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.userId), v(r.chair), v(r.gameCount), v(r.extra), v(r.baseScore), v(r.baseDeposit);
        v(r.scoreBefore), v(r.depositBefore), v(r.scoreDelta), v(r.depositDelta), v(r.fee);
        v(r.levelAfter), v(r.levelTitle);
    }
};
static_assert(sizeof(LeaverRecord) == LeaverRecord::kSize);

struct SeatSummaryEntry {
    static constexpr size_t kSize = 52;
    int32_t userId;
    int32_t chair;
    int32_t score;
    int32_t deposit;
    int32_t level;
    char levelTitle[kLongTitleSize];

    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.userId), v(r.chair), v(r.score), v(r.deposit), v(r.level), v(r.levelTitle);
    }
};
static_assert(sizeof(SeatSummaryEntry) == SeatSummaryEntry::kSize);

// Every seated player of the table at a glance; only the first chairCount entries are meant.
struct SeatSummary {
    static constexpr size_t kEntriesOffset = 20;
    static constexpr size_t kSize = kEntriesOffset + TABLE_MAX_CHAIRS * SeatSummaryEntry::kSize;
    int32_t chairCount;
    uint8_t reserved[16];
    SeatSummaryEntry entries[TABLE_MAX_CHAIRS];

    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.chairCount), v(r.reserved), v(r.entries);
    }
    // Bytes meant on the wire: the head and the entries of chairCount chairs (capped to 8).
    size_t WireSize() const;
};
static_assert(sizeof(SeatSummary) == SeatSummary::kSize);

// The host's seat list (a record of the client framework) that generated players are written
// into: entry count at offset 8, presence words from offset 12, and 136-byte entries from offset
// 64. It is outside input, so every access checks the buffer, and the count is never trusted
// beyond what the buffer, the presence words and the table hold.
class SeatListRecord {
public:
    static constexpr size_t kCountOffset = 8;
    static constexpr size_t kPresentOffset = 12;
    static constexpr size_t kEntriesOffset = 64;
    static constexpr size_t kEntrySize = 136;
    static constexpr size_t kMaxEntries = (kEntriesOffset - kPresentOffset) / 4;
    // Entry offsets.
    static constexpr size_t kChairOffset = 16;
    static constexpr size_t kNameOffset = 36;
    static constexpr size_t kNameSize = 32;

    SeatListRecord(uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    // The stated entry count (0 when the buffer cannot hold the word).
    int32_t StatedCount() const;
    // Entries that may be used: the stated count, capped to maxEntries and to the entries the
    // buffer and the presence words can hold; never below 0.
    int UsableCount(int maxEntries) const;
    // Entry i present: below the usable count of the buffer and its presence word nonzero.
    bool IsPresent(int i) const;
    // The entry's bytes (kEntrySize of them), or null when the buffer does not hold it.
    uint8_t* Entry(int i) const;
    int32_t EntryChair(int i) const;
    std::string EntryName(int i) const;

private:
    uint8_t* m_data;
    size_t m_size;
};

// "游戏玩家" followed by the label of the chair ("【甲】" .. "【辛】" for chairs 0..7); a chair
// outside 0..7 gets the plain prefix.
std::string ChairLabel(int chair);

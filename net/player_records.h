// The records of a user that the client and the stand-in peers all read and write: the full
// player record (the hall's enter records and the client's tables), its compact brief and the
// 136-byte seat-list entry around it (the server's enter bodies and seat lists), and the match
// table's state (its head and one record per seat) that the server's match room sends. Each record
// lists its fields once, in wire order, in a static Visit; bytes that no field names are kept
// in reserved runs, so a record read and written again gives back the same bytes. Sizes are the
// wire sizes, asserted; tests pin every field's offset.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/record_io.h"

// User flag bits.
inline constexpr int32_t USER_FLAG_MEMBER = 1 << 0;
inline constexpr int32_t USER_FLAG_PRIVILEGED = 1 << 12;
// A status word that hides the player in rooms with option bit 6.
inline constexpr int32_t PLAYER_STATUS_HIDDEN = 12;

// One user, 320 bytes.
struct PlayerRecord {
    static constexpr size_t kSize = 320;
    int32_t userId;  // 0: an empty entry
    int32_t userFlags;
    int32_t status;
    int32_t reserved12[2];
    char name[32];
    char nickname[16];
    int32_t gender;  // 1 female, 0 male
    int32_t valueB;
    int32_t characterId;
    int32_t silver;
    int32_t levelId;
    char levelName[16];
    int32_t score;
    int32_t experience;  // play time in minutes
    int32_t disconnects;
    int32_t netSpeed;
    int32_t wins;
    int32_t losses;
    int32_t draws;
    int32_t rounds;
    int32_t playSeconds;
    int32_t tableNo;
    int32_t chair;
    int32_t lookOn;
    int32_t reserved152[3];
    int32_t runState;
    int32_t reserved168[38];

    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.userId), v(r.userFlags), v(r.status), v(r.reserved12), v(r.name), v(r.nickname);
        v(r.gender), v(r.valueB), v(r.characterId), v(r.silver), v(r.levelId), v(r.levelName);
        v(r.score), v(r.experience), v(r.disconnects), v(r.netSpeed), v(r.wins), v(r.losses);
        v(r.draws), v(r.rounds), v(r.playSeconds), v(r.tableNo), v(r.chair), v(r.lookOn);
        v(r.reserved152), v(r.runState), v(r.reserved168);
    }
};
static_assert(plat::RecordSize<PlayerRecord>() == PlayerRecord::kSize);

// The compact form of a player in enter bodies, seat lists and the seat notification, 120 bytes.
struct PlayerBrief {
    static constexpr size_t kSize = 120;
    int32_t userId;
    int32_t userFlags;
    int32_t status;
    int32_t tableNo;
    int32_t chair;
    int32_t gender;
    int32_t valueB;
    int32_t netSpeed;
    int32_t characterId;
    char name[32];
    char nickname[16];
    int32_t silver;
    int32_t levelId;
    int32_t score;
    int32_t disconnects;
    int32_t wins;
    int32_t losses;
    int32_t draws;
    int32_t rounds;
    int32_t playSeconds;

    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.userId), v(r.userFlags), v(r.status), v(r.tableNo), v(r.chair), v(r.gender);
        v(r.valueB), v(r.netSpeed), v(r.characterId), v(r.name), v(r.nickname), v(r.silver);
        v(r.levelId), v(r.score), v(r.disconnects), v(r.wins), v(r.losses), v(r.draws);
        v(r.rounds), v(r.playSeconds);
    }
};
static_assert(plat::RecordSize<PlayerBrief>() == PlayerBrief::kSize);

// A brief as seat lists carry it, 136 bytes.
struct SeatEntry {
    static constexpr size_t kSize = 136;
    PlayerBrief brief;
    int32_t reserved120[4];

    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.brief), v(r.reserved120);
    }
};
static_assert(plat::RecordSize<SeatEntry>() == SeatEntry::kSize);

// The head of the table-state record, 244 bytes; its seat records follow.
struct TableStateHead {
    static constexpr size_t kSize = 244;
    int32_t roomId;
    int32_t tableState;
    int32_t tableNo;
    int32_t playerCount;  // TablePlayerRecords that follow
    int32_t reserved16[25];
    int32_t matchWords[7];  // bytes 116-143: the elimination round first, the replay value last
    char text144[16];
    char text160[16];
    int32_t reserved176[17];

    int32_t EliminationRound() const { return matchWords[0]; }
    int32_t ReplayValue() const { return matchWords[6]; }

    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.roomId), v(r.tableState), v(r.tableNo), v(r.playerCount), v(r.reserved16);
        v(r.matchWords), v(r.text144), v(r.text160), v(r.reserved176);
    }
};
static_assert(plat::RecordSize<TableStateHead>() == TableStateHead::kSize);

// One seat of a match table, 288 bytes.
struct TablePlayerRecord {
    static constexpr size_t kSize = 288;
    int32_t userId;
    int32_t userFlags;
    int32_t gender;
    int32_t valueB;
    int32_t characterId;
    char name[32];
    char nickname[16];
    int32_t reserved68[5];
    int32_t hasMatchGrade;
    int32_t reserved92;
    int32_t matchGrade;
    int32_t word100;
    int32_t reserved104[20];
    int32_t rankPlace;
    int32_t score;
    int32_t silver;
    int32_t wins;
    int32_t losses;
    int32_t draws;
    int32_t rounds;
    int32_t disconnects;
    int32_t playSeconds;
    int32_t reserved220[11];
    int32_t matchValue;
    int32_t reserved268[5];

    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.userId), v(r.userFlags), v(r.gender), v(r.valueB), v(r.characterId), v(r.name);
        v(r.nickname), v(r.reserved68), v(r.hasMatchGrade), v(r.reserved92), v(r.matchGrade);
        v(r.word100), v(r.reserved104), v(r.rankPlace), v(r.score), v(r.silver), v(r.wins);
        v(r.losses), v(r.draws), v(r.rounds), v(r.disconnects), v(r.playSeconds);
        v(r.reserved220), v(r.matchValue), v(r.reserved268);
    }
};
static_assert(plat::RecordSize<TablePlayerRecord>() == TablePlayerRecord::kSize);

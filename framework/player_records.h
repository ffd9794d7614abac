// The records of the users at the table that only the client reads: the table-state head, the
// per-seat record of match tables and the replay snapshot of a player; and, from
// net/player_records.h, those it shares with the hall and the server (the player
// record, its brief, the seat-list entry). Fields as there: listed once in wire order, unnamed
// bytes kept, sizes asserted.
#pragma once
#include <cstddef>
#include <cstdint>

#include "net/player_records.h"
#include "platform/record_io.h"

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

// A player as replay files and the replay board keep him, 128 bytes.
struct PlayerSnapshot {
    static constexpr size_t kSize = 128;
    int32_t userId;
    int32_t userFlags;
    int32_t status;
    int32_t chair;
    int32_t gender;
    int32_t valueB;
    int32_t characterId;
    char name[32];
    char nickname[16];
    int32_t silver;
    int32_t levelId;
    char levelName[16];
    int32_t score;
    int32_t disconnects;
    int32_t wins;
    int32_t losses;
    int32_t draws;
    int32_t rounds;
    int32_t playSeconds;

    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.userId), v(r.userFlags), v(r.status), v(r.chair), v(r.gender), v(r.valueB);
        v(r.characterId), v(r.name), v(r.nickname), v(r.silver), v(r.levelId), v(r.levelName);
        v(r.score), v(r.disconnects), v(r.wins), v(r.losses), v(r.draws), v(r.rounds);
        v(r.playSeconds);
    }
};
static_assert(plat::RecordSize<PlayerSnapshot>() == PlayerSnapshot::kSize);

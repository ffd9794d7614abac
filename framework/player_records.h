// The replay snapshot of a player, which only the client reads and writes; and, from
// net/player_records.h, the records of the users at the table it shares with the hall and the
// server (the player record, its brief, the seat-list entry, the match table's state). Fields
// as there: listed once in wire order, unnamed bytes kept, sizes asserted.
#pragma once
#include <cstddef>
#include <cstdint>

#include "net/player_records.h"
#include "platform/record_io.h"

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

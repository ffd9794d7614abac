// The records of a user that the client and the stand-in peers all read and write: the full
// player record (the hall's enter records and the client's tables), its compact brief and the
// 136-byte seat-list entry around it (the server's enter bodies and seat lists). Each record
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

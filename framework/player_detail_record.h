// The player detail record: the body of the server's detail notice and what the match card of
// the detail board shows; the frame scene also builds it from a match table's seat record.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/record_io.h"

// 160 bytes; the texts are read within their fields, so a name without its zero stops at 32
// bytes.
struct PlayerDetailRecord {
    static constexpr size_t kSize = 160;
    int32_t userId;
    int32_t words4[3];
    int32_t characterId;
    char name[32];
    char nickname[16];
    int32_t gradeLevel;  // the frame of "bit_Duan"
    int32_t gradePoints;
    int32_t nextGradePoints;
    int32_t wins;
    int32_t losses;
    int32_t draws;
    int32_t words92[6];
    int32_t matchWins;
    int32_t matchLosses;
    int32_t matchDraws;
    int32_t words128[8];

    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.userId), v(r.words4), v(r.characterId), v(r.name), v(r.nickname), v(r.gradeLevel);
        v(r.gradePoints), v(r.nextGradePoints), v(r.wins), v(r.losses), v(r.draws);
        v(r.words92), v(r.matchWins), v(r.matchLosses), v(r.matchDraws), v(r.words128);
    }
};
static_assert(plat::RecordSize<PlayerDetailRecord>() == PlayerDetailRecord::kSize);

// The level ranking as the server sends it in request and notification 401008: ten rows of the
// overall ranking, ten of last week's and the user's own places.
#pragma once
#include <cstddef>
#include <cstdint>

namespace ranking {

struct RankEntry {
    static constexpr size_t kSize = 52;
    int32_t userId = 0;
    char name[32] = {};  // GBK, zero-terminated within the field
    int32_t rank = 0;
    int32_t value = 0;  // experience
    int16_t level = 0;  // 0 = Lv.01
    uint8_t reserved[6] = {};
    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.userId), v(r.name), v(r.rank), v(r.value), v(r.level), v(r.reserved);
    }
};

struct RankListBody {
    static constexpr size_t kSize = 1072;
    static constexpr int kRows = 10;
    int32_t userId = 0, roomId = 0, tableNo = 0, chair = 0;  // the request head
    RankEntry overall[kRows];
    RankEntry lastWeek[kRows];
    int32_t ownOverallRank = 0, ownOverallValue = 0;
    int32_t ownWeekRank = 0, ownWeekValue = -1;  // a value below 0: not ranked last week
    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.userId), v(r.roomId), v(r.tableNo), v(r.chair), v(r.overall), v(r.lastWeek),
            v(r.ownOverallRank), v(r.ownOverallValue), v(r.ownWeekRank), v(r.ownWeekValue);
    }
};

}  // namespace ranking

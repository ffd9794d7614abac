// The table's readers of the host's bytes: a seat list that generated players are written into
// and cached from, and a block of stored score records applied to a pending result.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "rules/game_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const int32_t chairs = 1 + data[0] % 8;
    const int32_t viewer = int32_t(data[1] % 10) - 1;  // -1..8: outside the table as well
    data += 2;
    size -= 2;

    CGameTable table(1, 0, 1, chairs, 0, 0, 0);
    for (int32_t c = 0; c < chairs; c += 2) {  // every other chair seated
        auto p = std::make_unique<CTablePlayer>();
        p->m_userId = uint32_t(100 + c);
        p->m_chair = c;
        table.AddPlayer(std::move(p));
    }

    std::vector<uint8_t> list(data, data + size);  // the seat list is written into
    SeatListRecord seats(list.data(), list.size());
    table.FillGeneratedPlayers(viewer, seats);
    table.CachePlayerNames(seats);
    for (int i = 0; i < int(SeatListRecord::kMaxEntries); ++i)
        if (uint8_t* e = seats.Entry(i)) table.FillGeneratedPlayerCached(viewer, e);

    table.m_pendingResult.assign(GameResultRecord::kSize, 0);
    table.m_pendingResultSize = int32_t(GameResultRecord::kSize);
    table.ApplyPendingResult(data, size, {});
    return 0;
}

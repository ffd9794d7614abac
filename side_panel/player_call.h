// Calling a player from the side panel's lists (the user list's and the match list's menus): the
// request to the server, and the same call line for the caller as the others get.
#pragma once
#include <cstdint>

#include "platform/record_io.h"

// What the local notification handler gets so that the caller sees his own call, 40 bytes.
struct PlayerCallRecord {
    static constexpr size_t kSize = 40;
    int32_t callerId;
    int32_t roomId;
    int32_t tableNo;
    int32_t callerChair;
    int32_t calledId;
    int32_t calledChair;
    uint8_t reserved24[16];

    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.callerId), v(r.roomId), v(r.tableNo), v(r.callerChair), v(r.calledId);
        v(r.calledChair), v(r.reserved24);
    }
};
static_assert(plat::RecordSize<PlayerCallRecord>() == PlayerCallRecord::kSize);

// Whether the user can be called: a user id, a chair at the table, a room that shows its
// players.
bool CanCallPlayer(int32_t userId);
// Sends the call and, once it went out, shows it locally; false when nothing was sent.
bool CallPlayerAtTable(int32_t userId);

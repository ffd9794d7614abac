// The channel to the game hall as the game uses it: the window messages, record kinds and records
// it shares with the stand-in hall (net/hall_records.h), the communication thread's message and
// the channel's waits. Every record is read and written field by field; kinds 1, 4, 6, 7, 11, 13,
// 14 and 15 travel encrypted (framework/hall_crypt.h), the reports (2 and 5) in the clear. The
// operations are members of CGameApp (hall_protocol.cpp).
#pragma once
#include <cstddef>
#include <cstdint>

#include "net/hall_records.h"
#include "platform/window.h"

// Thread message to the communication thread: the window that gets the server's packets.
inline constexpr plat::UINT WM_COMM_SET_TARGET = 34125;

// A hall that does not answer a record within this time makes the send fail.
inline constexpr plat::UINT kHallSendTimeoutMs = 5000;
// How long a sign request waits for the hall's reply.
inline constexpr uint32_t kHallSignWaitMs = 6000;

// The channel to the game hall: the window messages the game posts to the hall, the
// WM_COPYDATA record kinds in both directions and the records the game writes or reads apart
// from the enter records (framework/hall_records.h). Every record is read and written field by
// field; kinds 1, 4, 6, 7, 11, 13, 14 and 15 travel encrypted (framework/hall_crypt.h), the
// reports (2 and 5) in the clear. The operations are members of CGameApp (hall_protocol.cpp).
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/record_io.h"
#include "platform/window.h"

// Posted to the hall window.
inline constexpr plat::UINT WM_HALL_GAME_STARTED = 37125;   // main window, table number
inline constexpr plat::UINT WM_HALL_FORWARD = 37127;        // main window, notification word
inline constexpr plat::UINT WM_HALL_SHOW_USER = 37128;      // main window, user id
inline constexpr plat::UINT WM_HALL_GET_SIGN = 37132;       // reply window, request id
inline constexpr plat::UINT WM_HALL_MATCH_STARTED = 37144;  // main window, user id
// Posted to the top-level window of class "GameHallFrame".
inline constexpr plat::UINT WM_HALL_CHANGE_CLOTHING = 34543;  // user id, 0
inline constexpr plat::UINT WM_HALL_BECOME_MEMBER = 34544;    // user id, 0
inline constexpr char kHallFrameClass[] = "GameHallFrame";

// Thread message to the communication thread: the window that gets the server's packets.
inline constexpr plat::UINT WM_COMM_SET_TARGET = 34125;

// WM_COPYDATA kinds (dwData).
inline constexpr uintptr_t COPYDATA_ENTER = 1;
inline constexpr uintptr_t COPYDATA_REPORT = 2;
inline constexpr uintptr_t COPYDATA_ADD_LOOKON = 4;
inline constexpr uintptr_t COPYDATA_REPORT_DROPPED = 5;
inline constexpr uintptr_t COPYDATA_PLAYER_QUIT = 6;
inline constexpr uintptr_t COPYDATA_USER_POPUP = 7;
inline constexpr uintptr_t COPYDATA_OPEN_URL = 11;
inline constexpr uintptr_t COPYDATA_IGNORED = 13;
inline constexpr uintptr_t COPYDATA_SIGN_REPLY = 14;
inline constexpr uintptr_t COPYDATA_MATCH_SWITCH = 15;

// A hall that does not answer a record within this time makes the send fail.
inline constexpr plat::UINT kHallSendTimeoutMs = 5000;
// How long a sign request waits for the hall's reply.
inline constexpr uint32_t kHallSignWaitMs = 6000;

// The game's report when it ends or failed to start (kinds 2 and 5), 47 words.
struct HallReportRecord {
    static constexpr size_t kSize = 188;
    uint32_t mainWindow;  // 0 when start-up failed
    int32_t userId;
    int32_t tableNo;
    int32_t chair;
    int32_t versionMajor;  // the version the server asked for, 0 if none
    int32_t lookOn;
    int32_t droppedWhilePlaying;
    int32_t gameId;
    int32_t versionMinor;
    int32_t roomId;
    int32_t reserved40[37];

    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.mainWindow), v(r.userId), v(r.tableNo), v(r.chair), v(r.versionMajor), v(r.lookOn);
        v(r.droppedWhilePlaying), v(r.gameId), v(r.versionMinor), v(r.roomId), v(r.reserved40);
    }
};

// Asks the hall to open a page (kind 11).
struct HallOpenUrlRecord {
    static constexpr size_t kSize = 544;
    uint32_t mainWindow;
    int32_t userId;
    int32_t gameId;
    int32_t hallItemId;
    int32_t flag;
    char url[256];
    uint8_t reserved276[268];

    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.mainWindow), v(r.userId), v(r.gameId), v(r.hallItemId), v(r.flag), v(r.url);
        v(r.reserved276);
    }
};

// Asks the hall to move the user to another match item (kind 15).
struct HallMatchSwitchRecord {
    static constexpr size_t kSize = 160;
    int32_t matchKind;
    int32_t userId;
    int32_t gameId;
    int32_t hallItemId;
    int32_t tableNo;
    int32_t chair;
    int32_t itemId;  // the item to switch to
    uint8_t reserved28[132];

    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.matchKind), v(r.userId), v(r.gameId), v(r.hallItemId), v(r.tableNo), v(r.chair);
        v(r.itemId), v(r.reserved28);
    }
};

// A player left the table (kind 6, from the hall).
struct HallPlayerQuitRecord {
    static constexpr size_t kSize = 16;
    uint32_t hallWindow;
    int32_t userId;
    int32_t tableNo;
    int32_t chair;

    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.hallWindow), v(r.userId), v(r.tableNo), v(r.chair);
    }
};

// The hall's answer to a sign request (kind 14).
struct HallSignReply {
    static constexpr size_t kSize = 272;
    int32_t userId;
    int32_t reserved4;
    char sign[256];
    int32_t reserved264;
    uint32_t requestId;  // as sent with WM_HALL_GET_SIGN

    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.userId), v(r.reserved4), v(r.sign), v(r.reserved264), v(r.requestId);
    }
};

static_assert(plat::RecordSize<HallReportRecord>() == HallReportRecord::kSize);
static_assert(plat::RecordSize<HallOpenUrlRecord>() == HallOpenUrlRecord::kSize);
static_assert(plat::RecordSize<HallMatchSwitchRecord>() == HallMatchSwitchRecord::kSize);
static_assert(plat::RecordSize<HallPlayerQuitRecord>() == HallPlayerQuitRecord::kSize);
static_assert(plat::RecordSize<HallSignReply>() == HallSignReply::kSize);

// The channel between the game hall and the game, as both the client and the stand-in hall read
// and write it: the window messages the game posts to the hall, the WM_COPYDATA record kinds,
// the records the hall hands the game when it starts it (room, table, match-item list, match
// block, the match-mode enter record) and the records of the channel (reports, pages, match
// switches, a player's quit, the sign reply). The enter record is a room record, a table record,
// the seated players' and the watching users' PlayerRecords, then the level names and the match
// items when the room record announces them (CGameApp::LoadEnterRecord reads it). Fields as in
// net/player_records.h: listed once in wire order, unnamed bytes kept, sizes asserted.
#pragma once
#include <cstddef>
#include <cstdint>

#include "net/player_records.h"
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

// The room, 444 bytes.
struct HallRoomRecord {
    static constexpr size_t kSize = 444;
    int32_t roomId;
    int32_t reserved4[2];
    int32_t roomKey;    // the notice file's name
    int32_t roomFlags;  // replaces command-line field 12
    char serverName[64];
    char webHost1[64];  // advert pages
    char webHost2[64];  // notice download
    char roomName[64];
    int32_t hallId;  // signed URLs
    int32_t reserved280[2];
    int32_t noticePeriod;  // seconds between notice downloads (match mode)
    int32_t roomOptions;   // replaces command-line field 13
    int32_t loginRoomWord;
    int32_t reserved300;
    int32_t roomWord;      // sent in the enter, login and match-ready bodies
    int32_t extraOptions;  // replaces command-line field 14
    int32_t reserved312[2];
    int32_t hasLevelNames;
    int32_t reserved324;
    int32_t matchItemCount;
    int32_t reserved332[28];

    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.roomId), v(r.reserved4), v(r.roomKey), v(r.roomFlags), v(r.serverName);
        v(r.webHost1), v(r.webHost2), v(r.roomName), v(r.hallId), v(r.reserved280);
        v(r.noticePeriod), v(r.roomOptions), v(r.loginRoomWord), v(r.reserved300), v(r.roomWord);
        v(r.extraOptions), v(r.reserved312), v(r.hasLevelNames), v(r.reserved324);
        v(r.matchItemCount), v(r.reserved332);
    }
};
static_assert(plat::RecordSize<HallRoomRecord>() == HallRoomRecord::kSize);

// The own table, 176 bytes.
struct HallTableRecord {
    static constexpr size_t kSize = 176;
    int32_t tableNo;
    int32_t word1;
    int32_t seatedCount;  // PlayerRecords of seated players that follow
    int32_t lookOnCount;  // then those of watching users
    int32_t reserved16[40];

    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.tableNo), v(r.word1), v(r.seatedCount), v(r.lookOnCount), v(r.reserved16);
    }
};
static_assert(plat::RecordSize<HallTableRecord>() == HallTableRecord::kSize);

// The level names after the players: '|'-separated texts, the n-th naming level id n.
inline constexpr size_t kLevelNamesSize = 360;
inline constexpr int kMaxLevelNames = 60;

// Match kinds: which range of an item admits a player.
inline constexpr int32_t MATCH_KIND_SCORE = 0;
inline constexpr int32_t MATCH_KIND_SILVER = 1;

// The head of the match-item list, 128 bytes.
struct MatchItemsHead {
    static constexpr size_t kSize = 128;
    int32_t reserved0[2];
    int32_t itemCount;
    int32_t matchKind;
    int32_t reserved16[28];

    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.reserved0), v(r.itemCount), v(r.matchKind), v(r.reserved16);
    }
};
static_assert(plat::RecordSize<MatchItemsHead>() == MatchItemsHead::kSize);

// One match item, 64 bytes: a player fits when low < value <= high of the kind's range.
struct MatchItem {
    static constexpr size_t kSize = 64;
    int32_t itemId;
    int32_t silverLow;
    int32_t silverHigh;
    int32_t scoreLow;
    int32_t scoreHigh;
    int32_t reserved20[11];

    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.itemId), v(r.silverLow), v(r.silverHigh), v(r.scoreLow), v(r.scoreHigh);
        v(r.reserved20);
    }
};
static_assert(plat::RecordSize<MatchItem>() == MatchItem::kSize);
inline constexpr int kMaxMatchItems = 31;

// The match block of the match-mode enter record, 1480 bytes. The title runs up to the award
// page's address; the address takes 256 bytes.
struct MatchBlock {
    static constexpr size_t kSize = 1480;
    uint8_t reserved0[72];
    char title[128];
    char awardUrl[256];
    uint8_t reserved456[1024];

    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.reserved0), v(r.title), v(r.awardUrl), v(r.reserved456);
    }
};
static_assert(plat::RecordSize<MatchBlock>() == MatchBlock::kSize);

// The match-mode enter record: a 572-byte room area (the room record and 128 bytes more), the
// table record, the own PlayerRecord and the match block; 2548 bytes.
inline constexpr size_t kMatchRoomAreaSize = 572;
inline constexpr size_t kMatchEnterRecordSize = 2548;

struct HallMatchEnterRecord {
    static constexpr size_t kSize = kMatchEnterRecordSize;
    HallRoomRecord room;
    uint8_t roomAreaRest[kMatchRoomAreaSize - HallRoomRecord::kSize];
    HallTableRecord table;
    PlayerRecord self;
    MatchBlock block;

    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.room), v(r.roomAreaRest), v(r.table), v(r.self), v(r.block);
    }
};
static_assert(plat::RecordSize<HallMatchEnterRecord>() == HallMatchEnterRecord::kSize);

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

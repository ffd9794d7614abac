// The records the hall hands the game when it starts it: the room record, the table record, the
// match-item list and the match block. The enter record that carries them is a room record, a
// table record, the seated players' and the watching users' PlayerRecords, then the level names
// and the match items when the room record announces them (CGameApp::LoadEnterRecord reads it).
// Fields as in player_records.h: listed once in wire order, unnamed bytes kept, sizes asserted.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/record_io.h"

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

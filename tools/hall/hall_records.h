// The records the stand-in hall exchanges with the client, in the hall's own words: the hall is
// a program of its own, so it lays out every record here from the channel's byte offsets
// rather than borrowing the client's structures, and the client's readers meet a writer that
// does not share their code. All fields are 32-bit little-endian words or fixed GBK texts;
// bytes that no field names are zero.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/record_io.h"

namespace hall {

// Window messages the hall takes from the client and the hall frame.
inline constexpr uint32_t kGameStarted = 37125;
inline constexpr uint32_t kForward = 37127;
inline constexpr uint32_t kShowUser = 37128;
inline constexpr uint32_t kGetSign = 37132;
inline constexpr uint32_t kMatchStarted = 37144;
inline constexpr uint32_t kChangeClothing = 34543;
inline constexpr uint32_t kBecomeMember = 34544;

// WM_COPYDATA kinds.
inline constexpr uintptr_t kKindEnter = 1;
inline constexpr uintptr_t kKindReport = 2;
inline constexpr uintptr_t kKindAddLookOn = 4;
inline constexpr uintptr_t kKindReportDropped = 5;
inline constexpr uintptr_t kKindPlayerQuit = 6;
inline constexpr uintptr_t kKindUserPopup = 7;
inline constexpr uintptr_t kKindOpenUrl = 11;
inline constexpr uintptr_t kKindIgnored = 13;
inline constexpr uintptr_t kKindSignReply = 14;
inline constexpr uintptr_t kKindMatchSwitch = 15;

// Fields stand in channel order, and the number in an unusedN name is its byte offset: unused280
// follows hallId at 276. Keep those names true when changing a layout, as they let a reader check
// it by adding up: unused332 plus its 112 bytes ends at 444, which is kSize.
struct RoomRecord {
    static constexpr size_t kSize = 444;
    int32_t roomId;
    int32_t unused4[2];
    int32_t roomKey;
    int32_t roomFlags;
    // Texts have a fixed width in bytes, not characters. GBK takes two bytes for a Chinese
    // character, so 64 bytes hold at most 32 of them.
    char siteName[64];
    char advertHost[64];
    char noticeHost[64];
    char roomName[64];
    int32_t hallId;
    int32_t unused280[2];
    int32_t noticePeriod;
    int32_t roomOptions;
    int32_t loginWord;
    int32_t unused300;
    int32_t enterWord;
    int32_t extraOptions;
    int32_t unused312[2];
    int32_t hasLevelNames;
    int32_t unused324;
    int32_t matchItemCount;
    uint8_t unused332[112];
    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        // The order of these calls is the order of the fields in the record. R is a template
        // parameter so that one list serves both a const record being written and a mutable one
        // being read. Swapping two fields of equal size here would exchange their values on the
        // channel and still pass the size checks at the end.
        v(r.roomId), v(r.unused4), v(r.roomKey), v(r.roomFlags), v(r.siteName), v(r.advertHost);
        v(r.noticeHost), v(r.roomName), v(r.hallId), v(r.unused280), v(r.noticePeriod);
        v(r.roomOptions), v(r.loginWord), v(r.unused300), v(r.enterWord), v(r.extraOptions);
        v(r.unused312), v(r.hasLevelNames), v(r.unused324), v(r.matchItemCount), v(r.unused332);
    }
};

// The four leading words take 16 bytes and the unnamed tail the other 160.
struct TableRecord {
    static constexpr size_t kSize = 176;
    int32_t tableNo;
    int32_t unused4;
    int32_t seatedCount;
    int32_t lookOnCount;
    uint8_t unused16[160];
    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.tableNo), v(r.unused4), v(r.seatedCount), v(r.lookOnCount), v(r.unused16);
    }
};

// Describes one user, whether own, player or looker; HallFrame sends it for "lookon" and "popup".
// At 320 bytes it fills exactly 20 cipher blocks, so it needs no padding.
struct PlayerRecord {
    static constexpr size_t kSize = 320;
    int32_t userId;
    int32_t flags;
    int32_t status;
    int32_t unused12[2];
    char name[32];
    // Half the width of name: at most 8 two-byte characters.
    char nickname[16];
    int32_t gender;
    int32_t valueB;
    int32_t characterId;
    int32_t silver;
    int32_t levelId;
    char levelName[16];
    int32_t score;
    int32_t experience;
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
    int32_t unused152[3];
    int32_t state;
    uint8_t unused168[152];
    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.userId), v(r.flags), v(r.status), v(r.unused12), v(r.name), v(r.nickname);
        v(r.gender), v(r.valueB), v(r.characterId), v(r.silver), v(r.levelId), v(r.levelName);
        v(r.score), v(r.experience), v(r.disconnects), v(r.netSpeed), v(r.wins), v(r.losses);
        v(r.draws), v(r.rounds), v(r.playSeconds), v(r.tableNo), v(r.chair), v(r.lookOn);
        v(r.unused152), v(r.state), v(r.unused168);
    }
};

// Level names travel as one '|'-separated text.
inline constexpr size_t kLevelNamesSize = 360;
inline constexpr int kMaxMatchItems = 31;

// Twice the size of a MatchItem, with the named words in the first 16 bytes.
struct MatchItemsHead {
    static constexpr size_t kSize = 128;
    int32_t unused0[2];
    int32_t count;
    int32_t kind;  // 0: the items limit the score, 1: the silver
    uint8_t unused16[112];
    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.unused0), v(r.count), v(r.kind), v(r.unused16);
    }
};

// A full list of kMaxMatchItems takes 31 * 64 = 1984 bytes, not counting the head's 128.
struct MatchItem {
    static constexpr size_t kSize = 64;
    int32_t itemId;
    // Both ranges have a place in every item; kind in MatchItemsHead says which of them is the
    // limit.
    int32_t silverLow, silverHigh;
    int32_t scoreLow, scoreHigh;
    uint8_t unused20[44];
    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.itemId), v(r.silverLow), v(r.silverHigh), v(r.scoreLow), v(r.scoreHigh), v(r.unused20);
    }
};

// The match-mode enter record: the room record in a larger area, the table, the own player and
// the match block.
struct MatchEnterRecord {
    // The parts add up as 572 for the room area, 176 for the table, 320 for the player and 1480
    // for the match block.
    static constexpr size_t kSize = 2548;
    RoomRecord room;
    // Fills the room area to 572 bytes, here with 128, so the table starts at offset 572 even if
    // RoomRecord grows. The record must stay smaller than 572, or this size is no longer a valid
    // array length.
    uint8_t roomAreaRest[572 - RoomRecord::kSize];
    TableRecord table;
    PlayerRecord self;
    uint8_t blockHead[72];
    char title[128];
    char awardUrl[256];
    // What the match block's 1480 bytes have left after the three fields before it: 1024.
    uint8_t blockRest[1480 - 72 - 128 - 256];
    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        // The nested records are handed over whole, so a visitor must be able to go into a member
        // that has its own Visit, besides words and arrays.
        v(r.room), v(r.roomAreaRest), v(r.table), v(r.self), v(r.blockHead), v(r.title);
        v(r.awardUrl), v(r.blockRest);
    }
};

// Four words, exactly one cipher block.
struct PlayerQuitRecord {
    static constexpr size_t kSize = 16;
    // A window handle cut to 32 bits, the width of a word on the channel.
    int32_t hallWindow;
    int32_t userId;
    int32_t tableNo;
    int32_t chair;
    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.hallWindow), v(r.userId), v(r.tableNo), v(r.chair);
    }
};

// The text starts at offset 8 and ends at 264, which puts requestId in the last word, at 268. The
// whole is 17 cipher blocks.
struct SignReply {
    static constexpr size_t kSize = 272;
    int32_t userId;
    int32_t unused4;
    char sign[256];
    int32_t unused264;
    uint32_t requestId;
    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.userId), v(r.unused4), v(r.sign), v(r.unused264), v(r.requestId);
    }
};

// What the client sends.
struct ReportRecord {
    static constexpr size_t kSize = 188;
    // 47 * 4 = 188 bytes, which is not a whole number of 16-byte blocks.
    int32_t words[47];
    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.words);
    }
};

// 544 bytes are 34 whole cipher blocks. The five words end at 20 and the url at 276, where the
// unnamed tail begins.
struct OpenUrlRecord {
    static constexpr size_t kSize = 544;
    int32_t mainWindow;
    int32_t userId;
    int32_t gameId;
    int32_t hallItemId;
    int32_t flag;
    char url[256];
    uint8_t unused276[268];
    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.mainWindow), v(r.userId), v(r.gameId), v(r.hallItemId), v(r.flag), v(r.url);
        v(r.unused276);
    }
};

// Seven words, then 132 unnamed bytes that bring it to 160, or 10 whole cipher blocks.
struct MatchSwitchRecord {
    static constexpr size_t kSize = 160;
    int32_t matchKind;
    int32_t userId;
    int32_t gameId;
    int32_t hallItemId;
    int32_t tableNo;
    int32_t chair;
    int32_t itemId;
    uint8_t unused28[132];
    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.matchKind), v(r.userId), v(r.gameId), v(r.hallItemId), v(r.tableNo), v(r.chair);
        v(r.itemId), v(r.unused28);
    }
};

// Compares the total of the visited fields with kSize at compile time. Leaving v(r.unused4) out of
// TableRecord would give 172 instead of 176 and stop the build; a wrong order of equal-sized
// fields is not caught. A new record needs its own line here.
static_assert(plat::RecordSize<RoomRecord>() == RoomRecord::kSize);
static_assert(plat::RecordSize<TableRecord>() == TableRecord::kSize);
static_assert(plat::RecordSize<PlayerRecord>() == PlayerRecord::kSize);
static_assert(plat::RecordSize<MatchItemsHead>() == MatchItemsHead::kSize);
static_assert(plat::RecordSize<MatchItem>() == MatchItem::kSize);
static_assert(plat::RecordSize<MatchEnterRecord>() == MatchEnterRecord::kSize);
static_assert(plat::RecordSize<PlayerQuitRecord>() == PlayerQuitRecord::kSize);
static_assert(plat::RecordSize<SignReply>() == SignReply::kSize);
static_assert(plat::RecordSize<ReportRecord>() == ReportRecord::kSize);
static_assert(plat::RecordSize<OpenUrlRecord>() == OpenUrlRecord::kSize);
static_assert(plat::RecordSize<MatchSwitchRecord>() == MatchSwitchRecord::kSize);

}  // namespace hall

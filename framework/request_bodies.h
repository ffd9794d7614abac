// The bodies of the requests the framework's request client sends: little-endian words and
// fixed GBK text fields, each record listing its fields once in wire order; bytes no field names
// are zero. The sizes are the server's.
#pragma once
#include <cstddef>
#include <cstdint>

#include "framework/player_records.h"

// User, room, table and chair: the start of most bodies.
struct RequestBase {
    static constexpr size_t kSize = 16;
    int32_t userId, roomId, tableNo, chair;
    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.userId), v(r.roomId), v(r.tableNo), v(r.chair);
    }
};

// The base alone (start, next round, in-game check, game state, change table and the others).
struct BaseBody {
    static constexpr size_t kSize = 32;
    RequestBase base;
    uint8_t reserved16[16];
    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.base), v(r.reserved16);
    }
};

// Entering a table: 108 bytes, then the own brief in its 136-byte seat entry.
struct EnterGameBody {
    static constexpr size_t kHeadSize = 108;
    static constexpr size_t kSize = kHeadSize + SeatEntry::kSize;
    int32_t userId, userFlags, gameId, roomId, tableNo, chair;
    char machineId[32];
    int32_t lookOn;
    uint8_t reserved60[12];
    int32_t extraValue;
    uint8_t reserved76[12];
    int32_t roomWord;  // room record, byte 304
    uint8_t reserved92[16];
    SeatEntry player;
    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.userId), v(r.userFlags), v(r.gameId), v(r.roomId), v(r.tableNo), v(r.chair);
        v(r.machineId), v(r.lookOn), v(r.reserved60), v(r.extraValue), v(r.reserved76);
        v(r.roomWord), v(r.reserved92), v(r.player);
    }
};

struct LoginBody {
    static constexpr size_t kSize = 176;
    int32_t userId, userFlags, gameId, tableState, roomId, tableNo, chair;
    char machineId[32];
    int32_t lookOn;
    int32_t loginRoomWord;  // room record, byte 296
    int32_t roomWord;       // room record, byte 304
    uint8_t reserved72[104];
    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.userId), v(r.userFlags), v(r.gameId), v(r.tableState), v(r.roomId), v(r.tableNo);
        v(r.chair), v(r.machineId), v(r.lookOn), v(r.loginRoomWord), v(r.roomWord);
        v(r.reserved72);
    }
};

struct MatchReadyBody {
    static constexpr size_t kSize = 32;
    int32_t userId, tableState, roomId, roomWord;
    uint8_t reserved16[16];
    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.userId), v(r.tableState), v(r.roomId), v(r.roomWord), v(r.reserved16);
    }
};

// A user's leaving (reported, or asked for by the user himself).
struct PlayerLeftBody {
    static constexpr size_t kSize = 96;
    int32_t userId, roomId, tableNo, value;
    int32_t otherUser;  // 1 when the user who left is not the own user
    int32_t tableNo2, ownChair, ownUserId;
    char machineId[32];
    uint8_t reserved64[32];
    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.userId), v(r.roomId), v(r.tableNo), v(r.value), v(r.otherUser), v(r.tableNo2);
        v(r.ownChair), v(r.ownUserId), v(r.machineId), v(r.reserved64);
    }
};

// The base and two words: a called user and his chair, an exit answer, a game value.
struct BaseWordsBody {
    static constexpr size_t kSize = 40;
    RequestBase base;
    int32_t word16, word20;
    uint8_t reserved24[16];
    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.base), v(r.word16), v(r.word20), v(r.reserved24);
    }
};

struct Body201180 {
    static constexpr size_t kSize = 36;
    RequestBase base;
    int32_t value;
    uint8_t reserved20[16];
    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.base), v(r.value), v(r.reserved20);
    }
};

// A chat line: at most 61 bytes of text and its zero.
struct ChatTextBody {
    static constexpr size_t kSize = 128;
    RequestBase base;
    char machineId[32];
    char text[62];
    uint8_t reserved110[18];
    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.base), v(r.machineId), v(r.text), v(r.reserved110);
    }
};

struct ExitRequestBody {
    static constexpr size_t kSize = 84;
    RequestBase base;
    uint8_t reserved16[4];
    char reason[64];
    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.base), v(r.reserved16), v(r.reason);
    }
};

struct NetStatsBody {
    static constexpr size_t kSize = 16;
    int32_t userId, averageMs, largestMs, zero;
    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.userId), v(r.averageMs), v(r.largestMs), v(r.zero);
    }
};

// The dispatcher's last notification: code, parameter, length, tick count.
struct LastNotification {
    static constexpr size_t kSize = 16;
    int32_t code = 0, parameter = 0, length = 0, tick = 0;
    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.code), v(r.parameter), v(r.length), v(r.tick);
    }
};

struct NotifyFailedBody {
    static constexpr size_t kSize = 128;
    int32_t userId, roomId, tableNo, tableNo2, lookOn, code, zero, length, tick;
    LastNotification last;
    uint8_t reserved52[76];
    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.userId), v(r.roomId), v(r.tableNo), v(r.tableNo2), v(r.lookOn), v(r.code);
        v(r.zero), v(r.length), v(r.tick), v(r.last), v(r.reserved52);
    }
};

struct PlayerDetailBody {
    static constexpr size_t kSize = 32;
    int32_t roomId, ownUserId, userId;
    uint8_t reserved12[20];
    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.roomId), v(r.ownUserId), v(r.userId), v(r.reserved12);
    }
};

struct MatchSignUpBody {
    static constexpr size_t kSize = 56;
    int32_t userId, gameId, roomId;
    uint8_t reserved12[44];
    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.userId), v(r.gameId), v(r.roomId), v(r.reserved12);
    }
};

// Activity requests 214102 and 214104.
struct ActivityBody {
    static constexpr size_t kSize = 428;
    RequestBase base;
    uint8_t reserved16[12];
    char userName[32];
    char machineId[32];
    uint8_t reserved92[4];
    int32_t zero;
    uint8_t reserved100[328];
    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.base), v(r.reserved16), v(r.userName), v(r.machineId), v(r.reserved92), v(r.zero);
        v(r.reserved100);
    }
};

struct Activity214110Body {
    static constexpr size_t kSize = 380;
    RequestBase base;
    char userName[36];
    int32_t value;
    uint8_t reserved56[324];
    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.base), v(r.userName), v(r.value), v(r.reserved56);
    }
};

struct SilverRewardBody {
    static constexpr size_t kSize = 192;
    int32_t userId, gameId, roomId, tableNo, chair, amount;
    uint8_t reserved24[4];
    char machineId[32];
    uint8_t reserved60[132];
    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.userId), v(r.gameId), v(r.roomId), v(r.tableNo), v(r.chair), v(r.amount);
        v(r.reserved24), v(r.machineId), v(r.reserved60);
    }
};

struct SafeBoxQueryBody {
    static constexpr size_t kSize = 76;
    int32_t userId, gameId;
    uint8_t reserved8[4];
    char machineId[32];
    uint8_t reserved44[32];
    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.userId), v(r.gameId), v(r.reserved8), v(r.machineId), v(r.reserved44);
    }
};

// Silver between the safe box and the game: direction 2 withdraws, 1 deposits.
struct SafeBoxTransferBody {
    static constexpr size_t kSize = 112;
    int32_t userId, gameId, roomId, tableNo, chair, amount, answer;
    uint8_t reserved28[20];
    char machineId[32];
    int32_t silver, direction;
    uint8_t reserved88[24];
    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.userId), v(r.gameId), v(r.roomId), v(r.tableNo), v(r.chair), v(r.amount);
        v(r.answer), v(r.reserved28), v(r.machineId), v(r.silver), v(r.direction);
        v(r.reserved88);
    }
};

struct WelfareConfigBody {
    static constexpr size_t kSize = 320;
    RequestBase base;
    uint8_t reserved16[4];
    int32_t value;
    uint8_t reserved24[296];
    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.base), v(r.reserved16), v(r.value), v(r.reserved24);
    }
};

// Welfare claims: 214000 ends after the kind, 214001 carries the machine id as well.
struct WelfareClaimBody {
    static constexpr size_t kSize = 136;
    static constexpr size_t kShortSize = 104;
    RequestBase base;
    char userName[36];
    int32_t value, kind;
    uint8_t reserved60[12];
    char machineId[32];
    uint8_t reserved104[32];
    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.base), v(r.userName), v(r.value), v(r.kind), v(r.reserved60), v(r.machineId);
        v(r.reserved104);
    }
};

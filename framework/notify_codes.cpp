// The least body length of each notification.
#include "framework/notify_codes.h"

#include <algorithm>
#include <iterator>

#include "framework/player_records.h"
#include "net/ozt_log.h"

namespace {

constexpr int kMaxChairs = 8;

// Lengths come from the last field read: a word at n needs n + 4, a text at n needs n.
constexpr NotifyLength kLengths[] = {
    {NTF_SERVER_TEXT, 0, 0},     // text at 0
    {NTF_CALL_PLAYER, 20, 0},    // caller 0, called user 16
    {NTF_CHAT_TEXT, 48, 0},      // sender 0, text 48
    {NTF_EXIT_REQUEST, 20, 0},   // asking user 0, reason text 20
    {NTF_EXIT_ANSWER, 24, 0},    // answering 0, asking 16, agree 20
    {NTF_MESSAGE_BOX, 0, 0},     // text at 0
    {NTF_RETURN_TO_HALL, 0, 0},  //
    {NTF_PLAYER_LEAVE, 36, 0},   // user 0, chair 4, table 28, flag 32
    {NTF_PLAYER_ENTER, uint16_t(PlayerBrief::kSize), 0},
    {NTF_PLAYER_CHANGED, 4, 0},       // user 0
    {NTF_HALL_FORWARD, 4, 0},         // word 0
    {NTF_TABLE_INFO, 64, 0},          // head; seat entries from 64 as the body holds them
    {NTF_PLAYERS_UPDATE, 20, 0},      // count 0; 52-byte entries from 20 as the body holds them
    {NTF_SILVER_SHORT, 4, 0},         // user 0
    {NTF_SEAT_EMPTY, 0, 0},           //
    {NTF_SCORE_SHORT, 4, 0},          // user 0
    {NTF_SCORE_OVER, 4, 0},           // user 0
    {NTF_PLAYER_ROUNDS_OVER, 16, 0},  // user 0, rounds 12
    {NTF_TABLE_ROUNDS_OVER, 12, 0},   // rounds 8
    {NTF_OUTSIDE_OPEN_HOURS, 12, 0},  // count 8; times from 28 and 60 as the body holds them
    {NTF_END_TEXT, 8, 0},             // text 8
    {NTF_211150, uint16_t(TableStateHead::kSize), 0},
    {NTF_SCORES_UPDATE, 24, 0},       // head; 64-byte entries as the body holds them
    {NTF_211190, 40, 0},              // the scene keeps a 40-byte copy
    {NTF_211191, 224, 0},             // the scene keeps a 224-byte copy
    {NTF_MATCH_BEGIN, 0, 0},          //
    {NTF_211200, 36, 0},              // user 0, kind 8, text 36
    {NTF_MATCH_CANCELLED, 0, 0},      //
    {NTF_211202, 0, 0},               //
    {NTF_SIGN_UP_OK, 0, 0},           //
    {NTF_WITHDRAW_OK, 0, 0},          //
    {NTF_SIGN_UP_FAILED, 16, 0},      // text 16
    {NTF_WITHDRAW_FAILED, 16, 0},     // text 16
    {NTF_OUT_COUNT_FULL, 12, 0},      // places 8
    {NTF_ADVANCE_INFO, 28, 0},        // flag 16, tables 20, places 24, text 28
    {NTF_GAME_TIMEOUT, 0, 0},         //
    {NTF_211241, 160, 0},             // a player detail record
    {NTF_211242, 12, 0},              // count 8
    {NTF_MATCH_TEXT, 24, 0},          // text 24
    {NTF_NOTICE_TEXT, 32, 0},         // text 32
    {NTF_LEAVE_WITH_RESULTS, 32, 0},  // text 32
    {NTF_211430, 12, 0},              // user 0, chair 4, character 8
    {NTF_211440, 12, 0},              // user 0, chair 4, flag 8
    {NTF_211510, 64, 0},              // chair 4 ... level name 48 (16 bytes)
    {NTF_211600, 20, 0},              // chair 4, flag 8, value 16
    {NTF_211601, 20, 0},              // chair 4, flag 8, value 16
    {NTF_211700, 68, 0},              // head; seat entries from 68 as the body holds them
    {NTF_IDLE_ROUNDS, 12, 0},         // user 0, chair 4, rounds 8
    {NTF_211900, 36, 4},              // flag 0, users 4 (8 words), points 36 per chair
    {NTF_211910, 0, 52},              // a 52-byte name per chair
    {NTF_TABLE_NOTICE, 32, 0},        // show word 0, text 4; the view's text 32
    {NTF_211930, 116, 0},             // user 0 ... value 24, chair 112
    {NTF_211931, 156, 0},             // user 0 ... value 24, chair 152
    {NTF_214100, 40, 0},              // words 0..20, text 40
    {NTF_214101, 24, 0},              // words 0..20, text 24
    {NTF_214102, 48, 0},              // words 4..28, prize name 32, prize code 48
    {NTF_214103, 52, 0},              // sender 0, kind 16, message 52
    {NTF_214110, 36, 0},              // reason 0, status 32
};

constexpr bool Ordered() {
    for (size_t i = 1; i < std::size(kLengths); ++i)
        if (kLengths[i - 1].code >= kLengths[i].code) return false;
    return true;
}
static_assert(Ordered(), "rows by code, each code once");

}  // namespace

const NotifyLength* NotifyLengthTable(size_t& count) {
    count = std::size(kLengths);
    return kLengths;
}

long NotifyLeastLength(int32_t code, int playerCount) {
    const auto* end = std::end(kLengths);
    const auto* row = std::lower_bound(std::begin(kLengths), end, code,
                                       [](const NotifyLength& r, int32_t c) { return r.code < c; });
    if (row == end || row->code != code) return -1;
    return long(row->fixed) + long(row->perChair) * std::clamp(playerCount, 0, kMaxChairs);
}

bool CheckNotifyLength(int32_t code, size_t length, int playerCount) {
    const long least = NotifyLeastLength(code, playerCount);
    if (least < 0 || length >= size_t(least)) return true;
    OztLog("notification %d dropped: %zu bytes", int(code), length);
    return false;
}

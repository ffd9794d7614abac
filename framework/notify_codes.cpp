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
    {NTF_SERVER_TEXT, 0, 0},      // text at 0
    {NTF_PLAYER_STARTED, 16, 0},  // chair 12
    {NTF_CALL_PLAYER, 20, 0},     // caller 0, called user 16
    {NTF_CHAT_TEXT, 48, 0},       // sender 0, text 48
    {NTF_EXIT_REQUEST, 20, 0},    // asking user 0, reason text 20
    {NTF_EXIT_ANSWER, 24, 0},     // answering 0, asking 16, agree 20
    {NTF_MESSAGE_BOX, 0, 0},      // text at 0
    {NTF_RETURN_TO_HALL, 0, 0},   //
    {NTF_PLAYER_LEAVE, 36, 0},    // user 0, chair 4, table 28, flag 32
    {NTF_PLAYER_ENTER, uint16_t(PlayerBrief::kSize), 0},
    {NTF_PLAYER_CHANGED, 4, 0},       // user 0
    {NTF_HALL_FORWARD, 4, 0},         // word 0
    {NTF_TABLE_INFO, 64, 0},          // head; seat entries from 64 as the body holds them
    {NTF_PLAYERS_UPDATE, 20, 0},      // count 0; 52-byte entries from 20 as the body holds them
    {NTF_ROUND_INFO, 912, 0},         // the game's start record
    {NTF_211080, 704, 0},             // the game's result record
    {NTF_SILVER_SHORT, 4, 0},         // user 0
    {NTF_SEAT_EMPTY, 0, 0},           //
    {NTF_SCORE_SHORT, 4, 0},          // user 0
    {NTF_SCORE_OVER, 4, 0},           // user 0
    {NTF_PLAYER_ROUNDS_OVER, 16, 0},  // user 0, rounds 12
    {NTF_TABLE_ROUNDS_OVER, 12, 0},   // rounds 8
    {NTF_OUTSIDE_OPEN_HOURS, 12, 0},  // count 8; times from 28 and 60 as the body holds them
    {NTF_END_TEXT, 8, 0},             // text 8
    {NTF_211150, uint16_t(TableStateHead::kSize), 0},
    {NTF_GAME_STATE, 4084, 0},        // the game's state record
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
    {NTF_PLAYER_OFFLINE, 4, 0},       // user 0
    {NTF_211241, 160, 0},             // a player detail record
    {NTF_211242, 12, 0},              // count 8
    {NTF_MATCH_TEXT, 24, 0},          // text 24
    {NTF_TABLE_WAITING, 0, 0},        //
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
    // Show word 0, text 4 (the QR panel's record); the framework's view drops a body whose
    // text at 32 is empty, and a shorter body's copy reads as empty there.
    {NTF_TABLE_NOTICE, 4, 0},
    {NTF_211930, 116, 0},              // user 0 ... value 24, chair 112
    {NTF_211931, 156, 0},              // user 0 ... value 24, chair 152
    {NTF_214100, 40, 0},               // words 0..20, text 40
    {NTF_214101, 24, 0},               // words 0..20, text 24
    {NTF_214102, 48, 0},               // words 4..28, prize name 32, prize code 48
    {NTF_214103, 52, 0},               // sender 0, kind 16, message 52
    {NTF_214110, 36, 0},               // reason 0, status 32
    {NTF_NEXT_TURN, 8, 0},             // chair 4
    {NTF_PLAY_BEGIN, 0, 0},            //
    {NTF_CARDS_THROWN, 64, 0},         // head and the play's head words; cards as counted
    {NTF_PLAYER_PASS, 36, 0},          // chair 8, next 16, cleared 20, seconds 32
    {NTF_225805, 0, 0},                // text 0
    {NTF_GAME_DATA, 20, 0},            // head; payload as the body holds it
    {NTF_LOOK_CARD_ASKED, 4, 0},       // asker 0
    {NTF_LOOK_CARD_ANSWER, 24, 0},     // owner 0, chair 12, spectator 16, allow 20
    {NTF_SHOW_HAND_CARDS, 12, 0},      // chair 4, count 8; cards as the body holds them
    {NTF_400001, 60, 0},               // three values, three 16-byte names from 12
    {NTF_400002, 28, 0},               // chair 4, value 8, name 12 (16 bytes)
    {NTF_400003, 8, 0},                // two values
    {NTF_400005, 20, 0},               // value 16
    {NTF_400006, 4, 0},                // count 0
    {NTF_TICKETS_GAINED, 8, 0},        // user 0, count 4
    {NTF_NOTIFY_MESSAGE, 8, 0},        // notice version 0, broadcast version 4
    {NTF_BROADCAST_MESSAGE, 2072, 0},  // versions 16, 20; texts 24, 1048 (1024 bytes each)
    {NTF_LAST_WEEK_RANK, 160, 0},      // user 0, values 20..52, rank text 160
    {NTF_RANK_LIST, 64, 0},            // chair 12, values 20, 24, name 64
    {NTF_SIGN_IN_RESULT, 40, 0},       // user 0 ... failure flag 36
    {NTF_TASK_REWARD_RESULT, 28, 0},   // user 0, success 16, silver 20, experience 24
    {NTF_401008, 1072, 0},             // the ranking lists
    {NTF_VIEW_19840340, 0, 0},         //
    {NTF_VIEW_19840341, 16, 0},        // chair 12
    {NTF_VIEW_19840343, 8, 0},         // chair 0, phrase 4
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

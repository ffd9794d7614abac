// The codes of the notifications the game server sends unasked, and the least body length of
// each: the bytes its handler reads and, for a body handed on, what its receivers read. A body
// shorter than that is dropped before any handler sees it. Texts count from where they start
// (an empty text is allowed: texts are read to their field's end or the body's end), and the
// counts inside a body (entries, periods) are bounded by the body, not by its length here.
// The game's own notification handler checks its codes against the same table.
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr int32_t NTF_SERVER_TEXT = 60031;
inline constexpr int32_t NTF_CALL_PLAYER = 201200;
inline constexpr int32_t NTF_CHAT_TEXT = 201210;
inline constexpr int32_t NTF_EXIT_REQUEST = 201212;
inline constexpr int32_t NTF_EXIT_ANSWER = 201213;
inline constexpr int32_t NTF_MESSAGE_BOX = 210530;
inline constexpr int32_t NTF_RETURN_TO_HALL = 211000;
inline constexpr int32_t NTF_PLAYER_LEAVE = 211010;
inline constexpr int32_t NTF_PLAYER_ENTER = 211011;
inline constexpr int32_t NTF_PLAYER_CHANGED = 211020;
inline constexpr int32_t NTF_HALL_FORWARD = 211025;
inline constexpr int32_t NTF_TABLE_INFO = 211028;
inline constexpr int32_t NTF_PLAYERS_UPDATE = 211030;
inline constexpr int32_t NTF_SILVER_SHORT = 211110;
inline constexpr int32_t NTF_SEAT_EMPTY = 211120;
inline constexpr int32_t NTF_SCORE_SHORT = 211130;
inline constexpr int32_t NTF_SCORE_OVER = 211132;
inline constexpr int32_t NTF_PLAYER_ROUNDS_OVER = 211134;
inline constexpr int32_t NTF_TABLE_ROUNDS_OVER = 211136;
inline constexpr int32_t NTF_OUTSIDE_OPEN_HOURS = 211137;
inline constexpr int32_t NTF_END_TEXT = 211138;
inline constexpr int32_t NTF_211150 = 211150;
inline constexpr int32_t NTF_SCORES_UPDATE = 211170;
inline constexpr int32_t NTF_211190 = 211190;
inline constexpr int32_t NTF_211191 = 211191;
inline constexpr int32_t NTF_MATCH_BEGIN = 211199;
inline constexpr int32_t NTF_211200 = 211200;
inline constexpr int32_t NTF_MATCH_CANCELLED = 211201;
inline constexpr int32_t NTF_211202 = 211202;
inline constexpr int32_t NTF_SIGN_UP_OK = 211203;
inline constexpr int32_t NTF_WITHDRAW_OK = 211204;
inline constexpr int32_t NTF_SIGN_UP_FAILED = 211205;
inline constexpr int32_t NTF_WITHDRAW_FAILED = 211206;
inline constexpr int32_t NTF_OUT_COUNT_FULL = 211210;
inline constexpr int32_t NTF_ADVANCE_INFO = 211220;
inline constexpr int32_t NTF_GAME_TIMEOUT = 211230;
inline constexpr int32_t NTF_211241 = 211241;
inline constexpr int32_t NTF_211242 = 211242;
inline constexpr int32_t NTF_MATCH_TEXT = 211243;
inline constexpr int32_t NTF_NOTICE_TEXT = 211400;
inline constexpr int32_t NTF_LEAVE_WITH_RESULTS = 211410;
inline constexpr int32_t NTF_211430 = 211430;
inline constexpr int32_t NTF_211440 = 211440;
inline constexpr int32_t NTF_211510 = 211510;
inline constexpr int32_t NTF_211600 = 211600;
inline constexpr int32_t NTF_211601 = 211601;
inline constexpr int32_t NTF_211700 = 211700;
inline constexpr int32_t NTF_IDLE_ROUNDS = 211800;
inline constexpr int32_t NTF_211900 = 211900;
inline constexpr int32_t NTF_211910 = 211910;
inline constexpr int32_t NTF_TABLE_NOTICE = 211920;
inline constexpr int32_t NTF_211930 = 211930;
inline constexpr int32_t NTF_211931 = 211931;
inline constexpr int32_t NTF_214100 = 214100;
inline constexpr int32_t NTF_214101 = 214101;
inline constexpr int32_t NTF_214102 = 214102;
inline constexpr int32_t NTF_214103 = 214103;
inline constexpr int32_t NTF_214110 = 214110;

// The card games' codes.
inline constexpr int32_t NTF_PLAYER_STARTED = 201160;
inline constexpr int32_t NTF_ROUND_INFO = 211040;
inline constexpr int32_t NTF_211080 = 211080;
inline constexpr int32_t NTF_GAME_STATE = 211160;
inline constexpr int32_t NTF_PLAYER_OFFLINE = 211240;
inline constexpr int32_t NTF_TABLE_WAITING = 211300;
inline constexpr int32_t NTF_NEXT_TURN = 221165;
inline constexpr int32_t NTF_PLAY_BEGIN = 221168;
inline constexpr int32_t NTF_CARDS_THROWN = 221170;
inline constexpr int32_t NTF_PLAYER_PASS = 223100;
inline constexpr int32_t NTF_225805 = 225805;
inline constexpr int32_t NTF_GAME_DATA = 229500;
inline constexpr int32_t NTF_LOOK_CARD_ASKED = 229550;
inline constexpr int32_t NTF_LOOK_CARD_ANSWER = 229570;
inline constexpr int32_t NTF_SHOW_HAND_CARDS = 229580;
inline constexpr int32_t NTF_400001 = 400001;
inline constexpr int32_t NTF_400002 = 400002;
inline constexpr int32_t NTF_400003 = 400003;
inline constexpr int32_t NTF_400005 = 400005;
inline constexpr int32_t NTF_400006 = 400006;
inline constexpr int32_t NTF_TICKETS_GAINED = 400007;
inline constexpr int32_t NTF_NOTIFY_MESSAGE = 400009;
inline constexpr int32_t NTF_BROADCAST_MESSAGE = 400010;
inline constexpr int32_t NTF_LAST_WEEK_RANK = 401000;
inline constexpr int32_t NTF_RANK_LIST = 401001;
inline constexpr int32_t NTF_SIGN_IN_RESULT = 401004;
inline constexpr int32_t NTF_TASK_REWARD_RESULT = 401007;
inline constexpr int32_t NTF_401008 = 401008;
inline constexpr int32_t NTF_VIEW_19840340 = 19840340;
inline constexpr int32_t NTF_VIEW_19840341 = 19840341;
inline constexpr int32_t NTF_VIEW_19840343 = 19840343;

// One row of the table: the fixed bytes, and bytes per chair of the game (a body that carries
// a field for each chair).
struct NotifyLength {
    int32_t code;
    uint16_t fixed;
    uint16_t perChair;
};

// The rows, ordered by code.
const NotifyLength* NotifyLengthTable(size_t& count);
// The least body length of the code for a game of that many chairs (0..8); -1 for a code the
// table does not hold.
long NotifyLeastLength(int32_t code, int playerCount);
// True when a body of that length may be handled; a shorter body is logged once (code and
// length) and answers false. Codes outside the table pass.
bool CheckNotifyLength(int32_t code, size_t length, int playerCount);

// The command codes of the frame scene and the table view base: what the scene's buttons and
// boards send to it, what it broadcasts to the table view ("MainGame") and the side panel
// ("SubSystem"), and the server notices the view routes to its hooks. A number may mean
// something else to another receiver; these are the scene's and the view's meanings.
#pragma once
#include <cstddef>
#include <cstdint>

#include "framework/command_codes.h"  // the notification commands the view routes too

enum : int32_t {
    CMD_REFRESH_TABLE = 80000003,
    CMD_ARRANGE_TABLE = 80000002,
    CMD_MATCH_READY = 80000006,
    CMD_MATCH_STATE_11 = 80000011,
    CMD_MATCH_STATE_12 = 80000012,
    CMD_MATCH_STATE_13 = 80000013,
    CMD_MATCH_BEGIN = 80000025,
    CMD_MATCH_WAITING = 80000030,
    CMD_MATCH_RESULT_52 = 80000052,
    CMD_MATCH_RESULT_53 = 80000053,
    CMD_CHATBOX_REFRESH = 80000083,
    CMD_EXIT_REQUEST_SEND = 80000008,
    CMD_EXIT_PROMPT_CLOSED = 80000009,
    CMD_EXIT_ANSWER = 80000010,
    CMD_PLAYER_ENTER = 80000014,
    CMD_LOOKON_ENTER = 80000015,
    CMD_PLAYER_LEAVE = 80000016,
    CMD_LOOKON_LEAVE = 80000017,
    CMD_RANDOM_SEATED = 80000018,
    CMD_USERLIST_REFRESH = 80000019,
    CMD_TABLE_CHANGED = 80000020,
    CMD_SAFEBOX_NOTICE = 80000021,
    CMD_NEXT_ROUND = 80000024,
    CMD_MATCH_STATUS_27 = 80000027,
    CMD_MATCH_RESULT_29 = 80000029,
    CMD_MATCH_SIGN_UP = 80000039,
    CMD_MATCH_WITHDRAW = 80000040,
    CMD_BUY_CHARACTER = 80000041,
    CMD_DETAIL_HOOK = 80000042,
    CMD_COUNTDOWN_TICK = 80000045,
    CMD_PLAYER_BOARD_CLICK = 80000047,
    CMD_PLAYER_DETAIL_HIDE = 80000048,
    CMD_DETAIL_ENTER = 80000049,
    CMD_DETAIL_LEAVE = 80000050,
    CMD_PLAYER_DETAIL_CLOSE = 80000051,
    CMD_STATUS_62 = 80000062,
    CMD_NOTIFY_214102 = 80000068,
    CMD_NOTIFY_214103 = 80000069,
    CMD_NOTIFY_214110 = 80000071,
    CMD_TOGGLE_SETTINGS = 80000084,
    CMD_FRAME_SETTINGS = 80000086,
    CMD_FRAME_HELP = 80000087,
    CMD_FRAME_SHOP = 80000088,
    CMD_FRAME_CLOSE = 80000089,
    CMD_LEAVE_TABLE = 80000090,
    CMD_CLOSE_WINDOW = 80000091,
    CMD_FRAME_FIT = 80000094,
    CMD_FRAME_MINIMIZE = 80000095,
    CMD_FRAME_DRAG_MOVE = 80000096,
    CMD_FRAME_DRAG_BEGIN = 80000097,
    CMD_FRAME_DRAG_END = 80000098,
    CMD_AWARD_PAGE = 80000099,
    CMD_EXCHANGE_PAGE = 80000100,
    CMD_IDLE_KICK = 80000103,
    CMD_CHARGE_RESULT = 80000104,
};

// The safe-box transfer record CMD_SAFEBOX_NOTICE carries, without a length: user id at 0, kind
// at 8, amount at 12, silver now at 16, base silver at 20.
inline constexpr size_t kSafeBoxTransferSize = 24;

// The engine's integer settings that the scene installs for the screens below it.
enum : int32_t {
    CFG_APP_BAR_HEAD_HEIGHT = 50007,
    CFG_APP_BAR_TITLE_HEIGHT = 50008,
    CFG_APP_ROW_HEIGHT = 50009,
    CFG_APP_BAR_MIN_HEIGHT = 50010,
    CFG_APP_HSCROLL_HEIGHT = 50011,
    CFG_APP_LAYOUT_SERIAL = 50012,  // grows with every message box, so each lies above the last
    CFG_APP_TEXT_COLOR_1 = 50013,
    CFG_APP_TEXT_COLOR_2 = 50014,
    CFG_APP_TEXT_COLOR_3 = 50015,  // the text of a chat line not from a privileged user
};

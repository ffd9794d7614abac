// Commands the application sends to the scene's objects (EventRecord codes).
#pragma once
#include <cstdint>

inline constexpr int32_t CMD_MATCH_LIST_UPDATE = 80000022;
inline constexpr int32_t CMD_ADVERT_REFRESH = 80000054;
inline constexpr int32_t CMD_USERLIST_RELOAD = 80000055;
inline constexpr int32_t CMD_USERLIST_RESET_LOOK_PERMITS = 80000056;
inline constexpr int32_t CMD_CHAT_APPEND = 80000057;   // param1: the line (GBK, zero-terminated)
inline constexpr int32_t CMD_QUICK_SILVER = 80000082;  // param1: the amount
// param1: the downloaded notice text (GBK, zero-terminated), valid for the call.
inline constexpr int32_t CMD_NOTIFY_TEXT_READY = 80000072;

// Commands of the server's notifications. Unless said otherwise param1 is the notification's
// body, a copy followed by a zero byte that lives for the call.
inline constexpr int32_t CMD_MATCH_STATUS_26 = 80000026;  // no parameter
inline constexpr int32_t CMD_MATCH_STATUS_28 = 80000028;  // param1: the sign-up count
inline constexpr int32_t CMD_CHAT_TEXT = 80000058;
inline constexpr int32_t CMD_PANEL_NOTIFY = 80000059;
inline constexpr int32_t CMD_NOTICE_TEXT = 80000060;  // param1: a new[] text the receiver frees
inline constexpr int32_t CMD_AMULET_NOTICE = 80000061;
inline constexpr int32_t CMD_TABLE_NOTICE = 80000063;
inline constexpr int32_t CMD_NOTIFY_211430 = 80000064;
inline constexpr int32_t CMD_NOTIFY_211440 = 80000065;
inline constexpr int32_t CMD_LOTTERY_STATE = 80000066;
inline constexpr int32_t CMD_LOTTERY_STATE_2 = 80000067;
inline constexpr int32_t CMD_LOTTERY_DRAW = 80000068;
inline constexpr int32_t CMD_LOTTERY_BROADCAST = 80000069;
inline constexpr int32_t CMD_SERVER_TEXT = 80000070;
inline constexpr int32_t CMD_TASK_REWARD_FAILED = 80000071;

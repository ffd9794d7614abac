// Commands the application sends to the scene's objects (EventRecord codes).
#pragma once
#include <cstdint>

inline constexpr int32_t CMD_MATCH_LIST_UPDATE = 80000022;
inline constexpr int32_t CMD_ADVERT_REFRESH = 80000054;
inline constexpr int32_t CMD_USERLIST_RELOAD = 80000055;
inline constexpr int32_t CMD_USERLIST_RESET_LOOK_PERMITS = 80000056;
inline constexpr int32_t CMD_CHAT_APPEND = 80000057;   // param1: the line (GBK, zero-terminated)
inline constexpr int32_t CMD_QUICK_SILVER = 80000082;  // param1: the amount

// The game server's settings file "QsJpSvr.ini" in the program folder: per-room turn times, the
// rule word and base score, and the welfare, auto-exit, share and newcomer settings. Values are
// read at every use, and a missing file or key gives the default.
#pragma once
#include <cstdint>
#include <string>

// The program folder followed by "QsJpSvr.ini".
std::string GetServerIniPath();

// [FirstOperateTime] and [OperateTime] by room id: seconds of the first turn and of every other
// turn (18).
int32_t ReadFirstOperateTime(int32_t roomId);
int32_t ReadOperateTime(int32_t roomId);
// [nRule] by room id (0): nonzero switches off the pay-for-others rule of a single.
int32_t ReadRuleWord(int32_t roomId);
// [basescore] by room id (0): above 0 replaces the game's base score in the result.
int32_t ReadBaseScoreSetting(int32_t roomId);
// [Welfare] ActID when Validate is above 0, else -1.
int32_t ReadWelfareActId();
// [AutoExitTime] ExitTime (0).
int32_t ReadAutoExitTime();
// [ShareQZone] PicsUrl and ShareInfo (empty), at most 259 bytes cut on a character boundary.
std::string ReadShareUrl();
std::string ReadShareInfo();
// [NewComerProtect]: newplayer (10), newswitch above 0, probability out of 10 (0).
int32_t ReadNewcomerMaxBouts();
bool ReadNewcomerProtectionOn();
int32_t ReadNewcomerProbability();

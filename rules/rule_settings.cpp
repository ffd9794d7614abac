// Reading the game server's settings file.
#include "rules/rule_settings.h"

#include <cstdio>

#include "platform/fs.h"
#include "platform/ini.h"
#include "platform/text.h"

namespace {

constexpr size_t kShareTextMax = 259;

// The longest id, -2147483648, needs 12 bytes with its final zero, so 16 are enough.
std::string RoomKey(int32_t roomId) {
    char key[16];
    std::snprintf(key, sizeof(key), "%ld", static_cast<long>(roomId));
    return key;
}

int32_t ReadInt(const char* section, const char* key, int32_t defaultValue) {
    return plat::GetPrivateProfileInt(section, key, defaultValue, GetServerIniPath().c_str());
}

// The section names the setting and the key is the room id, so room 12 looks up key 12 in the
// section.
int32_t ReadRoomInt(const char* section, int32_t roomId, int32_t defaultValue) {
    return ReadInt(section, RoomKey(roomId).c_str(), defaultValue);
}

std::string ReadShareText(const char* key) {
    std::string text = plat::GetPrivateProfileString("ShareQZone", key, "", GetServerIniPath());
    // A two-byte character that would straddle the limit is dropped whole, leaving 258 bytes.
    return plat::GbkCut(text, kShareTextMax);
}

}  // namespace

std::string GetServerIniPath() {
    // The name is appended directly, so ProgramDir has to end with a path separator.
    return plat::ProgramDir() + "QsJpSvr.ini";
}

int32_t ReadFirstOperateTime(int32_t roomId) {
    return ReadRoomInt("FirstOperateTime", roomId, 18);
}
int32_t ReadOperateTime(int32_t roomId) {
    return ReadRoomInt("OperateTime", roomId, 18);
}
int32_t ReadRuleWord(int32_t roomId) {
    return ReadRoomInt("nRule", roomId, 0);
}
int32_t ReadBaseScoreSetting(int32_t roomId) {
    return ReadRoomInt("basescore", roomId, 0);
}

int32_t ReadWelfareActId() {
    // A missing Validate reads as 0, so an ActID on its own does not switch the activity on.
    if (ReadInt("Welfare", "Validate", 0) <= 0) return -1;
    return ReadInt("Welfare", "ActID", -1);
}

int32_t ReadAutoExitTime() {
    return ReadInt("AutoExitTime", "ExitTime", 0);
}
std::string ReadShareUrl() {
    return ReadShareText("PicsUrl");
}
std::string ReadShareInfo() {
    return ReadShareText("ShareInfo");
}
int32_t ReadNewcomerMaxBouts() {
    return ReadInt("NewComerProtect", "newplayer", 10);
}
bool ReadNewcomerProtectionOn() {
    // Zero, negative and missing values all mean off.
    return ReadInt("NewComerProtect", "newswitch", 0) > 0;
}
int32_t ReadNewcomerProbability() {
    return ReadInt("NewComerProtect", "probability", 0);
}

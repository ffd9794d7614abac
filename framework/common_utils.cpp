// The shared helpers: texts, machine id, hall paths, short sounds, wealth names, colours, MD5.
#include "framework/common_utils.h"

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "net/md5.h"
#include "net/net_helpers.h"
#include "net/ozt_log.h"
#include "platform/audio.h"
#include "platform/display.h"
#include "platform/fs.h"
#include "platform/ini.h"
#include "platform/process.h"
#include "platform/win_app.h"

// Gives the framework and the game small, mostly stateless helpers that build on one another. The
// hall paths all start from the settings file, whose ExePath leads to the hall root and from there
// to the advert file. The machine id falls back on the same settings file and may write to it. The
// text helpers either work in place on the caller's buffer, as trimming and splitting do, or
// return a new string. Missing settings give empty texts, so callers have to check for these.
char* TrimSpaces(char* text) {
    if (!text) return text;
    size_t n = std::strlen(text);
    while (n > 0 && text[n - 1] == ' ') text[--n] = '\0';
    size_t lead = 0;
    while (text[lead] == ' ') ++lead;
    // The extra byte moves the terminating zero along: "  ab " is first cut to length 4, then 3
    // bytes move to the front. In a text of blanks only, the first loop has already emptied it and
    // nothing moves.
    if (lead > 0) std::memmove(text, text + lead, n - lead + 1);
    return text;
}

std::string& TrimSpaces(std::string& text) {
    const size_t last = text.find_last_not_of(' ');
    // A text of blanks only has no last character to keep and is emptied here, so the searches
    // below always find one.
    if (last == std::string::npos) {
        text.clear();
        return text;
    }
    text.erase(last + 1);
    text.erase(0, text.find_first_not_of(' '));
    return text;
}

std::string GetUrlSigningConstant() {
    return plat::GetPrivateProfileString("Web", "SignKey", "", plat::ProgramDir() + "keys.ini");
}

std::string GetSigningConstantFor(const char* page) {
    std::string constant = GetUrlSigningConstant();
    if (constant.empty()) OztLog("%s not opened: no [Web] SignKey in keys.ini", page);
    return constant;
}

std::string AppendUrlQuery(const std::string& url, const std::string& query) {
    if (query.empty()) return url;
    return url + (url.find('?') == std::string::npos ? "?" : "&") + query;
}

std::string PercentEncode(const std::string& bytes) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 3);
    // The unsigned type matters: a byte from 0x80 up would be negative as a signed char and c >> 4
    // would index outside kHex. 0xD6 gives "%D6".
    for (const unsigned char c : bytes) {
        const bool unreserved = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
                                (c >= 'a' && c <= 'z') || c == '-' || c == '_' || c == '.' ||
                                c == '~';
        if (unreserved) {
            out += char(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

int SplitFields(char* text, char** fields, int maximum, char** rest) {
    if (rest) *rest = nullptr;
    if (!text || !fields || maximum <= 0) return 0;
    int count = 0;
    char* p = text;
    while (true) {
        // The fields are pointers into text, not copies, so they are valid only while the caller
        // keeps that buffer unchanged.
        fields[count++] = p;
        char* bar = std::strchr(p, '|');
        if (!bar) break;
        *bar = '\0';
        // With a maximum of 2, "a|b|c" gives "a" and "b" and rest points at "c". The '|' behind
        // the last field is overwritten too, so that field does not run on into the rest.
        if (count == maximum) {
            if (rest) *rest = bar + 1;
            break;
        }
        p = bar + 1;
    }
    return count;
}

std::string GetMachineID(const char* sysClassNet) {
    // The whole buffer is zeroed first so that its unused tail, which the id text covers, is the
    // same on every run.
    uint8_t addresses[128] = {};
    std::string id;
    if (GetMacAddresses(addresses, sizeof addresses, sysClassNet) > 0) {
        BytesToHex(addresses, int(sizeof addresses), id);
        // The 128 bytes make 256 hex digits, of which the first 31 stay: 15 whole bytes and the
        // upper half of the sixteenth. That is also the longest id the stored variant can hold in
        // its 32-byte buffer.
        id.resize(31);
        return id;
    }
    const std::string settings = GetHallSettingsPath();
    char stored[32] = {};
    plat::GetPrivateProfileString("SYSTEM", "UniqueID", "", stored, sizeof stored,
                                  settings.c_str());
    id = stored;
    TrimSpaces(id);
    if (id.empty()) {
        MakeRandomHexId(id);
        // Writing the new id back lets the next run read the same one instead of making another.
        plat::WritePrivateProfileString("SYSTEM", "UniqueID", id.c_str(), settings.c_str());
    }
    return id;
}

std::string GetHallSettingsPath() {
    return plat::GetSystemDirectory() + "\\vlmo.ini";
}

std::string GetHallExePath() {
    char path[260] = {};
    const std::string settings = GetHallSettingsPath();
    plat::GetPrivateProfileString("SYSTEM", "ExePath", "", path, sizeof path, settings.c_str());
    return path;
}

std::string GetHallRootDir() {
    return GetPathPart(GetHallExePath(), PATH_DRIVE | PATH_DIR);
}

std::string GetAdvertDomainFile() {
    return GetHallRootDir() + "Share\\advert\\domain.dat";
}

std::string GetSoundResourcePath(int resourceId) {
    return plat::ProgramDir() + "res\\sound\\" + std::to_string(resourceId) + ".wav";
}

int PlaySoundResource(int resourceId, uint32_t flags) {
    std::string wav;
    // An empty file counts as a missing one, so no pointer to zero bytes of sound is passed on.
    const bool found = plat::ReadFileBytes(GetSoundResourcePath(resourceId), wav) && !wav.empty();
    return plat::sndPlaySound(found ? wav.data() : nullptr, wav.size(),
                              flags | plat::SND_MEMORY | plat::SND_NODEFAULT);
}

std::string GetWealthLevelName(int64_t silver) {
    // From the top: each threshold is half the one above, down to 100.
    static const char* const kNames[] = {"世界首富", "超级大富豪", "超级富豪", "大富豪", "富豪",
                                         "董事长",   "副董事长",   "董事",     "总裁",   "副总裁",
                                         "总经理",   "副总经理",   "经理",     "副经理", "主管",
                                         "副主管",   "正式工",     "合同工",   "临时工"};
    if (silver < 0) return "负债";
    // This is 100 * 2^18, so after 18 halvings the last of the 19 names stands for exactly 100.
    // 250 silver falls through to the threshold 200 and gets the last name but one. A name added
    // to the table shifts the lowest threshold unless this start value changes too.
    int64_t threshold = 26214400;
    for (const char* name : kNames) {
        if (silver >= threshold) return name;
        threshold /= 2;
    }
    return "待业";
}

namespace {

// The leading decimal number as atoi reads it, without its overflow.
int LeadingNumber(const std::string& text) {
    long v = std::strtol(text.c_str(), nullptr, 10);
    // strtol stops at the limits of long, which can be wider than int, so the value is held to the
    // int range before the cast.
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return int(v);
}

// The part after the first blank, trimmed; false when there is no blank.
bool StepPastBlank(std::string& text) {
    const size_t blank = text.find(' ');
    if (blank == std::string::npos) return false;
    text.erase(0, blank + 1);
    // Trimming after the cut lets several blanks separate two numbers.
    TrimSpaces(text);
    return true;
}

}  // namespace

COLORREF ParseRgb(const std::string& text, COLORREF defaultColour) {
    if (text.empty()) return defaultColour;
    std::string rest = text;
    const int red = LeadingNumber(rest);
    // The result is ignored on purpose of the format: without another blank rest stays as it is
    // and its number is read again, so "10 20" gives 10, 20, 20.
    StepPastBlank(rest);
    const int green = LeadingNumber(rest);
    StepPastBlank(rest);
    const int blue = LeadingNumber(rest);
    // RGB keeps the low byte of each number, so 300 becomes 44 rather than 255.
    return RGB(red, green, blue);
}

std::string IntToString(int value) {
    return std::to_string(value);
}

std::string Md5Hex(const std::string& text) {
    Md5Context context;
    Md5Init(&context);
    // Up to the terminating zero, as the text reaches the web server.
    Md5Update(&context, text.c_str(), std::strlen(text.c_str()));
    Md5Final(&context);
    std::string hex;
    BytesToHex(context.digest, 16, hex);
    return hex;
}

bool IsOwnWindow(plat::HWND hwnd) {
    return hwnd && plat::GetWindowThreadProcessId(hwnd, nullptr) != 0;
}

std::string FormatText(const char* format, ...) {
    char text[2048];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // A longer result is cut, not refused: vsnprintf then answers the full length but still ends
    // the buffer with a zero, so 3000 bytes come back as the first 2047. Only a formatting error
    // gives an empty text.
    return n < 0 ? std::string() : std::string(text);
}

void FlashMainWindow() {
    plat::WinApp* app = plat::AfxGetApp();
    const plat::HWND main = app ? app->GetMainWindowHandle() : 0;
    if (main && plat::GetForegroundWindow() != main) plat::FlashWindow(main, 1);
}

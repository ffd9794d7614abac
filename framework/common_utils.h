// Free helpers that the framework and the game share: trimming and splitting texts in place,
// the machine id, where the game hall lives, the program's short sounds, the wealth level of an
// amount of silver, colours from settings texts, number texts and the MD5 text digest.
//
// The hall keeps its settings in "vlmo.ini" of the system folder (plat::GetSystemDirectory):
// [SYSTEM] ExePath is the hall program, whose folder is the hall root; [SYSTEM] UniqueID is the
// machine id when the machine has no Ethernet adapter.
#pragma once
#include <cstdint>
#include <string>

#include "platform/display.h"
#include "platform/window.h"

// A value computed wide from words from outside, held to the 32-bit range.
inline constexpr int32_t ClampToInt32(int64_t value) {
    return value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : int32_t(value);
}
// A count from outside one higher, staying at the top of the range once there.
inline void IncrementCount(int32_t& count) {
    if (count < INT32_MAX) ++count;
}

// A colour as the settings and the painters keep it: red + green * 256 + blue * 65536.
using COLORREF = uint32_t;
inline constexpr COLORREF RGB(int r, int g, int b) {
    return COLORREF(uint8_t(r)) | COLORREF(uint8_t(g)) << 8 | COLORREF(uint8_t(b)) << 16;
}

// Removes the blanks (' ') at both ends of a zero-terminated text, in place; answers the text.
char* TrimSpaces(char* text);
std::string& TrimSpaces(std::string& text);

// The constant that signs the charge pages' addresses, shared with the web server: keys.ini
// [Web] SignKey in the program folder, read at each use, never logged. Empty when missing.
std::string GetUrlSigningConstant();
// The constant for a page whose address must be signed. Without it such a page is not opened:
// empty, and one log line names the page.
std::string GetSigningConstantFor(const char* page);

// The URL, and when the query is not empty "?" (the URL holds none) or "&" and the query.
std::string AppendUrlQuery(const std::string& url, const std::string& query);

// The bytes as one query parameter: letters, digits and "-_.~" stay, every other byte (a GBK
// character's included) becomes %XX, so the page decodes exactly the bytes given.
std::string PercentEncode(const std::string& bytes);

// Splits text in place at '|': each '|' that ends a field becomes a zero and fields[i] points at
// field i. Stops at the end of the text or after maximum fields; when it stopped at a '|' for
// the maximum, *rest (when given) points behind that '|', else it is null. An empty text is one
// empty field, a null text none. Answers the number of fields.
int SplitFields(char* text, char** fields, int maximum, char** rest);

// The machine id, at most 31 characters: the hex text of the Ethernet adapters' addresses, else
// [SYSTEM] UniqueID of the hall settings, else a new random id that is written there.
// sysClassNet is for tests.
std::string GetMachineID(const char* sysClassNet = "/sys/class/net");

// The hall settings file, the hall program ([SYSTEM] ExePath, at most 259 characters, empty when
// the file is missing) and the hall root (its folder with a trailing separator).
std::string GetHallSettingsPath();
std::string GetHallExePath();
std::string GetHallRootDir();
// "Share\advert\domain.dat" under the hall root.
std::string GetAdvertDomainFile();

// The program's sound resources are WAV files "res\sound\<id>.wav" in the program folder.
std::string GetSoundResourcePath(int resourceId);
// Plays the sound resource with sndPlaySound (flags | SND_MEMORY | SND_NODEFAULT); a missing
// resource plays nothing (sndPlaySound without data). Answers the sndPlaySound result.
int PlaySoundResource(int resourceId, uint32_t flags);

// The name of the wealth level that the amount of silver reaches ("待业" from 0, "负债" below).
std::string GetWealthLevelName(int64_t silver);

// "R G B" (decimal numbers separated by blanks) as a colour; an empty text gives the default.
// A text with fewer numbers repeats the last one read ("128" is grey 128, 128, 128).
COLORREF ParseRgb(const std::string& text, COLORREF defaultColour);

std::string IntToString(int value);

// Flashes the main window once when it is not the foreground window.
void FlashMainWindow();

// MD5 of the text's bytes as 32 lower-case hex digits.
std::string Md5Hex(const std::string& text);

// A window of this process: only such a window may be posted heap blocks (the bus reaches
// other processes' windows, which must never get pointers).
bool IsOwnWindow(plat::HWND hwnd);

// printf into a text of at most 2047 bytes.
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The wait cursor while the GUI thread blocks, the previous one back after.
class WaitCursor {
public:
    WaitCursor() : m_previous(plat::SetCursor(plat::LoadCursor(0, plat::IDC_WAIT))) {}
    ~WaitCursor() { plat::SetCursor(m_previous); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    plat::HCURSOR m_previous;
};

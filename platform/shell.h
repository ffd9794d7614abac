// ShellExecute for web addresses and folders: the desktop's opener (xdg-open) is started with the
// address as its one argument, never through a shell line, and reaped by a thread of its own.
// Only http:// and https:// addresses and existing folders inside the program folder (or a folder
// admitted for it) open; any other text is refused. Tests install a recorder that sees the argument
// vector instead.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/window.h"

namespace plat {

// Above 32 when the opener was started; SE_ERR_ACCESSDENIED (5) for a refused target,
// SE_ERR_NOASSOC (31) when the opener cannot be started. `operation`, `parameters` and
// `directory` are accepted for the callers' sake and not used: the target says what opens.
intptr_t ShellExecute(HWND hwnd, const char* operation, const char* file, const char* parameters,
                      const char* directory, int show);

inline constexpr intptr_t SE_ERR_ACCESSDENIED = 5;
inline constexpr intptr_t SE_ERR_NOASSOC = 31;

// An http:// or https:// address (any case of the scheme) with something after the scheme and no
// space or control byte anywhere: the one rule for what the program opens or shows as a page.
bool IsWebAddress(const std::string& target);

// Whether ShellExecute would open the target (GBK): a web address, or a folder of the program.
bool IsShellTargetAllowed(const std::string& target);

// Admits the folder (GBK) and the folders inside it besides the program's own, such as the
// hall's replays folder. Admitting the same folder again changes nothing.
void AllowShellFolder(const std::string& folder);

// Tests: every allowed start goes to the recorder (argv[0] is the opener) instead of a child
// process. An empty function restores the real start.
void SetShellRecorder(std::function<void(const std::vector<std::string>& argv)> recorder);

}  // namespace plat

// The opener for web addresses and the program's folders.
#include "platform/shell.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "platform/fs.h"
#include "platform/text.h"

extern char** environ;

namespace plat {
namespace {

std::mutex g_lock;
std::function<void(const std::vector<std::string>&)> g_recorder;
std::vector<std::string> g_roots;  // GBK folders admitted besides the program folder

bool StartsWithNoCase(const std::string& text, const char* prefix) {
    for (size_t i = 0; prefix[i]; ++i)
        if (i >= text.size() || std::tolower(uint8_t(text[i])) != prefix[i]) return false;
    return true;
}

std::string RealPath(const std::string& native) {
    char buffer[PATH_MAX];
    return ::realpath(native.c_str(), buffer) ? std::string(buffer) : std::string();
}

// Whether the real path lies inside the folder (given in GBK), or is that folder.
bool IsInside(const std::string& folder, const std::string& gbkRoot) {
    std::string root = RealPath(ResolveNativePath(gbkRoot));
    if (root.empty()) return false;
    if (root.back() != '/') root += '/';
    return folder + "/" == root || folder.compare(0, root.size(), root) == 0;
}

// The native path of the folder when it exists inside the program folder or an admitted one,
// else empty.
std::string ProgramFolder(const std::string& target) {
    if (target.empty() || !IsDirectory(target)) return {};
    const std::string folder = RealPath(ResolveNativePath(target));
    if (folder.empty()) return {};
    if (IsInside(folder, ProgramDir())) return folder;
    std::lock_guard<std::mutex> hold(g_lock);
    for (const std::string& root : g_roots)
        if (IsInside(folder, root)) return folder;
    return {};
}

}  // namespace

bool IsWebAddress(const std::string& target) {
    for (unsigned char c : target)
        if (c <= 0x20 || c == 0x7F) return false;  // no spaces or controls inside an address
    const size_t rest = StartsWithNoCase(target, "https://")  ? 8
                        : StartsWithNoCase(target, "http://") ? 7
                                                              : 0;
    return rest && target.size() > rest;
}

bool IsShellTargetAllowed(const std::string& target) {
    return IsWebAddress(target) || !ProgramFolder(target).empty();
}

void AllowShellFolder(const std::string& folder) {
    if (folder.empty()) return;
    std::lock_guard<std::mutex> hold(g_lock);
    for (const std::string& root : g_roots)
        if (root == folder) return;
    g_roots.push_back(folder);
}

void SetShellRecorder(std::function<void(const std::vector<std::string>&)> recorder) {
    std::lock_guard<std::mutex> hold(g_lock);
    g_recorder = std::move(recorder);
}

intptr_t ShellExecute(HWND, const char*, const char* file, const char*, const char*, int) {
    const std::string target = file ? file : "";
    std::string argument;
    if (IsWebAddress(target))
        argument = GbkToUtf8(target);
    else
        argument = ProgramFolder(target);
    if (argument.empty()) return SE_ERR_ACCESSDENIED;
    const std::vector<std::string> argv{"xdg-open", argument};
    {
        std::lock_guard<std::mutex> hold(g_lock);
        if (g_recorder) {
            g_recorder(argv);
            return 33;
        }
    }
    char* args[] = {const_cast<char*>(argv[0].c_str()), const_cast<char*>(argv[1].c_str()),
                    nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, args[0], nullptr, nullptr, args, environ) != 0) return SE_ERR_NOASSOC;
    // The opener returns at once; its exit is collected so that it leaves no zombie.
    std::thread([child] {
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return 33;
}

}  // namespace plat

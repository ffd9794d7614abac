// The command line, program starts through posix_spawn, and the system folder.
#include "platform/process.h"

#include <spawn.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <vector>

#include "platform/fs.h"

// Keeps the process's command line, starts other programs and works out the settings folder. The
// command line is read from /proc on the first request and cached, unless SetCommandLine stored
// one before. CreateProcess hands the start to the recorder if one is set, and otherwise spawns
// the program itself. One mutex guards the cached line and the recorder.
extern char** environ;

namespace plat {
namespace {

std::mutex g_lock;
// A separate flag, because an empty command line is a valid result and must not cause another
// read.
bool g_commandLineKnown = false;
std::string g_commandLine;
ProcessRecorder g_recorder;

// The arguments after argv[0] as the kernel keeps them: zero-terminated, one after another.
std::string ReadOwnArguments() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string joined;
    size_t start = all.find('\0');
    // The terminator of the last argument ends the loop: "prog\0a\0b\0" has 9 bytes, gives "a b"
    // and stops at start = 8.
    while (start != std::string::npos && start + 1 < all.size()) {
        size_t end = all.find('\0', start + 1);
        if (end == std::string::npos) end = all.size();
        if (!joined.empty()) joined += ' ';
        joined.append(all, start + 1, end - start - 1);
        start = end;
    }
    return joined;
}

}  // namespace

std::string GetCommandLine() {
    std::lock_guard<std::mutex> hold(g_lock);
    if (!g_commandLineKnown) {
        g_commandLine = ReadOwnArguments();
        g_commandLineKnown = true;
    }
    return g_commandLine;
}

void SetCommandLine(std::string commandLine) {
    std::lock_guard<std::mutex> hold(g_lock);
    g_commandLine = std::move(commandLine);
    g_commandLineKnown = true;
}

void SetProcessRecorder(ProcessRecorder recorder) {
    std::lock_guard<std::mutex> hold(g_lock);
    g_recorder = std::move(recorder);
}

BOOL CreateProcess(const char* applicationName, const char* commandLine, const STARTUPINFO* startup,
                   PROCESS_INFORMATION* info) {
    const std::string program = applicationName ? applicationName : "";
    const std::string line = commandLine ? commandLine : "";
    {
        std::lock_guard<std::mutex> hold(g_lock);
        // Runs with g_lock held, so a recorder must not call GetCommandLine, SetCommandLine,
        // SetProcessRecorder or CreateProcess.
        if (g_recorder) return g_recorder(program, line, startup ? *startup : STARTUPINFO{});
    }
    if (program.empty()) return 0;
    std::string native = ResolveNativePath(program);
    // argv points into native and argument, so both must stay alive and unchanged until
    // posix_spawn returns.
    std::vector<char*> argv{native.data()};
    std::string argument = line;
    if (!argument.empty()) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawn(&pid, native.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return 0;
    if (info) info->dwProcessId = pid;
    return 1;
}

std::string GetSystemDirectory() {
    if (const char* dir = std::getenv("QSJP_SYSTEM_DIR"); dir && *dir) {
        // Trailing slashes go, but a lone "/" stays; "/a//" becomes "/a".
        std::string s = dir;
        while (s.size() > 1 && s.back() == '/') s.pop_back();
        return FromNativePath(s);
    }
    std::string base;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = std::string(home) + "/.config";
    } else {
        base = "/tmp";
    }
    return FromNativePath(base + "/qsjp");
}

}  // namespace plat

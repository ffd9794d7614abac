// An X screen of the test process's own for the tests that run the SDL display: whether a
// program is on the PATH, Xvfb started once (it ends when this process ends, as the display's
// thread holds its connection until then), and the message pump until a condition holds.
#pragma once
#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>

#include "platform/clock.h"
#include "platform/window.h"

inline bool OnPath(const char* program) {
    const char* path = std::getenv("PATH");
    std::string rest = path ? path : "";
    while (!rest.empty()) {
        const size_t colon = rest.find(':');
        const std::string dir = rest.substr(0, colon);
        if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
        if (colon == std::string::npos) break;
        rest.erase(0, colon + 1);
    }
    return false;
}

// Xvfb picks a free display and writes its number to the pipe; "" when it did not start.
inline std::string StartXvfb() {
    static std::string started;
    if (!started.empty()) return started;
    int fds[2];
    if (pipe(fds) != 0) return "";
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) _exit(1);
        close(fds[0]);
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, 1);
        dup2(quiet, 2);
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten",
               "tcp", "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c = 0;
    while (pid > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    return started = number;
}

inline bool PumpUntil(const std::function<bool()>& done, int ms) {
    const plat::DWORD start = plat::GetTickCount();
    for (;;) {
        plat::MSG msg;
        while (plat::PeekMessage(&msg)) plat::DispatchMessage(&msg);
        if (done()) return true;
        if (plat::GetTickCount() - start > plat::DWORD(ms)) return false;
        plat::Sleep(5);
    }
}

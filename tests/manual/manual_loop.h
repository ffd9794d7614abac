// The check programs' message loop: windows and the engine run for a number of seconds.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/clock.h"
#include "platform/window.h"

// A whole-number argument of a check program (seconds, a count): the fallback when it is not
// given; a text that is not a number from 1 to 3600 ends the program with a message, instead of
// a check that waits for ever (a negative number of seconds) or does nothing (a word).
inline int NumberArg(int argc, char** argv, int index, int fallback, const char* what = "seconds") {
    if (argc <= index) return fallback;
    const std::string text = argv[index];
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value < 1 || value > 3600) {
        std::fprintf(stderr,
                     "%s: argument %d (%s) must be a whole number from 1 to 3600, not '%s'\n",
                     argv[0], index, what, text.c_str());
        std::exit(2);
    }
    return int(value);
}

// Dispatches this thread's messages for `seconds`, sleeping 2 ms between rounds.
inline void RunMessagesFor(int seconds) {
    const plat::DWORD start = plat::GetTickCount();
    plat::MSG msg;
    while (plat::GetTickCount() - start < plat::DWORD(seconds) * 1000) {
        while (plat::PeekMessage(&msg)) plat::DispatchMessage(&msg);
        plat::Sleep(2);
    }
}

// The check programs' message loop: windows and the engine run for a number of seconds.
#pragma once
#include "platform/clock.h"
#include "platform/window.h"

// Dispatches this thread's messages for `seconds`, sleeping 2 ms between rounds.
inline void RunMessagesFor(int seconds) {
    const plat::DWORD start = plat::GetTickCount();
    plat::MSG msg;
    while (plat::GetTickCount() - start < plat::DWORD(seconds) * 1000) {
        while (plat::PeekMessage(&msg)) plat::DispatchMessage(&msg);
        plat::Sleep(2);
    }
}

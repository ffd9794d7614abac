// A web page opened in the browser off the GUI thread: OpenUrl makes the job, a worker thread
// hands it to the shell and posts it back to the main window (WM_URL_OPENED), which frees it
// and hides the wait text. A job whose window is gone is freed by the worker.
#pragma once
#include <string>

#include "platform/window.h"

// Posted to the main window: wParam the UrlOpenJob, which the receiver frees.
inline constexpr plat::UINT WM_URL_OPENED = 0x8618;

struct UrlOpenJob {
    plat::HWND window = 0;  // the main window
    std::string url;        // at most 1023 characters
};

// The worker: opens an http or https address with the shell's "open", the address as one
// argument, then returns the job to its window.
void OpenUrlThread(UrlOpenJob* job);

// The worker that opens web pages.
#include "framework/url_open_job.h"

#include <memory>

#include "framework/common_utils.h"
#include "platform/shell.h"

void OpenUrlThread(UrlOpenJob* job) {
    std::unique_ptr<UrlOpenJob> owned(job);
    if (!owned) return;
    // One start of the desktop's opener with the address as its one argument; a local program
    // or file is never started from here.
    if (plat::IsWebAddress(owned->url))
        plat::ShellExecute(0, "open", owned->url.c_str(), nullptr, nullptr, plat::SW_SHOWNORMAL);
    if (IsOwnWindow(owned->window) &&
        plat::PostMessage(owned->window, WM_URL_OPENED, plat::WPARAM(owned.get()), 0))
        (void)owned.release();  // the window frees it
}

// The real backend of the web view: pages are shown by the web host process (qsjp-web), one
// window per view laid over the view's area, and every call and event travels between the two
// processes as a WebHostRecord over the bus.
//
// The first view starts the host with posix_spawn (argv: the program and the decimal handle of
// the client's bus window; GDK_BACKEND=x11 in its environment). The host joins the bus and makes
// a window of class kWebHostWindowClass titled with that handle; until it is there, records wait.
// Records are taken only from the process the client started, and the host takes them only from
// its parent. The client's records go out in order on a thread of their own, each within 2 s of
// its call, so that no call waits for the host. Whenever the host is unavailable
// (QSJP_DISPLAY=headless, no X display, the bus or the program missing, the host exiting, not
// coming up or missing a record's deadline, as a stopped or hung one does) one line goes to the
// log, a host still there is ended and every view, made before or after, behaves as the null
// backend for the rest of the run.
#pragma once
#include <sys/types.h>

#include <functional>
#include <string>

#include "platform/web.h"
#include "platform/web_host_record.h"
#include "platform/window.h"

namespace plat {

inline constexpr const char* kWebHostWindowClass = "QsjpWebHost";
inline constexpr const char* kWebClientWindowClass = "QsjpWebClient";
// An unanswered before-navigate is cancelled after this long.
inline constexpr UINT kWebHostAnswerMs = 2000;

struct WebHostOptions {
    std::string program;                          // the host program's path
    std::function<void(const std::string&)> log;  // the error log; stderr when empty
    UINT startTimeoutMs = 10000;                  // for the host's window to appear
};

// Installs the backend as CreateWebView's maker; the host is started on the first view. A new
// install ends a host started before and gives the backend a new run.
void InstallWebHostBackend(WebHostOptions options);

// For tests: the client's bus window (0 before the first view), the host's process (0 when
// none runs) and whether the null backend has taken over.
HWND WebHostClientWindow();
pid_t WebHostProcess();
bool WebHostUnavailable();

// Sends a record to the window; for a before-navigate, true only when the answer is go.
bool SendWebHostRecord(HWND to, HWND from, const WebHostRecord& record, UINT timeoutMs,
                       LRESULT* answer = nullptr);
// The host's side of a before-navigate: go only when the client answers go within
// kWebHostAnswerMs; no answer, a failed send or any other answer cancels.
bool AskWebHostBeforeNavigate(HWND client, HWND from, const WebHostRecord& record);

}  // namespace plat

// The application object and the current-application pointer.
#include "platform/win_app.h"

#include <atomic>

namespace plat {
namespace {
std::atomic<WinApp*> g_app{nullptr};
}  // namespace

WinApp::WinApp() {
    g_app.store(this);
}

WinApp::~WinApp() {
    WinApp* self = this;
    g_app.compare_exchange_strong(self, nullptr);
}

int WinApp::WinMain() {
    m_nThreadID = GetCurrentThreadId();
    GetQueueStatus(0);  // makes the queue
    if (!InitInstance()) return ExitInstance();
    return Run();
}

WinApp* AfxGetApp() {
    return g_app.load();
}

Window* AfxGetMainWnd() {
    WinApp* app = g_app.load();
    return app ? app->m_pMainWnd : nullptr;
}

}  // namespace plat

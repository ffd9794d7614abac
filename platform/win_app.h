// The application object: one per process, reached from anywhere through AfxGetApp. Its
// InitInstance prepares the program, Run takes the calling thread's messages until WM_QUIT,
// and ExitInstance gives the exit code. WinMain runs the three in that order on the thread that
// calls it (the program's main thread); a failed InitInstance goes straight to ExitInstance.
//
//   class MyApp : public plat::WinApp { bool InitInstance() override { ...; return true; } };
//   int main() { MyApp app; return app.WinMain(); }
#pragma once
#include "platform/window.h"

namespace plat {

class WinApp : public WinThread {
public:
    // The newest application object becomes the current one.
    WinApp();
    // The current application is forgotten when it goes.
    ~WinApp() override;

    // InitInstance, then Run on this thread, then ExitInstance; answers the exit code. The
    // thread's queue exists from the start, so thread messages posted by InitInstance arrive.
    int WinMain();

    // The program's main window (0 before it is made).
    HWND GetMainWindowHandle() const { return m_pMainWnd ? m_pMainWnd->GetSafeHwnd() : 0; }
};

// The current application object, or null.
WinApp* AfxGetApp();
// Its main window object, or null.
Window* AfxGetMainWnd();

}  // namespace plat

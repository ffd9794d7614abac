// The client of the end-to-end smoke test: a CGameApp of three chairs with the request client,
// the framework's dispatcher and the base frame scene, started by qsjp-hall on the headless
// display. It starts as the game does (InitInstance, then the main window) and, at the end,
// prints on standard output (shared with the hall) what it and its display saw:
//   client: main HWND size W H work W H     once the main window is made
//   client: text TEXT                       each text a window or control was given
//   client: box TEXT                        each message box
//   client: exit CODE                       the code it ends with
#include <cstdio>
#include <string>

#include "framework/game_app.h"
#include "framework/game_frame_wnd.h"
#include "framework/game_server_client.h"
#include "framework/server_notify_handler.h"
#include "platform/display.h"
#include "platform/text.h"

namespace {

void Print(const std::string& line) {
    const std::string out = "client: " + line + "\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
}

class SmokeClient : public CGameServerClient {
public:
    explicit SmokeClient(CGameApp* app) : m_app(app) {}
    CGameApp* GetApp() override { return m_app; }

private:
    CGameApp* m_app;
};

class SmokeApp : public CGameApp {
public:
    SmokeApp() : CGameApp("qsjp", 21686, 4, 4), m_client(this) {}
    int GetPlayerCount() override { return 3; }
    CGameServerClient* GetGameClient() override { return &m_client; }
    CServerNotifyHandler* GetNotifyHandler() override { return &m_handler; }
    bool InitInstance() override {
        if (!CGameApp::InitInstance() || !CreateMainWindow()) return false;
        plat::RECT r{}, work{};
        plat::GetWindowRect(GetMainWindowHandle(), &r);
        plat::SystemParametersInfo(plat::SPI_GETWORKAREA, 0, &work, 0);
        Print("main " + std::to_string(GetMainWindowHandle()) + " size " +
              std::to_string(r.right - r.left) + " " + std::to_string(r.bottom - r.top) + " work " +
              std::to_string(work.right - work.left) + " " +
              std::to_string(work.bottom - work.top));
        return true;
    }

private:
    SmokeClient m_client;
    CServerNotifyHandler m_handler;
};

}  // namespace

int main() {
    plat::InitDisplay();
    int code = 0;
    {
        SmokeApp app;
        code = app.WinMain();
    }
    if (plat::HeadlessDisplay* display = plat::GetHeadlessDisplay()) {
        for (const std::string& text : display->TextsShown())
            Print("text " + plat::GbkToUtf8(text));
        for (const plat::MessageBoxCall& box : display->MessageBoxes())
            Print("box " + plat::GbkToUtf8(box.text));
    }
    Print("exit " + std::to_string(code));
    return code;
}

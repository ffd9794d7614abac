// The start-up for a look by hand: the application starts as the game does against the
// stand-in server in this process, with a window of this process standing for the hall. The
// hall's enter record lays out the frame scene (from the built packs) and enters the table;
// after the seconds given (default 4) the hall reports the other player gone, the wait dialog
// shows it over the main window for three seconds, and the close rules end the program.
//   startup_check [seconds] [skins folder]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "framework/game_app.h"
#include "framework/game_frame.h"
#include "framework/game_frame_wnd.h"
#include "framework/game_server_client.h"
#include "framework/game_view.h"
#include "framework/hall_crypt.h"
#include "framework/hall_protocol.h"
#include "framework/server_notify_handler.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/ini.h"
#include "platform/process.h"
#include "platform/record_io.h"
#include "platform/text.h"
#include "tests/manual/manual_loop.h"
#include "tests/support/channel_keys.h"
#include "tools/hall/hall_setup.h"
#include "tools/server/game_server.h"

namespace {

using namespace plat;

std::string g_skins;

class CheckScene : public CGameFrame {
public:
    void OnCreateScene() override {
        for (const char* pack : {"/frame.pnr", "/common.pnr"})
            std::printf("%s: %d\n", pack, LoadResourcePack(Utf8ToGbk(g_skins + pack).c_str()));
    }
    void OnSceneCreated() override {
        SetSubSystem(new RectPanel);
        SetPanelWidth(GetSidePanelWidth());
        SetPanelWidth2(GetSidePanelWidth());
        SetMainGame(new CGameView);
    }
};

class CheckClient : public CGameServerClient {
public:
    explicit CheckClient(CGameApp* app) : m_app(app) {}
    CGameApp* GetApp() override { return m_app; }

private:
    CGameApp* m_app;
};

class CheckApp : public CGameApp {
public:
    CheckApp() : CGameApp("qsjp", 21686, 4, 4), m_client(this) {}
    int GetPlayerCount() override { return 3; }
    CGameServerClient* GetGameClient() override { return &m_client; }
    CServerNotifyHandler* GetNotifyHandler() override { return &m_handler; }
    CGameFrame* CreateGameFrame() override { return new CheckScene; }

private:
    CheckClient m_client;
    CServerNotifyHandler m_handler;
};

// Sends an encrypted record to the main window as the hall does.
void SendHallRecord(HWND hall, HWND main, uintptr_t kind, std::vector<uint8_t> plain) {
    plain.resize(HallPaddedLength(uint32_t(plain.size())), 0);
    EncryptHallData(uint32_t(plain.size()), plain.data(), plain.data());
    COPYDATASTRUCT cds{kind, uint32_t(plain.size()), plain.data()};
    SendMessage(main, WM_COPYDATA, hall, LPARAM(&cds));
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = NumberArg(argc, argv, 1, 4);
    g_skins = argc > 2 ? argv[2] : QSJP_SKINS_DIR;
    Display& display = InitDisplay();
    std::printf("display: %s\n", display.IsHeadless() ? "headless" : "screen");

    testkeys::KeyTable keys(3);
    const std::string hallKeys = "/tmp/qsjp_startup_check_hall.ini";
    WritePrivateProfileString("Hall", "Key", "000102030405060708090a0b0c0d0e0f", hallKeys.c_str());
    LoadHallKey(hallKeys);
    GameServerOptions options;
    options.log = [](const std::string& line) { std::printf("server: %s\n", line.c_str()); };
    CGameServer server(options);
    if (!server.Start()) return 1;

    Window hall;
    hall.CreateEx(0, RegisterWndClass(0).c_str(), "hall", WS_POPUP, RECT{0, 0, 1, 1}, 0, 0);
    hall::HallOptions o;
    o.userId = 10001;
    o.name = "东方不败";
    o.tableNo = 3;
    o.title = "争先牌";
    o.players.push_back({20002, "西门吹雪", 1});
    o.port = server.GetPort();
    std::string line = hall::MakeClientCommandLine(o, hall.m_hWnd);
    SetCommandLine(line);

    CheckApp app;
    const DWORD start = GetTickCount();
    if (!app.InitInstance() || !app.CreateMainWindow()) {
        std::fprintf(stderr, "start-up failed\n");
        return 1;
    }
    const HWND main = app.GetMainWindowHandle();
    RECT r{};
    GetWindowRect(main, &r);
    std::printf("main window (%d, %d, %d, %d) after %u ms\n", r.left, r.top, r.right, r.bottom,
                GetTickCount() - start);
    SendHallRecord(hall.m_hWnd, main, COPYDATA_ENTER, hall::MakeEnterRecord(o));

    bool quitSent = false;
    MSG msg;
    for (;;) {
        if (!quitSent && GetTickCount() - start > DWORD(seconds) * 1000) {
            quitSent = true;
            HallPlayerQuitRecord q{hall.m_hWnd, 20002, 3, 1};
            SendHallRecord(hall.m_hWnd, main, COPYDATA_PLAYER_QUIT, RecordBytes(q));
            std::printf("quit of chair 1 sent\n");
        }
        bool quit = false;
        while (PeekMessage(&msg)) {
            if (msg.message == WM_QUIT) quit = true;
            DispatchMessage(&msg);
        }
        if (quit) break;
        Sleep(2);
    }
    std::printf("ended after %u ms\n", GetTickCount() - start);
    app.ExitInstance();
    hall.DestroyWindow();
    server.Stop();
    return 0;
}

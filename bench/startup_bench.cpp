// Start to seated: the application's whole start-up against the stand-in server in this
// process, from InitInstance (network log, command line, bus, communication thread, connection,
// version check, active configuration) through the main window with the engine and the frame
// scene, the hall's enter record and the deferred layout to the enter request's reply. The
// peer is the bare request client doing the same conversation (connect, version check, active
// configuration, enter) without thread, window or scene, so the ratio is what the start-up
// adds to the server's round trips.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "framework/game_app.h"
#include "framework/game_frame_wnd.h"
#include "framework/game_server_client.h"
#include "framework/hall_crypt.h"
#include "framework/hall_protocol.h"
#include "framework/server_notify_handler.h"
#include "net/ozt_socket.h"
#include "platform/display.h"
#include "platform/font.h"
#include "platform/ini.h"
#include "platform/process.h"
#include "tests/support/channel_keys.h"
#include "tools/hall/hall_setup.h"
#include "tools/server/game_server.h"

namespace {

using namespace plat;

class BenchClient : public CGameServerClient {
public:
    explicit BenchClient(CGameApp* app) : m_app(app) {}
    CGameApp* GetApp() override { return m_app; }

private:
    CGameApp* m_app;
};

class BenchApp : public CGameApp {
public:
    BenchApp() : CGameApp("qsjp", 21686, 4, 4), client(this) {}
    int GetPlayerCount() override { return 3; }
    CGameServerClient* GetGameClient() override { return &client; }
    CServerNotifyHandler* GetNotifyHandler() override { return &handler; }
    BenchClient client;
    CServerNotifyHandler handler;
};

// The server, the hall's window and its records, made once.
struct Road {
    Road() {
        setenv("QSJP_DISPLAY", "headless", 0);
        setenv("QSJP_AUDIO", "null", 0);
        InitDisplay();
        UseFakeGlyphs(true);
        const std::string hallKeys = "/tmp/qsjp_startup_bench_hall.ini";
        WritePrivateProfileString("Hall", "Key", "000102030405060708090a0b0c0d0e0f",
                                  hallKeys.c_str());
        LoadHallKey(hallKeys);
        GameServerOptions options;
        options.log = [](const std::string&) {};
        server = std::make_unique<CGameServer>(options);
        server->Start();
        hall.CreateEx(0, RegisterWndClass(0).c_str(), "hall", WS_POPUP, RECT{0, 0, 1, 1}, 0, 0);
        o.userId = 10001;
        o.tableNo = 3;
        o.port = server->GetPort();
        line = hall::MakeClientCommandLine(o, hall.m_hWnd);
        enter = hall::MakeEnterRecord(o);
        enter.resize(HallPaddedLength(uint32_t(enter.size())), 0);
        EncryptHallData(uint32_t(enter.size()), enter.data(), enter.data());
    }
    testkeys::KeyTable keys{3};
    std::unique_ptr<CGameServer> server;
    Window hall;
    hall::HallOptions o;
    std::string line;
    std::vector<uint8_t> enter;  // encrypted
};

Road& TheRoad() {
    static Road road;
    return road;
}

// Dispatches until the enter request has been answered (the wait text is then hidden and the
// statistics timer runs).
void RunUntilSeated(BenchApp& app) {
    MSG msg;
    while (!app.GetMainFrame()->IsTimerRunning(kStatsTimer))
        if (PeekMessage(&msg)) DispatchMessage(&msg);
}

void BM_StartToSeated(benchmark::State& state) {
    Road& road = TheRoad();
    for (auto _ : state) {
        SetCommandLine(road.line);
        auto app = std::make_unique<BenchApp>();
        if (!app->InitInstance() || !app->CreateMainWindow()) {
            state.SkipWithError("start-up failed");
            break;
        }
        std::vector<uint8_t> record = road.enter;
        COPYDATASTRUCT cds{COPYDATA_ENTER, uint32_t(record.size()), record.data()};
        SendMessage(app->GetMainWindowHandle(), WM_COPYDATA, road.hall.m_hWnd, LPARAM(&cds));
        RunUntilSeated(*app);
        state.PauseTiming();
        app->ExitInstance();
        app.reset();
        MSG msg;
        while (PeekMessage(&msg)) DispatchMessage(&msg);
        state.ResumeTiming();
    }
}

void BM_BareClientConversation(benchmark::State& state) {
    Road& road = TheRoad();
    SetCommandLine(road.line);
    BenchApp app;
    app.ParseCommandLine();
    std::vector<uint8_t> plain(road.enter.size());
    DecryptHallData(uint32_t(plain.size()), plain.data(), road.enter.data());
    app.LoadEnterRecord(plain.data(), plain.size());
    app.InitHallButtons();
    RegisterSocketWindowClass();  // the start-up's ExitInstance removes it
    for (auto _ : state) {
        BenchClient client(&app);
        std::string text;
        int proxyFailed = 0, major = 0, minor = 0;
        client.InitCipherKey();
        client.SetNotifyThread(GetCurrentThreadId());
        if (!client.Connect("", "127.0.0.1", road.server->GetPort(), &proxyFailed) ||
            !client.CheckVersion(text, major, minor) || !client.RequestActiveConfig(text) ||
            !client.EnterGame(text)) {
            state.SkipWithError("conversation failed");
            break;
        }
        state.PauseTiming();
        client.Disconnect();
        MSG msg;  // the notifications this thread was sent
        while (PeekMessage(&msg))
            if (msg.message == WM_OZT_REQUEST) FreePostedRequest(msg.wParam, msg.lParam);
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(BM_StartToSeated)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_BareClientConversation)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_MAIN();

// Shows the frame scene in a window of the work area's size for a look by hand: the caption
// bar with icon, title and buttons, the borders and the table cloth from the built packs,
// then an ordinary detail card beside a point of the table, the system board and the
// auto-play mark. Runs for the seconds given (default 6), then closes. The packs are read
// from the folder given second (default: the build's skins folder).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/quarzlite_wnd.h"
#include "framework/game_app.h"
#include "framework/game_frame.h"
#include "framework/game_view.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/text.h"
#include "tests/manual/manual_loop.h"

namespace {

using namespace plat;

std::string g_skins;

class CheckApp : public CGameApp {
public:
    CheckApp() : CGameApp("qsjp", 21686, 4, 4) { m_commandLine.title = "争先牌 - 检查"; }
    int GetPlayerCount() override { return 3; }
};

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

}  // namespace

int main(int argc, char** argv) {
    const int seconds = NumberArg(argc, argv, 1, 6);
    g_skins = argc > 2 ? argv[2] : QSJP_SKINS_DIR;
    Display& display = InitDisplay();
    std::printf("display: %s\n", display.IsHeadless() ? "headless" : "screen");
    CheckApp app;
    RECT work{};
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    CQuarzliteWnd wnd;
    if (!wnd.Create("frame scene check", WS_POPUP | WS_VISIBLE, 0, work, 0)) {
        std::fprintf(stderr, "cannot create the window\n");
        return 1;
    }
    app.m_pMainWnd = &wnd;
    auto* scene = new CheckScene;
    wnd.StartEngine(scene, nullptr);
    const DWORD start = GetTickCount();
    bool shown = false;
    MSG msg;
    while (GetTickCount() - start < DWORD(seconds) * 1000) {
        if (!shown && GetTickCount() - start > 800) {
            shown = true;
            PlayerRecord p{};
            p.userId = 7;
            SetFieldText(p.name, "东方不败");
            SetFieldText(p.levelName, "高手");
            p.silver = 125000;
            p.score = 860;
            p.wins = 37;
            p.losses = 21;
            p.draws = 2;
            p.netSpeed = 42;
            scene->ShowPlayerDetail2(p);
            scene->ShowSmallPlayerBoard(7, 260, 200);
            scene->ShowSystemBoard("欢迎来到争先牌！本桌为银子场，请文明游戏。", RGB(40, 60, 120),
                                   14);
            scene->ShowAutoPlayMark(1);
            RECT r{};
            if (scene->GetMainGame()) scene->GetMainGame()->GetRect(&r);
            std::printf("table (%d, %d, %d, %d)\n", r.left, r.top, r.right, r.bottom);
        }
        while (PeekMessage(&msg)) DispatchMessage(&msg);
        Sleep(2);
    }
    wnd.DestroyWindow();
    return 0;
}

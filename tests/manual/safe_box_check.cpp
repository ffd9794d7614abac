// Opens a 1000 x 720 engine window on the packs the build makes: in the top row the safe-box
// dialog (a balance of 123456), the deposit dialog with 500 typed and the automatic take-out
// panel; below them the take-out dialog with 100 typed and the quick-amount settings. Runs for
// the seconds given (default 8).
//
//   safe_box_check [SECONDS]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/quarzlite_wnd.h"
#include "framework/game_app.h"
#include "platform/display.h"
#include "services/auto_deposit_panel.h"
#include "services/safe_box_dlg.h"
#include "services/save_deposit_dlg.h"
#include "services/set_deposit_dlg.h"
#include "services/take_deposit_dlg.h"
#include "side_panel/skin_combo_box.h"
#include "tests/manual/manual_loop.h"

namespace {

using namespace plat;

constexpr int kWidth = 1000;
constexpr int kHeight = 720;

class CheckApp : public CGameApp {
public:
    CheckApp() : CGameApp("qsjp", 21686, 4, 4) {}
    int GetPlayerCount() override { return 3; }
};

class SafeBoxScene : public EngineObject {
public:
    int OnCreate() override {
        std::printf("common.pnr: %d entries\n",
                    LoadResourcePack((std::string(QSJP_SKINS_DIR) + "/common.pnr").c_str()));
        auto* box = new CSafeBoxDlg;
        AddObject(box);
        box->Create(123456);
        box->MoveTo(215, 200);
        box->Show();
        box->Invalidate();
        auto* save = new CSaveDepositDlg;
        AddObject(save);
        save->Create("青石争先牌");
        save->MoveTo(560, 200);
        save->Show();
        save->GetAmountBox()->SetText("500");
        save->Invalidate();
        auto* panel = new CAutoDepositPanel;
        AddObject(panel);
        panel->MoveTo(850, 200);
        panel->Show();
        panel->Invalidate();
        auto* take = new CTakeDepositDlg;
        AddObject(take);
        take->Create("青石争先牌");
        take->MoveTo(300, 530);
        take->Show();
        take->GetAmountBox()->SetText("100");
        take->Invalidate();
        auto* settings = new CSetDepositDlg;
        AddObject(settings);
        settings->Create();
        settings->SetAmounts({100, 200, 500, 1000, 10000, 30000});
        settings->MoveTo(650, 530);
        settings->Show();
        settings->Invalidate();
        return 1;
    }
};

}  // namespace

int main(int argc, char** argv) {
    const int seconds = NumberArg(argc, argv, 1, 8);
    CheckApp app;
    Display& display = InitDisplay();
    std::printf("display: %s\n", display.IsHeadless() ? "headless" : "screen");
    CQuarzliteWnd wnd;
    if (!wnd.Create("safe box check", WS_POPUP | WS_VISIBLE, 0,
                    RECT{40, 40, 40 + kWidth, 40 + kHeight}, 0)) {
        std::fprintf(stderr, "cannot create the window\n");
        return 1;
    }
    wnd.StartEngine(new SafeBoxScene, nullptr);
    RunMessagesFor(seconds);
    wnd.DestroyWindow();
    return 0;
}

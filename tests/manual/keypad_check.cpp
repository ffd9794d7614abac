// Opens a 600 x 400 engine window with the protection-password keypad on the packs the build
// makes, shown once (so its digit keys are shuffled) with five digits typed. Runs for the
// seconds given (default 8).
//
//   keypad_check [SECONDS]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/quarzlite_wnd.h"
#include "framework/game_app.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "services/num_key_pad_dlg.h"
#include "tests/manual/manual_loop.h"

namespace {

using namespace plat;

constexpr int kWidth = 600;
constexpr int kHeight = 400;

class CheckApp : public CGameApp {
public:
    CheckApp() : CGameApp("qsjp", 21686, 4, 4) {}
    int GetPlayerCount() override { return 3; }
};

class KeyPadScene : public EngineObject {
public:
    int OnCreate() override {
        std::printf("common.pnr: %d entries\n",
                    LoadResourcePack((std::string(QSJP_SKINS_DIR) + "/common.pnr").c_str()));
        auto* pad = new CNumKeyPadDlg;
        AddObject(pad);
        pad->Create(123456789);
        pad->MoveTo(kWidth / 2, kHeight / 2);
        pad->Show();
        for (int key : {1, 4, 1, 5, 9}) pad->OnDigit(key);
        pad->Invalidate();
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
    if (!wnd.Create("keypad check", WS_POPUP | WS_VISIBLE, 0,
                    RECT{40, 40, 40 + kWidth, 40 + kHeight}, 0)) {
        std::fprintf(stderr, "cannot create the window\n");
        return 1;
    }
    wnd.StartEngine(new KeyPadScene, nullptr);
    RunMessagesFor(seconds);
    wnd.DestroyWindow();
    return 0;
}

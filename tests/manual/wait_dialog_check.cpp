// Shows the communication thread's wait dialog with a text and its rotating bar for the
// seconds given (default 6), then a second, timed text, and ends. Run it on a screen (or Xvfb)
// with the SDL display and look at the dialog in the middle of the work area.
#include <cstdio>
#include <cstdlib>

#include "framework/game_app.h"
#include "framework/game_comm_thread.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "tests/manual/manual_loop.h"

namespace {

class CheckApp : public CGameApp {
public:
    CheckApp() : CGameApp("qsjp", 21686, 4, 4) {}
    int GetPlayerCount() override { return 3; }
};

}  // namespace

int main(int argc, char** argv) {
    const int seconds = NumberArg(argc, argv, 1, 6);
    plat::InitDisplay();
    CheckApp app;
    if (!app.StartCommThread()) {
        std::fprintf(stderr, "the communication thread did not start\n");
        return 1;
    }
    app.ShowWaitText("正在连接游戏服务器......", 1);
    plat::Sleep(uint32_t(seconds) * 1000u);
    app.ShowWaitTextFor("正在打开http://www.example.com/charge...", 2);
    plat::Sleep(3000);
    app.StopCommThread();
    return 0;
}

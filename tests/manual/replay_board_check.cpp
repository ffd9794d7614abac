// Opens a 700 x 200 engine window on the packs the build makes with the replay board: a game of
// ten packets recorded one second apart is saved into a temporary hall folder, opened, played to
// its fourth packet, and the play button's tooltip is shown. Runs for the seconds given
// (default 8).
//
//   replay_board_check [SECONDS]
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/quarzlite_wnd.h"
#include "engine_ui/picture_button.h"
#include "framework/game_app.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/fs.h"
#include "services/replay_board.h"
#include "tests/manual/manual_loop.h"

namespace {

using namespace plat;

constexpr int kWidth = 700;
constexpr int kHeight = 200;

class CheckApp : public CGameApp {
public:
    CheckApp() : CGameApp("qsjp", 21686, 4, 4) { SetOwnSeat(0, 123456); }
    int GetPlayerCount() override { return 3; }
};

class BoardScene : public EngineObject {
public:
    int OnCreate() override {
        std::printf("common.pnr: %d entries\n",
                    LoadResourcePack((std::string(QSJP_SKINS_DIR) + "/common.pnr").c_str()));
        auto* board = new CReplayBoardV1;
        AddObject(board);
        board->MoveTo(kWidth / 2, kHeight - 40);
        board->Show();
        board->BeginRecord();
        board->RecordTable();
        for (int i = 0; i < 10; ++i) {
            board->RecordPacket(1001 + i, "x", 1);
            Sleep(1000 / 10);  // a tenth of a second apart: the clock is real
        }
        std::string path;
        const int saved = board->SaveFile(path, 1);
        std::printf("saved: %d %s\n", saved, path.c_str());
        std::printf("opened: %d\n", board->OpenFile(path));
        for (int i = 0; i < 3; ++i) board->NextStep();
        board->Redraw();
        board->ShowTip(board->GetPlayButton()->GetId());
        return 1;
    }
};

}  // namespace

int main(int argc, char** argv) {
    const int seconds = NumberArg(argc, argv, 1, 8);
    // A hall of its own in a temporary folder, so the recording goes there.
    char folder[] = "/tmp/qsjp_replay_check_XXXXXX";
    if (!::mkdtemp(folder)) return 1;
    const std::string root = folder;
    ::setenv("QSJP_SYSTEM_DIR", root.c_str(), 1);
    if (FILE* f = std::fopen((root + "/vlmo.ini").c_str(), "wb")) {
        std::fprintf(f, "[SYSTEM]\nExePath=%s/hall.bin\n", root.c_str());
        std::fclose(f);
    }
    CheckApp app;
    Display& display = InitDisplay();
    std::printf("display: %s\n", display.IsHeadless() ? "headless" : "screen");
    CQuarzliteWnd wnd;
    if (!wnd.Create("replay board check", WS_POPUP | WS_VISIBLE, 0,
                    RECT{40, 40, 40 + kWidth, 40 + kHeight}, 0)) {
        std::fprintf(stderr, "cannot create the window\n");
        return 1;
    }
    wnd.StartEngine(new BoardScene, nullptr);
    RunMessagesFor(seconds);
    wnd.DestroyWindow();
    std::system(("rm -rf '" + root + "'").c_str());
    return 0;
}

// The game's application started offline as a replay file on the command line starts it, on the
// packs the build makes: the frame scene with the logo on the table, the side panel and the
// replay board. Three seconds in, and then every two seconds, the next command given is put
// into the chat input and sent as Enter sends it. Runs for the seconds given (default 12), or
// until a command ends it.
//
//   chat_command_check [SECONDS] [COMMAND...]     e.g. chat_command_check 12 /DealCard /test
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/qsjp_app.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/fs.h"
#include "platform/process.h"
#include "platform/text.h"
#include "platform/window.h"
#include "side_panel/input_bar.h"
#include "tests/manual/manual_loop.h"

namespace {

using namespace plat;

class CheckApp : public CQsjpApp {};

}  // namespace

int main(int argc, char** argv) {
    const int seconds = NumberArg(argc, argv, 1, 12);
    std::vector<std::string> commands(argv + std::min(argc, 2), argv + argc);
    // The program folder is the built client's, whose skins the scene loads.
    const std::string skins = QSJP_SKINS_DIR;
    ::setenv("QSJP_PROGRAM_DIR", skins.substr(0, skins.find_last_of('/')).c_str(), 1);
    Display& display = InitDisplay();
    std::printf("display: %s\n", display.IsHeadless() ? "headless" : "screen");
    const std::string replay = "/tmp/qsjp_chat_command_check.kqrep";
    if (FILE* f = std::fopen(replay.c_str(), "wb")) {
        std::fputs("x", f);
        std::fclose(f);
    }
    SetCommandLine(replay);

    CheckApp app;
    if (!app.InitInstance()) {
        std::fprintf(stderr, "start-up failed\n");
        return 1;
    }
    std::printf("offline: %d\n", app.IsOfflineMode());
    const DWORD start = GetTickCount();
    size_t next = 0;
    MSG msg;
    for (bool quit = false; !quit && GetTickCount() - start < DWORD(seconds) * 1000;) {
        if (next < commands.size() && GetTickCount() - start > DWORD(3000 + 2000 * next)) {
            if (auto* input = dynamic_cast<CInputBar*>(app.FindSidePanelObject("InputBar"))) {
                input->AppendInput(Utf8ToGbk(commands[next]).c_str());
                input->SubmitInput();
                std::printf("sent %s at %u ms\n", commands[next].c_str(), GetTickCount() - start);
            }
            ++next;
            std::fflush(stdout);
        }
        while (PeekMessage(&msg)) {
            if (msg.message == WM_QUIT) quit = true;
            DispatchMessage(&msg);
        }
        Sleep(2);
    }
    std::printf("ended after %u ms\n", GetTickCount() - start);
    app.ExitInstance();
    std::remove(replay.c_str());
    return 0;
}

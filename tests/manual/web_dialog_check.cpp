// Shows the web page dialog on the null browser for the seconds given (default 8): the charge
// frame stretched over the dialog with its title "活动中心", the empty white page area the
// null backend leaves, and the close button's normal picture at the top right; after half the
// time the button is pressed (its selected picture). The frame and button pictures are drawn
// into a program folder of its own under /tmp.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "framework/game_app.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/fs.h"
#include "services/web_page_dlg.h"
#include "tests/manual/charge_frame_pictures.h"
#include "tests/manual/manual_loop.h"

namespace {

class CheckApp : public CGameApp {
public:
    CheckApp() : CGameApp("qsjp", 21686, 4, 4) {}
    int GetPlayerCount() override { return 3; }
};

}  // namespace

int main(int argc, char** argv) {
    const int seconds = NumberArg(argc, argv, 1, 8);
    const std::string dir = "/tmp/qsjp_web_dialog_check";
    WriteChargeFramePictures(dir);
    ::setenv("QSJP_PROGRAM_DIR", dir.c_str(), 1);
    plat::ResetProgramDir();

    plat::InitDisplay();
    CheckApp app;
    CWebPageDlg dialog;
    if (!dialog.Open("活动中心", "http://www.example.com/activity", "id=3")) {
        std::fprintf(stderr, "the dialog did not open\n");
        return 1;
    }
    const plat::DWORD start = plat::GetTickCount();
    bool pressed = false;
    while (plat::GetTickCount() - start < plat::DWORD(seconds) * 1000) {
        if (!pressed && plat::GetTickCount() - start > plat::DWORD(seconds) * 500) {
            pressed = true;
            plat::SendMessage(dialog.m_hWnd, plat::WM_LBUTTONDOWN, plat::MK_LBUTTON,
                              plat::MAKELPARAM(440, 8));
        }
        plat::MSG msg;
        while (plat::PeekMessage(&msg)) plat::DispatchMessage(&msg);
        plat::Sleep(5);
    }
    return 0;
}

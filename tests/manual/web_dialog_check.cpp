// Shows the web page dialog on the null browser for the seconds given (default 8): the charge
// frame stretched over the dialog with its title "活动中心", the empty white page area the
// null backend leaves, and the close button's normal picture at the top right; after half the
// time the button is pressed (its selected picture). The frame and button pictures are drawn
// here into a program folder of their own under /tmp.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "framework/game_app.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/fs.h"
#include "services/web_page_dlg.h"
#include "tests/support/bmp_writer.h"

namespace {

class CheckApp : public CGameApp {
public:
    CheckApp() : CGameApp("qsjp", 21686, 4, 4) {}
    int GetPlayerCount() override { return 3; }
};

void Write(const std::string& path, const std::string& bytes) {
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

// A dark red title band of 22 rows, a 4-pixel gold border, a light inside.
uint32_t FramePixel(int x, int y) {
    const int w = 462, h = 416;
    if (x < 4 || y < 4 || x >= w - 4 || y >= h - 4) return 0xC8A040;
    if (y < 22) return 0xA02018 + uint32_t(y) * 0x040000;
    return 0xF0E8D8;
}

// Four 24 x 20 quarters: normal, selected, focused, disabled; a white cross on each face.
uint32_t ButtonPixel(int x, int y) {
    const uint32_t faces[] = {0xD04030, 0x802010, 0xE06040, 0x909090};
    const int cx = x % 24;
    const bool cross = cx > 6 && cx < 17 && y > 4 && y < 15 && (cx - 6 == y - 4 || cx - 6 == 14 - y);
    return cross ? 0xFFFFFF : faces[x / 24];
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 8;
    const std::string dir = "/tmp/qsjp_web_dialog_check";
    ::mkdir(dir.c_str(), 0700);
    ::mkdir((dir + "/skins").c_str(), 0700);
    ::mkdir((dir + "/skins/reswebcharge").c_str(), 0700);
    Write(dir + "/skins/reswebcharge/charge_frame.bmp", MakeBmp(462, 416, FramePixel));
    Write(dir + "/skins/reswebcharge/btnChargeClose.bmp", MakeBmp(96, 20, ButtonPixel));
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

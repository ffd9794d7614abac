// Opens an engine window with the phone QR-code panel for a look by hand: the phone button at
// the top right and its card opened, with the code made from the text given (default a short
// web address). Plain stand-in pictures for the button, the card and its close button. Runs for
// the seconds given (default 5), then closes.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/engine_object.h"
#include "engine/input_module.h"
#include "engine/paint_module.h"
#include "engine/picture_record.h"
#include "engine/quarzlite_wnd.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/record_io.h"
#include "services/qr_code_panel.h"
#include "tests/manual/manual_loop.h"

namespace {

using namespace plat;

PictureRecord Solid(int w, int h, uint32_t rgb) {
    PictureRecord r;
    r.width = uint16_t(w);
    r.height = uint16_t(h);
    r.frameCount = 1;
    r.byteSize = uint32_t(w * h * 4);
    r.pixels = NewPictureBytes(r.byteSize);
    for (int i = 0; i < w * h; ++i) {
        uint8_t* p = r.pixels + 4 * size_t(i);
        p[0] = uint8_t(rgb), p[1] = uint8_t(rgb >> 8), p[2] = uint8_t(rgb >> 16), p[3] = 255;
    }
    return r;
}

class CheckScene : public EngineObject {
public:
    explicit CheckScene(std::string text) : m_text(std::move(text)) {}
    int OnCreate() override {
        FillScreen(0x346B1E);
        Register("手机二维码_按钮", Solid(40, 40, 0x2060D0));
        Register("手机二维码_右上角", Solid(190, 284, 0xF0F0F0));
        Register("手机二维码_关闭", Solid(16, 16, 0xC02020));
        auto* panel = new CQrCodePanel;
        AddObject(panel);
        std::vector<uint8_t> record;
        plat::AppendLe32(record, 1);
        plat::AppendBytes(record, m_text.c_str(), m_text.size() + 1);
        panel->SetUp(record.data(), record.size());
        panel->ToggleCard();
        return 1;
    }

private:
    void Register(const char* name, PictureRecord record) {
        PictureView view;
        view.record = &record;
        view.width = record.width;
        view.height = record.height;
        if (PaintModule* paint = GetPaintModule()) paint->AddPicture(&view, name);
        FreePictureRecord(&record);
    }
    std::string m_text;
};

}  // namespace

int main(int argc, char** argv) {
    const int seconds = NumberArg(argc, argv, 1, 5);
    const std::string text = argc > 2 ? argv[2] : "http://m.example.test/app";
    InitDisplay();
    CQuarzliteWnd wnd;
    if (!wnd.Create("qr panel check", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 0,
                    RECT{60, 40, 60 + 640, 40 + 480}, 0)) {
        std::fprintf(stderr, "cannot create the window\n");
        return 1;
    }
    wnd.StartEngine(new CheckScene(text), nullptr);
    const DWORD start = GetTickCount();
    MSG msg;
    while (GetTickCount() - start < DWORD(seconds) * 1000) {
        while (PeekMessage(&msg)) DispatchMessage(&msg);
        Sleep(10);
    }
    wnd.DestroyWindow();
    return 0;
}

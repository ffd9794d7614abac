// Opens an engine window on the screen for a look by hand, drawn by the stock paint module: a
// felt pattern painted straight into the background, a card with colour-keyed corners as it is,
// turned by 30 degrees and faded to 40 %, a caption written on a canvas, a square that moves each
// frame and a mark where the input module last saw the cursor. Runs for the seconds given
// (default 5), then closes; with "box" as the second argument it asks a question in a message
// box after a second and prints the answer.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/canvas_entity.h"
#include "engine/engine_object.h"
#include "engine/input_module.h"
#include "engine/input_state.h"
#include "engine/paint_module.h"
#include "engine/picture_record.h"
#include "engine/quarzlite_wnd.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "tests/manual/manual_loop.h"

namespace {

using namespace plat;

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr uint32_t kKey = 0xFF00FF;  // COLORREF of the card's transparent corners

// A picture of w x h 32-bit pixels (memory order blue, green, red, alpha) from a colour
// function answering 0x00RRGGBB, or kKey for a transparent pixel.
template <class F>
PictureRecord MakePicture(int w, int h, F colourAt) {
    PictureRecord r;
    r.width = uint16_t(w);
    r.height = uint16_t(h);
    r.frameCount = 1;
    r.flags = PICF_COLORKEY;
    r.colorKey = kKey;
    r.byteSize = uint32_t(w * h * 4);
    r.pixels = NewPictureBytes(r.byteSize);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t rgb = colourAt(x, y);
            uint8_t* p = r.pixels + 4 * (size_t(y) * w + x);
            p[0] = uint8_t(rgb);
            p[1] = uint8_t(rgb >> 8);
            p[2] = uint8_t(rgb >> 16);
            p[3] = rgb == kKey ? 0 : 255;
        }
    return r;
}

// A 71 x 96 card: white with a black edge, round corners in the key colour, a red diamond.
uint32_t CardColour(int x, int y) {
    const int w = 71, h = 96, r = 6;
    const int cx = x < r ? r - x : x >= w - r ? x - (w - r - 1) : 0;
    const int cy = y < r ? r - y : y >= h - r ? y - (h - r - 1) : 0;
    if (cx * cx + cy * cy > r * r) return 0xFF00FF;
    if (x == 0 || y == 0 || x == w - 1 || y == h - 1 || cx * cx + cy * cy > (r - 1) * (r - 1))
        return 0x202020;
    const int dx = std::abs(x - 35), dy = std::abs(y - 48);
    return dx * 3 + dy * 2 <= 60 ? 0xD01010 : 0xFFFFFF;
}

class CheckScene : public EngineObject {
public:
    int OnCreate() override {
        FillScreen(0x346B1E);  // table green (a COLORREF)
        Register("felt", MakePicture(32, 32, [](int x, int y) {
                     return ((x / 4 + y / 4) % 2) ? 0x1E6B34 : 0x2A7F42;
                 }));
        Register("card", MakePicture(71, 96, CardColour));
        Register("square", MakePicture(40, 40, [](int, int) { return 0xF0C020; }));
        Register("mark", MakePicture(13, 13, [](int x, int y) {
                     return x == 6 || y == 6 || x == 5 || y == 5 ? 0x2040FF : kKey;
                 }));
        PictureView felt;
        GetRes(&felt, "felt", 0);
        for (int y = 300; y < kHeight; y += 32)
            for (int x = 0; x < kWidth; x += 32) PaintPicture(&felt, x, y, 32, 32, 0);

        Card(110, 130, 0, 1.0);
        Card(250, 130, 30, 1.0);
        Card(390, 130, 0, 0.4);
        m_square = Picture("square", 180, 250);
        m_mark = Picture("mark", -20, -20);
        m_mark->SetZ(10);
        Caption(20, 24, "引擎窗口检查: 原样 / 旋转 30 度 / 淡化 40%");
        return 1;
    }
    // Once per loop of main: the square moves on, the mark follows the input module's cursor.
    void Step(InputModule* input) {
        m_step = (m_step + 3) % 400;
        m_square->MoveTo(180 + m_step, 250);
        m_square->Invalidate();
        if (!input) return;
        InputState s;
        input->GetInputState(&s);
        m_mark->MoveTo(s.x, s.y);
        m_mark->Invalidate();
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
    EntityBase* Picture(const char* name, double x, double y) {
        PictureView view;
        GetRes(&view, name, 0);
        EntityBase* e = CreatePicture(&view);
        e->MoveTo(x, y);
        e->Show();
        e->Invalidate();
        return e;
    }
    void Card(double x, double y, double angle, double alpha) {
        EntityBase* card = Picture("card", x + 35, y + 48);
        card->SetAngle(angle);
        card->SetAlpha(alpha);
        card->Invalidate();
    }
    void Caption(int left, int top, const char* text) {
        auto* c = CreateCanvas(600, 24, 0xff00ff);
        if (!c) return;
        c->SetFont(18, 700, "宋体");
        c->SetPen(0xffffff, 1.0);
        c->DrawTextAt(0, 0, text);
        c->MoveTo(left + 300, top + 12);
        c->Show();
        c->Invalidate();
    }

    EntityBase* m_square = nullptr;
    EntityBase* m_mark = nullptr;
    int m_step = 0;
};

}  // namespace

int main(int argc, char** argv) {
    const int seconds = NumberArg(argc, argv, 1, 5);
    Display& display = InitDisplay();
    std::printf("display: %s\n", display.IsHeadless() ? "headless" : "screen");
    CQuarzliteWnd wnd;
    if (!wnd.Create("engine window check", WS_OVERLAPPED | WS_CAPTION | WS_THICKFRAME | WS_VISIBLE,
                    0, RECT{60, 40, 60 + kWidth, 40 + kHeight}, 0)) {
        std::fprintf(stderr, "cannot create the window\n");
        return 1;
    }
    auto* scene = new CheckScene;
    wnd.StartEngine(scene, nullptr);
    const DWORD start = GetTickCount();
    bool warped = false;
    bool asked = argc < 3 || std::strcmp(argv[2], "box") != 0;
    MSG msg;
    while (GetTickCount() - start < DWORD(seconds) * 1000) {
        if (!warped && GetTickCount() - start > 800) {
            SetCursorPos(60 + 300, 40 + 150);  // the display sees the cursor move into the window
            warped = true;
        }
        if (!asked && GetTickCount() - start > 1000) {
            asked = true;
            const int answer = MessageBox(intptr_t(wnd.m_hWnd), "\xCA\xC7\xB7\xF1\xBC\xCC\xD0\xF8?",
                                          "engine window check", MB_YESNO | MB_ICONQUESTION);
            std::printf("answer: %d\n", answer);
        }
        wnd.GetCore().Lock();
        scene->Step(dynamic_cast<InputModule*>(wnd.GetCore().GetModule(MOD_INPUT)));
        wnd.GetCore().Unlock();
        while (PeekMessage(&msg)) DispatchMessage(&msg);
        Sleep(10);
    }
    wnd.DestroyWindow();
    return 0;
}

// Opens an engine window on the screen for a look by hand: a paint double draws a table-green
// surface with a card and a square that moves each frame, and marks where the input module
// last saw the cursor. Runs for the seconds given (default 5), then closes; with "box" as the
// second argument it asks a question in a message box after a second and prints the answer.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/gdi_paint_module.h"
#include "engine/input_module.h"
#include "engine/object_module.h"
#include "engine/quarzlite_wnd.h"
#include "platform/clock.h"
#include "platform/display.h"

namespace {

using namespace plat;

class CheckPaint : public GdiPaintModule {
public:
    int Run() override {
        DispatchMessages();
        m_step = (m_step + 3) % 400;
        InvalidateRect(GetCore()->GetWindow(), nullptr, 0);
        return 1;
    }
    int OnMessage(int32_t code, intptr_t param, intptr_t) override {
        // What the object module asks to draw is the paint module's to free.
        if (code == MSG_PAINT_RENDER) FreeRenderList(reinterpret_cast<RenderList*>(param));
        if (code != MSG_PAINT_PRESENT || m_width <= 0) return 0;
        Draw();
        PresentWindow(GetCore()->GetWindow(), m_pixels.data(), m_width, m_height, m_width * 4);
        return RESULT_OK;
    }
    void Resize(int width, int height) override {
        m_width = width;
        m_height = height;
        m_pixels.assign(size_t(width) * size_t(height), 0);
    }

private:
    void Fill(int left, int top, int right, int bottom, uint32_t rgb) {
        for (int y = std::max(0, top); y < std::min(bottom, m_height); ++y)
            for (int x = std::max(0, left); x < std::min(right, m_width); ++x)
                m_pixels[size_t(y) * m_width + x] = rgb;
    }
    void Draw() {
        Fill(0, 0, m_width, m_height, 0x1E6B34);   // the table
        Fill(40, 40, 40 + 71, 40 + 96, 0xFFFFFF);  // a card, 71 x 96
        for (int i = 0; i < 20; ++i)               // its red diamond
            Fill(75 - i, 68 + i, 76 + i, 69 + i, 0xD01010),
                Fill(75 - i, 108 - i, 76 + i, 109 - i, 0xD01010);
        Fill(160 + m_step, 200, 200 + m_step, 240, 0xF0C020);  // moves with the frames
        InputState s;
        if (auto* input = dynamic_cast<InputModule*>(GetCore()->GetModule(MOD_INPUT))) {
            input->GetInputState(&s);
            Fill(s.x - 6, s.y - 1, s.x + 7, s.y + 2, 0x2040FF);  // where the cursor was seen
            Fill(s.x - 1, s.y - 6, s.x + 2, s.y + 7, 0x2040FF);
        }
    }

    int m_width = 0;
    int m_height = 0;
    int m_step = 0;
    std::vector<uint32_t> m_pixels;
};

class CheckWnd : public CQuarzliteWnd {
protected:
    EngineModule* CreateModule(int id) override {
        if (id == MOD_PAINT) return new CheckPaint;
        return CQuarzliteWnd::CreateModule(id);
    }
};

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 5;
    Display& display = InitDisplay();
    std::printf("display: %s\n", display.IsHeadless() ? "headless" : "screen");
    CheckWnd wnd;
    if (!wnd.Create("engine window check", WS_OVERLAPPED | WS_CAPTION | WS_THICKFRAME | WS_VISIBLE,
                    0, RECT{60, 40, 60 + 640, 40 + 480}, 0)) {
        std::fprintf(stderr, "cannot create the window\n");
        return 1;
    }
    wnd.StartEngine(nullptr, nullptr);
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
        while (PeekMessage(&msg)) DispatchMessage(&msg);
        Sleep(2);
    }
    wnd.DestroyWindow();
    return 0;
}

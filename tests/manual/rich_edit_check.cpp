// Shows edit boxes for a look by hand: one with its grey hint, one typed into through the
// window's character messages (Latin and Chinese) with the caret blinking at the end, and one
// with part of its text selected by a press and a drag after two seconds (taking the focus, so
// the caret of the second box goes), shown inverted. Runs for the seconds given (default 4).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/canvas_entity.h"
#include "engine/input_state.h"
#include "engine/object_module.h"
#include "engine/quarzlite_wnd.h"
#include "engine/rect_panel.h"
#include "engine_ui/rich_edit.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "tests/manual/manual_loop.h"

namespace {

using namespace plat;

void SendPointer(RichText* box, int code, int x, int y) {
    InputState s;
    s.x = x;
    s.y = y;
    EventRecord e;
    MakeEventRecord(&e, box->GetId(), code, 0, reinterpret_cast<intptr_t>(&s));
    box->SendEvent(&e);
}

class Scene : public RectPanel {
public:
    void Build(int width, int height) {
        auto* table = CreateCanvas(width, height, 0x00FF00FF);
        table->SetBackColor(0x00346B1E);
        table->Clear();
        table->MoveTo(width / 2, height / 2);
        table->Show();
        table->Invalidate();
        auto make = [&](int y) {
            auto* box = new RichEdit;
            GetObjectModule()->AddObject(box, nullptr);
            box->Create(300, 22, RTV_HORIZONTAL);
            box->MoveTo(width / 2, y);
            box->Show();
            return box;
        };
        hinted = make(120);
        hinted->ShowHint("请输入聊天内容 (hint)", 0x00909090);
        typed = make(180);
        selected = make(240);
        selected->AppendText("选中这段文字 select these words");
    }
    RichEdit* hinted = nullptr;
    RichEdit* typed = nullptr;
    RichEdit* selected = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
    const int seconds = NumberArg(argc, argv, 1, 4);
    Display& display = InitDisplay();
    std::printf("display: %s\n", display.IsHeadless() ? "headless" : "screen");
    CQuarzliteWnd wnd;
    if (!wnd.Create("rich edit check", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 0,
                    RECT{100, 80, 100 + 640, 80 + 420}, 0)) {
        std::fprintf(stderr, "cannot create the window\n");
        return 1;
    }
    auto* scene = new Scene;
    wnd.StartEngine(scene, nullptr);
    scene->Build(wnd.GetViewWidth(), wnd.GetViewHeight());
    scene->typed->TakeFocus();
    const DWORD start = GetTickCount();
    bool typedText = false, selectedText = false;
    MSG msg;
    while (GetTickCount() - start < DWORD(seconds) * 1000) {
        if (!selectedText && GetTickCount() - start > 2000) {
            selectedText = true;
            // A press on the third box's text and a drag to the right select a part of it.
            RichText* sel = scene->selected;
            const int left = int(sel->GetTextCanvas()->GetLeft());
            const int middle = int(sel->GetTextCanvas()->GetY());
            SendPointer(sel, EVT_LBUTTONDOWN, left + 30, middle);
            SendPointer(sel, EVT_DRAG, left + 150, middle);
            SendPointer(sel, EVT_LBUTTONUP, left + 150, middle);
        }
        if (!typedText && GetTickCount() - start > 300) {
            typedText = true;
            // What the keyboard gives the window: one character message per GBK byte.
            for (unsigned char c : std::string("Hello, 你好世界!"))
                PostMessage(wnd.m_hWnd, WM_CHAR, c, 1);
        }
        while (PeekMessage(&msg)) DispatchMessage(&msg);
        Sleep(2);
    }
    wnd.DestroyWindow();
    return 0;
}

// Shows a rich text view for a look by hand: coloured and sized text, bold and underlined runs,
// an inline picture, a link hovered with its highlight, a button, and enough lines for the
// scroll bar, scrolled to the end. Runs for the seconds given (default 4), then closes.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/canvas_entity.h"
#include "engine/input_state.h"
#include "engine/object_module.h"
#include "engine/paint_module.h"
#include "engine/quarzlite_wnd.h"
#include "engine/rect_panel.h"
#include "engine_ui/link_object.h"
#include "engine_ui/rich_text.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/shell.h"
#include "tests/manual/manual_loop.h"

namespace {

using namespace plat;

// Draws its own small pictures, puts a RichText view on a plain table canvas and fills it with
// marked-up lines that use those pictures by name. Bgra packs a pixel with blue in the low byte,
// so Bgra(250, 190, 20) is 0xFFFABE14; nothing is masked, and a part above 255 would run into the
// next one. main starts the engine with the scene, calls Build for the view, then pumps messages
// until the time is up. Half a second in, it sends the view mouse moves placed on its links.
constexpr uint32_t Bgra(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 255) {
    return b | g << 8 | r << 16 | a << 24;
}

// A picture from a pixel function, stored in the paint module's cache under the name.
// `cap`: the rows kept at each end when the picture is stretched along its height.
template <class F>
void AddPicture(PaintModule* paint, const char* name, int w, int h, int frames, F pixel,
                int cap = 0) {
    PictureRecord r;
    if (cap > 0) {
        r.flags |= PICF_EXTRA;
        // The offset of the kept rows from the rounded-up middle: cap 4 gives 4 - 20 = -16 for the
        // 40-row track and 4 - 15 = -11 for the 30-row thumb.
        r.extraB = int16_t(cap - (h + 1) / 2);
    }
    r.width = uint16_t(w);
    r.height = uint16_t(h);
    r.frameCount = uint16_t(frames);
    r.flags |= PICF_ALPHA;
    r.colorKey = kNoColorKey;
    // Four bytes a pixel over all the frames: the 40 x 16 button with 4 frames takes 10240.
    r.byteSize = uint32_t(w * h * frames * 4);
    r.pixels = NewPictureBytes(r.byteSize);
    auto* px = reinterpret_cast<uint32_t*>(r.pixels);
    // Frames lie one under another in a single strip, so frame 2 of the 16-row button starts at
    // row 32.
    for (int f = 0; f < frames; ++f)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) px[(f * h + y) * w + x] = pixel(x, y, f);
    PictureView view;
    view.record = &r;
    view.width = w;
    view.height = h;
    paint->AddPicture(&view, name);
    // The view points at this local record, so the record is released after the cache call and
    // neither outlives the function.
    FreePictureRecord(&r);
}

class Scene : public RectPanel {
public:
    RichText* Build(int width, int height) {
        PaintModule* paint = GetPaintModule();
        AddPicture(
            paint, "ScrollBar_VertBack", 14, 40, 1,
            [](int x, int, int) {
                return x == 0 || x == 13 ? Bgra(120, 120, 120) : Bgra(225, 228, 235);
            },
            4);
        AddPicture(
            paint, "ScrollBar_VertBtn", 14, 30, 3,
            [](int x, int y, int) {
                // The frame number is ignored, so the three thumb frames look the same.
                return x == 0 || x == 13 || y == 0 || y == 29 ? Bgra(40, 60, 110)
                                                              : Bgra(110, 140, 200);
            },
            4);
        AddPicture(paint, "star", 18, 18, 1, [](int x, int y, int) {
            const int dx = x - 9, dy = y - 9;
            // A disc of radius 8 around (9, 9): (9, 1) gives 64 and is filled, (0, 9) gives 81 and
            // stays fully transparent.
            return dx * dx + dy * dy <= 64 ? Bgra(250, 190, 20) : 0u;
        });
        AddPicture(paint, "glow", 120, 24, 1, [](int, int, int) { return Bgra(255, 255, 0, 60); });
        AddPicture(paint, "btn", 40, 16, 4, [](int x, int y, int f) {
            const bool edge = x == 0 || y == 0 || x == 39 || y == 15;
            // The frames differ in red alone: 60, 110, 160 and 210.
            return edge ? Bgra(30, 30, 30) : Bgra(60 + f * 50, 160, 90);
        });

        auto* table = CreateCanvas(width, height, 0x00FF00FF);
        table->SetBackColor(0x00346B1E);
        table->Clear();
        table->MoveTo(width / 2, height / 2);
        table->Show();
        table->Invalidate();

        auto* view = new RichText;
        GetObjectModule()->AddObject(view, nullptr);
        // Fourteen numbered lines and four markup lines follow. Even at 14 a line they need 252,
        // more than the height of 220, which gives the scroll bar something to do.
        view->Create(380, 220, RTV_SCROLLBAR | RTV_AUTOSCROLL | RTV_LINKS | RTV_BACKCOLOR, 0);
        view->SetBackColor(0x00F8F4F0);
        view->MoveTo(width / 2, height / 2);
        view->Show();
        view->SetFontSize(14);
        for (int i = 1; i <= 14; ++i) {
            char line[96];
            std::snprintf(line, sizeof line, "第%d行: 普通文字 plain text #Rred#K back\n", i);
            view->AppendText(line);
        }
        view->AppendText(
            "<c=255>红色 red<> <color=00a000>绿色 green<> <e=b>粗体 bold<> "
            "<e=u>下划线<>\n");
        view->AppendText("<size=20>大字 Big<size=10> small 小字<>\n");
        // star, btn and, in the next line, glow are the cache names given above, so those pictures
        // are added before this text.
        view->AppendText("图片 <z=star> picture, 按钮 <url_btn=https://example.com/b,btn>\n");
        view->AppendText("链接: <url_text=https://example.com/x,打开网页 open,glow> 后面\n");
        return view;
    }
};

}  // namespace

int main(int argc, char** argv) {
    const int seconds = NumberArg(argc, argv, 1, 4);
    Display& display = InitDisplay();
    std::printf("display: %s\n", display.IsHeadless() ? "headless" : "screen");
    // Prints the second string of the recorded call, so the list must hold at least two.
    SetShellRecorder(
        [](const std::vector<std::string>& a) { std::printf("open %s\n", a[1].c_str()); });
    CQuarzliteWnd wnd;
    if (!wnd.Create("rich text check", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 0,
                    RECT{100, 80, 100 + 640, 80 + 420}, 0)) {
        std::fprintf(stderr, "cannot create the window\n");
        return 1;
    }
    auto* scene = new Scene;
    wnd.StartEngine(scene, nullptr);
    // Build takes its size from the window, and runs after StartEngine because it works through
    // the paint and object modules.
    RichText* view = scene->Build(wnd.GetViewWidth(), wnd.GetViewHeight());
    const DWORD start = GetTickCount();
    bool hovered = false;
    MSG msg;
    // Unsigned subtraction keeps the elapsed time right when the tick count wraps. With 0 seconds
    // the body does not run.
    while (GetTickCount() - start < DWORD(seconds) * 1000) {
        if (!hovered && GetTickCount() - start > 500) {
            hovered = true;
            // The pointer over the link: its highlight fades in.
            for (const TextRun* r = view->Head(); r; r = r->next) {
                // Every run that starts a link gets a move; with several, the pointer ends on the
                // last one in the list.
                if (!(r->flags & RUN_LINK_START)) continue;
                InputState state;
                // From text to view coordinates: add the canvas corner, step a little into the
                // run, take off the scroll. With the top at 10, a run at 300 and a scroll of 200,
                // y is 10 + 300 + 5 - 200 = 115.
                state.x = int(view->GetTextCanvas()->GetLeft()) + r->x + 3 - view->GetScrollX();
                state.y = int(view->GetTextCanvas()->GetTop()) + r->y + 5 - view->GetScrollY();
                EventRecord e;
                // The event carries the address of the local state, which is good for this pass of
                // the loop only.
                MakeEventRecord(&e, view->GetId(), EVT_MOUSEMOVE, 0,
                                reinterpret_cast<intptr_t>(&state));
                view->SendEvent(&e);
            }
        }
        while (PeekMessage(&msg)) DispatchMessage(&msg);
        Sleep(2);
    }
    wnd.DestroyWindow();
    return 0;
}

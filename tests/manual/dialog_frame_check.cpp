// Shows a nine-grid dialog frame with a title and a client canvas over a table-green scene, then
// saves the desktop with SaveScreenJpeg to the path given (default /tmp/dialog_frame_check.jpg)
// and closes. The frame picture is drawn here: a dark blue title bar, a lighter ring and a
// rounded corner shadow, with a transparent middle.
#include <cstdio>
#include <vector>

#include "engine/canvas_entity.h"
#include "engine/object_module.h"
#include "engine/quarzlite_wnd.h"
#include "engine/rect_panel.h"
#include "engine_ui/dialog_frame.h"
#include "engine_ui/screen_jpeg.h"
#include "platform/clock.h"
#include "platform/display.h"

namespace {

using namespace plat;

// Packs a colour with blue in the lowest byte and alpha in the highest: Bgra(20, 30, 60) gives
// 0xFF141E3C. A part above 255 would spill into its neighbour.
constexpr uint32_t Bgra(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 255) {
    return b | g << 8 | r << 16 | a << 24;
}

// 80 x 80: rows 0-27 the title bar, 8-pixel sides and bottom, the corners cut round.
PictureRecord* MakeFramePicture() {
    const int w = 80, h = 80;
    // Zero is fully transparent, so the pixels the loop skips, the middle and the cut corners,
    // stay see-through.
    std::vector<uint32_t> px(size_t(w * h), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool bar = y < 28, ring = x < 8 || x >= w - 8 || y >= h - 8;
            if (!bar && !ring) continue;
            // How far the pixel reaches into a 6-pixel corner zone, 0 outside it. At (2, 2) both
            // distances are 4 and the sum 32 is kept; at (1, 2) they are 5 and 4, and 41 is over
            // 36, so the pixel is cut.
            const int dx = x < 6 ? 6 - x : x > w - 7 ? x - (w - 7) : 0;
            const int dy = y < 6 ? 6 - y : y > h - 7 ? y - (h - 7) : 0;
            if (dx * dx + dy * dy > 36) continue;  // round corners
            // Both distances are non-zero just in the corner zones, so what the cut leaves there
            // takes the dark edge colour.
            const bool edge = x == 0 || y == 0 || x == w - 1 || y == h - 1 || (dx && dy);
            // The bar brightens downwards; its last row, 27, gives 150 + 81 = 231, still within a
            // byte.
            px[size_t(y * w + x)] = edge  ? Bgra(20, 30, 60)
                                    : bar ? Bgra(40, 70, uint32_t(150 + y * 3))
                                          : Bgra(90, 120, 190);
        }
    auto* r = new PictureRecord;
    r->width = uint16_t(w);
    r->height = uint16_t(h);
    r->frameCount = 1;
    r->flags = PICF_ALPHA;
    r->colorKey = kNoColorKey;
    r->byteSize = uint32_t(px.size() * 4);
    r->pixels = NewPictureBytes(r->byteSize);
    std::copy(px.begin(), px.end(), reinterpret_cast<uint32_t*>(r->pixels));
    return r;
}

class Scene : public RectPanel {
public:
    // Needs the engine started, as the objects are added through the object module. MoveTo places
    // by the centre, hence the halves.
    void Build(int width, int height, PictureRecord* framePicture) {
        auto* table = CreateCanvas(width, height, 0x00FF00FF);
        table->SetBackColor(0x00346B1E);
        table->Clear();
        table->MoveTo(width / 2, height / 2);
        table->Show();
        table->Invalidate();

        auto* frame = new DialogFrame;
        GetObjectModule()->AddObject(frame, nullptr);
        PictureView view;
        // This picture is not looked up by name in a pack, so the view is filled by hand.
        view.record = framePicture;
        view.width = framePicture->width;
        view.height = framePicture->height;
        frame->CreateWithFillColor(&view, 0x00F4F4F4, 320, 150);
        frame->GetFrameCanvas()->SetPen(0x00FFFFFF, 1.0);
        frame->GetTitleCanvas()->SetPen(0x00FFFFFF, 1.0);
        frame->SetTitle("系统消息");
        CanvasEntity* client = frame->GetClientCanvas();
        client->SetPen(0x00202020, 1.0);
        client->SetFont(14, 400, "宋体");
        client->DrawTextAt(16, 24, "截图已保存到临时目录。");
        client->SetPen(0x000000C0, 1.0);
        client->DrawTextAt(16, 56, "Screenshot saved: 320 x 150 client.");
        client->SetPen(0x00808080, 1.0);
        // The outline runs along the last column and row of the 320 x 150 client.
        client->DrawRect(0, 0, 319, 149, false);
        frame->MoveTo(width / 2.0, height / 2.0);
        frame->Show();
        frame->Invalidate();
    }
};

}  // namespace

int main(int argc, char** argv) {
    const char* path = argc > 1 ? argv[1] : "/tmp/dialog_frame_check.jpg";
    Display& display = InitDisplay();
    std::printf("display: %s\n", display.IsHeadless() ? "headless" : "screen");
    CQuarzliteWnd wnd;
    if (!wnd.Create("dialog frame check", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 0,
                    RECT{100, 80, 100 + 640, 80 + 420}, 0)) {
        std::fprintf(stderr, "cannot create the window\n");
        return 1;
    }
    auto* scene = new Scene;
    wnd.StartEngine(scene, nullptr);
    PictureRecord* picture = MakeFramePicture();
    scene->Build(wnd.GetViewWidth(), wnd.GetViewHeight(), picture);
    const DWORD start = GetTickCount();
    MSG msg;
    // Gives the window time to be painted before the desktop is captured. The unsigned difference
    // stays right when the tick counter wraps.
    while (GetTickCount() - start < 1500) {
        while (PeekMessage(&msg)) DispatchMessage(&msg);
        Sleep(2);
    }
    // Has to come before DestroyWindow, or the frame would be gone from the desktop.
    const int written = SaveScreenJpeg(path, 75);
    std::printf("SaveScreenJpeg(%s) = %d\n", path, written);
    wnd.DestroyWindow();
    return written ? 0 : 1;
}

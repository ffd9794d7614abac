// Opens an engine window with a still card table for a look by hand and for the idle figures of
// bench/idle_client.sh: a felt, three player boards, a fanned hand, the last play and two
// buttons, drawn once and then left alone while the window's own message loop runs. With a third
// argument "move" one card of the hand steps up and back each second. Runs for the seconds given
// (default 5), then closes.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/engine_object.h"
#include "engine/entity_base.h"
#include "engine/paint_module.h"
#include "engine/picture_record.h"
#include "engine/quarzlite_wnd.h"
#include "platform/display.h"
#include "platform/window.h"
#include "tests/manual/manual_loop.h"
#include "tests/manual/manual_pictures.h"

namespace {

using namespace plat;

constexpr int kWidth = 1024;
constexpr int kHeight = 700;

// A w x h picture: a filled rounded box in its colour, a darker border, transparent corners,
// and for cards a red pip in the middle.
PictureRecord MakeBox(int w, int h, uint32_t rgb, bool pip) {
    PictureRecord r;
    r.width = uint16_t(w);
    r.height = uint16_t(h);
    r.frameCount = 1;
    r.flags = PICF_ALPHA;
    r.colorKey = kNoColorKey;
    r.byteSize = uint32_t(w * h * 4);
    r.pixels = NewPictureBytes(r.byteSize);
    auto* px = reinterpret_cast<uint32_t*>(r.pixels);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int cx = std::min(x, w - 1 - x), cy = std::min(y, h - 1 - y);
            uint32_t p = 0xff000000u | rgb;
            if (cx < 2 || cy < 2) p = 0xff202020u;
            if (pip && std::abs(x - w / 2) + std::abs(y - h / 2) < w / 5) p = 0xffd01010u;
            if (cx + cy < 4) p = cx + cy < 2 ? 0 : 0x80202020u;
            px[y * w + x] = p;
        }
    return r;
}

class StillTable : public EngineObject {
public:
    int OnCreate() override {
        FillScreen(0x346B1E);  // the felt
        Register("board", MakeBox(220, 130, 0x6A4A2A, false));
        Register("card", MakeBox(71, 96, 0xF4F4F0, true));
        Register("button", MakeBox(110, 36, 0x3A7BD5, false));
        Place("board", 140, 110);
        Place("board", kWidth - 140, 110);
        Place("board", kWidth / 2, kHeight - 80);
        for (int i = 0; i < 16; ++i) {
            EntityBase* card = Place("card", kWidth / 2 - 300 + i * 40, kHeight - 200);
            if (i == 7) m_moving = card;
        }
        for (int i = 0; i < 5; ++i) Place("card", kWidth / 2 - 80 + i * 40, 300);
        Place("button", kWidth / 2 - 80, 420);
        Place("button", kWidth / 2 + 80, 420);
        return 1;
    }
    // The moving card steps up or back down.
    void Step() {
        if (!m_moving) return;
        m_up = !m_up;
        m_moving->MoveTo(m_moving->GetX(), m_moving->GetY() + (m_up ? -20 : 20));
        m_moving->Invalidate();
    }

private:
    void Register(const char* name, PictureRecord record) {
        AddOwnedPicture(GetPaintModule(), name, record);
    }
    EntityBase* Place(const char* name, int x, int y) {
        PictureView view;
        GetRes(&view, name, 0);
        EntityBase* e = CreatePicture(&view);
        if (!e) return nullptr;
        e->MoveTo(x, y);
        e->Show();
        e->Invalidate();
        return e;
    }

    bool m_up = false;
    EntityBase* m_moving = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
    const int seconds = NumberArg(argc, argv, 1, 5);
    const bool move = argc > 2 && std::strcmp(argv[2], "move") == 0;
    Display& display = InitDisplay();
    std::printf("display: %s\n", display.IsHeadless() ? "headless" : "screen");
    std::fflush(stdout);
    CQuarzliteWnd wnd;
    if (!wnd.Create("still table check", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 0,
                    RECT{40, 30, 40 + kWidth, 30 + kHeight}, 0)) {
        std::fprintf(stderr, "cannot create the window\n");
        return 1;
    }
    static StillTable* table = new StillTable;
    static CQuarzliteWnd* window = &wnd;
    wnd.StartEngine(table, nullptr);
    if (move)
        SetTimer(0, 2, 1000, [](HWND, UINT, UINT_PTR, DWORD) {
            window->GetCore().Lock();
            table->Step();
            window->GetCore().Unlock();
        });
    // The window's own loop, which sleeps until a message or a timer is due; a thread timer
    // ends it.
    SetTimer(0, 1, UINT(seconds) * 1000, [](HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(0); });
    RunMessageLoop();
    wnd.DestroyWindow();
    return 0;
}

// A contact sheet of common.pnr on a real screen: the pictures of the pack with their frames
// side by side, drawn by the engine's blitter over the table's felt, in the order of the pack's
// manifest. Page 1 holds the cards, buttons and digits (one whole deck at 71x96, fourteen cards
// of each other size); page 3 the boxes and panels; page 2 everything else (animations up to
// twelve frames); page 4 a table laid out as in a game, with hands, plates and buttons. Runs
// for the seconds given (default 8).
//
//   common_pack_sheet [SECONDS] [PAGE] [SKINS_DIR]
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "assets/generator/art_manifest.h"
#include "engine/blit.h"
#include "engine/gdi_paint_module.h"
#include "engine/object_module.h"
#include "engine/picture_decoder.h"
#include "engine/quarzlite_wnd.h"
#include "engine/resource_key.h"
#include "engine/resource_module.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/text.h"
#include "tests/manual/manual_loop.h"

namespace {

using namespace plat;

struct Shown {
    PictureRecord picture;
    std::vector<int> frames;
};

int PageOf(const std::string& kind) {
    for (const char* k : {"face", "back", "logo", "button", "check", "digits", "glyph"})
        if (kind == k) return 1;
    return kind == "panel" || kind == "leveltable" ? 3 : 2;
}

// Every picture of the pack by its manifest name, for the table page.
std::map<std::string, PictureRecord> g_byName;

std::vector<Shown> LoadPictures(const std::string& skins, int page, PictureRecord& felt) {
    ArtManifest manifest;
    std::string error;
    if (!ReadArtManifest(QSJP_ASSETS_DIR "/common.manifest", manifest, error))
        std::fprintf(stderr, "%s\n", error.c_str());
    static ResourceModule res;
    std::printf("common.pnr: %d entries\n", res.LoadPack(Utf8ToGbk(skins + "/common.pnr")));
    std::vector<Shown> out;
    for (const ManifestRow& row : manifest.rows) {
        if (row.IsSound() || (page != 4 && row.kind != "pattern" && PageOf(row.kind) != page))
            continue;
        ResourceEntry* e = res.GetResource(MakeResourceKey(Utf8ToGbk(row.name) + ".imge"));
        Shown s;
        if (!e || !DecodePicture(e->data.get(), e->length, e->extensionHash, &s.picture)) {
            std::printf("missing: %s\n", row.name.c_str());
            continue;
        }
        g_byName[row.name] = s.picture;
        const int n = s.picture.frameCount;
        if (row.kind == "face" && row.width != 71) {
            for (int k = 0; k < 14; ++k) s.frames.push_back(k * 4 % n);  // every suit, jokers
        } else {
            for (int f = 0; f < std::min(n, row.kind == "face" ? n : 12); ++f)
                s.frames.push_back(f);
        }
        if (row.kind == "pattern")
            felt = s.picture;
        else
            out.push_back(s);
    }
    return out;
}

class SheetPaint : public GdiPaintModule {
public:
    SheetPaint(std::vector<Shown> pictures, PictureRecord felt, int page)
        : m_pictures(std::move(pictures)), m_felt(felt), m_page(page) {}
    int Run() override {
        DispatchMessages();
        return 1;
    }
    int OnMessage(int32_t code, intptr_t param, intptr_t) override {
        if (code == MSG_PAINT_RENDER) FreeRenderList(reinterpret_cast<RenderList*>(param));
        if (code != MSG_PAINT_PRESENT || m_width <= 0) return 0;
        if (!m_drawn) Draw();
        PresentWindow(GetCore()->GetWindow(), m_pixels.data(), m_width, m_height, m_width * 4);
        return RESULT_OK;
    }
    void Resize(int width, int height) override {
        m_width = width;
        m_height = height;
        m_pixels.assign(size_t(width) * size_t(height), 0);
        m_drawn = false;
    }

private:
    void Put(const PictureRecord& p, int frame, int x, int y) {
        PutAt(p, frame, x + p.width / 2, y + p.height / 2);
    }
    // Centred at (cx, cy), turned by `angle` degrees as the engine turns side cards.
    void PutAt(const PictureRecord& p, int frame, int cx, int cy, double angle = 0) {
        DrawTarget t{m_pixels.data(), m_width, m_height};
        DrawRecord r;
        r.width = p.width;
        r.height = p.height;
        r.centreX = cx;
        r.centreY = cy;
        r.angle = angle;
        ::DrawPicture(t, r, p, 0, frame * p.height, p.width, p.height, 1.0, kNoMatte);
    }
    void PutNamed(const char8_t* name, int frame, int cx, int cy, double angle = 0) {
        auto it = g_byName.find(reinterpret_cast<const char*>(name));
        if (it != g_byName.end()) PutAt(it->second, frame, cx, cy, angle);
    }
    // A table in the middle of a game, placed roughly as the table view places its objects.
    void DrawTable() {
        const int W = m_width, H = m_height, X = W / 2;
        PutNamed(u8"logo", 0, X, H / 2 - 40);
        PutNamed(u8"PlayerBoardSmall", 1, 31, H / 2 - 90, 270);
        PutNamed(u8"PlayerBoardSmall", 0, W - 31, H / 2 - 90, 90);
        PutNamed(u8"MyPlayerBoard", 0, X, H - 37);
        PutNamed(u8"bit_Duan", 3, X - 170, H - 37);
        PutNamed(u8"等级图标小", 4, X + 116, H - 37);
        for (int i = 0; i < 12; ++i) {  // the side hands, small backs turned
            PutNamed(u8"牌背面50x68", 0, 110, H / 2 - 200 + i * 13, 270);
            PutNamed(u8"牌背面50x68", 0, W - 110, H / 2 - 200 + i * 13, 90);
        }
        PutNamed(u8"报单", 0, W - 190, H / 2 + 40);
        const int hand[16] = {1, 14, 2, 28, 41, 4, 17, 30, 6, 19, 45, 9, 22, 11, 37, 12};
        for (int i = 0; i < 16; ++i)  // the own hand, 16 pixels apart, one card raised
            PutNamed(u8"牌正面71x96", hand[i], X - 7 * 16 - 8 + i * 16 + 27,
                     H - 140 - (i == 5 ? 20 : 0));
        const int played[5] = {3, 17, 31, 45, 7};  // a straight 5-6-7-8-9 on the table
        for (int i = 0; i < 5; ++i)
            PutNamed(u8"牌正面71x96", played[i], X - 32 + i * 16, H / 2 + 70);
        PutNamed(u8"sunzi", 5, X + 120, H / 2 + 40);
        PutNamed(u8"btnPass", 0, X - 80, H - 250);
        PutNamed(u8"btnThrow", 1, X, H - 250);
        PutNamed(u8"btnRemaind", 0, X + 80, H - 250);
        PutNamed(u8"digiti_Clock", 2, X + 140, H - 250);
        PutNamed(u8"digiti_Clock", 5, X + 156, H - 250);
        const char8_t* sorts[6] = {u8"btn_SortBig", u8"btn_SortType", u8"btn_Sort1",
                                   u8"btn_Sort2",   u8"btn_Sort3",    u8"btn_SortBomb"};
        for (int i = 0; i < 6; ++i) PutNamed(sorts[i], 0, W - 167 + i * 30, H - 17);
        PutNamed(u8"btn_AutoPlay", 0, W - 30, H - 75);
        PutNamed(u8"理牌", 3, W - 30, H - 104);
        PutNamed(u8"语音", 0, W - 30, H - 134);
        PutNamed(u8"自动设银", 0, 50, H - 20);
        PutNamed(u8"分享按钮", 0, 115, H - 20);
        PutNamed(u8"游戏信息框", 0, 110, 45);
        PutNamed(u8"str_基础分", 0, 52, 31);
        PutNamed(u8"str_翻牌", 0, 52, 61);
        PutNamed(u8"按钮面板", 0, X, 17);
        PutNamed(u8"兑换活动按钮", 0, W - 45, 40);
    }
    void Draw() {
        Put(m_felt, 0, (m_width - m_felt.width) / 2, (m_height - m_felt.height) / 2);
        if (m_page == 4) {
            DrawTable();
            m_drawn = true;
            return;
        }
        int x = 8, y = 8, line = 0, shown = 0;
        for (const Shown& s : m_pictures) {
            for (size_t i = 0; i < s.frames.size(); ++i) {
                const int w = s.picture.width, h = s.picture.height;
                if (x + w > m_width - 8) x = 8, y += line + 6, line = 0;
                if (y + h > m_height) break;
                Put(s.picture, s.frames[i], x, y);
                x += w + (i + 1 == s.frames.size() ? 12 : 2);
                line = std::max(line, h);
            }
            ++shown;
        }
        std::printf("drawn: %d pictures, bottom at %d\n", shown, y + line);
        m_drawn = true;
    }

    std::vector<Shown> m_pictures;
    PictureRecord m_felt;
    int m_page;
    std::vector<uint32_t> m_pixels;
    int m_width = 0, m_height = 0;
    bool m_drawn = false;
};

class SheetWnd : public CQuarzliteWnd {
public:
    SheetWnd(std::vector<Shown> p, PictureRecord felt, int page)
        : m_p(std::move(p)), m_felt(felt), m_page(page) {}

protected:
    EngineModule* CreateModule(int id) override {
        if (id == MOD_PAINT) return new SheetPaint(m_p, m_felt, m_page);
        return CQuarzliteWnd::CreateModule(id);
    }

private:
    std::vector<Shown> m_p;
    PictureRecord m_felt;
    int m_page;
};

}  // namespace

int main(int argc, char** argv) {
    const int seconds = NumberArg(argc, argv, 1, 8);
    const int page = NumberArg(argc, argv, 2, 1, "page");
    const std::string skins = argc > 3 ? argv[3] : QSJP_SKINS_DIR;
    PictureRecord felt;
    std::vector<Shown> pictures = LoadPictures(skins, page, felt);
    Display& display = InitDisplay();
    std::printf("display: %s\n", display.IsHeadless() ? "headless" : "screen");
    SheetWnd wnd(pictures, felt, page);
    if (!wnd.Create("common.pnr", WS_POPUP | WS_VISIBLE, 0, RECT{0, 0, 1600, 1000}, 0)) {
        std::fprintf(stderr, "cannot create the window\n");
        return 1;
    }
    wnd.StartEngine(nullptr, nullptr);
    const DWORD start = GetTickCount();
    MSG msg;
    while (GetTickCount() - start < DWORD(seconds) * 1000) {
        while (PeekMessage(&msg)) DispatchMessage(&msg);
        Sleep(5);
    }
    wnd.DestroyWindow();
    // The pictures live until the process ends; the sheet is a one-off look.
    return 0;
}

// Shows the side panel's advert and activity bars for a look by hand, on the stock packs: two
// advert bars on their score tab, one with 35 rounds of three players (31 columns, scrolled to
// its start) and one in a silver room scrolled two steps to the right, and under them the
// activity bar with six icons, the pointer resting on the third. The page windows use the null
// backend. Runs for the seconds given (default 5), then closes.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/canvas_entity.h"
#include "engine/object_module.h"
#include "engine/quarzlite_wnd.h"
#include "engine/rect_panel.h"
#include "framework/game_app.h"
#include "framework/scene_commands.h"
#include "platform/display.h"
#include "platform/record_io.h"
#include "side_panel/activity_bar.h"
#include "side_panel/advert_bar.h"
#include "tests/manual/manual_loop.h"

namespace {

using namespace plat;

class CheckApp : public CGameApp {
public:
    CheckApp() : CGameApp("qsjp", 21686, 4, 4) {
        InitHallButtons();
        const char* names[] = {"小明", "老王", "阿花"};
        for (int chair = 0; chair < 3; ++chair) {
            m_players.seats[chair].userId = 100 + chair;
            SetFieldText(m_players.seats[chair].name, names[chair]);
        }
        for (int round = 1; round <= 35; ++round) {
            const int32_t values[3] = {round % 3 == 0 ? 24 : -12, round % 3 == 1 ? 24 : -12,
                                       round % 3 == 2 ? 24 : -12};
            AddScoreRound(values);
        }
        for (int kind : {0, 1, 2, 3, 4, 5}) AddActivity({kind, 0, 0, "http://good.test/a"});
    }
    int GetPlayerCount() override { return 3; }
    void SetSilver(bool on) { m_roomFlags = on ? ROOM_FLAG_SILVER : 0; }
};

class Scene : public RectPanel {
public:
    void Build(CheckApp* app, const std::string& skins, int width, int height) {
        if (!LoadResourcePack((skins + "/common.pnr").c_str()))
            std::fprintf(stderr, "cannot load common.pnr\n");
        SetIntSetting(CFG_APP_BAR_HEAD_HEIGHT, 28);
        SetIntSetting(CFG_APP_ROW_HEIGHT, 26);
        SetIntSetting(CFG_APP_BAR_MIN_HEIGHT, 70);
        SetIntSetting(CFG_APP_BAR_TITLE_HEIGHT, 22);
        PictureView track;
        GetRes(&track, GetStringSetting(CFG_SCROLLBAR_HORZ_BACK), 0);
        SetIntSetting(CFG_APP_HSCROLL_HEIGHT, track.height);

        auto* back = dynamic_cast<CanvasEntity*>(CreateCanvas(width, height, 0x00FF00FF));
        back->SetBackColor(0x00346B1E);
        back->Clear();
        back->MoveTo(width / 2.0, height / 2.0);
        back->Show();
        back->Invalidate();

        const int barWidth = 280, left = 40;
        const int advertHeight = 28 + 22 + track.height + 26 * 4 + 1;
        CAdvertBar* first = Place<CAdvertBar>(left, 30, barWidth, advertHeight);
        first->Layout();
        app->SetSilver(true);
        CAdvertBar* second = Place<CAdvertBar>(left + barWidth + 40, 30, barWidth, advertHeight);
        second->Layout();
        second->ScrollRight();
        second->ScrollRight();
        app->SetSilver(false);
        CActivityBar* activities = Place<CActivityBar>(left, 60 + advertHeight, barWidth, 102);
        activities->Layout();
        m_hover = activities;
    }
    // The point of the third icon, for the pointer to rest on.
    bool ThirdIcon(int* x, int* y) {
        BadgeButton* icon = m_hover ? m_hover->GetList()->GetFirstItem() : nullptr;
        for (int i = 0; icon && i < 2; ++i) icon = m_hover->GetList()->GetNextItem(icon);
        if (!icon) return false;
        *x = int(icon->GetX());
        *y = int(icon->GetY());
        return true;
    }

private:
    template <class T>
    T* Place(int left, int top, int width, int height) {
        auto* bar = new T;
        GetObjectModule()->AddObject(bar, nullptr);
        bar->SetSize(width, height);
        bar->MoveTo(left + width / 2.0, top + height / 2.0);
        bar->Show();
        return bar;
    }
    CActivityBar* m_hover = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 5;
    const std::string skins = argc > 2 ? argv[2] : QSJP_SKINS_DIR;
    Display& display = InitDisplay();
    std::printf("display: %s\n", display.IsHeadless() ? "headless" : "screen");
    CheckApp app;
    CQuarzliteWnd wnd;
    if (!wnd.Create("advert bar check", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 0,
                    RECT{60, 40, 60 + 760, 40 + 440}, 0)) {
        std::fprintf(stderr, "cannot create the window\n");
        return 1;
    }
    app.m_pMainWnd = &wnd;
    auto* scene = new Scene;
    wnd.StartEngine(scene, nullptr);
    scene->Build(&app, skins, wnd.GetViewWidth(), wnd.GetViewHeight());
    int x = 0, y = 0;
    if (scene->ThirdIcon(&x, &y)) PostMessage(wnd.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    RunMessagesFor(seconds);
    wnd.DestroyWindow();
    app.m_pMainWnd = nullptr;
    return 0;
}

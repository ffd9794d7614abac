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
#include "tests/manual/advert_bar_scene.h"
#include "tests/manual/manual_loop.h"

namespace {

using namespace plat;

class CheckApp : public ScoredCheckApp {
public:
    CheckApp() : ScoredCheckApp(35) {
        InitHallButtons();
        for (int kind : {0, 1, 2, 3, 4, 5}) AddActivity({kind, 0, 0, "http://good.test/a"});
    }
    void SetSilver(bool on) { m_roomFlags = on ? ROOM_FLAG_SILVER : 0; }
};

class Scene : public RectPanel {
public:
    void Build(CheckApp* app, const std::string& skins, int width, int height) {
        const int advertHeight = SetUpAdvertBarScene(this, skins, width, height);
        const int barWidth = 280, left = 40;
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
    const int seconds = NumberArg(argc, argv, 1, 5);
    const std::string skins = argc > 2 ? argv[2] : QSJP_SKINS_DIR;
    Display& display = InitDisplay();
    std::printf("display: %s\n", display.IsHeadless() ? "headless" : "screen");
    CheckApp app;
    CQuarzliteWnd wnd;
    if (!OpenCheckWindow(wnd, app, "advert bar check")) return 1;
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

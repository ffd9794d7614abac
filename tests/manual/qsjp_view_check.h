// Shared by the checks of the game's table view: an application with three seated players
// (the own chair 0, user 1001) and the view made at 1280 x 760 on the packs the build makes.
#pragma once
#include <cstdio>
#include <string>

#include "engine/engine_object.h"
#include "engine/quarzlite_wnd.h"
#include "game/qsjp_app.h"
#include "game/qsjp_table_view.h"
#include "game/table_links.h"
#include "platform/display.h"
#include "tests/manual/manual_loop.h"

constexpr int kViewCheckWidth = 1280;
constexpr int kViewCheckHeight = 760;

class SeatedCheckApp : public CQsjpApp {
protected:
    // Chair c sits with level firstLevel + levelStep * c.
    SeatedCheckApp(int firstLevel, int levelStep) {
        m_chairNo = 0;
        m_commandLine.userId = 1001;
        const char* names[3] = {"牌桌测试员", "左边玩家", "右边玩家"};
        for (int chair = 0; chair < 3; ++chair) {
            PlayerRecord& p = GetPlayerTable().seats[chair];
            p.userId = 1001 + chair;
            std::snprintf(p.name, sizeof p.name, "%s", names[chair]);
            p.levelId = firstLevel + levelStep * chair;
            p.chair = chair;
        }
        GetPlayerTable().seatedCount = 3;
    }
};

// Names `scene` as the frame scene, loads the packs and adds the game's view filling the window.
inline CQsjpTableView* AddCheckTableView(EngineObject* scene) {
    scene->SetName(kFrameSceneName);
    for (const char* pack : {"common.pnr", "cardmaster.pnr", "大分辨率对应.pnr", "聊天框资源包.pnr",
                             "pnface_pelpel.pnr", "pnfaces_pelpel.pnr", "charge.pnr", "frame.pnr"})
        std::printf("%s: %d entries\n", pack,
                    scene->LoadResourcePack((std::string(QSJP_SKINS_DIR) + "/" + pack).c_str()));
    auto* view = new CQsjpTableView;
    view->SetName(kTableViewName);
    scene->AddObject(view);
    const plat::RECT r{0, 0, kViewCheckWidth, kViewCheckHeight};
    view->SetRect(&r);
    return view;
}

// Shows `scene` in a window of the view's size for `seconds` on the display the environment
// chooses; the process's exit code (1 when the window cannot be made).
inline int RunViewCheck(const char* title, EntityBase* scene, int seconds) {
    plat::Display& display = plat::InitDisplay();
    std::printf("display: %s\n", display.IsHeadless() ? "headless" : "screen");
    CQuarzliteWnd wnd;
    if (!wnd.Create(title, plat::WS_POPUP | plat::WS_VISIBLE, 0,
                    plat::RECT{0, 0, kViewCheckWidth, kViewCheckHeight}, 0)) {
        std::fprintf(stderr, "cannot create the window\n");
        return 1;
    }
    wnd.StartEngine(scene, nullptr);
    RunMessagesFor(seconds);
    wnd.DestroyWindow();
    return 0;
}

// Shared by the checks of the advert bar: an application with three named players and a number
// of scored rounds, and the scene's set-up the side panel would give the bar (common.pnr, its
// row and band heights, the scroller's height) over a green cloth, in the checks' main window.
#pragma once
#include <cstdio>
#include <string>

#include "engine/canvas_entity.h"
#include "engine/engine_object.h"
#include "engine/quarzlite_wnd.h"
#include "framework/game_app.h"
#include "framework/scene_commands.h"
#include "platform/record_io.h"

class ScoredCheckApp : public CGameApp {
public:
    explicit ScoredCheckApp(int rounds) : CGameApp("qsjp", 21686, 4, 4) {
        const char* names[] = {"小明", "老王", "阿花"};
        for (int chair = 0; chair < 3; ++chair) {
            m_players.seats[chair].userId = 100 + chair;
            plat::SetFieldText(m_players.seats[chair].name, names[chair]);
        }
        for (int round = 1; round <= rounds; ++round) {
            const int32_t values[3] = {round % 3 == 0 ? 24 : -12, round % 3 == 1 ? 24 : -12,
                                       round % 3 == 2 ? 24 : -12};
            AddScoreRound(values);
        }
    }
    int GetPlayerCount() override { return 3; }
};

// The bar's settings on the scene and the cloth; answers the height of a bar with four rows.
inline int SetUpAdvertBarScene(EngineObject* scene, const std::string& skins, int width,
                               int height) {
    if (!scene->LoadResourcePack((skins + "/common.pnr").c_str()))
        std::fprintf(stderr, "cannot load common.pnr\n");
    scene->SetIntSetting(CFG_APP_BAR_HEAD_HEIGHT, 28);
    scene->SetIntSetting(CFG_APP_ROW_HEIGHT, 26);
    scene->SetIntSetting(CFG_APP_BAR_MIN_HEIGHT, 70);
    scene->SetIntSetting(CFG_APP_BAR_TITLE_HEIGHT, 22);
    PictureView track;
    scene->GetRes(&track, scene->GetStringSetting(CFG_SCROLLBAR_HORZ_BACK), 0);
    scene->SetIntSetting(CFG_APP_HSCROLL_HEIGHT, track.height);

    auto* back = scene->CreateCanvas(width, height, 0x00FF00FF);
    back->SetBackColor(0x00346B1E);
    back->Clear();
    back->MoveTo(width / 2.0, height / 2.0);
    back->Show();
    back->Invalidate();
    return 28 + 22 + track.height + 26 * 4 + 1;
}

// The checks' main window, 760 x 440 at (60, 40), as the application's main window.
inline bool OpenCheckWindow(CQuarzliteWnd& wnd, CGameApp& app, const char* title) {
    if (!wnd.Create(title, plat::WS_OVERLAPPED | plat::WS_CAPTION | plat::WS_VISIBLE, 0,
                    plat::RECT{60, 40, 60 + 760, 40 + 440}, 0)) {
        std::fprintf(stderr, "cannot create the window\n");
        return false;
    }
    app.m_pMainWnd = &wnd;
    return true;
}

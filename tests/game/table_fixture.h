// The card table's pieces on a core with the object, input and paint modules on the fake clock:
// test-made pictures under the art's names and sizes (frame n of a picture filled with the pixel
// word 0xff000001 + n, so a pixel tells the frame shown), a recording table view "MainGame" with
// the rectangle a test gives, a recording frame scene "GameFrame" and an application of three
// chairs whose seats the tests fill.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/rect_panel.h"
#include "framework/game_app.h"
#include "game/table_links.h"
#include "tests/engine_ui/control_fixture.h"

class TableTestApp : public CGameApp {
public:
    TableTestApp() : CGameApp("qsjp", 21686, 4, 4) {}
    int GetPlayerCount() override { return 3; }
    int GetViewValue() override { return viewValue; }
    void SetMatchMode(int on) { m_matchMode = on; }

    int viewValue = 0;
};

// A table view that keeps what reaches it.
class RecordingTableView : public RectPanel {
public:
    int OnEvent(EventRecord* event) override {
        events.push_back(*event);
        return RectPanel::OnEvent(event);
    }
    std::vector<EventRecord> events;
};

class TableTest : public ControlTest {
protected:
    TableTest() {
        UsePaintModule();
        m_paint->Resize(1600, 1000);
        m_objects->SetViewCenter(800, 500);
        m_objects->SetViewSize(1600, 1000);
        struct Art {
            const char* name;
            int w, h, frames;
        };
        const Art art[] = {
            {"牌背面71x96", 71, 96, 1},
            {"牌正面71x96", 71, 96, 54},
            {"牌背面50x68", 50, 68, 1},
            {"牌正面50x68", 50, 68, 54},
            {"牌背面82x110", 82, 110, 1},
            {"牌正面82x110", 82, 110, 54},
            {"牌背面98x132", 98, 132, 1},
            {"牌正面98x132", 98, 132, 54},
            {"PlayerBoardSmall", 220, 60, 3},
            {"MyPlayerBoard", 420, 64, 2},
            {"animation_AutoPlay", 52, 26, 2},
            {"animation_AutoPlay12", 52, 26, 2},
            {"animation_Offline", 52, 26, 2},
            {"bit_Duan", 28, 28, 10},
            {"digit_restcard", 10, 16, 12},
            {"word_zhang", 20, 16, 1},
            {"ScoreDigit", 14, 20, 12},
            {"ScoreUnite", 28, 20, 1},
            {"进度条", 72, 12, 1},
            {"等级数字", 34, 14, 10},
            {"等级图标小", 22, 22, 10},
            {"等级图标大", 34, 34, 10},
            {"chat", 184, 136, 4},
            {"animation_Ready", 70, 36, 4},
            {"文字_不出", 80, 40, 1},
            {"feiji", 150, 70, 4},
        };
        for (const Art& a : art) AddPicture(a.name, Animated(Strip(a.w, a.h, a.frames)));
        m_view = AddControl<RecordingTableView>();
        m_view->SetName(kTableViewName);
        SetTable(1000, 700);
        m_scene = AddControl<RecordingService>();
        m_scene->SetName(kFrameSceneName);
    }

    // Every frame of the picture shown for 100 ms, as the packs give them.
    static PictureView Animated(PictureView view) {
        PictureRecord& r = *view.record;
        r.delays = NewPictureDelays(r.frameCount);
        for (int i = 0; i < r.frameCount; ++i) r.delays[i] = 100;
        r.flags |= PICF_DELAYS;
        return view;
    }
    void SetTable(int width, int height, int left = 0, int top = 0) {
        const plat::RECT r{left, top, left + width, top + height};
        m_view->SetRect(&r);
    }
    // A player on the chair.
    PlayerRecord& Seat(int chair, int userId, const char* name, int character = 0, int level = 0) {
        PlayerRecord& p = m_app.GetPlayerTable().seats[chair];
        p = PlayerRecord{};
        p.userId = userId;
        std::strncpy(p.name, name, sizeof p.name);
        p.characterId = character;
        p.levelId = level;
        p.chair = chair;
        return p;
    }
    // The picture an entity shows, as the pixel word of its first pixel.
    static uint32_t ShownWord(EntityBase* entity) {
        PictureView view;
        entity->GetPicture()->GetView(&view);
        if (!view.record || !view.record->pixels) return 0;
        const int frame = WrapFrame(view.frame, view.record->frameCount);
        const size_t at = size_t(frame) * view.record->width * view.record->height;
        return reinterpret_cast<const uint32_t*>(view.record->pixels)[at];
    }
    // Whether the entity shows the frame of the named picture.
    bool Shows(EntityBase* entity, const char* name, int frame = 0) {
        PictureView expected, shown;
        m_paint->GetPictureView(&expected, name, frame);
        entity->GetPicture()->GetView(&shown);
        return shown.record == expected.record && shown.frame == frame;
    }

    TableTestApp m_app;
    RecordingTableView* m_view = nullptr;
    RecordingService* m_scene = nullptr;
};

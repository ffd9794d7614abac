// The settings board: its rows from the application, label clicks, OK and Cancel.
#include "game/game_set_panel.h"

#include <gtest/gtest.h>

#include <array>

#include "engine/canvas_entity.h"
#include "engine_ui/check_button.h"
#include "engine_ui/picture_button.h"
#include "game/card_table_view.h"
#include "game/qsjp_app.h"
#include "tests/game/table_fixture.h"

namespace {

class GameSetTest : public TableTest {
protected:
    GameSetTest() {
        AddPicture("bit_gamesetboard", Strip(250, 230, 1));
        AddPicture("复选框", Strip(16, 16, 2));
        AddPicture("btn_gameset_ok", Strip(70, 28, 4));
        AddPicture("btn_gameset_cancel", Strip(70, 28, 4));
    }

    // The game application's settings in row order.
    std::array<int, GAMESET_ROWS> Settings() {
        return {m_game.GetMusic(), m_game.GetSoundEffect(), m_game.GetRejectPassSound(),
                m_game.GetRejectLookCard(), m_game.GetUnlikeTip()};
    }
    void SetSettings(int music, int sound, int pass, int look, int unlike) {
        m_game.SetGameSettings(sound, music, look, pass, unlike);
    }
    CGameSetPanel* MakePanel() {
        auto* panel = AddControl<CGameSetPanel>();
        panel->MoveTo(500, 350);
        panel->Show();
        panel->Invalidate();
        return panel;
    }
    // A click at the object's centre, clear of the last one's double-click time.
    void ClickOn(EntityBase* object) {
        Frame(600);
        Click(int(object->GetX()), int(object->GetY()));
    }
    int Checks(CGameSetPanel* panel) {
        int bits = 0;
        for (int row = 0; row < GAMESET_ROWS; ++row) bits |= panel->GetBox(row)->GetCheck() << row;
        return bits;
    }

    CQsjpApp m_game;  // made after the fixture's own, so the current application
};

TEST_F(GameSetTest, RowsStartFromTheApplicationAndOkStoresThemAndTellsTheView) {
    SetSettings(1, 0, 0, 1, 0);
    CGameSetPanel* panel = MakePanel();
    EXPECT_EQ(Checks(panel), 0b01001);
    EXPECT_NEAR(panel->GetZ(), 80000, 0.5);
    // The boxes sit 45 pixels into the board, 23 apart.
    EXPECT_EQ(panel->GetBox(0)->GetLeft(), panel->GetLeft() + 45);
    EXPECT_EQ(panel->GetBox(4)->GetTop(), panel->GetTop() + 45 + 4 * 23);

    ClickOn(panel->GetBox(1));
    ClickOn(panel->GetBox(3));
    EXPECT_EQ(Checks(panel), 0b00011);
    EXPECT_EQ(Settings(), (std::array<int, GAMESET_ROWS>{1, 0, 0, 1, 0}));
    m_view->events.clear();
    ClickOn(panel->GetOkButton());
    EXPECT_EQ(Settings(), (std::array<int, GAMESET_ROWS>{1, 1, 0, 0, 0}));
    EXPECT_FALSE(panel->IsVisible());
    ASSERT_EQ(m_view->events.size(), 1u);
    EXPECT_EQ(m_view->events[0].code, CMD_SOUND_SETTING);
}

TEST_F(GameSetTest, CancelPutsTheApplicationsValuesBackAndALabelClickFlipsItsBox) {
    SetSettings(0, 1, 1, 0, 0);
    CGameSetPanel* panel = MakePanel();
    // Well right of the box, on the label's text.
    for (int row : {0, 2, 4}) {
        CanvasEntity* label = panel->GetLabel(row);
        Frame(600);
        Click(int(label->GetLeft()) + 60, int(label->GetY()));
    }
    EXPECT_EQ(Checks(panel), 0b10011);
    ClickOn(panel->GetCancelButton());
    EXPECT_FALSE(panel->IsVisible());
    EXPECT_EQ(Checks(panel), 0b00110);
    EXPECT_EQ(Settings(), (std::array<int, GAMESET_ROWS>{0, 1, 1, 0, 0}));
}

}  // namespace

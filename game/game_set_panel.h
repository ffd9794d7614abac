// CGameSetPanel: the table's settings board, five check rows for the application's [GAMESET]
// switches. OK stores the boxes into the application and tells the table view ("MainGame") to
// apply the sounds again; Cancel puts the application's values back into the boxes. Both hide
// the board. A click on a row's label flips its box as a click on the box does.
//     auto* panel = new CGameSetPanel;
//     view->AddObject(panel);          // OnCreate builds the rows from the current settings
// The settings reach the file when the application saves them at exit.
#pragma once
#include <cstdint>

#include "engine/attachable_object.h"

class CanvasEntity;
class CheckButton;
class PictureButton;

enum : int32_t {
    CMD_GAMESET_MUSIC = 80000107,
    CMD_GAMESET_SOUND = 80000106,
    CMD_GAMESET_PASS_SOUND = 80000108,
    CMD_GAMESET_LOOK_CARD = 80000109,
    CMD_GAMESET_PLAY_VOICE = 80000110,
    EVT_GAMESET_OK = 19840378,
    EVT_GAMESET_CANCEL = 19840379,
};

// The five settings in the order of the panel's rows.
enum GameSetRow : int {
    GAMESET_MUSIC,
    GAMESET_SOUND_EFFECT,
    GAMESET_REJECT_PASS_SOUND,
    GAMESET_REJECT_LOOK_CARD,
    GAMESET_UNLIKE_TIP,
    GAMESET_ROWS
};

// The game application's value of the row's setting, 0 without one.
int ReadGameSetting(int row);

class CGameSetPanel : public AttachableObject {
public:
    CGameSetPanel() = default;

    int OnCreate() override;
    int OnEvent(EventRecord* event) override;
    // The boxes into the application, then command 80000085 to the table view.
    virtual void Apply();

    CheckButton* GetBox(int row) const {
        return row >= 0 && row < GAMESET_ROWS ? m_boxes[row] : nullptr;
    }
    CanvasEntity* GetLabel(int row) const {
        return row >= 0 && row < GAMESET_ROWS ? m_labels[row] : nullptr;
    }
    PictureButton* GetOkButton() const { return m_ok; }
    PictureButton* GetCancelButton() const { return m_cancel; }

protected:
    virtual int ReadSetting(int row) { return ReadGameSetting(row); }
    // The five values, in row order, into the game application.
    virtual void StoreSettings(const int* values);

private:
    CheckButton* m_boxes[GAMESET_ROWS] = {};
    CanvasEntity* m_labels[GAMESET_ROWS] = {};
    PictureButton* m_ok = nullptr;
    PictureButton* m_cancel = nullptr;
};

// The settings board: its rows, labels and buttons, and how OK and Cancel meet the application.
#include "game/game_set_panel.h"

#include "engine/canvas_entity.h"
#include "engine/picture_entity.h"
#include "engine_ui/check_button.h"
#include "engine_ui/picture_button.h"
#include "game/card_table_view.h"
#include "game/qsjp_app.h"
#include "game/table_links.h"

namespace {

// One settings row. Its index in kRows also selects m_boxes, m_labels and the row passed to
// ReadSetting, so the table's order has to match the GAMESET_ constants.
struct Row {
    const char* label;
    int32_t command;
};

// In row order (GameSetRow).
const Row kRows[GAMESET_ROWS] = {
    {"打开背景音乐", CMD_GAMESET_MUSIC},
    {"打开游戏音效", CMD_GAMESET_SOUND},
    {"屏蔽放弃敲桌声", CMD_GAMESET_PASS_SOUND},
    {"不接受看牌请求", CMD_GAMESET_LOOK_CARD},
    {"屏蔽出牌时牌型声音动画", CMD_GAMESET_PLAY_VOICE},
};

constexpr double kBodyZ = 80000;
// Measured from the box's left edge: the text starts at 20, which leaves 150 pixels for the words.
constexpr int kLabelWidth = 170;

}  // namespace

// Builds the board once and leaves it hidden; OK and Cancel only hide it again, so the same boxes
// serve each opening. Without a board picture it stops early, still answering 1, and no boxes
// exist.
int CGameSetPanel::OnCreate() {
    PictureView board;
    GetRes(&board, "bit_gamesetboard", 0);
    EntityBase* body = CreatePicture(&board);
    if (!body) return 1;
    Attach(body, LINK_PART);
    SetTopmost();
    SetDraggable(true);
    const double z = body->GetZ();
    const int left = int(body->GetLeft()), top = int(body->GetTop());

    PictureView box;
    GetRes(&box, "复选框", 0);
    // The height also sizes the label canvas and centres both pieces of a row, so a picture
    // without one falls back to 16.
    const int boxHeight = box.height > 0 ? box.height : 16;
    for (int row = 0; row < GAMESET_ROWS; ++row) {
        // Rows are 23 pixels apart: row 2 has its top at top + 45 + 46 = top + 91.
        const int boxLeft = left + 45, boxTop = top + 45 + 23 * row;
        auto* check = new CheckButton;
        AddObject(check);
        check->Create(&box, ReadSetting(row));
        check->MoveTo(boxLeft + box.width / 2, boxTop + boxHeight / 2);
        check->SetZ(z + 0.01);
        body->AddChild(check, LINK_PART);
        m_boxes[row] = check;

        // The label starts at the box and its text past it, so a press on the text lands on
        // the label, which lies under the box.
        auto* label = CreateCanvas(kLabelWidth, boxHeight, 0xff00ff);
        // A row whose label can't be made still keeps its working box.
        if (!label) continue;
        label->SetColorKey(0xff00ff);
        label->SetPen(0, 1.0);
        label->SetFont(12, 400, "宋体");
        label->DrawTextAt(20, 4, kRows[row].label);
        label->MoveTo(boxLeft + kLabelWidth / 2, boxTop + boxHeight / 2);
        label->SetZ(z + 0.005);
        // The press comes back to this panel as the row's command, and OnEvent flips the box that
        // belongs to it.
        label->BindEventTo(EVT_LBUTTONDOWN, GetId(), kRows[row].command, 0, 0);
        body->AddChild(label, LINK_PART);
        m_labels[row] = label;
    }

    // The last field points at the member that receives the button, so one loop fills both m_ok
    // and m_cancel.
    const struct {
        const char* picture;
        int32_t code;
        int x;
        PictureButton** button;
    } buttons[] = {{"btn_gameset_ok", EVT_GAMESET_OK, left + 84, &m_ok},
                   {"btn_gameset_cancel", EVT_GAMESET_CANCEL, left + 163, &m_cancel}};
    for (const auto& b : buttons) {
        PictureView v;
        GetRes(&v, b.picture, 0);
        auto* button = new PictureButton;
        AddObject(button);
        const EventRecord click{GetId(), b.code, 0, 0};
        button->Create(&v, &click, 0, 0);
        button->SetSound(1, "SndTouchButton");
        button->SetSound(2, "SndHitButton");
        button->MoveTo(b.x, top + 194);
        button->SetZ(z + 0.1);
        body->AddChild(button, LINK_PART);
        *b.button = button;
    }
    SetZ(kBodyZ);
    Hide();
    Invalidate();
    return 1;
}

int CGameSetPanel::OnEvent(EventRecord* event) {
    if (!event) return 1;
    switch (event->code) {
        case CMD_GAMESET_MUSIC:
        case CMD_GAMESET_SOUND:
        case CMD_GAMESET_PASS_SOUND:
        case CMD_GAMESET_LOOK_CARD:
        case CMD_GAMESET_PLAY_VOICE:
            // Only the tick changes here; the application's settings stay as they were until OK.
            for (int row = 0; row < GAMESET_ROWS; ++row)
                if (kRows[row].command == event->code && m_boxes[row])
                    m_boxes[row]->SetCheck(!m_boxes[row]->GetCheck());
            return 1;
        case EVT_GAMESET_OK:
            Apply();
            Hide();
            Invalidate();
            return 1;
        case EVT_GAMESET_CANCEL:
            // The boxes outlive the hiding, so they are set back to the stored values; otherwise
            // the abandoned ticks would show at the next opening.
            for (int row = 0; row < GAMESET_ROWS; ++row)
                if (m_boxes[row]) m_boxes[row]->SetCheck(ReadSetting(row));
            Hide();
            Invalidate();
            return 1;
        default:
            return AttachableObject::OnEvent(event);
    }
}

// Collects every row before storing, as the settings are handed over together. A row without a box
// passes its present value through unchanged.
void CGameSetPanel::Apply() {
    int values[GAMESET_ROWS];
    for (int row = 0; row < GAMESET_ROWS; ++row)
        values[row] = m_boxes[row] ? m_boxes[row]->GetCheck() : ReadSetting(row);
    // Stored before the event goes out, so that a handler reading the settings finds the new
    // values. Without a table view they are stored all the same.
    StoreSettings(values);
    if (EntityBase* view = FindObject(kTableViewName)) {
        const EventRecord apply{view->GetId(), CMD_SOUND_SETTING, 0, 0};
        SendEvent(&apply);
    }
}

// Answers 0 for an unknown row, and for every row when the application isn't a CQsjpApp.
int ReadGameSetting(int row) {
    auto* app = dynamic_cast<CQsjpApp*>(GetGameApp());
    if (!app) return 0;
    switch (row) {
        case GAMESET_MUSIC:
            return app->GetMusic();
        case GAMESET_SOUND_EFFECT:
            return app->GetSoundEffect();
        case GAMESET_REJECT_PASS_SOUND:
            return app->GetRejectPassSound();
        case GAMESET_REJECT_LOOK_CARD:
            return app->GetRejectLookCard();
        case GAMESET_UNLIKE_TIP:
            return app->GetUnlikeTip();
        default:
            return 0;
    }
}

// SetGameSettings takes the sound effect before the music and the look-card value before the pass
// sound, unlike the row order. All five are plain ints, so the compiler wouldn't notice a swap.
void CGameSetPanel::StoreSettings(const int* v) {
    if (auto* app = dynamic_cast<CQsjpApp*>(GetGameApp()))
        app->SetGameSettings(v[GAMESET_SOUND_EFFECT], v[GAMESET_MUSIC], v[GAMESET_REJECT_LOOK_CARD],
                             v[GAMESET_REJECT_PASS_SOUND], v[GAMESET_UNLIKE_TIP]);
}

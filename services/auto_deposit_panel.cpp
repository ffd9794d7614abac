// The automatic take-out panel: its parts, loading and saving the settings.
#include "services/auto_deposit_panel.h"

#include <string>

#include "engine/canvas_entity.h"
#include "engine_ui/check_button.h"
#include "engine_ui/picture_button.h"
#include "framework/common_utils.h"
#include "framework/game_app.h"
#include "platform/ini.h"
#include "rules/game_state_holder.h"
#include "services/digit_input_box.h"
#include "services/safe_box_frame.h"
#include "side_panel/stretched_ends.h"

namespace {

// Builds the settings panel and moves two values, an amount and a switch, between the user's file,
// the controls and the integers behind m_amount and m_on. OnCreate makes the parts and ends by
// loading; clicks come back as events to OnEvent, which saves, hides or toggles. Editing changes
// only the controls: the file and the integers follow when SaveSettings runs, and that call may
// also ask the view to take silver out.
constexpr double kPanelZ = 80000;
constexpr int kFieldWidth = 78;
constexpr int kDigitsWidth = 75;
constexpr int kDigitsChars = 8;
constexpr uint32_t kDigitsStyle = 0x2000;

std::string UserDataFile() {
    CGameApp* app = GetGameApp();
    return app ? app->GetUserDataPath() : std::string();
}

int32_t ReadSetting(const char* key, const std::string& file) {
    char value[32] = {};
    plat::GetPrivateProfileString("FIXDEPOSIT", key, "", value, sizeof value, file.c_str());
    return CSafeBoxFrame::AmountOf(value);
}

}  // namespace

PictureButton* CAutoDepositPanel::AddButton(const char* picture, int32_t code, double x, double y) {
    PictureView view;
    GetRes(&view, picture, 0);
    auto* button = new PictureButton;
    AddObject(button);
    EventRecord click;
    MakeEventRecord(&click, GetId(), code, 0, 0);
    button->Create(&view, &click, 0, 0);
    button->SetSound(1, "SndTouchButton");
    button->SetSound(2, "SndHitButton");
    button->MoveTo(x, y);
    button->SetZ(kPanelZ + 0.2);
    m_body->AddChild(button, LINK_PART);
    return button;
}

int CAutoDepositPanel::OnCreate() {
    PictureView panel;
    GetRes(&panel, "plAutoSetdeposit", 0);
    const int w = panel.width > 0 ? panel.width : 260, h = panel.height > 0 ? panel.height : 180;
    m_body = CreateCanvas(w, h, 0xff00ff);
    // Leaving here keeps m_check, m_label and m_digits null and loads nothing, which is why later
    // methods test the control pointers.
    if (!m_body) return 1;
    if (panel.record) m_body->DrawPicture(&panel, 0, 0, w, h, 0, 1.0);
    Attach(m_body, LINK_PART);
    SetDraggable(true);
    m_body->SetZ(kPanelZ);
    const double left = m_body->GetLeft(), top = m_body->GetTop();

    PictureView box;
    GetRes(&box, "复选框", 0);
    m_check = new CheckButton;
    AddObject(m_check);
    m_check->Create(&box, 0);
    m_check->MoveTo(left + 88, top + 86);
    m_check->SetZ(kPanelZ + 0.1);
    m_body->AddChild(m_check, LINK_PART);

    // Nothing is drawn into this canvas here; it serves as a clickable area beside the check box
    // that sends the toggle command.
    m_label = CreateCanvas(90, 19, 0xff00ff);
    if (m_label) {
        m_label->SetColorKey(0xff00ff);
        m_label->Clear();
        m_label->MoveTo(left + 129, top + 87);
        m_label->SetZ(kPanelZ + 0.1);
        m_label->BindEventTo(EVT_LBUTTONDOWN, GetId(), CMD_AUTO_DEPOSIT_TOGGLE, 0, 0);
        m_body->AddChild(m_label, LINK_PART);
    }

    PictureView field;
    GetRes(&field, "InputBoxBkg", 0);
    // The digit box is made 3 lower than this, so a height of 3 or less falls back to 22, giving
    // 19.
    const int fieldHeight = field.height > 3 ? field.height : 22;
    if (auto* back = CreateCanvas(kFieldWidth, fieldHeight, 0xff00ff)) {
        back->SetColorKey(0xff00ff);
        back->Clear();
        if (field.record) DrawStretchedEnds(back, &field, 0, 0, kFieldWidth, fieldHeight);
        back->MoveTo(left + 120, top + 115);
        back->SetZ(kPanelZ + 0.1);
        m_body->AddChild(back, LINK_PART);
    }
    m_digits = new CDigitInputBox;
    AddObject(m_digits);
    m_digits->Create(kDigitsWidth, fieldHeight - 3, kDigitsStyle);
    m_digits->SetMaxLength(kDigitsChars);
    m_digits->MoveTo(left + 120, top + 115);
    m_digits->SetZ(kPanelZ + 0.2);
    m_body->AddChild(m_digits, LINK_PART);

    PictureView close;
    // Fetched here only for its size, as AddButton gets the picture again: half the width and
    // height turn gaps of 9 from the right and 5 from the top into a centre point.
    GetRes(&close, "系统信息框_关闭", 0);
    AddButton("系统信息框_关闭", CMD_AUTO_DEPOSIT_HIDE, left + w - 9 - close.width / 2.0,
              top + 5 + close.height / 2.0);
    AddButton("系统信息框_确定", CMD_AUTO_DEPOSIT_SAVE, left + 80, top + h - 27);
    AddButton("系统信息框_取消", CMD_AUTO_DEPOSIT_HIDE, left + w - 80, top + h - 27);
    LoadSettings();
    return 1;
}

// Keeps the pointers, so bound integers must outlive their use here. Nothing is copied: values
// loaded earlier stay in the old targets, and the new ones are written at the next load or save.
// Null selects the own members, so m_amount and m_on can always be dereferenced.
void CAutoDepositPanel::BindViewValues(int32_t* amount, int32_t* on) {
    m_amount = amount ? amount : &m_ownAmount;
    m_on = on ? on : &m_ownOn;
}

void CAutoDepositPanel::LoadSettings() {
    const std::string file = UserDataFile();
    *m_amount = ReadSetting("AutoFix", file);
    *m_on = ReadSetting("bAutoFix", file);
    if (m_digits) {
        m_digits->Clear();
        m_digits->AppendText(std::to_string(*m_amount).c_str());
    }
    if (m_check) m_check->SetCheck(*m_on ? 1 : 0);
}

bool CAutoDepositPanel::MayTakeNow() const {
    CGameApp* app = GetGameApp();
    if (!app || app->IsLookOn()) return false;
    CGameStateHolder* holder = app->GetGameStateHolder();
    // A missing state holder counts as no game running, so taking is allowed; otherwise both tests
    // must pass.
    return !holder || (!holder->IsPlaying() && !holder->IsSeatMarked(app->GetChairNo()));
}

void CAutoDepositPanel::SaveSettings() {
    const std::string typed = m_digits ? m_digits->PlainText() : std::string();
    const std::string amount = typed.empty() ? std::string(1, '0') : typed;
    const int32_t on = m_check ? m_check->GetCheck() : 0;
    const std::string file = UserDataFile();
    // Without a path nothing is written, but the values below still take effect in memory.
    if (!file.empty()) {
        plat::WritePrivateProfileString("FIXDEPOSIT", "AutoFix", amount.c_str(), file.c_str());
        plat::WritePrivateProfileString("FIXDEPOSIT", "bAutoFix", FormatText("%d", on).c_str(),
                                        file.c_str());
    }
    *m_amount = CSafeBoxFrame::AmountOf(amount);
    *m_on = on;
    CGameApp* app = GetGameApp();
    const PlayerRecord* own = app ? app->GetSeat(app->GetChairNo()) : nullptr;
    EngineObject* view = app ? app->GetGameView() : nullptr;
    // Asks only for the gap: 5000 wanted and 1200 held sends 3800. The amount was stored just
    // above, so the newly typed one decides.
    if (on && own && view && MayTakeNow() && own->silver < *m_amount) {
        EventRecord take;
        MakeEventRecord(&take, view->GetId(), CMD_AUTO_TAKE_SILVER, *m_amount - own->silver, 0);
        SendEvent(&take);
    }
    Hide();
    Invalidate();
}

int CAutoDepositPanel::OnEvent(EventRecord* event) {
    if (!event) return 1;
    switch (event->code) {
        case CMD_AUTO_DEPOSIT_SAVE:
            SaveSettings();
            return 1;
        // Cancel and close share this command, which leaves the file and the stored values as they
        // were.
        case CMD_AUTO_DEPOSIT_HIDE:
            Hide();
            Invalidate();
            return 1;
        case CMD_AUTO_DEPOSIT_TOGGLE:
            if (m_check) m_check->Toggle();
            return 1;
        default:
            return AttachableObject::OnEvent(event);
    }
}

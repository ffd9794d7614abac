// The input bar's quick silver half: the menu of six amounts, setting the game's silver to one
// of them through the safe box, the keypad, and the safe box and settings dialogs it opens.
#include <algorithm>

#include "engine/input_state.h"
#include "engine/rect_panel.h"
#include "engine_ui/picture_button.h"
#include "framework/command_codes.h"
#include "framework/common_utils.h"
#include "framework/game_app.h"
#include "framework/game_server_client.h"
#include "framework/request_codes.h"
#include "framework/scene_commands.h"
#include "platform/ini.h"
#include "services/num_key_pad_dlg.h"
#include "services/safe_box_dlg.h"
#include "services/set_deposit_dlg.h"
#include "services/take_deposit_dlg.h"
#include "side_panel/input_bar.h"
#include "side_panel/pop_menu.h"
#include "side_panel/pop_menu_item.h"

namespace {

// Turns the menu's choices into transfers between the game and the safe box. OnEvent receives the
// commands, and SetSilverTo compares the amount with the own seat's silver: a surplus is deposited
// at once, while a shortage first asks for a challenge. If one comes, the target is kept in
// m_targetAmount and the keypad opens; a later CMD_SAFEBOX_NOTICE finishes the job in TakeSilver
// with the keypad's checksum. Menu, keypad and dialogs are made on first use and then kept.
// LoadQuickAmounts only fills m_amounts, so RefreshQuickAmounts must follow for an existing menu
// to show the new values.
constexpr const char* kSilverButton = "系统栏划银按钮";
// The same six values that m_amounts starts with in the class, so a change here belongs there too.
constexpr int32_t kDefaultAmounts[6] = {100, 200, 500, 1000, 10000, 30000};
constexpr uint32_t kMenuColor = 12508370;
// The order lets the keypad stand above the safe box and the settings dialog above both.
constexpr double kSafeBoxZ = 89900, kKeypadZ = 89980, kSettingsZ = 89990;

// Looked up by name on each call instead of being kept. The result is null when the object is
// absent or isn't a PictureButton, so callers test it.
PictureButton* SilverButton(EngineObject* from) {
    return dynamic_cast<PictureButton*>(from->FindObject(kSilverButton));
}

// Right and bottom edges are outside: with left 10 and right 50, x 49 is over the entity and x 50
// is not. A null entity is never hit.
bool Over(const EntityBase* e, int x, int y) {
    return e && x >= e->GetLeft() && x < e->GetRight() && y >= e->GetTop() && y < e->GetBottom();
}

// The menu's focus loss releases the button, unless the pointer is over it (its own click
// toggles the menu then).
void ReleaseSilverButton(EngineObject* from, const InputState* input) {
    PictureButton* button = SilverButton(from);
    // Releasing the button under the pointer would make its click find it unlatched and open the
    // menu again instead of closing it. Without an input state the pointer test is skipped and the
    // button is released.
    if (!button || (input && Over(button, input->x, input->y))) return;
    button->SetLatched(false);
}

void CentreInView(EngineObject* from, EntityBase* object) {
    object->MoveTo(from->GetViewWidth() / 2, from->GetViewHeight() / 2);
    object->Invalidate();
}

CGameServerClient* Client() {
    CGameApp* app = GetGameApp();
    return app ? app->GetGameClient() : nullptr;
}

std::string GameTitle() {
    CGameApp* app = GetGameApp();
    return app ? app->GetGameTitle() : std::string();
}

}  // namespace

int CInputBar::OnEvent(EventRecord* event) {
    if (!event) return 1;
    switch (event->code) {
        case CMD_SAFEBOX_NOTICE:
            // The amount was stored when the keypad was opened, since the notice itself isn't read
            // for one.
            TakeSilver(m_targetAmount, GetKeypadValue());
            return 1;
        case CMD_QUICK_SILVER_SAFEBOX:
            OpenSafeBox();
            // Passing 0 hides the menu without touching the button's latch, which is released
            // under CMD_QUICK_SILVER_MENU_LEAVE.
            ShowQuickSilverMenu(0);
            return 1;
        case CMD_QUICK_SILVER_SETTINGS:
            OpenQuickAmountSettings();
            ShowQuickSilverMenu(0);
            return 1;
        case CMD_QUICK_SILVER_AMOUNT:
            // The index is checked before it reaches the array; one outside 0 to 5 only closes the
            // menu. The size is cast to a signed type so that a negative index is not compared as
            // a huge unsigned number.
            if (event->param1 >= 0 && event->param1 < intptr_t(m_amounts.size())) {
                m_selected = int(event->param1);
                SetSilverTo(m_amounts[size_t(m_selected)]);
            }
            ShowQuickSilverMenu(0);
            return 1;
        case CMD_QUICK_SILVER:
            // Here param1 is the amount itself, not an index, and m_selected stays as it was.
            SetSilverTo(int32_t(event->param1));
            return 1;
        case CMD_QUICK_SILVER_MENU_LEAVE:
            // param2 is read as a pointer to the input state, so a sender must put a valid one or
            // 0 there.
            ReleaseSilverButton(this, reinterpret_cast<const InputState*>(event->param2));
            return 1;
        default:
            return AttachableObject::OnEvent(event);
    }
}

// Gives 0 without an app or an own seat, which SetSilverTo can't tell from a player who holds
// nothing.
int32_t CInputBar::GetOwnSilver() {
    CGameApp* app = GetGameApp();
    const PlayerRecord* own = app ? app->GetSeat(app->GetChairNo()) : nullptr;
    return own ? own->silver : 0;
}

void CInputBar::ShowSilverBox(const std::string& text) {
    if (text.empty()) return;  // a request refused before it was sent has nothing to say
    if (CGameApp* app = GetGameApp())
        app->ShowMessageBox(text, nullptr, nullptr, 10, 48, "pnf打牌");
}

void CInputBar::LoadQuickAmounts() {
    CGameApp* app = GetGameApp();
    const std::string file = app ? app->GetUserDataPath() : std::string();
    char value[32] = {};
    plat::GetPrivateProfileString("FIXDEPOSIT", "Fix5", "", value, sizeof value, file.c_str());
    // Fix5 stands for the whole set: when it is missing or empty, all six defaults are used, even
    // if Fix0 to Fix4 are present.
    if (!value[0]) {
        std::copy(std::begin(kDefaultAmounts), std::end(kDefaultAmounts), m_amounts.begin());
        return;
    }
    for (int i = 0; i < 6; ++i) {
        plat::GetPrivateProfileString("FIXDEPOSIT", FormatText("Fix%d", i).c_str(), "", value,
                                      sizeof value, file.c_str());
        m_amounts[size_t(i)] = CSafeBoxFrame::AmountOf(value);
    }
}

// Works once; later calls return at once, even with other sizes. Items are numbered without the
// separators: 0 to 5 are the amounts, 6 the settings and 7 the safe box. The icons below and
// RefreshQuickAmounts rely on that order.
void CInputBar::CreateQuickSilverMenu(int width, int itemHeight) {
    if (m_silverMenu) return;
    m_silverMenu = new CPopMenu;
    AddObject(m_silverMenu);
    m_silverMenu->Create(width + 2, itemHeight, 12, kMenuColor);
    m_silverMenu->SetFocusable(true);
    m_silverMenu->SetZ(GetZ() + 100);
    EventRecord click;
    for (int i = 0; i < 6; ++i) {
        // The record carries the index, not the amount, so an amount can change later with only
        // the item's text rewritten.
        MakeEventRecord(&click, GetId(), CMD_QUICK_SILVER_AMOUNT, i, 0);
        m_silverMenu->AddItem(FormatText("%d 两", m_amounts[size_t(i)]).c_str(), &click, 0, 0, 0);
        m_silverMenu->AddSeparator();
    }
    MakeEventRecord(&click, GetId(), CMD_QUICK_SILVER_SETTINGS, 0, 0);
    m_silverMenu->AddItem("快速设银", &click, 0, 0, 0);
    m_silverMenu->AddSeparator();
    MakeEventRecord(&click, GetId(), CMD_QUICK_SILVER_SAFEBOX, 0, 0);
    m_silverMenu->AddItem("保 险 箱", &click, 0, 0, 0);
    m_silverMenu->SetItemBackColors(12508370, 5621985, 0x6000);
    m_silverMenu->DrawFrame(675900);
    m_silverMenu->SetSeparatorColors(11520190, 13166300);
    m_silverMenu->SetSeparatorInset(1);
    m_silverMenu->CentreTexts();
    m_silverMenu->BindEventTo(EVT_KILLFOCUS, GetId(), CMD_QUICK_SILVER_MENU_LEAVE, 0, 0);
    PictureView icon;
    if (CPopMenuItem* item = m_silverMenu->GetItem(6))
        item->SetIcon(*GetRes(&icon, "快速设银图标", 0));
    if (CPopMenuItem* item = m_silverMenu->GetItem(7))
        item->SetIcon(*GetRes(&icon, "保险箱图标", 0));
}

// A nonzero show works as a toggle driven by the button's latch: the first call latches the button
// and opens the menu, the next finds it latched, releases it and hides the menu. Without a button,
// a nonzero show opens the menu each time.
void CInputBar::ShowQuickSilverMenu(int show) {
    if (!m_silverMenu) return;
    PictureButton* button = SilverButton(this);
    if (show && !(button && button->IsLatched())) {
        if (button) button->SetLatched(true);
        SetFocus(m_silverMenu->GetId());
        EntityBase* panel = FindObject("SubSystem");
        const double right = panel ? ScreenRectOf(panel).right : GetRight();
        // The bar's own place and height count once the panel has given it a size; until then
        // GetTop serves.
        const double barTop = EntityBase::GetHeight() > 0
                                  ? EntityBase::GetY() - EntityBase::GetHeight() / 2
                                  : GetTop();
        // The button's tip stands on its top while the pointer rests there.
        double bottom = barTop;
        // A smaller y is higher, so min picks the higher of the two limits. With the bar's top at
        // 540, the button's at 545 and a tip 30 high, the menu ends at 515. A menu 102 wide and
        // 160 high in a panel whose right edge is 1024 is then centred at 923, 435.
        if (button && m_silverTip)
            bottom = std::min(bottom, button->GetTop() - m_silverTip->GetHeight());
        m_silverMenu->MoveTo(right - 50 - m_silverMenu->GetWidth() / 2,
                             bottom - m_silverMenu->GetHeight() / 2);
        m_silverMenu->Show();
        m_silverMenu->Invalidate();
        return;
    }
    // With show set, this point is reached only when the button was latched, so this is the
    // closing click.
    if (show && button) {
        button->SetLatched(false);
        SetFocus(0);
    }
    m_silverMenu->Hide();
    m_silverMenu->Invalidate();
}

void CInputBar::RefreshQuickAmounts() {
    if (!m_silverMenu) return;
    CGameApp* app = GetGameApp();
    const bool hasSafeBox = app && app->HasSafeBox();
    for (int i = 0; i < 6; ++i) {
        CPopMenuItem* item = m_silverMenu->GetItem(i);
        if (!item) continue;
        item->SetText(FormatText("%d 两", m_amounts[size_t(i)]).c_str());
        // The amounts can be chosen only with a safe box to move silver to or from. The settings
        // and safe box items are left alone.
        item->EnableWithEvent(hasSafeBox);
    }
    // The new texts may differ in width from the old ones, so they are centred again.
    m_silverMenu->CentreTexts();
}

void CInputBar::SetSilverTo(int32_t amount) {
    CGameServerClient* client = Client();
    const int32_t current = GetOwnSilver();
    std::string text;
    if (amount == current) {
        ShowSilverBox("当前银子等于设定值。");
    } else if (amount < current) {
        // The difference is taken in 64 bits and clamped, since amount can come straight from an
        // event and may be negative. Holding 1500 with an amount of 1000 moves 500; holding
        // 2000000000 with -1000000000 would overflow 32 bits and is cut to 2147483647.
        int32_t moved = ClampToInt32(int64_t(current) - amount), result = 0, done = 0;
        {
            // The inner braces end the wait text's life before the result box is shown.
            SafeBoxWaitText wait("正在存银子，请您稍候......");
            if (client) done = client->SafeBoxDeposit(text, moved, result);
        }
        if (done)
            text = FormatText("设定成功。\r\n\r\n(已经存入保险箱 %d 两，%s当前有银子 %d 两)",
                              ClampToInt32(int64_t(current) - amount), GameTitle().c_str(), amount);
        ShowSilverBox(text);
    } else {
        int32_t challenge = 0, result = 0;
        if (QuerySafeBoxChallenge(text, &challenge, &result)) {
            // Nothing is taken out yet. The amount has to outlive this call, because the
            // withdrawal waits for the keypad.
            m_targetAmount = amount;
            ShowKeypad(1, challenge, KEYPAD_TO_INPUT_BAR);
        } else if (result == ERR_NO_PROTECT_PASSWORD) {
            // No password: the take-out needs no keypad. Any other failure is shown and sends
            // nothing, since a take-out answered with 0 would count as a wrong password.
            TakeSilver(amount, 0);
        } else {
            ShowSilverBox(text);
        }
    }
    // A deposit, or a take-out without a password, has just changed the balance that an open safe
    // box dialog shows.
    if (m_safeBox && m_safeBox->IsVisible()) m_safeBox->QueryBalance();
}

// The silver is read again here because it may have changed while the keypad was open. If the game
// already holds enough, nothing is sent or shown. Wanting 1000 while holding 300 withdraws 700.
void CInputBar::TakeSilver(int32_t amount, int32_t password) {
    if (amount == 0) amount = m_amounts[size_t(m_selected)];
    const int32_t current = GetOwnSilver();
    if (current >= amount) return;
    CGameServerClient* client = Client();
    std::string text;
    int done = 0;
    const int32_t missing = ClampToInt32(int64_t(amount) - current);
    {
        SafeBoxWaitText wait("正在取银子，请您稍等......");
        if (client) done = client->SafeBoxWithdraw(text, missing, password);
    }
    if (done)
        text = FormatText("设定成功。\r\n\r\n(已经从保险箱中取出 %d 两，%s当前有银子 %d 两)",
                          missing, GameTitle().c_str(), amount);
    // Without a client the text is still empty, and ShowSilverBox then shows nothing.
    ShowSilverBox(text);
}

// The challenge matters here only when the keypad is first made; ShowKeypad sets it again for one
// that already exists.
CNumKeyPadDlg* CInputBar::Keypad(int32_t challenge) {
    if (!m_keypad) {
        m_keypad = new CNumKeyPadDlg;
        AddObject(m_keypad);
        m_keypad->Create(challenge);
        m_keypad->SetDraggable(true);
        m_keypad->SetZ(kKeypadZ);
    }
    return m_keypad;
}

void CInputBar::ShowKeypad(int show, int32_t challenge, int32_t target) {
    if (!show) {
        // Hiding keeps the object, so GetKeypadValue can still read its checksum afterwards.
        if (m_keypad) m_keypad->Hide();
        return;
    }
    CNumKeyPadDlg* keypad = Keypad(challenge);
    // An open keypad is left as it is, with its digits, challenge and target. One that was hidden
    // gets a new challenge and loses its old password before it shows.
    if (keypad->IsVisible()) return;
    keypad->SetChallenge(challenge);
    keypad->ClearPassword();
    keypad->SetTarget(target);
    CentreInView(this, keypad);
    keypad->Show();
}

// Hidden dialogs are skipped, since each is centred when it opens. The safe box also has children
// to place after it has moved.
void CInputBar::RecentreDialogs() {
    if (m_safeBox && m_safeBox->IsVisible()) {
        CentreInView(this, m_safeBox);
        m_safeBox->RecenterChildren();
    }
    if (m_setDeposit && m_setDeposit->IsVisible()) CentreInView(this, m_setDeposit);
    if (m_keypad && m_keypad->IsVisible()) CentreInView(this, m_keypad);
}

int32_t CInputBar::GetKeypadValue() {
    return m_keypad ? m_keypad->GetChecksum() : 0;
}

void CInputBar::OpenSafeBox() {
    CGameServerClient* client = Client();
    std::string text;
    uint8_t reply[32] = {};
    int32_t balance = 0;
    int done = 0;
    {
        SafeBoxWaitText wait("正在打开保险箱，请稍等......");
        if (client) done = client->SafeBoxQuery(text, reply);
    }
    // Both the request and the reading of its reply must succeed. Any failure gives the same fixed
    // message, and the dialog is neither made nor shown.
    if (!done || !ReadSafeBoxBalance(reply, sizeof reply, &balance)) {
        ShowSilverBox("保险箱打开失败。");
        return;
    }
    // The dialog is made only once a balance is known, because Create draws on it. Later openings
    // redraw the body only when the balance differs from the one held.
    if (!m_safeBox) {
        m_safeBox = new CSafeBoxDlg;
        AddObject(m_safeBox);
        m_safeBox->Create(balance);
        m_safeBox->SetZ(kSafeBoxZ);
        m_safeBox->SetDraggable(true);
    } else if (balance != m_safeBox->GetBalance()) {
        m_safeBox->SetBalance(balance);
        m_safeBox->DrawBody();
    }
    CentreInView(this, m_safeBox);
    m_safeBox->Show();
    m_safeBox->Invalidate();
    PlaySoundEffect("snd_msg", 1, nullptr);
}

void CInputBar::OpenQuickAmountSettings() {
    if (!m_setDeposit) {
        m_setDeposit = new CSetDepositDlg;
        AddObject(m_setDeposit);
        m_setDeposit->Create();
        m_setDeposit->SetZ(kSettingsZ);
        m_setDeposit->SetDraggable(true);
    }
    // SetAmounts gets a plain array filled from m_amounts at every opening, so the dialog starts
    // from the amounts now in use.
    int32_t amounts[6];
    std::copy(m_amounts.begin(), m_amounts.end(), amounts);
    m_setDeposit->SetAmounts(amounts);
    CentreInView(this, m_setDeposit);
    m_setDeposit->Show();
}

// The safe-box dialog: its body, buttons, balance query, amount dialogs and payment page.
#include "services/safe_box_dlg.h"

#include "engine/canvas_entity.h"
#include "engine_ui/picture_button.h"
#include "framework/common_utils.h"
#include "framework/game_app.h"
#include "framework/game_server_client.h"
#include "platform/record_io.h"
#include "services/save_deposit_dlg.h"
#include "services/take_deposit_dlg.h"
#include "side_panel/skin_combo_box.h"

namespace {

// Shows the stored balance and turns the dialog's own commands into queries, amount dialogs or the
// payment page. Create sets the balance before DrawBody reads it, and places the buttons last
// because their position comes from the client canvas. Later changes arrive through QueryBalance,
// which redraws only when the number differs. The advert, the note and both amount dialogs are
// made on first need and kept in members, where a null pointer means not made yet.
constexpr uint32_t kAdvertRim = 0x96AFA5;
constexpr intptr_t kAdvertClick = 1;  // param1 of the advert's click, apart from others
// Both amount dialogs can be open together; the higher z puts the deposit dialog above the
// take-out one.
constexpr double kSaveZ = 89970, kTakeZ = 89960;
constexpr size_t kQueryReplySize = 32;
constexpr char kNote[] =
    "您可以在游戏开始之前取出银子划拨到某个游戏，或者从游戏中划出银子存入到保险箱中，确保安全。";

}  // namespace

bool ReadSafeBoxBalance(const uint8_t* reply, size_t length, int32_t* balance) {
    // The value fills bytes 4 to 7, so a reply needs at least 8 bytes.
    return plat::ByteCursor(reply, length).ReadI32At(4, *balance);
}

int CSafeBoxDlg::Create(int32_t balance) {
    // CSaveDepositDlg looks this dialog up by name to request a new query, so the string must
    // match the one used there.
    SetName("SafeBoxDlg");
    // A negative opening balance is not stored, so the member keeps its initial 0 and the body
    // shows that.
    SetBalance(balance);
    if (!CreateFrame(kWidth, kHeight, "保险箱")) return 0;
    BuildContent();
    DrawBody();
    CreateButtons();
    return 1;
}

int32_t CSafeBoxDlg::SetBalance(int32_t value) {
    if (value >= 0) m_balance = value;
    return value;
}

void CSafeBoxDlg::BuildContent() {
    // The base is named because this parameterless BuildContent hides the one that takes a grow
    // value. The content becomes one pixel wider and higher than the client rectangle.
    CSafeBoxFrame::BuildContent(1);
}

// May be called again at any time after the content exists: it clears and repaints the body, while
// the advert and note canvases are created once and then only repositioned.
void CSafeBoxDlg::DrawBody() {
    CanvasEntity* body = GetClientCanvas();
    if (!body) return;
    body->Clear();
    const int width = body->GetCanvasWidth();
    PictureView advert, lines;
    GetRes(&advert, "保险箱广告", 0);
    GetRes(&lines, "保险箱框线", 0);
    if (!m_advert && advert.record) {
        m_advert = CreateCanvas(advert.width, advert.height, 0xff00ff);
        if (m_advert) {
            m_advert->DrawPicture(&advert, 0, 0, advert.width, advert.height, 0, 1.0);
            m_advert->SetTopmost();
            // The click comes back to OnEvent as EVT_CLICK with kAdvertClick in param1, which
            // tells it from other clicks.
            m_advert->BindEventTo(EVT_CLICK, GetId(), EVT_CLICK, kAdvertClick, 0);
            // A part made while the dialog is already on screen needs its own Show.
            if (IsVisible()) m_advert->Show();
            AddPart(m_advert);
        }
    }
    const int adLeft = (width - advert.width) / 2, adHeight = advert.height;
    // MoveTo takes a centre. With a body 367 wide and an advert 300 wide, adLeft is 33 and the
    // centre lies 183 pixels from the body's left edge.
    if (m_advert)
        m_advert->MoveTo(body->GetLeft() + adLeft + advert.width / 2.0,
                         body->GetTop() + adHeight / 2.0);
    body->SetPen(kAdvertRim, 1.0);
    const int right = adLeft + advert.width, bottom = adHeight;
    // The side lines run just outside the picture: for adLeft 33 and width 300 they stand at 32
    // and 333.
    body->DrawLine(adLeft - 1, 0, right, 0);
    body->DrawLine(adLeft - 1, bottom, right, bottom);
    body->DrawLine(adLeft - 1, 0, adLeft - 1, bottom);
    body->DrawLine(right, 0, right, bottom);
    if (lines.record)
        body->DrawPicture(&lines, 5, adHeight + 20, lines.width, lines.height, 0, 1.0);

    body->SetPen(0x000000, 1.0);
    body->SetFont(12, 400, "宋体");
    body->DrawTextAt(13, adHeight + 15, "您在保险箱存有现银：");
    const std::string balance = FormatText("%d 两", m_balance);
    body->SetFont(25, 1200, "宋体");
    // The text width is estimated at 13 pixels a byte, not measured: 8 bytes in a body 367 wide
    // start at (367 - 104) / 2 = 131.
    body->DrawTextAt((width - 13 * int(balance.size())) / 2, adHeight + 15 + 18, balance.c_str());

    // The note starts 30 pixels below the line picture, whose top is at adHeight + 20.
    const int noteTop = adHeight + 20 + lines.height + 30;
    if (!m_note) {
        // The width falls back to 1 for a body of 40 pixels or less, so the canvas never gets a
        // zero or negative size.
        m_note = CreateCanvas(width > 40 ? width - 40 : 1, 40, 0xff00ff);
        if (m_note) {
            m_note->SetColorKey(0xff00ff);
            m_note->SetTopmost();
            if (IsVisible()) m_note->Show();
            AddPart(m_note);
        }
    }
    if (m_note) {
        m_note->Clear();
        m_note->SetPen(0x000000, 1.0);
        m_note->SetFont(12, 400, "宋体");
        m_note->DrawTextWrapped(kNote, 0);
        m_note->MoveTo(body->GetLeft() + width / 2.0,
                       body->GetTop() + noteTop + m_note->GetHeight() / 2);
        m_note->Invalidate();
    }
    body->Invalidate();
}

void CSafeBoxDlg::CreateButtons() {
    CanvasEntity* body = GetClientCanvas();
    if (!body) return;
    const double middle = body->GetX(), y = body->GetBottom() - 22;
    AddButton("保险箱按钮", "划拨到游戏", CMD_SAFEBOX_OPEN_TAKE, middle - 110, y);
    AddButton("保险箱按钮", "存入保险箱", CMD_SAFEBOX_OPEN_SAVE, middle, y);
    AddButton("系统通知框_按钮", "关闭", CMD_SAFEBOX_CLOSE, middle + 100, y);
    AddCloseButton(CMD_SAFEBOX_CLOSE);
}

// The pointer is taken by reference, so the new dialog is stored in the owner's member and reused
// on later openings. The game title is read only on that first opening; centring, showing and
// focus happen every time.
template <class Dialog>
static void OpenAmountDialog(CSafeBoxFrame* owner, Dialog*& dialog, double z) {
    if (!dialog) {
        CGameApp* app = GetGameApp();
        dialog = new Dialog;
        owner->AddObject(dialog);
        dialog->Create(app ? app->GetGameTitle() : std::string());
        dialog->SetZ(z);
        dialog->SetDraggable(true);
    }
    dialog->MoveTo(owner->GetViewWidth() / 2, owner->GetViewHeight() / 2);
    dialog->Show();
    if (CSkinComboBox* box = dialog->GetAmountBox()) box->SetFocus();
    dialog->Invalidate();
}

void CSafeBoxDlg::OpenSaveDialog() {
    OpenAmountDialog(this, m_save, kSaveZ);
}

void CSafeBoxDlg::OpenTakeDialog() {
    OpenAmountDialog(this, m_take, kTakeZ);
}

void CSafeBoxDlg::QueryBalance() {
    CGameApp* app = GetGameApp();
    CGameServerClient* client = app ? app->GetGameClient() : nullptr;
    std::string text;
    uint8_t reply[kQueryReplySize] = {};
    int32_t balance = 0;
    // The tests run in order and stop at the first failure, so a missing client sends no request.
    // After a failure the old balance stays on display.
    if (!client || !client->SafeBoxQuery(text, reply) ||
        !ReadSafeBoxBalance(reply, sizeof reply, &balance)) {
        Notice("保险箱打开失败。");
        return;
    }
    if (balance == m_balance) return;
    SetBalance(balance);
    DrawBody();
}

void CSafeBoxDlg::RecenterChildren() {
    // The casts give both pointers one type for the list. Hidden dialogs can be skipped because
    // OpenAmountDialog centres them again when it shows them.
    for (DialogFrame* dialog :
         {static_cast<DialogFrame*>(m_save), static_cast<DialogFrame*>(m_take)})
        if (dialog && dialog->IsVisible()) CentreInView(dialog);
}

void CSafeBoxDlg::OpenPayPage() {
    CGameApp* app = GetGameApp();
    if (!app) return;
    const std::string url = app->GetPayUrl();
    if (!url.empty()) app->AskHallOpenUrl(url, 1);
}

int CSafeBoxDlg::OnEvent(EventRecord* event) {
    if (IsOwnCommand(event)) {
        switch (event->code) {
            case CMD_SAFEBOX_OPEN_TAKE:
                OpenTakeDialog();
                break;
            case CMD_SAFEBOX_OPEN_SAVE:
                OpenSaveDialog();
                break;
            case CMD_SAFEBOX_CLOSE:
                Close();
                break;
            case CMD_SAFEBOX_REQUERY:
                QueryBalance();
                break;
            case EVT_CLICK:
                if (event->param1 == kAdvertClick) OpenPayPage();
                break;
            default:
                break;
        }
    }
    // Handled commands go on to the frame as well, so a case here adds to the base handling and
    // does not replace it.
    return CSafeBoxFrame::OnEvent(event);
}

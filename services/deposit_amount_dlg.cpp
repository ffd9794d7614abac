// The save and take dialogs' shared body, amount box, recent amounts and closing notice.
#include "services/deposit_amount_dlg.h"

#include "engine/canvas_entity.h"
#include "framework/game_app.h"
#include "framework/game_server_client.h"
#include "services/safe_box_dlg.h"
#include "side_panel/skin_combo_box.h"

namespace {

// Holds what the save and take dialogs have in common: an amount box, a list of recent amounts and
// access to the request client. Build runs the subclass's text, amount box and button steps in a
// fixed order, with PlaceAmountBox and DrawTitleAndLine as shared helpers for them. m_recent is
// made by Build and feeds the box, which is filled once when it is placed and added to by
// AddRecent.
constexpr int kBoxWidth = 100;
constexpr int kBoxChars = 8;
constexpr uint32_t kLineColor = 0x64A08C;

}  // namespace

int CDepositAmountDlg::Build(const char* name, const std::string& gameTitle, const char* title,
                             const char* recentKey) {
    SetName(name);
    m_gameTitle = gameTitle;
    CGameApp* app = GetGameApp();
    // Made before CreateAmountBox runs, because PlaceAmountBox fills the box from it.
    m_recent =
        std::make_unique<CRecentAmounts>(app ? app->GetGameIniPath() : std::string(), recentKey);
    if (!CreateFrame(kWidth, kHeight, title)) return 0;
    BuildContent();
    DrawTexts();
    CreateAmountBox();
    CreateButtons();
    return 1;
}

void CDepositAmountDlg::BuildContent() {
    CSafeBoxFrame::BuildContent(-30);
}

void CDepositAmountDlg::DrawTitleAndLine(CanvasEntity* body, int titleX, int titleY) {
    const int w = body->GetCanvasWidth(), h = body->GetCanvasHeight();
    body->SetFont(20, 800, "宋体");
    body->DrawTextAt(titleX, titleY, m_gameTitle.c_str());
    body->SetPen(kLineColor, 1.0);
    // Integer arithmetic: a canvas 190 high gives 126 + 15 = 141.
    const int y = h * 2 / 3 + 15;
    body->DrawLine(0, y, w - 1, y);
    body->SetPen(0x000000, 1.0);
    body->Invalidate();
}

void CDepositAmountDlg::PlaceAmountBox(double x, double y) {
    CanvasEntity* body = GetClientCanvas();
    // A second call is ignored, so the box and its list are not made twice.
    if (!body || m_box) return;
    m_box = new CSkinComboBox;
    AddObject(m_box);
    m_box->SetWidth(kBoxWidth);
    m_box->SetMaxLength(kBoxChars);
    m_box->MoveTo(body->GetLeft() + x, body->GetTop() + y);
    AddPart(m_box);
    LoadRecent();
    FillRecent();
}

void CDepositAmountDlg::LoadRecent() {
    if (m_recent) m_recent->LoadRecent();
}

void CDepositAmountDlg::FillRecent() {
    if (!m_recent || !m_box) return;
    m_recent->FillRecent([this](const std::string& text) { m_box->AddItem(text.c_str()); });
}

void CDepositAmountDlg::AddRecent(int32_t amount) {
    if (!m_recent) return;
    m_recent->AddRecent(amount, [this](const std::string& text) {
        if (m_box) m_box->AddItem(text.c_str());
    });
}

// A zero or negative amount, or a missing box, shows the notice and gives 0, so a caller can take
// 0 as nothing to send.
int32_t CDepositAmountDlg::TakeAmount() {
    const int32_t amount = m_box ? AmountOf(m_box->GetText()) : 0;
    if (amount > 0) return amount;
    Notice("请输入银子数额。");
    return 0;
}

CGameServerClient* CDepositAmountDlg::Client() {
    CGameApp* app = GetGameApp();
    return app ? app->GetGameClient() : nullptr;
}

int CDepositAmountDlg::OnEvent(EventRecord* event) {
    // The event still goes on to the frame after the safe box was told to close.
    if (IsOwnCommand(event) && event->code == CMD_DEPOSIT_CLOSE_SAFEBOX)
        SendToNamed("SafeBoxDlg", CMD_SAFEBOX_CLOSE);
    return CSafeBoxFrame::OnEvent(event);
}

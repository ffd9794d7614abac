// The quick-amount settings: the hint, six rows of label, box and unit, and saving them.
#include "services/set_deposit_dlg.h"

#include <string>

#include "engine/canvas_entity.h"
#include "framework/common_utils.h"
#include "framework/game_app.h"
#include "platform/ini.h"
#include "side_panel/input_box.h"

namespace {

// Create makes the frame, then the hint, the rows and the buttons; DrawHint clears the client
// canvas that also carries the row labels, so it has to run before CreateInputs. SetAmounts fills
// the member array and the boxes that exist, so the boxes show its values only when it runs after
// Create. OnConfirm goes the other way, from the boxes into the array and the user's data file,
// and then closes the dialog.
constexpr uint32_t kLineColor = 0x64A08C;
constexpr int kBoxWidth = 90;
constexpr int kBoxChars = 8;

}  // namespace

int CSetDepositDlg::Create() {
    SetName("SetDepositDlg");
    if (!CreateFrame(kWidth, kHeight, "快速设银")) return 0;
    BuildContent();
    DrawHint();
    CreateInputs();
    CreateButtons();
    return 1;
}

void CSetDepositDlg::BuildContent() {
    CSafeBoxFrame::BuildContent(-30);
}

void CSetDepositDlg::DrawHint() {
    CanvasEntity* body = GetClientCanvas();
    if (!body) return;
    const int w = body->GetCanvasWidth(), h = body->GetCanvasHeight();
    body->Clear();
    body->SetPen(0x000000, 1.0);
    body->SetFont(12, 400, "宋体");
    body->DrawTextAt(0, 0, "你可以直接把游戏当前银子设置为下面六个设定值中的一个。");
    body->SetPen(kLineColor, 1.0);
    // Five sixths down plus 5: on a canvas 200 high, 1000 / 6 gives 166, so the line lies at 171.
    const int y = h * 5 / 6 + 5;
    body->DrawLine(0, y, w - 1, y);
    body->Invalidate();
}

void CSetDepositDlg::CreateInputs() {
    CanvasEntity* body = GetClientCanvas();
    // A first box that is already set means the rows exist; building them again would overwrite
    // the pointers to boxes that are still attached.
    if (!body || m_inputs[0]) return;
    body->SetPen(0x000000, 1.0);
    body->SetFont(12, 400, "宋体");
    for (int i = 0; i < kAmounts; ++i) {
        // The rows start at 40, 65, 90, 115, 140 and 165. Texts use canvas coordinates, while a
        // box needs the canvas position added.
        const int y = 40 + 25 * i;
        body->DrawTextAt(40, y, FormatText("%d.", i + 1).c_str());
        body->DrawTextAt(165, y, "两");
        auto* box = new CInputBox;
        AddObject(box);
        box->SetWidth(kBoxWidth);
        box->SetMaxLength(kBoxChars);
        box->MoveTo(body->GetLeft() + 110, body->GetTop() + y + 7);
        AddPart(box);
        m_inputs[i] = box;
    }
    body->Invalidate();
}

void CSetDepositDlg::CreateButtons() {
    CreateOkCancel(CMD_SET_DEPOSIT_OK, CMD_SET_DEPOSIT_CANCEL);
}

void CSetDepositDlg::SetAmounts(const int32_t (&amounts)[kAmounts]) {
    for (int i = 0; i < kAmounts; ++i) {
        m_amounts[i] = amounts[i];
        // Without a box the amount is still kept for GetAmount.
        if (!m_inputs[i]) continue;
        m_inputs[i]->Clear();
        m_inputs[i]->SetText(std::to_string(amounts[i]).c_str());
    }
}

void CSetDepositDlg::OnConfirm() {
    CGameApp* app = GetGameApp();
    const std::string file = app ? app->GetUserDataPath() : std::string();
    for (int i = 0; i < kAmounts; ++i) {
        // A row without a box counts as 0, and that 0 is also written to the file.
        m_amounts[i] = m_inputs[i] ? AmountOf(m_inputs[i]->GetText()) : 0;
        // Without a data path nothing is saved, but the array still takes the new amounts.
        if (!file.empty())
            plat::WritePrivateProfileString("FIXDEPOSIT", FormatText("Fix%d", i).c_str(),
                                            std::to_string(m_amounts[i]).c_str(), file.c_str());
    }
    Close();
}

int CSetDepositDlg::OnEvent(EventRecord* event) {
    if (IsOwnCommand(event)) {
        if (event->code == CMD_SET_DEPOSIT_OK)
            OnConfirm();
        else if (event->code == CMD_SET_DEPOSIT_CANCEL)
            Close();
    }
    return CSafeBoxFrame::OnEvent(event);
}

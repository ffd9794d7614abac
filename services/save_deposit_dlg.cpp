// The deposit dialog: its texts, the question and the deposit request.
#include "services/save_deposit_dlg.h"

#include "engine/canvas_entity.h"
#include "framework/common_utils.h"
#include "framework/game_server_client.h"
#include "framework/request_codes.h"
#include "services/safe_box_dlg.h"
#include "side_panel/skin_combo_box.h"

// Takes an amount, has it confirmed and moves it from the game into the safe box. OnConfirm stores
// the amount in m_amount, asks the question and hides the dialog; the question's OK returns as
// CMD_SAVE_DEPOSIT_RUN, and only then does Deposit send the request. After a success the safe-box
// dialog is told to query its balance again.
int CSaveDepositDlg::Create(const std::string& gameTitle) {
    return Build("SaveDepositDlg", gameTitle, "存入保险箱", "Save");
}

void CSaveDepositDlg::DrawTexts() {
    CanvasEntity* body = GetClientCanvas();
    if (!body) return;
    const int h = body->GetCanvasHeight();
    body->Clear();
    body->SetPen(0x000000, 1.0);
    body->SetFont(12, 400, "宋体");
    body->DrawTextAt(0, h / 7, "从");
    // CreateAmountBox repeats this formula plus 6, so change both together. For a height of 160
    // the text is at 69 and the box at 75.
    body->DrawTextAt(0, int(0.4 * h + 5), "划出");
    body->DrawTextAt(135, int(0.4 * h + 5), "两存入保险箱");
    DrawTitleAndLine(body, 25, h / 7 - 6);
}

void CSaveDepositDlg::CreateAmountBox() {
    CanvasEntity* body = GetClientCanvas();
    // On the line of "划出" and "两存入保险箱", centred on the text's middle.
    if (body) PlaceAmountBox(80, int(0.4 * body->GetCanvasHeight() + 5) + 6);
}

void CSaveDepositDlg::CreateButtons() {
    CreateOkCancel(CMD_SAVE_DEPOSIT_OK, CMD_SAVE_DEPOSIT_CANCEL);
}

void CSaveDepositDlg::OnConfirm() {
    const int32_t amount = TakeAmount();
    // Without a positive amount nothing is asked and the dialog stays open.
    if (amount <= 0) return;
    m_amount = amount;
    Question(FormatText("确定要从【%s】划出【%d两】银子到保险箱?", GetGameTitle().c_str(), amount),
             CMD_SAVE_DEPOSIT_RUN);
    Close();
}

void CSaveDepositDlg::Deposit() {
    CGameServerClient* client = Client();
    if (!client || m_amount <= 0) return;
    std::string text;
    // The request may rewrite this local copy; m_amount keeps the confirmed figure for the recent
    // list.
    int32_t amount = m_amount, result = 0, done;
    {
        // The inner scope takes the wait text down before any notice appears.
        SafeBoxWaitText wait("正在存银子，请您稍候......");
        done = client->SafeBoxDeposit(text, amount, result);
    }
    if (done) {
        SendToNamed("SafeBoxDlg", CMD_SAFEBOX_REQUERY);
        AddRecent(m_amount);
        Notice("银子已经存入保险箱！", CMD_DEPOSIT_CLOSE_SAFEBOX);
        return;
    }
    Notice(text);
    if (result == ERR_GIFT_KEEP && GetAmountBox()) {
        // the request rewrote the amount to what may leave the game
        GetAmountBox()->Clear();
        GetAmountBox()->SetText(std::to_string(amount).c_str());
    }
}

int CSaveDepositDlg::OnEvent(EventRecord* event) {
    if (IsOwnCommand(event)) {
        switch (event->code) {
            case CMD_SAVE_DEPOSIT_OK:
                OnConfirm();
                break;
            case CMD_SAVE_DEPOSIT_CANCEL:
                Close();
                break;
            case CMD_SAVE_DEPOSIT_RUN:
                Deposit();
                break;
            default:
                break;
        }
    }
    // CMD_DEPOSIT_CLOSE_SAFEBOX, sent by the success notice, has no case above and is passed on to
    // the base here.
    return CDepositAmountDlg::OnEvent(event);
}

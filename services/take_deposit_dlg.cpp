// The take-out dialog: its texts, the challenge query, the keypad and the take-out request.
#include "services/take_deposit_dlg.h"

#include "engine/canvas_entity.h"
#include "framework/common_utils.h"
#include "framework/game_app.h"
#include "framework/game_server_client.h"
#include "framework/request_codes.h"
#include "platform/record_io.h"
#include "services/num_key_pad_dlg.h"
#include "services/safe_box_dlg.h"
#include "side_panel/input_bar.h"

namespace {

// Taking out runs in two steps with the keypad between them. OnConfirm stores the amount in
// m_amount, fetches the challenge, opens the keypad and closes the dialog; the keypad's command
// later reaches OnEvent, and Withdraw sends the stored amount with the keypad's value. So m_amount
// has to outlast Close. Both server requests show a wait text while they run and report a failure
// through Notice.
constexpr size_t kChallengeReplySize = 24;

CInputBar* InputBar(EngineObject* from) {
    return dynamic_cast<CInputBar*>(from->FindObject("InputBar"));
}

}  // namespace

bool ReadSafeBoxChallenge(const uint8_t* reply, size_t length, int32_t* challenge) {
    return plat::ByteCursor(reply, length).ReadI32At(4, *challenge);
}

int QuerySafeBoxChallenge(std::string& text, int32_t* challenge, int32_t* result) {
    *result = 0;
    CGameApp* app = GetGameApp();
    CGameServerClient* client = app ? app->GetGameClient() : nullptr;
    if (!client) return 0;
    uint8_t reply[kChallengeReplySize] = {};
    // The user id goes into the first word of the same buffer that is read for the challenge
    // afterwards; the challenge is the word behind it.
    plat::SetLeI32(reply, app->GetUserID());
    int done;
    {
        // The inner block ends the wait text's life as soon as the request returns, before the
        // result is looked at.
        SafeBoxWaitText wait("正在查询保护密码，请稍等......");
        done = client->SafeBoxQuery2(text, reply, *result);
    }
    return done && ReadSafeBoxChallenge(reply, sizeof reply, challenge) ? 1 : 0;
}

int CTakeDepositDlg::Create(const std::string& gameTitle) {
    return Build("TakeDepositDlg", gameTitle, "划拨到游戏", "Take");
}

void CTakeDepositDlg::DrawTexts() {
    CanvasEntity* body = GetClientCanvas();
    if (!body) return;
    const int w = body->GetCanvasWidth(), h = body->GetCanvasHeight();
    body->Clear();
    body->SetPen(0x000000, 1.0);
    body->SetFont(12, 400, "宋体");
    body->DrawTextAt(0, h / 7, "从保险箱中取出");
    body->DrawTextAt(w - 26, h / 7, "两");
    // With a canvas 140 high, the first text row lies at 20, this one at 61, and the title and
    // line are placed from 55.
    body->DrawTextAt(0, int(0.4 * h + 5), "到");
    DrawTitleAndLine(body, 30, int(0.4 * h - 1));
}

void CTakeDepositDlg::CreateAmountBox() {
    CanvasEntity* body = GetClientCanvas();
    // On the line of "从保险箱中取出" and "两", centred on the text's middle.
    if (body) PlaceAmountBox(145, body->GetCanvasHeight() / 7 + 6);
}

void CTakeDepositDlg::CreateButtons() {
    CreateOkCancel(CMD_TAKE_DEPOSIT_OK, CMD_TAKE_DEPOSIT_CANCEL);
}

void CTakeDepositDlg::OnConfirm() {
    const int32_t amount = TakeAmount();
    // Without a positive amount nothing is asked and the dialog stays open.
    if (amount <= 0) return;
    m_amount = amount;
    std::string text;
    int32_t challenge = 0, result = 0;
    if (QuerySafeBoxChallenge(text, &challenge, &result)) {
        if (CInputBar* bar = InputBar(this)) bar->ShowKeypad(1, challenge, KEYPAD_TO_TAKE_DIALOG);
        Close();
        return;
    }
    // Only a user without a password takes out without the keypad: any other failure (a lost
    // connection, a time-out) would count as a wrong answer towards the lock-out.
    if (result == ERR_NO_PROTECT_PASSWORD) {
        // No keypad is involved here, so the checksum is 0 and the request goes out before the
        // dialog closes.
        WithdrawWith(0);
        Close();
        return;
    }
    Notice(text);
}

void CTakeDepositDlg::Withdraw() {
    CInputBar* bar = InputBar(this);
    WithdrawWith(bar ? bar->GetKeypadValue() : 0);
}

void CTakeDepositDlg::WithdrawWith(int32_t checksum) {
    CGameServerClient* client = Client();
    // Guards against a take-out command that arrives before any amount was confirmed.
    if (!client || m_amount <= 0) return;
    std::string text;
    int done;
    {
        SafeBoxWaitText wait("正在取银子，请您稍等......");
        done = client->SafeBoxWithdraw(text, m_amount, checksum);
    }
    // A refused request leaves the recent amounts and the safe box display as they are.
    if (!done) {
        Notice(text);
        return;
    }
    AddRecent(m_amount);
    // The safe box dialog is addressed by name, so this dialog holds no pointer to it.
    SendToNamed("SafeBoxDlg", CMD_SAFEBOX_REQUERY);
    Notice(FormatText("银子已经成功划入 %s", GetGameTitle().c_str()), CMD_DEPOSIT_CLOSE_SAFEBOX);
}

int CTakeDepositDlg::OnEvent(EventRecord* event) {
    if (IsOwnCommand(event)) {
        switch (event->code) {
            case CMD_TAKE_DEPOSIT_OK:
                OnConfirm();
                break;
            case CMD_TAKE_DEPOSIT_CANCEL:
                Close();
                break;
            case CMD_TAKE_DEPOSIT_WITHDRAW:
                Withdraw();
                break;
            default:
                break;
        }
    }
    return CDepositAmountDlg::OnEvent(event);
}

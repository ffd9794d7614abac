// The automatic take-out keypad's confirm.
#include "services/auto_take_key_pad_dlg.h"

#include "engine/engine_object.h"
#include "framework/game_app.h"
#include "game/qsjp_table_commands.h"

// Confirms only once TakeChecksum succeeds: sends CMD_SAFEBOX_PASSWORD with m_amount to the game
// view, if there is one, and closes the keypad either way.
void CAutoTakeKeyPadDlg::OnConfirm() {
    if (!TakeChecksum()) return;
    CGameApp* app = GetGameApp();
    if (EngineObject* view = app ? app->GetGameView() : nullptr) {
        EventRecord event;
        MakeEventRecord(&event, view->GetId(), CMD_SAFEBOX_PASSWORD, m_amount, 0);
        SendEvent(&event);
    }
    Close();
}

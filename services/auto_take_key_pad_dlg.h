// The table view's keypad for the automatic take-out: the protection-password keypad whose
// confirm sends the view's CMD_SAFEBOX_PASSWORD (80000162) with the amount to take to the game's
// table view, which then withdraws it with GetChecksum().
//
//     pad->Create(challenge);            // once, by the view
//     pad->SetAmount(amount); pad->SetChallenge(challenge); pad->ClearPassword(); pad->Show();
#pragma once
#include "services/num_key_pad_dlg.h"

class CAutoTakeKeyPadDlg : public CNumKeyPadDlg {
public:
    void OnConfirm() override;

    void SetAmount(int32_t amount) { m_amount = amount; }
    int32_t GetAmount() const { return m_amount; }

private:
    int32_t m_amount = 0;
};

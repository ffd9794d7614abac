// The deposit dialog "SaveDepositDlg": an amount moved from the game into the safe box. OK asks
// first; the question's OK runs the deposit request; a success re-queries the safe box, keeps
// the amount among the recent ones ([DEPOSIT] Save) and offers to close the safe box.
#pragma once
#include "services/deposit_amount_dlg.h"

enum : int32_t {
    CMD_SAVE_DEPOSIT_OK = 80000007,
    CMD_SAVE_DEPOSIT_CANCEL = 80000008,
    CMD_SAVE_DEPOSIT_RUN = 80000009,
};

class CSaveDepositDlg : public CDepositAmountDlg {
public:
    int Create(const std::string& gameTitle) override;
    void DrawTexts() override;
    void CreateAmountBox() override;
    void CreateButtons() override;
    void OnConfirm() override;
    virtual void Deposit();

    int OnEvent(EventRecord* event) override;
};

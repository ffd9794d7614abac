// The take-out dialog "TakeDepositDlg": an amount moved from the safe box into the game. OK asks
// the server for the protection-password challenge and opens the input bar's keypad; the
// keypad's confirm (80000012) runs the take-out with its checksum. A user without a password
// (60000) takes out at once with 0; any other failure of the challenge shows its text and
// sends nothing. A success keeps the amount among the recent ones ([DEPOSIT] Take).
#pragma once
#include "services/deposit_amount_dlg.h"

enum : int32_t {
    CMD_TAKE_DEPOSIT_OK = 80000010,
    CMD_TAKE_DEPOSIT_CANCEL = 80000011,
};  // and the keypad's confirm, CMD_TAKE_DEPOSIT_WITHDRAW

class CTakeDepositDlg : public CDepositAmountDlg {
public:
    int Create(const std::string& gameTitle) override;
    void DrawTexts() override;
    void CreateAmountBox() override;
    void CreateButtons() override;
    void OnConfirm() override;
    // The take-out of the confirmed amount with the keypad's checksum.
    virtual void Withdraw();

    int OnEvent(EventRecord* event) override;

private:
    void WithdrawWith(int32_t checksum);
};

// The challenge of a 200043 reply (its second word); false when the reply is too short.
bool ReadSafeBoxChallenge(const uint8_t* reply, size_t length, int32_t* challenge);
// Asks for the protection-password challenge of the own user: 1 with it, else 0 with the text
// and the result (0 when nothing was answered). Brackets the request with its wait text.
int QuerySafeBoxChallenge(std::string& text, int32_t* challenge, int32_t* result);

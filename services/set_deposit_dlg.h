// The quick-amount settings "SetDepositDlg": six input boxes holding the amounts of the input
// bar's quick silver menu; OK writes them as Fix0..Fix5 into [FIXDEPOSIT] of the user's data
// file (a box that holds no number writes "0").
#pragma once
#include <cstdint>

#include "services/safe_box_frame.h"

class CInputBox;

enum : int32_t {
    CMD_SET_DEPOSIT_OK = 80000019,
    CMD_SET_DEPOSIT_CANCEL = 80000020,
};

class CSetDepositDlg : public CSafeBoxFrame {
public:
    static constexpr int kWidth = 260;
    static constexpr int kHeight = 270;
    static constexpr int kAmounts = 6;

    virtual int Create();
    virtual void BuildContent();
    virtual void DrawHint();
    virtual void CreateInputs();
    virtual void CreateButtons();
    virtual void OnConfirm();

    int OnEvent(EventRecord* event) override;

    void SetAmounts(const int32_t (&amounts)[kAmounts]);
    int32_t GetAmount(int index) const { return m_amounts[index]; }
    CInputBox* GetInput(int index) const { return m_inputs[index]; }

private:
    int32_t m_amounts[kAmounts] = {};
    CInputBox* m_inputs[kAmounts] = {};
};

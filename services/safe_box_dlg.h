// The safe-box dialog "SafeBoxDlg": the balance the server last reported, the advert that opens
// the payment page, and the buttons that open the take-out and deposit dialogs (each made on
// first use and kept). The input bar owns it and opens it after a balance query.
//
//     auto* box = new CSafeBoxDlg;
//     AddObject(box);
//     box->Create(balance);       // z, dragging, centring and showing are the caller's
//     ... box->QueryBalance();    // after a transfer (command 80000005)
#pragma once
#include <cstdint>

#include "services/safe_box_frame.h"

class CSaveDepositDlg;
class CTakeDepositDlg;

enum : int32_t {
    CMD_SAFEBOX_OPEN_TAKE = 80000002,
    CMD_SAFEBOX_OPEN_SAVE = 80000003,
    CMD_SAFEBOX_CLOSE = 80000004,
    CMD_SAFEBOX_REQUERY = 80000005,
};

class CSafeBoxDlg : public CSafeBoxFrame {
public:
    static constexpr int kWidth = 366;
    static constexpr int kHeight = 235;

    virtual int Create(int32_t balance);
    virtual void BuildContent();
    virtual void DrawBody();
    virtual void CreateButtons();
    virtual void OpenSaveDialog();
    virtual void OpenTakeDialog();

    int OnEvent(EventRecord* event) override;

    // A negative value is not stored; answers the value.
    int32_t SetBalance(int32_t value);
    int32_t GetBalance() const { return m_balance; }
    // Asks the server again; a changed balance redraws the body, a failure shows a notice.
    void QueryBalance();
    // The visible amount dialogs go back to the middle of the view.
    void RecenterChildren();

    CSaveDepositDlg* GetSaveDialog() const { return m_save; }
    CTakeDepositDlg* GetTakeDialog() const { return m_take; }
    CanvasEntity* GetAdvert() const { return m_advert; }

private:
    void OpenPayPage();

    int32_t m_balance = 0;
    CSaveDepositDlg* m_save = nullptr;
    CTakeDepositDlg* m_take = nullptr;
    CanvasEntity* m_advert = nullptr;
    CanvasEntity* m_note = nullptr;
};

// The balance of a 200040 reply (its second word); false when the reply is too short.
bool ReadSafeBoxBalance(const uint8_t* reply, size_t length, int32_t* balance);

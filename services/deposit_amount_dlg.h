// What the save and take dialogs share: the game title, the amount box (a combo box whose
// drop-down lists the recent amounts of its [DEPOSIT] key), the amount of the last confirm,
// and the OK of a success notice (80000006), which closes the safe box.
//
//     class CSaveDepositDlg : public CDepositAmountDlg { ... };
//     Build("SaveDepositDlg", title, "存入保险箱", "Save");   // from Create(title)
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "services/recent_amounts.h"
#include "services/safe_box_frame.h"

class CSkinComboBox;
class CGameServerClient;

enum : int32_t {
    CMD_DEPOSIT_CLOSE_SAFEBOX = 80000006,
};

class CDepositAmountDlg : public CSafeBoxFrame {
public:
    static constexpr int kWidth = 260;
    static constexpr int kHeight = 190;

    virtual int Create(const std::string& gameTitle) = 0;
    virtual void BuildContent();
    virtual void DrawTexts() = 0;
    virtual void CreateAmountBox() = 0;
    virtual void CreateButtons() = 0;
    virtual void OnConfirm() = 0;

    int OnEvent(EventRecord* event) override;

    void LoadRecent();
    void FillRecent();
    void AddRecent(int32_t amount);

    CSkinComboBox* GetAmountBox() const { return m_box; }
    int32_t GetAmount() const { return m_amount; }
    const std::string& GetGameTitle() const { return m_gameTitle; }
    const CRecentAmounts* GetRecent() const { return m_recent.get(); }

protected:
    // Name, title, frame and body in the order every amount dialog is built.
    int Build(const char* name, const std::string& gameTitle, const char* title,
              const char* recentKey);
    // The combo box centred at (x, y) of the body canvas, then the recent amounts.
    void PlaceAmountBox(double x, double y);
    // The game title in 宋体 20 bold, the line in 0x64A08C at 2/3 of the height plus 15.
    void DrawTitleAndLine(CanvasEntity* body, int titleX, int titleY);
    // The amount in the box when it is positive; otherwise the notice, and 0.
    int32_t TakeAmount();
    // The request client of the application, null without one.
    static CGameServerClient* Client();

    int32_t m_amount = 0;

private:
    std::string m_gameTitle;
    CSkinComboBox* m_box = nullptr;
    std::unique_ptr<CRecentAmounts> m_recent;
};

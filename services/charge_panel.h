// The charge panel of the table view ("plCharge"): eight amounts of money to pick from, what the
// picked amount buys (the platform's coin, or silver when the coin is exchanged at once), and
// two ways to pay: a QR-code page in the QR charge dialog, or the charge site through the hall.
//
// The pages' hosts are settings of the game settings file, [CHARGE] PayHost (help pages and the
// charge site) and HallPayHost (the QR page); all four addresses are plain http. A missing host
// opens nothing. The QR page's address is signed with the keys.ini constant.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/attachable_object.h"

class CanvasEntity;
class CChargeAmountItem;
class CheckButton;

enum : int32_t {
    CMD_CHARGE_WHAT_IS_COIN = 80000188,
    CMD_CHARGE_LINK_ENTER = 80000189,
    CMD_CHARGE_LINK_LEAVE = 80000190,
    CMD_CHARGE_LEARN_MORE = 80000191,
    CMD_CHARGE_EXCHANGE_BOX = 80000192,
    CMD_CHARGE_QR_PAY = 80000193,
    CMD_CHARGE_WEB_PAY = 80000194,
    CMD_CHARGE_CLOSE = 19840379,
};

// What each amount buys.
struct ChargeAmount {
    int money, coin, silver, bonusPercent;
};
inline constexpr int kChargeAmounts = 8;
extern const ChargeAmount kChargeAmountTable[kChargeAmounts];

// The four pages; an empty address when its host is not set.
struct ChargeEndpoints {
    std::string whatIsCoin, learnMore, webCharge, qrPay;
};
ChargeEndpoints ReadChargeEndpoints(const std::string& gameIniPath);

// The QR payment page's address for the money, signed over its fields and the constant.
std::string MakeQrPayUrl(const std::string& page, int userId, int money, int exchange,
                         int64_t unixTime, const std::string& constant);

// One text of the panel's body at (x, y) in `colour`; the link and check box places are where
// those objects' left top corners go.
struct ChargeText {
    int x, y;
    uint32_t colour;
    std::string text;
};
struct ChargeTextLayout {
    std::vector<ChargeText> texts;
    int whatIsCoinX = 0, whatIsCoinY = 0;
    int checkBoxX = 0, checkBoxY = 0;
    int learnMoreX = 0, learnMoreY = 0;
};
inline constexpr uint32_t kChargeLabelColour = 0x646464, kChargeHighlightColour = 0x64FF;
// The lines for the amount of that index with the exchange box on or off; checkBoxWidth moves
// the texts after the box.
ChargeTextLayout LayOutChargeTexts(int index, bool exchange, int checkBoxWidth);

class CChargePanel : public AttachableObject {
public:
    CChargePanel() = default;

    int OnCreate() override;
    int OnEvent(EventRecord* event) override;
    virtual void CreateButtons();
    virtual void DrawTexts();
    // The centre of item `index` relative to the body's left and top.
    virtual void GetItemPosition(int index, int* x, int* y);

    int GetSelected() const { return m_selected; }
    CChargeAmountItem* GetItem(int i) const {
        return i >= 0 && i < kChargeAmounts ? m_items[i] : nullptr;
    }
    CheckButton* GetExchangeBox() const { return m_exchange; }
    EntityBase* GetWhatIsCoinLink() const { return m_whatIsCoin; }
    EntityBase* GetLearnMoreLink() const { return m_learnMore; }
    CanvasEntity* GetBodyCanvas() const { return m_body; }
    const ChargeTextLayout& GetTextLayout() const { return m_layout; }
    void SetEndpoints(const ChargeEndpoints& endpoints) { m_endpoints = endpoints; }
    const ChargeEndpoints& GetEndpoints() const { return m_endpoints; }

protected:
    // A help or charge page: the browser in offline mode, else the hall.
    void OpenPage(const std::string& url);
    virtual void OpenUrlInBrowser(const std::string& url);
    virtual void AskHallToOpen(const std::string& url);
    // The QR payment page in the application's QR charge dialog.
    virtual void OpenQrDialog(const std::string& url);

private:
    void Select(int index);
    void PayByQrCode();
    CanvasEntity* MakeLink(const char* text, int32_t press);
    bool HasSelection() const;

    CanvasEntity* m_body = nullptr;
    CChargeAmountItem* m_items[kChargeAmounts] = {};
    int m_selected = 0;
    EntityBase* m_whatIsCoin = nullptr;
    EntityBase* m_learnMore = nullptr;
    CheckButton* m_exchange = nullptr;
    ChargeEndpoints m_endpoints;
    ChargeTextLayout m_layout;
};

// The charge panel: its body, amounts, links, exchange box and buttons, the texts of the picked
// amount, page opening and the signed QR payment address.
#include "services/charge_panel.h"

#include <cinttypes>

#include "engine/canvas_entity.h"
#include "engine/picture_record.h"
#include "engine_ui/check_button.h"
#include "engine_ui/control_cursor.h"
#include "engine_ui/picture_button.h"
#include "framework/common_utils.h"
#include "framework/game_app.h"
#include "game/qsjp_app.h"
#include "net/ozt_log.h"
#include "platform/clock.h"
#include "platform/ini.h"
#include "services/charge_amount_item.h"
#include "services/panel_parts.h"
#include "services/web_charge_dlg.h"

// Builds a panel where one of eight amounts is picked, shows what it buys and opens pages to pay
// for it. OnCreate makes the body and attaches items, links, exchange box and buttons to it; they
// report back through OnEvent as command codes. Picking an amount or toggling the box ends in
// DrawTexts, which lays the lines out again and moves the links and box into them. Web pages go
// through OpenPage to the browser or the hall, while the QR payment builds a signed address and
// opens the application's web dialog.
const ChargeAmount kChargeAmountTable[kChargeAmounts] = {
    {10, 1000, 100000, 0},     {20, 2000, 220000, 10},       {50, 5000, 555000, 11},
    {100, 10000, 1150000, 15}, {200, 20000, 2300000, 15},    {300, 30000, 3450000, 15},
    {500, 50000, 5800000, 16}, {1000, 100000, 11700000, 17},
};

namespace {

constexpr char kBodyPicture[] = "plCharge";
constexpr double kPanelZ = 100000;
constexpr int kLinkWidth = 81, kLinkHeight = 17;
constexpr uint32_t kLinkColour = 0xFF0000, kTitleColour = 0x323232;
// Each byte of a text moves what follows by this much.
constexpr int kByteWidth = 7;

// An empty host gives an empty address, which OpenPage and PayByQrCode take as not set.
std::string PageAt(const std::string& host, const char* path) {
    return host.empty() ? std::string() : "http://" + host + path;
}

}  // namespace

ChargeEndpoints ReadChargeEndpoints(const std::string& gameIniPath) {
    auto host = [&](const char* key) {
        std::string value = plat::GetPrivateProfileString("CHARGE", key, "", gameIniPath);
        return TrimSpaces(value);
    };
    const std::string pay = host("PayHost"), hallPay = host("HallPayHost");
    return {PageAt(pay, "/help/detail.html?id=40300&type=5"),
            PageAt(pay, "/help/detail.html?id=40809&type=5"), PageAt(pay, "/game/?cm=19"),
            PageAt(hallPay, "/Game/AliPayOrcodePay.aspx")};
}

// The signature is the MD5 of the field names and values run together in alphabetical order, with
// the constant at the end; money 50, time 1000 and user 7 give money50unix_time1000user_id7 before
// it. The query lists the same fields in another order, and the constant goes into the digest
// only. A field added to one text must be added to the other.
std::string MakeQrPayUrl(const std::string& page, int userId, int money, int exchange,
                         int64_t unixTime, const std::string& constant) {
    const std::string source =
        FormatText("exchange%dgame_id%dmoney%dunix_time%" PRId64 "user_id%d%s", exchange,
                   kChargeGameId, money, unixTime, userId, constant.c_str());
    return page +
           FormatText("?game_id=%d&user_id=%d&money=%d&exchange=%d&unix_time=%" PRId64 "&sign=%s",
                      kChargeGameId, userId, money, exchange, unixTime, Md5Hex(source).c_str());
}

ChargeTextLayout LayOutChargeTexts(int index, bool exchange, int checkBoxWidth) {
    ChargeTextLayout out;
    // Outside the table the layout stays empty, with no texts and all places at 0.
    if (index < 0 || index >= kChargeAmounts) return out;
    const ChargeAmount& a = kChargeAmountTable[index];
    int x = 0;
    // Each text starts where the one before it ended.
    auto put = [&](int y, uint32_t colour, const std::string& text) {
        out.texts.push_back({x, y, colour, text});
        // The advance counts bytes, not characters: a coin text of 1000 has 4 bytes and moves x by
        // 28.
        x += kByteWidth * int(text.size());
    };
    x = 22;
    put(187, kChargeLabelColour, "获得通宝：");
    // The highlight marks what the buyer receives: the coin with the box off, the silver further
    // down with it on.
    put(187, exchange ? kChargeLabelColour : kChargeHighlightColour, FormatText("%d", a.coin));
    out.whatIsCoinX = x, out.whatIsCoinY = 187;

    x = 22;
    put(217, kChargeLabelColour, "通宝兑换为：");
    out.checkBoxX = x, out.checkBoxY = 217;
    x += checkBoxWidth;
    put(217, kChargeLabelColour, "银子");
    // An amount without a bonus gets four spaces, which still move the link after them by 28.
    put(217, kChargeLabelColour,
        a.bonusPercent ? FormatText("（赠送%d%%）", a.bonusPercent) : std::string("    "));
    out.learnMoreX = x, out.learnMoreY = 217;

    x = 22;
    put(247, kChargeLabelColour, "兑换获得银子：");
    // The table keeps silver at 100 times the coin plus the bonus: 5000 coins with 11 percent give
    // 555000.
    put(247, exchange ? kChargeHighlightColour : kChargeLabelColour, FormatText("%d", a.silver));
    put(247, kChargeLabelColour, "（注：银子将充值至保险箱）");
    return out;
}

int CChargePanel::OnCreate() {
    // Endpoints set before creation are replaced here when there is an application; to use others,
    // call SetEndpoints afterwards.
    if (const CGameApp* app = GetGameApp())
        m_endpoints = ReadChargeEndpoints(app->GetGameIniPath());
    m_body = MakePanelBody(this, kBodyPicture, 520, 340, kPanelZ);
    if (!m_body) return 1;
    const int left = int(m_body->GetLeft()), top = int(m_body->GetTop());

    char name[32];
    for (int i = 0; i < kChargeAmounts; ++i) {
        std::snprintf(name, sizeof name, "bitPayMoney%d", i);
        PictureView v;
        GetRes(&v, name, 0);
        auto* item = new CChargeAmountItem(i, kChargeAmountTable[i].money, GetId());
        // Set before AddObject, because the item's OnCreate shows the frame of the state it has at
        // that moment.
        if (i == m_selected) item->SetItemState(CChargeAmountItem::kSelected);
        item->SetPicture(&v, true);
        AddObject(item);
        item->Enable(true);
        int x = 0, y = 0;
        GetItemPosition(i, &x, &y);
        item->MoveTo(left + x, top + y);
        item->SetZ(kPanelZ + 0.1);
        m_body->AddChild(item, LINK_PART);
        m_items[i] = item;
    }

    m_whatIsCoin = MakeLink("什么是通宝？", CMD_CHARGE_WHAT_IS_COIN);
    m_learnMore = MakeLink("了解更多>>", CMD_CHARGE_LEARN_MORE);

    PictureView box;
    GetRes(&box, "bitToSilver", 0);
    m_exchange = new CheckButton;
    AddObject(m_exchange);
    m_exchange->Create(&box, 1);
    // On and off send the same command, since DrawTexts asks the box itself for its state.
    EventRecord toggled{GetId(), CMD_CHARGE_EXCHANGE_BOX, 0, 0};
    m_exchange->SetOnMessage(&toggled);
    m_exchange->SetOffMessage(&toggled);
    m_exchange->SetZ(kPanelZ + 0.1);
    m_body->AddChild(m_exchange, LINK_PART);

    CreateButtons();
    // The texts come last because DrawTexts also places the links and the box, which must exist by
    // then.
    DrawTexts();
    return 1;
}

// The first picture's size stands for all items, four to a row. With a 100 by 40 picture, item 5
// is in column 1 of row 1, counted from 0: x is 120 + 50 + 59 = 229 and y is 50 + 20 + 90 = 160.
void CChargePanel::GetItemPosition(int index, int* x, int* y) {
    PictureView v;
    GetRes(&v, "bitPayMoney0", 0);
    const int w = v.width, h = v.height;
    if (x) *x = (w + 20) * (index % 4) + w / 2 + 59;
    if (y) *y = (h + 10) * (index / 4) + h / 2 + 90;
}

// Needs m_body, which OnCreate checks beforehand. Each link has its own press code, while entering
// and leaving use shared codes that just change the cursor.
CanvasEntity* CChargePanel::MakeLink(const char* text, int32_t press) {
    auto* link = CreateCanvas(kLinkWidth, kLinkHeight, 0xff00ff);
    if (!link) return nullptr;
    link->SetFont(13, 400, "宋体");
    link->SetPen(kLinkColour, 1.0);
    link->DrawTextAt(0, 0, text);
    link->Enable(true);
    link->BindEventTo(EVT_LBUTTONDOWN, GetId(), press, 0, 0);
    link->BindEventTo(EVT_MOUSEENTER, GetId(), CMD_CHARGE_LINK_ENTER, 0, 0);
    link->BindEventTo(EVT_MOUSELEAVE, GetId(), CMD_CHARGE_LINK_LEAVE, 0, 0);
    link->SetZ(kPanelZ + 0.1);
    m_body->AddChild(link, LINK_PART);
    return link;
}

void CChargePanel::CreateButtons() {
    if (!m_body) return;
    const int left = int(m_body->GetLeft()), top = int(m_body->GetTop());
    const int right = int(m_body->GetRight()), bottom = int(m_body->GetBottom());
    const struct {
        const char* picture;
        int32_t code;
        int x, y;
    } buttons[] = {{"btnChargeClose", CMD_CHARGE_CLOSE, right - 17, top + 12},
                   {"btnErwmCharge", CMD_CHARGE_QR_PAY, left + 109, bottom - 40},
                   {"btnWebCharge", CMD_CHARGE_WEB_PAY, right - 109, bottom - 40}};
    for (const auto& b : buttons) {
        PictureButton* button = MakePanelButton(this, b.picture, b.code, kPanelZ + 0.1);
        button->MoveTo(b.x, b.y);
        m_body->AddChild(button, LINK_PART);
    }
}

// The index alone is not enough: m_selected is 0 even before the items exist, so the item must be
// there and be in the selected state.
bool CChargePanel::HasSelection() const {
    return m_selected >= 0 && m_selected < kChargeAmounts && m_items[m_selected] &&
           m_items[m_selected]->GetItemState() == CChargeAmountItem::kSelected;
}

void CChargePanel::DrawTexts() {
    if (!m_body) return;
    // The body is drawn afresh first, so that lines of the former amount do not stay under the new
    // ones.
    RedrawPanelBody(this, m_body, kBodyPicture);
    m_body->SetFont(13, 500, "宋体");
    m_body->SetPen(kTitleColour, 1.0);
    m_body->DrawTextAt(6, 6, "充值");

    const bool selected = HasSelection();
    const bool exchange = m_exchange && m_exchange->GetCheck() != 0;
    const int boxWidth = m_exchange ? int(m_exchange->GetWidth()) : 0;
    m_layout = selected ? LayOutChargeTexts(m_selected, exchange, boxWidth) : ChargeTextLayout{};
    m_body->SetFont(13, 400, "宋体");
    for (const ChargeText& t : m_layout.texts) {
        m_body->SetPen(t.colour, 1.0);
        m_body->DrawTextAt(t.x, t.y, t.text.c_str());
    }
    // The links and the box stand in their lines, and only while the lines are drawn.
    const int left = int(m_body->GetLeft()), top = int(m_body->GetTop());
    auto place = [&](EntityBase* object, int x, int y) {
        if (!object) return;
        // MoveTo takes the centre while the layout holds left top corners, so half the object's
        // size is added.
        object->MoveTo(left + x + object->GetWidth() / 2, top + y + object->GetHeight() / 2);
        // With a selection but a hidden panel the object's visibility is left alone; showing it
        // would put it on screen without its panel.
        if (selected && IsVisible())
            object->Show();
        else if (!selected)
            object->Hide();
        object->Invalidate();
    };
    place(m_whatIsCoin, m_layout.whatIsCoinX, m_layout.whatIsCoinY);
    place(m_exchange, m_layout.checkBoxX, m_layout.checkBoxY);
    place(m_learnMore, m_layout.learnMoreX, m_layout.learnMoreY);
    m_body->Invalidate();
}

void CChargePanel::Select(int index) {
    if (index < 0 || index >= kChargeAmounts || !m_items[index]) return;
    if (index == m_selected && HasSelection()) return;
    // The old item goes back to normal before m_selected changes; afterwards its index is lost and
    // two items would look selected.
    if (m_selected >= 0 && m_selected < kChargeAmounts && m_items[m_selected]) {
        m_items[m_selected]->SetItemState(CChargeAmountItem::kNormal);
        m_items[m_selected]->ShowState();
    }
    m_selected = index;
    m_items[index]->SetItemState(CChargeAmountItem::kSelected);
    m_items[index]->ShowState();
    DrawTexts();
}

// A failed check returns with the panel still open; it hides only after the address went to
// OpenQrDialog. The constant is fetched last, as no signature is needed without an amount or a
// page.
void CChargePanel::PayByQrCode() {
    if (!HasSelection()) return;
    if (m_endpoints.qrPay.empty()) {
        if (CGameApp* app = GetGameApp())
            app->TellPageUnavailable("QR charge page not opened: [CHARGE] HallPayHost is not set");
        return;
    }
    const std::string constant = GetSigningConstantFor("QR charge page");
    if (constant.empty()) return;
    const CGameApp* app = GetGameApp();
    const int exchange = m_exchange && m_exchange->GetCheck() ? 1 : 0;
    const std::string url =
        MakeQrPayUrl(m_endpoints.qrPay, app ? app->GetUserID() : 0, m_items[m_selected]->GetMoney(),
                     exchange, plat::GetUnixTime(), constant);
    OpenQrDialog(url);
    Hide();
}

// An empty address is reported through the application and opens nothing. The browser is used only
// when an application says it is offline; every other case goes to AskHallToOpen.
void CChargePanel::OpenPage(const std::string& url) {
    if (url.empty()) {
        if (CGameApp* app = GetGameApp())
            app->TellPageUnavailable("charge page not opened: [CHARGE] PayHost is not set");
        return;
    }
    const CGameApp* app = GetGameApp();
    if (app && app->IsOfflineMode())
        OpenUrlInBrowser(url);
    else
        AskHallToOpen(url);
}

void CChargePanel::OpenUrlInBrowser(const std::string& url) {
    if (CGameApp* app = GetGameApp()) app->OpenUrl(url, 0);
}

void CChargePanel::AskHallToOpen(const std::string& url) {
    if (CGameApp* app = GetGameApp()) app->AskHallOpenUrl(url, 1);
}

void CChargePanel::OpenQrDialog(const std::string& url) {
    // The game's application owns the one web dialog and opens the page in it.
    if (auto* app = dynamic_cast<CQsjpApp*>(GetGameApp())) app->OpenWebDialog(url);
}

int CChargePanel::OnEvent(EventRecord* event) {
    if (!event) return 1;
    switch (event->code) {
        case CMD_CHARGE_SELECT_AMOUNT:
            Select(int(event->param1));
            return 1;
        case CMD_CHARGE_WHAT_IS_COIN:
            OpenPage(m_endpoints.whatIsCoin);
            return 1;
        case CMD_CHARGE_LEARN_MORE:
            OpenPage(m_endpoints.learnMore);
            return 1;
        case CMD_CHARGE_WEB_PAY:
            OpenPage(m_endpoints.webCharge);
            return 1;
        case CMD_CHARGE_LINK_ENTER:
            ShowHandCursor(this);
            return 1;
        case CMD_CHARGE_LINK_LEAVE:
            ShowArrowCursor(this);
            return 1;
        case CMD_CHARGE_EXCHANGE_BOX:
            DrawTexts();
            return 1;
        case CMD_CHARGE_QR_PAY:
            PayByQrCode();
            return 1;
        case CMD_CHARGE_CLOSE:
            Hide();
            return 1;
        default:
            return AttachableObject::OnEvent(event);
    }
}

// The charge panel: the signed QR payment address, the amounts and their texts, selection,
// the exchange box, page opening offline and through the hall, and the cursors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/canvas_entity.h"
#include "engine_ui/check_button.h"
#include "services/charge_amount_item.h"
#include "services/charge_panel.h"
#include "tests/services/charge_fixture.h"

namespace {

// The host is the HallPayHost that the fixture writes to qsjp.ini with a blank on either side, so
// a panel address that matches this constant also shows that the blanks were stripped.
constexpr char kQrPage[] = "http://hallpay.test/Game/AliPayOrcodePay.aspx";

TEST(ChargeUrl, QrPaymentSignedOverItsFields) {
    // The two calls differ only in the exchange argument, yet the whole sign value changes: the
    // field is part of what gets signed. The time is passed in as a number, which keeps the
    // expected signature fixed.
    EXPECT_EQ(MakeQrPayUrl(kQrPage, 123456, 50, 1, 1700000000, "0123456789abcdef"),
              std::string(kQrPage) +
                  "?game_id=686&user_id=123456&money=50&exchange=1&unix_time=1700000000"
                  "&sign=184b9f7b30d5cbd68e9503ed823717ad");
    EXPECT_EQ(MakeQrPayUrl(kQrPage, 123456, 50, 0, 1700000000, "0123456789abcdef"),
              std::string(kQrPage) +
                  "?game_id=686&user_id=123456&money=50&exchange=0&unix_time=1700000000"
                  "&sign=6a9074a1ee65a1a2a9f99eeeafb0de3c");
}

TEST(ChargeTexts, HighlightFollowsTheExchangeBoxAndTextsFollowEachOther) {
    // Index 1: 2000 coin, 220000 silver, 10 % bonus; a box 16 wide.
    ChargeTextLayout on = LayOutChargeTexts(1, true, 16);
    // The positions below are built from a left edge of 22 and 7 pixels a column, where a Chinese
    // character or full-width bracket takes two columns and an ASCII character one.
    ASSERT_EQ(on.texts.size(), 8u);
    EXPECT_EQ(on.texts[1].text, "2000");
    EXPECT_EQ(on.texts[1].x, 22 + 7 * 10);
    EXPECT_EQ(on.texts[1].colour, kChargeLabelColour);
    // The link starts where the coin number ends: the number begins at column 10 and "2000" takes
    // four columns, so 22 + 7 * 14 = 120.
    EXPECT_EQ(on.whatIsCoinX, 22 + 7 * 14);
    EXPECT_EQ(on.checkBoxX, 22 + 7 * 12);
    EXPECT_EQ(on.texts[3].text, "银子");
    // The box stands at 106 and is 16 wide, so the text behind it starts at 122. A box picture of
    // another width would move this text and what follows it on the line.
    EXPECT_EQ(on.texts[3].x, 22 + 7 * 12 + 16);
    EXPECT_EQ(on.texts[4].text, "（赠送10%）");
    // "银子" takes 4 columns and "（赠送10%）" takes 11 (four wide characters and three narrow ones), so
    // the link begins at 122 + 7 * 15 = 227.
    EXPECT_EQ(on.learnMoreX, 22 + 7 * 12 + 16 + 7 * (4 + 11));
    // The bonus is already in the figure: 200000 silver and 10 % of it make 220000.
    EXPECT_EQ(on.texts[6].text, "220000");
    EXPECT_EQ(on.texts[6].y, 247);
    EXPECT_EQ(on.texts[6].colour, kChargeHighlightColour);

    ChargeTextLayout off = LayOutChargeTexts(1, false, 16);
    EXPECT_EQ(off.texts[1].colour, kChargeHighlightColour);
    EXPECT_EQ(off.texts[6].colour, kChargeLabelColour);

    // No bonus: four blanks hold its place.
    EXPECT_EQ(LayOutChargeTexts(0, true, 16).texts[4].text, "    ");
    // Valid indices run from 0 to 7. One past the end and one before the start both give an empty
    // layout, so a caller must look at the size before it indexes the texts.
    EXPECT_TRUE(LayOutChargeTexts(8, true, 16).texts.empty());
    EXPECT_TRUE(LayOutChargeTexts(-1, true, 16).texts.empty());
}

// A panel that keeps the pages it would open and counts its redraws.
class RecordingChargePanel : public CChargePanel {
public:
    // Counts first and then lets the base class draw, so the panel under test still shows its
    // texts as usual.
    void DrawTexts() override {
        ++redraws;
        CChargePanel::DrawTexts();
    }
    // One list for each way a page can leave the panel, in the order of the presses; a test can
    // tell both which way was taken and that the others stayed unused.
    std::vector<std::string> browser, hall, qr;
    int redraws = 0;

protected:
    // The three overrides don't call the base class, so a press in a test starts no browser, hall
    // request or dialog.
    void OpenUrlInBrowser(const std::string& url) override { browser.push_back(url); }
    void AskHallToOpen(const std::string& url) override { hall.push_back(url); }
    void OpenQrDialog(const std::string& url) override { qr.push_back(url); }
};

class ChargePanelTest : public PanelTest {
protected:
    ChargePanelTest() {
        // The size of this picture fixes the frame: 520 x 330 centred on (400, 300) covers
        // 140..660 x 135..465, which the close button test relies on for its click.
        AddPicture("plCharge", Strip(520, 330, 1));
        char name[32];
        for (int i = 0; i < kChargeAmounts; ++i) {
            std::snprintf(name, sizeof name, "bitPayMoney%d", i);
            // Three frames match the item states the tests read: 0 normal, 1 under the pointer, 2
            // selected.
            AddPicture(name, Strip(90, 60, 3));
        }
        AddPicture("bitToSilver", Strip(16, 16, 2));
        for (const char* button : {"btnChargeClose", "btnErwmCharge", "btnWebCharge"})
            AddPicture(button, Strip(60, 24));
        panel = AddControl<RecordingChargePanel>();
        panel->MoveTo(400, 300);
        panel->Show();
        panel->Invalidate();
    }
    // Hands the event straight to the panel, so its effect can be checked on the next line without
    // a Deliver. The panel must answer 1 even for a command it turns down, such as an index out of
    // range.
    void Send(int32_t code, intptr_t param1 = 0) {
        EventRecord e{panel->GetId(), code, param1, 0};
        EXPECT_EQ(panel->OnEvent(&e), 1);
    }
    // Collects the state of each of the eight items, so that one comparison shows both which item
    // is selected and that no second one is.
    std::vector<int> States() {
        std::vector<int> states;
        for (int i = 0; i < kChargeAmounts; ++i)
            states.push_back(panel->GetItem(i)->GetItemState());
        return states;
    }
    RecordingChargePanel* panel = nullptr;
};

TEST_F(ChargePanelTest, AmountsInFourColumnsAndTwoRowsWithTheFirstSelected) {
    const int left = int(panel->GetBodyCanvas()->GetLeft()),
              top = int(panel->GetBodyCanvas()->GetTop());
    // GetX and GetY give the middle of an item: 45 and 30 are half of its 90 x 60 picture, and
    // (59, 90) is the corner of the first item within the panel.
    EXPECT_EQ(panel->GetItem(0)->GetX(), left + 45 + 59);
    EXPECT_EQ(panel->GetItem(0)->GetY(), top + 30 + 90);
    // Item 5 is column 1 of row 1 with four to a row, hence one step of 110 to the right and one
    // of 70 down.
    EXPECT_EQ(panel->GetItem(5)->GetX(), left + 110 + 45 + 59);
    EXPECT_EQ(panel->GetItem(5)->GetY(), top + 70 + 30 + 90);
    EXPECT_EQ(panel->GetItem(7)->GetMoney(), 1000);
    // No command was sent yet: the selection of item 0 comes with the panel itself.
    EXPECT_EQ(States(), (std::vector<int>{2, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(panel->GetItem(0)->GetCurrentFrame(), 2);
    EXPECT_EQ(panel->GetExchangeBox()->GetCheck(), 1);
    EXPECT_EQ(panel->GetTextLayout().texts[1].text, "1000");
    // The link stands behind the coin number of its line.
    const ChargeTextLayout& layout = panel->GetTextLayout();
    EXPECT_EQ(panel->GetWhatIsCoinLink()->GetLeft(), left + layout.whatIsCoinX);
    EXPECT_EQ(panel->GetExchangeBox()->GetLeft(), left + layout.checkBoxX);
}

TEST_F(ChargePanelTest, TheCloseButtonTakesThePanelOffTheScreen) {
    // The reference picture has to be taken while the panel is hidden, since the constructor of
    // the fixture already showed it.
    panel->Hide();
    const ShownFrame before = Shown();
    panel->Show();
    // Without this check the final comparison would also pass for a panel that never drew
    // anything.
    ASSERT_GT(Changed(before, Shown()), 0);
    Click(643, 147);  // top right of the frame 140..660 x 135..465
    EXPECT_FALSE(panel->IsVisible());
    EXPECT_EQ(Changed(before, Shown()), 0) << "the area is as before the open";
}

TEST_F(ChargePanelTest, PressingAnAmountSelectsItAndTheSelectedOneChangesNothing) {
    // A press on item 3 reaches the panel through the item's binding.
    Press(int(panel->GetItem(3)->GetX()), int(panel->GetItem(3)->GetY()));
    EXPECT_EQ(panel->GetSelected(), 3);
    EXPECT_EQ(States(), (std::vector<int>{0, 0, 0, 2, 0, 0, 0, 0}));
    EXPECT_EQ(panel->GetItem(3)->GetCurrentFrame(), 2);
    EXPECT_EQ(panel->GetTextLayout().texts[1].text, "10000");

    const int redraws = panel->redraws;
    // Selecting the selected amount again must not cost a redraw, so the counter has to stay where
    // it was.
    Send(CMD_CHARGE_SELECT_AMOUNT, 3);
    EXPECT_EQ(panel->redraws, redraws);
    // -1 and 8 lie just outside the valid 0..7, the last value far outside. The selection and the
    // redraw counter must both survive them.
    for (intptr_t bad : {-1, 8, 1 << 30}) Send(CMD_CHARGE_SELECT_AMOUNT, bad);
    EXPECT_EQ(panel->redraws, redraws);
    EXPECT_EQ(panel->GetSelected(), 3);

    // The pointer lights an unselected amount only.
    EventRecord enter{0, EVT_MOUSEENTER, 0, 0}, leave{0, EVT_MOUSELEAVE, 0, 0};
    // These events go to the items directly and not through the panel. Item 4 lights up, while
    // item 3 must keep its selected state on entering and again on leaving, or the pointer alone
    // could undo a selection.
    panel->GetItem(4)->OnEvent(&enter);
    panel->GetItem(3)->OnEvent(&enter);
    EXPECT_EQ(panel->GetItem(4)->GetCurrentFrame(), 1);
    EXPECT_EQ(panel->GetItem(3)->GetItemState(), 2);
    panel->GetItem(4)->OnEvent(&leave);
    panel->GetItem(3)->OnEvent(&leave);
    EXPECT_EQ(States(), (std::vector<int>{0, 0, 0, 2, 0, 0, 0, 0}));
}

TEST_F(ChargePanelTest, QrPaymentSignsTheSelectedMoneyAndTheBoxAndHidesThePanel) {
    m_clock.SetLocalTime(2023, 11, 14, 22, 13, 20);  // Unix time 1700000000
    // Item 2 is the amount of 50, which together with the clock above gives the same fields, and
    // so the same signature, as the direct MakeQrPayUrl test.
    Send(CMD_CHARGE_SELECT_AMOUNT, 2);
    Send(CMD_CHARGE_QR_PAY);
    ASSERT_EQ(panel->qr.size(), 1u);
    EXPECT_EQ(panel->qr[0],
              std::string(kQrPage) +
                  "?game_id=686&user_id=123456&money=50&exchange=1&unix_time=1700000000"
                  "&sign=184b9f7b30d5cbd68e9503ed823717ad");
    EXPECT_FALSE(panel->IsVisible());

    // Unchecking the box: the coin number takes the highlight, the page says exchange=0.
    panel->Show();
    // Read after Show, so that a redraw caused by showing the panel isn't counted as one caused by
    // the box.
    const int redraws = panel->redraws;
    panel->GetExchangeBox()->Toggle();
    // The toggle has to be delivered to the panel before the counter and the colours are checked.
    Deliver();
    EXPECT_EQ(panel->redraws, redraws + 1);
    EXPECT_EQ(panel->GetTextLayout().texts[1].colour, kChargeHighlightColour);
    EXPECT_EQ(panel->GetTextLayout().texts[6].colour, kChargeLabelColour);
    Send(CMD_CHARGE_QR_PAY);
    ASSERT_EQ(panel->qr.size(), 2u);
    EXPECT_NE(panel->qr[1].find("&exchange=0&unix_time=1700000000"
                                "&sign=6a9074a1ee65a1a2a9f99eeeafb0de3c"),
              std::string::npos);

    // Without a selected amount nothing opens and the panel stays.
    panel->Show();
    // The state is changed on the item itself, with no command to the panel. The payment must
    // therefore go by the items' states at the moment of the press.
    panel->GetItem(2)->SetItemState(CChargeAmountItem::kNormal);
    Send(CMD_CHARGE_QR_PAY);
    EXPECT_EQ(panel->qr.size(), 2u);
    EXPECT_TRUE(panel->IsVisible());

    // Nor without the signing constant: the page is never signed with an empty one.
    Write("keys.ini", "[Web]\n");
    // An amount is selected again first, so the missing key is the only reason left for the
    // refusal. The file was rewritten after the panel was made, which shows that the key is not
    // kept from an earlier payment.
    Send(CMD_CHARGE_SELECT_AMOUNT, 3);
    Send(CMD_CHARGE_QR_PAY);
    EXPECT_EQ(panel->qr.size(), 2u);
    EXPECT_TRUE(panel->IsVisible());
}

TEST_F(ChargePanelTest, PagesOpenInTheBrowserOfflineAndThroughTheHallOtherwise) {
    Send(CMD_CHARGE_WHAT_IS_COIN);
    Send(CMD_CHARGE_LEARN_MORE);
    Send(CMD_CHARGE_WEB_PAY);
    // These pages use PayHost from qsjp.ini, while the QR payment uses HallPayHost.
    EXPECT_EQ(panel->hall,
              (std::vector<std::string>{"http://pay.test/help/detail.html?id=40300&type=5",
                                        "http://pay.test/help/detail.html?id=40809&type=5",
                                        "http://pay.test/game/?cm=19"}));
    EXPECT_TRUE(panel->browser.empty());

    m_app.SetOfflineMode(1);
    Send(CMD_CHARGE_WEB_PAY);
    EXPECT_EQ(panel->browser, std::vector<std::string>{"http://pay.test/game/?cm=19"});
    // Still the three from before: offline, the address goes to the browser instead of the hall,
    // not to both.
    EXPECT_EQ(panel->hall.size(), 3u);

    // No host set: nothing opens, and each press tells the player so in a message box.
    panel->SetEndpoints({});
    Send(CMD_CHARGE_WEB_PAY);
    Send(CMD_CHARGE_QR_PAY);
    EXPECT_EQ(panel->browser.size(), 1u);
    EXPECT_TRUE(panel->qr.empty());
    // Two presses give two equal entries, each joined by PanelTestApp as text, seconds, style and
    // face.
    EXPECT_EQ(m_app.boxes, std::vector<std::string>(2, "抱歉，该页面暂时无法打开。|10|52|pnf抱歉"));

    Send(CMD_CHARGE_CLOSE);
    EXPECT_FALSE(panel->IsVisible());
}

TEST_F(ChargePanelTest, LinksShowTheHandThroughTheDrawnCursorWhenThereIsOne) {
    auto* cursor = new RecordingService;
    m_objects->AddObject(cursor, nullptr);
    // The panel finds the drawn cursor by this name, so it has to be set before the first link
    // event.
    cursor->SetName("object_cursor");
    Send(CMD_CHARGE_LINK_ENTER);
    Send(CMD_CHARGE_LINK_LEAVE);
    ASSERT_EQ(cursor->events.size(), 2u);
    EXPECT_EQ(cursor->events[0].code, EVT_CURSOR_HAND);
    EXPECT_EQ(cursor->events[1].code, EVT_CURSOR_ARROW);
}

}  // namespace

// The input bar's quick silver through the request client and the stand-in server: the six
// amounts of [FIXDEPOSIT], setting the game's silver to one of them (equal, below, above with
// the keypad, above while already holding more), failed challenge queries, the menu without a
// safe box, and the quick-amount settings dialog.
#include <gtest/gtest.h>

#include "engine/input_state.h"
#include "engine/rect_panel.h"
#include "engine_ui/picture_button.h"
#include "engine_ui/tip_box.h"
#include "services/num_key_pad_dlg.h"
#include "services/safe_box_dlg.h"
#include "services/set_deposit_dlg.h"
#include "side_panel/input_box.h"
#include "side_panel/pop_menu.h"
#include "side_panel/pop_menu_item.h"
#include "tests/services/safe_box_fixture.h"

namespace {

class QuickSilverTest : public SafeBoxTest {
protected:
    void WriteAmounts(const std::string& lines) {
        Write("hall/users/1001.dat", "[FIXDEPOSIT]\n" + lines);
    }
    std::vector<int32_t> Amounts() {
        std::vector<int32_t> a;
        for (int i = 0; i < 6; ++i) a.push_back(m_bar->GetQuickAmount(i));
        return a;
    }
    static void TypeOnKeypad(CNumKeyPadDlg* pad, const char* digits) {
        for (const char* c = digits; *c; ++c)
            for (int key = 0; key < 10; ++key)
                if (pad->GetOrder()[key] == *c - '0') Command(pad, CMD_KEYPAD_DIGIT, key);
    }
};

TEST_F(QuickSilverTest, AmountsComeFromTheSixKeysOnlyWhenTheLastIsSet) {
    WriteAmounts("Fix0=1\nFix1=2\nFix2=3\nFix3=4\nFix4=5\n");
    m_bar->LoadQuickAmounts();
    EXPECT_EQ(Amounts(), (std::vector<int32_t>{100, 200, 500, 1000, 10000, 30000}));
    WriteAmounts("Fix0=1\nFix1=abc\nFix3=4\nFix4=5\nFix5=6\n");
    m_bar->LoadQuickAmounts();
    EXPECT_EQ(Amounts(), (std::vector<int32_t>{1, 0, 0, 4, 5, 6}));
}

TEST_F(QuickSilverTest, SetSilverToMovesTheDifference) {
    // equal: only the message
    m_bar->SetSilverTo(800);
    EXPECT_EQ(Texts(), std::vector<std::string>{"当前银子等于设定值。"});
    EXPECT_TRUE(SafeBoxRequests().empty());

    // below: the difference goes into the safe box
    m_bar->SetSilverTo(500);
    EXPECT_EQ(WordOf(LastRequest(200042), 20), 300);
    EXPECT_EQ(SafeBoxRequests(), std::vector<int32_t>{200042});
    EXPECT_EQ(Texts(), std::vector<std::string>{
                           "设定成功。\r\n\r\n(已经存入保险箱 300 两，欢乐场当前有银子 500 两)"});
    EXPECT_EQ(m_server->GetSafeBoxBalance(kSafeBoxUser), 1300);

    // above: the keypad, then the difference out of the safe box with its checksum
    m_bar->SetSilverTo(1000);
    EXPECT_EQ(SafeBoxRequests(), std::vector<int32_t>{200043});
    CNumKeyPadDlg* pad = m_bar->GetKeypad();
    ASSERT_NE(pad, nullptr);
    EXPECT_TRUE(pad->IsVisible());
    EXPECT_EQ(m_bar->GetTargetAmount(), 1000);
    TypeOnKeypad(pad, "12345678");
    Command(pad, CMD_KEYPAD_CONFIRM);  // CMD_SAFEBOX_NOTICE to "InputBar"
    const ReceivedRequest withdrawal = LastRequest(200041);
    EXPECT_EQ(WordOf(withdrawal, 20), 200);
    EXPECT_EQ(WordOf(withdrawal, 24), 26046);
    EXPECT_EQ(Texts(),
              std::vector<std::string>{
                  "设定成功。\r\n\r\n(已经从保险箱中取出 200 两，欢乐场当前有银子 1000 两)"});
    EXPECT_EQ(m_server->GetSafeBoxBalance(kSafeBoxUser), 1100);
    m_server->ClearRequests();

    // above, but holding more or exactly the amount by the time the keypad answers: nothing at
    // all (no take-out of 0 reported as done)
    for (const int32_t held : {1500, 1000}) {
        m_server->ClearRequests();
        m_app->SetSilver(800);
        m_bar->SetSilverTo(1000);
        m_app->SetSilver(held);
        TypeOnKeypad(pad, "12345678");
        Command(pad, CMD_KEYPAD_CONFIRM);
        EXPECT_EQ(SafeBoxRequests(), std::vector<int32_t>{200043}) << held;
        EXPECT_TRUE(Texts().empty()) << held;
    }
}

TEST_F(QuickSilverTest, AnOpenSafeBoxShowsTheBalanceASetLeaves) {
    m_bar->OpenSafeBox();
    ASSERT_NE(m_bar->GetSafeBoxDlg(), nullptr);
    ASSERT_EQ(m_bar->GetSafeBoxDlg()->GetBalance(), 1000);
    m_bar->SetSilverTo(500);
    EXPECT_EQ(m_bar->GetSafeBoxDlg()->GetBalance(), 1300);
}

TEST_F(QuickSilverTest, ChallengeFailuresOtherThanNoPasswordShowTheirTextAndSendNothing) {
    m_server->SetReply(200043, 60019);
    m_bar->SetSilverTo(1000);
    EXPECT_EQ(Texts(), std::vector<std::string>{"非常抱歉，系统正在维护中，请稍候再操作。"});
    EXPECT_EQ(SafeBoxRequests(), std::vector<int32_t>{200043});
    EXPECT_EQ(m_bar->GetKeypad(), nullptr);

    m_server->ClearReply(200043);
    StartServer("");
    Connect();
    m_bar->SetSilverTo(1000);  // no password: out at once with 0
    EXPECT_EQ(WordOf(LastRequest(200041), 20), 200);
    EXPECT_EQ(WordOf(LastRequest(200041), 24), 0);
    EXPECT_EQ(SafeBoxRequests(), (std::vector<int32_t>{200043, 200041}));
    EXPECT_EQ(m_bar->GetKeypad(), nullptr);
}

TEST_F(QuickSilverTest, MenuHoldsTheAmountsAndWithoutSafeBoxDisablesThem) {
    m_bar->CreateQuickSilverMenu(100, 20);
    CPopMenu* menu = m_bar->GetQuickSilverMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->GetItemCount(), 8);
    EXPECT_EQ(menu->GetItem(5)->GetText(), "30000 两");
    EXPECT_EQ(menu->GetItem(6)->GetText(), "快速设银");
    EXPECT_EQ(menu->GetItem(7)->GetText(), "保 险 箱");
    m_app->SetSafeBox(false);
    WriteAmounts("Fix0=7\nFix5=9\n");
    m_bar->LoadQuickAmounts();
    m_bar->RefreshQuickAmounts();
    EXPECT_EQ(menu->GetItem(0)->GetText(), "7 两");
    for (int i = 0; i < 8; ++i) EXPECT_EQ(menu->GetItem(i)->IsEnabled(), i >= 6) << i;

    // an amount chosen from the menu: the selected index, then the amount set
    Command(m_bar, CMD_QUICK_SILVER_AMOUNT, 0);  // 7 below 800, no safe box: the request refuses
    EXPECT_TRUE(SafeBoxRequests().empty());
    EXPECT_TRUE(Texts().empty());
}

TEST_F(QuickSilverTest, TheSilverButtonStaysDownWhileTheMenuIsOpen) {
    PictureView view = Strip(40, 20);
    auto* button = AddControl<PictureButton>();
    button->Create(&view, nullptr, 0, 0);
    button->SetName("系统栏划银按钮");
    button->MoveTo(100, 100);
    button->Show();
    // The side panel keeps its place in its layout rectangle: the menu's right edge 50 px left
    // of the panel's, its bottom on the bar's top.
    auto* panel = AddControl<RectPanel>();
    panel->SetName("SubSystem");
    const plat::RECT side{900, 0, 1200, 700};
    panel->SetRect(&side);
    m_bar->SetSize(301, 60);
    m_bar->MoveTo(1050, 670);
    m_bar->CreateQuickSilverMenu(100, 20);
    CPopMenu* menu = m_bar->GetQuickSilverMenu();
    m_bar->ShowQuickSilverMenu(1);
    EXPECT_TRUE(button->IsLatched());
    EXPECT_TRUE(menu->IsVisible());
    EXPECT_EQ(menu->GetRight(), 1150);
    EXPECT_EQ(menu->GetBottom(), 640);
    m_bar->ShowQuickSilverMenu(1);  // the button again: closes
    EXPECT_FALSE(button->IsLatched());
    EXPECT_FALSE(menu->IsVisible());

    // the menu's focus loss releases the button unless the pointer is over it
    m_bar->ShowQuickSilverMenu(1);
    InputState over, away;
    over.x = 100, over.y = 100;
    away.x = 300, away.y = 300;
    for (const InputState* where : {&over, &away}) {
        EventRecord leave;
        MakeEventRecord(&leave, m_bar->GetId(), CMD_QUICK_SILVER_MENU_LEAVE, 0,
                        reinterpret_cast<intptr_t>(where));
        m_bar->OnEvent(&leave);
        EXPECT_EQ(button->IsLatched(), where == &over);
    }
    m_bar->ShowQuickSilverMenu(0);

    // The button's tip stands above it where the bar's top would have the menu's last item:
    // the menu then rises to clear it, and the tip shown misses every item.
    button->MoveTo(1100, 650);
    auto* tip = AddControl<TipBox>();
    tip->AttachTo(button, " 保险箱 ", 200);
    m_bar->SetQuickSilverTip(tip);
    m_bar->ShowQuickSilverMenu(1);
    EXPECT_TRUE(menu->IsVisible());
    EXPECT_EQ(menu->GetRight(), 1150);
    EXPECT_EQ(menu->GetBottom(), button->GetTop() - tip->GetHeight());
    tip->PlaceNear(button);
    for (int i = 0; i < 8; ++i) {
        const CPopMenuItem* item = menu->GetItem(i);
        EXPECT_TRUE(tip->GetBottom() <= item->GetTop() || tip->GetTop() >= item->GetBottom() ||
                    tip->GetRight() <= item->GetLeft() || tip->GetLeft() >= item->GetRight())
            << i;
    }
}

TEST_F(QuickSilverTest, SettingsStoreEveryBoxAndZeroForOneWithoutANumber) {
    Command(m_bar, CMD_QUICK_SILVER_SETTINGS);
    CSetDepositDlg* dialog = m_bar->GetSetDepositDlg();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->IsVisible());
    EXPECT_EQ(dialog->GetInput(4)->GetText(), "10000");
    dialog->GetInput(1)->Clear();
    dialog->GetInput(2)->Clear();
    dialog->GetInput(2)->SetText("abc");
    Command(dialog, CMD_SET_DEPOSIT_OK);
    EXPECT_FALSE(dialog->IsVisible());
    const char* expected[6] = {"100", "0", "0", "1000", "10000", "30000"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Ini("hall/users/1001.dat", "FIXDEPOSIT", ("Fix" + std::to_string(i)).c_str()),
                  expected[i]);
    m_bar->LoadQuickAmounts();
    EXPECT_EQ(m_bar->GetQuickAmount(1), 0);
}

}  // namespace

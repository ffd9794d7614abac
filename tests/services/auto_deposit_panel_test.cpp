// The automatic take-out: the panel's settings in the user's data file and the view's values,
// the take-out it starts on saving only when it may, the digits-only box, and the keypad that
// hands the amount to the table view.
#include "services/auto_deposit_panel.h"

#include <gtest/gtest.h>

#include "engine_ui/check_button.h"
#include "services/auto_take_key_pad_dlg.h"
#include "services/digit_input_box.h"
#include "tests/services/safe_box_fixture.h"

namespace {

constexpr int32_t kViewTakeWithPassword = 80000162;  // the table view's CMD_SAFEBOX_PASSWORD

// Runs the panel over the data file of user 1001 and two plain integers that stand in for the
// table view's values, so a test can check the file, the bound values and the events sent to the
// receiver separately.
class AutoDepositTest : public SafeBoxTest {
protected:
    CAutoDepositPanel* MakePanel(const std::string& settings) {
        // The file has to be written and the two values bound before LoadSettings, which reads the
        // one and fills the other.
        Write("hall/users/1001.dat", "[FIXDEPOSIT]\n" + settings);
        auto* panel = AddControl<CAutoDepositPanel>();
        panel->BindViewValues(&m_viewAmount, &m_viewOn);
        panel->LoadSettings();
        return panel;
    }
    std::string Setting(const char* key) { return Ini("hall/users/1001.dat", "FIXDEPOSIT", key); }
    // The take-outs the table view was asked for.
    std::vector<intptr_t> TakeOuts() {
        std::vector<intptr_t> amounts;
        for (const EventRecord& r : m_receiver->events)
            if (r.code == CMD_AUTO_TAKE_SILVER) amounts.push_back(r.param1);
        // Emptying the list makes each call report only the take-outs since the last one; events
        // with other codes are dropped too.
        m_receiver->events.clear();
        return amounts;
    }
    // -1 is no value the tests load, so a 0 seen after loading was put there by the panel.
    int32_t m_viewAmount = -1, m_viewOn = -1;
};

TEST_F(AutoDepositTest, DigitBoxDropsWholeAnyTextWithANonDigit) {
    auto* box = AddControl<CDigitInputBox>();
    box->Create(75, 20, 0x2000);
    // Only "12", "056" and "9" add anything, giving 120569. '/' and ':' are the characters just
    // before '0' and just after '9', and the \xb0\xa1 pair has bytes above the ASCII range.
    for (const char* text : {"12", "1a", " 3", "-4", "\xb0\xa1", "", "056", "9", "/", ":"})
        box->AppendText(text);
    EXPECT_EQ(box->PlainText(), "120569");
}

TEST_F(AutoDepositTest, LoadsIntoTheViewAndSavesZeroForAnEmptyBox) {
    CAutoDepositPanel* panel = MakePanel("AutoFix=3000\nbAutoFix=1\n");
    EXPECT_EQ(m_viewAmount, 3000);
    EXPECT_EQ(m_viewOn, 1);
    EXPECT_EQ(panel->GetCheck()->GetCheck(), 1);
    EXPECT_EQ(panel->GetDigitBox()->PlainText(), "3000");
    // Taking just the leading digit would leave 30001 here.
    panel->GetDigitBox()->AppendText("1a");
    EXPECT_EQ(panel->GetDigitBox()->PlainText(), "3000");

    panel->GetDigitBox()->Clear();
    Command(panel, CMD_AUTO_DEPOSIT_TOGGLE);  // the label toggles the check box
    EXPECT_EQ(panel->GetCheck()->GetCheck(), 0);
    // Shown first, so that the hidden panel below is the work of the save.
    panel->Show();
    Command(panel, CMD_AUTO_DEPOSIT_SAVE);
    EXPECT_EQ(Setting("AutoFix"), "0");
    EXPECT_EQ(Setting("bAutoFix"), "0");
    EXPECT_EQ(m_viewAmount, 0);
    EXPECT_EQ(m_viewOn, 0);
    EXPECT_FALSE(panel->IsVisible());
    EXPECT_TRUE(TakeOuts().empty());
}

TEST_F(AutoDepositTest, SavingStartsTheTakeOutOnlyWhenItMay) {
    CAutoDepositPanel* panel = MakePanel("");
    EXPECT_EQ(m_viewAmount, 0);
    Command(panel, CMD_AUTO_DEPOSIT_TOGGLE);
    panel->GetDigitBox()->Clear();
    panel->GetDigitBox()->AppendText("1000");
    struct Case {
        const char* what;
        int32_t playing, marked, silver;
        std::vector<intptr_t> expected;
    };
    // The first row takes out what is lacking: 1000 - 800 = 200. Each later row changes one
    // condition of it, and that alone must stop the take-out.
    const Case cases[] = {
        {"between games", 0, -1, 800, {200}},
        {"in a game", 1, -1, 800, {}},
        {"own seat marked", 0, kSafeBoxChair, 800, {}},
        {"holding enough", 0, -1, 1000, {}},
    };
    for (const Case& c : cases) {
        m_app->holder.playing = c.playing;
        m_app->holder.marked = c.marked;
        m_app->SetSilver(c.silver);
        Command(panel, CMD_AUTO_DEPOSIT_SAVE);
        EXPECT_EQ(TakeOuts(), c.expected) << c.what;
    }
    EXPECT_EQ(Setting("AutoFix"), "1000");
    EXPECT_EQ(Setting("bAutoFix"), "1");
    // A spectator saves the same settings between games and starts none.
    m_app->holder.playing = 0;
    // Back to the conditions of the first row, which took out 200, so looking on is the only
    // difference left.
    m_app->holder.marked = -1;
    m_app->SetSilver(800);
    m_app->SetLookOn(1);
    Command(panel, CMD_AUTO_DEPOSIT_SAVE);
    EXPECT_TRUE(TakeOuts().empty());
    EXPECT_EQ(m_viewAmount, 1000);
}

TEST_F(AutoDepositTest, AutoTakeKeypadHandsTheAmountToTheView) {
    auto* pad = AddControl<CAutoTakeKeyPadDlg>();
    ASSERT_EQ(pad->Create(123456789), 1);
    pad->SetAmount(700);
    pad->Show();
    // Keys 0 to 6 enter seven digits. The refusal keeps them, so key 7 alone makes up the eight
    // needed.
    for (int key = 0; key < 7; ++key) Command(pad, CMD_KEYPAD_DIGIT, key);
    Command(pad, CMD_KEYPAD_CONFIRM);  // seven digits: refused
    EXPECT_EQ(Texts(), std::vector<std::string>{"保护密码至少要有8位,不能超过16位。"});
    EXPECT_TRUE(pad->IsVisible());
    Command(pad, CMD_KEYPAD_DIGIT, 7);
    Command(pad, CMD_KEYPAD_CONFIRM);
    // One event in all: the refused confirm sent nothing.
    ASSERT_EQ(m_receiver->events.size(), 1u);
    EXPECT_EQ(m_receiver->events[0].code, kViewTakeWithPassword);
    EXPECT_EQ(m_receiver->events[0].param1, 700);
    EXPECT_FALSE(pad->IsVisible());
    std::string digits;
    // Keys are pressed by position, so the digits entered are read from the pad's order. The
    // checksum must be computed with the same number that Create was given.
    for (int key = 0; key < 8; ++key) digits += char('0' + pad->GetOrder()[key]);
    EXPECT_EQ(pad->GetChecksum(), CNumKeyPadDlg::ComputeChecksum(digits.c_str(), 123456789));
}

}  // namespace

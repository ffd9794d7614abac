// The keypad on a paint module with the skin pictures: checksums, the shuffle with injected
// numbers, the star display, and where a confirm goes.
#include "services/num_key_pad_dlg.h"

#include <gtest/gtest.h>

#include <deque>

#include "engine/input_state.h"
#include "side_panel/input_box.h"
#include "side_panel/rich_text_line.h"
#include "tests/side_panel/box_fixture.h"

namespace {

// Collects the notices instead of showing them, so a test can read why a confirm was refused.
class TestKeyPad : public CNumKeyPadDlg {
public:
    std::vector<std::string> notices;

protected:
    void ShowNotice(const std::string& text) override { notices.push_back(text); }
};

class KeyPadTest : public SkinTest {
protected:
    KeyPadTest() {
        AddPicture("系统通知框_按钮", Strip(34, 30));
        m_pad = AddControl<TestKeyPad>();
        // An empty queue yields 0, which still shuffles: swapping each entry in turn with entry 0
        // turns 0..9 into 9,0,1,...,8. A test that calls Show without numbers must therefore look
        // digits up in GetOrder.
        m_pad->SetRandomSource([this] {
            if (m_numbers.empty()) return 0u;
            const uint32_t n = m_numbers.front();
            m_numbers.pop_front();
            return n;
        });
        // The argument is the challenge; the shuffle test relies on it, as it confirms without
        // calling SetChallenge.
        EXPECT_EQ(m_pad->Create(123456789), 1);
    }
    // Presses digit key i through the keypad's own command.
    void Key(int32_t code, intptr_t param1 = 0) {
        EventRecord r;
        MakeEventRecord(&r, m_pad->GetId(), code, param1, 0);
        m_pad->OnEvent(&r);
    }
    // Types the digits with the keys in their identity order (before any shuffle).
    void Type(const char* digits) {
        for (const char* c = digits; *c; ++c) Key(CMD_KEYPAD_DIGIT, *c - '0');
    }
    std::string Display() { return m_pad->GetDisplay()->GetText(); }

    TestKeyPad* m_pad = nullptr;
    std::deque<uint32_t> m_numbers;
};

TEST(KeyPadChecksum, GroupsOfFourAndTheChallengeHalves) {
    struct Case {
        const char* password;
        int32_t challenge;
        int32_t expected;
    };
    // The password is cut into groups of four from the left, and a shorter tail counts as a number
    // of its own: "1234567890" gives 1234, 5678 and 90. The challenge adds its quotient and its
    // remainder by 10000, here 12345 and 6789.
    const Case cases[] = {
        {"12345678", 123456789, 1234 + 5678 + 12345 + 6789},  // 26046
        {"123456789", 123456789, 1234 + 5678 + 9 + 12345 + 6789},
        {"1234567890", 123456789, 1234 + 5678 + 90 + 12345 + 6789},
        {"1234567890123456", 0, 1234 + 5678 + 9012 + 3456},
        {"12345678", -123456789, 1234 + 5678 - 12345 - 6789},  // truncation toward zero
        {"00000000", 9999, 9999},
        {"9999999999999999", 2147483647, int32_t(4 * 9999 + 214748 + 3647)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CNumKeyPadDlg::ComputeChecksum(c.password, c.challenge), c.expected)
            << c.password << " " << c.challenge;
    EXPECT_EQ(CNumKeyPadDlg::ComputeChecksum("12345678", 123456789), 26046);
    // Truncation gives -12345 and -6789, so 6912 - 19134 = -12222. Rounding down would give -12346
    // and 3211, and a different sum of -2223.
    EXPECT_EQ(CNumKeyPadDlg::ComputeChecksum("12345678", -123456789), -12222);
}

TEST_F(KeyPadTest, DigitsShowAsStarsUpToSixteenAndBackspaceStopsAtEmpty) {
    Type("12345678901234567");  // the 17th is ignored
    EXPECT_EQ(m_pad->GetPasswordLength(), 16);
    EXPECT_EQ(Display(), std::string(16, '*'));
    Key(CMD_KEYPAD_BACKSPACE);
    EXPECT_EQ(Display(), std::string(15, '*'));
    // the keyboard never reaches the display: its typing bit is off
    InputState typed;
    typed.character[0] = '5';
    m_pad->GetDisplay()->GetEdit()->OnTextInput(&typed);
    EXPECT_EQ(Display(), std::string(15, '*'));
    EXPECT_EQ(m_pad->GetPasswordLength(), 15);
    m_pad->ClearPassword();
    EXPECT_EQ(m_pad->GetPasswordLength(), 0);
    // A backspace on an empty password must leave the length at 0 and not run below it.
    Key(CMD_KEYPAD_BACKSPACE);
    EXPECT_EQ(m_pad->GetPasswordLength(), 0);
    EXPECT_EQ(Display(), "");
}

TEST_F(KeyPadTest, ShuffleSwapsWithTheInjectedNumbersAndRecaptions) {
    EXPECT_EQ(m_pad->GetKeyCaption(0), "0");
    EXPECT_EQ(m_pad->GetKeyCaption(10), "←");
    EXPECT_EQ(m_pad->GetKeyCaption(11), "确定");
    // i = 0..9 swaps order[i] with order[r % 10]
    m_numbers = {13, 0, 9, 3, 24, 5, 6, 7, 8, 0};
    m_pad->Show();
    // Modulo 10 the numbers are 3,0,9,3,4,5,6,7,8,0. Swapping 0 with 3 gives 3,1,2,0; 1 with 0
    // gives 1,3,2,0; 2 with 9 puts 9 third and 2 last; 9 with 0 brings 2 to the front and 1 to the
    // end. The other swaps change nothing.
    const int32_t expected[10] = {2, 3, 9, 0, 4, 5, 6, 7, 8, 1};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(m_pad->GetOrder()[i], expected[i]) << i;
        EXPECT_EQ(m_pad->GetKeyCaption(i), std::to_string(expected[i])) << i;
    }
    // a digit key types the digit it shows; the next showing starts from this order
    Key(CMD_KEYPAD_DIGIT, 0);
    Key(CMD_KEYPAD_DIGIT, 9);
    m_numbers = {1, 1, 2, 3, 4, 5, 6, 7, 8, 9};  // swaps entries 0 and 1 only
    m_pad->Show();
    EXPECT_EQ(m_pad->GetOrder()[0], 3);
    EXPECT_EQ(m_pad->GetOrder()[1], 2);
    EXPECT_EQ(m_pad->GetKeyCaption(0), "3");
    Type("000000");  // key 0 now types 3
    m_pad->SetTarget(KEYPAD_TO_TAKE_DIALOG);
    m_receiver->SetName("TakeDepositDlg");
    Key(CMD_KEYPAD_CONFIRM);
    // Keys 0 and 9 typed 2 and 1 before the second Show, which keeps digits already entered. Six
    // 3s follow, making exactly the eight digits a confirm needs.
    EXPECT_EQ(m_pad->GetChecksum(), CNumKeyPadDlg::ComputeChecksum("21333333", 123456789));
}

TEST_F(KeyPadTest, ConfirmSendsToItsTargetAndKeepsOnlyTheChecksum) {
    struct Case {
        int32_t target;
        const char* name;
        int expectedCode;
    };
    for (const Case c : {Case{KEYPAD_TO_TAKE_DIALOG, "TakeDepositDlg", CMD_TAKE_DEPOSIT_WITHDRAW},
                         Case{KEYPAD_TO_INPUT_BAR, "InputBar", CMD_INPUT_BAR_KEYPAD_DONE}}) {
        // The keypad finds its receiver by name, so the fixture's receiver takes the name that
        // belongs to the target of this round.
        m_receiver->SetName(c.name);
        m_pad->Show();
        m_pad->SetTarget(c.target);
        m_pad->SetChallenge(123456789);
        m_pad->ClearPassword();
        for (int d : {1, 2, 3, 4, 5, 6, 7, 8}) {
            // press the key that shows d, whatever the shuffle made of them
            for (int i = 0; i < 10; ++i)
                if (m_pad->GetOrder()[i] == d) Key(CMD_KEYPAD_DIGIT, i);
        }
        Key(CMD_KEYPAD_CONFIRM);
        Deliver();
        // The checksum must outlive the closing, since it is all that remains for the receiver
        // once the digits are wiped.
        EXPECT_EQ(m_pad->GetChecksum(), 26046);
        EXPECT_EQ(Received(), std::vector<int>{c.expectedCode}) << c.name;
        EXPECT_FALSE(m_pad->IsVisible());
        EXPECT_EQ(m_pad->GetPasswordLength(), 0);  // wiped on close
        EXPECT_TRUE(m_pad->notices.empty());
    }
}

TEST_F(KeyPadTest, ShortPasswordIsRefusedAndNothingIsSent) {
    m_receiver->SetName("TakeDepositDlg");
    m_pad->Show();
    m_pad->ClearPassword();
    // Seven digits are one short of the minimum. Which digit key 1 types after the shuffle doesn't
    // matter, as only the length decides.
    for (int i = 0; i < 7; ++i) Key(CMD_KEYPAD_DIGIT, 1);
    Key(CMD_KEYPAD_CONFIRM);
    Deliver();
    EXPECT_EQ(m_pad->notices, std::vector<std::string>{"保护密码至少要有8位,不能超过16位。"});
    EXPECT_TRUE(Received().empty());
    EXPECT_EQ(m_pad->GetChecksum(), 0);
    // The refusal leaves the keypad open with its digits, so the user can simply type on.
    EXPECT_TRUE(m_pad->IsVisible());
    EXPECT_EQ(m_pad->GetPasswordLength(), 7);
}

TEST_F(KeyPadTest, MissingTargetSendsNothingButCloses) {
    m_pad->Show();
    m_pad->SetTarget(KEYPAD_TO_INPUT_BAR);
    // Eight digits pass the length check, so the confirm gets as far as looking for "InputBar", a
    // name that no control bears in this test.
    Type("11111111");
    Key(CMD_KEYPAD_CONFIRM);
    Deliver();
    EXPECT_TRUE(Received().empty());
    EXPECT_FALSE(m_pad->IsVisible());
}

}  // namespace

// The safe box through the request client and the stand-in server on 127.0.0.1: amounts that
// send nothing, the deposit with its question and closing notice, a deposit cut to what may
// leave the game, the take-out with the keypad's checksum, a user without a password, failed
// challenge queries that send nothing, and balance replies that do or do not redraw.
#include "services/safe_box_dlg.h"

#include <gtest/gtest.h>

#include "engine/canvas_entity.h"
#include "engine_ui/picture_button.h"
#include "services/num_key_pad_dlg.h"
#include "services/save_deposit_dlg.h"
#include "services/take_deposit_dlg.h"
#include "side_panel/input_box.h"
#include "side_panel/skin_combo_box.h"
#include "tests/services/safe_box_fixture.h"

namespace {

// Drives the dialogs by sending commands to their handlers, as the buttons would, and then looks
// at three places: the message boxes kept by the application, the requests the server read, and
// the server's balance.
class SafeBoxDlgTest : public SafeBoxTest {
protected:
    // Opens the safe box through the input bar, then the amount dialog the command opens.
    template <class Dialog>
    Dialog* OpenAmountDialog(int32_t command) {
        m_bar->OpenSafeBox();
        CSafeBoxDlg* box = m_bar->GetSafeBoxDlg();
        EXPECT_NE(box, nullptr);
        if (!box) return nullptr;
        EXPECT_TRUE(box->IsVisible());
        Command(box, command);
        // Opening the safe box may itself send requests or show boxes. Both lists are emptied so
        // that a test sees only what its own steps cause.
        m_server->ClearRequests();
        m_app->boxes.clear();
        // The cast gives null when the dialog is missing or of another type, so callers assert the
        // result before using it.
        return dynamic_cast<Dialog*>(
            FindObject(command == CMD_SAFEBOX_OPEN_SAVE ? "SaveDepositDlg" : "TakeDepositDlg"));
    }
    EntityBase* FindObject(const char* name) { return m_receiver->FindObject(name); }
    static void Type(CDepositAmountDlg* dialog, const char* text) {
        // An empty text is left at the clearing, and SetText is not called for it.
        dialog->GetAmountBox()->Clear();
        if (*text) dialog->GetAmountBox()->SetText(text);
    }
    // Types the password on the keypad's shuffled keys: the key that shows each digit.
    static void TypeOnKeypad(CNumKeyPadDlg* pad, const char* digits) {
        // The command carries the index of the key and not the digit. If key 3 shows 7, typing '7'
        // sends 3. The search relies on each digit standing on exactly one key.
        for (const char* c = digits; *c; ++c)
            for (int key = 0; key < 10; ++key)
                if (pad->GetOrder()[key] == *c - '0') Command(pad, CMD_KEYPAD_DIGIT, key);
    }
};

TEST_F(SafeBoxDlgTest, AmountsThatAreNoPositiveNumberSendNothing) {
    for (int32_t command : {CMD_SAFEBOX_OPEN_SAVE, CMD_SAFEBOX_OPEN_TAKE}) {
        // The common base class is enough here, so one loop body serves both the deposit and the
        // take-out.
        auto* dialog = OpenAmountDialog<CDepositAmountDlg>(command);
        ASSERT_NE(dialog, nullptr);
        const int32_t ok = command == CMD_SAFEBOX_OPEN_SAVE ? int32_t(CMD_SAVE_DEPOSIT_OK)
                                                            : int32_t(CMD_TAKE_DEPOSIT_OK);
        for (const char* text : {"0", "", "abc", "-5"}) {
            Type(dialog, text);
            Command(dialog, ok);
            // Texts empties the list as it reads it, so each round must produce exactly one
            // message of its own.
            EXPECT_EQ(Texts(), std::vector<std::string>{"请输入银子数额。"}) << text;
            EXPECT_TRUE(dialog->IsVisible());
        }
        // Checked after all four texts, since the request history keeps everything since the
        // dialog was opened.
        EXPECT_TRUE(SafeBoxRequests().empty());
    }
}

TEST_F(SafeBoxDlgTest, DepositAsksThenSendsAndItsNoticeClosesTheSafeBox) {
    auto* save = OpenAmountDialog<CSaveDepositDlg>(CMD_SAFEBOX_OPEN_SAVE);
    ASSERT_NE(save, nullptr);
    Type(save, "100");
    Command(save, CMD_SAVE_DEPOSIT_OK);
    ASSERT_EQ(m_app->boxes.size(), 1u);
    EXPECT_EQ(m_app->boxes[0].text, "确定要从【欢乐场】划出【100两】银子到保险箱?");
    EXPECT_EQ(m_app->boxes[0].flags, 53);
    // The amount dialog hides as soon as the question is asked, but nothing is sent until the
    // question is answered with OK.
    EXPECT_FALSE(save->IsVisible());
    EXPECT_TRUE(SafeBoxRequests().empty());

    PressOk();
    // The deposit (200042) is followed by a balance query (200040), which is how the dialog learns
    // the new 1000 + 100 = 1100.
    EXPECT_EQ(SafeBoxRequests(), (std::vector<int32_t>{200042, 200040}));
    EXPECT_EQ(m_server->GetSafeBoxBalance(kSafeBoxUser), 1100);
    EXPECT_EQ(m_bar->GetSafeBoxDlg()->GetBalance(), 1100);  // queried again
    ASSERT_EQ(m_app->boxes.size(), 2u);
    EXPECT_EQ(m_app->boxes[1].text, "银子已经存入保险箱！");
    EXPECT_EQ(m_app->boxes[1].flags, 48);
    // An accepted amount is remembered under the key of its own direction, so the take-out's entry
    // stays absent.
    EXPECT_EQ(Ini("qsjp.ini", "DEPOSIT", "Save"), "100|");
    EXPECT_EQ(Ini("qsjp.ini", "DEPOSIT", "Take"), "<none>");
    EXPECT_TRUE(m_bar->GetSafeBoxDlg()->IsVisible());
    // The notice's OK carries the command that closes the safe box; until then it stays visible.
    PressOk();
    EXPECT_FALSE(m_bar->GetSafeBoxDlg()->IsVisible());
}

TEST_F(SafeBoxDlgTest, DepositRefusedForGiftSilverLeavesTheAllowedAmountInTheBox) {
    // The server from SetUp is replaced, which also cuts the connection, so Connect has to follow
    // before a dialog is opened.
    StartServer("12345678", 300);  // 800 in the game, 300 must stay
    Connect();
    auto* save = OpenAmountDialog<CSaveDepositDlg>(CMD_SAFEBOX_OPEN_SAVE);
    ASSERT_NE(save, nullptr);
    Type(save, "700");
    Command(save, CMD_SAVE_DEPOSIT_OK);
    PressOk();
    const ReceivedRequest deposit = LastRequest(200042);
    EXPECT_EQ(WordOf(deposit, 20), 700);
    // Besides the amount at 20, the request carries the silver in the game at 80, here the 800 of
    // the fixture's player record.
    EXPECT_EQ(WordOf(deposit, 80), 800);
    EXPECT_EQ(
        m_app->boxes.back().text,
        "很抱歉，由于您在初次进入游戏房间时获赠了银两,系统只允许你转出500两。(至少保留300两)");
    // 800 in the game less the 300 to keep allows 500. The box is refilled with that amount, but
    // nothing is sent for it by itself.
    EXPECT_EQ(save->GetAmountBox()->GetText(), "500");
    EXPECT_EQ(m_server->GetSafeBoxBalance(kSafeBoxUser), 1000);
    // A refused deposit is not remembered in the settings file.
    EXPECT_EQ(Ini("qsjp.ini", "DEPOSIT", "Save"), "<none>");
}

TEST_F(SafeBoxDlgTest, TakeOutGoesThroughTheKeypadWithTheChallengesChecksum) {
    auto* take = OpenAmountDialog<CTakeDepositDlg>(CMD_SAFEBOX_OPEN_TAKE);
    ASSERT_NE(take, nullptr);
    Type(take, "100");
    Command(take, CMD_TAKE_DEPOSIT_OK);
    // LastRequest leaves the history alone while SafeBoxRequests empties it, so the single request
    // must be looked at first.
    EXPECT_EQ(WordOf(LastRequest(200043), 0), kSafeBoxUser);
    // Only the challenge has been fetched so far; the withdrawal waits for the password from the
    // keypad.
    EXPECT_EQ(SafeBoxRequests(), std::vector<int32_t>{200043});
    EXPECT_FALSE(take->IsVisible());
    CNumKeyPadDlg* pad = m_bar->GetKeypad();
    ASSERT_NE(pad, nullptr);
    EXPECT_TRUE(pad->IsVisible());

    TypeOnKeypad(pad, "12345678");
    Command(pad, CMD_KEYPAD_CONFIRM);
    const ReceivedRequest withdrawal = LastRequest(200041);
    EXPECT_EQ(WordOf(withdrawal, 20), 100);
    // The checksum is a fixed number because the fixture's server always gives the challenge
    // 123456789 and the password is 12345678.
    EXPECT_EQ(WordOf(withdrawal, 24), 26046);
    EXPECT_EQ(SafeBoxRequests(), (std::vector<int32_t>{200041, 200040}));
    EXPECT_EQ(m_server->GetSafeBoxBalance(kSafeBoxUser), 900);
    // 1000 - 100 = 900, taken over by the query that follows the withdrawal.
    EXPECT_EQ(m_bar->GetSafeBoxDlg()->GetBalance(), 900);
    EXPECT_EQ(m_app->boxes.back().text, "银子已经成功划入 欢乐场");
    EXPECT_EQ(Ini("qsjp.ini", "DEPOSIT", "Take"), "100|");
    PressOk();
    EXPECT_FALSE(m_bar->GetSafeBoxDlg()->IsVisible());

    // a wrong password reaches the server, which refuses it with its own text
    Command(m_bar->GetSafeBoxDlg(), CMD_SAFEBOX_OPEN_TAKE);
    // No amount is typed again, and the same dialog and keypad objects are used, so this step
    // relies on them outliving the closing of the safe box and on the amount box still holding a
    // usable number.
    Command(take, CMD_TAKE_DEPOSIT_OK);
    TypeOnKeypad(pad, "87654321");
    Command(pad, CMD_KEYPAD_CONFIRM);
    EXPECT_EQ(m_app->boxes.back().text, "保护密码计算结果错误。");
    // The refusal must leave the 900 from the first take-out untouched.
    EXPECT_EQ(m_server->GetSafeBoxBalance(kSafeBoxUser), 900);
}

TEST_F(SafeBoxDlgTest, TheKeypadIsDrawnInItsFrameWithItsTitleOverTheSafeBox) {
    auto* take = OpenAmountDialog<CTakeDepositDlg>(CMD_SAFEBOX_OPEN_TAKE);
    ASSERT_NE(take, nullptr);
    Type(take, "100");
    Command(take, CMD_TAKE_DEPOSIT_OK);
    CNumKeyPadDlg* pad = m_bar->GetKeypad();
    ASSERT_NE(pad, nullptr);
    const ShownFrame shown = Shown();
    SaveShown(shown, "safe_box_keypad");

    // Positions are cut to whole pixels, so that the rectangles can be compared with pixel
    // coordinates.
    auto rectOf = [](const EntityBase* e) {
        return plat::RECT{int(e->GetLeft()), int(e->GetTop()), int(e->GetRight()),
                          int(e->GetBottom())};
    };
    std::vector<plat::RECT> parts{rectOf(pad->GetDisplay()), rectOf(pad->GetTitleCanvas()),
                                  rectOf(pad->GetCloseButton())};
    for (int i = 0; i < CNumKeyPadDlg::kKeys; ++i) parts.push_back(rectOf(pad->GetKey(i)));
    const plat::RECT area = rectOf(pad);
    // The content is 190 wide and the borders add 20 in total. A different width would make the
    // pixel scan below check the wrong area.
    ASSERT_EQ(area.right - area.left, 210);  // 190 x 180 inside the frame's borders
    // Between its own parts the keypad shows only its frame and fill (one colour in these
    // pictures): nothing of the safe box's texts beneath it.
    const uint32_t frame = shown.At(area.left, area.top);
    // Every pixel outside the listed parts is compared with the corner pixel, which belongs to the
    // frame. Rectangles include their left and top edges but not their right and bottom ones, as
    // in the loops.
    int foreign = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            bool onPart = false;
            for (const plat::RECT& r : parts)
                onPart = onPart || (x >= r.left && x < r.right && y >= r.top && y < r.bottom);
            if (!onPart && shown.At(x, y) != frame) ++foreign;
        }
    EXPECT_EQ(foreign, 0);
    // The title is written on it.
    const plat::RECT title = rectOf(pad->GetTitleCanvas());
    // This only proves that something in another colour is drawn in the title's area; it does not
    // compare the characters.
    int written = 0;
    for (int y = title.top; y < title.bottom; ++y)
        for (int x = title.left; x < title.right; ++x) written += shown.At(x, y) != frame;
    EXPECT_GT(written, 0) << "请输入保护密码";
}

TEST_F(SafeBoxDlgTest, WithoutPasswordTheTakeOutSendsZeroAndShowsNoKeypad) {
    StartServer("");
    Connect();
    auto* take = OpenAmountDialog<CTakeDepositDlg>(CMD_SAFEBOX_OPEN_TAKE);
    ASSERT_NE(take, nullptr);
    Type(take, "100");
    Command(take, CMD_TAKE_DEPOSIT_OK);
    // The word that otherwise holds the checksum is 0 when the user has no password.
    EXPECT_EQ(WordOf(LastRequest(200041), 24), 0);
    EXPECT_EQ(SafeBoxRequests(), (std::vector<int32_t>{200043, 200041, 200040}));
    // The keypad is created only when it is needed, so it must not exist at all here.
    EXPECT_EQ(m_bar->GetKeypad(), nullptr);
    EXPECT_FALSE(take->IsVisible());
    EXPECT_EQ(m_server->GetSafeBoxBalance(kSafeBoxUser), 900);
}

TEST_F(SafeBoxDlgTest, OnlyNoPasswordSkipsTheKeypadOtherChallengeFailuresSendNothing) {
    auto* take = OpenAmountDialog<CTakeDepositDlg>(CMD_SAFEBOX_OPEN_TAKE);
    ASSERT_NE(take, nullptr);
    Type(take, "100");
    m_server->SetReply(200043, 60019);  // maintenance
    Command(take, CMD_TAKE_DEPOSIT_OK);
    EXPECT_EQ(Texts(), std::vector<std::string>{"非常抱歉，系统正在维护中，请稍候再操作。"});
    // The amount dialog stays open after a failed challenge, so the user can try again without
    // typing the amount anew.
    EXPECT_TRUE(take->IsVisible());
    m_client.Disconnect();  // a lost connection is no "no password" either
    Command(take, CMD_TAKE_DEPOSIT_OK);
    // The first message was already taken out by Texts, so this one belongs to the lost
    // connection.
    EXPECT_EQ(Texts().size(), 1u);
    // The one request is from the first attempt; the second never reached the server.
    EXPECT_EQ(SafeBoxRequests(), std::vector<int32_t>{200043});
    EXPECT_EQ(m_bar->GetKeypad(), nullptr);
}

// Counts each drawing of the body and then lets the real dialog draw, so its behaviour stays the
// same.
class CountingSafeBox : public CSafeBoxDlg {
public:
    void DrawBody() override {
        ++draws;
        CSafeBoxDlg::DrawBody();
    }
    int draws = 0;
};

TEST_F(SafeBoxDlgTest, AnEqualBalanceDoesNotRedrawAndAFailureKeepsTheOld) {
    auto* box = AddControl<CountingSafeBox>();
    // 1000 is also the server's starting balance, so the query that follows brings an equal value
    // and must not draw again.
    ASSERT_EQ(box->Create(1000), 1);
    EXPECT_EQ(box->draws, 1);
    box->QueryBalance();
    EXPECT_EQ(box->draws, 1);
    m_server->SetSafeBoxBalance(kSafeBoxUser, 4321);
    Command(box, CMD_SAFEBOX_REQUERY);
    EXPECT_EQ(box->draws, 2);
    EXPECT_EQ(box->GetBalance(), 4321);
    // An emptied safe box shows 0.
    m_server->SetSafeBoxBalance(kSafeBoxUser, 0);
    Command(box, CMD_SAFEBOX_REQUERY);
    EXPECT_EQ(box->draws, 3);
    EXPECT_EQ(box->GetBalance(), 0);
    // A balance other than 0 is restored before the failure, so that keeping the old value can be
    // told from falling back to 0.
    m_server->SetSafeBoxBalance(kSafeBoxUser, 4321);
    Command(box, CMD_SAFEBOX_REQUERY);
    m_server->SetReply(200040, 60087);
    box->QueryBalance();
    EXPECT_EQ(Texts(), std::vector<std::string>{"保险箱打开失败。"});
    EXPECT_EQ(box->GetBalance(), 4321);
    // A negative balance stands for a failed query: it is handed back to the caller but not
    // stored.
    EXPECT_EQ(box->SetBalance(-1), -1);
    EXPECT_EQ(box->GetBalance(), 4321);
}

}  // namespace

// The message and notice boxes: the close button's answer by the number of buttons, the
// countdown's end by style, the measures at font size 14, one answer only, the reason box's
// text with OK, and the web address that OK opens (web addresses only, as one argument).
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/canvas_entity.h"
#include "engine/picture_entity.h"
#include "engine_ui/picture_button.h"
#include "engine_ui/rich_edit.h"
#include "side_panel/look_card_request_box.h"
#include "side_panel/quit_request_box.h"
#include "side_panel/reason_input_box.h"
#include "side_panel/sys_msg_box.h"
#include "tests/side_panel/box_fixture.h"

namespace {

// Codes carried by the two answer records. The tests read them back through Received() to tell
// which answer a box gave.
constexpr int kOk = 501, kCancel = 502;

// Drives the boxes in two ways: by real clicks and frames, or by events handed straight to
// OnEvent, which need no time to pass.
class SysMsgBoxTest : public SkinTest {
protected:
    template <class T = CSysMsgBox>
    T* AddBox() {
        T* box = AddControl<T>();
        return box;
    }
    // The answer records are locals that end with this call, while the answers arrive later, so
    // the tests also depend on the box not needing these pointers after Create.
    CSysMsgBox* MessageBox(const char* text, int seconds, int style) {
        auto* box = AddBox();
        const EventRecord ok = To(kOk), cancel = To(kCancel);
        EXPECT_EQ(box->Create(text, &ok, &cancel, seconds, style, "face", "", ""), 1);
        box->MoveTo(400, 300);
        box->Show();
        box->Invalidate();
        return box;
    }
    // One call stands for one second of the countdown, with no frame time spent.
    void Tick(CSysMsgBox* box) {
        EventRecord tick;
        MakeEventRecord(&tick, box->GetId(), CMD_MSGBOX_TICK, 0, 0);
        box->OnEvent(&tick);
    }
    // A frame has to run first, because an answered box is looked up only after the engine had a
    // turn to remove it. The lookup goes by id, since the box pointer may no longer be valid.
    bool Gone(int id) {
        Frame();
        return m_objects->GetObjectById(id) == nullptr;
    }
};

TEST_F(SysMsgBoxTest, CloseButtonAnswersOkAloneAndCancelBesideCancel) {
    for (int style : {0, int(MSGBOX_TWO_BUTTONS)}) {
        CSysMsgBox* box = MessageBox("提示", 0, style);
        // Taken before the click, as the box must not be touched once it has been answered and a
        // frame has run.
        const int id = box->GetId();
        ASSERT_NE(box->GetCloseButton(), nullptr);
        EXPECT_EQ(box->GetCancelButton() != nullptr, style == MSGBOX_TWO_BUTTONS);
        PictureButton* close = box->GetCloseButton();
        Frame(600);
        Click(int(close->GetX()), int(close->GetY()));
        // Received() also empties the list, so the next pass starts from nothing. Style 0 expects
        // kOk, the two-button style kCancel.
        EXPECT_EQ(Received(), std::vector<int>{style ? kCancel : kOk}) << style;
        EXPECT_TRUE(Gone(id));
        Frame(600);
    }
}

TEST_F(SysMsgBoxTest, CountdownEndsBelowZeroWithItsStylesAnswer) {
    for (int style : {MSGBOX_TWO_BUTTONS | MSGBOX_CANCEL_AT_END, int(MSGBOX_TWO_BUTTONS)}) {
        CSysMsgBox* box = MessageBox("倒计时", 5, style);
        ASSERT_NE(box->GetCountdownCanvas(), nullptr);
        // Five ticks take 5 down to 0, and 0 itself gives no answer yet.
        for (int i = 0; i < 5; ++i) Tick(box);
        EXPECT_EQ(box->GetSecondsLeft(), 0);
        EXPECT_TRUE(Received().empty());
        Tick(box);  // the sixth: below zero
        EXPECT_EQ(Received(), std::vector<int>{style & MSGBOX_CANCEL_AT_END ? kCancel : kOk});
        Tick(box);  // no second answer
        EXPECT_TRUE(Received().empty());
        Frame();
    }
    // The engine's repeating action drives it: 5 s and the sixth second answers.
    MessageBox("倒计时", 5, MSGBOX_CANCEL_AT_END);
    // 55 frames of 100 ms make 5.5 s, so five ticks have passed. Twelve more reach 6.7 s, beyond
    // the sixth.
    for (int i = 0; i < 55; ++i) Frame(100);
    EXPECT_TRUE(Received().empty());
    for (int i = 0; i < 12; ++i) Frame(100);
    EXPECT_EQ(Received(), std::vector<int>{kCancel});
}

TEST_F(SysMsgBoxTest, MeasuresAtFontSize14) {
    CSysMsgBox* plain = MessageBox("短", 0, 0);
    EXPECT_EQ(plain->GetFontSize(), 14);
    EXPECT_EQ(plain->GetMargin(), 21);
    EXPECT_EQ(plain->GetGap(), 14);
    // Even a one-character text gets the minimum area: 17 font sizes wide (238) and four lines
    // high (56).
    EXPECT_EQ(plain->GetMeasuredTextWidth(), 14 * 17);
    EXPECT_EQ(plain->GetMeasuredTextHeight(), 14 * 4);
    EXPECT_EQ(plain->GetPictureWidth(), 0);
    plat::RECT client;
    plain->GetClientRect(&client);
    // Margin, text, margin: 280 in all.
    EXPECT_EQ(client.right - client.left, 21 + 238 + 21);
    EXPECT_EQ(client.bottom - client.top, 24 + 2 * 14 + 56 + 14);

    CSysMsgBox* pictured = MessageBox("短", 0, MSGBOX_PICTURE);
    EXPECT_EQ(pictured->GetPictureWidth(), 40);
    pictured->GetClientRect(&client);
    // With a picture, 10 + 40 takes the place of the left margin of 21, giving 309.
    EXPECT_EQ(client.right - client.left, 10 + 40 + 238 + 21);
    ASSERT_NE(pictured->GetPictureObject(), nullptr);

    // 238 / 7 = 34 characters to a line at 7 pixels each, times 10, makes 340 characters.
    const std::string longText(14 * 17 / 7 * 10, 'x');  // wraps onto more than four lines
    CSysMsgBox* tall = MessageBox(longText.c_str(), 0, 0);
    EXPECT_GT(tall->GetMeasuredTextHeight(), 56);

    auto* look = AddBox<CLookCardRequestBox>();
    look->Show("一个很长很长很长很长的名字", "face", nullptr, nullptr);  // 26 bytes
    EXPECT_EQ(look->GetMeasuredTextWidth(), 14 * 18);
    EXPECT_EQ(look->GetMeasuredTextHeight(), 28);
    EXPECT_EQ(look->GetCloseButton(), nullptr);
    EXPECT_EQ(look->GetTitle(), "");
    EXPECT_EQ(look->GetStyle(), 21);
    auto* shortName = AddBox<CLookCardRequestBox>();
    shortName->Show("ab", "face", nullptr, nullptr);
    EXPECT_EQ(shortName->GetMeasuredTextWidth(), 14 * 12);

    auto* quit = AddBox<CQuitRequestBox>();
    quit->Show("ab", "", "face", nullptr, nullptr, 0);  // an empty reason: the request line only
    EXPECT_EQ(quit->GetMeasuredTextHeight(), 28);
    EXPECT_NE(quit->GetTextCanvas()->GetPixel(1, 14 + 5), 0xff00ffu);  // the first rule
}

TEST_F(SysMsgBoxTest, QuitRequestCountsSilentlyAndRefusesAtTheEnd) {
    auto* quit = AddBox<CQuitRequestBox>();
    const EventRecord ok = To(kOk), cancel = To(kCancel);
    quit->Show("ab", "有事", "face", &ok, &cancel, 2);
    // No countdown is shown, yet the ticks still count: two bring 2 to 0 and the third answers
    // with Cancel.
    EXPECT_EQ(quit->GetCountdownCanvas(), nullptr);
    for (int i = 0; i < 2; ++i) Tick(quit);
    EXPECT_TRUE(Received().empty());
    Tick(quit);
    EXPECT_EQ(Received(), std::vector<int>{kCancel});
}

TEST_F(SysMsgBoxTest, ReasonBoxHandsItsTextOverWithOk) {
    auto* box = AddBox<CReasonInputBox>();
    std::string got;
    m_receiver->onEvent = [&](const EventRecord& r) {
        if (r.code != kOk) return;
        // The OK record's param1 holds the address of a char array that now belongs to the
        // receiver, so it is freed here with delete[]. Other codes return earlier and leave param1
        // alone.
        std::unique_ptr<char[]> text(reinterpret_cast<char*>(r.param1));
        got = text.get();
    };
    const EventRecord ok = To(kOk), cancel = To(kCancel);
    ASSERT_EQ(box->Show("理由", &ok, &cancel, 3), 1);
    EXPECT_EQ(box->GetStyle(), 5);
    EXPECT_EQ(box->GetMeasuredTextHeight(), 14 * 3 + 56 + 6);
    // The limit counts bytes: at two bytes a character, 4 leaves room for "有事" only.
    box->SetMaxLength(4);
    ASSERT_NE(box->GetEdit(), nullptr);
    box->GetEdit()->AppendText("有事先走");
    box->GetEdit()->AppendText("了");  // past the limit
    EventRecord press;
    MakeEventRecord(&press, box->GetId(), CMD_MSGBOX_OK, 0, 0);
    box->OnEvent(&press);
    // The second press must neither answer again nor hand over another text. No frame runs in
    // between, so box is still there to take it.
    box->OnEvent(&press);
    EXPECT_EQ(got, "有事");
    EXPECT_EQ(Received(), std::vector<int>{kOk});
}

TEST_F(SysMsgBoxTest, OkOpensOnlyWebAddressesAsOneArgument) {
    const char* addresses[] = {"http://a.test/p?q=1&r=2", "file:///etc/passwd", "/usr/bin/xterm",
                               "C:\\x.exe", "HTTPS://b.test/"};
    // OK is answered for every address, whether or not it is opened.
    for (const char* url : addresses) {
        CSysMsgBox* box = MessageBox("打开", 0, 0);
        box->SetUrl(url, 0);
        EventRecord press;
        MakeEventRecord(&press, box->GetId(), CMD_MSGBOX_OK, 0, 0);
        box->OnEvent(&press);
        EXPECT_EQ(Received(), std::vector<int>{kOk}) << url;
    }
    // Of the five addresses only the http and HTTPS ones are opened, so the scheme's case doesn't
    // matter. The address is element 1 of a two-element list, its "&" intact and not splitting it.
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].size(), 2u);
    EXPECT_EQ(opened[0][1], "http://a.test/p?q=1&r=2");
    EXPECT_EQ(opened[1][1], "HTTPS://b.test/");
}

}  // namespace

// The frame scene's boxes are system message boxes built from the scene's arguments.
#include <gtest/gtest.h>

#include "framework/scene_makers.h"
#include "side_panel/quit_request_box.h"
#include "side_panel/reason_input_box.h"
#include "side_panel/scene_box_maker.h"
#include "side_panel/sys_msg_box.h"
#include "tests/side_panel/box_fixture.h"

namespace {

class SceneBoxMakerTest : public SkinTest {
protected:
    SceneBoxMakerTest() { InstallSceneBoxes(); }
    // The maker is installed for the whole program, so it is taken out again and the next test
    // starts without one.
    ~SceneBoxMakerTest() override { InstallSceneBoxMaker(nullptr); }
};

TEST_F(SceneBoxMakerTest, BuildsASystemMessageBoxWithTheArguments) {
    // Both records live on the test's stack and are passed by address, so they must outlast the
    // calls that build the boxes.
    const EventRecord ok = To(50001), cancel = To(50002);
    SceneBoxArgs args{"确定离开?", &ok, &cancel, 5, MSGBOX_TWO_BUTTONS, "", "", ""};
    // The maker returns a general type. The cast gives null for any other kind of box, so the
    // assertion below checks the class as well as the creation.
    auto* box = dynamic_cast<CSysMsgBox*>(GetSceneBoxMaker()->MakeMessageBox(m_receiver, args));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetText(), "确定离开?");
    EXPECT_EQ(box->GetStyle(), MSGBOX_TWO_BUTTONS);
    // No frame runs between building and checking, so the countdown still stands at its full 5
    // seconds.
    EXPECT_EQ(box->GetSecondsLeft(), 5);
    EXPECT_NE(box->GetCancelButton(), nullptr);
    GetSceneBoxMaker()->SetBoxUrl(box, "http://a/b", 1);
    EXPECT_EQ(box->GetUrl(), "http://a/b");
}

TEST_F(SceneBoxMakerTest, BuildsTheReasonAndQuitRequestBoxes) {
    const EventRecord ok = To(50001), cancel = To(50002);
    auto* reason = dynamic_cast<CReasonInputBox*>(
        GetSceneBoxMaker()->MakeReasonBox(m_receiver, "理由", &ok, &cancel, 3, 60));
    ASSERT_NE(reason, nullptr);
    EXPECT_EQ(reason->GetText(), "理由");
    ASSERT_NE(reason->GetEdit(), nullptr);
    auto* quit = dynamic_cast<CQuitRequestBox*>(GetSceneBoxMaker()->MakeQuitRequestBox(
        m_receiver, "阿三", "有事", "Character0Type1", &ok, &cancel, 30));
    ASSERT_NE(quit, nullptr);
    // The maker takes the player's name and the reason as neighbouring strings; this check would
    // catch the two being swapped.
    EXPECT_EQ(quit->GetReason(), "有事");
}

}  // namespace

// The game's table panels: the daily task with its progress, reward and claim button, the
// service buttons with the announcement reminder at both layouts, the base stake and the side
// buttons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/canvas_entity.h"
#include "engine_ui/picture_button.h"
#include "engine_ui/picture_number.h"
#include "game/qsjp_table_view.h"
#include "tests/game/qsjp_view_fixture.h"

namespace {

// Fixes the size of every panel picture and then checks the table's panels by driving the view and
// reading back texts, positions and visibility. Each test puts what the view reads while being
// built, such as room flags, options or a spectator's seat, into m_game first and then calls
// MakeQsjpView. After that it feeds task values, notice state or commands to m_qsjp and looks at
// the result through Panels() and Button(). Requests to the server collect in Sent(), which a test
// empties before the step it wants to measure.
class TablePanelsTest : public QsjpViewTest {
protected:
    // The pictures are registered here because the tests build their view in their own bodies,
    // after this has run. w and h are the size of a single frame: the four-frame sign-in button is
    // entered as 80 wide, and 80 is the width the layout test expects. Changing a size here moves
    // the expected positions below.
    TablePanelsTest() {
        const struct {
            const char* name;
            int w, h, frames;
        } art[] = {
            {"任务面板", 330, 60, 1},
            {"任务银子", 20, 20, 1},
            {"任务经验", 20, 20, 1},
            {"任务奖品数量", 9, 13, 12},
            {"领取任务奖励按钮", 64, 26, 4},
            {"任务按钮完成效果", 76, 38, 6},
            {"任务完成提示气泡", 170, 40, 1},
            {"大分辨率按钮面板", 400, 40, 1},
            {"按钮面板", 330, 34, 1},
            {"大分辨率签到按钮", 80, 34, 4},
            {"大分辨率充值按钮", 80, 34, 4},
            {"大分辨率公告按钮", 80, 34, 4},
            {"大分辨率排行榜按钮", 88, 34, 4},
            {"签到按钮", 64, 28, 4},
            {"充值按钮", 64, 28, 4},
            {"公告按钮", 64, 28, 4},
            {"排行榜按钮", 72, 28, 4},
            {"大分辨率公告提醒", 20, 20, 4},
            {"公告框提醒", 16, 16, 4},
            {"digit_basescore", 12, 18, 12},
            {"放大版_基础分数", 15, 22, 12},
            {"基础银_两", 24, 18, 1},
            {"放大版_基础银_两", 30, 22, 1},
            {"放大版_文字_分", 30, 22, 1},
            {"基础银", 64, 22, 1},
            {"放大版_文字_基础银", 80, 28, 1},
            {"放大版_文字_基础分", 80, 28, 1},
        };
        for (const auto& a : art) AddPicture(a.name, Animated(Strip(a.w, a.h, a.frames)));
    }

    void ShowTask(int task, int progress) { m_qsjp->SetRankValues(task, progress); }
    std::vector<std::string> Lines() { return m_qsjp->Panels().TaskPanelLines(); }
    int Reward(int i) { return m_qsjp->Panels().TaskRewardNumber(i)->GetValue(); }
    // Needs both icons and the silver number visible at once, so a single hidden picture makes it
    // false.
    bool RewardShown() {
        return m_qsjp->Panels().TaskRewardIcon(0)->IsVisible() &&
               m_qsjp->Panels().TaskRewardIcon(1)->IsVisible() &&
               m_qsjp->Panels().TaskRewardNumber(0)->IsVisible();
    }
};

TEST_F(TablePanelsTest, TaskProgressShowsUntilDoneAndThenTheClaimButtonWakes) {
    MakeQsjpView();
    // Task 0 asks for three games, so progress 1 reads 1/3 and progress 3 below completes it.
    ShowTask(0, 1);
    ASSERT_NE(m_qsjp->Panels().TaskPanel(), nullptr);
    EXPECT_TRUE(m_qsjp->Panels().TaskPanel()->IsVisible());
    EXPECT_EQ(Lines(), (std::vector<std::string>{"任务奖励：", "任务：完成3局游戏", " （1/3）"}));
    // This pointer is used again after the later ShowTask calls, so the test relies on the panel
    // updating its button in place instead of making a new one.
    PictureButton* claim = m_qsjp->Panels().TaskClaimButton();
    EXPECT_TRUE(claim->IsVisible());
    EXPECT_FALSE(claim->IsEnabled());
    EXPECT_FALSE(m_qsjp->Panels().TaskClaimEffect()->IsVisible());
    EXPECT_TRUE(RewardShown());

    ShowTask(0, 3);
    EXPECT_EQ(Lines().back(), "（完成）");
    EXPECT_TRUE(claim->IsEnabled());
    EXPECT_TRUE(m_qsjp->Panels().TaskClaimEffect()->IsVisible());
    // Done just now: the bubble tells the player to claim, beside the panel's bottom right.
    CanvasEntity* bubble = m_qsjp->Panels().TaskBubble();
    ASSERT_NE(bubble, nullptr);
    EXPECT_TRUE(bubble->IsVisible());
    EXPECT_EQ(int(bubble->GetX()), int(m_qsjp->Panels().TaskPanel()->GetRight()) + 10);

    // Claiming disables the button and asks the server.
    Sent().clear();
    // Sent was emptied just before, so the one request counted below comes from this command and
    // not from showing the task.
    Command(CMD_TASK_CLAIM);
    EXPECT_FALSE(claim->IsEnabled());
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Sent()[0].code, 401006);

    // A one-step task shows no count until it is done; the next task hides the bubble.
    ShowTask(1, 0);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"任务奖励：", "任务：打出一次顺子"}));
    EXPECT_FALSE(bubble->IsVisible());
    ShowTask(1, 1);
    EXPECT_EQ(Lines().back(), "（完成）");
}

TEST_F(TablePanelsTest, TaskRewardsFollowTheTierAndTheOwnLevel) {
    MakeQsjpView();
    // The silver is the tier's base amount times a factor for the level, while the experience
    // depends on the tier alone. Task 5 has a base of 250: level 5 gives 250, level 7 gives 250 *
    // 1.5 = 375 and level 9 gives 250 * 2 = 500, with the experience at 2 throughout.
    const struct {
        int task, level, silver, experience;
    } cases[] = {
        {0, 0, 100, 1},    // tier 1
        {5, 5, 250, 2},    // tier 2 below level 6
        {5, 7, 375, 2},    // half as much again
        {5, 9, 500, 2},    // doubled
        {12, 6, 750, 3},   // tier 3
        {18, 9, 1200, 5},  // tier 4
    };
    for (const auto& c : cases) {
        // The level goes into the seat first so that ShowTask finds it when it works out the
        // reward.
        m_game.GetSeat(0)->levelId = c.level;
        ShowTask(c.task, 0);
        EXPECT_EQ(Reward(0), c.silver) << c.task << " at level " << c.level;
        EXPECT_EQ(Reward(1), c.experience) << c.task;
    }
    // The level arriving later redraws the reward.
    m_game.GetSeat(0)->levelId = 7;
    // The last case left task 18 showing 1200, twice its base of 600. At level 7 the same task is
    // worth 600 * 1.5 = 900, and the number has to change without another ShowTask.
    m_qsjp->SetOwnRankValue(7);
    EXPECT_EQ(Reward(0), 900);
}

TEST_F(TablePanelsTest, WithoutATaskBothNumbersAreZeroAndNothingIsOffered) {
    MakeQsjpView();
    // A real task comes first so that there is a reward on the panel to take away; on a new view
    // the zeros and hidden pictures could simply be the starting state.
    ShowTask(5, 0);
    const struct {
        int task;
        std::vector<std::string> lines;
    } cases[] = {
        {-1, {"真棒，今日任务已全部完成！"}},
        {-2, {"当前没有任务"}},
        {19, {}},
    };
    for (const auto& c : cases) {
        // Progress 3 is passed on purpose: with no task to count for, it must not bring up a
        // progress line or the claim button.
        ShowTask(c.task, 3);
        EXPECT_EQ(Lines(), c.lines) << c.task;
        EXPECT_TRUE(m_qsjp->Panels().TaskPanel()->IsVisible());
        EXPECT_EQ(Reward(0), 0);
        EXPECT_EQ(Reward(1), 0);
        EXPECT_FALSE(m_qsjp->Panels().TaskRewardIcon(0)->IsVisible()) << c.task;
        EXPECT_FALSE(m_qsjp->Panels().TaskRewardIcon(1)->IsVisible());
        EXPECT_FALSE(m_qsjp->Panels().TaskRewardNumber(0)->IsVisible());
        EXPECT_FALSE(m_qsjp->Panels().TaskClaimButton()->IsVisible());
        EXPECT_FALSE(m_qsjp->Panels().TaskClaimEffect()->IsVisible());
    }
}

TEST_F(TablePanelsTest, SpectatorsGetNoTaskPanel) {
    // The seat becomes a spectator's before the view is built. Neither the task values nor the
    // direct ShowTaskPanel call may then create a panel, so the pointer stays null.
    m_game.SetSeat(0, 1000, 1);
    MakeQsjpView();
    ShowTask(0, 1);
    m_qsjp->ShowTaskPanel();
    EXPECT_EQ(m_qsjp->Panels().TaskPanel(), nullptr);
    EXPECT_EQ(m_qsjp->Panels().TaskKind(), 0);
}

// The four buttons' centres from the panel's left edge (sign-in, charge) and right edge
// (announcement, ranking), and their widths, at each layout.
TEST_F(TablePanelsTest, ServiceButtonsSitInTheirRowAtBothLayouts) {
    // Offsets are margin, gap and half a width added up. Large: 8 + 40 = 48 for sign-in and 80 + 9
    // + 40 = 129 for charge. Normal has a margin of (400 - 330) / 2 = 35, so 35 + 7 + 32 = 74 and
    // 35 + 64 + 8 + 32 = 139. The right-hand pair is counted the same way from the other edge, as
    // negative numbers.
    const struct {
        int width;
        const char* names[4];
        int widths[4];
        int offsets[4];
        int reminder;
    } layouts[] = {
        // Large: no margin, gaps 8 and 9.
        {1280,
         {"大分辨率签到按钮", "大分辨率充值按钮", "大分辨率公告按钮", "大分辨率排行榜按钮"},
         {80, 80, 80, 88},
         {48, 129, -48, -133},
         20},
        // Normal: the 330-pixel row centred in the 400-pixel panel, gaps 7 and 8.
        {1000,
         {"大分辨率签到按钮", "大分辨率充值按钮", "大分辨率公告按钮", "大分辨率排行榜按钮"},
         {64, 64, 64, 72},
         {74, 139, -74, -143},
         16},
    };
    // One view: the switch between the layouts gives the buttons their other pictures.
    MakeQsjpView(1280, 700);
    for (const auto& l : layouts) {
        const plat::RECT r{0, 0, l.width, 700};
        m_qsjp->SetRect(&r);
        // Marks the notice unread again, since the previous layout's pass ended by marking it read
        // and hiding the reminder.
        m_qsjp->SetNoticeRead(0);
        CanvasEntity* panel = m_qsjp->Panels().ButtonPanel();
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(panel->IsVisible());
        EXPECT_EQ(int(panel->GetWidth()), 400);
        // GetX is the centre, so the 400-wide panel at width 1280 has its centre at 640 and its
        // edges at 440 and 840.
        EXPECT_EQ(int(panel->GetX()), l.width / 2);
        EXPECT_EQ(int(panel->GetTop()), 0);
        const int32_t commands[4] = {CMD_SIGN_IN_BUTTON, CMD_CHARGE_BUTTON, CMD_NOTICE_BUTTON,
                                     CMD_RANKING_BUTTON};
        for (int i = 0; i < 4; ++i) {
            // The large names serve for both layouts because the buttons were made at width 1280
            // and keep their names; only the widths show that the picture changed.
            PictureButton* b = Button(l.names[i]);
            ASSERT_NE(b, nullptr) << l.names[i];
            EXPECT_EQ(b->GetClickMessage().code, commands[i]);
            EXPECT_TRUE(b->IsVisible());
            EXPECT_EQ(int(b->GetWidth()), l.widths[i]) << l.width << " " << i;
            // The offset's sign picks the edge it is measured from: at width 1280, 48 gives 440 +
            // 48 = 488 and -133 gives 840 - 133 = 707.
            const int edge = l.offsets[i] > 0 ? int(panel->GetLeft()) : int(panel->GetRight());
            EXPECT_EQ(int(b->GetX()), edge + l.offsets[i]) << l.width << " " << i;
            // Half the height plus one leaves one pixel above the button: 18 for a height of 34,
            // 15 for 28.
            EXPECT_EQ(int(b->GetY()), int(b->GetHeight()) / 2 + 1) << l.width << " " << i;
        }
        // The reminder blinks in the announcement button's corner until the notice is read.
        EntityBase* dot = m_qsjp->Panels().NoticeReminder();
        ASSERT_NE(dot, nullptr);
        EXPECT_TRUE(dot->IsVisible());
        EXPECT_EQ(int(dot->GetWidth()), l.reminder);
        EXPECT_GT(dot->GetZ(), Button(l.names[2])->GetZ());
        m_qsjp->SetNoticeRead(1);
        EXPECT_FALSE(dot->IsVisible());
    }
}

TEST_F(TablePanelsTest, BaseStakeShowsSilverOrScoreAtTheTopLeft) {
    const struct {
        int roomFlags, width;
        std::string text;
        int corner;
    } cases[] = {
        {ROOM_FLAG_SILVER, 1280, "300两", 10},
        {0, 1000, "20分", 0},
    };
    for (const auto& c : cases) {
        m_game.SetRoomFlags(c.roomFlags);
        // A fresh view: the room kind picks the glyph once.
        MakeQsjpView(c.width, 700);
        // Both amounts are filled in for either room kind, so showing the wrong one would change
        // the text.
        m_qsjp->GetGameStateHolder()->GetStartRecord().baseDeposit = 300;
        m_qsjp->GetGameStateHolder()->GetStartRecord().baseScore = 20;
        m_qsjp->ShowGameInfo();
        EXPECT_EQ(m_qsjp->Panels().GameInfoText(), c.text);
        CanvasEntity* box = m_qsjp->Panels().GameInfoBox();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->IsVisible());
        EXPECT_EQ(int(box->GetWidth()), 250);
        EXPECT_EQ(int(box->GetLeft()), c.corner);
        EXPECT_EQ(int(box->GetTop()), c.corner);
        // Takes this pass's view out of the object list before the next pass builds its own.
        m_objects->RemoveObject(m_qsjp->GetId());
    }
}

TEST_F(TablePanelsTest, SideButtonsFollowTheFlagForPlayersAndSpectatorsAskToSeeCards) {
    m_game.SetExtraOptions(1 << 18);
    MakeQsjpView();
    PictureButton* buttons[] = {Button("语音"), Button("btn_AutoPlay"), Button("btn_Cardmaster")};
    // Showing comes first, so the second pass proves that flag 0 hides buttons that were visible.
    for (int flag : {1, 0}) {
        m_qsjp->ShowSortButtons(flag);
        for (PictureButton* b : buttons) EXPECT_EQ(bool(b->IsVisible()), flag == 1);
    }
    // The seat turns into a spectator's on the existing view. Flag 0, which hides the players'
    // buttons, must still leave the spectator's button visible.
    m_game.SetSeat(0, 1000, 1);
    m_qsjp->ShowSortButtons(0);
    EXPECT_TRUE(Button("btn_AskCardView")->IsVisible());
}

}  // namespace

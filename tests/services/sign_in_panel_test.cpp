// The sign-in board: what each state shows, as one table, and the board's pictures, numbers,
// buttons and claim.
#include <gtest/gtest.h>

#include <string>

#include "engine/picture_entity.h"
#include "engine_ui/picture_button.h"
#include "engine_ui/picture_number.h"
#include "services/sign_in_panel.h"
#include "tests/services/charge_fixture.h"

namespace {

constexpr char kOneAndHalf[] = "您的等级大于等于6级，签到获得1.5倍银子";
constexpr char kDouble[] = "您的等级大于等于10级，签到获得2倍银子";
constexpr char kTooLow[] = "您的等级小于2级，无法领取签到奖励";

TEST(SignInLayout, EachStateAsTheBoardShowsIt) {
    struct Case {
        SignInState state;
        int ownLevel;
        int today, tomorrow;
        bool claimShown, claimEnabled, okShown, mark, small;
        const char* line;
    };
    const Case cases[] = {
        // Day 4 unclaimed at level 5: the 1.5-times row.
        {{3, 0, 0}, 5, 8, 9, true, true, false, false, false, kOneAndHalf},
        // Claimed at level 9: frames from the claimed level, capped at day 5.
        {{7, 1, 9}, 9, 14, 14, false, false, true, true, false, kDouble},
        // Claimed at level 9, now shown at level 2: today's from the claim, tomorrow's from now.
        {{7, 1, 9}, 2, 14, 4, false, false, true, true, false, kDouble},
        // Level 0 cannot claim.
        {{2, 0, 0}, 0, 2, 3, true, false, false, false, false, kTooLow},
        // Many days: the small digits.
        {{100, 0, 0}, 1, 4, 4, true, true, false, false, true, ""},
        // Days 0 and claimed: no today frame exists, so its picture hides.
        {{0, 1, 0}, 0, -1, 0, false, false, true, true, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "days " << c.state.days << " level " << c.ownLevel);
        const SignInView v = LayOutSignIn(c.state, c.ownLevel, false);
        EXPECT_FALSE(v.error);
        EXPECT_EQ(v.todayFrame, c.today);
        EXPECT_EQ(v.tomorrowFrame, c.tomorrow);
        EXPECT_EQ(v.claimShown, c.claimShown);
        EXPECT_EQ(v.claimEnabled, c.claimEnabled);
        EXPECT_EQ(v.okShown, c.okShown);
        EXPECT_EQ(v.claimedMark, c.mark);
        EXPECT_EQ(v.smallDigits, c.small);
        EXPECT_EQ(v.line, c.line);
        EXPECT_EQ(v.lineColour, c.line == kTooLow ? kSignInWarnColour : kSignInTextColour);
    }
    // A spectator sees the claim button disabled.
    EXPECT_FALSE(LayOutSignIn({3, 0, 0}, 5, true).claimEnabled);
    // The service failed: the error line and the OK button only.
    const SignInView error = LayOutSignIn({-1, 0, 0}, 9, false);
    EXPECT_TRUE(error.error);
    EXPECT_EQ(error.line, "对不起，签到活动出现异常");
    EXPECT_TRUE(error.okShown);
    EXPECT_FALSE(error.claimShown);
    EXPECT_EQ(error.todayFrame, -1);
    EXPECT_EQ(error.tomorrowFrame, -1);
    EXPECT_FALSE(error.claimedMark);
}

class RecordingSignInPanel : public CSignInPanel {
public:
    int signIns = 0;

protected:
    void SendSignIn() override { ++signIns; }
};

class SignInPanelTest : public PanelTest {
protected:
    SignInPanelTest() {
        AddPicture("签到奖励框", Strip(460, 380, 1));
        AddPicture("奖品数值", Strip(80, 40, 15));
        AddPicture("登录天数大", Strip(20, 30, 10));
        AddPicture("登录天数小", Strip(12, 18, 10));
        AddPicture("已领取", Strip(60, 30, 1));
        for (const char* button : {"领取签到按钮", "确定按钮", "结算框关闭"})
            AddPicture(button, Strip(60, 24));
        panel = AddControl<RecordingSignInPanel>();
        panel->MoveTo(400, 300);
    }
    void Level(int level) { m_app.GetSeat(0)->levelId = level; }
    void Send(int32_t code) {
        EventRecord e{panel->GetId(), code, 0, 0};
        EXPECT_EQ(panel->OnEvent(&e), 1);
    }
    RecordingSignInPanel* panel = nullptr;
};

TEST_F(SignInPanelTest, ShownStateAndTheClaim) {
    EXPECT_FALSE(panel->IsVisible());
    EXPECT_EQ(panel->GetState().days, -1);

    Level(5);
    panel->SetState({3, 0, 0});
    panel->Show();
    EXPECT_TRUE(panel->IsVisible());
    EXPECT_TRUE(panel->GetTodayReward()->IsVisible());
    EXPECT_EQ(panel->GetTodayReward()->GetCurrentFrame(), 8);
    EXPECT_EQ(panel->GetTomorrowReward()->GetCurrentFrame(), 9);
    EXPECT_TRUE(panel->GetDaysLarge()->IsVisible());
    EXPECT_EQ(panel->GetDaysLarge()->GetValue(), 3);
    EXPECT_FALSE(panel->GetDaysSmall()->IsVisible());
    EXPECT_FALSE(panel->GetClaimedMark()->IsVisible());
    EXPECT_TRUE(panel->GetClaimButton()->IsVisible());
    EXPECT_TRUE(panel->GetClaimButton()->IsEnabled());
    EXPECT_FALSE(panel->GetOkButton()->IsVisible());

    Send(CMD_SIGN_IN_CLAIM);
    EXPECT_EQ(panel->signIns, 1);
    EXPECT_FALSE(panel->IsVisible());
    EXPECT_FALSE(panel->GetClaimButton()->IsEnabled());

    // Claimed (days 0, the server's odd state): no today picture, the mark and OK.
    panel->SetState({0, 1, 0});
    panel->Show();
    EXPECT_FALSE(panel->GetTodayReward()->IsVisible());
    EXPECT_TRUE(panel->GetTomorrowReward()->IsVisible());
    EXPECT_TRUE(panel->GetClaimedMark()->IsVisible());
    EXPECT_TRUE(panel->GetOkButton()->IsVisible());
    EXPECT_FALSE(panel->GetClaimButton()->IsVisible());
    Send(CMD_SIGN_IN_CANCEL);
    EXPECT_FALSE(panel->IsVisible());
    EXPECT_FALSE(panel->GetClaimedMark()->IsVisible());

    // The service failed: nothing but the OK button.
    panel->SetState({-1, 0, 0});
    panel->Show();
    EXPECT_TRUE(panel->GetOkButton()->IsVisible());
    for (EntityBase* part : std::initializer_list<EntityBase*>{
             panel->GetClaimButton(), panel->GetTodayReward(), panel->GetTomorrowReward(),
             panel->GetDaysLarge(), panel->GetDaysSmall(), panel->GetClaimedMark()})
        EXPECT_FALSE(part->IsVisible());

    panel->SetState({120, 0, 0});
    panel->Show();
    EXPECT_TRUE(panel->GetDaysSmall()->IsVisible());
    EXPECT_EQ(panel->GetDaysSmall()->GetValue(), 120);
    EXPECT_FALSE(panel->GetDaysLarge()->IsVisible());
}

TEST_F(SignInPanelTest, OkAndCloseTakeThePanelOffTheScreen) {
    Level(5);
    const ShownFrame before = Shown();
    // 确定 at the frame's bottom centre (a claimed day shows it), the close button top right.
    for (const plat::POINT button : {plat::POINT{400, 457}, plat::POINT{584, 209}}) {
        SCOPED_TRACE(button.x);
        panel->SetState({0, 1, 0});
        panel->Show();
        ASSERT_GT(Changed(before, Shown()), 0);
        Click(int(button.x), int(button.y));
        EXPECT_FALSE(panel->IsVisible());
        EXPECT_EQ(Changed(before, Shown()), 0) << "the area is as before the open";
    }
}

TEST_F(SignInPanelTest, TooLowALevelGetsTheBoxAndASpectatorNothing) {
    Level(0);
    panel->SetState({2, 0, 0});
    panel->Show();
    EXPECT_FALSE(panel->GetClaimButton()->IsEnabled());
    Send(CMD_SIGN_IN_CLAIM);
    EXPECT_EQ(m_app.boxes,
              std::vector<std::string>{"您的等级不够，不能领取签到奖励！|10|52|pnf抱歉"});
    EXPECT_EQ(panel->signIns, 0);
    EXPECT_FALSE(panel->IsVisible());

    Level(5);
    m_app.SetLookOn(1);
    panel->Show();
    EXPECT_FALSE(panel->GetClaimButton()->IsEnabled());
    Send(CMD_SIGN_IN_CLAIM);
    EXPECT_EQ(panel->signIns, 0);
    EXPECT_EQ(m_app.boxes.size(), 1u);
    EXPECT_TRUE(panel->IsVisible());
}

}  // namespace

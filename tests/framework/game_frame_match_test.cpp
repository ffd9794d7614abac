// The frame scene's match screens: widgets only in match mode, the countdown's parts, the fee
// line, the buttons' rest after a request, elimination rounds and the closing delay.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "engine/canvas_entity.h"
#include "engine/picture_entity.h"
#include "engine_ui/message_sequencer.h"
#include "engine_ui/picture_button.h"
#include "engine_ui/picture_font.h"
#include "engine_ui/rich_text.h"
#include "framework/scene_commands.h"
#include "tests/framework/scene_fixture.h"

namespace {

// Fixture for the match screens. It builds the ordinary scene first and then turns match mode on
// and adds the match widgets by hand, so a test starts with the widgets present and an empty log.
class SceneMatchTest : public SceneTest {
protected:
    void SetUp() override {
        Build(1280);
        // The order counts: Build comes first because the later lines use m_app and m_frame, and
        // the mode is set before the widgets are made. The final TakeLog drops what building
        // logged, so exact log comparisons see the test's own entries.
        m_app->client = &m_client;
        m_app->m_matchMode = 1;
        m_frame->CreateMatchWidgets();
        TakeLog();
    }
    // Takes a WM_CLOSE out of the window's queue, so one posted close gives true once. A later
    // call reports a new close, not the old one again.
    bool Closed() {
        plat::MSG msg;
        return plat::PeekMessage(&msg, m_window.m_hWnd, plat::WM_CLOSE, plat::WM_CLOSE,
                                 plat::PM_REMOVE);
    }
    // Runs the engine `ms` on in frames of 50 ms.
    void Run(uint32_t ms) {
        // The time is rounded up to whole frames: Run(4900) is 98 frames, while Run(120) would be
        // 3 frames, or 150 ms.
        for (uint32_t t = 0; t < ms; t += 50) Frame(50);
    }
    // Looks through the log without emptying it. Before checking that something was not logged,
    // call TakeLog, or an entry from an earlier step will still be found.
    bool Logged(const std::string& entry) {
        return std::find(log.begin(), log.end(), entry) != log.end();
    }
    // Writes to the same log as the scene's commands, so requests to the server and commands to
    // the views can be compared in one sequence.
    ScriptedClient m_client{&log};
};

TEST_F(SceneMatchTest, NormalRoomHasNoMatchWidgets) {
    auto* plain = new TestFrame(&log);  // a scene made outside match mode
    // Cleared before AddObject, so whatever the scene sets up on being added already sees the mode
    // as 0.
    m_app->m_matchMode = 0;
    m_objects->AddObject(plain, nullptr);
    EXPECT_EQ(plain->GetWaitAnimation(), nullptr);
    EXPECT_EQ(plain->GetSignUpButton(), nullptr);
    EXPECT_EQ(plain->GetSequencer(), nullptr);
    // With the match widgets null these calls must do nothing. The check right after them covers a
    // close at once; the 16 seconds cover the fifteen-second delay used by the closing screens.
    plain->ShowMatchEnd();
    plain->ShowNoSignUp();
    plain->OnMatchBegin();
    EXPECT_FALSE(Closed());
    Run(16000);
    EXPECT_FALSE(Closed());
    // The match scene has them all.
    EXPECT_NE(m_frame->GetWaitAnimation(), nullptr);
    EXPECT_NE(m_frame->GetCountdownLine(), nullptr);
    EXPECT_NE(m_frame->GetRoundLine(), nullptr);
}

TEST_F(SceneMatchTest, CountdownShowsTheLeadingPartsThatAreNotZero) {
    struct Case {
        int seconds;
        const char* shown;  // after the first tick
    };
    // OnMatchWaiting ticks once at once, so the text is one second below the value set: 90061
    // becomes 90060, which is 1 day, 1 hour, 1 minute and 0 seconds. Zero parts are dropped just
    // in front: 3600 shows its 0 minutes and 0 seconds but no days.
    const Case cases[] = {
        {86400 + 3600 + 60 + 1, "比赛倒计时:1天1小时1分0秒"},
        {3601, "比赛倒计时:1小时0分0秒"},
        {61, "比赛倒计时:1分0秒"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        m_app->GetMatchScreen().secondsToStart = c.seconds;
        m_frame->OnMatchWaiting();
        EXPECT_EQ(m_frame->GetCountdownLine()->GetText(), c.shown);
        EXPECT_TRUE(m_frame->GetCountdownLine()->IsVisible());
        EXPECT_TRUE(m_frame->GetWithdrawButton()->IsVisible());
        // Hides the line again, so the next case proves that OnMatchWaiting shows it and not that
        // it was still visible.
        m_frame->StopCountdown();
        EXPECT_FALSE(m_frame->GetCountdownLine()->IsVisible());
    }
    // The waiting commands go to the table view, then to the side panel.
    const SceneLog l = TakeLog();
    // The log covers the three cases. The comparison takes the opening five entries, which is
    // enough to fix the order of the first case: two commands to the table view, then three to the
    // side panel.
    const SceneLog first(l.begin(), l.begin() + 5);
    EXPECT_EQ(first, (SceneLog{"main 80000030", "main 80000028", "side 80000030", "side 80000028",
                               "side 80000083"}));

    // With a minute left a tick shows only seconds and takes the withdraw offer away.
    m_app->GetMatchScreen().secondsToStart = 61;
    m_frame->OnMatchWaiting();
    // OnMatchWaiting has already taken 61 to 60, so this tick reaches 59. That is below a minute,
    // so the minute part goes and the withdraw button with it.
    Send(CMD_COUNTDOWN_TICK);
    EXPECT_EQ(m_frame->GetCountdownLine()->GetText(), "比赛倒计时:59秒");
    EXPECT_FALSE(m_frame->GetWithdrawButton()->IsVisible());
    m_frame->StopCountdown();

    // The repeat action ticks each second; no seconds left stops it.
    m_app->GetMatchScreen().secondsToStart = 3;
    // Starting also ticks at once, so 3 shows as 2.
    m_frame->StartCountdown();
    EXPECT_EQ(m_frame->GetCountdownLine()->GetText(), "比赛倒计时:2秒");
    // Two of these seconds bring 2 down to 0. The rest let a tick find no seconds left, which
    // hides the line but leaves its last text and keeps the count from going below 0.
    for (int i = 0; i < 4; ++i) Run(1000);
    EXPECT_EQ(m_app->GetMatchScreen().secondsToStart, 0);
    EXPECT_EQ(m_frame->GetCountdownLine()->GetText(), "比赛倒计时:0秒");
    EXPECT_FALSE(m_frame->GetCountdownLine()->IsVisible());
    m_frame->StartCountdown();
    // Starting with nothing left uses a fixed text with hours, minutes and seconds, unlike the
    // short form a running countdown ends on.
    EXPECT_EQ(m_frame->GetCountdownLine()->GetText(), "比赛倒计时:0时0分0秒");
}

TEST_F(SceneMatchTest, FeeLineFollowsTheFeeAndItsKind) {
    // One widget serves the sign-up offers, so the pointer stays good while its text changes.
    PictureFont* fee = m_frame->GetFeeLine();
    m_frame->ShowNoSignUp();
    EXPECT_TRUE(m_frame->GetSignUpButton()->IsVisible());
    EXPECT_FALSE(fee->IsVisible());  // no fee
    m_app->GetMatchScreen().fee = 20;
    m_app->GetMatchScreen().feeKind = 1;
    m_frame->ShowNoSignUp();
    EXPECT_EQ(fee->GetText(), "报名费20两\r\n");
    EXPECT_TRUE(fee->IsVisible());
    // The kind picks the unit after the amount: 1 gives 两 and 2 gives 通宝. Kind 2 is tried last of
    // the two, so the unknown kind below can be seen to keep that text and not fall back to kind
    // 1.
    m_app->GetMatchScreen().feeKind = 2;
    m_frame->ShowSelfCancel();
    EXPECT_EQ(fee->GetText(), "报名费20通宝\r\n");
    m_app->GetMatchScreen().feeKind = 3;
    m_frame->ShowNoSignUp();
    EXPECT_EQ(fee->GetText(), "报名费20通宝\r\n");  // an unknown kind keeps the text
    // Longer than the fifteen seconds after which the closing screens end the client.
    Run(16000);
    EXPECT_FALSE(Closed());  // the sign-up offers do not close
}

TEST_F(SceneMatchTest, ButtonsRestFiveSecondsAfterTheirRequests) {
    PictureButton* signUp = m_frame->GetSignUpButton();
    PictureButton* withdraw = m_frame->GetWithdrawButton();
    Send(CMD_MATCH_SIGN_UP);
    Send(CMD_MATCH_WITHDRAW);
    EXPECT_EQ(TakeLog(), (SceneLog{"sign up", "withdraw"}));
    EXPECT_FALSE(signUp->IsEnabled());
    EXPECT_FALSE(withdraw->IsEnabled());
    // The two runs close in on the limit: at 4.9 seconds the button is still off, at 5.1 seconds
    // both are on again.
    Run(4900);
    EXPECT_FALSE(signUp->IsEnabled());
    Run(200);
    EXPECT_TRUE(signUp->IsEnabled());
    EXPECT_TRUE(withdraw->IsEnabled());

    m_frame->OnSignUpDone();
    EXPECT_FALSE(signUp->IsVisible());
    EXPECT_TRUE(Logged("enter match"));
}

TEST_F(SceneMatchTest, EliminationRoundTitlesArrangesAndAsksForTheNextRound) {
    // The request for the next round goes out only while a game is being played, as the end of
    // this test shows.
    m_app->SetPlaying();
    for (int round : {0, 2}) {
        SCOPED_TRACE(round);
        m_app->GetMatchScreen().round = round;
        m_frame->ShowEliminationRound();
        // Round 0 has no title; round 2 has one. The table view gets its command either way.
        EXPECT_EQ(m_frame->GetRoundLine()->IsVisible(), round > 0);
        EXPECT_TRUE(Logged("main 80000002"));
        // Without this the second pass would find the "next round" entry left by the first.
        TakeLog();
        Run(2100);
        EXPECT_FALSE(m_frame->GetRoundLine()->IsVisible());
        EXPECT_FALSE(Logged("next round"));
        // Brings the total to 15.1 seconds. The title is gone after 2.1, well before the request
        // is made.
        Run(13000);
        EXPECT_TRUE(Logged("next round"));
    }
    // Hiding the line keeps its text, so the title of the last pass can still be read.
    EXPECT_EQ(m_frame->GetRoundLine()->GetText(), "定局淘汰第2轮");
    // Not playing: no request.
    m_app->ClearPlaying();
    TakeLog();
    // Sent directly, so there is no delay to wait for.
    Send(CMD_NEXT_ROUND);
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(SceneMatchTest, StatePicturesCloseTheClientAfterFifteenSeconds) {
    m_frame->ShowMatchLate();
    EXPECT_TRUE(m_frame->GetWaitAnimation()->IsVisible());
    Run(14000);
    EXPECT_FALSE(Closed());
    // 15.1 seconds in total, just past the limit that 14 seconds stayed under.
    Run(1100);
    EXPECT_TRUE(Closed());
}

TEST_F(SceneMatchTest, MatchBeginFadesItsAnimationThenReportsReady) {
    m_frame->OnMatchBegin();
    EXPECT_TRUE(Logged("side 80000025"));
    ASSERT_NE(m_frame->GetCenterAnimation(), nullptr);
    EXPECT_EQ(m_frame->GetCenterAnimation()->GetZ(), 52000);
    // Stops as soon as the report appears and gives up after 8 seconds, so the test does not
    // depend on the exact length of the fade.
    for (int i = 0; i < 80 && !Logged("match ready"); ++i) Run(100);
    EXPECT_TRUE(Logged("match ready"));
}

TEST_F(SceneMatchTest, ApplicationMatchAnswersReachTheScene) {
    m_app->OnMatchState12();
    m_app->OnMatchState13();
    EXPECT_EQ(TakeLog(),
              (SceneLog{"main 80000012", "side 80000012", "main 80000013", "side 80000013"}));
    // These answers carry no body, so the handlers must accept null and a length of 0.
    m_app->OnSelfCancel(nullptr, 0);
    EXPECT_TRUE(m_frame->GetWaitAnimation()->IsVisible());
    EXPECT_TRUE(m_frame->GetSignUpButton()->IsVisible());
    m_app->OnMatchWashout(nullptr, 0);
    EXPECT_FALSE(m_frame->GetCountdownLine()->IsVisible());
    // The close comes from the washout: the self-cancel screen on its own does not close the
    // client.
    Run(15100);
    EXPECT_TRUE(Closed());
}

TEST_F(SceneMatchTest, ResultsComeThroughTheSequencerAndAreKeptWhileShown) {
    TablePlayerRecord& own = m_app->m_players.tablePlayers[0];
    // The same id is set in the seat, the command line and the record, so the result counts as the
    // player's own and its grade can reach this seat.
    own.userId = 501;
    m_app->m_commandLine.userId = 501;
    uint8_t record[224] = {};
    plat::SetLeI32(record + 12, 501);
    plat::SetLeI32(record + 20, 3);     // rank
    plat::SetLeI32(record + 32, 1200);  // silver
    plat::SetLeI32(record + 36, 0);     // no award
    std::memcpy(record + 44, "奖品", 5);
    plat::SetLeI32(record + 180, 6);  // new grade
    uint8_t status[40] = {};
    m_frame->OnStatusCmd27(status, sizeof status);
    m_frame->OnStatusCmd29(record, sizeof record);
    // The result is not shown on arrival. It waits in the sequencer until frames run.
    EXPECT_EQ(m_frame->GetSequencer()->QueuedCount(), 1u);
    Run(100);  // the end animation, then the result
    ASSERT_NE(m_frame->GetResultDialog(), nullptr);
    EXPECT_TRUE(m_frame->GetResultDialog()->IsVisible());
    // The silver gets a line with its sign. Award id 0 adds none, although the record holds a
    // prize name.
    EXPECT_EQ(m_frame->GetPrizeLines(), "\r\n  银两   +1200\r\n\r\n");
    // The prize text lies on the dialog, above it, in white.
    const RichText* prize = m_frame->GetPrizeText();
    ASSERT_NE(prize, nullptr);
    EXPECT_TRUE(prize->IsVisible());
    EXPECT_GT(prize->GetZ(), m_frame->GetResultDialog()->GetZ());
    EXPECT_EQ(prize->GetX(), m_frame->GetResultDialog()->GetLeft() + 140);
    EXPECT_EQ(prize->GetY(), m_frame->GetResultDialog()->GetTop() + 140);
    EXPECT_EQ(m_app->GetMatchScreen().rank, 3);
    EXPECT_EQ(own.matchGrade, 6);
    EXPECT_TRUE(Logged("main 80000053"));
    EXPECT_TRUE(Logged("main 80000052"));
    // Drops the first "main 80000052", so the last check speaks of the second call alone.
    TakeLog();
    Send(CMD_EXCHANGE_PAGE);  // award id 0 offers the exchange page

    plat::SetLeI32(record + 20, 1);
    plat::SetLeI32(record + 180, 9);
    m_frame->ShowMatchResult(record);  // shown already: only the copy changes
    // The kept result reads the new rank 1, while the match screen and the seat stay at 3 and 6: a
    // repeat must not apply the result twice.
    EXPECT_EQ(plat::GetLeI32(m_frame->GetKeptResult() + 20), 1);
    EXPECT_EQ(m_app->GetMatchScreen().rank, 3);
    EXPECT_EQ(own.matchGrade, 6);
    EXPECT_FALSE(Logged("main 80000052"));
}

}  // namespace

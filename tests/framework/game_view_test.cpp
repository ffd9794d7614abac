// The table view base inside the frame scene: the idle kick on the fake clock, the notice
// routing, the replay board by mode, and the requests with their wait texts.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/canvas_entity.h"
#include "framework/scene_commands.h"
#include "tests/framework/scene_fixture.h"

namespace {

// Drives the view on a fake clock and checks what it leaves in recorders: the log that the view,
// the client and the boxes write to, and the arguments kept by the box and board makers. SetUp
// builds the scene and empties the log, so each test compares only its own entries. Idle tests
// write the room's settings with IdleRoom, start the timer and step frames with RunUntilBox; the
// notice and request tests call the view or scene directly and read the log with TakeLog.
class GameViewTest : public SceneTest {
protected:
    void SetUp() override {
        Build(1280);
        m_app->client = &m_client;
        view = m_frame->view;
        TakeLog();
    }
    void IdleRoom(int32_t seconds, int32_t options = ROOM_OPT_BIT6 | ROOM_OPT_BIT7) {
        m_app->m_roomOptions = options;
        // The time-out is a 4 byte integer at offset 56 of the settings, and LoadIdleTimeout has
        // to run after it is written for the view to take it over.
        std::memcpy(m_app->roomSettings + 56, &seconds, 4);
        view->LoadIdleTimeout();
    }
    // Frames of 10 ms until the first box appears; its time, or 0 after `ms`.
    uint32_t RunUntilBox(uint32_t ms) {
        const uint32_t start = m_core.Now();
        // The unsigned difference stays right even if the clock wraps. Boxes are not cleared here,
        // so with one already shown this returns after the first frame.
        while (m_core.Now() - start < ms) {
            Frame(10);
            if (!m_boxes->args.empty()) return m_core.Now();
        }
        return 0;
    }
    int Send(int32_t code, intptr_t param1) {
        EventRecord e;
        MakeEventRecord(&e, 0, code, param1, 0);
        return view->OnEvent(&e);
    }

    ScriptedClient m_client{&log};
    LoggingView* view = nullptr;
};

TEST_F(GameViewTest, IdleKickIsArmedOnceFromTheSecondStart) {
    IdleRoom(3);
    EXPECT_EQ(view->GetIdleTimeout(), 3);
    view->StartIdleTimer();
    Frame(1000);
    // The second start comes 1000 ms after the first. Counted from the first, the 3 s would end
    // about 2000 ms after this point and fail the lower bound below.
    view->StartIdleTimer();
    const uint32_t second = m_core.Now();
    const uint32_t shown = RunUntilBox(6000);
    ASSERT_NE(shown, 0u);
    EXPECT_GE(shown - second, 3000u);
    EXPECT_LE(shown - second, 3100u);
    ASSERT_EQ(m_boxes->args.size(), 1u);
    EXPECT_EQ(m_boxes->args[0].text, "由于您长时间没有开始游戏，系统请您离开游戏");
    EXPECT_EQ(m_boxes->args[0].seconds, 10);
    EXPECT_EQ(m_boxes->args[0].style, 48);
    EXPECT_EQ(m_boxes->args[0].face, "pnf抱歉");
    EXPECT_EQ(m_boxes->okCodes[0], CMD_LEAVE_TABLE);
    // Another 5000 ms, longer than the 3 s time-out, so a timer that repeated would have added a
    // second box.
    for (int i = 0; i < 500; ++i) Frame(10);
    EXPECT_EQ(m_boxes->args.size(), 1u);
}

TEST_F(GameViewTest, IdleKickNeedsBothRoomBitsAndATimeout) {
    struct Case {
        int32_t options, seconds;
    } cases[] = {
        {ROOM_OPT_BIT6, 1}, {ROOM_OPT_BIT7, 1}, {0, 1}, {ROOM_OPT_BIT6 | ROOM_OPT_BIT7, 0}};
    // Each case lacks one condition: a single bit, no bit at all, or both bits with a time-out of
    // 0.
    for (const Case& c : cases) {
        IdleRoom(c.seconds, c.options);
        m_app->m_roomOptions = c.options;
        view->StartIdleTimer();
        EXPECT_FALSE(view->IsIdleTimerArmed()) << c.options << " " << c.seconds;
    }
    // 2000 ms is more than the 1 s of the cases, so a timer left armed by one of them would show
    // its box here.
    EXPECT_EQ(RunUntilBox(2000), 0u);
    // The request client stops an armed timer once a start was accepted.
    IdleRoom(1);
    view->StartIdleTimer();
    EXPECT_TRUE(view->IsIdleTimerArmed());
    m_app->StopIdleTimer();
    EXPECT_FALSE(view->IsIdleTimerArmed());
    EXPECT_EQ(RunUntilBox(2000), 0u);
}

TEST_F(GameViewTest, NoticesReachTheirHooksAndAnEmptyTableNoticeIsDropped) {
    uint8_t record[64] = {};
    EXPECT_EQ(Send(CMD_TABLE_NOTICE, reinterpret_cast<intptr_t>(record)), 1);
    // The text begins at byte 32. While that byte is zero the notice reaches only the main
    // handler, which is why the first send logs no hook.
    record[32] = 'x';
    Send(CMD_TABLE_NOTICE, reinterpret_cast<intptr_t>(record));
    Send(CMD_SERVER_TEXT, reinterpret_cast<intptr_t>(record));
    EXPECT_EQ(Send(12345, 0), 1);  // anything else is answered too
    EXPECT_EQ(TakeLog(), (SceneLog{"main 80000063", "main 80000063", "hook notice", "main 80000070",
                                   "hook text", "main 12345"}));
}

TEST_F(GameViewTest, ReplayBoardByMode) {
    struct Case {
        int replay, bit17, match;
        bool made, shown;
        int format;
    } cases[] = {{1, 0, 0, true, true, 1},
                 {0, 1, 0, true, false, 1},
                 {1, 0, 1, true, true, 2},
                 {0, 0, 0, false, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.replay * 100 + c.bit17 * 10 + c.match);
        // A fresh view for each case, so GetReplayBoard cannot return the board of an earlier one.
        auto* v = new LoggingView(&log);
        m_objects->AddObject(v, nullptr);
        m_app->m_replayMode = c.replay;
        // The flag is bit 17 of the options. Alone it makes a board that stays hidden, while
        // replay mode also shows it.
        m_app->m_extraOptions = c.bit17 << 17;
        m_app->m_matchMode = c.match;
        m_boards->format = 0;
        v->CreateReplayBoard();
        EntityBase* board = v->GetReplayBoard();
        ASSERT_EQ(board != nullptr, c.made);
        // Without a board there is nothing to dereference, so such a case ends here.
        if (!board) continue;
        EXPECT_EQ(board->GetZ(), 10000);
        EXPECT_EQ(bool(board->IsVisible()), c.shown);
        EXPECT_EQ(m_boards->format, c.format);
        EXPECT_EQ(m_boards->maxDelay, 5000);
    }
}

TEST_F(GameViewTest, RequestsHandTheirOutcomesOn) {
    view->RequestWelfareConfig(2);
    view->RequestWelfareClaim(3, 4);
    view->RequestWelfareClaim2(5, 6);
    EXPECT_EQ(TakeLog(), (SceneLog{"welfare config 2", "config 1 2 9", "claim 3 4",
                                   "claimed 1 3 4 500", "claim2 5 6", "claimed 1 5 6 600"}));
    view->RequestSilverReward(100);  // success: nothing shown
    // With a result of 0 the reward fails and a box appears. It is the first one in the list, so
    // the successful request before it showed none.
    m_client.result = 0;
    view->RequestSilverReward(200);
    EXPECT_EQ(TakeLog(), (SceneLog{"reward 100", "reward 200", "box 领取失败"}));
    EXPECT_EQ(m_boxes->args[0].seconds, 10);
    EXPECT_EQ(m_boxes->okCodes[0], 0);
    // The automatic start only in rooms with option bit 1.
    view->SendAutoStart();
    m_app->m_roomOptions = ROOM_OPT_BIT1;
    view->SendAutoStart();
    EXPECT_EQ(TakeLog(), (SceneLog{"auto start"}));
}

TEST_F(GameViewTest, SceneRequestsAndRefreshesTheShownDetail) {
    m_frame->RequestPlayerDetail();  // no board shown: nothing
    PlayerRecord p{};
    p.userId = 12;
    m_app->m_players.seats[0] = p;
    m_app->m_players.seatedCount = 1;
    m_app->m_offline = 1;
    plat::SetCursorPos(300, 300);
    m_frame->ShowPopupForUser(12, 1);
    m_frame->RequestPlayerDetail();
    EXPECT_EQ(TakeLog(), (SceneLog{"detail 12"}));
    // The player table's news re-show the board at the cursor, only for its own user or
    // for 0 (whoever is shown).
    EXPECT_EQ(m_frame->GetDetailBoard()->GetX(), 300 + 150);
    plat::SetCursorPos(200, 300);
    // User 13 is not the one shown, so the board stays at 450 although the cursor has moved. The
    // refresh for 12 then puts it at 200 + 150 = 350, and the one for 0 at 250.
    m_app->SceneRefreshPlayerDetail(13);
    EXPECT_EQ(m_frame->GetDetailBoard()->GetX(), 300 + 150);
    m_app->SceneRefreshPlayerDetail(12);
    EXPECT_EQ(m_frame->GetDetailBoard()->GetX(), 200 + 150);
    plat::SetCursorPos(100, 300);
    m_app->SceneRefreshPlayerDetail(0);
    EXPECT_EQ(m_frame->GetDetailBoard()->GetX(), 100 + 150);
}

}  // namespace

// The frame scene's quit rules: which step the quit button reaches, the leave request's
// outcomes, the force-quit prompt and request, another player's request box and the match
// quit board.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "engine/canvas_entity.h"
#include "framework/scene_commands.h"
#include "platform/record_io.h"
#include "tests/framework/scene_fixture.h"

namespace {

// Stands for the hall: records the kinds of the reports it is sent.
class HallWindow : public plat::Window {
public:
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM w, plat::LPARAM l) override {
        if (message == plat::WM_COPYDATA) {
            // The structure is valid only while the message is handled, so its kind is copied out
            // here and the pointer is not kept.
            kinds.push_back(reinterpret_cast<plat::COPYDATASTRUCT*>(l)->dwData);
            return 1;
        }
        return plat::Window::WindowProc(message, w, l);
    }
    // In order of arrival. Empty means that no report reached the hall.
    std::vector<uintptr_t> kinds;
};

// Fixture for the quit rules: an ordinary room with user 501 and a scripted client. Client calls,
// boxes and prompts end up in one log, which lets a test see both which step was reached and what
// came before it.
class SceneQuitTest : public SceneTest {
protected:
    void SetUp() override {
        Build(1280);
        m_app->client = &m_client;
        m_app->m_commandLine.userId = 501;
        TakeLog();
    }
    // Searches a log already taken, unlike a search of the live one, so a test can take the
    // entries once and check them several times.
    bool Has(const SceneLog& l, const std::string& entry) {
        return std::find(l.begin(), l.end(), entry) != l.end();
    }
    // Removes the close it finds, so a case in a loop cannot see the one posted by the case
    // before.
    bool Closed() {
        plat::MSG msg;
        return plat::PeekMessage(&msg, m_window.m_hWnd, plat::WM_CLOSE, plat::WM_CLOSE,
                                 plat::PM_REMOVE);
    }
    ScriptedClient m_client{&log};
};

constexpr const char* kNoEscape =
    "box 生命不息，战斗不止，请继续游戏。\r\n(如果游戏中有玩家长时间不活动，请您等待2分钟后再退出)";
constexpr const char* kConfirm = "box 游戏还没有结束，现在退出要扣你分，还要扣你银子。确定退出吗？";
constexpr const char* kPrompt =
    "reason box 游戏还没结束，强退操作将扣除大量积分。输入理由请求其他玩家同意。（最多30个汉字，"
    "最多请求2次） 3 60";

TEST_F(SceneQuitTest, QuitRulesStopAtTheFirstStepThatApplies) {
    struct Case {
        const char* what;
        // Two sources are set apart here: inGame is what the client's check answers, playing is
        // the application's own state. The rules use both.
        int lookOn, inGame, playing;
        int sinceRequestMs;  // -1: no request sent
        int requests, noEscape;
        std::string expect;  // the entry after the check, "leave" for the leave request
    };
    // The rows follow the order of the rules. The wait is 30 seconds: after 10 there are 20 left,
    // after 29.5 the remaining half second is rounded up to 1, and at 30 the prompt opens again.
    // With no game running the wait is skipped. After two requests there is no third prompt: a
    // no-escape room refuses, another asks for confirmation.
    const Case cases[] = {
        {"spectator", 1, 1, 1, -1, 0, 0, "leave 501 -1"},
        {"not in a game", 0, 0, 1, -1, 0, 0, "leave 501 -1"},
        {"10 s after a request", 0, 1, 1, 10000, 1, 0,
         "chat  <c=2906200>已经请求退出，请耐心等候其他玩家回应(20秒)。\r\n"},
        {"29.5 s after a request", 0, 1, 1, 29500, 1, 0,
         "chat  <c=2906200>已经请求退出，请耐心等候其他玩家回应(1秒)。\r\n"},
        {"30 s after a request", 0, 1, 1, 30000, 1, 0, kPrompt},
        {"a request while no game runs", 0, 1, 0, 10000, 1, 0, kPrompt},
        {"third attempt, no-escape room", 0, 1, 1, 40000, 2, 1, kNoEscape},
        {"third attempt", 0, 1, 1, 40000, 2, 0, kConfirm},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_app->m_commandLine.lookOn = c.lookOn;
        m_client.inGame = c.inGame;
        c.playing ? m_app->SetPlaying() : m_app->ClearPlaying();
        m_app->m_roomFlags = c.noEscape ? ROOM_FLAG_NO_ESCAPE : 0;
        m_app->holder.SetForceQuitCount(c.requests);
        // Tick 0 stands for no request sent. The other rows count back from the present in
        // unsigned arithmetic, the type the tick count itself uses.
        m_app->holder.SetForceQuitTick(
            c.sinceRequestMs < 0 ? 0 : plat::GetTickCount() - uint32_t(c.sinceRequestMs));
        m_frame->OnQuitClicked();
        const SceneLog l = TakeLog();
        ASSERT_FALSE(l.empty());
        // A spectator leaves without asking the server. For the others the check is the first
        // entry, before any box or prompt.
        EXPECT_EQ(l[0] == "in game check", !c.lookOn);
        EXPECT_TRUE(Has(l, c.expect)) << l.back();
        // rfind with position 0 tests how the text begins: the rows that send the leave request
        // are the ones that close the window.
        EXPECT_EQ(Closed(), c.expect.rfind("leave", 0) == 0);
        // An open prompt would suppress the next one, so it is hidden and reported closed before
        // the next row.
        if (EntityBase* prompt = m_frame->GetQuitPrompt()) {
            prompt->Hide();
            Send(CMD_EXIT_PROMPT_CLOSED);
        }
    }
    // The boxes: no commands and style 49, then OK leaves and style 53; both 5 seconds.
    const auto& args = m_boxes->args;
    // args holds the plain boxes alone, while the code lists also count the prompts. Entries 0 and
    // 1 there are the two prompts, 2 is the refusal and 3 the confirmation.
    ASSERT_EQ(args.size(), 2u);
    EXPECT_EQ(args[0].ok, nullptr);
    EXPECT_EQ(args[0].style, 49);
    EXPECT_EQ(args[0].face, "pnf打牌");
    EXPECT_EQ(m_boxes->okCodes[3], CMD_LEAVE_TABLE);  // after the two prompts
    EXPECT_EQ(m_boxes->cancelCodes[3], 0);
    EXPECT_EQ(args[1].style, 53);
    EXPECT_EQ(args[1].face, "pnf疑问");
    EXPECT_EQ(args[1].seconds, 5);
}

// A slow server: the check times out while a game runs. The player is asked, never let go at once.
TEST_F(SceneQuitTest, ACheckWithoutAnswerAsksAsARunningGameDoes) {
    // -1 makes the check end without an answer.
    m_client.inGame = -1;
    m_app->SetPlaying();
    // Two requests already made skip the prompt, and no room flag is set, so the confirmation box
    // is the step to expect.
    m_app->holder.SetForceQuitCount(2);
    m_frame->OnQuitClicked();
    const SceneLog l = TakeLog();
    EXPECT_TRUE(Has(l, kConfirm)) << l.back();
    EXPECT_FALSE(Closed());
}

TEST_F(SceneQuitTest, PromptOpensOnceAndItsReasonCountsAsARequest) {
    m_app->SetPlaying();
    // The silver flag changes the prompt's wording, which then warns of losing silver as well as
    // points.
    m_app->m_roomFlags = ROOM_FLAG_SILVER;
    m_frame->OnQuitClicked();
    EntityBase* prompt = m_frame->GetQuitPrompt();
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->GetZ(), 90000.0);
    EXPECT_TRUE(prompt->IsVisible());
    // Entry 0 is the in-game check, entry 1 the prompt.
    EXPECT_NE(TakeLog()[1].find("大量银两"), std::string::npos);
    EXPECT_EQ(m_boxes->okCodes.back(), CMD_EXIT_REQUEST_SEND);
    EXPECT_EQ(m_boxes->cancelCodes.back(), CMD_EXIT_PROMPT_CLOSED);

    m_frame->OnQuitClicked();  // the prompt is up: no second one
    // The click still asks the server; it just opens nothing more.
    EXPECT_EQ(TakeLog(), SceneLog{"in game check"});

    // A fixed clock makes the stored tick and the remaining seconds exact.
    m_clock.SetTick(50000);
    const char typed[] = "有事先走";
    // Allocated on the heap because the event passes the bare pointer and the receiver takes
    // ownership. The test must not read or free it after Send.
    auto* reason = new char[sizeof(typed)];
    std::memcpy(reason, typed, sizeof(typed));
    Send(CMD_EXIT_REQUEST_SEND, intptr_t(reason));  // the scene frees the copy
    EXPECT_EQ(TakeLog(), SceneLog{std::string("exit request ") + typed});
    EXPECT_EQ(m_frame->GetQuitPrompt(), nullptr);
    EXPECT_EQ(m_app->holder.GetForceQuitCount(), 1);
    EXPECT_EQ(m_app->holder.GetForceQuitTick(), 50000u);

    m_clock.SetTick(55000);
    m_frame->OnQuitClicked();
    // Five of the thirty seconds have passed since tick 50000, so 25 remain.
    EXPECT_NE(TakeLog().back().find("(25秒)"), std::string::npos);
}

TEST_F(SceneQuitTest, LeaveTableKeepsEachRefusalAndOtherwiseCloses) {
    HallWindow hall;
    ASSERT_TRUE(hall.CreateEx(0, plat::RegisterWndClass(0).c_str(), "hall", 0,
                              plat::RECT{0, 0, 10, 10}, 0, 0));
    // The scene knows the hall by the window handle from the command line, so a real window must
    // exist before a report can arrive.
    m_app->m_commandLine.hallWindow = uint32_t(hall.m_hWnd);
    m_app->m_chairNo = 2;
    for (const char* refusal : {"生命不息，战斗不止", "必须再等 7 秒钟才能离开。",
                                "离开游戏失败，请等待本局结果提交。"}) {
        // Result 1 with a text is a refusal: the text is shown as it came, the player stays and
        // the hall hears nothing.
        m_client.leaveResult = 1;
        m_client.leaveText = refusal;
        Send(CMD_LEAVE_TABLE);
        EXPECT_EQ(TakeLog(), (SceneLog{"leave 501 2", std::string("box ") + refusal}));
        EXPECT_EQ(m_boxes->args.back().style, 0);
        EXPECT_FALSE(Closed());
    }
    EXPECT_TRUE(hall.kinds.empty());
    // A failed request, and any other result without a text, leave the table.
    for (int result : {0, 1}) {
        // With the text empty, result 1 leaves just as 0 does, so the text is what tells a refusal
        // from other results.
        m_client.leaveResult = result;
        m_client.leaveText.clear();
        m_frame->LeaveTable();
        EXPECT_EQ(TakeLog(), (SceneLog{"leave 501 2", "stop comm"}));
        EXPECT_TRUE(Closed());
    }
    // One report for each of the two departures, and none from the refusals.
    EXPECT_EQ(hall.kinds.size(), 2u);
    hall.DestroyWindow();
}

TEST_F(SceneQuitTest, ExitRequestBoxReadsTheReasonWithinItsField) {
    PlayerRecord& p = m_app->m_players.seats[1];
    p.userId = 77;
    p.characterId = 7;
    plat::SetFieldText(p.name, "阿三");
    // The user id lies at offset 0 and the reason at 20, in a field of 64 bytes. The 8 bytes
    // behind it are filled too, so reading past the field would show up as extra letters.
    uint8_t body[20 + 64 + 8];
    std::memset(body, 'x', sizeof(body));  // no zero after the reason field
    plat::SetLeI32(body, 77);

    m_frame->ShowExitRequest(body, 20 + 64 + 8);
    // 25 bytes leave room for 5 letters of reason, so the length received limits the text as well
    // as the field does.
    m_frame->ShowExitRequest(body, 20 + 5);  // a short body: what it holds
    // No seat holds user 78, so the third call opens no box and two entries remain.
    plat::SetLeI32(body, 78);
    m_frame->ShowExitRequest(body, sizeof(body));  // not at the table
    const SceneLog l = TakeLog();
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0], "quit box 阿三|" + std::string(64, 'x') + "|Character7Type1 30");
    EXPECT_EQ(l[1], "quit box 阿三|xxxxx|Character7Type1 30");

    const EventRecord agree = m_boxes->answers[0], refuse = m_boxes->answers[1];
    EXPECT_EQ(agree.code, CMD_EXIT_ANSWER);
    // The handler gets a copy, so the recorded events stay as the box made them. The log shows
    // that they carry the asker's id, 77, with 1 for agree and 0 for refuse.
    EventRecord e = agree;
    m_frame->OnEvent(&e);
    e = refuse;
    m_frame->OnEvent(&e);
    EXPECT_EQ(TakeLog(), (SceneLog{"exit answer 77 1", "exit answer 77 0"}));
}

TEST_F(SceneQuitTest, SureQuitBoardOkClosesAsConfirmed) {
    m_frame->ShowSureQuitBox();
    CanvasEntity* board = m_frame->GetSureQuitBoard();
    ASSERT_NE(board, nullptr);
    const plat::RECT r = Rect(m_frame->view);
    // GetX is the board's centre, so it is compared with the middle of the table view.
    EXPECT_EQ(board->GetX(), (r.left + r.right) / 2);
    EXPECT_TRUE(board->IsVisible());
    m_frame->ShowSureQuitBox();
    EXPECT_EQ(m_frame->GetSureQuitBoard(), board);  // made once

    Send(CMD_CLOSE_WINDOW);  // any other close is not a confirmation
    EXPECT_TRUE(Closed());
    EXPECT_EQ(m_app->TakeQuitConfirmed(), 0);
    // Both closes post the same message; the parameter 1 is what marks this one as confirmed.
    Send(CMD_CLOSE_WINDOW, 1);  // the board's OK
    EXPECT_TRUE(Closed());
    EXPECT_EQ(m_app->TakeQuitConfirmed(), 1);
    // Taking the mark clears it, so a later close cannot count as confirmed by an earlier OK.
    EXPECT_EQ(m_app->TakeQuitConfirmed(), 0);  // once
}

}  // namespace

// The match list bar and its rows, and the operate bar: the clock, the sign-up line, the rows'
// frames and texts, the numbers, the pop-up's commands and the bars without their pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/canvas_entity.h"
#include "engine/engine_messages.h"
#include "engine_ui/picture_number.h"
#include "engine_ui/text_button.h"
#include "framework/request_codes.h"
#include "platform/display.h"
#include "side_panel/match_list_bar.h"
#include "side_panel/match_list_block.h"
#include "side_panel/match_list_text.h"
#include "side_panel/operate_bar.h"
#include "tests/side_panel/list_fixture.h"

namespace {

// Keeps the engine's error notices.
class ErrorSink : public EngineModule {
public:
    int GetID() const override { return MOD_ERROR_SINK; }
    const char* GetName() const override { return "ErrorSink"; }
    // param holds the address of the notice's text, or 0 when there is none. The 0 case is kept as
    // an empty string, because building a std::string from a null pointer is undefined.
    int OnMessage(int32_t code, intptr_t param, intptr_t) override {
        notices.emplace_back(code, param ? reinterpret_cast<const char*>(param) : "");
        return RESULT_OK;
    }
    std::vector<std::pair<int32_t, std::string>> notices;
};

// Adds the pictures that the match list bar and its rows draw with. They are added here and not in
// ListTest, because the test of bars without their pictures runs on plain ListTest and needs them
// to be missing.
class MatchListTest : public ListTest {
protected:
    MatchListTest() {
        AddPicture("SystemMatchListBar", Strip(260, 300, 1));
        AddPicture("MatchListBlock", Strip(240, 24, 5));
        AddPicture("digitUserRank", Strip(10, 14, 12));
        AddPicture("digitUserRest", Strip(8, 12, 12));
        AddPicture("bitDivision", Strip(6, 14, 1));
    }
    CMatchListBar* MakeBar() {
        // MoveTo takes the centre, so the skin of 260 by 300 gives a left edge of 1030 - 130 = 900
        // and a top of 150 - 150 = 0. The bar goes to m_objects, and the tests use the returned
        // pointer without deleting it.
        auto* bar = new CMatchListBar;
        bar->MoveTo(1030, 150);  // x 900..1160, y 0..300
        m_objects->AddObject(bar, nullptr);
        bar->Show();
        return bar;
    }
    // A ranking row as the server sends it; the name fills its field without a zero.
    RankEntry Entry(int32_t userId, int32_t score, int32_t rank, int32_t status = 0,
                    int32_t out = 0, const char* name = "选手") {
        // The row starts all zero, so a name shorter than its field ends in a zero without further
        // work. Only a name as long as the field is left without one.
        MatchRankRow row{};
        row.userId = userId;
        row.score = score;
        row.rank = rank;
        row.status = status;
        row.outFlag = out;
        std::memcpy(row.name, name, std::min(std::strlen(name), sizeof row.name));  // may fill it
        RankEntry entry{};
        // The row is turned into raw bytes and read back as a RankEntry, so the test data takes
        // the same step from wire record to entry as a received row. A refused read fails the test
        // through the EXPECT_TRUE.
        const std::vector<uint8_t> bytes = plat::RecordBytes(row);
        EXPECT_TRUE(plat::ReadRecord(entry, bytes.data(), bytes.size()));
        return entry;
    }
    // Walks the list's linked runs from the head, takes the runs flagged as objects and looks
    // their code up as an object id. The cast drops objects of other classes. The result is a
    // snapshot in list order, so a test reads it again after RebuildRows.
    std::vector<CMatchListBlock*> Rows(CMatchListBar* bar) {
        std::vector<CMatchListBlock*> rows;
        for (const TextRun* r = bar->GetList()->Head(); r; r = r->next)
            if (r->flags & RUN_OBJECT)
                if (auto* b = dynamic_cast<CMatchListBlock*>(bar->GetObjectById(int(r->code))))
                    rows.push_back(b);
        return rows;
    }
    // Calls OnEvent directly with a record on the stack, so the effect can be checked as soon as
    // Send returns, without running a frame.
    void Send(EntityBase* to, int32_t code, intptr_t param1 = 0) {
        EventRecord e;
        MakeEventRecord(&e, to->GetId(), code, param1, 0);
        to->OnEvent(&e);
    }
};

TEST_F(MatchListTest, TheClockResumesAndCountsHoursMinutesSeconds) {
    CMatchListBar* bar = MakeBar();
    EXPECT_EQ(std::string(bar->GetName()), "MatchListBar");
    m_app.GetMatchScreen().secondsToStart = 42;  // not started: nothing to resume
    EXPECT_EQ(bar->ResumeClock(), 42);
    EXPECT_EQ(bar->GetClockSeconds(), 0u);
    // A negative value means the match has been running that long: 3725 seconds are 1 hour, 2
    // minutes and 5 seconds. The one tick sent below makes it 3726, hence 06 in the expected text.
    m_app.GetMatchScreen().secondsToStart = -3725;
    EXPECT_EQ(bar->ResumeClock(), -3725);
    Send(bar, CMD_MATCH_CLOCK_TICK);
    EXPECT_EQ(bar->GetStatusText(),
              "           <rgb=115,226,149>比赛进行:<rgb=198,255,10>01小时02分06秒");
    // With a table record the round comes first; the repeating action ticks every second.
    TablePlayerRecord& own = m_app.GetPlayerTable().tablePlayers[0];
    // The round shown is the stored count plus one, padded to two digits, so 2 rounds read as 03.
    own.userId = 11;
    own.rounds = 2;
    // The count stood at 3726, so reading 2 afterwards shows that StartClock sets it back to 0.
    // The three frames below yield two ticks.
    bar->StartClock();
    Frame(1000);
    Frame(1001);
    Frame(1001);
    EXPECT_EQ(bar->GetStatusText(),
              " <rgb=115,226,149>总第<rgb=198,255,10> 03 "
              "<rgb=115,226,149>局   比赛进行:<rgb=198,255,10>00小时00分02秒");
    bar->StopClock();
    // A stopped clock must ignore the time that passes: the count stays 2 although this frame is
    // far longer than a second.
    Frame(3000);
    EXPECT_EQ(bar->GetClockSeconds(), 2u);
    // The server's round count at the top of its range stays there.
    own.rounds = INT32_MAX;
    // The clock is stopped, so the tick is sent by hand and moves the count from 2 to 3. Adding
    // one to INT32_MAX would overflow, so the round is expected to read 2147483647 itself.
    Send(bar, CMD_MATCH_CLOCK_TICK);
    EXPECT_EQ(bar->GetStatusText(),
              " <rgb=115,226,149>总第<rgb=198,255,10> 2147483647 "
              "<rgb=115,226,149>局   比赛进行:<rgb=198,255,10>00小时00分03秒");
}

TEST_F(MatchListTest, SignUpsShowOnlyBeforeTheStart) {
    CMatchListBar* bar = MakeBar();
    bar->ShowSignUpCount(17);
    EXPECT_EQ(bar->GetStatusText(),
              "    <rgb=115,226,149>本场比赛当前<rgb=255,255,255> 17 <rgb=115,226,149>人报名。");
    m_app.SetMatchPhase(MATCH_PHASE_STARTED);
    bar->ShowSignUpCount(18);
    // Finding the old 17 shows that the later count was ignored, not that the line was blanked or
    // rewritten.
    EXPECT_NE(bar->GetStatusText().find(" 17 "), std::string::npos);
}

TEST_F(MatchListTest, RowsTakeTheirFramesKindsAndTexts) {
    RankList& list = m_app.GetRankList();
    list.head.keepFirst = 1;
    list.head.keepFirstCount = 3;
    // With keepFirstCount 3, ranks 1 and 2 advance and their rows take frames 2 and 1. Ranks 5 and
    // 6 do not, and take 4 and 3. The row of user 11, the own player, has kind 5 but shares frame
    // 1. Within each pair the frame alternates from row to row.
    list.entries = {Entry(11, 500, 4), Entry(12, 900, 1), Entry(13, 800, 2),
                    Entry(14, 300, 5, -4, 1),
                    Entry(15, 200, 6, 0, 1, "abcdefghijklmnopqrstuvwxyz012345")};
    CMatchListBar* bar = MakeBar();
    bar->RebuildRows();
    const std::vector<CMatchListBlock*> rows = Rows(bar);
    ASSERT_EQ(rows.size(), 5u);
    std::vector<int> frames, kinds;
    for (CMatchListBlock* r : rows) {
        frames.push_back(r->GetFrame());
        kinds.push_back(r->GetKind());
    }
    EXPECT_EQ(frames, (std::vector<int>{1, 2, 1, 4, 3}));
    EXPECT_EQ(kinds, (std::vector<int>{5, 2, 1, 4, 3}));
    EXPECT_EQ(rows[3]->GetResultText(), "300");  // out, but status -4
    // This row is out as well, but with status 0, so the word for being out replaces its score of
    // 200.
    EXPECT_EQ(rows[4]->GetResultText(), "出局");
    EXPECT_EQ(rows[0]->GetResultText(), "500");
    // A name that fills its field without a zero is cut within the field.
    EXPECT_EQ(rows[4]->GetPlayerName(), "abcdefghijklmnopqrstuvwxyz01234");
    // The own row in bold; a lit row shows frame 0.
    Glyphs()->m_selected.clear();
    rows[0]->Draw();
    // The record of selected fonts was cleared just before Draw, so an entry here comes from this
    // row, and back() is the font picked last.
    ASSERT_FALSE(Glyphs()->m_selected.empty());
    EXPECT_EQ(Glyphs()->m_selected.back().weight, 700);
    rows[1]->Draw();
    EXPECT_EQ(Glyphs()->m_selected.back().weight, 400);
    // The pointer events go to the list and name the row by its object id. Leaving must bring back
    // the row's own frame, 1 here, so lighting a row must not lose it.
    Send(bar->GetList(), MLB_POINTER_ENTER, rows[2]->GetId());
    EXPECT_EQ(rows[2]->GetFrame(), 0);
    Send(bar->GetList(), MLB_POINTER_LEAVE, rows[2]->GetId());
    EXPECT_EQ(rows[2]->GetFrame(), 1);

    // Without the advancing flag the rows past the own one take frames 4 and 3.
    list.head.keepFirst = 0;
    bar->RebuildRows();
    frames.clear();
    // The rows are read from the list again, since the pointers collected before the rebuild may
    // no longer stand for what it shows. The own row keeps frame 1, and the others alternate
    // between 4 and 3 whatever their rank.
    for (CMatchListBlock* r : Rows(bar)) frames.push_back(r->GetFrame());
    EXPECT_EQ(frames, (std::vector<int>{1, 4, 3, 4, 3}));
}

TEST_F(MatchListTest, TheOwnRankStandsAloneForTheSpecialStatuses) {
    m_app.GetRankList().entries = {Entry(11, 500, 4)};
    MatchScreenValues& screen = m_app.GetMatchScreen();
    screen.playersLeft = 30;
    screen.ownRank = 4;
    CMatchListBar* bar = MakeBar();
    struct Case {
        int status;
        bool alone;
    } cases[] = {{-1, true}, {-2, true}, {-4, true}, {-3, false}, {0, false}};
    for (const Case& c : cases) {
        // The status is set before RebuildRows, which picks the numbers to show from it. All cases
        // share one bar, so the step from -4 to -3 also checks that the hidden rest number and
        // division come back.
        screen.ownStatus = c.status;
        bar->RebuildRows();
        EXPECT_TRUE(bar->GetRankNumber()->IsVisible()) << c.status;
        EXPECT_EQ(bar->GetRestNumber()->IsVisible() != 0, !c.alone) << c.status;
        EXPECT_EQ(bar->GetDivision()->IsVisible() != 0, !c.alone) << c.status;
    }
    // The numbers roll to the rank and the players left.
    for (int i = 0; i < 20; ++i) Frame(100);
    EXPECT_EQ(bar->GetRankNumber()->GetValue(), 4);
    EXPECT_EQ(bar->GetRestNumber()->GetValue(), 30);
    // Nobody left: all three hidden.
    screen.playersLeft = 0;
    bar->RebuildRows();
    EXPECT_FALSE(bar->GetRankNumber()->IsVisible());
    EXPECT_FALSE(bar->GetRestNumber()->IsVisible());
}

TEST_F(MatchListTest, PopupDetailsCallAndCopy) {
    Seat(0, 11, "甲");
    Seat(1, 12, "乙");
    m_app.GetRankList().entries = {Entry(11, 500, 4), Entry(12, 900, 1, 0, 0, "乙"),
                                   Entry(77, 100, 9, 0, 0, "远方")};
    CMatchListBar* bar = MakeBar();
    bar->RebuildRows();
    CMatchListText* list = bar->GetList();
    const std::vector<CMatchListBlock*> rows = Rows(bar);
    ASSERT_EQ(rows.size(), 3u);
    // A left press selects and lights the row and asks for the player's details at once. The right
    // press further down opens the pop-up without a request, which is why the call is the second
    // one sent.
    Send(list, MLB_LEFT_PRESS, rows[1]->GetId());
    EXPECT_EQ(list->GetSelected(), rows[1]);
    EXPECT_TRUE(rows[1]->IsHighlighted());
    ASSERT_EQ(m_app.client.sent.size(), 1u);
    EXPECT_EQ(m_app.client.sent[0].code, REQ_PLAYER_DETAIL);
    Send(list, MLB_RIGHT_PRESS, rows[1]->GetId());
    EXPECT_TRUE(list->GetPopup()->IsVisible());
    EXPECT_TRUE(list->GetCallButton()->IsEnabled());
    EXPECT_EQ(std::string(list->GetCallButton()->GetName()), "BTN_MATCH_LIST_POPMENU_CALLPLAYER");
    EXPECT_DOUBLE_EQ(list->GetPopup()->GetRight(), list->GetRight() - 20);
    Send(list, MLT_CALL_PLAYER);
    EXPECT_FALSE(list->GetPopup()->IsVisible());
    ASSERT_EQ(m_app.client.sent.size(), 2u);
    // Calling hides the pop-up, sends the request with the called user's id 12 at offset 16, and
    // also hands a record to the local handler, which carries the same value at byte 20 as the
    // request.
    EXPECT_EQ(m_app.client.sent[1].code, REQ_CALL_PLAYER);
    EXPECT_EQ(m_app.client.sent[1].Word(16), 12);
    EXPECT_EQ(m_app.client.sent[1].Word(20), 1);
    ASSERT_EQ(m_app.handler.calls.size(), 1u);
    EXPECT_EQ(plat::GetLeI32(m_app.handler.calls[0].data() + 20), 1);
    // The copy works on the selected row, so it still finds the name after the pop-up has been
    // hidden.
    Send(list, MLT_COPY_NAME);
    EXPECT_EQ(plat::GetClipboardText(), "乙");

    // A player without a seat at this table cannot be called.
    Send(list, MLB_RIGHT_PRESS, rows[2]->GetId());
    EXPECT_FALSE(rows[1]->IsHighlighted());
    EXPECT_FALSE(list->GetCallButton()->IsEnabled());
    // The command is sent past the disabled button, so the list itself has to refuse it: the
    // number of requests stays 2.
    Send(list, MLT_CALL_PLAYER);
    EXPECT_EQ(m_app.client.sent.size(), 2u);
    Send(list, MLT_VIEW_DETAILS);
    EXPECT_EQ(m_app.client.sent.back().code, REQ_PLAYER_DETAIL);
    // A rebuild forgets the selection.
    bar->RebuildRows();
    EXPECT_EQ(list->GetSelected(), nullptr);
}

// The fixture's pictures lack both bars' skins.
TEST_F(ListTest, BarsWithoutTheirPicturesBuildNothing) {
    // The sink is loaded before the bars are added, because the notices are raised while a bar is
    // being built.
    auto* sink = new ErrorSink;
    ASSERT_EQ(m_core.LoadModule(sink, true, false), RESULT_OK);
    auto* operate = AddControl<COperateBar>();
    EXPECT_EQ(std::string(operate->GetName()), "OpereateBar");
    // Without its picture a bar has no separate body and GetBody returns the bar itself. With the
    // picture, further down, the body is another object.
    EXPECT_EQ(operate->GetBody(), operate);
    auto* bar = AddControl<CMatchListBar>();
    EXPECT_EQ(bar->GetList(), nullptr);
    EXPECT_EQ(bar->GetBody(), bar);
    EXPECT_EQ(bar->ChildCount(), 0);
    ASSERT_EQ(sink->notices.size(), 2u);
    EXPECT_EQ(sink->notices[0],
              (std::pair<int32_t, std::string>{MSG_NOTE_ERROR, "SystemOperateBar"}));
    EXPECT_EQ(sink->notices[1].first, MSG_NOTE_ERROR);

    AddPicture("SystemOperateBar", Strip(260, 40, 1));
    auto* shown = AddControl<COperateBar>();
    EXPECT_NE(shown->GetBody(), shown);
    EXPECT_EQ(shown->GetWidth(), 260);
    EXPECT_TRUE(shown->IsVisible());
    // Still two notices: a bar that finds its picture raises none.
    EXPECT_EQ(sink->notices.size(), 2u);
}

}  // namespace

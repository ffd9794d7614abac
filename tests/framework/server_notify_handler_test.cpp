// The notification dispatcher on recording fakes of the scene, the table view and the side
// panel: which handler each code reaches and what it sends in which order, the texts of the
// boxes and chat lines, enter and leave on the player table, and bodies short of their fields.
#include <gtest/gtest.h>

#include <cstring>

#include "framework/game_frame.h"
#include "framework/notify_codes.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "tests/framework/notify_fixture.h"

namespace {

using Lines = std::vector<std::string>;

// Runs each test on the objects of the fixture: a test builds a body by byte offsets, sends it
// through Notify and compares the complete log of the application with the expected lines. Scene,
// view, panel and application write into that one log, so a comparison covers the order across
// targets as well as the content. The log keeps growing until a test clears it. Seats, match phase
// and playing state also carry over from one Notify to the next within a test, so the order of the
// calls matters.
class NotifyTest : public NotifyFixture {};

// Works as a table: one row per code and body, and an empty expected list means that no target
// hears of it. The NTF_TABLE_INFO rows show how the tail is found: 64 bytes of head plus two
// records of 136 make 336, so a body of 345 leaves "item 9". With a count of 5 in only 100 bytes
// not even one record fits, and the item length is 0.
TEST_F(NotifyTest, EachCodeReachesItsHandlerAndTargetsInOrder) {
    struct Case {
        int32_t code;
        Body body;
        Lines expected;
    };
    const std::string box = "box2 ";
    // The rows share one application, so a row can change what later rows meet: NTF_211150 leaves
    // IsPlaying() at 1 for the rows after it. The checks after the loop read what the rows left
    // behind, so a new row has to keep that state or go with a change to those checks.
    const Case cases[] = {
        {NTF_SERVER_TEXT,
         Body().Text(0, "hi"),
         {"MainGame 80000070 len 3", "SubSystem 80000070 len 3"}},
        {NTF_CHAT_TEXT, Body(50), {"SubSystem 80000058 len 50"}},
        {NTF_EXIT_REQUEST, Body(84), {"scene ShowExitRequest len 84"}},
        {NTF_RETURN_TO_HALL, Body(), {"frame closing cleared", "app disconnect"}},
        {NTF_PLAYER_CHANGED, Body().Word(0, 10002), {"scene OnPlayerChanged 10002"}},
        {NTF_PLAYER_CHANGED, Body().Word(0, 777), {}},
        {NTF_TABLE_INFO,
         Body(64 + 2 * 136 + 9).Word(8, 2),
         {"app LoadSeatsFromTable len 345", "scene OnSeatsChanged", "item 9"}},
        {NTF_TABLE_INFO,
         Body(100).Word(8, 5),
         {"app LoadSeatsFromTable len 100", "scene OnSeatsChanged", "item 0"}},
        {NTF_SILVER_SHORT, Body().Word(0, 10002), {box + "bob的银子不够了，这一桌游戏结束。 5 1 "}},
        {NTF_SEAT_EMPTY, Body(), {box + "有玩家未入座，游戏结束。 5 1 "}},
        {NTF_SCORE_SHORT, Body().Word(0, 10003), {box + "cat的积分不够了，这一桌游戏结束。 5 1 "}},
        {NTF_SCORE_OVER, Body().Word(0, 10003), {box + "cat的积分超出限制，这一桌游戏结束。 5 1 "}},
        {NTF_PLAYER_ROUNDS_OVER,
         Body().Word(0, 10002).Word(12, 40),
         {box + "bob的总局数超出限制(40局)，这一桌游戏结束。 30 1 "}},
        {NTF_TABLE_ROUNDS_OVER,
         Body().Word(8, 99),
         {box + "这一桌的局数超出限制(99局)，游戏结束。 30 1 "}},
        {NTF_END_TEXT, Body().Text(8, "bye"), {box + "bye 60 1 "}},
        {NTF_211150, Body(244), {"app OnTableState len 244", "scene ShowEliminationRound"}},
        {NTF_211190, Body(40), {"SubSystem 80000026", "scene OnStatusCmd27 len 40"}},
        {NTF_211191, Body(224), {"scene OnStatusCmd29 len 224"}},
        {NTF_MATCH_BEGIN, Body(), {"scene OnMatchBegin"}},
        {NTF_211200, Body(40), {"SubSystem 80000059 len 40"}},
        {NTF_MATCH_CANCELLED, Body(), {"scene ShowSystemCancel"}},
        {NTF_211202, Body(64), {}},
        {NTF_SIGN_UP_OK, Body(), {"scene OnSignUpDone"}},
        {NTF_WITHDRAW_OK, Body(), {"scene OnWithdrawDone"}},
        {NTF_SIGN_UP_FAILED, Body(16), {"scene board 报名失败,请重试! 16777215 16"}},
        {NTF_SIGN_UP_FAILED, Body().Text(16, "full"), {"scene board full 16777215 16"}},
        {NTF_WITHDRAW_FAILED, Body(20), {"scene board 退赛失败,请重试! 16777215 16"}},
        {NTF_OUT_COUNT_FULL,
         Body().Word(8, 6),
         {"SubSystem chat  <z=kq系统通知><c=255,s=240> "
          "出局人数已满，本局结束后将等待其他桌结束确定前6名晋级者。\r\n"}},
        {NTF_ADVANCE_INFO, Body(28), {"scene ShowAdvanceInfo len 28"}},
        {NTF_GAME_TIMEOUT, Body(), {"SubSystem chat  <z=kq系统通知>#r 游戏超时，本局结束!\r\n"}},
        {NTF_211241, Body(160), {"scene ShowPlayerDetailAt len 160"}},
        {NTF_211242, Body().Word(8, 17), {"MainGame 80000028 17", "SubSystem 80000028 17"}},
        {NTF_MATCH_TEXT, Body().Text(24, "round 2"), {"scene board round 2 16777215 16"}},
        {NTF_NOTICE_TEXT, Body().Text(32, "http://n/"), {"SubSystem 80000060 http://n/"}},
        {NTF_211430,
         Body(12),
         {"app OnPlayerStatus len 12", "MainGame 80000064 len 12", "SubSystem 80000064 len 12"}},
        {NTF_211440,
         Body(12),
         {"app SetMemberFlag len 12", "MainGame 80000065 len 12", "SubSystem 80000065 len 12"}},
        {NTF_211510, Body(64), {"app OnPlayerValues len 64"}},
        {NTF_211600, Body(20), {"app OnSeatValue1 len 20"}},
        {NTF_211601, Body(20), {"app OnSeatValue2 len 20"}},
        {NTF_211700, Body(68), {"app LoadSeatsFromList len 68", "scene OnStatusCmd20"}},
        {NTF_211900, Body(48), {"SubSystem 80000061 len 48", "MainGame 80000061 len 48"}},
        {NTF_211910, Body(156), {"app SetSeatNames len 156"}},
        {NTF_TABLE_NOTICE, Body(40), {"MainGame 80000063 len 40"}},
        {NTF_211930, Body(116), {"app OnSilverScoreChanged len 116"}},
        {NTF_211931, Body(156), {"app OnSilverScoreChanged2 len 156"}},
        {NTF_214100, Body(40), {"MainGame 80000066 len 40", "SubSystem 80000066 len 40"}},
        {NTF_214101, Body(24), {"MainGame 80000067 len 24", "SubSystem 80000067 len 24"}},
        {NTF_214102, Body(48), {"MainGame 80000068 len 48", "SubSystem 80000068 len 48"}},
        {NTF_214103, Body(52), {"MainGame 80000069 len 52", "SubSystem 80000069 len 52"}},
        {NTF_214110, Body(36), {"MainGame 80000071 len 36", "SubSystem 80000071 len 36"}},
        {123456, Body(64), {}},
    };
    for (const Case& c : cases) {
        // Without this a row would be compared with the lines of all rows before it.
        m_app->log.clear();
        Notify(c.code, c.body);
        EXPECT_EQ(m_app->log, c.expected) << c.code;
    }
    EXPECT_EQ(m_app->GetNoticeText(), "http://n/");
    EXPECT_EQ(m_app->IsPlaying(), 1);  // after the table state was taken
    EXPECT_EQ(m_app->GetMatchPhase(), MATCH_PHASE_STARTED);
    EXPECT_EQ(m_app->GetPlayerTable().seats[1].userId, 10002);  // the scene cleared its copy
}

// The bodies are the ones the first test sends successfully. With answer at 0 each stops after its
// "app" line: no MainGame, SubSystem or scene line follows, and IsPlaying() stays 0 where the
// accepted table state set it to 1.
TEST_F(NotifyTest, UpdatesRefusedByTheApplicationSendNothingFurther) {
    m_app->answer = 0;
    Notify(NTF_211430, Body(12));
    Notify(NTF_211440, Body(12));
    Notify(NTF_211700, Body(68));
    Notify(NTF_211150, Body(244));
    EXPECT_EQ(m_app->log, (Lines{"app OnPlayerStatus len 12", "app SetMemberFlag len 12",
                                 "app LoadSeatsFromList len 68", "app OnTableState len 244"}));
    EXPECT_EQ(m_app->IsPlaying(), 0);
}

TEST_F(NotifyTest, MissingTargetsAreSkippedAndBoxesNeedTheMainWindow) {
    // With the view gone the MainGame line of NTF_214100 drops out while the SubSystem line still
    // comes. With the scene gone the call to the own user gives its chat line but no sound.
    m_app->view.reset();
    m_app->scene.reset();
    Notify(NTF_214100, Body(40));
    Notify(NTF_CALL_PLAYER, Body().Word(0, 10002).Word(16, kOwnUser));
    m_app->panel.reset();
    Notify(NTF_NOTICE_TEXT, Body().Text(32, "x"));  // the copy is freed here (ASan)
    // Both box notifications below then leave no line at all, neither the plain "box2" nor the
    // "box3" with its two buttons.
    m_app->m_pMainWnd = nullptr;
    Notify(NTF_SEAT_EMPTY, Body());
    Notify(NTF_LEAVE_WITH_RESULTS, Body().Text(32, "a|b"));
    EXPECT_EQ(m_app->log,
              (Lines{"SubSystem 80000066 len 40", "SubSystem chat  bob[B]呼叫 <c=32768>me\n"}));
}

// The count stands at 8, the start times from 28 and the end times from 60, one word each. A time
// is hours times 100 plus minutes: 1130 becomes 11点30分 and 905 becomes 9点05分, with the minutes
// padded to two digits and the hours not.
TEST_F(NotifyTest, OpenHoursListEachPeriod) {
    Notify(NTF_OUTSIDE_OPEN_HOURS,
           Body(92).Word(8, 2).Word(28, 800).Word(32, 1400).Word(60, 1130).Word(64, 2300));
    // No period is set here, so the box holds the first sentence alone, without the line that
    // introduces the list.
    Notify(NTF_OUTSIDE_OPEN_HOURS, Body(92));
    // A count of 50 in a body that holds one start and one end: one period.
    Notify(NTF_OUTSIDE_OPEN_HOURS, Body(64).Word(8, 50).Word(28, 905).Word(60, 1000));
    const std::string head = "box2 已超出限定时间，不能继续游戏。";
    EXPECT_EQ(
        m_app->log,
        (Lines{head + "下列时间段开放：\r\n\r\n8点00分 ~ 11点30分\r\n14点00分 ~ 23点00分\r\n 60 1 ",
               head + " 60 1 ", head + "下列时间段开放：\r\n\r\n9点05分 ~ 10点00分\r\n 60 1 "}));
}

// Word 0 is the caller and word 16 the one called. The sound follows the chat line only in the
// second call, where the own user is the one called; calling somebody else, as in the first and
// third, stays silent.
TEST_F(NotifyTest, CallOfTheOwnUserPlaysTheSound) {
    Notify(NTF_CALL_PLAYER, Body().Word(0, kOwnUser).Word(16, 10002));
    Notify(NTF_CALL_PLAYER, Body().Word(0, 10002).Word(16, kOwnUser));
    // Names chosen by players open no tags in the chat.
    Seat(2, 10003, "<url=http://e.test>x", "<>");
    Notify(NTF_CALL_PLAYER, Body().Word(0, 10003).Word(16, 10002));
    EXPECT_EQ(m_app->log,
              (Lines{"SubSystem chat  me呼叫 <c=32768>bob[B]\n",
                     "SubSystem chat  bob[B]呼叫 <c=32768>me\n", "scene sound SndAhoo",
                     "SubSystem chat  #<url=http://e.test#>x[#<#>]呼叫 <c=32768>bob[B]\n"}));
}

// Word 0 is the player who answers, word 16 the one who asked and word 20 the answer. Consent (1)
// leaves the tick at 1234; refusal (0) sets it back to 0. The agreeing answer comes first, because
// after the refusal there would be no pending time left to see preserved.
TEST_F(NotifyTest, RefusedExitClearsThePendingForceQuitTime) {
    m_app->holder.SetForceQuitTick(1234);
    Notify(NTF_EXIT_ANSWER, Body().Word(0, 10002).Word(16, kOwnUser).Word(20, 1));
    EXPECT_EQ(m_app->holder.GetForceQuitTick(), 1234u);
    Notify(NTF_EXIT_ANSWER, Body().Word(0, 10003).Word(16, kOwnUser).Word(20, 0));
    EXPECT_EQ(m_app->holder.GetForceQuitTick(), 0u);
    // A name with markup (and a last '#') stays text in everyone's chat.
    Seat(2, 10004, "<url_text=a>x#", "");
    Notify(NTF_EXIT_ANSWER, Body().Word(0, 10004).Word(16, kOwnUser).Word(20, 1));
    EXPECT_EQ(m_app->log, (Lines{"SubSystem chat  <c=2906200>bob答应me的退出请求 \r\n",
                                 "SubSystem chat  <c=2906200>cat拒绝me的退出请求 \r\n",
                                 "SubSystem chat  <c=2906200>#<url_text=a#>x##答应me"
                                 "的退出请求 \r\n"}));
}

TEST_F(NotifyTest, LeaveWithResultsSplitsAtTheFirstBar) {
    Notify(NTF_LEAVE_WITH_RESULTS, Body().Text(32, "see|http://r/|x"));
    // Without a bar the text of the box is empty and everything counts as the second part.
    Notify(NTF_LEAVE_WITH_RESULTS, Body().Text(32, "http://r/"));
    EXPECT_EQ(m_app->log, (Lines{"box3 [see] [http://r/|x] 60 查看成绩 退出",
                                 "box3 [] [http://r/] 60 查看成绩 退出"}));
}

TEST_F(NotifyTest, ServerMessageBoxOnTheMainWindow) {
    std::vector<plat::MessageBoxCall> boxes;
    // This box goes through the platform's message box and not through the application's log, so
    // it is caught here. The handler answers IDOK at once, as nobody is there to press the button.
    auto old = plat::SetMessageBoxHandler([&](const plat::MessageBoxCall& call) {
        boxes.push_back(call);
        return plat::IDOK;
    });
    Notify(NTF_MESSAGE_BOX, Body().Text(0, "maintenance"));
    // Restored before the first check: a failing ASSERT leaves the test function at once, and the
    // handler would stay installed with a reference to the destroyed boxes.
    plat::SetMessageBoxHandler(old);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "maintenance");
    EXPECT_EQ(boxes[0].owner, intptr_t(m_main.m_hWnd));
    EXPECT_EQ(boxes[0].type, plat::MB_OK);
}

// The leave notification: user, chair, table, the others' consent.
Body Leave(int32_t user, int32_t chair, int32_t table, int32_t agreed = 0) {
    return Body().Word(0, user).Word(4, chair).Word(28, table).Word(32, agreed);
}

// Table number 5 is the one the seated players of the fixture have, so a Leave with table 5
// matches them. The remaining fields are zero.
PlayerBrief Brief(int32_t id, int32_t chair, const char* name) {
    PlayerBrief b{};
    b.userId = id;
    b.chair = chair;
    b.tableNo = 5;
    plat::SetFieldText(b.name, name);
    return b;
}

// Serialises the record through plat::AppendRecord, so the body follows the layout of PlayerBrief
// and needs no offsets written by hand.
std::vector<uint8_t> BriefBody(const PlayerBrief& b) {
    std::vector<uint8_t> out;
    plat::AppendRecord(out, b);
    return out;
}

TEST_F(NotifyTest, EnterFillsTheSeatAndCountsWithinTheChairs) {
    PlayerTable& table = m_app->GetPlayerTable();
    // The fixture seats three players. Chair 2 is emptied and the count lowered with it, so that
    // an enter has a free seat to fill and the count can rise from 2 to 3.
    table.seats[2] = PlayerRecord{};
    table.seatedCount = 2;
    Notify(NTF_PLAYER_ENTER, BriefBody(Brief(10009, 2, "dan")));
    EXPECT_EQ(table.seatedCount, 3);
    EXPECT_EQ(m_app->GetChairUserName(2), "dan");
    // A newcomer on a taken seat replaces it without counting; the count stays at 3.
    Notify(NTF_PLAYER_ENTER, BriefBody(Brief(10010, 1, "eve")));
    table.seats[2] = PlayerRecord{};
    table.seatedCount = 3;  // a count that already says full
    // The seat is empty, so this enter would count, but the count is held at the three chairs
    // instead of becoming 4. The seat is still filled and the scene still told.
    Notify(NTF_PLAYER_ENTER, BriefBody(Brief(10011, 2, "fay")));
    EXPECT_EQ(table.seatedCount, 3);
    // Ignored: user id 0, a chair outside the table.
    Notify(NTF_PLAYER_ENTER, BriefBody(Brief(0, 1, "nobody")));
    // Neither of the two ignored bodies leaves a scene line, which is why the log below ends with
    // 10011.
    Notify(NTF_PLAYER_ENTER, BriefBody(Brief(10012, 8, "far")));
    EXPECT_EQ(m_app->log, (Lines{"scene OnPlayerEnter 10009", "scene OnPlayerEnter 10010",
                                 "scene OnPlayerEnter 10011"}));
}

// The same enter and leave are sent twice during a game. First both vanish without a line; once
// ROOM_OPT_BIT12 is set both reach the scene. Only the option differs between the two rounds.
TEST_F(NotifyTest, EnterAndLeaveDuringAGameOnlyWithOptionBit12) {
    m_app->SetPlaying();
    const Body leave = Leave(10002, 1, 5);
    Notify(NTF_PLAYER_ENTER, BriefBody(Brief(10009, 2, "dan")));
    Notify(NTF_PLAYER_LEAVE, leave);
    EXPECT_TRUE(m_app->log.empty());
    m_app->m_roomOptions |= ROOM_OPT_BIT12;
    Notify(NTF_PLAYER_ENTER, BriefBody(Brief(10009, 2, "dan")));
    Notify(NTF_PLAYER_LEAVE, leave);
    EXPECT_EQ(m_app->log, (Lines{"scene OnPlayerEnter 10009", "scene OnPlayerLeave 10002"}));
}

TEST_F(NotifyTest, LeaveClearsTheSeatOfItsOwnRecordOnly) {
    PlayerTable& table = m_app->GetPlayerTable();
    // A watching user's record is not a seat's: ignored.
    table.lookOns[0] = PlayerRecord{};
    table.lookOns[0].userId = 20001;
    table.lookOns[0].chair = 1;
    table.lookOns[0].tableNo = 5;
    table.lookOns[0].lookOn = 1;
    // User, chair and table all agree with the watching record, so the leave is ignored just
    // because that record is not among the seats.
    Notify(NTF_PLAYER_LEAVE, Leave(20001, 1, 5));
    // Another table or chair than the record's: ignored.
    Notify(NTF_PLAYER_LEAVE, Leave(10002, 1, 6));
    Notify(NTF_PLAYER_LEAVE, Leave(10002, 2, 5));
    EXPECT_EQ(table.seatedCount, 3);
    EXPECT_TRUE(m_app->log.empty());
    Notify(NTF_PLAYER_LEAVE, Leave(10002, 1, 5));
    EXPECT_EQ(table.seatedCount, 2);
    EXPECT_EQ(table.seats[1].userId, 0);
    // The count does not go below 0.
    table.seatedCount = 0;
    // Seat 2 still holds 10003 although the count says 0. The leave is carried out and the scene
    // told; only the subtraction is left out.
    Notify(NTF_PLAYER_LEAVE, Leave(10003, 2, 5));
    EXPECT_EQ(table.seatedCount, 0);
    EXPECT_EQ(m_app->log, (Lines{"scene OnPlayerLeave 10002", "scene OnPlayerLeave 10003"}));
}

// In both cases the box comes before the scene's OnPlayerLeave. The leave body built here carries
// no name, so "bob[B]" has to be taken from the seat before the leave clears it.
TEST_F(NotifyTest, LeaveOfTheOwnChairTellsPlayerOrSpectator) {
    // The own user's chair: as a player with the others' consent.
    Notify(NTF_PLAYER_LEAVE, Leave(kOwnUser, 0, 5, 1));
    // As a spectator of chair 1.
    m_app->m_chairNo = 1;
    m_app->m_commandLine.lookOn = 1;
    Notify(NTF_PLAYER_LEAVE, Leave(10002, 1, 5));
    EXPECT_EQ(
        m_app->log,
        (Lines{"box2 其他玩家同意您退出游戏！ 10 48 pnf胜利", "scene OnPlayerLeave 10001",
               "box2 bob[B] 已经离开，旁观结束。 10 48 pnf抱歉", "scene OnPlayerLeave 10002"}));
}

// Four bodies, one box. The first names the own user on chair 1, the second another user on the
// own chair, and the last arrives while the own user is a spectator. Its 4 rounds against the 3 of
// the accepted one would show which of them produced a box.
TEST_F(NotifyTest, IdleRoundsOnlyForTheOwnPlayerOnTheOwnChair) {
    Notify(NTF_IDLE_ROUNDS, Body().Word(0, kOwnUser).Word(4, 1).Word(8, 3));
    Notify(NTF_IDLE_ROUNDS, Body().Word(0, 10002).Word(4, 0).Word(8, 3));
    Notify(NTF_IDLE_ROUNDS, Body().Word(0, kOwnUser).Word(4, 0).Word(8, 3));
    m_app->m_commandLine.lookOn = 1;
    Notify(NTF_IDLE_ROUNDS, Body().Word(0, kOwnUser).Word(4, 0).Word(8, 4));
    EXPECT_EQ(m_app->log, (Lines{"box2 您已经连续3局未参与本桌游戏了，请您换张桌子！ 5 1 "}));
}

TEST_F(NotifyTest, PlayersUpdateTakesTheEntriesTheBodyHolds) {
    // A count of 1000 with three entries: three updated, nothing read past the body.
    Body body(20 + 3 * 52);
    body.Word(0, 1000);
    const int32_t ids[] = {10002, 777, 10003};
    // An entry has 52 bytes: user id at 0, score at 8, silver at 12, level id at 16 and level name
    // at 20. The third entry (i = 2) therefore gives player 10003 a score of 102 and silver of
    // 202. User 777 sits nowhere, and his entry must not stop the loop before the third.
    for (int i = 0; i < 3; ++i) {
        const size_t at = 20 + size_t(i) * 52;
        body.Word(at, ids[i]).Word(at + 8, 100 + i).Word(at + 12, 200 + i).Word(at + 16, 7);
        body.Text(at + 20, "lvl");
    }
    // Fixes the body at exactly 176 bytes, so that (176 - 20) / 52 gives three entries and a
    // fourth would lie outside the buffer.
    body.bytes.resize(20 + 3 * 52);
    Notify(NTF_PLAYERS_UPDATE, body);
    const PlayerTable& table = m_app->GetPlayerTable();
    EXPECT_EQ(table.seats[1].score, 100);
    EXPECT_EQ(table.seats[1].silver, 200);
    EXPECT_EQ(table.seats[1].levelId, 7);
    EXPECT_EQ(plat::FieldText(table.seats[1].levelName), "lvl");
    EXPECT_EQ(table.seats[2].score, 102);
    EXPECT_EQ(table.seats[2].silver, 202);
    // The own user is not in the list, so his seat keeps its score.
    EXPECT_EQ(table.seats[0].score, 0);
}

// After a head of 24 bytes come entries of 64, here at 24 and 88. Within an entry the user id is
// at 0, score at 4, silver at 8, place at 12, status at 16 and the out mark at 20. The count of
// 500 is cut to the two entries the body holds.
TEST_F(NotifyTest, ScoresUpdateFillsTheRankingAndTheTablePlayers) {
    PlayerTable& table = m_app->GetPlayerTable();
    table.tablePlayers[1].userId = 10002;
    Body body(24 + 2 * 64);
    body.Word(4, 500).Word(8, 1).Word(20, 1);  // count 500, two entries held
    body.Word(24, 10002).Word(28, 40).Word(32, 50).Word(36, 2);
    body.Word(88, 10003).Word(92, 60).Word(96, 70).Word(100, 1);
    Notify(NTF_SCORES_UPDATE, body);
    // Nobody out, the own user not listed: both players are left, no own rank.
    EXPECT_EQ(m_app->GetMatchScreen().playersLeft, 2);
    EXPECT_EQ(m_app->GetMatchScreen().ownRank, 0);
    // The second entry out, the first the own user's: his place and status are his rank.
    body.Word(24, kOwnUser).Word(40, -2).Word(108, 1);
    Notify(NTF_SCORES_UPDATE, body);
    EXPECT_EQ(m_app->GetMatchScreen().playersLeft, 1);
    EXPECT_EQ(m_app->GetMatchScreen().ownRank, 2);
    EXPECT_EQ(m_app->GetMatchScreen().ownStatus, -2);
    // The list just sent did not contain 10002. The id is set again so that the third update has a
    // table player to fill, whatever the second one left here.
    table.tablePlayers[1].userId = 10002;
    m_app->log.clear();
    body.Word(24, 10002).Word(40, 0).Word(108, 0);
    Notify(NTF_SCORES_UPDATE, body);
    const RankList& list = m_app->GetRankList();
    // An ASSERT, because entries[1] is read below.
    ASSERT_EQ(list.entries.size(), 2u);
    EXPECT_EQ(list.head.entryCount, 2);
    EXPECT_EQ(list.head.keepFirstCount, 1);
    // 10003 has place 1 and still stands second: the entries keep the order of the body here, and
    // the recorded SortRankList call does not rearrange them.
    EXPECT_EQ(list.entries[1].userId, 10003);
    EXPECT_EQ(table.tablePlayers[1].score, 40);
    EXPECT_EQ(table.tablePlayers[1].silver, 50);
    EXPECT_EQ(table.tablePlayers[1].rankPlace, 2);
    EXPECT_EQ(m_app->log, (Lines{"app SortRankList"}));
}

// The text starts at 32, so 268 of the 300 bytes belong to it and no zero ends it. The stored
// notice and the text sent to the panel are both cut to 255.
TEST_F(NotifyTest, NoticeTextStopsAt255BytesWithoutAZero) {
    std::vector<uint8_t> body(300, 'a');
    Notify(NTF_NOTICE_TEXT, body);
    EXPECT_EQ(m_app->GetNoticeText(), std::string(255, 'a'));
    EXPECT_EQ(m_app->log, (Lines{"SubSystem 80000060 " + std::string(255, 'a')}));
}

TEST_F(NotifyTest, TextsEndAtTheBodysEnd) {
    Body end(8);
    end.bytes.insert(end.bytes.end(), {'b', 'y', 'e'});  // no zero
    Notify(NTF_END_TEXT, end);
    Body failed(16);
    // One byte past the 16 of the head is already a text. With exactly 16 bytes the same code
    // shows its default text, as in the first test.
    failed.bytes.push_back('x');
    Notify(NTF_SIGN_UP_FAILED, failed);
    EXPECT_EQ(m_app->log, (Lines{"box2 bye 60 1 ", "scene board x 16777215 16"}));
}

// Every code of the table: a body one byte short of its least length is dropped with one log
// line and changes nothing.
TEST_F(NotifyTest, BodiesOneByteShortAreDropped) {
    // Phase and tick get values other than 0, so a handler that reset them in spite of the short
    // body would be noticed below.
    m_app->SetMatchPhase(100);
    m_app->holder.SetForceQuitTick(99);
    const PlayerTable before = m_app->GetPlayerTable();
    size_t rows = 0;
    const NotifyLength* table = NotifyLengthTable(rows);
    for (size_t i = 0; i < rows; ++i) {
        // The least length of some codes depends on the number of chairs, so it is asked for with
        // the player count of this application.
        const long least = NotifyLeastLength(table[i].code, m_app->GetPlayerCount());
        // A code with least length 0 has no shorter body, and size_t(0) - 1 would wrap round to an
        // enormous size.
        if (least == 0) continue;
        // Words of our own users, so that a read past the end would find something to do.
        std::vector<uint8_t> body(size_t(least) - 1, 0);
        for (size_t at = 0; at + 4 <= body.size(); at += 4)
            plat::SetLeI32(body.data() + at, kOwnUser);
        m_app->log.clear();
        Notify(table[i].code, body);
        // The streamed message is evaluated only when the check fails, so front() is not called on
        // an empty log. The line logged for a dropped body is not part of this log.
        EXPECT_TRUE(m_app->log.empty()) << table[i].code << ": " << m_app->log.front();
    }
    const PlayerTable& after = m_app->GetPlayerTable();
    // Comparing the bytes covers every field of the seats without naming them, including fields
    // added later.
    EXPECT_EQ(std::memcmp(before.seats, after.seats, sizeof before.seats), 0);
    EXPECT_EQ(after.seatedCount, before.seatedCount);
    EXPECT_EQ(m_app->GetMatchPhase(), 100);
    EXPECT_EQ(m_app->holder.GetForceQuitTick(), 99u);
    EXPECT_EQ(m_app->GetNoticeText(), "");
}

// Some lengths grow with the chairs: NTF_211900 needs 48 bytes for 3 chairs and 68 for 20. For the
// opening hours 12 bytes are enough, just up to the end of the count at 8. An unknown code gives
// -1, which differs from a least length of 0, and it passes the length check even with an empty
// body.
TEST_F(NotifyTest, LeastLengthsFollowTheChairs) {
    EXPECT_EQ(NotifyLeastLength(NTF_211910, 3), 156);
    EXPECT_EQ(NotifyLeastLength(NTF_211900, 3), 48);
    EXPECT_EQ(NotifyLeastLength(NTF_211900, 20), 68);
    EXPECT_EQ(NotifyLeastLength(NTF_OUTSIDE_OPEN_HOURS, 3), 12);
    EXPECT_EQ(NotifyLeastLength(123456, 3), -1);
    EXPECT_TRUE(CheckNotifyLength(123456, 0, 3));
}

TEST_F(NotifyTest, LastNotifyGoesIntoTheFailureReport) {
    plat::FakeClock clock;
    clock.Install();
    clock.SetTick(4242);
    // Recording is called directly, without dispatching. It has to cope with a null body although
    // the length says 92; the parameter then reads 0.
    m_handler->RecordLastNotify(211137, nullptr, 92);
    // The real clock can return before the checks, because the tick was stored at the moment of
    // recording.
    clock.Uninstall();
    const LastNotification& last = m_handler->GetLastNotify();
    EXPECT_EQ(last.code, 211137);
    EXPECT_EQ(last.parameter, 0);
    EXPECT_EQ(last.length, 92);
    EXPECT_EQ(last.tick, 4242);
}

}  // namespace

namespace {

// The frame scene as the application reaches it: what the dispatcher's scene calls arrive as.
class RecordingFrame : public CGameFrame {
public:
    void ShowPlayerDetailAt(const PlayerDetailRecord& r) override {
        log.push_back("detail " + std::to_string(r.userId) + " " + plat::FieldText(r.name));
    }
    // Clears the record it is handed. The test then looks at the seat of the player table, which
    // keeps its id only if the dispatcher passed a copy.
    void OnPlayerChanged(PlayerRecord* r) override {
        log.push_back("changed " + std::to_string(r->userId));
        *r = PlayerRecord{};
    }
    // Receives the raw body, not a record. The text is read from offset 20 as a C string, so a
    // body sent in this test needs its closing zero: 20 + 5 letters + 1 gives the 26 in the
    // expected line.
    void ShowExitRequest(const uint8_t* body, size_t length) override {
        log.push_back("exit request " + std::string(reinterpret_cast<const char*>(body) + 20) +
                      " " + std::to_string(length));
    }
    void OnMatchBegin() override { log.push_back("match begin"); }
    void ShowSystemBoard(const std::string& text, uint32_t color, int size) override {
        log.push_back("board " + text + " " + std::to_string(color) + " " + std::to_string(size));
    }
    std::vector<std::string> log;
};

class FrameApp : public TestGameApp {
public:
    // Puts a class derived from the real CGameFrame where the application looks for its scene, so
    // the dispatcher's calls have to arrive at the virtual methods of that class. The frame is a
    // member and lives exactly as long as the application.
    EngineObject* GetGameFrame() override { return &frame; }
    RecordingFrame frame;
};

class SceneCallTest : public AppFixture {};

TEST_F(SceneCallTest, DispatcherNewsReachesTheFrameScene) {
    FrameApp app;
    PlayerRecord& bob = app.GetPlayerTable().seats[1];
    bob.userId = 10002;
    // The handler is given no application, yet its calls must arrive at app.frame, so app has to
    // exist before the first notification.
    CServerNotifyHandler handler;
    std::vector<uint8_t> detail(160, 0);
    plat::SetLeI32(detail.data(), 10002);
    // Copies three letters without a zero; the zero fill of the 160 bytes ends the name.
    std::memcpy(detail.data() + 20, "bob", 3);
    handler.OnNotify(NTF_211241, detail.data(), detail.size());
    const std::vector<uint8_t> changed = Body().Word(0, 10002);
    handler.OnNotify(NTF_PLAYER_CHANGED, changed.data(), changed.size());
    const std::vector<uint8_t> exit = Body(20).Text(20, "tired");
    handler.OnNotify(NTF_EXIT_REQUEST, exit.data(), exit.size());
    // A code without fields accepts a null body of length 0.
    handler.OnNotify(NTF_MATCH_BEGIN, nullptr, 0);
    // Uses the detail buffer again, but the length of 16 ends the body before its text, so the
    // default text appears.
    handler.OnNotify(NTF_SIGN_UP_FAILED, detail.data(), 16);
    EXPECT_EQ(app.frame.log, (Lines{"detail 10002 bob", "changed 10002", "exit request tired 26",
                                    "match begin", "board 报名失败,请重试! 16777215 16"}));
    EXPECT_EQ(bob.userId, 10002);
}

}  // namespace

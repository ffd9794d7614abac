// Start checks and their codes, stakes, the turn clock across the tick wrap, pauses, idle and
// expired tables, the steps between games and the kick time.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "platform/fs.h"
#include "tests/rules/table_fixture.h"

namespace {

using FlowTest = TableFixture;

TEST_F(FlowTest, StartCheckCodes) {
    enum Setup {
        EMPTY_CHAIR,
        LOW_SILVER,
        LOW_SILVER_UNCHECKED,
        LOW_SCORE,
        HIGH_SCORE,
        BOUTS,
        TABLE_GAMES,
        STARTS
    };
    struct Case {
        Setup setup;
        int32_t want;
        int32_t wantFail;  // -7: not written
    } cases[] = {
        {EMPTY_CHAIR, ERR_START_NOT_SEATED, 1},
        {LOW_SILVER, ERR_START_SILVER_LOW, 2},
        {LOW_SILVER_UNCHECKED, 1, -7},
        {LOW_SCORE, ERR_START_SCORE_LOW, 1},
        {HIGH_SCORE, ERR_START_SCORE_HIGH, 0},
        {BOUTS, ERR_START_PLAYER_BOUTS, 1},
        {TABLE_GAMES, ERR_START_TABLE_BOUTS, -7},
        {STARTS, 1, -7},
    };
    for (const Case& c : cases) {
        m_table.ResetTable(1);
        m_table.m_tableOptions = c.setup == LOW_SILVER_UNCHECKED ? TABLE_OPT_NO_DEPOSIT_CHECK : 0;
        Start s;
        s.minDeposit = 500;
        s.minScore = 0;
        s.maxScore = 1000;
        s.playerBouts = 10;
        s.startBase = 1;
        Seat(101, 0, 100, 1000);
        if (c.setup != EMPTY_CHAIR) Seat(102, 1, c.setup == LOW_SCORE ? -1 : 100, 1000);
        Seat(103, 2, 100, c.setup == LOW_SILVER || c.setup == LOW_SILVER_UNCHECKED ? 499 : 1000);
        for (int32_t ch = 0; ch < 3; ++ch) m_table.m_userFlags[ch] = 0x4;  // a silver game
        if (c.setup == HIGH_SCORE) m_table.m_players[0]->m_score = 1001;
        if (c.setup == BOUTS) m_table.m_players[1]->m_boutCount = 10;
        if (c.setup == TABLE_GAMES) s.tableGames = 0;
        int32_t fail = 0;
        EXPECT_EQ(StartWith(s, &fail), c.want) << c.setup;
        EXPECT_EQ(fail, c.wantFail) << c.setup;
        EXPECT_EQ(m_table.IsIdle(), c.want == 1 ? 0 : 1) << c.setup;
    }
}

TEST_F(FlowTest, BoutCountsRaisedBeforeAFailureStayRaised) {
    SeatThree();
    m_table.m_players[1]->m_boutCount = 10;
    Start s;
    s.playerBouts = 10;
    int32_t fail = 0;
    EXPECT_EQ(StartWith(s, &fail), ERR_START_PLAYER_BOUTS);
    EXPECT_EQ(fail, 1);
    EXPECT_EQ(m_table.m_players[0]->m_boutCount, 1);
    EXPECT_EQ(m_table.m_players[1]->m_boutCount, 11);
    EXPECT_EQ(m_table.m_players[2]->m_boutCount, 0);  // never reached

    // The table limit is checked after the bouts: every player's count went up anyway.
    s.playerBouts = 1000;
    s.tableGames = 0;
    EXPECT_EQ(StartWith(s), ERR_START_TABLE_BOUTS);
    EXPECT_EQ(m_table.m_players[0]->m_boutCount, 2);
    EXPECT_EQ(m_table.m_players[2]->m_boutCount, 1);
    EXPECT_EQ(m_table.m_gameCount, 0);
}

TEST_F(FlowTest, ReadyModeCountsReadyChairsAndMarksTheOthersWaiting) {
    SeatThree();
    m_table.m_seatFlags[0] = 0x1000;  // ready mode
    m_table.SetChairReady(0);
    m_table.SetChairReady(2);
    Start s;
    s.readyRequired = 3;
    int32_t fail = 0;
    EXPECT_EQ(StartWith(s, &fail), ERR_START_NOT_SEATED);
    EXPECT_EQ(fail, -7);  // untouched
    EXPECT_EQ(m_table.m_players[1]->m_waitingFlag, 0);

    // Two ready of two required: the game starts without chair 1, whose player waits.
    m_table.m_userFlags[0] = m_table.m_userFlags[2] = 0x4;
    s.readyRequired = 2;
    EXPECT_EQ(StartWith(s), 1);
    EXPECT_EQ(m_table.m_players[1]->m_waitingFlag, 1);
    EXPECT_EQ(m_table.m_notReadyCount[1], 1);
    EXPECT_EQ(m_table.m_notReadyCount[0], 0);
    EXPECT_EQ(m_table.m_allFlag4, 0);  // the flags of all seated chairs count, ready or not
    // A chair that opts out of ready marks ends ready mode.
    m_table.m_seatFlags[2] = 0x2;
    EXPECT_FALSE(m_table.IsReadyMode());
    EXPECT_EQ(m_table.MarkPlayersForNextGame(), 1);
    EXPECT_EQ(m_table.m_players[1]->m_waitingFlag, 0);
}

TEST_F(FlowTest, StartedGameHasItsStateStakesAndId) {
    SeatThree();
    Start s;
    s.scoreBase = 25;
    ASSERT_EQ(StartWith(s), 1);
    EXPECT_EQ(m_table.m_stateFlags & TABLE_STATE_PLAYING, TABLE_STATE_PLAYING);
    EXPECT_EQ(m_table.m_gameCount, 1);
    EXPECT_EQ(m_table.m_firstGameFlag, 1);
    EXPECT_EQ(m_table.m_baseScore, 25);
    EXPECT_EQ(m_table.m_gameStartTick, 5000u);
    EXPECT_EQ(m_table.GetCurrentChair(), m_table.m_bankerChair);
    EXPECT_EQ(m_table.m_teamOf[2], 2);
    const std::string id(m_table.m_gameId);
    ASSERT_EQ(id.size(), 30u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(std::string(m_table.m_gameId), id);  // kept while the game runs
    m_table.PrepareNextGame(0, 0);
    EXPECT_EQ(m_table.m_gameId[0], 0);
    EXPECT_EQ(m_table.IsIdle(), 1);
    EXPECT_EQ(m_table.m_gameCount, 1);  // kept between games
    EXPECT_NE(m_table.FindPlayer(102), nullptr);
}

TEST_F(FlowTest, PrepareNextGameNamesThePlayerWhoOpensIt) {
    SeatThree();
    CTablePlayer* opener = m_table.m_players[2];
    EXPECT_EQ(m_table.PrepareNextGame(reinterpret_cast<intptr_t>(opener), 0), 1);
    EXPECT_EQ(m_table.m_turnOwnerValue, 103);
    EXPECT_EQ(m_table.PrepareNextGame(0, 0), 1);  // nobody named: no crash, no owner
    EXPECT_EQ(m_table.m_turnOwnerValue, 0);
}

TEST_F(FlowTest, Stakes) {
    SeatThree();
    EXPECT_EQ(m_table.CalcBaseScore(7), 7);
    // From the smallest score (levels of 100 with unit 1: level 4, base 5; an empty chair
    // counts as 0).
    EXPECT_EQ(m_table.CalcBaseScore(0), 5);
    m_table.RemovePlayer(103, 1);
    EXPECT_EQ(m_table.CalcBaseScore(0), 1);
    RoomSettingsRecord room{};
    room.words[1] = 1;    // a room kind
    room.words[31] = 40;  // its fixed base
    m_table.SetRoomSettings(room);
    EXPECT_EQ(m_table.CalcBaseScore(0), 40);

    // Deposits 1000 and 1000 and an empty chair: multiplier of 100 (at least) is 1, times
    // scoreFactor 2 / 10 + 1.
    struct Case {
        int32_t mode, cap, base, want;
    } cases[] = {
        {0, 0, 30, 30}, {0, 20, 30, 20},     {1, 20, 30, 20},   {6, 20, 30, 30},
        {7, 0, 30, 30}, {8, 1000, 30, 1000}, {9, 1001, 30, 30},
    };
    for (const Case& c : cases) {
        m_table.m_settleMode = c.mode;
        m_table.m_baseCap = c.cap;
        EXPECT_EQ(m_table.CalcBaseDeposit(c.base), c.want) << c.mode << " " << c.cap;
    }
}

TEST_F(FlowTest, TurnLimitAndExpiryOnTheFakeClock) {
    SeatThree();
    ASSERT_EQ(StartWith({}), 1);
    EXPECT_EQ(m_table.SetCurrentChair(1, 15), 1);
    EXPECT_EQ(m_table.m_turnLimitMs, 16000u);
    m_clock.Advance(15999);
    EXPECT_EQ(m_table.IsTurnTimedOut(), 0);
    m_clock.Advance(1);
    EXPECT_EQ(m_table.IsTurnTimedOut(), 1);
    EXPECT_EQ(m_table.IsChairInactive(1), 0);
    m_clock.Advance(1);
    EXPECT_EQ(m_table.IsChairInactive(1), 1);
    m_clock.Advance(42000 - 16001 - 1);
    EXPECT_EQ(m_table.IsTableExpired(), 0);
    m_clock.Advance(1);
    EXPECT_EQ(m_table.IsTableExpired(), 1);  // 2 x 16000 + 10000 after the turn began
    // Another chair asking after more than 20 s since the last stamp learns the current chair.
    EXPECT_EQ(m_table.GetTimedOutChair(0, 20), 1);
    EXPECT_EQ(m_table.GetTimedOutChair(0, 50), 0);
    EXPECT_EQ(m_table.GetTimedOutChair(1, 20), 1);
}

TEST_F(FlowTest, ClocksWorkAcrossTheTickWrap) {
    SeatThree();
    m_clock.SetTick(0xFFFFF000u);  // 4096 ms before the counter wraps
    ASSERT_EQ(StartWith({}), 1);
    m_table.SetCurrentChair(0, 15);
    m_clock.Advance(10000);  // now past the wrap
    EXPECT_LT(m_clock.TickCount(), 0x10000u);
    EXPECT_EQ(m_table.IsTurnTimedOut(), 0);
    EXPECT_EQ(m_table.IsTableExpired(), 0);
    EXPECT_EQ(m_table.IsWithinSeconds(11), 1);
    EXPECT_EQ(m_table.IsWithinSeconds(10), 0);
    m_table.SetCurrentChair(1, 15);
    EXPECT_EQ(m_table.m_usedTime[0], 10000u);
    int32_t seconds = -1, minutes = -1;
    m_clock.Advance(80000);
    EXPECT_EQ(m_table.GetPlayTime(seconds, minutes), 1);
    EXPECT_EQ(seconds, 90);
    EXPECT_EQ(minutes, 1);
    EXPECT_EQ(m_table.m_playTimeCap, 60000);  // 0 means the default cap
    m_table.m_playTimeCap = 60;
    EXPECT_EQ(m_table.GetPlayTime(seconds, minutes), 1);
    EXPECT_EQ(seconds, 0);  // above the cap
}

TEST_F(FlowTest, IdleStaleAndRecentJoin) {
    SeatThree();
    RoomSettingsRecord room{};
    room.words[34] = 1;  // stale check on
    m_table.SetRoomSettings(room);
    m_clock.Advance(60000);
    EXPECT_EQ(m_table.IsStale(), 0);
    m_clock.Advance(1);
    EXPECT_EQ(m_table.IsStale(), 1);
    m_clock.Advance(60000 - 1);
    EXPECT_EQ(m_table.IsTableExpired(), 0);
    m_clock.Advance(1);
    EXPECT_EQ(m_table.IsTableExpired(), 1);  // idle more than 120 s

    m_table.m_joinTick[1] = m_clock.TickCount();
    EXPECT_EQ(m_table.IsRecentJoin(1, 5), 0);  // switched off
    m_table.m_recentJoinSwitch = 1;
    EXPECT_EQ(m_table.IsRecentJoin(1, 5), 1);
    EXPECT_EQ(m_table.IsRecentJoin(0, 5), 0);  // never joined
    EXPECT_EQ(m_table.IsRecentJoin(9, 5), 0);
    m_clock.Advance(5000);
    EXPECT_EQ(m_table.IsRecentJoin(1, 5), 0);
}

TEST_F(FlowTest, PauseRemainder) {
    EXPECT_EQ(m_table.SetPause(1, 0), 0);
    ASSERT_EQ(m_table.SetPause(1, 30), 1);
    EXPECT_EQ(m_table.IsPauseActive(), 1);
    EXPECT_EQ(m_table.SetPause(1, 30), 0);  // already pausing
    const uint32_t start = m_clock.TickCount();
    EXPECT_EQ(m_table.GetPauseRemaining(start), 29);  // elapsed counts as at least 1 s
    EXPECT_EQ(m_table.GetPauseRemaining(start + 10999), 20);
    EXPECT_EQ(m_table.GetPauseRemaining(start + 29999), 1);
    EXPECT_EQ(m_table.GetPauseRemaining(start + 30000), 2);  // past the end: 2, not 0
    EXPECT_EQ(m_table.GetPauseRemaining(start + 99000), 2);
    EXPECT_EQ(m_table.GetPauseSeconds(), 30);
    EXPECT_EQ(m_table.SetPause(0, 0), 1);
    EXPECT_EQ(m_table.GetPauseRemaining(start), 0);

    m_table.m_pausable = 0;  // the table base's own answer
    EXPECT_EQ(m_table.SetPause(1, 30), 0);
    EXPECT_EQ(m_table.IsPauseActive(), 0);
}

TEST_F(FlowTest, PauseAcrossTheWrap) {
    m_clock.SetTick(0xFFFFFC18u);  // 1000 ms before the wrap
    ASSERT_EQ(m_table.SetPause(1, 10), 1);
    EXPECT_EQ(m_table.GetPauseRemaining(m_clock.TickCount() + 5000), 5);
    // A pause that starts on tick 0 is still a pause (0 is the word for none).
    m_table.ClearPause();
    m_clock.SetTick(0);
    ASSERT_EQ(m_table.SetPause(1, 10), 1);
    EXPECT_EQ(m_table.IsPauseActive(), 1);
    EXPECT_EQ(m_table.GetPauseRemaining(10001), 2);  // the whole pause is over
}

TEST_F(FlowTest, SnapshotsAndConsent) {
    SeatThree();
    EXPECT_EQ(m_table.SaveChairSnapshot(1), 0);  // only for tables that work from snapshots
    m_table.m_seatFlags[1] = 0x1000;
    m_table.m_players[2]->m_waitingFlag = 1;
    EXPECT_EQ(m_table.SaveChairSnapshot(0), 1);
    EXPECT_EQ(m_table.m_chairSnapshot[0][SNAPSHOT_USER_ID], 101);
    EXPECT_EQ(m_table.m_chairSnapshot[0][SNAPSHOT_DEPOSIT], 1000);
    EXPECT_EQ(m_table.m_chairSnapshot[2][SNAPSHOT_USER_ID], 0);  // waiting
    m_table.m_players[0]->m_score = 555;
    EXPECT_EQ(m_table.SaveChairScore(0, 0), 1);
    EXPECT_EQ(m_table.m_chairSnapshot[0][SNAPSHOT_SCORE], 555);
    EXPECT_EQ(m_table.SaveChairScore(0, 2), 0);
    EXPECT_EQ(m_table.SaveChairScore(1, 9), 0);

    // Chair 2 waits, so chair 0's request needs only chair 1.
    EXPECT_EQ(m_table.AllOthersAgree(0), 0);
    m_table.m_consent[0][1] = 1;
    EXPECT_EQ(m_table.AllOthersAgree(0), 1);
    EXPECT_EQ(m_table.AllOthersAgree(1), 0);
    m_table.m_consentExempt[0] = 1;
    EXPECT_EQ(m_table.AllOthersAgree(1), 1);
    EXPECT_EQ(m_table.AllOthersAgree(8), 0);
}

TEST_F(FlowTest, KickTimeComesFromTheServerSettingsFile) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("kick" + std::to_string(::getpid()));
    fs::create_directories(dir);
    setenv("QSJP_PROGRAM_DIR", dir.c_str(), 1);
    plat::ResetProgramDir();
    EXPECT_EQ(m_table.GetKickTime(), 120);
    uint8_t info[TableInfoRecord::kSize];
    EXPECT_EQ(m_table.FillTableInfo(info, sizeof info, 0, 0), 120);

    const std::string name = plat::ProgramFileName().substr(0, 4) + "svr.ini";
    std::ofstream(dir / name) << "[SoloAlone]\r\nKickTime=45\r\n";
    EXPECT_EQ(m_table.GetKickTime(), 45);  // read on every call
    EXPECT_EQ(m_table.FillTableInfo(info, sizeof info, 0, 0), 45);
    EXPECT_EQ(plat::GetLeI32(info + 56), 45);

    unsetenv("QSJP_PROGRAM_DIR");
    plat::ResetProgramDir();
    fs::remove_all(dir);
}

}  // namespace

// The table base: chairs, users and lookers, resets, state bits, teams and the owner hand-over.
#include "rules/game_table.h"

#include <gtest/gtest.h>

#include "platform/clock.h"

namespace {

// Counts deletions so that a test sees which objects the table destroyed.
struct Player : CTablePlayer {
    // deaths is optional. When it is given, the counter must outlive the object, because the
    // destructor writes through the pointer.
    Player(uint32_t id, int32_t chair, int* deaths = nullptr) : m_deaths(deaths) {
        m_userId = id;
        m_chair = chair;
    }
    // Runs even when the table drops the object through a CTablePlayer pointer, since the
    // destructor overrides a virtual one in the base. That is what makes the counter a reliable
    // sign of destruction.
    ~Player() override {
        if (m_deaths) ++*m_deaths;
    }
    // The test decides the answer through m_active, so a seated player can be made inactive
    // without any connection behind it.
    bool IsActive() const override { return m_active; }
    bool m_active = true;
    int* m_deaths;
};

// Hands the object over as a base pointer, so no test keeps ownership. A refused seat therefore
// has to be gone by the end of the calling statement.
std::unique_ptr<CTablePlayer> Seat(uint32_t id, int32_t chair, int* deaths = nullptr) {
    return std::make_unique<Player>(id, chair, deaths);
}

class GameTableTest : public ::testing::Test {
protected:
    // Members are built before SetUp runs, so the table's constructor has already finished when
    // the fake clock is installed. Only ticks taken inside the test bodies can be compared with
    // it.
    void SetUp() override { m_clock.Install(); }
    // Expected ticks below are counted from this start: 5030 is 30 ms later, 7500 is 2500 ms
    // later.
    plat::FakeClock m_clock{5000};
    int deaths = 0;  // before the table, which outlives every test body
    // The fourth argument is the chair count, so the valid chairs here are 0, 1 and 2.
    CGameTable m_table{-1, -1, 1, 3, 0, 0, 3};
};

TEST_F(GameTableTest, ConstructedEmpty) {
    EXPECT_EQ(m_table.m_stateFlags, 0);
    // Chair 0 is a real chair, so "nobody" has to be -1; the same holds for the team numbers
    // below.
    EXPECT_EQ(m_table.GetCurrentChair(), -1);
    EXPECT_EQ(m_table.m_gameCount, 0);
    EXPECT_EQ(m_table.m_pendingResultBase, -1);
    EXPECT_EQ(m_table.IsEmpty(), 1);
    EXPECT_EQ(m_table.m_teamOf[0], -1);
    EXPECT_EQ(m_table.GetTableInfoSize(), 88);
    EXPECT_EQ(m_table.GetGameResultSize(), 432);
}

TEST_F(GameTableTest, ChairWalk) {
    // Both walks wrap around the chair count: with three chairs, one step back from 0 is 2 and one
    // step forward from 2 is 0.
    EXPECT_EQ(m_table.PrevChair(0), 2);
    EXPECT_EQ(m_table.NextChair(2), 0);
    EXPECT_EQ(m_table.PrevChair(2), 1);
    EXPECT_EQ(m_table.IsValidChair(3), 0);
    EXPECT_EQ(m_table.IsValidChair(-1), 0);
    EXPECT_EQ(m_table.IsValidChair(2), 1);
}

TEST(GameTableChairs, ChairCountOutsideOneToEightIsRefused) {
    // One value just below the range, one just above it and a negative one. Each leaves a table
    // with no chairs at all instead of a clamped count.
    for (int32_t count : {0, 9, -3}) {
        CGameTable table(-1, -1, 1, count, 0, 0, 3);
        EXPECT_EQ(table.ChairCount(), 0);
        EXPECT_EQ(table.IsValidChair(0), 0);
        // With no chairs there is nothing to wrap to, so the walk answers -1 like any other
        // missing chair.
        EXPECT_EQ(table.PrevChair(0), -1);
        EXPECT_EQ(table.AddPlayer(Seat(1, 0)), -1);
        EXPECT_EQ(table.CountActivePlayers(), 0);
    }
    // The upper bound itself is accepted, which makes 7 the highest chair a table can have.
    CGameTable eight(-1, -1, 1, 8, 0, 0, 3);
    EXPECT_EQ(eight.IsValidChair(7), 1);
}

TEST_F(GameTableTest, AddPlayerRefusals) {
    // A successful add answers the number of users now at the table, so 1 here and 2 for the next;
    // -1 means refused.
    EXPECT_EQ(m_table.AddPlayer(Seat(100, 0, &deaths)), 1);
    // Set while the chair is still empty, to stand for a mark left by whoever sat there before.
    m_table.m_chairState[1] = CHAIR_STATE_READY;
    EXPECT_EQ(m_table.AddPlayer(Seat(101, 1, &deaths)), 2);
    EXPECT_EQ(m_table.m_chairState[1] & CHAIR_STATE_READY, 0);  // sitting down drops the mark

    EXPECT_EQ(m_table.AddPlayer(Seat(102, 1, &deaths)), -1);  // taken chair
    EXPECT_EQ(m_table.AddPlayer(Seat(103, 3, &deaths)), -1);  // outside the table
    EXPECT_EQ(m_table.AddPlayer(Seat(104, -1, &deaths)), -1);
    EXPECT_EQ(m_table.AddPlayer(Seat(100, 2, &deaths)), -1);  // id already seated
    // The four are ids 102, 103, 104 and the second object with id 100. The first 100 and 101 hold
    // the same counter, so losing either of them would show here as well.
    EXPECT_EQ(deaths, 4);  // refused objects are freed, nothing seated was touched
    EXPECT_EQ(m_table.GetUserCount(), 2);
    EXPECT_EQ(m_table.IsPlayerInChair(100, 0), 1);

    EXPECT_EQ(m_table.AddLooker(Seat(200, 0), 0), 3);  // a looker fills the count
    EXPECT_EQ(m_table.IsFull(), 1);
    // Chair 2 is free and id 105 is new, so only the full table can be the reason for the refusal.
    EXPECT_EQ(m_table.AddPlayer(Seat(105, 2)), -1);
    EXPECT_EQ(m_table.m_players[2], nullptr);
}

TEST_F(GameTableTest, PlayersAndLookers) {
    ASSERT_EQ(m_table.AddPlayer(Seat(100, 1)), 1);
    // The object is built with chair 0 but looks at chair 1: the second argument of AddLooker
    // decides which chair is watched.
    ASSERT_EQ(m_table.AddLooker(Seat(200, 0), 1), 2);
    EXPECT_EQ(m_table.IsPlayer(100), 1);
    EXPECT_EQ(m_table.IsLooker(100), 0);
    EXPECT_EQ(m_table.IsLooker(200), 1);
    EXPECT_EQ(m_table.FindPlayer(200), nullptr);
    EXPECT_NE(m_table.FindLooker(200), nullptr);
    EXPECT_TRUE(m_table.IsLookingAt(200, 1));
    // An id is either a player or a looker, never both, even when the chair asked for is a
    // different one.
    EXPECT_EQ(m_table.AddLooker(Seat(100, 0), 2), -1);  // already at the table
    EXPECT_EQ(m_table.AddLooker(Seat(201, 0), 5), -1);
}

TEST_F(GameTableTest, RemoveLookerNeverDeletesASeatedPlayer) {
    ASSERT_EQ(m_table.AddPlayer(Seat(100, 1, &deaths)), 1);
    ASSERT_EQ(m_table.AddLooker(Seat(200, 0, &deaths), 1), 2);

    // Id 100 does sit in chair 1, so a removal that went by id alone would destroy a player whom
    // the chair array still points to.
    m_table.RemoveLooker(100, 1);
    m_table.RemoveUserEverywhere(100, 1);
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(m_table.IsPlayerInChair(100, 1), 1);
    EXPECT_EQ(m_table.m_players[1]->m_userId, 100u);

    // The same call with a real looker does destroy it, and the user count falls from 2 to 1.
    m_table.RemoveLooker(200, 1);
    EXPECT_EQ(deaths, 1);
    EXPECT_FALSE(m_table.IsLookingAt(200, 1));
    EXPECT_EQ(m_table.GetUserCount(), 1);
}

TEST_F(GameTableTest, RemoveUserEverywhereDropsItFromEveryChair) {
    ASSERT_EQ(m_table.AddLooker(Seat(200, 0), 0), 1);
    // Writes a second looker entry directly, so that one user is listed at chairs 0 and 2 and the
    // removal has more than the named chair to clear.
    m_table.m_lookerMaps[2].Set(200, 1);
    // The second argument decides about the user map: 0 clears only the chairs' looker lists, 1
    // also drops the user itself.
    m_table.RemoveUserEverywhere(200, 0);
    EXPECT_FALSE(m_table.IsLookingAt(200, 0));
    EXPECT_FALSE(m_table.IsLookingAt(200, 2));
    EXPECT_EQ(m_table.GetUserCount(), 1);  // still in the user map
    m_table.RemoveUserEverywhere(200, 1);
    EXPECT_EQ(m_table.GetUserCount(), 0);
}

TEST_F(GameTableTest, RemovePlayerClearsTheChair) {
    EXPECT_EQ(m_table.RemovePlayer(999, 1), -1);
    ASSERT_EQ(m_table.AddPlayer(Seat(100, 2, &deaths)), 1);
    // Gives chair 2 the team number 2, so that the -1 expected after the removal is a visible
    // change.
    m_table.ResetTeams();
    m_table.SetChairReady(2);
    m_table.m_chairTurnTick[2] = 77;
    m_table.m_usedTime[2] = 5;
    // The answer is the chair that was freed, here 2. Everything kept per chair must go with the
    // player, or the next one to sit down would inherit its turn time and team.
    EXPECT_EQ(m_table.RemovePlayer(100, 1), 2);
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(m_table.m_players[2], nullptr);
    EXPECT_EQ(m_table.m_chairState[2], 0);
    EXPECT_EQ(m_table.m_teamOf[2], -1);
    EXPECT_EQ(m_table.m_chairTurnTick[2], 0u);
    EXPECT_EQ(m_table.m_usedTime[2], 0u);

    ASSERT_EQ(m_table.AddPlayer(Seat(101, 0, &deaths)), 1);
    std::unique_ptr<CTablePlayer> kept;
    // With the flag 0 and a place to put it, the object passes to the caller instead of being
    // destroyed, so deaths stays at the 1 from the first player.
    EXPECT_EQ(m_table.RemovePlayer(101, 0, &kept), 0);
    EXPECT_EQ(deaths, 1);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->m_userId, 101u);
}

TEST_F(GameTableTest, RemovePlayerOfALookerIsRefusedAndTheSeatedPlayerStays) {
    ASSERT_EQ(m_table.AddPlayer(Seat(100, 0, &deaths)), 1);
    m_table.SetChairReady(0);
    // The looker's own m_chair is 0, the chair where player 100 sits. Trusting that field in
    // RemovePlayer would empty the wrong user's chair.
    ASSERT_EQ(m_table.AddLooker(Seat(200, 0, &deaths), 0), 2);  // names chair 0 as its own
    EXPECT_EQ(m_table.RemovePlayer(200, 1), -1);
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(m_table.IsPlayerInChair(100, 0), 1);
    EXPECT_NE(m_table.m_chairState[0] & CHAIR_STATE_READY, 0);
    EXPECT_EQ(m_table.IsLooker(200), 1);
    EXPECT_EQ(m_table.RemovePlayer(100, 1), 0);  // the seated player itself goes
    EXPECT_EQ(deaths, 1);
}

TEST_F(GameTableTest, Resets) {
    ASSERT_EQ(m_table.AddPlayer(Seat(100, 0)), 1);
    ASSERT_EQ(m_table.AddPlayer(Seat(101, 1)), 2);
    m_table.ResetTeams();
    m_table.m_bankerChair = 1;
    m_table.m_gameCount = 4;
    m_table.SetChairReady(0);
    m_table.SetCurrentChair(1, 15);
    m_table.SetPlayingState();
    std::snprintf(m_table.m_gameId, sizeof(m_table.m_gameId), "abc");
    m_table.SetLockedWord(9);

    // The light reset ends the current game only: turn, chair states, game id, state bits and
    // locked word go, while users, banker, game count and teams stay for the next one.
    m_table.ResetTable(0);
    EXPECT_EQ(m_table.IsPlayerInChair(100, 0), 1);
    EXPECT_EQ(m_table.GetCurrentChair(), -1);
    EXPECT_EQ(m_table.m_chairState[0], 0);
    EXPECT_EQ(m_table.m_gameId[0], '\0');
    EXPECT_EQ(m_table.m_stateFlags, 0);
    EXPECT_EQ(m_table.GetLockedWord(), 0);
    EXPECT_EQ(m_table.m_bankerChair, 1);
    EXPECT_EQ(m_table.m_gameCount, 4);
    EXPECT_EQ(m_table.m_teamOf[1], 1);

    m_clock.Advance(100);
    // The argument 1 also removes the users and clears what the light reset kept.
    m_table.ResetTable(1);
    EXPECT_EQ(m_table.GetUserCount(), 0);
    EXPECT_EQ(m_table.m_players[0], nullptr);
    // Runs over the whole array and not just the three chairs in use, so no stale team number is
    // left beyond them.
    for (int32_t chair = 0; chair < TABLE_MAX_CHAIRS; ++chair)
        EXPECT_EQ(m_table.m_teamOf[chair], -1);
    EXPECT_EQ(m_table.m_gameCount, 0);
    EXPECT_EQ(m_table.m_resetTick, 5100u);
}

TEST_F(GameTableTest, ResetGameValuesKeepsUsersAndChairState) {
    ASSERT_EQ(m_table.AddPlayer(Seat(100, 0)), 1);
    m_table.SetChairReady(0);
    m_table.m_gameCount = 3;
    m_table.m_baseScore = 50;
    m_table.ResetTeams();
    // The counterpart of ResetTable(0): here the game count and base score are cleared, while
    // ready marks, teams and users stay.
    m_table.ResetGameValues();
    EXPECT_EQ(m_table.m_gameCount, 0);
    EXPECT_EQ(m_table.m_baseScore, 0);
    EXPECT_EQ(m_table.m_chairState[0], CHAIR_STATE_READY);
    EXPECT_EQ(m_table.m_teamOf[2], 2);
    EXPECT_EQ(m_table.IsPlayer(100), 1);
}

TEST_F(GameTableTest, StateFlags) {
    RoomSettingsRecord room;
    // Word 30 of the room record becomes the table's game count, so the table continues a count
    // instead of starting at 0.
    room.words[30] = 6;  // game count so far
    room.words[1] = 2;
    m_table.SetRoomSettings(room);
    EXPECT_EQ(m_table.m_stateFlags, TABLE_STATE_ROOM_SET);
    EXPECT_EQ(m_table.m_gameCount, 6);
    EXPECT_EQ(m_table.HasRoomKind(), 1);
    EXPECT_EQ(m_table.IsStateBit2(), 1);
    EXPECT_EQ(m_table.AddStateFlags(TABLE_STATE_PLAYING), TABLE_STATE_PLAYING);
    EXPECT_EQ(m_table.IsIdle(), 0);
    // 0x1001 is 0x1000 beside the playing bit 0x1, which is why clearing the playing bit below
    // leaves 0x1000.
    EXPECT_EQ(m_table.SetStateFlag1000(), 0x1001);
    m_clock.Advance(30);
    EXPECT_EQ(m_table.ClearStateFlags(TABLE_STATE_PLAYING), 0x1000);
    // A change of the flags stamps the time: 5000 + 30.
    EXPECT_EQ(m_table.m_stateTick, 5030u);
    m_table.ClearRoomSettings();
    EXPECT_EQ(m_table.HasRoomKind(), 0);
}

TEST_F(GameTableTest, TurnsAccountUsedTime) {
    EXPECT_EQ(m_table.SetCurrentChair(1, 15), 1);
    // The limit is one second longer than the time asked for: (15 + 1) * 1000.
    EXPECT_EQ(m_table.m_turnLimitMs, 16000u);
    m_clock.Advance(2500);
    // The chair that gives up the turn is charged for the time since its turn began, and the new
    // turn keeps the limit already set.
    EXPECT_EQ(m_table.SwitchCurrentChair(0), 0);
    EXPECT_EQ(m_table.m_usedTime[1], 2500u);
    EXPECT_EQ(m_table.m_turnLimitMs, 16000u);
    m_clock.Advance(100);
    EXPECT_EQ(m_table.SwitchCurrentChair(0), 0);  // already its turn: nothing moves
    // The clock stands at 7600 by now. A repeated switch that restarted the turn would move this
    // tick and lose the 100 ms already used.
    EXPECT_EQ(m_table.m_turnStartTick, 7500u);
    m_table.m_bankerChair = 2;
    // The first turn goes to the banker. Chair 0 still held the turn, so it is charged 7600 - 7500
    // = 100.
    EXPECT_EQ(m_table.BeginFirstTurn(), 2);
    EXPECT_EQ(m_table.m_usedTime[0], 100u);
}

TEST_F(GameTableTest, Teams) {
    m_table.ResetTeams();
    // After the reset each chair is a team of its own, so three chairs give three teams.
    EXPECT_EQ(m_table.CountTeams(), 3);
    // Chairs 0 and 2 are now team 0 and chair 1 is alone in team 1, which the expectations below
    // rely on.
    m_table.m_teamOf[2] = 0;
    EXPECT_EQ(m_table.CountTeams(), 2);
    EXPECT_EQ(m_table.GetTeamSize(0), 2);
    EXPECT_EQ(m_table.GetTeamSize(9), 0);
    EXPECT_EQ(m_table.CountOutsideTeam(0), 1);
    // Walking backwards from chair 0: 2, then 1.
    EXPECT_EQ(m_table.NextChairInTeam(0, 0), 2);
    EXPECT_EQ(m_table.NextChairOutsideTeam(0, 0), 1);
    // The walk never answers the chair it started from, so the only member of a team gets -1.
    EXPECT_EQ(m_table.NextChairInTeam(1, 1), -1);
    // The third argument matters only for a chair paired with itself, which gives its negative.
    // Teammates give 0 and opponents a plain 1, not 7.
    EXPECT_EQ(m_table.GetPairScoreSign(1, 1, 7), -7);
    EXPECT_EQ(m_table.GetPairScoreSign(0, 2, 7), 0);
    EXPECT_EQ(m_table.GetPairScoreSign(0, 1, 7), 1);
}

TEST_F(GameTableTest, FirstGameFlagAndUserWords) {
    m_table.m_gameCount = 1;
    // The answer packs two words into 64 bits, here a 1 in the high half and a 1 in the low half.
    EXPECT_EQ(m_table.UpdateFirstGameFlag(), (int64_t(1) << 32) | 1);
    auto p = std::make_unique<Player>(100, 0);
    p->m_seedWord2 = 52;
    ASSERT_EQ(m_table.AddPlayer(std::move(p)), 1);
    EXPECT_EQ(m_table.GetUserWord52(100), 52);
    EXPECT_EQ(m_table.GetUserWord52(101), 0);
    m_table.m_userFlags[1] = 0x100000;
    EXPECT_EQ(m_table.HasFlag100000(), 1);
    // Overwrites the 0x100000 set above. All three chairs carry 0x4, the one case in which the
    // answer is 0.
    m_table.m_userFlags[0] = m_table.m_userFlags[1] = m_table.m_userFlags[2] = 0x4;
    EXPECT_EQ(m_table.NotAllFlag4(), 0);
    // One chair with two bits, 0x1000 and 0x1, is enough for both questions; 0x40 is set nowhere.
    m_table.m_seatFlags[2] = 0x1001;
    EXPECT_EQ(m_table.AnyChairFlag1(), 1);
    EXPECT_EQ(m_table.AnyChairFlag1000(), 1);
    EXPECT_EQ(m_table.AnyChairFlag40(), 0);
}

TEST_F(GameTableTest, ActivePlayers) {
    auto a = std::make_unique<Player>(100, 0);
    auto b = std::make_unique<Player>(101, 1);
    auto c = std::make_unique<Player>(102, 2);
    b->m_waitingFlag = 1;
    c->m_active = false;
    m_table.AddPlayer(std::move(a));
    m_table.AddPlayer(std::move(b));
    m_table.AddPlayer(std::move(c));
    // Chair 1 drops out because it is waiting and chair 2 because IsActive is false, so each
    // condition is tested by itself. Both still count as seated.
    EXPECT_EQ(m_table.CountActivePlayers(), 1);
    EXPECT_EQ(m_table.IsChairActive(0), 1);
    EXPECT_EQ(m_table.IsChairActive(1), 0);
    EXPECT_EQ(m_table.IsChairActive(2), 0);
    EXPECT_EQ(m_table.CountSeatedPlayers(), 3);
}

class OwnerTest : public ::testing::Test {
protected:
    // Eight chairs, because the hand-over tests seat four users at once and a table of three would
    // refuse the last.
    CGameTable m_table{-1, -1, 1, 8, 0, 0, 3};
};

TEST_F(OwnerTest, LastUserLeavingClearsTheOwner) {
    m_table.AddPlayer(Seat(100, 0));
    m_table.m_ownerId = 100;
    m_table.RemovePlayer(100, 1);
    EXPECT_EQ(m_table.m_ownerId, 0u);
}

TEST_F(OwnerTest, LeavingOwnerPassesToFirstUserInMapOrder) {
    // Buckets: (id >> 4) % 17. 16 and 17 share bucket 1 (17 stored last, so found first),
    // 40 is in bucket 2, 300 in bucket 1 as well (300 >> 4 = 18).
    m_table.AddPlayer(Seat(40, 0));
    m_table.AddPlayer(Seat(16, 1));
    m_table.AddPlayer(Seat(17, 2));
    m_table.AddPlayer(Seat(300, 3));
    m_table.m_ownerId = 40;
    m_table.RemovePlayer(40, 1);
    // Entries added later stand first in their bucket, so bucket 1 reads 300, 17, 16. Id 40, alone
    // in bucket 2, is the one leaving.
    EXPECT_EQ(m_table.m_ownerId, 300u);
    EXPECT_EQ(m_table.m_ownerChanged, 1);
    m_table.RemovePlayer(300, 1);
    EXPECT_EQ(m_table.m_ownerId, 17u);

    m_table.m_ownerChanged = 0;
    m_table.RemovePlayer(16, 0);  // without the destroy flag the owner stays
    EXPECT_EQ(m_table.m_ownerId, 17u);
    EXPECT_EQ(m_table.m_ownerChanged, 0);
}

TEST_F(OwnerTest, LeavingHostHandsItsPlayersToTheFirstOfThem) {
    auto host = std::make_unique<Player>(100, 0);
    host->m_hostFlag = 1;
    host->m_ownerId = 100;
    auto a = std::make_unique<Player>(101, 3);
    auto b = std::make_unique<Player>(102, 1);
    auto other = std::make_unique<Player>(103, 2);
    a->m_ownerId = b->m_ownerId = 100;
    other->m_ownerId = 7;
    // Moving a unique_ptr does not move the object, so these pointers stay good while the table
    // keeps the players.
    CTablePlayer* pa = a.get();
    CTablePlayer* pb = b.get();
    CTablePlayer* po = other.get();
    m_table.AddPlayer(std::move(host));
    // Chair 3 is seated before chair 1 on purpose: the new owner must come from chair order and
    // not from the order of adding.
    m_table.AddPlayer(std::move(a));
    m_table.AddPlayer(std::move(b));
    m_table.AddPlayer(std::move(other));
    m_table.RemovePlayer(100, 1);
    EXPECT_EQ(m_table.m_ownerId, 102u);  // chair 1 comes before chair 3
    EXPECT_EQ(pb->m_ownerId, 102u);
    EXPECT_EQ(pa->m_ownerId, 102u);
    // This player belonged to another owner, so the leaving host must not take it along.
    EXPECT_EQ(po->m_ownerId, 7u);
    EXPECT_EQ(m_table.m_ownerChanged, 1);
}

}  // namespace

// Newcomer protection: who counts as new, the sweep of a face's four cards into a chair's deal
// positions, the deal that gives the bomb, and the daily log of gifts.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/fs.h"
#include "rules/qsjp_table.h"
#include "tests/rules/qsjp_fixture.h"
#include "tests/rules/scripted_rand.h"

namespace {

// Gives each test a temporary program directory of its own, so the settings it writes and the gift
// log it reads are not shared with other tests. Of the three bout counts set here only that of
// chair 1 makes a new player.
class Newcomers : public QsjpFixture {
protected:
    void SetUp() override {
        QsjpFixture::SetUp();
        // mkdtemp writes the name it picks over the X's, so this must be a writable array, and
        // m_dir can be built only afterwards.
        char pattern[] = "/tmp/qsjp_newcomer_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_dir = std::string(pattern) + "/";
        ::setenv("QSJP_PROGRAM_DIR", m_dir.c_str(), 1);
        plat::ResetProgramDir();
        m_players[0]->m_boutCount = 0;   // never played: not new
        m_players[1]->m_boutCount = 3;   // new
        m_players[2]->m_boutCount = 11;  // above the limit of 10
    }
    void TearDown() override {
        // rmdir removes only an empty directory, so the files go first; removing one that the test
        // never made just fails without effect.
        std::remove((m_dir + "QsJpSvr.ini").c_str());
        std::remove(LogPath().c_str());
        ::rmdir(m_dir.c_str());
        ::unsetenv("QSJP_PROGRAM_DIR");
        plat::ResetProgramDir();
    }
    void Settings(int32_t on, int32_t probability) {
        FILE* f = std::fopen((m_dir + "QsJpSvr.ini").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fprintf(f, "[NewComerProtect]\nnewplayer=10\nnewswitch=%d\nprobability=%d\n", on,
                     probability);
        std::fclose(f);
    }
    std::string LogPath() const { return m_dir + "newcomer_20161226.log"; }
    std::string Log() const {
        std::string bytes;
        plat::ReadFileBytes(LogPath(), bytes);
        return bytes;
    }
    std::vector<int32_t> DealtIds() {
        std::vector<int32_t> ids;
        for (const CardSlotRecord& s : m_table.GetPlayState().cardSlots) ids.push_back(s.id);
        return ids;
    }
    std::string m_dir;
};

const std::string kHeader = "玩家ID      第几局    炸弹\r\n";

// Each gap takes the last card left: 8 goes to index 0, then 7 to index 2, so the order of the
// cards is not kept. The result counts gaps, not cards: the full list has two cards and gives 0.
TEST(NewcomerDeck, CompactDeckMovesTheGapsToTheEnd) {
    int32_t list[] = {-1, 5, -1, 7, 8, -1};
    EXPECT_EQ(CompactDeck(list, 6), 3);
    EXPECT_EQ(std::vector<int32_t>(list, list + 6), (std::vector<int32_t>{8, 5, 7, -1, -1, -1}));
    int32_t full[] = {1, 2};
    EXPECT_EQ(CompactDeck(full, 2), 0);
}

TEST_F(Newcomers, TheSweepPutsAllFourCardsInTheChairsPositions) {
    for (int32_t script = 0; script < 3; ++script) {  // steps of 3, 6 and 9
        ScriptedRand rand({script});
        for (int32_t chair = 0; chair < 3; ++chair) {
            // The rank is the id modulo 13. These 11 ranks have four cards each, 44 of the deck's
            // 48, which leaves only 4 cards for the remainders 0 and 12.
            for (int32_t rank = 1; rank <= 11; ++rank) {
                std::vector<int32_t> list = cardtext::GameDeck();
                list.insert(list.begin() + 7, -1);  // gaps anywhere are compacted first
                list.insert(list.begin() + 20, {-1, -1});
                list.push_back(-1);
                std::vector<int32_t> before = list;
                m_table.GiveFourOfRank(list.data(), 52, chair, rank);
                int32_t mine = 0;
                // Positions go round the three chairs in turn, so a position modulo 3 names the
                // chair that gets the card. The sorting below destroys the positions and has to
                // come after this check.
                for (int32_t p = 0; p < 52; ++p)
                    if (list[size_t(p)] >= 0 && list[size_t(p)] % 13 == rank) {
                        EXPECT_EQ(p % 3, chair) << "rank " << rank << " step " << script;
                        ++mine;
                    }
                EXPECT_EQ(mine, 4);
                for (int32_t p = 48; p < 52; ++p) EXPECT_EQ(list[size_t(p)], -1);
                std::sort(before.begin(), before.end());
                std::sort(list.begin(), list.end());
                EXPECT_EQ(list, before);
            }
        }
    }
}

TEST_F(Newcomers, ANewPlayersDealHoldsTheBombAndIsLogged) {
    Settings(1, 10);
    ScriptedRand rand({4});  // the 7 (face 5), a step of 6
    EXPECT_FALSE(m_table.IsNewPlayer(Id(0)));
    EXPECT_TRUE(m_table.IsNewPlayer(Id(1)));
    EXPECT_FALSE(m_table.IsNewPlayer(Id(2)));
    // An unknown player has a count of -1, which is below the limit and still must not pass as
    // new.
    EXPECT_FALSE(m_table.IsNewPlayer(999));
    EXPECT_EQ(m_table.GetUserBoutCount(999), -1);
    EXPECT_EQ(m_table.GetChairUserId(1), Id(1));

    m_table.DealCards();
    EXPECT_EQ(m_table.CheckDeck(), 1);
    // One rank has three numbers here: the 7 is remainder 5 of the card id, index 6 of the rank
    // counts and 7 in the log.
    EXPECT_EQ(m_table.m_rankCounts[1][6], 4);
    int32_t hand[16];
    ASSERT_EQ(m_table.GetChairCards(1, hand), 16);
    EXPECT_EQ(std::count_if(hand, hand + 16, [](int32_t id) { return id % 13 == 5; }), 4);
    EXPECT_EQ(Log(), kHeader + "102         3           7           \r\n");

    m_players[1]->m_boutCount = 4;
    // The second gift adds a line to the same file, and the header is not written again.
    m_table.DealCards();
    EXPECT_EQ(Log(), kHeader + "102         3           7           \r\n" +
                         "102         4           7           \r\n");
}

TEST_F(Newcomers, NoGiftWhenSwitchedOffOrByChance) {
    std::vector<int32_t> plain;
    {
        ScriptedRand rand({4});
        m_table.DealCards();
        plain = DealtIds();
    }
    // With this script a plain deal leaves the deck in its starting order, the four gaps last, so
    // a gift would show as moved cards.
    EXPECT_EQ(plain, [] {
        std::vector<int32_t> deck = cardtext::GameDeck();
        deck.insert(deck.end(), 4, -1);
        return deck;
    }());
    // Either setting alone must stop the gift: chair 1 is still new, and the same script gives the
    // bomb when the switch is on and the probability is 10.
    for (auto [on, probability] : {std::pair{0, 10}, std::pair{1, 0}}) {
        Settings(on, probability);
        ScriptedRand rand({4});
        m_table.DealCards();
        EXPECT_EQ(DealtIds(), plain);
    }
    EXPECT_FALSE(plat::FileExists(LogPath()));
}

TEST_F(Newcomers, RandomInRangeCountsEveryCall) {
    ScriptedRand rand({7});
    m_table.m_randomCounter = 9999;
    // A range of one value draws nothing, yet the call still counts and takes the counter from
    // 9999 round to 0. The next call raises it to 1 before adding it to the time for the seed, and
    // the scripted 7 gives 1 + 7 = 8.
    EXPECT_EQ(m_table.RandomInRange(3, 3), 3);
    EXPECT_EQ(m_table.m_randomCounter, 0);
    EXPECT_TRUE(rand.seeds.empty());
    EXPECT_EQ(m_table.RandomInRange(1, 10), 8);
    ASSERT_EQ(rand.seeds.size(), 1u);
    EXPECT_EQ(rand.seeds[0], uint32_t(plat::GetUnixTime()) + 1u);
}

TEST_F(Newcomers, ALogThatCannotBeOpenedIsSkipped) {
    ::setenv("QSJP_PROGRAM_DIR", "/nonexistent/qsjp/", 1);
    plat::ResetProgramDir();
    m_table.LogNewcomerDeal(Id(1), 5);  // reported to the network log; nothing else happens
    ::setenv("QSJP_PROGRAM_DIR", m_dir.c_str(), 1);
    plat::ResetProgramDir();
    // Looks in the fixture's own directory, where a failed open must not have left a log instead.
    EXPECT_FALSE(plat::FileExists(LogPath()));
}

}  // namespace

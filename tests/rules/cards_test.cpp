// Card ids, ranks, suits, orders, the callback slots and rank counting.
#include "rules/cards.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

TEST(Cards, RankSuitAndOrderOfIds) {
    struct Case {
        int32_t id;
        int32_t rank, suit, face;
        int32_t orderLevel1, orderPlain;
    };
    const Case cases[] = {
        {0, 1, 0, 1, 20, 1},           // the 2: highest with level rank 1, lowest in plain order
        {1, 2, 0, 2, 2, 2},            // the 3
        {12, 13, 0, 13, 13, 13},       // the A
        {13, 1, 1, 1, 20, 1},          // the 2 of the second suit
        {51, 13, 3, 13, 13, 13},       // the A of the last suit
        {52, 14, 5, 1, 21, 21},        // lower joker
        {53, 15, 5, 2, 22, 22},        // higher joker
        {54 + 12, 13, 0, 13, 13, 13},  // a second pack gives the same results
        {54 + 52, 14, 5, 1, 21, 21},  {54 + 53, 15, 5, 2, 22, 22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(CardRank(c.id), c.rank);
        EXPECT_EQ(CardSuit(c.id), c.suit);
        EXPECT_EQ(CardFace(c.id), c.face);
        EXPECT_EQ(CardOrder(c.id, 1), c.orderLevel1);
        EXPECT_EQ(CardOrder(c.id, -1), c.orderPlain);
    }
    EXPECT_GT(CardOrder(0, 1), CardOrder(12, 1));  // with level rank 1 the 2 beats the A
    EXPECT_LT(CardOrder(0, -1), CardOrder(12, -1));
}

TEST(Cards, StockPoints) {
    EXPECT_EQ(StockCardPoints(3, 0), 5);    // the 5
    EXPECT_EQ(StockCardPoints(8, 0), 10);   // the 10
    EXPECT_EQ(StockCardPoints(11, 0), 10);  // the K
    EXPECT_EQ(StockCardPoints(12, 0), 0);
    EXPECT_EQ(StockCardPoints(52, 0), 0);
}

int32_t ReverseRank(int32_t id, int32_t) {
    return 14 - (id % 13 + 1);
}

TEST(Cards, SlotsHoldStockFunctionsAndNullEntriesKeepThem) {
    CardCallbacks slots = InstalledCardCallbacks();
    EXPECT_EQ(slots.rank, &StockCardRank);
    EXPECT_EQ(slots.rankOrder, &StockRankOrder);

    CardCallbacks custom{};  // all empty but the rank
    custom.rank = ReverseRank;
    InstallCardCallbacks(custom);
    EXPECT_EQ(CardRank(0), 13);
    EXPECT_EQ(CardSuit(13), 1);       // the empty slot fell back to the stock function
    EXPECT_EQ(CardOrder(12, -1), 1);  // order goes through the installed rank
    InstallCardCallbacks(StockCardCallbacks());
    EXPECT_EQ(CardRank(0), 1);
}

TEST(Cards, CountRanksOfStopsAtFirstNegative) {
    int32_t counts[RANK_COUNTERS] = {};
    const int32_t cards[] = {1, 14, 52, -1, 5, 6};
    EXPECT_EQ(CountRanksOf(cards, 6, counts), 3);
    EXPECT_EQ(counts[2], 2);
    EXPECT_EQ(counts[14], 1);
    EXPECT_EQ(counts[6], 0);
    EXPECT_EQ(CountRanksOf(cards, 2, counts), 2);  // n stops it too, and it adds
    EXPECT_EQ(counts[2], 4);
}

// A hand's counts take every card it holds, wherever an empty place lies; the rules' counter
// reads a list that ends at its first empty place. Ids 0 and 13 are the two deuces (rank 1).
TEST(Cards, RankCountsOfPassesOverEmptyPlacesWhereCountRanksOfStops) {
    struct Case {
        const char* what;
        std::vector<int32_t> cards;
        int32_t counted, deuces;      // RankCountsOf
        int32_t countedOf, deucesOf;  // CountRanksOf
    };
    const Case cases[] = {
        {"no empty place", {0, 13, 5}, 3, 2, 3, 2},
        {"an empty place inside", {0, -1, 13, 5}, 3, 2, 1, 1},
        {"an empty place first", {-1, 0, 13}, 2, 2, 0, 0},
        {"only empty places", {-1, -1}, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t n = int32_t(c.cards.size());
        int32_t counts[RANK_COUNTERS], countsOf[RANK_COUNTERS] = {};
        std::fill(counts, counts + RANK_COUNTERS, 7);  // RankCountsOf clears them
        EXPECT_EQ(RankCountsOf(c.cards.data(), n, counts), c.counted);
        EXPECT_EQ(CountRanksOf(c.cards.data(), n, countsOf), c.countedOf);
        EXPECT_EQ(counts[1], c.deuces);
        EXPECT_EQ(countsOf[1], c.deucesOf);
        EXPECT_EQ(counts[0], 0);
    }
}

int32_t RankWithoutJokers(int32_t id, int32_t) {
    return id % CARDS_PER_PACK >= 52 ? 0 : StockCardRank(id, 0);
}

TEST(Cards, RankCountsOfLeavesOutCardsWithoutARank) {
    CardCallbacks custom{};
    custom.rank = RankWithoutJokers;
    InstallCardCallbacks(custom);
    const int32_t cards[] = {52, 0, 53};
    int32_t counts[RANK_COUNTERS], countsOf[RANK_COUNTERS] = {};
    const int32_t counted = RankCountsOf(cards, 3, counts);
    CountRanksOf(cards, 3, countsOf);
    InstallCardCallbacks(StockCardCallbacks());
    EXPECT_EQ(counted, 1);
    EXPECT_EQ(counts[0], 0);
    EXPECT_EQ(counts[1], 1);
    EXPECT_EQ(countsOf[0], 2);
}

}  // namespace

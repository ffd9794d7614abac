// The game's card types, its analysis of a selection, the choice against the last play, the
// single-card rule and the hint searches.
#include "rules/qsjp_table.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/rules/card_text.h"

namespace {

using cardtext::Game;

using cardtext::Play;

// Calls the card rules directly on small hands written as text, with no game started. Selections
// go through the analysers, which fill a candidate list. The finders and searches work on a hand,
// usually with the rank counts from CountRanks, and use one play record both as the play to beat
// and as the answer. CanBeat and SelectCandidateBeating decide what may follow what. Ids are
// sorted before they are compared, so the tests check which cards a play holds and not their
// order.
std::vector<int32_t> Sorted(std::vector<int32_t> ids) {
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Only the first count entries of the array belong to the play, so just these are copied.
std::vector<int32_t> CardsOf(const PlayRecord& play) {
    return Sorted(std::vector<int32_t>(play.cards, play.cards + play.count));
}

// cardsLeft is the size of the hand before the play. When it equals the selection, the play sheds
// the last cards and forms short of their full wings become legal: 333 is a triple with 3 left and
// no play with 4.
struct Analysis {
    const char* cards;
    int32_t cardsLeft;
    // Ranks run from 2 for the 3 to 13 for the A; a single 2 counts as 20. Singles, pairs, triples
    // and bombs take the rank itself. A straight is 100 + its lowest rank, a pair straight 1000
    // per pair + its lowest rank (QQKKAA: 3 x 1000 + 11 = 3011). Triples with full wings are the
    // first triple's rank x 10000, and three with one adds the odd card's rank: 2 x 10000 + 4 =
    // 20004 for 3335.
    int32_t type, value;  // type 0: no play
};

TEST(QsjpTable, AnalysisOfSelections) {
    const Analysis cases[] = {
        {"3", 16, CT_SINGLE, 2},
        {"A", 16, CT_SINGLE, 13},
        {"2", 16, CT_SINGLE, 20},  // the level rank orders above the A
        {"55", 16, CT_PAIR, 4},
        {"56", 16, 0, 0},
        {"333", 3, CT_TRIPLE, 2},  // a triple only as the last three cards
        {"333", 4, 0, 0},
        {"AAA", 3, CT_TRIPLE, 13},  // three aces only through their own finder
        {"AAA", 16, 0, 0},
        {"3335", 4, CT_THREE_WITH_ONE, 20004},
        {"3335", 6, 0, 0},
        {"3333", 4, CT_BOMB, 2},  // no single to go with the three
        {"77799", 16, CT_THREE_WITH_TWO, 60000},
        {"77779", 16, CT_THREE_WITH_TWO, 60000},  // four and one: three with two, not a bomb
        {"7779J", 16, CT_THREE_WITH_TWO, 60000},
        {"AAA2K", 16, CT_THREE_WITH_TWO, 130000},
        {"7799J", 16, 0, 0},
        {"34567", 16, CT_STRAIGHT, 102},
        {"345678", 16, CT_STRAIGHT, 102},
        {"3456789TJQKA", 16, CT_STRAIGHT, 102},
        {"TJQKA", 16, CT_STRAIGHT, 109},
        {"JQKA2", 16, 0, 0},  // the 2 never joins a run
        {"34568", 16, 0, 0},
        {"3344", 16, CT_PAIR_STRAIGHT, 2002},
        {"QQKKAA", 16, CT_PAIR_STRAIGHT, 3011},
        {"3355", 16, 0, 0},
        {"5555", 16, CT_BOMB, 4},
        {"5556667789", 16, CT_AIRPLANE_WITH_WINGS, 40000},
        {"555666777T", 16, CT_AIRPLANE_WITH_WINGS, 40000},  // runs never overlap: 5-6, then 7
        {"5556663333", 16, CT_AIRPLANE_WITH_WINGS, 40000},
        {"555666", 6, CT_AIRPLANE_WITH_WINGS, 40000},  // short wings as last cards
        {"555666", 7, 0, 0},
        {"555666789", 9, CT_AIRPLANE_WITH_WINGS, 40000},
        {"555666777", 9, CT_AIRPLANE_WITH_WINGS, 40000},
        {"555666777", 16, 0, 0},  // three triples without wings are no play mid-game
        {"55566677789TJ", 13, CT_AIRPLANE_WITH_WINGS, 40000},
        {"555666777888", 12, CT_AIRPLANE_WITH_WINGS, 40000},
        {"555666777888999", 15, CT_AIRPLANE_WITH_WINGS, 40000},
    };
    for (const Analysis& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cards << " with " << c.cardsLeft << " left");
        CQsjpTable rules;
        auto cards = Game(c.cards);
        PlayCandidates candidates;
        int32_t found = rules.FindPlaysEx(0, cards.data(), static_cast<int32_t>(cards.size()),
                                          candidates, CT_MASK_SELECTION, c.cardsLeft);
        if (c.type == 0) {
            EXPECT_EQ(found, 0) << "type " << candidates.plays[0].type;
            continue;
        }
        // found only says that there is a reading; the number of readings is in count, so the two
        // can differ.
        ASSERT_EQ(found, 1);
        ASSERT_GE(candidates.count, 1);  // an airplane of all cards may read both ways
        const PlayRecord& p = candidates.plays[0];
        EXPECT_EQ(p.type, c.type);
        EXPECT_EQ(p.value, c.value);
        // The play has to use up the whole selection; a reading that left a selected card out
        // would not be the play the player asked for.
        EXPECT_EQ(p.count, static_cast<int32_t>(cards.size()));
        EXPECT_EQ(CardsOf(p), Sorted(cards));
    }
}

TEST(QsjpTable, ThreeAcesOnlyThroughTheirFinder) {
    CQsjpTable rules;
    for (const char* text : {"AAA", "AAA5"}) {
        SCOPED_TRACE(text);
        auto cards = Game(text);
        int32_t n = static_cast<int32_t>(cards.size());
        PlayCandidates candidates;
        // The general analysis reads AAA as a plain triple or as nothing, so the special play is
        // asked for by its own call. It gets value 1 and its own mask, with or without an odd
        // card.
        ASSERT_EQ(rules.AnalyseThreeAces(cards.data(), n, n, candidates), 1);
        const PlayRecord& aces = candidates.plays[0];
        EXPECT_EQ(aces.type, CT_THREE_ACES);
        EXPECT_EQ(aces.value, 1);
        EXPECT_EQ(aces.count, n);
        EXPECT_EQ(aces.beatMask, CT_MASK_THREE_ACES);
        EXPECT_EQ(CardsOf(aces), Sorted(cards));
        // CanBeat takes the play on the table first and the one that wants to follow second. Three
        // aces follow a pair of 2s but not a bomb, and neither a bomb of value 20 nor three aces
        // again can follow them.
        EXPECT_FALSE(rules.CanBeat(Play(CT_BOMB, CT_MASK_GAME_ALL, 2, 4), aces));
        EXPECT_FALSE(rules.CanBeat(aces, Play(CT_BOMB, CT_MASK_GAME_ALL, 20, 4)));
        EXPECT_FALSE(rules.CanBeat(aces, aces));
        EXPECT_TRUE(rules.CanBeat(Play(CT_PAIR, 2, 20, 2), aces));
    }
    auto two = Game("AA5");
    PlayCandidates none;
    EXPECT_EQ(rules.AnalyseThreeAces(two.data(), 3, 3, none), 0);
}

// The three forms share the value 60000 because only the triple of 7s counts, and a following play
// needs a higher value, not an equal one. The KK in 666KK does not help for the same reason: 50000
// is beaten by all three.
TEST(QsjpTable, ThreeWithTwoFormsNeverBeatEachOther) {
    CQsjpTable rules;
    PlayRecord plays[3];
    const char* texts[] = {"77799", "77779", "7779J"};
    for (int i = 0; i < 3; ++i) {
        auto cards = Game(texts[i]);
        PlayCandidates candidates;
        ASSERT_TRUE(rules.FindPlaysEx(0, cards.data(), 5, candidates, CT_MASK_SELECTION, 16));
        plays[i] = candidates.plays[0];
    }
    auto lowCards = Game("666KK");
    PlayCandidates low;
    ASSERT_TRUE(rules.FindPlaysEx(0, lowCards.data(), 5, low, CT_MASK_SELECTION, 16));
    EXPECT_EQ(low.plays[0].value, 50000);
    for (const PlayRecord& a : plays) {
        EXPECT_TRUE(rules.CanBeat(low.plays[0], a));
        for (const PlayRecord& b : plays) EXPECT_FALSE(rules.CanBeat(a, b));
    }
}

TEST(QsjpTable, StraightsFollowOnlyTheSameLength) {
    CQsjpTable rules;
    // A straight's value holds only its lowest rank, so 34567 and 345678 both have 102. The number
    // of cards must be compared as well, or the six cards at 103 could follow the five at 102.
    // Airplanes keep the same rule, while a bomb of four cards follows ten.
    PlayRecord five = Play(CT_STRAIGHT, CT_STRAIGHT, 102, 5);
    PlayRecord six = Play(CT_STRAIGHT, CT_STRAIGHT, 102, 6);
    PlayRecord higherFive = Play(CT_STRAIGHT, CT_STRAIGHT, 103, 5);
    PlayRecord higherSix = Play(CT_STRAIGHT, CT_STRAIGHT, 103, 6);
    EXPECT_FALSE(rules.CanBeat(five, six));
    EXPECT_FALSE(rules.CanBeat(five, higherSix));
    EXPECT_TRUE(rules.CanBeat(five, higherFive));
    PlayRecord wings10 = Play(CT_AIRPLANE_WITH_WINGS, 0x400, 50000, 10);
    PlayRecord wings9 = Play(CT_AIRPLANE_WITH_WINGS, 0x400, 60000, 9);
    EXPECT_FALSE(rules.CanBeat(wings10, wings9));
    EXPECT_TRUE(rules.CanBeat(wings10, Play(CT_BOMB, CT_MASK_GAME_ALL, 2, 4)));

    // The finder refuses a length other than the one to beat.
    auto hand = Game("3456789");
    int32_t counts[RANK_COUNTERS] = {};
    int32_t wild = 0;
    // The finder below looks up its ranks in these counts, so the hand has to be counted first.
    rules.CountRanks(hand.data(), 7, counts, RANK_COUNTERS, wild);
    // last goes in as the play to beat and comes out as the play found. The call for six cards
    // fails, and the one for five then finds the next run above 102, which is 45678 at 103.
    PlayRecord last = five;
    EXPECT_FALSE(rules.FindStraight(hand.data(), 7, counts, RANK_COUNTERS, wild, last, 6));
    ASSERT_TRUE(rules.FindStraight(hand.data(), 7, counts, RANK_COUNTERS, wild, last, 5));
    EXPECT_EQ(last.value, 103);
    EXPECT_EQ(CardsOf(last), Sorted(Game("45678")));
    // An empty record is nothing to beat, so the length is free. After the first call free holds
    // seven cards, and the request for four no longer matches it.
    PlayRecord free;
    ASSERT_TRUE(rules.FindStraight(hand.data(), 7, counts, RANK_COUNTERS, wild, free, 7));
    EXPECT_EQ(free.count, 7);
    EXPECT_FALSE(rules.FindStraight(hand.data(), 7, counts, RANK_COUNTERS, wild, free, 4));
}

TEST(QsjpTable, SelectCandidateBeatingKeepsTheLength) {
    CQsjpTable rules;
    PlayCandidates set;
    set.plays[0] = Play(CT_STRAIGHT, CT_STRAIGHT, 104, 6);
    set.plays[1] = Play(CT_STRAIGHT, CT_STRAIGHT, 103, 5);
    set.count = 2;
    // The list is narrowed in place: the pick moves to entry 0 and count drops to 1. The first
    // candidate has the higher value, 104 against 103, but six cards against five, so the second
    // is taken.
    ASSERT_EQ(rules.SelectCandidateBeating(Play(CT_STRAIGHT, CT_STRAIGHT, 102, 5), set), 1);
    EXPECT_EQ(set.count, 1);
    EXPECT_EQ(set.plays[0].count, 5);

    set.plays[0] = Play(CT_STRAIGHT, CT_STRAIGHT, 104, 6);
    set.count = 1;
    // When nothing fits, count keeps its old value, so a caller must go by the return value and
    // not by count.
    EXPECT_EQ(rules.SelectCandidateBeating(Play(CT_STRAIGHT, CT_STRAIGHT, 102, 5), set), 0);
    EXPECT_EQ(set.count, 1);

    set.plays[0] = Play(CT_PAIR, CT_PAIR, 5, 2);
    set.plays[1] = Play(CT_BOMB, CT_MASK_GAME_ALL, 3, 4);
    set.count = 2;
    ASSERT_EQ(rules.SelectCandidateBeating(PlayRecord{}, set), 1);
    EXPECT_EQ(set.plays[0].type, CT_BOMB);  // the bomb follows the pair it replaced
}

TEST(QsjpTable, BombWithOneOnlyThroughItsFinder) {
    CQsjpTable rules;
    auto hand = Game("3 5555 9 K");
    int32_t n = static_cast<int32_t>(hand.size());
    int32_t counts[RANK_COUNTERS] = {};
    int32_t wild = 0;
    rules.CountRanks(hand.data(), n, counts, RANK_COUNTERS, wild);
    PlayRecord bomb;
    // The lowest spare card, the 3, goes along with the four 5s. It counts for the length of 5 but
    // not for the value, which stays at the rank 4 of the 5s.
    ASSERT_TRUE(rules.FindBombWithOne(hand.data(), n, counts, RANK_COUNTERS, wild, bomb, 5));
    EXPECT_EQ(bomb.type, CT_BOMB);
    EXPECT_EQ(bomb.value, 4);
    EXPECT_EQ(bomb.beatMask, CT_MASK_GAME_ALL);
    EXPECT_EQ(CardsOf(bomb), Sorted(Game("35555")));
    // bomb now holds the 5s as the play to beat and the hand has no higher four, so the same call
    // fails.
    EXPECT_FALSE(rules.FindBombWithOne(hand.data(), n, counts, RANK_COUNTERS, wild, bomb, 5));

    PlayRecord four;
    ASSERT_TRUE(rules.FindBomb(hand.data(), n, counts, RANK_COUNTERS, wild, four, 4));
    EXPECT_EQ(four.value, 4);
    EXPECT_EQ(four.count, 4);
    EXPECT_FALSE(rules.FindBomb(hand.data(), n, counts, RANK_COUNTERS, wild, four, 5));

    // Five selected cards analyse as three with two through AnalyseBomb's five-card form.
    auto five = Game("55559");
    PlayCandidates candidates;
    ASSERT_EQ(rules.AnalyseBomb(five.data(), 5, 5, candidates), 1);
    EXPECT_EQ(candidates.plays[0].type, CT_THREE_WITH_TWO);
    // This is the bare rank of the 5s, not the rank x 10000 that FindPlaysEx gives for a hand like
    // 77779.
    EXPECT_EQ(candidates.plays[0].value, 4);
}

TEST(QsjpTable, PairStraightFinderValuesByOrder) {
    CQsjpTable rules;
    auto hand = Game("33 44 55 66 99");
    int32_t n = static_cast<int32_t>(hand.size());
    int32_t counts[RANK_COUNTERS] = {};
    int32_t wild = 0;
    rules.CountRanks(hand.data(), n, counts, RANK_COUNTERS, wild);
    // 3002 stands for three pairs from the 3, so the next run is 445566 at 3 x 1000 + 3 = 3003.
    // From there 5566 would need a 77, and the second call fails.
    PlayRecord p = Play(CT_PAIR_STRAIGHT, CT_PAIR_STRAIGHT, 3002, 6);
    ASSERT_TRUE(rules.FindPairStraight(hand.data(), n, counts, RANK_COUNTERS, wild, p, 3));
    EXPECT_EQ(p.value, 3003);
    EXPECT_EQ(CardsOf(p), Sorted(Game("445566")));
    EXPECT_FALSE(rules.FindPairStraight(hand.data(), n, counts, RANK_COUNTERS, wild, p, 3));
    // The hand does hold four pairs in a row, 33445566, but these are eight cards and the play to
    // beat has six.
    PlayRecord four = Play(CT_PAIR_STRAIGHT, CT_PAIR_STRAIGHT, 3002, 6);
    EXPECT_FALSE(rules.FindPairStraight(hand.data(), n, counts, RANK_COUNTERS, wild, four, 4));
}

TEST(QsjpTable, SearchThreeWithTwoEnumeratesSinglesThenPairs) {
    CQsjpTable rules;
    auto hand = Game("666 3 4 9 88");
    int32_t n = static_cast<int32_t>(hand.size());
    int32_t counts[RANK_COUNTERS] = {};
    int32_t wild = 0;
    rules.CountRanks(hand.data(), n, counts, RANK_COUNTERS, wild);
    const char* expected[] = {"66634", "66639", "66649", "66688"};
    PlayRecord play;  // nothing on the table
    // s1 and s2 keep the place in the enumeration and must go back unchanged into the next call.
    // The wings are two of the singles 3, 4 and 9 in rising order, then the pair of 8s. play
    // carries the answer before, yet its equal value 50000 does not stop the next one.
    int32_t s1 = 0, s2 = 0;
    for (const char* text : expected) {
        SCOPED_TRACE(text);
        ASSERT_EQ(rules.SearchThreeWithTwo(hand.data(), n, counts, RANK_COUNTERS, 0, play, s1, s2),
                  1);
        EXPECT_EQ(play.type, CT_THREE_WITH_TWO);
        EXPECT_EQ(play.value, 50000);
        EXPECT_EQ(play.count, 5);
        EXPECT_EQ(CardsOf(play), Sorted(Game(text)));
    }
    EXPECT_EQ(rules.SearchThreeWithTwo(hand.data(), n, counts, RANK_COUNTERS, 0, play, s1, s2), 0);
    // Both cursors are back at 0 once the answers run out, the same values the enumeration began
    // with.
    EXPECT_EQ(s1, 0);
    EXPECT_EQ(s2, 0);

    auto noPair = Game("666 3 4 9");
    int32_t c2[RANK_COUNTERS] = {};
    rules.CountRanks(noPair.data(), 6, c2, RANK_COUNTERS, wild);
    PlayRecord p2;
    s1 = s2 = 0;
    int answers = 0;
    while (rules.SearchThreeWithTwo(noPair.data(), 6, c2, RANK_COUNTERS, 0, p2, s1, s2)) ++answers;
    // Three singles without a pair give three choices of two: 34, 39 and 49.
    EXPECT_EQ(answers, 3);

    // A higher triple is looked for above the play to beat; fours are never broken for it.
    auto other = Game("5555 999 3 4");
    int32_t c3[RANK_COUNTERS] = {};
    rules.CountRanks(other.data(), 9, c3, RANK_COUNTERS, wild);
    PlayRecord last = Play(CT_THREE_WITH_TWO, CT_THREE_WITH_TWO, 60000, 5);
    // A negative cursor is accepted, and the search starts with the first wings, 3 and 4. The 9s
    // are worth 8 x 10000 = 80000, which tops the 60000 to beat but not the 90000 tried next.
    s1 = -5;
    ASSERT_EQ(rules.SearchThreeWithTwo(other.data(), 9, c3, RANK_COUNTERS, 0, last, s1, s2), 1);
    EXPECT_EQ(CardsOf(last), Sorted(Game("99934")));
    PlayRecord above = Play(CT_THREE_WITH_TWO, CT_THREE_WITH_TWO, 90000, 5);
    s1 = s2 = 0;
    EXPECT_EQ(rules.SearchThreeWithTwo(other.data(), 9, c3, RANK_COUNTERS, 0, above, s1, s2), 0);
}

TEST(QsjpTable, SearchAirplaneWithWings) {
    CQsjpTable rules;
    int32_t wild = 0;
    // Each triple takes two wing cards, so two triples need 4 and three need 6. Wings are filled
    // from the lowest spare rank upwards, whether it holds one, two or three cards, and the last
    // rank gives only as many as are still needed.
    struct Case {
        const char* hand;
        int32_t triples;
        int32_t lastValue;   // 0: nothing to beat
        const char* answer;  // nullptr: none
    };
    const Case cases[] = {
        {"555 666 3 4 9 K", 2, 0, "5556663 4 9 K"},
        {"555 666 33 44 9", 2, 0, "5556663344"},
        {"555 666 333 9", 2, 0, "555666333 9"},  // 3-3-3 comes first in rank order as wings
        {"555 666 3 4", 2, 0, nullptr},          // not enough wing cards
        {"5555 666 777 3 4 9 K", 2, 0, "6667773 4 9 K"},    // the four 5s stay a bomb
        {"5555 666 777 3 4", 2, 0, nullptr},                // and give no wings
        {"555 666 999 TTT 3 4", 2, 50000, "999TTT3 4 55"},  // the last wing rank gives part
        {"555 666 777 3 4 8 9 J Q", 3, 0, "5556667773 4 8 9 J Q"},
        {"555 666 3 4 9 K", 3, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hand);
        auto hand = Game(c.hand);
        int32_t n = static_cast<int32_t>(hand.size());
        int32_t counts[RANK_COUNTERS] = {};
        rules.CountRanks(hand.data(), n, counts, RANK_COUNTERS, wild);
        PlayRecord play;
        // The length is set to that of the wanted answer so that only the value decides: against
        // 50000 the run 5-6 at 40000 is too low, and 9-T at 80000 is taken.
        if (c.lastValue) play = Play(CT_AIRPLANE_WITH_WINGS, 0x400, c.lastValue, 5 * c.triples);
        int32_t found = rules.SearchAirplaneWithWings(hand.data(), n, counts, RANK_COUNTERS, 0,
                                                      play, c.triples);
        if (!c.answer) {
            EXPECT_EQ(found, 0);
            continue;
        }
        ASSERT_EQ(found, 1);
        EXPECT_EQ(play.type, CT_AIRPLANE_WITH_WINGS);
        EXPECT_EQ(play.count, 5 * c.triples);
        EXPECT_EQ(CardsOf(play), Sorted(Game(c.answer)));
    }
    auto hand = Game("555 666 3 4 9 K");
    int32_t counts[RANK_COUNTERS] = {};
    rules.CountRanks(hand.data(), 10, counts, RANK_COUNTERS, wild);
    // The 5s at 40000 would top the value 10000; the refusal comes from the length, 15 cards
    // against the 10 of two triples.
    PlayRecord fifteen = Play(CT_AIRPLANE_WITH_WINGS, 0x400, 10000, 15);
    EXPECT_EQ(rules.SearchAirplaneWithWings(hand.data(), 10, counts, RANK_COUNTERS, 0, fifteen, 2),
              0);
}

TEST(QsjpTable, AirplaneWithWingsExWithThreeTriplesNeedsThreeInARow) {
    CQsjpTable rules;
    // Two separate pairs of triple ranks: with three triples that is no airplane.
    auto cards = Game("555666 999TTT 3 4 K");
    // The calls below pass 15 as a literal, so the text has to give exactly that many ids.
    ASSERT_EQ(cards.size(), 15u);
    PlayCandidates candidates;
    EXPECT_EQ(rules.AnalyseAirplaneWithWingsEx(cards.data(), 15, 15, candidates), 0);
    // A pair of triple ranks before three in a row is part of the wings.
    auto later = Game("333444 777888999");
    ASSERT_EQ(rules.AnalyseAirplaneWithWingsEx(later.data(), 15, 15, candidates), 1);
    // 333444 supplies the 3 x 2 = 6 wing cards, and the value comes from the first rank of the
    // run, 6 for the 7.
    EXPECT_EQ(candidates.plays[0].value, 60000);
    EXPECT_EQ(candidates.plays[0].count, 15);
    // The 8 is missing between 7 and 9, so the 9s do not lengthen the run; together with T, Q and
    // K they are the six wings.
    auto good = Game("555666777 999 T Q K");
    ASSERT_EQ(good.size(), 15u);
    PlayCandidates fresh;
    ASSERT_EQ(rules.AnalyseAirplaneWithWingsEx(good.data(), 15, 15, fresh), 1);
    EXPECT_EQ(fresh.plays[0].value, 40000);  // the 5 has rank 4
}

TEST(QsjpTable, AirplaneLastTakesTheHighestRunAndNeedsEveryCard) {
    CQsjpTable rules;
    // The cases show the limit for last cards: fewer than five per triple of the highest run. Nine
    // cards on a run of two pass and ten do not, while 16 on a run of four stay below 20. A
    // selection over the limit is refused as a whole, not cut down.
    struct Case {
        const char* cards;
        int32_t value;  // 0: none
    };
    const Case cases[] = {
        {"333444 999TTT", 0},  // run 9-10 with six wings: more than five per triple
        {"333444 999TTT K", 0},
        {"333 999TTT", 80000},  // the earlier triple counts among the wings
        {"333 999TTT J", 0},    // ten cards on a run of two
        {"555666777888 3 4 9 J", 40000},
        {"555666 3 4 8 9 J Q K", 0},  // 13 cards on a run of two
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cards);
        auto cards = Game(c.cards);
        int32_t n = static_cast<int32_t>(cards.size());
        PlayCandidates candidates;
        int32_t found = rules.AnalyseAirplaneLast(cards.data(), n, n, candidates, n);
        if (!c.value) {
            EXPECT_EQ(found, 0);
            continue;
        }
        ASSERT_EQ(found, 1);
        EXPECT_EQ(candidates.plays[0].value, c.value);
        EXPECT_EQ(candidates.plays[0].count, n);
    }
}

TEST(QsjpTable, SingleCardRule) {
    CQsjpTable rules;
    auto hand = Game("3 9 2 A K");
    PlayRecord play;
    // play is empty at first, so the top of the hand is found, the 2 with id 39 and value 20. It
    // is then the play to beat, and with no single above 20 the second call fails.
    ASSERT_TRUE(rules.FindHighestSingle(hand.data(), 5, play));
    EXPECT_EQ(play.cards[0], 39);
    EXPECT_EQ(play.value, 20);
    EXPECT_FALSE(rules.FindHighestSingle(hand.data(), 5, play));
    PlayRecord low;
    int32_t counts[RANK_COUNTERS] = {};
    // The counts are all zero here and the lowest card, the 3 at value 2, is still found, so this
    // search does not depend on them.
    ASSERT_TRUE(rules.FindSingle(hand.data(), 5, counts, RANK_COUNTERS, 0, low));
    EXPECT_EQ(low.value, 2);

    EXPECT_TRUE(rules.IsHighestCard(39, hand.data(), 5));
    EXPECT_FALSE(rules.IsHighestCard(12, hand.data(), 5));
    const int32_t stop[] = {12, -1, 39};
    EXPECT_TRUE(rules.IsHighestCard(12, stop, 3));  // the list ends at the first -1

    int32_t list[] = {1, 39, -1, 12, 25};
    // The highest order comes first and its id is returned. The empty entry goes behind the cards,
    // which gives 39, 25, 12, 1, -1.
    EXPECT_EQ(rules.SortByOrder(list, 5), 39);
    EXPECT_EQ(list[1], 25);  // equal orders: the higher id first
    EXPECT_EQ(list[2], 12);
    EXPECT_EQ(list[4], -1);

    // One counter of 1 means one card in all for chair 1. Chair 0 is followed by chair 2, which
    // has none, and there is no chair 3, so both questions are answered with false.
    rules.m_rankCounts[1][5] = 1;  // chair 1 plays after chair 2
    EXPECT_TRUE(rules.IsNextOnLastCard(2));
    EXPECT_FALSE(rules.IsNextOnLastCard(0));
    EXPECT_FALSE(rules.IsNextOnLastCard(3));
    // An odd start value shows that the output is left alone when there is nothing to return.
    int32_t out = -7;
    EXPECT_EQ(rules.GetTopCardAbove(0, 5, out), 0);  // no chair cards in the rules alone
    EXPECT_EQ(out, -7);
}

}  // namespace

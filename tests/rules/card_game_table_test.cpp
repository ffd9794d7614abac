// The rules engine: comparison, counting, rank searches, analysers, finders, candidate choice,
// the play check and bidding.
#include "rules/card_game_table.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/clock.h"
#include "tests/rules/card_text.h"

namespace {

using cardtext::Play;

// A play is allowed on an empty table. Otherwise its beatMask has to admit the last play's type
// and, within one type, its value must be strictly higher. The records are built from type, mask,
// value and count, so the ruling rests on those numbers.
TEST(CardGameTable, CanBeat) {
    CCardGameTable rules = CCardGameTable::MakeGeneric();
    struct Case {
        const char* what;
        PlayRecord last, play;
        bool beats;
    };
    // A pair's mask is 2 and a single's type is 1, so the pair loses even with value 3 against 2.
    // A fifth bomb card adds 10000, so five cards at 10002 beat four at 22 despite the lower rank.
    // Value -1 reads as 0xFFFFFFFF when unsigned, which puts it above 0x7FFFFFFF.
    const Case cases[] = {
        {"empty last play, even by a type with no beat mask", PlayRecord{},
         Play(CT_STRAIGHT_FLUSH, 0, 101, 5), true},
        {"higher single", Play(CT_SINGLE, 1, 13, 1), Play(CT_SINGLE, 1, 20, 1), true},
        {"equal single", Play(CT_SINGLE, 1, 13, 1), Play(CT_SINGLE, 1, 13, 1), false},
        {"pair over single", Play(CT_SINGLE, 1, 2, 1), Play(CT_PAIR, 2, 3, 2), false},
        {"five-card bomb over the highest four-card bomb", Play(CT_BOMB, CT_MASK_BOMB, 22, 4),
         Play(CT_BOMB, CT_MASK_BOMB, 2 + 10000, 5), true},
        {"four-card bomb over a five-card bomb", Play(CT_BOMB, CT_MASK_BOMB, 10002, 5),
         Play(CT_BOMB, CT_MASK_BOMB, 22, 4), false},
        {"bomb over a straight", Play(CT_STRAIGHT, 0x40, 109, 5), Play(CT_BOMB, CT_MASK_BOMB, 2, 4),
         true},
        {"bomb over three aces", Play(CT_THREE_ACES, CT_MASK_THREE_ACES, 1, 3),
         Play(CT_BOMB, CT_MASK_GAME_ALL, 13, 4), false},
        {"three aces over a bomb", Play(CT_BOMB, CT_MASK_GAME_ALL, 2, 4),
         Play(CT_THREE_ACES, CT_MASK_THREE_ACES, 1, 3), false},
        {"three aces over a pair of 2s", Play(CT_PAIR, 2, 20, 2),
         Play(CT_THREE_ACES, CT_MASK_THREE_ACES, 1, 3), true},
        {"three aces over three aces", Play(CT_THREE_ACES, CT_MASK_THREE_ACES, 1, 3),
         Play(CT_THREE_ACES, CT_MASK_THREE_ACES, 1, 4), false},
        {"values compare unsigned: -1 is the highest", Play(CT_SINGLE, 1, 5, 1),
         Play(CT_SINGLE, 1, -1, 1), true},
        {"nothing beats -1", Play(CT_SINGLE, 1, -1, 1), Play(CT_SINGLE, 1, 0x7FFFFFFF, 1), false},
        {"the engine ignores a straight's length", Play(CT_STRAIGHT, 0x40, 102, 5),
         Play(CT_STRAIGHT, 0x40, 103, 6), true},
    };
    for (const Case& c : cases) {
        // The rows share one assertion, so the trace text is what tells a failing row from the
        // others.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(rules.CanBeat(c.last, c.play), c.beats);
    }
}

TEST(CardGameTable, CountRanks) {
    CCardGameTable rules = CCardGameTable::MakeGeneric();
    int32_t counts[RANK_COUNTERS] = {};
    // Marks are planted in both outputs because an empty hand treats them differently: the
    // counters stay as they were, while the wild count is still reset to 0.
    counts[3] = 7;
    int32_t wild = 9;
    EXPECT_EQ(rules.CountRanks(nullptr, 0, counts, RANK_COUNTERS, wild), 0);
    EXPECT_EQ(counts[3], 7);
    EXPECT_EQ(wild, 0);
    // Ids start at 0 and a deck has 54, so 1 and 55 are the same 3 in two decks and both land in
    // rank 2. Id 52 is a joker with rank 14. The other entries, -1, 216 and 300, lie outside the
    // four decks' 0 to 215 and are skipped, leaving 3.
    const int32_t cards[] = {1, 55, -1, 216, 52, 300};
    EXPECT_EQ(rules.CountRanks(cards, 6, counts, RANK_COUNTERS, wild), 3);
    EXPECT_EQ(counts[2], 2);
    EXPECT_EQ(counts[14], 1);
    EXPECT_EQ(rules.CountValidCards(cards, 6), 3);
}

// A table whose 7s are wild when the option is on, to exercise the wild-card paths.
class WildSevens : public CCardGameTable {
public:
    WildSevens()
        : CCardGameTable(-1, -1, 1, 3, TABLE_OPT_WILD_CARDS, 0, 3, 216, 4, 64, 0, 0, 0, 0, nullptr,
                         30, 4, 2, 400, 0, 100) {}
    // For suited cards the rank is id % 13 + 1 within the deck: the first 7 has id 5, hence rank
    // 6.
    int32_t IsWildCard(int32_t card) override { return CardRank(card) == 6 ? 1 : 0; }
};

TEST(CardGameTable, WildCardsFillAShortfall) {
    WildSevens rules;
    // The ids are 1, 14, 2 and 5: a repeated letter takes the same rank in the next suit.
    auto hand = cardtext::Generic("3347");
    int32_t counts[RANK_COUNTERS] = {};
    int32_t wild = 0;
    EXPECT_EQ(rules.CountRanks(hand.data(), 4, counts, RANK_COUNTERS, wild), 4);
    EXPECT_EQ(wild, 1);
    // A wild card is moved out of its own rank's counter. If it stayed there as well, a search
    // could use the one card twice.
    EXPECT_EQ(counts[6], 0);
    PlayRecord play;
    // The two 3s plus one wild card reach three, while the single 4 would reach just two. The
    // search needs counts and wild from the same CountRanks call on this hand.
    ASSERT_TRUE(rules.FindTriple(hand.data(), 4, counts, RANK_COUNTERS, wild, play));
    EXPECT_EQ(play.value, 2);
    // The wild 7 made up the third card; all three found, so sorted by id.
    EXPECT_EQ(play.cards[0], hand[0]);
    EXPECT_EQ(play.cards[1], hand[3]);
    EXPECT_EQ(play.cards[2], hand[1]);

    // Only wild cards: they count as what they are.
    auto sevens = cardtext::Generic("77");
    // With no natural card to stand in for, the wild count drops to 0 and the 7s go back into rank
    // 6, so the pair can still be recognised as a pair.
    int32_t c2[RANK_COUNTERS] = {};
    EXPECT_EQ(rules.CountRanks(sevens.data(), 2, c2, RANK_COUNTERS, wild), 2);
    EXPECT_EQ(wild, 0);
    EXPECT_EQ(c2[6], 2);
}

TEST(CardGameTable, RankSearches) {
    CCardGameTable rules = CCardGameTable::MakeGeneric();  // level rank 0: plain rank order
    int32_t counts[RANK_COUNTERS] = {};
    counts[2] = 2;
    counts[5] = 3;
    counts[9] = 5;
    counts[1] = 4;
    // The count is a minimum: rank 9 holds five cards and satisfies a request for three.
    EXPECT_EQ(rules.FindTopRankWithCount(counts, 16, 3, 0), 9);
    EXPECT_EQ(rules.FindLowestRankAbove(counts, 16, 2, 0, 0), 1);
    // The last argument is an exclusive lower bound on the key, so rank 2 itself is passed over
    // and rank 5 comes next.
    EXPECT_EQ(rules.FindLowestRankAbove(counts, 16, 2, 0, 2), 5);
    EXPECT_EQ(rules.FindLowestRankAbove(counts, 16, 4, 0, 9), -1);
    // For five or more cards the key gains 10000 per card beyond four: (5 - 4) * 10000 + 9 =
    // 10009, which clears the bound of 9. The four-card request above has key 9 for the same rank
    // and fails.
    EXPECT_EQ(rules.FindLowestRankAbove(counts, 16, 5, 0, 9), 9);  // key 10009
    EXPECT_EQ(rules.FindLowestRankAbove(counts, 16, 3, 1, 5), 9);  // 2 + 1 wild is enough
    EXPECT_EQ(rules.FindLowestRankAbove(counts, 16, 3, 1, 0), 1);
    int32_t r1, r2;
    // A triple rank and a different pair rank combine as triple * 10000 + pair. Ranks 1 and 2 give
    // 10002, the lowest key above 0.
    EXPECT_TRUE(rules.FindRankPairAbove(counts, 16, 3, 2, 0, 0, r1, r2));
    EXPECT_EQ(r1, 1);
    EXPECT_EQ(r2, 2);
    // The bound 50009 means triple rank 5 with pair rank 9. No pair rank above 9 is present, so
    // the search moves on to triple 9 and its lowest pair: 90001.
    EXPECT_TRUE(rules.FindRankPairAbove(counts, 16, 3, 2, 0, 50009, r1, r2));
    EXPECT_EQ(r1, 9);
    EXPECT_EQ(r2, 1);
    // Rank 9 cannot serve as its own pair, so its best key is 90005, below the bound. On failure
    // the outputs are overwritten, so earlier results must not be read from them.
    EXPECT_FALSE(rules.FindRankPairAbove(counts, 16, 3, 2, 0, 90009, r1, r2));
    EXPECT_EQ(r1, -1);
    int32_t wild = 1;
    // Five cards of rank 9 plus the wild card make the six asked for. Unlike the searches above,
    // this call uses up what it finds, so the checks after it see changed counters.
    EXPECT_EQ(rules.TakeTopRank(counts, 16, 6, wild), 9);
    EXPECT_EQ(counts[9], 0);
    EXPECT_EQ(wild, 0);
    // A single card is enough here, and rank 9 has been emptied, so rank 5 is the next above 2.
    EXPECT_EQ(rules.FindLowestRankAboveValue(counts, 16, 2), 5);
}

TEST(CardGameTable, TakeCardsOfRankNeverWritesPastTheCapacity) {
    CCardGameTable rules = CCardGameTable::MakeGeneric();
    auto hand = cardtext::Generic("5K5K5");
    int32_t out[4] = {9, -1, -1, 77};  // capacity 3: the guard word must survive
    // Three 5s are wanted and present, but out[0] is occupied and the capacity is 3, leaving two
    // free places. Cards that are moved become -1 in the hand, and the third 5 stays where it was.
    EXPECT_EQ(rules.TakeCardsOfRank(out, 3, hand.data(), 5, 4, 3, -1), 2);
    EXPECT_EQ(out[0], 9);
    EXPECT_EQ(out[3], 77);
    EXPECT_EQ(out[1], 3);  // from the first -1, sorted
    EXPECT_EQ(out[2], 16);
    EXPECT_EQ(hand[0], -1);
    EXPECT_EQ(hand[2], -1);
    EXPECT_NE(hand[4], -1);
    int32_t full[2] = {1, 2};
    // Free places are recognised by -1. An output without one takes nothing, even though the hand
    // still has a 5.
    EXPECT_EQ(rules.TakeCardsOfRank(full, 2, hand.data(), 5, 4, 1, -1), 0);

    // Sorted by id when all n were found, in hand order when short.
    int32_t ids[] = {40, 1, 27, 14};  // four 3s
    int32_t got[64];
    std::fill(got, got + 64, -1);
    // The first three matches in hand order are 40, 1 and 27, and sorting happens afterwards. Id
    // 14 is therefore left out although it is lower than two of those taken.
    EXPECT_EQ(rules.TakeCardsOfRank(got, 64, ids, 4, 2, 3, -1), 3);
    EXPECT_EQ(got[0], 1);
    EXPECT_EQ(got[1], 27);
    EXPECT_EQ(got[2], 40);
    int32_t suited[] = {40, 1, 27, 14};
    std::fill(got, got + 64, -1);
    // The last argument restricts the suit, with -1 meaning no restriction. Suit is id / 13 within
    // the first deck, so 14 is the one match and the request for two falls short.
    EXPECT_EQ(rules.TakeCardsOfRank(got, 64, suited, 4, 2, 2, 1), 1);  // one 3 of suit 1
    EXPECT_EQ(got[0], 14);
}

struct AnalysisCase {
    const char* cards;
    int32_t mask;
    int32_t type, value, count;  // type 0: no candidate
};

TEST(CardGameTable, AnalysisOfTheGenericEngine) {
    // Values encode the shape along with the rank. 34567 is 100 + 2 for its lowest rank, and an
    // ace played low gives 100. Three pairs from 3 give 3 * 1000 + 2, and 999QQ gives 8 * 10000 +
    // 11. Changing a formula changes which plays beat which.
    const AnalysisCase cases[] = {
        {"5", CT_MASK_JOKERS, CT_SINGLE, 4, 1},
        {"Y", CT_MASK_JOKERS, CT_SINGLE, 22, 1},
        {"KK", CT_MASK_JOKERS, CT_PAIR, 12, 2},
        {"K5", CT_MASK_JOKERS, 0, 0, 0},
        {"999", CT_MASK_JOKERS, CT_TRIPLE, 8, 3},
        {"999QQ", CT_MASK_JOKERS, CT_THREE_WITH_TWO, 80011, 5},
        {"9999Q", CT_MASK_JOKERS, 0, 0, 0},
        {"34567", CT_MASK_JOKERS, CT_STRAIGHT, 102, 5},
        {"345678", CT_MASK_JOKERS, 0, 0, 0},  // the engine knows five-card straights only
        {"TJQKA", CT_MASK_JOKERS, CT_STRAIGHT, 109, 5},
        {"334455", CT_MASK_JOKERS, CT_PAIR_STRAIGHT, 3002, 6},
        {"333444", CT_MASK_JOKERS, CT_AIRPLANE, 2002, 6},
        {"3334445566", CT_MASK_JOKERS, CT_AIRPLANE_WITH_WINGS, 20204, 10},
        {"3334445577", CT_MASK_JOKERS, 0, 0, 0},  // wings must be consecutive pairs
        {"7777", CT_MASK_JOKERS, CT_BOMB, 6, 4},
        {"77777", CT_MASK_JOKERS, CT_BOMB, 10006, 5},
        {"A2345", CT_STRAIGHT_FLUSH, CT_STRAIGHT_FLUSH, 100, 5},  // one suit each: ids 12, 0..3
        {"23456", CT_STRAIGHT_FLUSH, CT_STRAIGHT_FLUSH, 101, 5},
        {"XXYY", CT_MASK_JOKERS, CT_FOUR_JOKERS, 1, 4},
        {"777777", CT_LONG_BOMB, CT_LONG_BOMB, 20006, 6},
        {"3", CT_AS_GIVEN, CT_AS_GIVEN, 1, 1},
    };
    for (const AnalysisCase& c : cases) {
        SCOPED_TRACE(c.cards);
        CCardGameTable rules = CCardGameTable::MakeGeneric();
        auto cards = cardtext::Generic(c.cards);
        PlayCandidates candidates;
        int32_t found = rules.FindPlays(0, cards.data(), static_cast<int32_t>(cards.size()),
                                        candidates, c.mask);
        if (c.type == 0) {
            EXPECT_EQ(found, 0);
            continue;
        }
        ASSERT_EQ(found, 1);
        ASSERT_EQ(candidates.count, 1);
        const PlayRecord& p = candidates.plays[0];
        EXPECT_EQ(p.type, c.type);
        EXPECT_EQ(p.value, c.value);
        EXPECT_EQ(p.count, c.count);
        // The ids are compared as multisets, because an analyser may reorder the cards but must
        // neither drop nor repeat one.
        std::map<int32_t, int> taken, given;
        for (int32_t i = 0; i < p.count; ++i) ++taken[p.cards[i]];
        for (int32_t id : cards) ++given[id];
        if (c.type != CT_AS_GIVEN) {
            EXPECT_EQ(taken, given);
        }
        // The entry after the last card has to be -1, which marks the end of the play.
        EXPECT_EQ(p.cards[p.count], -1);
    }
}

TEST(CardGameTable, SixOfAKindIsBothABombAndALongBomb) {
    CCardGameTable rules = CCardGameTable::MakeGeneric();
    auto cards = cardtext::Generic("777777");
    PlayCandidates candidates;
    // Each requested type is tried independently, so one hand can yield several candidates. They
    // are appended in a fixed order, the bomb before the long bomb, and SelectBestCandidate later
    // depends on their masks to choose.
    ASSERT_TRUE(rules.FindPlays(0, cards.data(), 6, candidates, CT_BOMB | CT_LONG_BOMB));
    ASSERT_EQ(candidates.count, 2);
    EXPECT_EQ(candidates.plays[0].type, CT_BOMB);
    EXPECT_EQ(candidates.plays[1].type, CT_LONG_BOMB);
    EXPECT_EQ(candidates.plays[1].beatMask, 0);
}

TEST(CardGameTable, FullCandidateSetRefusesFurtherAnalysis) {
    CCardGameTable rules = CCardGameTable::MakeGeneric();
    auto cards = cardtext::Generic("5");
    PlayCandidates candidates;
    // The set is marked full without filling it, since the count alone decides. An analyser has to
    // test it before writing, or the next record would land past the end of plays.
    candidates.count = PLAY_MAX_CANDIDATES;
    EXPECT_EQ(rules.AnalyseSingle(cards.data(), 1, 1, candidates), 0);
    EXPECT_EQ(rules.AddAsGiven(cards.data(), 0, 1, candidates), 0);
    EXPECT_EQ(candidates.count, PLAY_MAX_CANDIDATES);
}

TEST(CardGameTable, Finders) {
    CCardGameTable rules = CCardGameTable::MakeGeneric();
    auto hand = cardtext::Generic("3 5 5 5 5 5 8 8 9 T J Q K");
    int32_t n = static_cast<int32_t>(hand.size());
    int32_t counts[RANK_COUNTERS] = {};
    int32_t wild = 0;
    // The finders below read these counters and do not take cards out of them, so one count serves
    // the whole test.
    rules.CountRanks(hand.data(), n, counts, RANK_COUNTERS, wild);

    PlayRecord play;
    // The play is both input and output: its value is the bound to beat, and the answer replaces
    // it. Calling again with the same record therefore steps up to the next stronger play.
    ASSERT_TRUE(rules.FindBomb(hand.data(), n, counts, RANK_COUNTERS, wild, play, 0));
    EXPECT_EQ(play.count, 4);  // five 5s already qualify for four
    EXPECT_EQ(play.value, 4);
    EXPECT_EQ(play.beatMask, CT_MASK_BOMB);
    // The bound is now 4. Rank 4 fails as a four-card bomb but passes with five cards, as 10000 +
    // 4.
    ASSERT_TRUE(rules.FindBomb(hand.data(), n, counts, RANK_COUNTERS, wild, play, 0));
    EXPECT_EQ(play.count, 5);
    EXPECT_EQ(play.value, 10004);
    PlayRecord before = play;
    EXPECT_FALSE(rules.FindBomb(hand.data(), n, counts, RANK_COUNTERS, wild, play, 0));
    EXPECT_EQ(play.value, before.value);  // untouched on failure
    EXPECT_EQ(play.count, before.count);

    PlayRecord straight = Play(CT_STRAIGHT, 0x40, 102, 6);
    // The record's own count must match the required length of 5. A last play of six cards is
    // refused before its value matters.
    EXPECT_FALSE(rules.FindStraight(hand.data(), n, counts, RANK_COUNTERS, wild, straight, 5));
    straight.count = 5;
    // The bound 102 rules out a start at rank 2. The next run present starts with the 8, rank 7,
    // giving 107. The higher run from 9 to K is also there, but the lowest winning one is
    // preferred.
    ASSERT_TRUE(rules.FindStraight(hand.data(), n, counts, RANK_COUNTERS, wild, straight, 5));
    EXPECT_EQ(straight.value, 107);  // 8-9-10-J-Q
    EXPECT_EQ(straight.cards[5], -1);

    PlayRecord single;
    single.value = 11;
    ASSERT_TRUE(rules.FindSingle(hand.data(), n, counts, RANK_COUNTERS, wild, single));
    EXPECT_EQ(single.value, 12);
    EXPECT_EQ(single.cards[0], 11);  // the K
    EXPECT_FALSE(rules.FindSingle(hand.data(), n, counts, RANK_COUNTERS, wild, single));
}

TEST(CardGameTable, SelectBestCandidate) {
    CCardGameTable rules = CCardGameTable::MakeGeneric();
    PlayCandidates set;
    set.plays[0] = Play(CT_SINGLE, 1, 5, 1);
    set.plays[1] = Play(CT_PAIR, 2, 5, 2);
    set.count = 2;
    // The return value 1 says that there are candidates, not that the set was reduced. Callers
    // have to look at count to see whether one play was settled on.
    EXPECT_EQ(rules.SelectBestCandidate(set), 1);
    EXPECT_EQ(set.count, 2);  // a pair cannot follow a single: left as it was
    EXPECT_EQ(set.plays[0].type, CT_SINGLE);

    // The single from above is still in slot 0. The bomb beats it, while the long bomb has the
    // same value and a mask of 0 and so cannot displace the bomb. The winner is moved to slot 0.
    set.plays[1] = Play(CT_BOMB, CT_MASK_BOMB, 20006, 6);
    set.plays[2] = Play(CT_LONG_BOMB, 0, 20006, 6);
    set.count = 3;
    EXPECT_EQ(rules.SelectBestCandidate(set), 1);
    EXPECT_EQ(set.count, 1);
    EXPECT_EQ(set.plays[0].type, CT_BOMB);
}

TEST(CardGameTable, SelectCandidateBeating) {
    CCardGameTable rules = CCardGameTable::MakeGeneric();
    PlayCandidates set;
    set.plays[0] = Play(CT_SINGLE, 1, 5, 1);
    set.plays[1] = Play(CT_SINGLE, 1, 9, 1);
    set.plays[2] = Play(CT_SINGLE, 1, 7, 1);
    set.count = 3;
    PlayRecord last = Play(CT_SINGLE, 1, 6, 1);
    // Both 9 and 7 beat the 6, and the stronger is kept rather than the cheapest sufficient one.
    ASSERT_EQ(rules.SelectCandidateBeating(last, set), 1);
    EXPECT_EQ(set.count, 1);
    EXPECT_EQ(set.plays[0].value, 9);
    last.value = 9;
    // An equal value does not win, and on failure the set keeps its contents.
    EXPECT_EQ(rules.SelectCandidateBeating(last, set), 0);
    EXPECT_EQ(set.plays[0].value, 9);
}

class PlayCheck : public ::testing::Test {
protected:
    // Every card of chair 1 is in its hand.
    class Table : public CCardGameTable {
    public:
        Table()
            : CCardGameTable(-1, -1, 1, 3, 0, 0, 3, 52, 1, 16, 0, 16, 13, 0, nullptr, 30, 4, 2, 3,
                             0, 1) {}
        // One slot is reused for every lookup, so the returned pointer describes a card only until
        // the next call.
        CardSlotRecord* FindCardSlot(int32_t card) override {
            m_slot.id = card;
            m_slot.owner = 1;
            m_slot.state = CARD_STATE_IN_HAND;
            return &m_slot;
        }
        CardSlotRecord m_slot;
    };

    void SetUp() override {
        m_table.BeginPlay();
        // The chair is switched after BeginPlay because starting play settles the current chair
        // itself. In the other order the record's chair might no longer have the turn.
        m_table.SwitchCurrentChair(1);
        m_record.chair = 1;
        m_record.play.type = CT_PAIR;
        m_record.play.beatMask = CT_PAIR;
        m_record.play.value = 4;
        m_record.play.count = 2;
        // Ids 3 and 16 are the 5s of the first two suits, rank 4, matching the declared value.
        m_record.play.cards[0] = 3;
        m_record.play.cards[1] = 16;
    }
    Table m_table;
    PlayCardsRecord m_record;
};

TEST_F(PlayCheck, AcceptsAPlayThatAnalysesToItsTypeAndValue) {
    EXPECT_EQ(m_table.OnPlayCards(m_record), 1);
}

TEST_F(PlayCheck, Refusals) {
    struct Case {
        const char* what;
        void (*change)(PlayCardsRecord&, CCardGameTable&);
    };
    // Each row spoils one thing in an otherwise accepted play. The repeated id 3 still has the
    // rank of a pair, so it needs its own check, and id 17 is a 6, which breaks the pair.
    const Case cases[] = {
        {"repeated id", [](PlayCardsRecord& r, CCardGameTable&) { r.play.cards[1] = 3; }},
        {"count 0", [](PlayCardsRecord& r, CCardGameTable&) { r.play.count = 0; }},
        {"count 65", [](PlayCardsRecord& r, CCardGameTable&) { r.play.count = 65; }},
        {"another chair", [](PlayCardsRecord& r, CCardGameTable&) { r.chair = 2; }},
        {"wrong value", [](PlayCardsRecord& r, CCardGameTable&) { r.play.value = 5; }},
        {"not a pair", [](PlayCardsRecord& r, CCardGameTable&) { r.play.cards[1] = 17; }},
        {"cards after the count", [](PlayCardsRecord& r, CCardGameTable&) { r.play.cards[2] = 5; }},
        {"not throwing", [](PlayCardsRecord&, CCardGameTable& t) { t.SetState(0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayCardsRecord record = m_record;
        // A fresh table and a copied record keep one row's change from causing the refusal in the
        // next.
        Table table;
        table.BeginPlay();
        table.SwitchCurrentChair(1);
        c.change(record, table);
        EXPECT_EQ(table.OnPlayCards(record), 0);
    }
}

TEST(CardGameTable, CardsInHandNeedAnOwnedSlot) {
    CCardGameTable rules = CCardGameTable::MakeGeneric();
    const int32_t cards[] = {-1, -1};
    // Entries of -1 are empty places and are skipped, so a list with no real card passes.
    EXPECT_EQ(rules.AreCardsInHand(0, cards, 2), 1);
    const int32_t real[] = {5};
    EXPECT_EQ(rules.AreCardsInHand(0, real, 1), 0);  // no slots in the engine
}

class Bidding : public ::testing::Test {
protected:
    void SetUp() override { m_clock.Install(); }
    static BidRequest Bid(int32_t chair, int32_t pass, int32_t value) {
        BidRequest b;
        // The request is a plain array of words: chair at 3, pass flag at 4 and bid value at 5.
        b.words[3] = chair;
        b.words[4] = pass;
        b.words[5] = value;
        return b;
    }
    plat::FakeClock m_clock;
};

TEST_F(Bidding, BidRoundLetsTheLaterOfEqualBidsWin) {
    CCardGameTable t(-1, -1, 1, 3, TABLE_OPT_BID_ROUND, 0, 3, 52, 1, 16, 0, 16, 13, 0, nullptr, 30,
                     4, 2, 3, 0, 1);
    t.SwitchCurrentChair(0);
    int32_t done = 0;
    EXPECT_EQ(t.OnBid(Bid(0, 0, 1), done), 1);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(t.GetCurrentChair(), 2);  // the turn passes backwards
    t.OnBid(Bid(1, 0, 2), done);
    EXPECT_EQ(done, 0);
    // The third record completes the round at a three-chair table. Chair 2 merely equals the
    // standing bid of 2, yet replaces chair 1 as banker.
    t.OnBid(Bid(2, 0, 2), done);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(t.m_bankerChair, 2);
    EXPECT_EQ(t.m_currentBid, 2);
}

TEST_F(Bidding, MaxBidWinsAtOnceAndAllPassesGiveTheDefault) {
    CCardGameTable high(-1, -1, 1, 3, TABLE_OPT_BID_ROUND, 0, 3, 52, 1, 16, 0, 16, 13, 0, nullptr,
                        30, 4, 2, 3, 0, 1);
    int32_t done = 0;
    // The limit here is 3, so one record ends the bidding without waiting for the other chairs.
    high.OnBid(Bid(1, 0, 3), done);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(high.m_bankerChair, 1);
    EXPECT_EQ(high.m_currentBid, 3);

    CCardGameTable passes(-1, -1, 1, 3, TABLE_OPT_BID_ROUND, 0, 3, 52, 1, 16, 0, 16, 13, 0, nullptr,
                          30, 4, 2, 3, 0, 1);
    // A leftover bid is planted so that the default of 1 is seen to replace it once the three
    // chairs have passed.
    passes.m_currentBid = 2;
    for (int32_t chair = 0; chair < 3; ++chair) passes.OnBid(Bid(chair, 1, 0), done);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(passes.m_currentBid, 1);

    CCardGameTable low(-1, -1, 1, 3, TABLE_OPT_LOW_BID_WINS, 0, 3, 52, 1, 16, 0, 16, 13, 0, nullptr,
                       30, 4, 2, 3, 0, 1);
    // With low bids winning, 0 is the bid that cannot be improved on, so it ends the bidding at
    // once.
    low.OnBid(Bid(2, 0, 0), done);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(low.m_bankerChair, 2);
}

TEST_F(Bidding, BidsAfterTheThirtySecondAreIgnored) {
    CCardGameTable t = CCardGameTable::MakeGeneric();
    int32_t done = 0;
    for (int32_t i = 0; i < BID_RECORDS; ++i) EXPECT_EQ(t.OnBid(Bid(i % 8, 0, 1), done), 1);
    int32_t chair = t.GetCurrentChair();
    // A refused bid must leave no trace: the record count, the turn and the done flag keep their
    // values. The bid of 399 would otherwise stand out against the earlier 1s.
    EXPECT_EQ(t.OnBid(Bid(3, 0, 399), done), 0);
    EXPECT_EQ(t.m_bidCount, BID_RECORDS);
    EXPECT_EQ(t.GetCurrentChair(), chair);
    EXPECT_EQ(done, 0);
    t.ResetTable(0);
    EXPECT_EQ(t.m_bidCount, 0);
    // Resetting restores the default bid, 100 for the generic table, rather than 0.
    EXPECT_EQ(t.m_currentBid, 100);
}

TEST(CardGameTable, StateAndHooks) {
    plat::FakeClock clock;
    clock.Install();
    CCardGameTable t(-1, -1, 1, 3, 0, 0, 3, 52, 1, 16, 0, 16, 13, 0, nullptr, 30, 4, 2, 3, 0, 1);
    EXPECT_EQ(t.GetTableInfoSize(), 1096);
    EXPECT_EQ(t.GetGameResultSize(), 456);
    EXPECT_EQ(t.SetPlayingState(), 0x101);
    EXPECT_EQ(t.RefreshState(), 0);
    t.m_bankerChair = 2;
    t.m_gameCount = 3;
    // With games already played, the banker leads, and the choice for the next game agrees.
    EXPECT_EQ(t.ChooseFirstPlayer(), 2);
    EXPECT_EQ(t.ChooseNextFirstPlayer(0, 0), 2);
    t.SetState(0x10);
    EXPECT_EQ(t.BeginPlay(), 1);
    // The flags are compared as a whole, so no other state bit may remain set once play begins.
    EXPECT_EQ(t.m_stateFlags, TABLE_STATE_THROWING);
    EXPECT_EQ(t.GetCurrentChair(), 2);
    PassRequest pass;
    pass.words[2] = 2;
    // Passing is tied to the turn: the chair in word 2 must be the current one, here 2.
    EXPECT_EQ(t.CanPass(pass), 1);
    pass.words[2] = 1;
    EXPECT_EQ(t.CanPass(pass), 0);
    t.m_rankCounts[1][3] = 2;
    t.m_rankCounts[1][9] = 1;
    // The hand size is the sum of the chair's rank counters, 2 + 1. A chair number outside the
    // table gives 0 instead of reading past the counters.
    EXPECT_EQ(t.GetHandCount(1), 3);
    EXPECT_EQ(t.GetHandCount(9), 0);
    // Two steps back from chair 0 at a three-chair table wrap through 2 to 1.
    EXPECT_EQ(t.GetSecondPrevChair(0), 1);
    EXPECT_EQ(t.IsGameMessageCode(19840324), 1);
    // The accepted codes are not one unbroken range: this value is refused although it lies
    // between two accepted ones.
    EXPECT_EQ(t.IsGameMessageCode(19840333), 0);
    EXPECT_EQ(t.IsGameMessageCode(19840337), 1);
    // The bytes start nonzero so that clearing can be seen, and the last one is checked because
    // the fill has to reach the full size passed in.
    uint8_t record[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    t.FillGameStart(record, 8, 0, 0);
    EXPECT_EQ(record[7], 0);
}

}  // namespace

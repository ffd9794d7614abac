// The game's analysis and hint search checked against the plain oracle over many seeded random
// hands: every candidate is a legal reading of exactly the selected cards, every type the oracle
// sees is found, every hint is legal and beats the last play, and a hint is found whenever some
// legal play beats it.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

#include "rules/qsjp_table.h"
#include "tests/rules/card_text.h"
#include "tests/rules/hint_search.h"
#include "tests/rules/play_hash.h"
#include "tests/rules/play_oracle.h"

namespace {

using oracle::Reading;

// Compares type, value and count but not the beat mask. The count matters because one type can
// come in several lengths, as a bomb of four or five cards does.
bool Has(const std::vector<Reading>& readings, const PlayRecord& p) {
    for (const Reading& r : readings)
        if (r.type == p.type && r.value == p.value && r.count == p.count) return true;
    return false;
}

// The hand and the rest never share a card, and together they make up the deck. The shuffle
// advances the caller's generator, so an added or dropped call changes all the hands that follow.
std::vector<int32_t> Deal(std::mt19937& rng, int32_t size, std::vector<int32_t>* rest = nullptr) {
    std::vector<int32_t> deck = cardtext::GameDeck();
    std::shuffle(deck.begin(), deck.end(), rng);
    std::vector<int32_t> hand(deck.begin(), deck.begin() + size);
    if (rest) rest->assign(deck.begin() + size, deck.end());
    return hand;
}

// Hands weighted towards many cards of a rank, so that bombs, triples and airplanes show up.
std::vector<int32_t> ClumpyHand(std::mt19937& rng, int32_t size) {
    std::vector<int32_t> deck = cardtext::GameDeck();
    std::shuffle(deck.begin(), deck.end(), rng);
    // The sort is stable, so cards of equal rank keep their shuffled order and the suits stay
    // random. A slice of the result then covers neighbouring ranks: where each rank has four
    // cards, 16 cards span only four or five of them.
    std::stable_sort(deck.begin(), deck.end(), [&](int32_t a, int32_t b) {
        return StockCardRank(a, 0) < StockCardRank(b, 0);
    });
    int32_t start = std::uniform_int_distribution<int32_t>(0, 48 - size)(rng);
    return std::vector<int32_t>(deck.begin() + start, deck.begin() + start + size);
}

// A multiset ignores the order of the cards but still notices one that is used twice.
std::multiset<int32_t> Ids(const int32_t* ids, int32_t n) {
    return {ids, ids + n};
}

TEST(QsjpOracle, AnalysisOfRandomSelections) {
    std::mt19937 rng(20161226);
    CQsjpTable rules;
    int32_t checked = 0, withPlay = 0;
    std::set<int32_t> seen;
    for (int32_t round = 0; round < 400; ++round) {
        int32_t handSize = std::uniform_int_distribution<int32_t>(1, 16)(rng);
        std::vector<int32_t> hand = round % 2 ? ClumpyHand(rng, handSize) : Deal(rng, handSize);
        for (int32_t pick = 0; pick < 30; ++pick) {
            std::vector<int32_t> selection;
            // The first pick is the whole hand, so that plays allowed only as the last cards get
            // their turn in every round.
            if (pick == 0) {
                selection = hand;
            } else {
                // A run of neighbouring ranks makes plays likely.
                std::vector<int32_t> sorted = hand;
                std::sort(sorted.begin(), sorted.end(),
                          [](int32_t a, int32_t b) { return CardOrder(a, 1) < CardOrder(b, 1); });
                // The length is drawn after the start and limited by it, so the run stays inside
                // the hand: from 10 in a hand of 16 it has at most 6 cards.
                int32_t from = std::uniform_int_distribution<int32_t>(0, handSize - 1)(rng);
                int32_t len = std::uniform_int_distribution<int32_t>(1, handSize - from)(rng);
                // Every third pick keeps the run whole; the others drop about one card in five,
                // which makes near misses as well as plays.
                for (int32_t i = from; i < from + len; ++i)
                    if (pick % 3 == 0 || rng() % 5 != 0) selection.push_back(sorted[i]);
                if (selection.empty()) continue;
            }
            int32_t n = static_cast<int32_t>(selection.size());
            SCOPED_TRACE(testing::Message() << "round " << round << " pick " << pick);
            int32_t counts[RANK_COUNTERS];
            oracle::CountIds(selection.data(), n, counts);
            std::vector<Reading> readings;
            // The flag says that the selection is all the hand has. The bare triple and the three
            // with one turn up in this test, but not in the hint test, which passes false.
            oracle::Classify(counts, n == handSize, readings);

            PlayCandidates candidates;
            rules.FindPlaysEx(0, selection.data(), n, candidates, CT_MASK_SELECTION, handSize);
            std::set<int32_t> found;
            for (int32_t i = 0; i < candidates.count; ++i) {
                const PlayRecord& p = candidates.plays[i];
                ASSERT_TRUE(Has(readings, p)) << "type " << p.type << " value " << p.value;
                ASSERT_EQ(Ids(p.cards, p.count), Ids(selection.data(), n));
                // The card list ends with -1 after its last card. A play of 64 cards fills the
                // array and leaves no room for the end mark, so there the entry is compared with
                // itself.
                ASSERT_EQ(p.cards[p.count == 64 ? 63 : p.count], p.count == 64 ? p.cards[63] : -1);
                found.insert(p.type);
                seen.insert(p.type);
            }
            // The other direction, checked by type only: a candidate of the right type is enough,
            // even if the oracle also reads the cards with another value.
            for (const Reading& r : readings) {
                // Three aces and the bomb with one have finders of their own.
                if (r.type == CT_THREE_ACES || (r.type == CT_BOMB && r.count == 5)) continue;
                ASSERT_TRUE(found.count(r.type)) << "missed type " << r.type;
            }
            bool aces = std::any_of(readings.begin(), readings.end(),
                                    [](const Reading& r) { return r.type == CT_THREE_ACES; });
            PlayCandidates acesSet;
            // Here the answer must agree both ways: 1 when the oracle sees three aces, anything
            // else when it does not.
            ASSERT_EQ(rules.AnalyseThreeAces(selection.data(), n, n, acesSet) == 1, aces);
            ++checked;
            if (!readings.empty()) ++withPlay;
        }
    }
    EXPECT_GT(withPlay, checked / 5);  // the sweep really met plays of every type
    // The sets are compared whole, so a type that never came up fails the test just as an
    // unexpected one does.
    EXPECT_EQ(seen, (std::set<int32_t>{CT_SINGLE, CT_PAIR, CT_TRIPLE, CT_THREE_WITH_ONE,
                                       CT_THREE_WITH_TWO, CT_STRAIGHT, CT_PAIR_STRAIGHT,
                                       CT_AIRPLANE_WITH_WINGS, CT_BOMB}));
}

// A play another hand, dealt from the cards left, could have put on the table: a type at random
// among those it holds, then one of its plays of that type.
Reading RandomLastPlay(std::mt19937& rng, std::vector<int32_t> rest) {
    // The vector is the function's own copy, so shuffling and cutting it leaves the caller's cards
    // alone. At most 16 cards stay, as many as a full hand.
    std::shuffle(rest.begin(), rest.end(), rng);
    if (rest.size() > 16) rest.resize(16);
    int32_t counts[RANK_COUNTERS];
    oracle::CountIds(rest.data(), static_cast<int32_t>(rest.size()), counts);
    std::map<int32_t, std::vector<Reading>> byType;
    oracle::ForEachSubset(counts, false, [&](const int32_t*, const std::vector<Reading>& rs) {
        for (const Reading& r : rs) byType[r.type].push_back(r);
        return true;
    });
    // Drawing the type first keeps types with many combinations from crowding out the rare ones.
    // The map is not empty: a hand of at most 16 leaves at least 32 cards, and any card can be
    // played as a single.
    auto it = byType.begin();
    std::advance(it, rng() % byType.size());
    return it->second[rng() % it->second.size()];
}

TEST(QsjpOracle, HintSearchOverRandomHands) {
    std::mt19937 rng(48);
    CQsjpTable rules;
    int32_t found = 0, notFound = 0;
    std::set<int32_t> hintTypes, beaten;
    for (int32_t trial = 0; trial < 1000; ++trial) {
        int32_t handSize = trial % 3 ? 16 : std::uniform_int_distribution<int32_t>(1, 16)(rng);
        std::vector<int32_t> rest;
        std::vector<int32_t> hand = Deal(rng, handSize, &rest);
        if (trial % 4 == 1) {
            hand = ClumpyHand(rng, handSize);
            // The new hand was not cut from the dealt deck, so the rest is rebuilt from the cards
            // it lacks. Otherwise the last play could use cards that are also in the hand.
            rest.clear();
            for (int32_t id : cardtext::GameDeck())
                if (std::find(hand.begin(), hand.end(), id) == hand.end()) rest.push_back(id);
        }
        // Type 0 stands for no last play, so the hand leads. Every fifth trial keeps it that way.
        Reading last{0, 0, 0, 0};
        if (trial % 5 != 0) last = RandomLastPlay(rng, rest);
        SCOPED_TRACE(testing::Message() << "trial " << trial << " last type " << last.type
                                        << " value " << last.value << " count " << last.count);
        PlayRecord lastPlay = cardtext::Play(last.type, last.beatMask, last.value, last.count);
        bool nextHasOne = rng() % 4 == 0;
        int32_t counts[RANK_COUNTERS];
        oracle::CountIds(hand.data(), handSize, counts);

        PlayRecord hint;
        // Search leaves its position in these two, and the three-with-two enumeration below goes
        // on from there, so they must not be reset in between.
        int32_t s1 = 0, s2 = 0;
        bool hinted =
            hint::Search(rules, hand.data(), handSize, lastPlay, nextHasOne, hint, s1, s2);
        // Checks one answer from both sides: its cards come from the hand, the oracle reads them
        // as the play it claims to be, and both the game's rule and the oracle's say that it beats
        // the last play.
        auto checkLegal = [&](const PlayRecord& p) {
            std::multiset<int32_t> mine(hand.begin(), hand.end());
            for (int32_t i = 0; i < p.count; ++i) {
                auto at = mine.find(p.cards[i]);
                ASSERT_NE(at, mine.end()) << "card " << p.cards[i] << " is not in the hand";
                // Each card found is taken out, so a play that names the same card twice fails on
                // the second.
                mine.erase(at);
            }
            int32_t c[RANK_COUNTERS];
            oracle::CountIds(p.cards, p.count, c);
            std::vector<Reading> readings;
            // False even when the play uses up the hand: a hint has to be legal without the
            // readings allowed only for the last cards.
            oracle::Classify(c, false, readings);
            ASSERT_TRUE(Has(readings, p)) << "type " << p.type << " value " << p.value;
            ASSERT_TRUE(rules.CanBeat(lastPlay, p))
                << "type " << p.type << " value " << p.value << " count " << p.count << " mask "
                << p.beatMask;
            ASSERT_TRUE(oracle::Beats(last, oracle::ReadingOf(p)));
        };
        if (hinted) {
            ++found;
            hintTypes.insert(hint.type);
            beaten.insert(last.type);
            checkLegal(hint);
            // When the next player is down to one card, a single may be hinted only if no card in
            // the hand ranks above it.
            if (nextHasOne && hint.type == CT_SINGLE) {
                for (int32_t id : hand) ASSERT_LE(CardOrder(id, 1), hint.value);
            }
            // The three-with-two enumeration: every answer legal, until it runs out.
            if (hint.type == CT_THREE_WITH_TWO) {
                PlayRecord next = hint;
                int32_t wild = 0, rc[RANK_COUNTERS] = {};
                rules.CountRanks(hand.data(), handSize, rc, RANK_COUNTERS, wild);
                for (int32_t step = 0; step < 200; ++step) {
                    // The play and both positions go in as the last answer and come out as the
                    // next one. The enumeration may give at most 199 further answers; one more at
                    // step 199 trips the assertion below.
                    if (!rules.SearchThreeWithTwo(hand.data(), handSize, rc, RANK_COUNTERS, 0, next,
                                                  s1, s2))
                        break;
                    checkLegal(next);
                    ASSERT_LT(step, 199) << "the enumeration does not end";
                }
            }
        } else {
            // No hint is right only if the oracle finds no play either. Three aces are left out of
            // that question, since Search does not offer them and they are tested below.
            ++notFound;
            Reading missed{};
            bool exists = oracle::SomePlayBeats(
                counts, last, [](const Reading& r) { return r.type == CT_THREE_ACES; }, &missed);
            ASSERT_FALSE(exists) << "missed type " << missed.type << " value " << missed.value
                                 << " count " << missed.count;
        }
        // Three aces are asked for apart: they beat whatever their mask holds.
        if (counts[RANK_ACE] == 3 && (last.type & CT_MASK_THREE_ACES) == last.type) {
            int32_t wild = 0, rc[RANK_COUNTERS] = {};
            rules.CountRanks(hand.data(), handSize, rc, RANK_COUNTERS, wild);
            // Starts as a copy of the play to beat, and the finder replaces it with the aces.
            PlayRecord aces = lastPlay;
            ASSERT_TRUE(rules.FindThreeAces(hand.data(), handSize, rc, RANK_COUNTERS, 0, aces, 3));
            checkLegal(aces);
        }
    }
    // Both outcomes must come up often, or one half of the checks above would hardly run.
    EXPECT_GT(found, 300);
    EXPECT_GT(notFound, 100);
    const std::set<int32_t> midGame{CT_SINGLE,   CT_PAIR,          CT_THREE_WITH_TWO,
                                    CT_STRAIGHT, CT_PAIR_STRAIGHT, CT_AIRPLANE_WITH_WINGS,
                                    CT_BOMB};
    EXPECT_EQ(hintTypes, midGame);
    // The types beaten are the same as the types hinted, plus 0 for the trials in which the hand
    // leads.
    std::set<int32_t> beatenTypes = midGame;
    beatenTypes.insert(0);
    EXPECT_EQ(beaten, beatenTypes);
}

}  // namespace

// Stock functions behind other addresses: the rules then read every card through the slots.
int32_t RankThroughSlot(int32_t id, int32_t options) {
    return StockCardRank(id, options);
}
int32_t RankOrderThroughSlot(int32_t rank, int32_t level, int32_t options) {
    return StockRankOrder(rank, level, options);
}

using playhash::Fold;
using playhash::FoldPlay;

// The hints, the three-with-two enumerations and the analyses of seeded hands: the same through
// the slots as through the stock functions read in place, and the same as they have always been
// (the hash was taken before the searches were made faster).
TEST(QsjpOracle, HintsAndAnalysesPinnedAndAlikeThroughReplacedCallbacks) {
    // Only the two rank functions are replaced, and they return what the stock ones do. A
    // difference in the answers can then come only from the way the cards are read.
    CardCallbacks slots = StockCardCallbacks();
    slots.rank = RankThroughSlot;
    slots.rankOrder = RankOrderThroughSlot;
    // Folds every answer for one hand into a single number, in a fixed order. Changing the order,
    // the step limit or the start value changes the pinned hash even when the rules answer as
    // before.
    auto answers = [](CQsjpTable& rules, const std::vector<int32_t>& hand, const PlayRecord& last,
                      bool nextHasOne) {
        const int32_t n = int32_t(hand.size());
        uint32_t h = 2166136261u;
        PlayRecord hint;
        int32_t s1 = 0, s2 = 0;
        h = Fold(h, hint::Search(rules, hand.data(), n, last, nextHasOne, hint, s1, s2));
        // A separate statement, because Search must have filled the record before it is folded.
        // The record is folded even when no hint is found, so what Search leaves in it then is
        // pinned too.
        h = FoldPlay(h, hint);
        if (hint.type == CT_THREE_WITH_TWO) {
            int32_t wild = 0, rc[RANK_COUNTERS] = {};
            rules.CountRanks(hand.data(), n, rc, RANK_COUNTERS, wild);
            for (int32_t step = 0; step < 50; ++step) {
                // The result is folded before the loop may stop, so the call that ends the
                // enumeration counts as well. Here 50 steps are just a limit, and reaching it is
                // no failure.
                const int32_t more =
                    rules.SearchThreeWithTwo(hand.data(), n, rc, RANK_COUNTERS, 0, hint, s1, s2);
                h = FoldPlay(Fold(h, more), hint);
                if (!more) break;
            }
        }
        PlayCandidates candidates;
        h = Fold(h, rules.FindPlaysEx(0, hand.data(), n, candidates, CT_MASK_SELECTION, n));
        for (int32_t i = 0; i < candidates.count; ++i) h = FoldPlay(h, candidates.plays[i]);
        return h;
    };
    std::mt19937 rng(57);
    uint32_t all = 0;
    for (int32_t trial = 0; trial < 600; ++trial) {
        const int32_t handSize = trial % 3 ? 16 : 1 + int32_t(rng() % 16);
        std::vector<int32_t> rest;
        std::vector<int32_t> hand = Deal(rng, handSize, &rest);
        // The rest is not rebuilt here, so the last play may share cards with the hand. That does
        // no harm, as it is passed on only as type, mask, value and count.
        if (trial % 4 == 1) hand = ClumpyHand(rng, handSize);
        Reading last{0, 0, 0, 0};
        if (trial % 5 != 0) last = RandomLastPlay(rng, rest);
        const PlayRecord lastPlay =
            cardtext::Play(last.type, last.beatMask, last.value, last.count);
        const bool nextHasOne = rng() % 4 == 0;
        // Both tables are built anew for each trial, and the stock one answers before the other
        // exists. The callbacks are installed outside any one table, as the call after the loop
        // shows, so this order should stay.
        CQsjpTable stock;
        const uint32_t inPlace = answers(stock, hand, lastPlay, nextHasOne);
        CQsjpTable replaced(-1, -1, 1, 3, 0, 0, 3, QSJP_DECK_SIZE, 1, QSJP_HAND_SIZE, 0, 16, 13, 0,
                            nullptr, 30, 4, 2, 3, 0, 1, slots);
        ASSERT_EQ(answers(replaced, hand, lastPlay, nextHasOne), inPlace) << "trial " << trial;
        all = Fold(all, int32_t(inPlace));
    }
    // Puts the stock functions back, so that tests running later do not read cards through the
    // slots.
    InstallCardCallbacks(StockCardCallbacks());
    EXPECT_EQ(all, 2161168657u);
}

namespace {

// The counts' summary that lets the hint searches skip finders: runs only from the 3 to the A,
// and wild cards lengthening straights and making any pair straight worth a try.
TEST(QsjpHandShape, GroupsAndRunsOfTheCounts) {
    struct Case {
        // The loop below reads one character per rank counter, so a string must be at least that
        // long. The 3 is at index 2 and the A at index 13.
        const char* ranks;  // a count per rank index from 0, '.' for none
        int32_t wild;
        int32_t most;
        bool triple;
        int32_t longestStraight, longestPairStraight, longestAirplane;
    };
    // In the second row the gap splits nine ranks into runs of 4 and 5, so the answer is 5. In the
    // row with counts up to 4, five neighbouring ranks hold three or more cards but the airplane
    // is 3 long: ranks with four do not extend it. With two wild cards a run of 4 becomes a
    // straight of 6, while pair straights are let through up to the limit of 12.
    const Case cases[] = {
        {"..11111.........", 0, 1, false, 5, 0, 0},  {"..1111.11111....", 0, 1, false, 5, 0, 0},
        {".1..........1111", 0, 1, false, 2, 0, 0},  // the 2 and the jokers join no run
        {"..2233344.......", 0, 4, true, 7, 7, 3},   {"..33.33.........", 0, 3, true, 2, 2, 2},
        {"..1111..........", 2, 1, false, 6, 12, 0}, {"................", 0, 0, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        int32_t counts[RANK_COUNTERS] = {};
        for (int32_t r = 0; r < RANK_COUNTERS; ++r)
            counts[r] = c.ranks[r] == '.' ? 0 : c.ranks[r] - '0';
        const QsjpHandShape shape(counts, c.wild);
        SCOPED_TRACE(c.ranks);
        EXPECT_EQ(shape.most, c.most);
        EXPECT_EQ(shape.triple, c.triple);
        // Asks for length 1, 2 and so on and stops at the first refusal, so a longer length
        // allowed after a gap would go unseen. The limit of 12 is the number of ranks from the 3
        // to the A, and 0 means that not even length 1 is possible.
        auto longest = [](auto may) {
            int32_t n = 0;
            while (n < 12 && may(n + 1)) ++n;
            return n;
        };
        EXPECT_EQ(longest([&](int32_t n) { return shape.MayStraight(n); }), c.longestStraight);
        EXPECT_EQ(longest([&](int32_t n) { return shape.MayPairStraight(n); }),
                  c.longestPairStraight);
        EXPECT_EQ(longest([&](int32_t n) { return shape.MayAirplane(n); }), c.longestAirplane);
    }
}

}  // namespace

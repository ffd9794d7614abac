// The table view's staged searches on the game's rules.
#include "game/qsjp_play_search.h"

#include <utility>

#include "rules/qsjp_hint.h"

namespace {

// The rules' options for one search: wild cards off unless asked for, as they were afterwards.
class WildCardsFor {
public:
    WildCardsFor(CQsjpTable& rules, int32_t wild) : m_rules(rules), m_saved(rules.m_tableOptions) {
        if (!wild) rules.m_tableOptions &= ~TABLE_OPT_WILD_CARDS;
    }
    ~WildCardsFor() { m_rules.m_tableOptions = m_saved; }

private:
    CQsjpTable& m_rules;
    int32_t m_saved;
};

// Where the three-with-two finder's walk stands after `last`: its extras as the finder leaves
// them (a pair's rank x 100, or the lower and the higher single rank). Only a three with two
// of the hand's own triple continues a walk; any other play starts one.
void ThreeWithTwoState(CQsjpTable& rules, const PlayRecord& last, int32_t& state1,
                       int32_t& state2) {
    state1 = state2 = 0;
    if (last.type != CT_THREE_WITH_TWO || last.count != 5) return;
    int32_t counts[RANK_COUNTERS] = {};
    for (int32_t i = 0; i < 5; ++i) {
        const int32_t rank = last.cards[i] >= 0 ? CardRank(last.cards[i]) : -1;
        if (rank <= 0 || rank >= RANK_COUNTERS) return;
        ++counts[rank];
    }
    const int32_t level = rules.GetLevelRank();
    int32_t low = -1, high = -1;
    for (int32_t r = 0; r < RANK_COUNTERS; ++r) {
        if (counts[r] == 2) {
            state1 = r * 100;
            return;
        }
        if (counts[r] != 1) continue;
        if (low < 0) {
            low = r;
        } else {
            high = r;
        }
    }
    if (low < 0 || high < 0) return;
    if (RankOrder(low, level) > RankOrder(high, level)) std::swap(low, high);
    state1 = low;
    state2 = high;
}

// The hand's rank counts, read once per search.
struct Counts {
    int32_t counts[RANK_COUNTERS] = {};
    int32_t wild = 0;
    Counts(CQsjpTable& t, const int32_t* hand, int32_t n) {
        t.CountRanks(hand, n, counts, RANK_COUNTERS, wild);
    }
};

// One search's setup: the hand's counts and what they allow, and the test of a stage. A finder
// that fails leaves `out` as it was, the play to beat, for the next stage.
struct Search : Counts {
    CQsjpTable& t;
    const int32_t* hand;
    int32_t n;
    const PlayRecord& last;
    PlayRecord& out;
    int32_t typeMask;
    bool nextHasOneCard;
    QsjpHandShape shape;

    Search(CQsjpTable& rules, const int32_t* h, int32_t count, const PlayRecord& l, PlayRecord& o,
           int32_t mask, bool nextOne)
        : Counts(rules, h, count),
          t(rules),
          hand(h),
          n(count),
          last(l),
          out(o),
          typeMask(mask),
          nextHasOneCard(nextOne),
          shape(counts, wild) {}
    // A stage of that kind runs for a kind of the mask against a play of that kind or none.
    bool Open(int32_t kind) const {
        return (typeMask & kind) && (last.type == 0 || last.type == kind);
    }
    // Bombs beat any play within the game's types; three aces lie outside them.
    bool BombsOpen() const { return (typeMask & CT_BOMB) && (last.type & ~CT_MASK_GAME_ALL) == 0; }
    bool Single() {
        if (!Open(CT_SINGLE)) return false;
        return nextHasOneCard ? t.FindHighestSingle(hand, n, out)
                              : t.FindSingle(hand, n, counts, RANK_COUNTERS, wild, out);
    }
    bool Pair() {
        return Open(CT_PAIR) && shape.MaySameRank(2) &&
               t.FindPair(hand, n, counts, RANK_COUNTERS, wild, out);
    }
    bool ThreeWithTwo() {
        if (!Open(CT_THREE_WITH_TWO) || !shape.triple) return false;
        int32_t s1 = 0, s2 = 0;
        ThreeWithTwoState(t, last, s1, s2);
        return t.SearchThreeWithTwo(hand, n, counts, RANK_COUNTERS, wild, out, s1, s2);
    }
    bool Straight(int32_t length) {
        return Open(CT_STRAIGHT) && shape.MayStraight(length) &&
               t.FindStraight(hand, n, counts, RANK_COUNTERS, wild, out, length);
    }
    bool PairStraight(int32_t pairs) {
        return Open(CT_PAIR_STRAIGHT) && shape.MayPairStraight(pairs) &&
               t.FindPairStraight(hand, n, counts, RANK_COUNTERS, wild, out, pairs);
    }
    bool AirplaneWithWings(int32_t triples) {
        return Open(CT_AIRPLANE_WITH_WINGS) && shape.MayAirplane(triples) &&
               t.SearchAirplaneWithWings(hand, n, counts, RANK_COUNTERS, wild, out, triples);
    }
    bool Bomb(int32_t size) {
        return shape.MaySameRank(size) &&
               t.FindBomb(hand, n, counts, RANK_COUNTERS, wild, out, size);
    }
    bool BombWithOne() {
        return shape.MaySameRank(4) &&
               t.FindBombWithOne(hand, n, counts, RANK_COUNTERS, wild, out, 5);
    }
};

}  // namespace

int32_t ViewFindPlayAbove(CQsjpTable& rules, const int32_t* hand, int32_t n, const PlayRecord& last,
                          PlayRecord& out, int32_t typeMask, int32_t wild, bool nextHasOneCard) {
    WildCardsFor options(rules, wild);
    out = last;
    Search s(rules, hand, n, last, out, typeMask, nextHasOneCard);
    if (s.Single() || s.Pair() || s.ThreeWithTwo()) return 1;
    for (int32_t length = 5; length <= 12; ++length)
        if (s.Straight(length)) return 1;
    for (int32_t pairs = 2; pairs <= 12; ++pairs)
        if (s.PairStraight(pairs)) return 1;
    for (int32_t triples = 2; triples <= 3; ++triples)
        if (s.AirplaneWithWings(triples)) return 1;
    if (!s.BombsOpen()) return 0;
    for (int32_t size = 4; size <= 8; ++size)
        if (s.Bomb(size)) return 1;
    return 0;
}

int32_t ViewFindPlayAboveLongest(CQsjpTable& rules, const int32_t* hand, int32_t n,
                                 const PlayRecord& last, PlayRecord& out, int32_t typeMask,
                                 int32_t wild, bool nextHasOneCard) {
    WildCardsFor options(rules, wild);
    out = last;
    Search s(rules, hand, n, last, out, typeMask, nextHasOneCard);
    if (s.Single() || s.Pair()) return 1;
    for (int32_t length = 12; length >= 5; --length)
        if (s.Straight(length)) return 1;
    for (int32_t pairs = 12; pairs >= 2; --pairs)
        if (s.PairStraight(pairs)) return 1;
    for (int32_t triples = 2; triples <= 12; ++triples)
        if (s.AirplaneWithWings(triples)) return 1;
    if (s.BombsOpen()) {
        if (n == 5) {
            if (s.BombWithOne()) return 1;
        } else {
            for (int32_t size = 8; size >= 4; --size)
                if (s.Bomb(size) || (n != 4 && s.BombWithOne())) return 1;
        }
    }
    return s.ThreeWithTwo() ? 1 : 0;
}

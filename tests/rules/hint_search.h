// The card table's hint search over the rules objects, in its order: a single (the highest when
// the next player holds one card), a pair, three with two, straights of 5 to 12, pair straights
// of 2 to 12 pairs, airplanes with wings of 2 and 3 triples, each only against its own type or
// a free lead, then bombs of 4 to 8 cards against any of the game's types.
#pragma once
#include <cstdint>

#include "rules/qsjp_table.h"

namespace hint {

// The caller keeps state1 and state2 between calls, as the card table does, and clears them
// before each new play to beat.
inline bool Search(CQsjpTable& rules, const int32_t* hand, int32_t n, const PlayRecord& last,
                   bool nextHasOneCard, PlayRecord& out, int32_t& state1, int32_t& state2) {
    int32_t counts[RANK_COUNTERS] = {};
    int32_t wild = 0;
    rules.CountRanks(hand, n, counts, RANK_COUNTERS, wild);
    out = last;
    int32_t type = last.type;
    bool free = type == 0;
    if (free || type == CT_SINGLE) {
        if (nextHasOneCard ? rules.FindHighestSingle(hand, n, out)
                           : rules.FindSingle(hand, n, counts, RANK_COUNTERS, wild, out))
            return true;
    }
    if ((free || type == CT_PAIR) && rules.FindPair(hand, n, counts, RANK_COUNTERS, wild, out))
        return true;
    if ((free || type == CT_THREE_WITH_TWO) &&
        rules.SearchThreeWithTwo(hand, n, counts, RANK_COUNTERS, wild, out, state1, state2))
        return true;
    if (free || type == CT_STRAIGHT) {
        for (int32_t length = 5; length <= 12; ++length)
            if (rules.FindStraight(hand, n, counts, RANK_COUNTERS, wild, out, length)) return true;
    }
    if (free || type == CT_PAIR_STRAIGHT) {
        for (int32_t pairs = 2; pairs <= 12; ++pairs)
            if (rules.FindPairStraight(hand, n, counts, RANK_COUNTERS, wild, out, pairs))
                return true;
    }
    if (free || type == CT_AIRPLANE_WITH_WINGS) {
        for (int32_t triples = 2; triples <= 3; ++triples)
            if (rules.SearchAirplaneWithWings(hand, n, counts, RANK_COUNTERS, wild, out, triples))
                return true;
    }
    if ((type & CT_MASK_GAME_ALL) == type) {
        for (int32_t size = 4; size <= 8; ++size)
            if (rules.FindBomb(hand, n, counts, RANK_COUNTERS, wild, out, size)) return true;
    }
    return false;
}

}  // namespace hint

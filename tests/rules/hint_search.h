// The card table's hint search (rules/qsjp_hint.h) in the form the oracle test and the benchmark
// call it: against a play the stages in their order, a free lead from the single.
#pragma once
#include "rules/qsjp_hint.h"

namespace hint {

// The caller keeps state1 and state2 between calls, as the card table does, and clears them
// before each new play to beat.
inline bool Search(CQsjpTable& rules, const int32_t* hand, int32_t n, const PlayRecord& last,
                   bool nextHasOneCard, PlayRecord& out, int32_t& state1, int32_t& state2) {
    return QsjpHintSearch(rules, hand, n, last, nextHasOneCard, 0, out, &state1, &state2);
}

}  // namespace hint

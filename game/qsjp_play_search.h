// The game's table view's searches for a play above another one in a hand: the stages the hint
// button, the auto-play and the completion of a selection run, on the game's rules. Both answer
// 1 with the play found in `out`, else 0 with `out` a copy of `last`:
//     PlayRecord hint;
//     if (ViewFindPlayAbove(rules, hand, n, roundPlay, hint, CT_MASK_SELECTION, 1, nextHasOne))
//         ... raise hint.cards ...
// Calling again with the answer as `last` gives the next play up, so a caller can walk every
// play of the hand above the round's. The three-with-two stage takes its place in that walk from
// the play it is asked to beat (the extra cards of a three with two of the hand's own triple),
// so the walk needs no state between calls.
#pragma once
#include <cstdint>

#include "rules/qsjp_table.h"

// Stage by stage: single (the highest when the next player holds one card), pair, three with
// two, straights of 5 to 12, pair straights of 2 to 12 pairs, airplanes with wings of 2 and 3
// triples, each only for a kind in typeMask and a play to beat of that kind or none; then bombs
// of 4 to 8 cards against any play within the game's types (so never against three aces).
// `wild` 0 switches the rules' wild cards off for the search.
int32_t ViewFindPlayAbove(CQsjpTable& rules, const int32_t* hand, int32_t n, const PlayRecord& last,
                          PlayRecord& out, int32_t typeMask, int32_t wild, bool nextHasOneCard);

// The longest first: single, pair, straights of 12 down to 5, pair straights of 12 down to 2,
// airplanes with wings, bombs (with one card when five are held), then three with two.
int32_t ViewFindPlayAboveLongest(CQsjpTable& rules, const int32_t* hand, int32_t n,
                                 const PlayRecord& last, PlayRecord& out, int32_t typeMask,
                                 int32_t wild, bool nextHasOneCard);

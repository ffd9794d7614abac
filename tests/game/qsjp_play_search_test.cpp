// The table view's play searches over seeded hands: every answer of a walk up from plays of each
// kind, by both stage orders and with or without the next player's last card, folded into one
// hash that is pinned, so that a faster search gives the same answers as it always has.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "game/qsjp_play_search.h"
#include "rules/qsjp_table.h"
#include "tests/rules/card_text.h"
#include "tests/rules/play_hash.h"

namespace {

using playhash::Fold;
using playhash::FoldPlay;

TEST(ViewPlaySearch, WalksUpFromEveryKindPinnedOverSeededHands) {
    using Finder = int32_t (*)(CQsjpTable&, const int32_t*, int32_t, const PlayRecord&, PlayRecord&,
                               int32_t, int32_t, bool);
    const Finder finders[] = {ViewFindPlayAbove, ViewFindPlayAboveLongest};
    const int32_t kinds[] = {CT_SINGLE,   CT_PAIR,          CT_THREE_WITH_TWO,
                             CT_STRAIGHT, CT_PAIR_STRAIGHT, CT_AIRPLANE_WITH_WINGS,
                             CT_BOMB};
    CQsjpTable rules;
    std::mt19937 rng(65);
    uint32_t all = 2166136261u;
    int32_t answers = 0;
    for (int32_t trial = 0; trial < 300; ++trial) {
        std::vector<int32_t> deck = cardtext::GameDeck();
        std::shuffle(deck.begin(), deck.end(), rng);
        if (trial % 3 == 0) std::sort(deck.begin(), deck.begin() + 16);  // runs and groups
        const int32_t n = trial % 4 == 3 ? 1 + int32_t(rng() % 16) : 16;
        const int32_t* hand = deck.data();
        const int32_t* other = deck.data() + 16;
        for (int32_t kind : kinds) {
            // A play of this kind from the other hand is the first to beat.
            PlayRecord start, lead;
            lead.Clear();
            if (!ViewFindPlayAbove(rules, other, 16, lead, start, kind, 1, false)) continue;
            for (Finder find : finders)
                for (bool nextHasOne : {false, true}) {
                    PlayRecord last = start, out;
                    for (int32_t step = 0; step < 40; ++step) {
                        const int32_t found =
                            find(rules, hand, n, last, out, CT_MASK_SELECTION, 1, nextHasOne);
                        all = FoldPlay(Fold(all, found), out);
                        if (!found) break;
                        ++answers;
                        last = out;
                    }
                }
        }
    }
    EXPECT_GT(answers, 3000);
    EXPECT_EQ(all, 96733943u);
}

}  // namespace

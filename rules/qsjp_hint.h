// The hint search over a hand, stage by stage as the card table runs it: a single (the highest
// when the next player holds one card), a pair, three with two, straights of 5 to 12, pair
// straights of 2 to 12 pairs, airplanes with wings of 2 and 3 triples, each only against its own
// type or a free lead, then bombs of 4 to 8 cards against any of the game's types, and on a free
// lead the bomb with one. Against a play the stages run in that order; on a free lead they start
// at the stage firstKind names and go round, so that players driven by it lead every kind.
#pragma once
#include <cstdint>

#include "rules/qsjp_table.h"

// The number of stages a free lead rotates through.
constexpr int32_t QSJP_HINT_KINDS = 8;

// What a search reads once from the hand's rank counts, so that it asks no finder that cannot
// succeed: the most cards of one rank, whether a rank holds exactly three, and which ranks from
// the 3 to the A hold a card, two cards and exactly three cards, for the runs of straights, pair
// straights and airplanes. With wild cards a run may have gaps, so pair straights are then always
// tried.
struct QsjpHandShape {
    QsjpHandShape(const int32_t* counts, int32_t wildCards) : wild(wildCards) {
        for (int32_t r = 0; r < RANK_COUNTERS; ++r) {
            const int32_t c = counts[r];
            most = c > most ? c : most;
            const uint32_t bit = 1u << r;
            any |= c >= 1 ? bit : 0;
            two |= c >= 2 ? bit : 0;
            three |= c == 3 ? bit : 0;
        }
        const uint32_t runs = ((1u << (RANK_ACE + 1)) - 1) & ~((1u << RANK_THREE) - 1);
        triple = three != 0;
        any &= runs;
        two &= runs;
        three &= runs;
    }
    bool MaySameRank(int32_t size) const { return most + wild >= size; }
    bool MayStraight(int32_t length) const { return HasRun(any, length - wild); }
    bool MayPairStraight(int32_t pairs) const { return wild > 0 || HasRun(two, pairs); }
    bool MayAirplane(int32_t triples) const { return HasRun(three, triples); }

    // Whether the ranks set in the mask hold a run of at least `length` consecutive ones.
    static bool HasRun(uint32_t mask, int32_t length) {
        for (int32_t i = 1; i < length && mask; ++i) mask &= mask >> 1;
        return mask != 0 || length <= 0;
    }

    int32_t wild;
    int32_t most = 0;
    bool triple = false;
    uint32_t any = 0, two = 0, three = 0;
};

// Searches the hand for a play above last (type 0: a free lead); true with the play in out, false
// with out a copy of last. The three-with-two stage enumerates through state1 and state2: the
// caller keeps them between calls for the next answer and clears them for a new play to beat;
// null pointers start from zero each time.
bool QsjpHintSearch(CQsjpTable& rules, const int32_t* hand, int32_t n, const PlayRecord& last,
                    bool nextHasOneCard, int32_t firstKind, PlayRecord& out,
                    int32_t* state1 = nullptr, int32_t* state2 = nullptr);

// The hint for the chair that has the turn on the table: above the table's last play, or a lead
// starting at firstKind. Type 0 when nothing beats the last play.
PlayRecord QsjpHintForChair(CQsjpTable& table, int32_t chair, int32_t firstKind);

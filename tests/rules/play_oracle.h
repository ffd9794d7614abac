// A plain oracle of the game's plays for the rules tests and benchmarks: it classifies a set of
// cards (as counts per rank) by the game's rule table, written straight from the rules and not
// from the finders, and enumerates every sub-multiset of a hand to say whether some play beats
// a given one.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "rules/cards.h"
#include "rules/play_record.h"

namespace oracle {

struct Reading {
    int32_t type, beatMask, value, count;
};

inline int32_t Order(int32_t rank) {
    return rank == 1 ? 20 : rank;
}

// Every reading of the cards with these counts (ranks 1..13). lastCards allows the types that
// exist only as a player's last cards.
inline void Classify(const int32_t* c, bool lastCards, std::vector<Reading>& out) {
    out.clear();
    int32_t total = 0, distinct = 0, lo = 0, hi = 0, most = 0;
    for (int32_t r = 1; r <= 13; ++r) {
        if (!c[r]) continue;
        total += c[r];
        ++distinct;
        if (!lo) lo = r;
        hi = r;
        if (c[r] > most) most = c[r];
    }
    if (total == 0) return;
    auto add = [&](int32_t type, int32_t mask, int32_t value) {
        out.push_back({type, mask, value, total});
    };
    if (total == 1) add(CT_SINGLE, CT_SINGLE, Order(lo));
    if (total == 2 && distinct == 1) add(CT_PAIR, CT_PAIR, Order(lo));
    if (lastCards && total == 3 && distinct == 1) add(CT_TRIPLE, CT_TRIPLE, Order(lo));
    if (lastCards && total == 4 && distinct == 2 && most == 3) {
        int32_t three = c[lo] == 3 ? lo : hi, one = c[lo] == 3 ? hi : lo;
        add(CT_THREE_WITH_ONE, CT_THREE_WITH_ONE, Order(three) * 10000 + Order(one));
    }
    if (total == 5) {
        for (int32_t r = 1; r <= 13; ++r) {
            if (c[r] == 3) add(CT_THREE_WITH_TWO, CT_THREE_WITH_TWO, Order(r) * 10000);
            if (c[r] == 4) {
                add(CT_THREE_WITH_TWO, CT_THREE_WITH_TWO, Order(r) * 10000);
                add(CT_BOMB, CT_MASK_GAME_ALL, Order(r));  // four and one
            }
        }
    }
    bool consecutive = distinct == hi - lo + 1 && lo >= 2;
    if (total >= 5 && most == 1 && consecutive) add(CT_STRAIGHT, CT_STRAIGHT, lo + 100);
    if (total >= 4 && total % 2 == 0 && consecutive && distinct * 2 == total && most == 2)
        add(CT_PAIR_STRAIGHT, CT_PAIR_STRAIGHT, distinct * 1000 + lo);
    for (int32_t t = 2; t <= 5; ++t) {
        bool full = total == 5 * t && t <= 3;
        bool shortLast = lastCards && total >= 3 * t && total < 5 * t;
        if (!full && !shortLast) continue;
        for (int32_t s = 2; s + t - 1 <= 13; ++s) {
            bool run = true;
            for (int32_t r = s; r < s + t && run; ++r) run = c[r] >= 3;
            if (run) add(CT_AIRPLANE_WITH_WINGS, CT_AIRPLANE_WITH_WINGS, s * 10000);
        }
    }
    if (total == 4 && distinct == 1) add(CT_BOMB, CT_MASK_GAME_ALL, Order(lo));
    if (c[13] == 3 && (total == 3 || total == 4)) add(CT_THREE_ACES, CT_MASK_THREE_ACES, 1);
}

// The game's comparison, written from the rule table.
inline bool Beats(const Reading& last, const Reading& play) {
    if (last.type == 0) return true;
    if ((play.beatMask & last.type) != last.type) return false;
    if (play.type != last.type) return true;
    bool sameCount = play.type == CT_STRAIGHT || play.type == CT_PAIR_STRAIGHT ||
                     play.type == CT_AIRPLANE_WITH_WINGS;
    if (sameCount && play.count != last.count) return false;
    return static_cast<uint32_t>(play.value) > static_cast<uint32_t>(last.value);
}

inline Reading ReadingOf(const PlayRecord& p) {
    return {p.type, p.beatMask, p.value, p.count};
}

// Counts per rank of card ids (ranks 1..15).
inline void CountIds(const int32_t* ids, int32_t n, int32_t* counts) {
    for (int32_t i = 0; i < RANK_COUNTERS; ++i) counts[i] = 0;
    for (int32_t i = 0; i < n; ++i)
        if (ids[i] >= 0) ++counts[StockCardRank(ids[i], 0)];
}

// Calls visit(counts, readings) for every non-empty sub-multiset of the hand (by rank) until it
// answers false; answers false when stopped.
inline bool ForEachSubset(
    const int32_t* hand, bool lastCards,
    const std::function<bool(const int32_t*, const std::vector<Reading>&)>& visit) {
    int32_t have[RANK_COUNTERS], pick[RANK_COUNTERS] = {};
    for (int32_t r = 0; r < RANK_COUNTERS; ++r) have[r] = hand[r];
    std::vector<Reading> readings;
    std::function<bool(int32_t)> walk = [&](int32_t rank) -> bool {
        if (rank > 13) {
            Classify(pick, lastCards, readings);
            return readings.empty() || visit(pick, readings);
        }
        for (int32_t k = 0; k <= have[rank]; ++k) {
            pick[rank] = k;
            if (!walk(rank + 1)) return false;
        }
        pick[rank] = 0;
        return true;
    };
    return walk(1);
}

// Whether some sub-multiset of the hand (counts per rank) has a reading, other than those
// `excluded` rejects, that beats last; the first one found goes to found.
inline bool SomePlayBeats(const int32_t* hand, const Reading& last,
                          const std::function<bool(const Reading&)>& excluded, Reading* found) {
    bool any = false;
    ForEachSubset(hand, false, [&](const int32_t*, const std::vector<Reading>& readings) {
        for (const Reading& r : readings) {
            if (excluded && excluded(r)) continue;
            if (Beats(last, r)) {
                any = true;
                if (found) *found = r;
                return false;
            }
        }
        return true;
    });
    return any;
}

}  // namespace oracle

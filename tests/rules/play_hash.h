// A running hash of search answers, for the tests that pin what the searches give.
#pragma once
#include <cstdint>

#include "rules/play_record.h"

namespace playhash {

inline uint32_t Fold(uint32_t h, int32_t word) {
    return (h ^ uint32_t(word)) * 16777619u;
}

// Folds a play's head and cards in.
inline uint32_t FoldPlay(uint32_t h, const PlayRecord& p) {
    h = Fold(Fold(Fold(Fold(h, p.type), p.beatMask), p.value), p.count);
    for (int32_t i = 0; i < p.count && i < PLAY_MAX_CARDS; ++i) h = Fold(h, p.cards[i]);
    return h;
}

}  // namespace playhash

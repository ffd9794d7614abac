// CardSlotRecord: where one card of the deck is — in the deck, in a chair's hand, or played.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int32_t CARD_STATE_IN_DECK = 0;
constexpr int32_t CARD_STATE_IN_HAND = 1;
constexpr int32_t CARD_STATE_PLAYED = 2;          // played in this round
constexpr int32_t CARD_STATE_PLAYED_EARLIER = 3;  // played in an earlier round

struct CardSlotRecord {
    int32_t id = -1;  // -1: none or hidden
    int32_t rank = 0;
    int32_t suit = 0;
    int32_t face = 0;
    int32_t state = CARD_STATE_IN_DECK;
    int32_t owner = -1;    // chair, -1 none
    int32_t position = 0;  // deck position at the deal, 0 once dealt, index in its play once played
    int32_t playCount = 0;  // cards of the play that took it

    static constexpr size_t kSize = 32;
    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.id), v(r.rank), v(r.suit), v(r.face), v(r.state), v(r.owner), v(r.position);
        v(r.playCount);
    }
};
static_assert(sizeof(CardSlotRecord) == 32);

// The stock card functions and the process-wide callback slots.
#include "rules/cards.h"

#include <algorithm>

// Plain words without a lock: rules objects are built on one thread. They start with the stock
// functions so that reading a card before any rules object exists is still defined.
constinit CardCallbacks card_slots::g_installed = {StockCardRank,   StockCardSuit,  StockCardFace,
                                                   StockCardPoints, StockCardOrder, StockRankOrder};
constinit bool card_slots::g_stockRank = true;
constinit bool card_slots::g_stockRankOrder = true;

namespace {
CardCallbacks& g_slots = card_slots::g_installed;
}  // namespace

int32_t StockCardRank(int32_t id, int32_t) {
    int32_t inPack = id % CARDS_PER_PACK;
    if (inPack == CARD_LOW_JOKER) return RANK_LOW_JOKER;
    if (inPack == CARD_HIGH_JOKER) return RANK_HIGH_JOKER;
    return inPack % 13 + 1;
}

int32_t StockCardSuit(int32_t id, int32_t) {
    int32_t inPack = id % CARDS_PER_PACK;
    return inPack < CARD_LOW_JOKER ? inPack / 13 : SUIT_JOKER;
}

int32_t StockCardFace(int32_t id, int32_t) {
    return id % CARDS_PER_PACK % 13 + 1;
}

int32_t StockCardPoints(int32_t id, int32_t options) {
    int32_t rank = CardRank(id, options);
    if (rank == 4) return 5;
    if (rank == 9 || rank == 12) return 10;
    return 0;
}

int32_t StockRankOrder(int32_t rank, int32_t levelRank, int32_t) {
    if (rank == RANK_LOW_JOKER) return 21;
    if (rank == RANK_HIGH_JOKER) return 22;
    if (rank == levelRank) return 20;
    return rank;
}

int32_t StockCardOrder(int32_t id, int32_t levelRank, int32_t options) {
    return StockRankOrder(StockCardRank(id, options), levelRank, options);
}

CardCallbacks StockCardCallbacks() {
    return {StockCardRank,   StockCardSuit,  StockCardFace,
            StockCardPoints, StockCardOrder, StockRankOrder};
}

void InstallCardCallbacks(const CardCallbacks& callbacks) {
    CardCallbacks stock = StockCardCallbacks();
    CardCallbacks next;
    next.rank = callbacks.rank ? callbacks.rank : stock.rank;
    next.suit = callbacks.suit ? callbacks.suit : stock.suit;
    next.face = callbacks.face ? callbacks.face : stock.face;
    next.points = callbacks.points ? callbacks.points : stock.points;
    next.order = callbacks.order ? callbacks.order : stock.order;
    next.rankOrder = callbacks.rankOrder ? callbacks.rankOrder : stock.rankOrder;
    // Every table installs its callbacks when it is made; the same ones again are not written,
    // so a table made while others play in other threads changes nothing they read.
    if (next.rank == g_slots.rank && next.suit == g_slots.suit && next.face == g_slots.face &&
        next.points == g_slots.points && next.order == g_slots.order &&
        next.rankOrder == g_slots.rankOrder)
        return;
    g_slots = next;
    card_slots::g_stockRank = g_slots.rank == stock.rank;
    card_slots::g_stockRankOrder = g_slots.rankOrder == stock.rankOrder;
}

CardCallbacks InstalledCardCallbacks() {
    return g_slots;
}

int32_t CardSuit(int32_t id, int32_t options) {
    return g_slots.suit(id, options);
}
int32_t CardFace(int32_t id, int32_t options) {
    return g_slots.face(id, options);
}

int32_t CountRanksOf(const int32_t* cards, int32_t n, int32_t* counts, int32_t options) {
    int32_t counted = 0;
    for (int32_t i = 0; i < n && cards[i] >= 0; ++i) {
        int32_t rank = CardRank(cards[i], options);
        if (rank >= 0 && rank < RANK_COUNTERS) ++counts[rank];
        ++counted;
    }
    return counted;
}

int32_t RankCountsOf(const int32_t* cards, int32_t n, int32_t* counts) {
    std::fill(counts, counts + RANK_COUNTERS, 0);
    int32_t counted = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (cards[i] < 0) continue;
        const int32_t rank = CardRank(cards[i]);
        if (rank <= 0 || rank >= RANK_COUNTERS) continue;
        ++counts[rank];
        ++counted;
    }
    return counted;
}

// Card ids, ranks, suits and orders, the card-type bits and masks, and the six process-wide card
// callbacks through which every rules object reads a card.
#pragma once
#include <cstdint>

// A card is a signed 32-bit id; -1 means no card. id % 54 is the card within one pack: 0..51 are
// four suits of thirteen (id % 13: 0 the 2, 1 the 3, ... 12 the A), 52 the lower and 53 the higher
// joker.
constexpr int32_t CARD_NONE = -1;
constexpr int32_t CARDS_PER_PACK = 54;
constexpr int32_t CARD_LOW_JOKER = 52;
constexpr int32_t CARD_HIGH_JOKER = 53;

// Ranks: 1 the 2, 2 the 3, ... 12 the K, 13 the A, 14 and 15 the jokers.
constexpr int32_t RANK_TWO = 1;
constexpr int32_t RANK_THREE = 2;
constexpr int32_t RANK_ACE = 13;
constexpr int32_t RANK_LOW_JOKER = 14;
constexpr int32_t RANK_HIGH_JOKER = 15;
// Counters per rank: index 0 stays 0, 1..15 are the ranks.
constexpr int32_t RANK_COUNTERS = 16;
constexpr int32_t SUIT_JOKER = 5;

// Card types, one bit per play.
constexpr int32_t CT_SINGLE = 0x1;
constexpr int32_t CT_PAIR = 0x2;
constexpr int32_t CT_TRIPLE = 0x4;
constexpr int32_t CT_THREE_WITH_ONE = 0x8;
constexpr int32_t CT_SPARE_16 = 0x10;  // member of masks only, never the type of a play
constexpr int32_t CT_THREE_WITH_TWO = 0x20;
constexpr int32_t CT_STRAIGHT = 0x40;
constexpr int32_t CT_PAIR_STRAIGHT = 0x100;
constexpr int32_t CT_AIRPLANE = 0x200;
constexpr int32_t CT_AIRPLANE_WITH_WINGS = 0x400;
constexpr int32_t CT_BOMB = 0x1000;
constexpr int32_t CT_STRAIGHT_FLUSH = 0x4000;
constexpr int32_t CT_LONG_BOMB = 0x8000;
constexpr int32_t CT_FOUR_JOKERS = 0x80000;
constexpr int32_t CT_THREE_ACES = 0x100000;
constexpr int32_t CT_AS_GIVEN = 0x10000000;

// Beat masks.
constexpr int32_t CT_MASK_BOMB = 0x1767;
constexpr int32_t CT_MASK_GAME_ALL = 0x177B;
constexpr int32_t CT_MASK_THREE_ACES = 0x10077F;
constexpr int32_t CT_MASK_JOKERS = 0x81767;
// What the card table analyses a selection of this game with (the game's types and the triple).
constexpr int32_t CT_MASK_SELECTION = 0x177F;

static_assert(CT_MASK_BOMB == (CT_SINGLE | CT_PAIR | CT_TRIPLE | CT_THREE_WITH_TWO | CT_STRAIGHT |
                               CT_PAIR_STRAIGHT | CT_AIRPLANE | CT_AIRPLANE_WITH_WINGS | CT_BOMB));
static_assert(CT_MASK_GAME_ALL ==
              (CT_SINGLE | CT_PAIR | CT_THREE_WITH_ONE | CT_SPARE_16 | CT_THREE_WITH_TWO |
               CT_STRAIGHT | CT_PAIR_STRAIGHT | CT_AIRPLANE | CT_AIRPLANE_WITH_WINGS | CT_BOMB));
static_assert(CT_MASK_JOKERS == (CT_MASK_BOMB | CT_FOUR_JOKERS));

// The six card callbacks.
using CardFunc = int32_t (*)(int32_t id, int32_t options);
using CardOrderFunc = int32_t (*)(int32_t id, int32_t levelRank, int32_t options);
using RankOrderFunc = int32_t (*)(int32_t rank, int32_t levelRank, int32_t options);

struct CardCallbacks {
    CardFunc rank;
    CardFunc suit;
    CardFunc face;
    CardFunc points;
    CardOrderFunc order;
    RankOrderFunc rankOrder;
};

int32_t StockCardRank(int32_t id, int32_t options);
int32_t StockCardSuit(int32_t id, int32_t options);
int32_t StockCardFace(int32_t id, int32_t options);
int32_t StockCardPoints(int32_t id, int32_t options);
int32_t StockCardOrder(int32_t id, int32_t levelRank, int32_t options);
int32_t StockRankOrder(int32_t rank, int32_t levelRank, int32_t options);

// The stock set, which every rules object of this program installs.
CardCallbacks StockCardCallbacks();

// Overwrites all six process-wide slots (every rules constructor does). A null entry keeps the
// stock function of its slot, so that no call ever goes through an empty slot.
void InstallCardCallbacks(const CardCallbacks& callbacks);
// What the slots hold now. They hold the stock functions before any rules object exists.
CardCallbacks InstalledCardCallbacks();

namespace card_slots {
// The installed slots, and whether the rank and rank-order slots hold the stock functions. The
// rules read cards through the inline forms below: with the stock functions in place they compute
// rank and order here, without a call per card; a replaced function is called as installed.
extern constinit CardCallbacks g_installed;
extern constinit bool g_stockRank;
extern constinit bool g_stockRankOrder;

// The stock rank of ids 0..255, the ids of up to four packs and more.
struct StockRankTable {
    int8_t rank[256];
    constexpr StockRankTable() : rank() {
        for (int32_t id = 0; id < 256; ++id) {
            const int32_t inPack = id % CARDS_PER_PACK;
            rank[id] = int8_t(inPack == CARD_LOW_JOKER    ? RANK_LOW_JOKER
                              : inPack == CARD_HIGH_JOKER ? RANK_HIGH_JOKER
                                                          : inPack % 13 + 1);
        }
    }
};
inline constexpr StockRankTable kStockRanks;
}  // namespace card_slots

// StockCardRank in place.
inline int32_t StockRankOf(int32_t id) {
    return uint32_t(id) < 256 ? card_slots::kStockRanks.rank[id] : StockCardRank(id, 0);
}

// The rules read cards only through these.
inline int32_t CardRank(int32_t id, int32_t options = 0) {
    if (card_slots::g_stockRank) return StockRankOf(id);
    return card_slots::g_installed.rank(id, options);
}
int32_t CardSuit(int32_t id, int32_t options = 0);
int32_t CardFace(int32_t id, int32_t options = 0);
inline int32_t RankOrder(int32_t rank, int32_t levelRank, int32_t options = 0) {
    if (!card_slots::g_stockRankOrder)
        return card_slots::g_installed.rankOrder(rank, levelRank, options);
    if (rank == RANK_LOW_JOKER) return 21;
    if (rank == RANK_HIGH_JOKER) return 22;
    return rank == levelRank ? 20 : rank;
}
inline int32_t CardOrder(int32_t id, int32_t levelRank, int32_t options = 0) {
    return RankOrder(CardRank(id, options), levelRank, options);
}

// Adds one to counts[CardRank(id)] for each card up to n cards or the first negative id; answers
// how many it counted. counts must hold RANK_COUNTERS entries.
int32_t CountRanksOf(const int32_t* cards, int32_t n, int32_t* counts, int32_t options = 0);
// The rank counts of the cards the n places hold, as the table searches count a hand: counts
// (RANK_COUNTERS entries) cleared first, a negative id an empty place passed over (not the end,
// unlike CountRanksOf), a rank outside 1..RANK_COUNTERS - 1 left out. Answers the cards counted.
int32_t RankCountsOf(const int32_t* cards, int32_t n, int32_t* counts);

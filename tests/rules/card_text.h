// Builds card ids from short texts for the rules tests: one character per card from
// "23456789TJQKA", 'X' and 'Y' for the jokers; repeated ranks take the next suit, then the next
// pack. In the game's deck the 2 is id 39 and the aces are ids 12, 25 and 38.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "rules/cards.h"
#include "rules/play_record.h"

namespace cardtext {

inline int32_t FaceIndex(char face) {
    constexpr std::string_view faces = "23456789TJQKA";
    size_t pos = faces.find(face);
    if (pos == std::string_view::npos) throw std::invalid_argument("bad card face");
    return static_cast<int32_t>(pos);
}

// Ids for a deck of several packs: the k-th card of a face is suit k % 4 of pack k / 4.
inline std::vector<int32_t> Generic(std::string_view text) {
    std::vector<int32_t> ids;
    int32_t seen[15] = {};
    for (char ch : text) {
        if (ch == ' ' || ch == '-') continue;
        if (ch == 'X' || ch == 'Y') {
            int32_t k = seen[ch == 'X' ? 13 : 14]++;
            ids.push_back(k * CARDS_PER_PACK + (ch == 'X' ? CARD_LOW_JOKER : CARD_HIGH_JOKER));
            continue;
        }
        int32_t face = FaceIndex(ch);
        int32_t k = seen[face]++;
        ids.push_back((k / 4) * CARDS_PER_PACK + (k % 4) * 13 + face);
    }
    return ids;
}

// Ids of the game's 48-card deck (no 0, 13, 26 and 51).
inline std::vector<int32_t> Game(std::string_view text) {
    std::vector<int32_t> ids;
    int32_t seen[13] = {};
    for (char ch : text) {
        if (ch == ' ' || ch == '-') continue;
        int32_t face = FaceIndex(ch);
        int32_t k = seen[face]++;
        int32_t id;
        if (face == 0) {
            if (k > 0) throw std::invalid_argument("the game has one 2");
            id = 39;
        } else if (face == 12) {
            if (k > 2) throw std::invalid_argument("the game has three aces");
            id = k * 13 + 12;
        } else {
            if (k > 3) throw std::invalid_argument("four of a face at most");
            id = k * 13 + face;
        }
        ids.push_back(id);
    }
    return ids;
}

// The 48 ids the game deals.
inline std::vector<int32_t> GameDeck() {
    std::vector<int32_t> deck;
    for (int32_t id = 0; id < 52; ++id)
        if (id != 0 && id != 13 && id != 26 && id != 51) deck.push_back(id);
    return deck;
}

// A play record head without cards.
inline PlayRecord Play(int32_t type, int32_t mask, int32_t value, int32_t count) {
    PlayRecord p;
    p.type = type;
    p.beatMask = mask;
    p.value = value;
    p.count = count;
    return p;
}

// Padded with -1 to 64 entries, as records hold them.
inline std::vector<int32_t> Padded(std::vector<int32_t> ids) {
    ids.resize(64, -1);
    return ids;
}

}  // namespace cardtext

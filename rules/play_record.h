// The records of one play: PlayRecord (a play or a candidate), PlayCandidates (what an analysis
// returns) and PlayCardsRecord (a play as it travels between the card table and the server),
// with their byte forms.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

constexpr int32_t PLAY_MAX_CARDS = 64;
constexpr int32_t PLAY_MAX_CANDIDATES = 5;

struct PlayRecord {
    int32_t type = 0;      // one CT_ bit; 0 when empty (nothing on the table)
    int32_t beatMask = 0;  // CT_ bits of the plays this one may follow
    int32_t value = 0;     // order value within the type
    int32_t count = 0;     // cards in the play
    int32_t cards[PLAY_MAX_CARDS];

    static constexpr size_t kSize = 272;
    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.type), v(r.beatMask), v(r.value), v(r.count), v(r.cards);
    }

    constexpr PlayRecord() { ClearCards(); }
    constexpr void ClearCards() {
        for (int32_t& card : cards) card = -1;
    }
    // Empty head and no cards.
    void Clear() {
        type = beatMask = value = count = 0;
        ClearCards();
    }
};
static_assert(sizeof(PlayRecord) == 272);
static_assert(offsetof(PlayRecord, cards) == 16);

struct PlayCandidates {
    PlayRecord plays[PLAY_MAX_CANDIDATES];
    int32_t count = 0;

    void Clear() {
        for (PlayRecord& play : plays) play.Clear();
        count = 0;
    }
};
static_assert(sizeof(PlayCandidates) == 1364);

struct PlayCardsRecord {
    int32_t userId = 0;
    int32_t roomId = 0;
    int32_t tableNo = 0;
    int32_t chair = 0;        // the chair that plays
    int32_t spare16 = 0;      // zero
    int32_t nextChair = 0;    // the chair the sender expects to play next
    int32_t spare24[6] = {};  // zero when sent by the card table
    PlayRecord play;
};
static_assert(sizeof(PlayCardsRecord) == 320);
static_assert(offsetof(PlayCardsRecord, play) == 48);

constexpr size_t PLAY_RECORD_BYTES = 272;
constexpr size_t PLAY_CARDS_RECORD_BYTES = 320;
constexpr size_t PLAY_CARDS_HEAD_BYTES = 64;  // the 48-byte head and the play's four head words

// 272 bytes, little-endian.
void WritePlayRecord(const PlayRecord& play, std::string& out);
// Reads 272 bytes; false (and play untouched) when fewer are given or the count lies outside
// 0..64.
bool ReadPlayRecord(std::string_view bytes, PlayRecord& play);

// The full 320-byte form (as inside other records).
void WritePlayCardsRecord(const PlayCardsRecord& record, std::string& out);
// The request form: the first 64 + 4 x count bytes. A count outside 0..64 is sent as no cards.
void WritePlayCardsRequest(const PlayCardsRecord& record, std::string& out);
// Reads either form: at least the 64 head bytes, a count in 0..64 and its cards; the cards after
// the count become -1. False (record untouched) on a short or malformed body.
bool ReadPlayCardsRecord(std::string_view bytes, PlayCardsRecord& record);

// A play that may be put on the table: 1..64 cards, none of them -1 and no id twice.
bool IsWellFormedPlay(const PlayRecord& play);

// The rank counts of the play's cards (RankCountsOf over its count, kept within 0..64).
void PlayRankCounts(const PlayRecord& play, int32_t* counts);
// The play takes each of its ranks whole: none or all of the hand's cards of the rank
// (handCounts as RankCountsOf counts the hand).
bool TakesRanksWhole(const PlayRecord& play, const int32_t* handCounts);
// The k chosen cards stand in for cards of their rank in the play: each chosen card that is not
// in it takes the place of the play's first card of that rank that is not chosen.
void PutChosenInPlay(PlayRecord& play, const int32_t* chosen, int32_t k);

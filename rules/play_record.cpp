// Byte forms of the play records, written and read field by field in little-endian.
#include "rules/play_record.h"

#include <algorithm>

#include "rules/cards.h"

namespace {

// Turns play records into bytes and back, and answers questions about the cards in a play. Writers
// append to the caller's string through PutInt, while readers check length and card count before
// they fetch words by fixed offset with GetInt. The write order and the read offsets describe the
// same layout, so a field changed on one side must change on the other.
void PutInt(std::string& out, int32_t value) {
    // Shifting is done on the unsigned value, so negative numbers keep their bit pattern: -1
    // becomes four FF bytes.
    uint32_t v = static_cast<uint32_t>(value);
    char bytes[4] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                     static_cast<char>((v >> 16) & 0xFF), static_cast<char>((v >> 24) & 0xFF)};
    out.append(bytes, 4);
}

// Does no bounds check; callers must first make sure that offset + 4 lies within bytes. The
// unsigned char cast stops bytes of 80 hex and above from being sign-extended into the higher
// bits.
int32_t GetInt(std::string_view bytes, size_t offset) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[offset + i]);
    return static_cast<int32_t>(v);
}

// Writes 16 words: six fields, six spare words and four words of the play, 64 bytes in all.
void PutHead(const PlayCardsRecord& record, std::string& out) {
    PutInt(out, record.userId);
    PutInt(out, record.roomId);
    PutInt(out, record.tableNo);
    PutInt(out, record.chair);
    PutInt(out, record.spare16);
    PutInt(out, record.nextChair);
    for (int32_t word : record.spare24) PutInt(out, word);
    PutInt(out, record.play.type);
    PutInt(out, record.play.beatMask);
    PutInt(out, record.play.value);
    PutInt(out, record.play.count);
}

// The cards a play holds, its count kept within the record.
int32_t CardsOf(const PlayRecord& play) {
    return std::clamp(play.count, 0, PLAY_MAX_CARDS);
}

}  // namespace

void WritePlayRecord(const PlayRecord& play, std::string& out) {
    PutInt(out, play.type);
    PutInt(out, play.beatMask);
    PutInt(out, play.value);
    PutInt(out, play.count);
    // Unused slots are written too, which keeps the size fixed: 16 + 64 x 4 = 272 bytes.
    for (int32_t card : play.cards) PutInt(out, card);
}

bool ReadPlayRecord(std::string_view bytes, PlayRecord& play) {
    if (bytes.size() < PLAY_RECORD_BYTES) return false;
    // The count is the fourth word. It is checked before anything is assigned, so a refused record
    // leaves play as it was.
    int32_t count = GetInt(bytes, 12);
    if (count < 0 || count > PLAY_MAX_CARDS) return false;
    play.type = GetInt(bytes, 0);
    play.beatMask = GetInt(bytes, 4);
    play.value = GetInt(bytes, 8);
    play.count = count;
    for (int32_t i = 0; i < PLAY_MAX_CARDS; ++i) play.cards[i] = GetInt(bytes, 16 + 4 * i);
    return true;
}

void WritePlayCardsRecord(const PlayCardsRecord& record, std::string& out) {
    PutHead(record, out);
    for (int32_t card : record.play.cards) PutInt(out, card);
}

void WritePlayCardsRequest(const PlayCardsRecord& record, std::string& out) {
    // The count is corrected on a copy, leaving the caller's record alone and keeping the loop
    // below inside the card array. Three cards give 64 + 12 = 76 bytes.
    PlayCardsRecord copy = record;
    if (copy.play.count < 0 || copy.play.count > PLAY_MAX_CARDS) copy.play.count = 0;
    PutHead(copy, out);
    for (int32_t i = 0; i < copy.play.count; ++i) PutInt(out, copy.play.cards[i]);
}

bool ReadPlayCardsRecord(std::string_view bytes, PlayCardsRecord& record) {
    if (bytes.size() < PLAY_CARDS_HEAD_BYTES) return false;
    int32_t count = GetInt(bytes, 60);
    if (count < 0 || count > PLAY_MAX_CARDS) return false;
    // Comes after the range check, so the cast cannot turn a negative count into a huge size.
    if (bytes.size() < PLAY_CARDS_HEAD_BYTES + 4 * static_cast<size_t>(count)) return false;
    // A fresh record starts with all cards at -1, and the loop fills just the first count of them.
    // Assigning it at the end keeps record unchanged on failure.
    PlayCardsRecord read;
    read.userId = GetInt(bytes, 0);
    read.roomId = GetInt(bytes, 4);
    read.tableNo = GetInt(bytes, 8);
    read.chair = GetInt(bytes, 12);
    read.spare16 = GetInt(bytes, 16);
    read.nextChair = GetInt(bytes, 20);
    for (int i = 0; i < 6; ++i) read.spare24[i] = GetInt(bytes, 24 + 4 * i);
    read.play.type = GetInt(bytes, 48);
    read.play.beatMask = GetInt(bytes, 52);
    read.play.value = GetInt(bytes, 56);
    read.play.count = count;
    for (int32_t i = 0; i < count; ++i) read.play.cards[i] = GetInt(bytes, 64 + 4 * i);
    record = read;
    return true;
}

bool IsWellFormedPlay(const PlayRecord& play) {
    if (play.count < 1 || play.count > PLAY_MAX_CARDS) return false;
    for (int32_t i = 0; i < play.count; ++i) {
        if (play.cards[i] < 0) return false;
        // Compares each card with those before it, which finds a repeat without extra storage;
        // slots past the count are ignored.
        for (int32_t j = 0; j < i; ++j)
            if (play.cards[j] == play.cards[i]) return false;
    }
    return true;
}

void PlayRankCounts(const PlayRecord& play, int32_t* counts) {
    RankCountsOf(play.cards, CardsOf(play), counts);
}

bool TakesRanksWhole(const PlayRecord& play, const int32_t* handCounts) {
    int32_t counts[RANK_COUNTERS];
    PlayRankCounts(play, counts);
    // Ranks absent from the play are skipped. If the hand has three cards of a rank and the play
    // takes two, the result is false.
    for (int32_t r = 0; r < RANK_COUNTERS; ++r)
        if (counts[r] != 0 && counts[r] != handCounts[r]) return false;
    return true;
}

void PutChosenInPlay(PlayRecord& play, const int32_t* chosen, int32_t k) {
    const int32_t count = CardsOf(play);
    int32_t* cards = play.cards;
    auto isChosen = [&](int32_t id) { return std::find(chosen, chosen + k, id) != chosen + k; };
    for (int32_t i = 0; i < k; ++i) {
        // A chosen card already in the play needs no swap, and this also prevents placing it
        // twice.
        if (std::find(cards, cards + count, chosen[i]) != cards + count) continue;
        for (int32_t j = 0; j < count; ++j)
            if (!isChosen(cards[j]) && CardRank(cards[j]) == CardRank(chosen[i])) {
                cards[j] = chosen[i];
                break;
            }
    }
}

// A play as it arrives from a peer: the play-cards body read from the bytes, then checked and
// analysed by the game's rules, compared, and its cards used as a hand for every finder and
// hint search with sizes and enumeration words taken from the bytes.
#include <cstdint>
#include <cstring>
#include <string_view>

#include "rules/play_record.h"
#include "rules/qsjp_table.h"

namespace {

// Every card belongs to the chair that plays, so the check reaches the analysis.
class OwnAllCards : public CQsjpTable {
public:
    // One slot serves every lookup: each call overwrites m_slot and returns its address, so a
    // pointer from an earlier call then describes the latest card. It never returns null, so no id
    // counts as missing.
    CardSlotRecord* FindCardSlot(int32_t card) override {
        m_slot.id = card;
        m_slot.owner = m_owner;
        m_slot.state = CARD_STATE_IN_HAND;
        return &m_slot;
    }
    int32_t m_owner = 0;
    CardSlotRecord m_slot;
};

// Builds a little-endian word in which bytes past the end count as zero, so a short input needs no
// check: bytes 01 02 read at 0 give 0x0201, or 513.
int32_t Word(const uint8_t* data, size_t size, size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v |= uint32_t(at + i < size ? data[at + i] : 0) << (8 * i);
    return int32_t(v);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    PlayCardsRecord record;
    if (!ReadPlayCardsRecord(bytes, record)) return 0;

    OwnAllCards rules;
    rules.SetPlayingState();
    rules.BeginPlay();
    // FindCardSlot stamps m_owner on each card, so it must be set before OnPlayCards; giving the
    // turn to the same chair keeps owner and turn in agreement.
    rules.m_owner = record.chair;
    rules.SwitchCurrentChair(record.chair);
    rules.OnPlayCards(record);

    const PlayRecord& play = record.play;
    const int32_t n = play.count;
    const int32_t cardsLeft = record.spare24[0];
    PlayCandidates candidates;
    rules.FindPlaysEx(0, play.cards, n, candidates, play.type | CT_MASK_SELECTION, cardsLeft);
    rules.AnalyseThreeAces(play.cards, n, rules.CountValidCards(play.cards, n), candidates);
    // Copied before SelectCandidateBeating gets the list, so SelectBestCandidate starts from the
    // same candidates whatever that call does to its argument.
    PlayCandidates copy = candidates;
    rules.SelectCandidateBeating(play, candidates);
    rules.SelectBestCandidate(copy);
    rules.CanBeat(play, copy.plays[0]);

    int32_t counts[RANK_COUNTERS] = {};
    int32_t wild = 0;
    rules.CountRanks(play.cards, n, counts, RANK_COUNTERS, wild);
    const int32_t size1 = record.spare24[1], size2 = record.spare24[2];
    int32_t state1 = record.spare24[3], state2 = record.spare24[4];
    // The finders share this record without a reset between calls, so whatever one leaves in it is
    // where the next starts; changing their order changes the searches.
    PlayRecord last = play;
    rules.FindSingle(play.cards, n, counts, RANK_COUNTERS, wild, last);
    rules.FindHighestSingle(play.cards, n, last);
    rules.FindPair(play.cards, n, counts, RANK_COUNTERS, wild, last);
    rules.SearchThreeWithTwo(play.cards, n, counts, RANK_COUNTERS, wild, last, state1, state2);
    rules.FindStraight(play.cards, n, counts, RANK_COUNTERS, wild, last, size1);
    rules.FindPairStraight(play.cards, n, counts, RANK_COUNTERS, wild, last, size2);
    rules.SearchAirplaneWithWings(play.cards, n, counts, RANK_COUNTERS, wild, last, size1);
    rules.FindAirplaneWithWingsEx(play.cards, n, counts, RANK_COUNTERS, wild, last, size2);
    rules.FindAirplaneLast(play.cards, n, counts, RANK_COUNTERS, wild, last, size1);
    rules.FindBomb(play.cards, n, counts, RANK_COUNTERS, wild, last, size1);
    rules.FindBombWithOne(play.cards, n, counts, RANK_COUNTERS, wild, last, size2);
    rules.FindThreeAces(play.cards, n, counts, RANK_COUNTERS, wild, last, size1);
    rules.FindThreeWithOne(play.cards, n, counts, RANK_COUNTERS, wild, last);

    // The generic engine of four packs on the same cards.
    CCardGameTable generic = CCardGameTable::MakeGeneric();
    PlayCandidates all;
    // The word comes from the same first four bytes the record was read from; the OR keeps the
    // CT_MASK_JOKERS bits set whatever they hold.
    generic.FindPlays(0, play.cards, n, all, Word(data, size, 0) | CT_MASK_JOKERS);
    int32_t gc[RANK_COUNTERS] = {};
    generic.CountRanks(play.cards, n, gc, RANK_COUNTERS, wild);
    // A fresh copy of the play, so nothing left in last reaches these searches.
    PlayRecord g = play;
    generic.FindStraightFlush(play.cards, n, gc, RANK_COUNTERS, wild, g, size1);
    generic.FindAirplane(play.cards, n, gc, RANK_COUNTERS, wild, g, size2);
    generic.FindAirplaneWithWings(play.cards, n, gc, RANK_COUNTERS, wild, g, size1);
    generic.FindLongBomb(play.cards, n, gc, RANK_COUNTERS, wild, g, size2);
    generic.FindFourJokers(play.cards, n, gc, RANK_COUNTERS, wild, g);
    int32_t out[8];
    // Filling each byte with 0xFF makes all eight entries -1.
    std::memset(out, 0xFF, sizeof(out));
    int32_t hand[PLAY_MAX_CARDS];
    std::memcpy(hand, play.cards, sizeof(hand));
    // The mask keeps this argument within 0 to 15 even for a negative size1 (-1 becomes 15), while
    // size2 and the last word go in as read.
    generic.TakeCardsOfRank(out, 8, hand, n, size1 & 15, size2, record.spare24[5]);
    return 0;
}

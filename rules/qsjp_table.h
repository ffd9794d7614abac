// CQsjpTable: the game's own rules on the card rules engine — the game's card types (three with
// one and the triple only as last cards, three with two with any extras, straights of any length,
// the bomb with one card, three aces, airplanes with wings and their short last forms), the
// analysis of a selection, the choice against the last play, and the hint searches.
#pragma once
#include <cstdint>

#include "rules/card_game_table.h"

// The game deals ids 0..51 without these four: three of the 2s and one ace.
constexpr int32_t QSJP_DECK_SIZE = 52;
constexpr int32_t QSJP_HAND_SIZE = 16;
constexpr int32_t QSJP_LEVEL_RANK = 1;
constexpr int32_t QSJP_LEFT_OUT_CARDS[4] = {0, 13, 26, 51};

class CQsjpTable : public CCardGameTable {
public:
    // The game's parameters: 3 chairs, one pack of 52 ids, hands of 16, bids 3/0/1.
    CQsjpTable();
    CQsjpTable(int32_t roomId, int32_t scoreFactor, int32_t levelUnit, int32_t chairCount,
               int32_t tableOptions, int32_t spareWord6, int32_t spareWord7, int32_t deckSize,
               int32_t deckCount, int32_t handSize, int32_t spareWord11, int32_t spareWord12,
               int32_t spareWord13, int32_t spareWord14, const void* rulesBlock,
               int32_t spareWord16, int32_t spareWord17, int32_t spareWord18, int32_t maxBid,
               int32_t minBid, int32_t defaultBid,
               const CardCallbacks& callbacks = StockCardCallbacks());

    // The level rank: 1 (the 2 orders above the A) unless the game's state says otherwise.
    void SetLevelRank(int32_t rank) override { m_levelRank = rank; }
    int32_t GetLevelRank() override { return m_levelRank; }

    // The game's comparison: the engine's, and a straight, pair straight or airplane follows
    // only one with as many cards.
    bool CanBeat(const PlayRecord& last, const PlayRecord& play) override;

    // Replaced analysis operations.
    int32_t AnalyseBomb(const int32_t* cards, int32_t n, int32_t validCount,
                        PlayCandidates& candidates) override;
    int32_t FindBomb(const int32_t* hand, int32_t n, const int32_t* counts, int32_t countsLen,
                     int32_t wild, PlayRecord& play, int32_t size) override;
    int32_t AnalyseStraight(const int32_t* cards, int32_t n, int32_t validCount,
                            PlayCandidates& candidates) override;
    int32_t FindStraight(const int32_t* hand, int32_t n, const int32_t* counts, int32_t countsLen,
                         int32_t wild, PlayRecord& play, int32_t length) override;
    int32_t FindPairStraight(const int32_t* hand, int32_t n, const int32_t* counts,
                             int32_t countsLen, int32_t wild, PlayRecord& play,
                             int32_t pairs) override;
    int32_t SelectCandidateBeating(const PlayRecord& last, PlayCandidates& candidates) override;

    // The game's own operations.
    virtual int32_t DealNextCardOfRank(int32_t, int32_t) { return 0; }
    virtual int32_t AnalyseThreeWithOne(const int32_t* cards, int32_t n, int32_t validCount,
                                        PlayCandidates& candidates, int32_t cardsLeft);
    virtual int32_t FindThreeWithOne(const int32_t* hand, int32_t n, const int32_t* counts,
                                     int32_t countsLen, int32_t wild, PlayRecord& play);
    virtual int32_t AnalyseTripleLast(const int32_t* cards, int32_t n, int32_t validCount,
                                      PlayCandidates& candidates, int32_t cardsLeft);
    virtual int32_t FindTripleLast(const int32_t* hand, int32_t n, const int32_t* counts,
                                   int32_t countsLen, int32_t wild, PlayRecord& play);
    virtual int32_t FindFourWithOne(const int32_t* hand, int32_t n, const int32_t* counts,
                                    int32_t countsLen, int32_t wild, PlayRecord& play,
                                    int32_t size);
    virtual int32_t FindBombWithOne(const int32_t* hand, int32_t n, const int32_t* counts,
                                    int32_t countsLen, int32_t wild, PlayRecord& play,
                                    int32_t size);
    // The analysis of a selection; cardsLeft is what the player holds before the play.
    virtual int32_t FindPlaysEx(int32_t chair, const int32_t* cards, int32_t n,
                                PlayCandidates& candidates, int32_t typeMask, int32_t cardsLeft);
    virtual int32_t AnalyseThreeAces(const int32_t* cards, int32_t n, int32_t validCount,
                                     PlayCandidates& candidates);
    virtual int32_t FindThreeAces(const int32_t* hand, int32_t n, const int32_t* counts,
                                  int32_t countsLen, int32_t wild, PlayRecord& play, int32_t size);
    virtual int32_t CheckDeck() { return 1; }
    virtual int32_t AnalyseThreeWithTwoEx(const int32_t* cards, int32_t n, int32_t validCount,
                                          PlayCandidates& candidates);
    // One three-with-two answer per call, enumerating through state1 and state2 (see the .cpp).
    virtual int32_t SearchThreeWithTwo(const int32_t* hand, int32_t n, const int32_t* counts,
                                       int32_t countsLen, int32_t ignored, PlayRecord& play,
                                       int32_t& state1, int32_t& state2);
    virtual int32_t FindThreeWithTwoEx(const int32_t* hand, int32_t n, const int32_t* counts,
                                       int32_t countsLen, int32_t wild, PlayRecord& play);
    virtual int32_t AnalyseAirplaneWithWingsEx(const int32_t* cards, int32_t n, int32_t validCount,
                                               PlayCandidates& candidates);
    virtual int32_t FindAirplaneWithWingsEx(const int32_t* hand, int32_t n, const int32_t* counts,
                                            int32_t countsLen, int32_t wild, PlayRecord& play,
                                            int32_t triples);
    virtual int32_t SearchAirplaneWithWings(const int32_t* hand, int32_t n, const int32_t* counts,
                                            int32_t countsLen, int32_t ignored, PlayRecord& play,
                                            int32_t triples);
    virtual int32_t AnalyseAirplaneLast(const int32_t* cards, int32_t n, int32_t validCount,
                                        PlayCandidates& candidates, int32_t cardsLeft);
    virtual int32_t FindAirplaneLast(const int32_t* hand, int32_t n, const int32_t* counts,
                                     int32_t countsLen, int32_t wild, PlayRecord& play,
                                     int32_t cardsLeft);

    // Single-card operations (the rule when the next player holds one card).
    bool IsNextOnLastCard(int32_t chair);
    bool IsHighestCard(int32_t card, const int32_t* cards, int32_t n);
    int32_t FindHighestSingle(const int32_t* hand, int32_t n, PlayRecord& play);
    // Sorts by descending order x 1000 + id and answers the first (highest) card.
    int32_t SortByOrder(int32_t* cards, int32_t n);
    int32_t GetTopCardAbove(int32_t chair, int32_t card, int32_t& out);

    int32_t m_levelRank = QSJP_LEVEL_RANK;

private:
    int32_t FindFourAndOne(const int32_t* hand, int32_t n, const int32_t* counts, int32_t countsLen,
                           int32_t wild, PlayRecord& play, int32_t size, bool bombForm);
    // Takes every card of the ranks marked in take (in rank order, at most maxOtherRanks of the
    // ranks not in the run) after the run's ranks; answers the cards taken.
    int32_t TakeRunAndWings(const int32_t* hand, int32_t n, const int32_t* counts, PlayRecord& play,
                            int32_t runStart, int32_t runLength, int32_t maxOtherRanks);
};

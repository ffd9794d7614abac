// CCardGameTable: the rules engine of shedding card games on the table base — rank counting,
// the analysis of selected cards into candidate plays, the finders that search a hand for the
// lowest play of a type above a given play, comparison, candidate selection, the play check of
// a play request, bidding and the per-chair rank counters.
#pragma once
#include <cstdint>

#include "rules/card_slot_record.h"
#include "rules/cards.h"
#include "rules/game_table.h"
#include "rules/play_record.h"

// Option bits of the card rules (in the table base's option word).
constexpr int32_t TABLE_OPT_WILD_CARDS = 0x1;
constexpr int32_t TABLE_OPT_BID_ROUND = 0x100000;
constexpr int32_t TABLE_OPT_LOW_BID_WINS = 0x200000;

constexpr int32_t BID_RECORDS = 32;

struct BidRecord {
    int32_t chair = 0;
    int32_t pass = 0;
    int32_t bid = 0;
    int32_t spare[4] = {};
};
static_assert(sizeof(BidRecord) == 28);

// The body of a bid request: chair in word 3, pass flag in word 4, bid value in word 5.
struct BidRequest {
    int32_t words[6] = {};
    int32_t Chair() const { return words[3]; }
    int32_t Pass() const { return words[4]; }
    int32_t Value() const { return words[5]; }
};

// The body of a pass request: the chair is word 2.
struct PassRequest {
    int32_t words[3] = {};
    int32_t Chair() const { return words[2]; }
};

class CCardGameTable : public CGameTable {
public:
    CCardGameTable(int32_t roomId, int32_t scoreFactor, int32_t levelUnit, int32_t chairCount,
                   int32_t tableOptions, int32_t spareWord6, int32_t spareWord7, int32_t deckSize,
                   int32_t deckCount, int32_t handSize, int32_t spareWord11, int32_t spareWord12,
                   int32_t spareWord13, int32_t spareWord14, const void* rulesBlock,
                   int32_t spareWord16, int32_t spareWord17, int32_t spareWord18, int32_t maxBid,
                   int32_t minBid, int32_t defaultBid,
                   const CardCallbacks& callbacks = StockCardCallbacks());
    ~CCardGameTable() override;

    // The card table's generic object: four packs, eight chairs.
    static CCardGameTable MakeGeneric();
    CCardGameTable(CCardGameTable&&) = delete;

    // Table base operations this class replaces.
    void ResetTable(int32_t full) override;
    int32_t GetTableInfoSize() override { return 1096; }
    int32_t FillGameState(uint8_t* out, int32_t size, int32_t chair, int32_t lookerFlag) override;
    int32_t FillGameStart(uint8_t* out, int32_t size, int32_t chair, int32_t status) override;
    int32_t GetGameResultSize() override { return 456; }
    int32_t ChooseFirstPlayer() override;
    int32_t ChooseNextFirstPlayer(intptr_t, int32_t) override { return m_bankerChair; }
    int32_t SetPlayingState() override { return AddStateFlags(0x101); }
    int32_t RefreshState() override;

    // Game flow hooks.
    virtual int32_t IsGameMessageCode(int32_t code);
    virtual void FillCommonStart(uint8_t*, int32_t) {}
    virtual int32_t DealNextCard(int32_t) { return 0; }
    virtual int32_t TransferCard(int32_t, int32_t, int32_t) { return 1; }
    virtual void CardHookA() {}
    virtual int32_t CardHookB() { return 0; }
    virtual int32_t SetCardState(int32_t, int32_t, int32_t) { return 0; }
    virtual void RetireChairPlayedCards(int32_t) {}
    virtual void RetireAllPlayedCards() {}
    virtual int32_t GetTopCardOf(int32_t) { return 0; }
    virtual CardSlotRecord* FindCardSlot(int32_t) { return nullptr; }
    // Writes the chair's cards into out (handSize entries) and answers how many.
    virtual int32_t GetChairCards(int32_t, int32_t*) { return 0; }
    virtual int32_t AreCardsInHand(int32_t chair, const int32_t* cards, int32_t n);
    virtual int32_t CanPass(const PassRequest& request);
    virtual int32_t OnPlayCards(const PlayCardsRecord& record);
    virtual int32_t ApplyPlay(const PlayCardsRecord& record);
    virtual int32_t OnSeatTimer(int32_t) { return 0; }
    virtual void CardHookC() {}
    virtual void CardHookD() {}
    virtual void ResumePlay() { SetState(0x101); }
    virtual int32_t NextTurnAfterPlay(int32_t*) { return 1; }
    virtual int32_t NextTurnAfterPass(int32_t*) { return 1; }
    virtual void SetLevelRank(int32_t) {}
    virtual int32_t GetLevelRank() { return 0; }
    virtual int32_t CountValidCards(const int32_t* cards, int32_t n);
    virtual int32_t GetHandCount(int32_t chair);
    virtual int32_t GetSecondPrevChair(int32_t chair) { return PrevChair(PrevChair(chair)); }
    virtual int32_t OnBid(const BidRequest& bid, int32_t& done);
    virtual int32_t BeginPlay();
    virtual int32_t OnPlayBegun() { return 1; }

    // Counting and rank searches.
    virtual int32_t CountRanks(const int32_t* cards, int32_t n, int32_t* counts, int32_t countsLen,
                               int32_t& wild);
    virtual int32_t IsWildCard(int32_t) { return 0; }
    virtual int32_t IsChairCounted(int32_t) { return 0; }
    virtual int32_t SumCountsExcept(const int32_t* values, int32_t n, int32_t except);
    virtual int32_t FindTopRankWithCount(const int32_t* counts, int32_t n, int32_t need,
                                         int32_t wild);
    virtual int32_t FindLowestRankAbove(const int32_t* counts, int32_t n, int32_t need,
                                        int32_t wild, int32_t minValue);
    virtual int32_t FindRankPairAbove(const int32_t* counts, int32_t n, int32_t need1,
                                      int32_t need2, int32_t wild, int32_t minValue, int32_t& rank1,
                                      int32_t& rank2);
    virtual int32_t TakeTopRank(int32_t* counts, int32_t n, int32_t need, int32_t& wild);

    // Analysis, comparison and choice.
    virtual int32_t FindPlays(int32_t chair, const int32_t* cards, int32_t n,
                              PlayCandidates& candidates, int32_t typeMask);
    virtual bool CanBeat(const PlayRecord& last, const PlayRecord& play);
    virtual int32_t SelectBestCandidate(PlayCandidates& candidates);
    virtual int32_t SelectCandidateBeating(const PlayRecord& last, PlayCandidates& candidates);
    virtual int32_t FindLowestRankAboveValue(const int32_t* counts, int32_t n, int32_t minValue);
    // Moves up to n cards of the rank (and suit, unless -1) from the hand into out from its
    // first -1 on, never past outCap; answers how many it moved.
    virtual int32_t TakeCardsOfRank(int32_t* out, int32_t outCap, int32_t* hand, int32_t handCount,
                                    int32_t rank, int32_t n, int32_t suit);

    // Analysers (cards, n, validCount, candidates) and finders (hand, n, counts, countsLen,
    // wild, play[, size]) in pairs. A finder answers nonzero and fills play with the lowest play
    // of its type above play; on failure play is left as it was.
    virtual int32_t AnalyseSingle(const int32_t* cards, int32_t n, int32_t validCount,
                                  PlayCandidates& candidates);
    virtual int32_t FindSingle(const int32_t* hand, int32_t n, const int32_t* counts,
                               int32_t countsLen, int32_t wild, PlayRecord& play);
    virtual int32_t AnalysePair(const int32_t* cards, int32_t n, int32_t validCount,
                                PlayCandidates& candidates);
    virtual int32_t FindPair(const int32_t* hand, int32_t n, const int32_t* counts,
                             int32_t countsLen, int32_t wild, PlayRecord& play);
    virtual int32_t AnalyseTriple(const int32_t* cards, int32_t n, int32_t validCount,
                                  PlayCandidates& candidates);
    virtual int32_t FindTriple(const int32_t* hand, int32_t n, const int32_t* counts,
                               int32_t countsLen, int32_t wild, PlayRecord& play);
    virtual int32_t AnalyseBomb(const int32_t* cards, int32_t n, int32_t validCount,
                                PlayCandidates& candidates);
    virtual int32_t FindBomb(const int32_t* hand, int32_t n, const int32_t* counts,
                             int32_t countsLen, int32_t wild, PlayRecord& play, int32_t size);
    virtual int32_t AnalyseLongBomb(const int32_t* cards, int32_t n, int32_t validCount,
                                    PlayCandidates& candidates);
    virtual int32_t FindLongBomb(const int32_t* hand, int32_t n, const int32_t* counts,
                                 int32_t countsLen, int32_t wild, PlayRecord& play, int32_t size);
    virtual int32_t AnalyseThreeWithTwo(const int32_t* cards, int32_t n, int32_t validCount,
                                        PlayCandidates& candidates);
    virtual int32_t FindThreeWithTwo(const int32_t* hand, int32_t n, const int32_t* counts,
                                     int32_t countsLen, int32_t wild, PlayRecord& play);
    virtual int32_t AnalyseStraight(const int32_t* cards, int32_t n, int32_t validCount,
                                    PlayCandidates& candidates);
    virtual int32_t FindStraight(const int32_t* hand, int32_t n, const int32_t* counts,
                                 int32_t countsLen, int32_t wild, PlayRecord& play, int32_t length);
    virtual int32_t AnalysePairStraight(const int32_t* cards, int32_t n, int32_t validCount,
                                        PlayCandidates& candidates);
    virtual int32_t FindPairStraight(const int32_t* hand, int32_t n, const int32_t* counts,
                                     int32_t countsLen, int32_t wild, PlayRecord& play,
                                     int32_t pairs);
    virtual int32_t AnalyseAirplane(const int32_t* cards, int32_t n, int32_t validCount,
                                    PlayCandidates& candidates);
    virtual int32_t FindAirplane(const int32_t* hand, int32_t n, const int32_t* counts,
                                 int32_t countsLen, int32_t wild, PlayRecord& play,
                                 int32_t triples);
    virtual int32_t AnalyseAirplaneWithWings(const int32_t* cards, int32_t n, int32_t validCount,
                                             PlayCandidates& candidates);
    virtual int32_t FindAirplaneWithWings(const int32_t* hand, int32_t n, const int32_t* counts,
                                          int32_t countsLen, int32_t wild, PlayRecord& play,
                                          int32_t triples);
    virtual int32_t AnalyseStraightFlush(const int32_t* cards, int32_t n, int32_t validCount,
                                         PlayCandidates& candidates);
    virtual int32_t FindStraightFlush(const int32_t* hand, int32_t n, const int32_t* counts,
                                      int32_t countsLen, int32_t wild, PlayRecord& play,
                                      int32_t length);
    virtual int32_t AnalyseFourJokers(const int32_t* cards, int32_t n, int32_t validCount,
                                      PlayCandidates& candidates);
    virtual int32_t FindFourJokers(const int32_t* hand, int32_t n, const int32_t* counts,
                                   int32_t countsLen, int32_t wild, PlayRecord& play);
    virtual int32_t AddAsGiven(const int32_t* cards, int32_t ignored, int32_t n,
                               PlayCandidates& candidates);

    // Parameters and state of the card rules.
    int32_t m_deckSize;
    int32_t m_deckCount;
    int32_t m_handSize;
    int32_t m_spareWord11, m_spareWord12, m_spareWord13, m_spareWord14;
    uint8_t m_rulesBlock[64] = {};
    int32_t m_spareWord16, m_spareWord17, m_spareWord18;
    int32_t m_maxBid;
    int32_t m_minBid;
    int32_t m_defaultBid;

    BidRecord m_bids[BID_RECORDS];
    int32_t m_bidCount = 0;
    int32_t m_currentBid = 0;
    int32_t m_rankCounts[TABLE_MAX_CHAIRS][RANK_COUNTERS] = {};
    uint8_t m_reservedBlock[128] = {};
    int32_t m_reservedWord = 0;

protected:
    // The base parts for a derived class, which resets the whole object once itself.
    CCardGameTable(ResetByDerived, int32_t roomId, int32_t scoreFactor, int32_t levelUnit,
                   int32_t chairCount, int32_t tableOptions, int32_t spareWord6, int32_t spareWord7,
                   int32_t deckSize, int32_t deckCount, int32_t handSize, int32_t spareWord11,
                   int32_t spareWord12, int32_t spareWord13, int32_t spareWord14,
                   const void* rulesBlock, int32_t spareWord16, int32_t spareWord17,
                   int32_t spareWord18, int32_t maxBid, int32_t minBid, int32_t defaultBid,
                   const CardCallbacks& callbacks);

    // A finder's own copy of the counters: a short array reads as zeros.
    struct RankCounters {
        int32_t c[RANK_COUNTERS + 1] = {};
        RankCounters(const int32_t* counts, int32_t countsLen) {
            int32_t n = countsLen < RANK_COUNTERS ? countsLen : RANK_COUNTERS;
            for (int32_t i = 0; i < n; ++i) c[i] = counts[i];
        }
        int32_t operator[](int32_t rank) const {
            return rank >= 0 && rank <= RANK_COUNTERS ? c[rank] : 0;
        }
    };
    // The value to beat for a finder of a type whose plays follow only plays with as many
    // cards: the play's value when it is of the type (false when its count differs), else 0.
    static bool ThresholdOf(const PlayRecord& play, int32_t type, int32_t count,
                            int32_t& threshold) {
        threshold = 0;
        if (play.type != type) return true;
        if (play.count != count) return false;
        threshold = play.value;
        return true;
    }
    // Sets the head of play and takes perRank cards of each of the ranks start..start+ranks-1
    // from a copy of the hand.
    void TakeRun(const int32_t* hand, int32_t n, PlayRecord& play, int32_t type, int32_t value,
                 int32_t start, int32_t ranks, int32_t perRank);

    // Whether the card is counted apart as wild (the option and IsWildCard together).
    bool CountsAsWild(int32_t card) {
        return (m_tableOptions & TABLE_OPT_WILD_CARDS) && IsWildCard(card);
    }
    int32_t Order(int32_t rank) { return RankOrder(rank, GetLevelRank()); }
    // Starts an analysis: counts the cards and clears the next candidate; null when the set is
    // full or there are no cards.
    PlayRecord* BeginAnalysis(const int32_t* cards, int32_t n, PlayCandidates& candidates,
                              int32_t* counts, int32_t& wild);
    // Copies the hand into a work buffer of MAX_HAND entries (the rest -1); answers the count.
    static int32_t CopyHand(const int32_t* hand, int32_t n, int32_t* work);
    // Sets the head of play and clears its cards.
    static void SetHead(PlayRecord& play, int32_t type, int32_t beatMask, int32_t value,
                        int32_t count);

    static constexpr int32_t MAX_HAND = 256;

    // Runs an analyser: refuses unless ok, counts the cards into fresh counters, clears the next
    // candidate and appends it when find(counts, wild, play) succeeds.
    template <typename Find>
    int32_t Analyse(bool ok, const int32_t* cards, int32_t n, PlayCandidates& candidates,
                    Find&& find) {
        if (!ok) return 0;
        int32_t counts[RANK_COUNTERS];
        int32_t wild = 0;
        PlayRecord* play = BeginAnalysis(cards, n, candidates, counts, wild);
        if (!play || !find(counts, wild, *play)) return 0;
        ++candidates.count;
        return 1;
    }

    // A repeated finder call: keeps calling until the finder fails, so the record ends with the
    // highest reading of the cards.
    template <typename Finder>
    static int32_t Repeat(PlayRecord& play, Finder&& find) {
        if (!find(play)) return 0;
        while (find(play)) {
        }
        return 1;
    }

private:
    // The lowest rank above the play's value held `size` times (wild cards filling in), as a play
    // of that type.
    int32_t FindSameRank(const int32_t* hand, int32_t n, const int32_t* counts, int32_t countsLen,
                         int32_t wild, PlayRecord& play, int32_t size, int32_t type);
    int32_t FindRunOf(const int32_t* hand, int32_t n, const int32_t* counts, int32_t wild,
                      PlayRecord& play, int32_t perRank, int32_t ranks, int32_t type, bool byOrder);
    int32_t FindBombOfType(const int32_t* hand, int32_t n, const int32_t* counts, int32_t countsLen,
                           int32_t wild, PlayRecord& play, int32_t size, int32_t type,
                           int32_t beatMask, int32_t firstSize, int32_t lastSize);

    friend class CQsjpTable;
};

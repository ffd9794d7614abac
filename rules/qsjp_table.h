// CQsjpTable: the game's own rules on the card rules engine — the game's card types (three with
// one and the triple only as last cards, three with two with any extras, straights of any length,
// the bomb with one card, three aces, airplanes with wings and their short last forms), the
// analysis of a selection, the choice against the last play, and the hint searches.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/sync.h"
#include "rules/card_game_table.h"
#include "rules/game_state_record.h"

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
    virtual int32_t DealNextCardOfRank(int32_t chair, int32_t rank);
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
    virtual int32_t CheckDeck();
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

    // ---- The deal and the play flow ----
    ~CQsjpTable() override;

    void ResetTable(int32_t full) override;
    void ResetGameValues() override;
    void CreateGameState() override;
    // The table's record, created when missing.
    GameStateRecord& GetGameState();
    PlayStateRecord& GetPlayState() { return GetGameState().play; }
    // The chair's seat record; null for a chair outside 0..2.
    SeatStateRecord* GetSeatState(int32_t chair);

    // Shuffles the 48 cards, gives newcomers their gift and deals 16 to each chair.
    void DealCards() override;
    // The id dealt to the chair, or -1 when all 48 cards are out.
    int32_t DealNextCard(int32_t chair) override;
    int32_t TransferCard(int32_t from, int32_t to, int32_t card) override;
    int32_t SetCardState(int32_t card, int32_t owner, int32_t state) override;
    void RetireChairPlayedCards(int32_t chair) override;
    void RetireAllPlayedCards() override;
    int32_t GetTopCardOf(int32_t chair) override;
    CardSlotRecord* FindCardSlot(int32_t card) override;
    int32_t GetChairCards(int32_t chair, int32_t* out) override;

    // A pass: playing and throwing, the request's chair has the turn, and a last play exists.
    int32_t CanPass(const PassRequest& request) override;
    // A play request: 1 when it may be played. The cards are analysed again here and the play
    // is accepted only when the analysis gives the sent type, value and count; what ApplyPlay
    // then puts on the table is that analysed play (its beat mask included), never the sent
    // head.
    int32_t OnPlayCards(const PlayCardsRecord& record) override;
    // Applies the play that OnPlayCards accepted last: 0; -1 (nothing changes) for any other
    // record.
    int32_t ApplyPlay(const PlayCardsRecord& record) override;
    // What the server takes from a connection: the sender must be the player seated in the
    // request's chair (and the record must carry the sender's id).
    int32_t OnPlayCardsFrom(uint32_t senderId, const PlayCardsRecord& record);
    // The analysed play OnPlayCards accepted last, until ApplyPlay puts it on the table; null
    // when none waits.
    const PlayRecord* GetAcceptedPlay() const {
        return m_acceptedChair >= 0 ? &m_acceptedPlay : nullptr;
    }
    int32_t CanPassFrom(uint32_t senderId, const PassRequest& request);

    // Adds the seconds since the table state last changed to the chair's used time and gives
    // the seat the table's turn time again; answers the turn time.
    int32_t ResetSeatTimer(int32_t chair);
    // out holds at least 7 words; words 4, 5 and 6 are written.
    int32_t NextTurnAfterPlay(int32_t* out) override;
    int32_t NextTurnAfterPass(int32_t* out) override;
    int32_t SetPlayingState() override { return AddStateFlags(TABLE_STATE_PLAYING | 0x8000); }
    int32_t BeginFirstTurn() override;
    int32_t ChooseFirstPlayer() override;
    // The winner of the game that finished last; the banker stays when there was none.
    int32_t ChooseNextFirstPlayer(intptr_t, int32_t) override;
    int32_t IsGameMessageCode(int32_t code) override;

    int32_t GetGameStateSize() override { return int32_t(GameStateRecord::kSize); }
    int32_t GetGameStartSize() override { return int32_t(GameStartRecord::kSize); }
    int32_t GetGameResultSize() override { return int32_t(QsjpGameResultRecord::kSize); }
    int32_t GetTableInfoSize() override { return 1096; }
    int32_t FillTableInfo(uint8_t* out, int32_t size, int32_t a, int32_t b) override;

    // Records for the clients: the start form carries the receiving chair's hand; the full
    // state hides every card that the receiving chair may not see.
    void FillCommonStart(uint8_t* out, int32_t size) override;
    int32_t FillGameStart(uint8_t* out, int32_t size, int32_t chair, int32_t status) override;
    int32_t FillGameState(uint8_t* out, int32_t size, int32_t chair, int32_t hideAll) override;
    // The same into records in memory.
    void FillCommonStart(GameStartRecord& out);
    int32_t FillGameStart(GameStartRecord& out, int32_t chair, int32_t status);
    void FillGameState(GameStateRecord& out, int32_t chair, int32_t hideAll);

    void SetTurnTimer(int32_t seconds);
    void DealAll();

    // ---- Scoring and levels ----
    using CGameTable::FinishGame;
    // The whole result: the table's finish, then the game's part copied in.
    int32_t FinishGame(QsjpGameResultRecord& result, int32_t a, int32_t b, int32_t keepValues,
                       const LevelTitleMap& titleMap);
    int32_t FillGameResult(GameResultRecord& result, int32_t a, int32_t b) override;
    int32_t FillResultExtra(GameResultRecord& result, int32_t, int32_t winner,
                            int32_t* units) override;
    int32_t CalcResultScores(GameResultRecord& result, int32_t, int32_t* scoreDeltas,
                             int32_t* depositDeltas) override;
    int32_t SetResultBase(GameResultRecord& result, int32_t a, int32_t b) override;
    int32_t ResetPlayerResultFields(GameResultRecord& result, int32_t a) override;
    int32_t ApplyResultToPlayers(GameResultRecord& result, int32_t a) override;
    // The game's part of the result being filled (the result operations take the table's part
    // only, so the game keeps its own here).
    const QsjpResultPart& GetResultPart() const { return m_resultPart; }

    static int32_t CalcWinnerLevelPoints(int32_t level, int32_t& flag);
    static int32_t CalcLoserLevelPoints(int32_t points, int32_t level, int32_t& flag);
    static int32_t GetScoreLevel(int32_t points);

    // ---- Newcomer protection ----
    void ApplyNewcomerProtection(int32_t* list, int32_t n);
    bool IsNewPlayer(uint32_t userId);
    bool ShouldProtect(uint32_t userId);
    uint32_t GetChairUserId(int32_t chair);
    int32_t GetUserBoutCount(uint32_t userId);
    int32_t PickProtectRank();
    void GiveFourOfRank(int32_t* list, int32_t n, int32_t chair, int32_t rank);
    int32_t RandomInRange(int32_t a, int32_t b);
    void LogNewcomerDeal(uint32_t userId, int32_t rank);
    std::string GetNewcomerLogPath();

    int32_t m_levelRank = QSJP_LEVEL_RANK;

    // The game's state beside its record.
    std::unique_ptr<GameStateRecord> m_gameState;
    int32_t m_operateTime = DEFAULT_OPERATE_TIME;
    uint32_t m_dealTick = 0;
    uint32_t m_dealMs = 0;
    int32_t m_payForOthers[GAME_CHAIRS] = {};
    int32_t m_bombFlag[GAME_CHAIRS] = {};
    int32_t m_bombCounter[GAME_CHAIRS] = {};  // scored at five points each; nothing counts them
    int32_t m_chairExtra[GAME_CHAIRS] = {};
    int32_t m_nRule = 0;
    int32_t m_randomCounter = 0;
    int32_t m_scoreHistory[TABLE_MAX_CHAIRS][SCORE_HISTORY_GAMES] = {};
    int32_t m_scoreTotals[TABLE_MAX_CHAIRS] = {};
    int32_t m_lastWinnerChair = -1;
    QsjpResultPart m_resultPart = {};
    plat::CriticalSection m_newcomerLogLock;

private:
    // The play OnPlayCards accepted last and its chair (-1: none).
    PlayRecord m_acceptedPlay;
    int32_t m_acceptedChair = -1;
    // The analysis of a sent play: true with the analysed play in verified when a candidate has
    // the sent type, value and count.
    bool AnalyseSentPlay(int32_t chair, const PlayRecord& sent, PlayRecord& verified);
    void AdvancePlayTasks(int32_t chair, const PlayRecord& play);

    int32_t FindFourAndOne(const int32_t* hand, int32_t n, const int32_t* counts, int32_t countsLen,
                           int32_t wild, PlayRecord& play, int32_t size, bool bombForm);
    // Takes every card of the ranks marked in take (in rank order, at most maxOtherRanks of the
    // ranks not in the run) after the run's ranks; answers the cards taken.
    int32_t TakeRunAndWings(const int32_t* hand, int32_t n, const int32_t* counts, PlayRecord& play,
                            int32_t runStart, int32_t runLength, int32_t maxOtherRanks);
};

// Moves the -1 entries of the list to its end; answers how many there are.
int32_t CompactDeck(int32_t* list, int32_t n);
// [NewComerProtect] newplayer and newswitch of the server's settings file.
int32_t ReadNewPlayerLimit();
bool IsNewcomerProtectOn();

// Daily tasks: the target of a task (0 for an id above 18) and its reward tier (-1 unknown).
int32_t GetTaskTarget(int32_t taskId);
int32_t GetTaskRewardLevel(int32_t taskId);

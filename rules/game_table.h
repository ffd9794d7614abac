// CGameTable: one game table — chairs and the players seated on them, the users watching each
// chair, the table's state bits and turn clock, teams, the start values of the current game and
// the per-chair snapshot kept between games. The root of the rules classes.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/sync.h"
#include "rules/game_helpers.h"
#include "rules/table_player.h"
#include "rules/table_records.h"
#include "rules/user_map.h"

// Table state bits.
constexpr int32_t TABLE_STATE_PLAYING = 0x1;
constexpr int32_t TABLE_STATE_ROOM_SET = 0x2;  // set by SetRoomSettings, dropped when play begins
constexpr int32_t TABLE_STATE_THROWING = 0x100;
constexpr int32_t TABLE_STATE_1000 = 0x1000;
constexpr int32_t TABLE_STATE_8000 = 0x8000;

// Chair state bits.
constexpr int32_t CHAIR_STATE_1 = 0x1;
constexpr int32_t CHAIR_STATE_READY = 0x2;
constexpr int32_t CHAIR_STATE_AWAY_8 = 0x8;
constexpr int32_t CHAIR_STATE_10 = 0x10;
constexpr int32_t CHAIR_STATE_AWAY_20 = 0x20;

// Option bits of the table base (the card rules own 0x1, 0x100000 and 0x200000).
constexpr int32_t TABLE_OPT_NO_DEPOSIT_CHECK = 0x400000;
constexpr int32_t TABLE_OPT_FLAG_100000 = 0x1000000;
constexpr int32_t TABLE_OPT_ABOVE_LIMIT = 0x2000000;
constexpr int32_t TABLE_OPT_OWN_DEPOSIT_CAP = 0x4000000;

// Results of StartGame.
constexpr int32_t ERR_START_NOT_SEATED = -10010;
constexpr int32_t ERR_START_SILVER_LOW = -10001;
constexpr int32_t ERR_START_SCORE_LOW = -10100;
constexpr int32_t ERR_START_SCORE_HIGH = -10200;
constexpr int32_t ERR_START_PLAYER_BOUTS = -10300;
constexpr int32_t ERR_START_TABLE_BOUTS = -10400;

// Settlement modes.
constexpr int32_t SETTLE_NO_FEE = 0;
constexpr int32_t SETTLE_FIXED_FEE = 1;
constexpr int32_t SETTLE_SERVICE_FEE = 6;
constexpr int32_t SETTLE_FIXED_CUT = 7;
constexpr int32_t SETTLE_CUT_SMALLEST = 8;
constexpr int32_t SETTLE_CUT_EACH = 9;

// The words of a chair snapshot, copied from the player object in this order.
enum : int32_t {
    SNAPSHOT_USER_ID,
    SNAPSHOT_FLAGS,
    SNAPSHOT_CHAIR,
    SNAPSHOT_LOOKER,
    SNAPSHOT_WAITING,
    SNAPSHOT_SCORE,
    SNAPSHOT_DEPOSIT,
    SNAPSHOT_LEVEL,
    SNAPSHOT_MINUTES,
    SNAPSHOT_BOUTS,
    SNAPSHOT_WORDS
};

// The host's room settings: 61 little-endian words.
struct RoomSettingsRecord {
    int32_t words[61] = {};

    int32_t RoomKind() const { return words[1]; }         // byte 4: nonzero fixes the base
    int32_t GameCount() const { return words[30]; }       // byte 120
    int32_t FixedScoreBase() const { return words[31]; }  // byte 124
    int32_t StaleCheck() const { return words[34]; }      // byte 136
};
static_assert(sizeof(RoomSettingsRecord) == 244);

class CGameTable {
public:
    // chairCount must lie in 1..8 (every per-chair array holds 8); a table built with another
    // count has no chairs at all: no chair is valid and nobody can sit down.
    CGameTable(int32_t roomId, int32_t scoreFactor, int32_t levelUnit, int32_t chairCount,
               int32_t tableOptions, int32_t spareWord6, int32_t spareWord7);
    virtual ~CGameTable();
    CGameTable(const CGameTable&) = delete;
    CGameTable& operator=(const CGameTable&) = delete;

    // Room settings.
    virtual void SetRoomSettings(const RoomSettingsRecord& record);
    virtual void ClearRoomSettings();
    virtual int32_t HasRoomKind();
    virtual void OnTableInit() {}

    // Resets.
    virtual void ResetTable(int32_t full);
    virtual void ClearChair(int32_t chair);
    virtual void ResetGameValues();
    virtual void ResetAll() { ResetTable(1); }

    // Users. The table owns every object added to it.
    virtual int32_t AddPlayer(std::unique_ptr<CTablePlayer> player);
    // Adds a user who watches a chair (lookerFlag is set on the object); -1 when the id is
    // already at the table or the chair is not valid, else the user count.
    int32_t AddLooker(std::unique_ptr<CTablePlayer> looker, int32_t chair);
    virtual int32_t RemovePlayer(uint32_t userId, int32_t destroy);
    // The same, handing the object back through keep when destroy is 0.
    int32_t RemovePlayer(uint32_t userId, int32_t destroy, std::unique_ptr<CTablePlayer>* keep);
    virtual void RemoveLooker(uint32_t userId, int32_t chair);
    virtual void RemoveUserEverywhere(uint32_t userId, int32_t fromUserMap);
    virtual int32_t IsPlayer(uint32_t userId);
    virtual int32_t IsLooker(uint32_t userId);
    virtual int32_t IsFull();
    virtual int32_t IsEmpty();
    virtual int32_t IsFullInKindRoom();
    virtual int32_t IsValidChair(int32_t chair);
    virtual int32_t IsPlayerInChair(uint32_t userId, int32_t chair);
    virtual int32_t GetUserCount();
    virtual CTablePlayer* FindPlayer(uint32_t userId);
    virtual CTablePlayer* FindLooker(uint32_t userId);
    // Whether the id watches the chair.
    bool IsLookingAt(uint32_t userId, int32_t chair) const;

    // Deal hooks.
    virtual void DealCards();
    virtual int32_t OnDealt() { return 1; }
    virtual void CreateGameState() {}
    virtual void OnBeforeDeal() {}

    // Record sizes and fillers.
    virtual int32_t GetTableInfoSize() { return 88; }
    virtual int32_t GetGameStateSize() { return 0; }
    virtual int32_t FillGameState(uint8_t* out, int32_t size, int32_t chair, int32_t lookerFlag);
    virtual int32_t GetGameStartSize() { return 0; }
    virtual int32_t FillGameStart(uint8_t* out, int32_t size, int32_t chair, int32_t status);
    virtual int32_t GetGameResultSize() { return 432; }

    virtual int32_t IsIdle();

    // Teams.
    virtual int32_t CountTeams();
    virtual int32_t GetTeamSize(int32_t team);
    virtual int32_t CountOutsideTeam(int32_t team);
    virtual int32_t NextChairInTeam(int32_t chair, int32_t team);
    virtual int32_t NextChairOutsideTeam(int32_t chair, int32_t team);
    virtual void ResetTeams();
    virtual int32_t OnPrepareNextGame(intptr_t, int32_t) { return 0; }
    virtual int32_t IsSameTeamValue(int32_t a, int32_t b) { return a == b ? 1 : 0; }
    virtual int64_t UpdateFirstGameFlag();
    virtual int32_t GetFirstGameFlag(intptr_t, int32_t) { return m_firstGameFlag; }

    // Turns.
    virtual int32_t GetCurrentChair() { return m_currentChair; }
    // Accounts the running turn's time to its chair, gives the turn to the chair with a limit of
    // seconds plus one second of grace; returns the chair.
    virtual int32_t SetCurrentChair(int32_t chair, int32_t seconds);
    // Gives the turn to the chair keeping the limit; nothing when it already has the turn.
    virtual int32_t SwitchCurrentChair(int32_t chair);
    virtual uint32_t StampTurnTick();
    virtual int32_t PrevChair(int32_t chair);
    virtual int32_t NextChair(int32_t chair);
    virtual int32_t BeginFirstTurn();
    virtual int32_t ChooseFirstPlayer();
    virtual int32_t ChooseNextFirstPlayer(intptr_t, int32_t);
    virtual int32_t PickChairFromList(const int32_t* list, int32_t) { return list[0]; }
    virtual uint32_t GetUserIdOf(const CTablePlayer* player, int32_t) { return player->m_userId; }

    // State bits.
    virtual int32_t AddStateFlags(int32_t bits);
    virtual int32_t ClearStateFlags(int32_t bits);
    virtual void SetState(int32_t bits);
    virtual int32_t SetPlayingState() { return AddStateFlags(TABLE_STATE_PLAYING); }
    virtual int32_t RefreshState() { return AddStateFlags(0); }
    virtual int32_t SetStateFlag1000() { return AddStateFlags(TABLE_STATE_1000); }
    virtual int32_t ClearStateFlag1000() { return ClearStateFlags(TABLE_STATE_1000); }

    virtual int32_t CanJoin() { return 1; }
    virtual int32_t CanLook() { return 1; }
    virtual int32_t SetEndReason(int32_t, int32_t flag);
    virtual int32_t SetEndReasonAbort(int32_t) { return m_endReason = 2; }
    virtual int32_t GetRoomKind() { return m_roomSettings.RoomKind(); }
    virtual int32_t IsPlaying(int32_t, int32_t) {
        return (m_stateFlags & TABLE_STATE_PLAYING) ? 1 : 0;
    }
    virtual int32_t GetPairScoreSign(int32_t a, int32_t b, int32_t value);
    virtual int32_t Negate(int32_t value) { return -value; }

    // Tests over the per-chair words.
    virtual int32_t HasFlag100000();
    virtual int32_t NotAllFlag4();
    virtual int32_t AnyUserFlag400();
    virtual int32_t AnyUserFlag80000();
    virtual int32_t AnyUserFlag200();
    virtual int32_t IsStateBit2() { return (m_stateFlags & TABLE_STATE_ROOM_SET) ? 1 : 0; }
    virtual int32_t AnyChairFlag1();
    virtual int32_t HasUsers() { return m_userMap.Size() != 0 ? 1 : 0; }
    virtual int32_t IsChairAway(int32_t chair);
    virtual int32_t IsChairFlag10(int32_t chair);
    virtual int32_t IncChairCounter(int32_t chair);
    virtual int32_t AnyChairFlag1B() { return AnyChairFlag1() ? 1 : 0; }
    virtual int32_t HasNoGames() { return m_gameCount == 0 ? 1 : 0; }
    virtual int32_t CanStart() { return 1; }
    virtual int32_t GetUserWord52(uint32_t userId);
    virtual int32_t SetChairReady(int32_t chair);
    virtual int32_t CanPause() { return 0; }
    virtual void ClearPause();
    virtual int32_t CountSeatedPlayers();
    virtual int32_t GetChairExtra(int32_t chair, int32_t& extra, int32_t& scoreDelta,
                                  int32_t& depositDelta);
    virtual int32_t AnyChairFlag40();
    virtual int32_t AnyChairFlag2();
    virtual int32_t AnyChairFlag1000();
    virtual int32_t CanContinue() { return 1; }
    virtual int32_t HasExtraResult() { return 0; }

    // Start checks and game flow. Every tick difference is taken as an unsigned 32-bit
    // difference, so the clocks keep working across the wrap of the tick counter.
    // Checks whether a game may start and starts it: 1, or an ERR_START_ code with the failing
    // chair in failChair where that code names one.
    virtual int32_t StartGame(int32_t& failChair, int32_t startBase, int32_t minDeposit,
                              int32_t feeRate, int32_t escapeCap, int32_t escapeFeePercent,
                              int32_t resultLimit, int32_t settleMode, int32_t fixedFee,
                              int32_t baseCap, int32_t playTimeCap, int32_t scoreBaseValue,
                              int32_t minScore, int32_t maxScore, int32_t playerBoutLimit,
                              int32_t tableGameLimit, int32_t readyRequired, int32_t cutRate,
                              int32_t cutThreshold);
    // a is the host's word that names the player object opening the next game (GetUserIdOf);
    // it carried a pointer, so it is pointer-wide.
    virtual int32_t PrepareNextGame(intptr_t a, int32_t b);
    virtual int32_t CalcBaseScore(int32_t value);
    virtual int32_t GetBaseScoreFor(const int32_t* values, int32_t factor);
    virtual int32_t CalcBaseDeposit(int32_t base);
    virtual int32_t GetDepositMultiplier(const int32_t* deposits, int32_t factor);
    virtual int32_t GetPlayTime(int32_t& seconds, int32_t& minutes);
    virtual int32_t IsRecentJoin(int32_t chair, int32_t seconds);
    virtual int32_t GetTimedOutChair(int32_t chair, int32_t seconds);
    virtual int32_t AllOthersAgree(int32_t chair);
    virtual int32_t IsStale();
    virtual int32_t IsTurnTimedOut();
    virtual int32_t IsTableExpired();
    virtual int32_t IsChairInactive(int32_t chair);
    virtual int32_t IsWithinSeconds(int32_t seconds);
    virtual int32_t IsPauseActive();
    virtual int32_t SetPause(int32_t on, int32_t seconds);
    virtual int32_t GetPauseSeconds() { return m_pauseSeconds; }
    virtual int32_t GetPauseRemaining(uint32_t tick);
    virtual int32_t MarkPlayersForNextGame();
    virtual int32_t SaveChairSnapshot(int32_t all);
    virtual int32_t SaveChairScore(int32_t all, int32_t chair);
    // Seconds before an idle player is asked to leave, from the server-settings file.
    virtual int32_t GetKickTime();
    // Ready mode: some chair asks for ready marks (seat flag 0x1000) and none opts out (0x2).
    bool IsReadyMode();

    // Settlement. The result operations work on the table's part of the result; a game that
    // appends its own part derives its record from GameResultRecord.
    virtual int32_t FillGameResult(GameResultRecord& result, int32_t a, int32_t b);
    virtual int32_t GetEndFlags(GameResultRecord&, int32_t) { return 0; }
    virtual int32_t GetExtraEndFlags(GameResultRecord&, int32_t) { return 0; }
    virtual int32_t FillResultExtra(GameResultRecord&, int32_t, int32_t, int32_t*) { return 0; }
    virtual int32_t IsBankerSide(GameResultRecord& result, int32_t a, int32_t chair);
    virtual int32_t GetLevel(int32_t value, int32_t unit) { return GetLevelOfValue(value, unit); }
    virtual int32_t CalcLevels(const int32_t* values, const int32_t* deltas, int32_t* out);
    virtual int32_t FillLevelTitles(GameResultRecord& result, int32_t a,
                                    const LevelTitleMap& titleMap);
    virtual int32_t SetResultBase(GameResultRecord& result, int32_t a, int32_t b);
    virtual int32_t SumChairValues(const int32_t* values);
    virtual int32_t SettleDeposits(const int32_t* deposits, int32_t* deltas);
    virtual int32_t CalcServiceFee(int32_t* deltas, int32_t* fees);
    virtual int32_t CalcSettlementCut(const int32_t* deposits, int32_t* remaining, int32_t* deltas,
                                      int32_t* fees);
    virtual int32_t GetFeeCap() { return 5; }
    virtual int32_t ZeroIfNoStake(int32_t* deltas, int32_t* fees, int32_t total);
    virtual int32_t ApplyResultToPlayers(GameResultRecord& result, int32_t a);
    virtual int32_t ResetPlayerResultFields(GameResultRecord& result, int32_t a);
    virtual int32_t CalcResultScores(GameResultRecord&, int32_t, int32_t*, int32_t*) { return 0; }
    virtual int32_t ApplyExtraResult(GameResultRecord& result, int32_t a, int32_t* scoreDelta,
                                     int32_t* depositDelta);
    virtual int32_t FillResultChairValues(GameResultRecord& result, int32_t a);
    virtual int32_t CalcEscapePenalty(int32_t chair, int32_t units, int32_t& fee);
    virtual int32_t SplitAmongTeam(int32_t chair, int32_t payer, int32_t amount);
    virtual int32_t IsAboveLimit(GameResultRecord& result, int32_t a);
    virtual int32_t FinishGame(GameResultRecord& result, int32_t a, int32_t b, int32_t keepValues,
                               const LevelTitleMap& titleMap);
    // Applies the host's stored score records (an end head and one record per chair) to the
    // pending result: 0 without a pending result, else 1.
    virtual int32_t ApplyPendingResult(const uint8_t* block, size_t size,
                                       const LevelTitleMap& titleMap);
    virtual int32_t SettleLeaver(LeaverRecord* out, int32_t, int32_t chair, int32_t keepValues,
                                 const LevelTitleMap& titleMap);
    virtual int32_t MarkAbsentChairs(GameResultRecord& result, int32_t a);
    virtual int32_t ClampLoss(int32_t deposit, int32_t& delta);
    virtual int32_t CalcLeaverFee(int32_t deposit, int32_t& delta, int32_t& fee);
    virtual int32_t CalcLeaverCut(int32_t deposit, int32_t& remaining, int32_t& delta,
                                  int32_t& fee);
    virtual int32_t ZeroIfNonPositive(int32_t& delta, int32_t& fee);
    virtual int32_t AdjustNegativeDeltas(GameResultRecord& result, int32_t a, int32_t* deltas);
    virtual int32_t AdjustLossByChance(int32_t loss);
    // The chance (per hundred) that a loss is reduced, and up to n bands of per-hundred shares
    // with the reduction (per hundred) of each. Returns the number of bands written.
    virtual int32_t GetLossBands(int32_t& chance, int32_t* bandPercents, int32_t* bandValues,
                                 int32_t n);
    virtual int32_t GetSeatValues(uint32_t* ids, int32_t* values);

    // Records.
    virtual int32_t FillTableInfo(uint8_t* out, int32_t size, int32_t, int32_t);
    virtual int32_t FillScoreRecords(const GameResultRecord& result, int32_t,
                                     ScoreRecord (&records)[TABLE_MAX_CHAIRS]);
    virtual int32_t FillLeaveScoreRecords(const GameResultRecord& result, int32_t,
                                          ScoreRecord (&records)[TABLE_MAX_CHAIRS]);
    virtual int32_t FillGameEnd(GameResultRecord& result, int32_t a, int32_t, int32_t value,
                                EndHead& head, ScoreRecord (&records)[TABLE_MAX_CHAIRS]);
    virtual int32_t FillLeaveEnd(GameResultRecord& result, int32_t a, int32_t, int32_t value,
                                 EndHead& head, ScoreRecord (&records)[TABLE_MAX_CHAIRS]);
    virtual int32_t FillLeaverRecord(const LeaverRecord& leaver, int32_t, int32_t, int32_t chair,
                                     int32_t value, EndHead& head, ScoreRecord& record);
    virtual int32_t AddResultTotals(const ScoreRecord (&records)[TABLE_MAX_CHAIRS]);
    virtual int32_t AddLeaverTotal(const ScoreRecord& record);
    virtual int32_t FillSeatSummary(SeatSummary& out, const LevelTitleMap& titleMap);
    virtual std::string GetChairLabel(int32_t chair) { return ChairLabel(chair); }
    // Generated players for rooms that hide who sits where, written into the host's seat list
    // for a viewer at chair v. Entries whose chair is outside the table or empty are skipped.
    virtual void FillGeneratedPlayers(int32_t v, SeatListRecord& list);
    // entry holds SeatListRecord::kEntrySize bytes.
    virtual int32_t FillGeneratedPlayer(int32_t v, uint8_t* entry);
    virtual void FillGeneratedPlayerCached(int32_t v, uint8_t* entry);
    virtual void CachePlayerPairs(int32_t v, SeatListRecord& list);
    virtual void CachePlayerNames(SeatListRecord& list);

    // The word and the counts guarded by the owner lock.
    virtual int32_t GetLockedWord();
    virtual int32_t CountActivePlayers();
    virtual int32_t IsChairActive(int32_t chair);
    void SetLockedWord(int32_t value);

    // Keeps the table's owner when a user leaves (see the .cpp for the hand-over rule).
    void OnUserRemoved(CTablePlayer* player, int32_t destroying);

    // Valid chairs are 0..m_chairCount-1; 0 when the count given at construction was refused.
    int32_t ChairCount() const { return m_chairCount; }

    // Fields. A host reads and writes the per-chair words directly.
    int32_t m_roomId;
    RoomSettingsRecord m_roomSettings;
    plat::CriticalSection m_tableLock;  // for the host; no operation of the table enters it
    int32_t m_scoreFactor;
    int32_t m_levelUnit;
    int32_t m_chairCount;
    int32_t m_tableOptions;
    int32_t m_spareWord6;

    UserMap<std::unique_ptr<CTablePlayer>> m_userMap;  // players and lookers; owns them
    UserMap<char> m_lookerMaps[TABLE_MAX_CHAIRS];      // the ids watching each chair
    CTablePlayer* m_players[TABLE_MAX_CHAIRS] = {};    // seated players, not owning
    intptr_t m_chairLinks[TABLE_MAX_CHAIRS] = {};
    int32_t m_userFlags[TABLE_MAX_CHAIRS] = {};
    int32_t m_seatFlags[TABLE_MAX_CHAIRS] = {};

    int32_t m_allFlag2 = 0;
    int32_t m_allFlag4 = 0;  // a game played for deposits (silver)
    int32_t m_allFlag4000 = 0;
    int32_t m_reserved1 = 0;
    int32_t m_reserved2 = 0;
    int32_t m_recentJoinSwitch = 0;  // enables IsRecentJoin
    int32_t m_reserved4 = 0;

    // The values of the last StartGame.
    int32_t m_startBase = 0;
    int32_t m_minDeposit = 0;
    int32_t m_feeRate = 0;
    int32_t m_escapeCap = 0;
    int32_t m_escapeFeePercent = 0;
    int32_t m_resultLimit = 0;
    int32_t m_settleMode = 0;
    int32_t m_fixedFee = 0;
    int32_t m_baseCap = 0;
    int32_t m_playTimeCap = 0;
    int32_t m_minScore = 0;
    int32_t m_maxScore = 0;
    int32_t m_cutRate = 0;
    int32_t m_cutThreshold = 0;

    int32_t m_lossForgiven[TABLE_MAX_CHAIRS] = {};
    int32_t m_firstGameFlag = 0;
    int32_t m_gameCount = 0;
    int32_t m_bankerChair = 0;
    int32_t m_teamOf[TABLE_MAX_CHAIRS];
    int32_t m_turnOwnerValue = 0;
    uint32_t m_joinTick[TABLE_MAX_CHAIRS] = {};
    char m_gameId[32] = {};  // 30 lower-case hex digits and a zero
    int32_t m_stateFlags = 0;
    uint32_t m_stateTick = 0;
    int32_t m_currentChair = -1;
    uint32_t m_turnTick = 0;
    uint32_t m_turnStartTick = 0;
    uint32_t m_gameStartTick = 0;
    int32_t m_reservedChairA[TABLE_MAX_CHAIRS] = {};
    uint32_t m_usedTime[TABLE_MAX_CHAIRS] = {};
    int32_t m_consentExempt[TABLE_MAX_CHAIRS] = {};
    uint32_t m_chairTurnTick[TABLE_MAX_CHAIRS] = {};
    int32_t m_chairCounter[TABLE_MAX_CHAIRS] = {};
    int32_t m_reservedChairB[TABLE_MAX_CHAIRS] = {};
    int32_t m_chairState[TABLE_MAX_CHAIRS] = {};
    int32_t m_reservedChairC[TABLE_MAX_CHAIRS] = {};
    int32_t m_consent[TABLE_MAX_CHAIRS][TABLE_MAX_CHAIRS] = {};
    int32_t m_baseScore = 0;
    int32_t m_baseDeposit = 0;
    int32_t m_endReason = 0;  // 1 shed all cards, 2 aborted, 4 normal, 8 normal with the flag
    uint32_t m_turnLimitMs = 0;
    uint32_t m_resetTick = 0;
    uint32_t m_pauseStartTick = 0;
    int32_t m_pauseSeconds = 0;
    int32_t m_leaveFlag = 0;
    int32_t m_leaveReserved[4] = {};
    int32_t m_notReadyCount[TABLE_MAX_CHAIRS] = {};
    int32_t m_chairSnapshot[TABLE_MAX_CHAIRS][SNAPSHOT_WORDS] = {};
    std::vector<uint8_t> m_pendingResult;  // kept by the host for ApplyPendingResult
    int32_t m_pendingResultSize = 0;
    int32_t m_pendingResultBase = -1;
    std::vector<uint8_t> m_pairCache;  // zero-filled on resets, kept allocated
    std::vector<uint8_t> m_nameCache;
    int64_t m_gameStartSeconds = 0;
    plat::CriticalSection m_ownerLock;  // guards m_lockedWord and the active-player counts
    int32_t m_lockedWord = 0;
    uint32_t m_ownerId = 0;
    uint8_t m_ownerChanged = 0;

protected:
    // A derived class builds its base parts with this tag and then resets the whole object once
    // itself, so that no class of the chain resets what it has built so far.
    struct ResetByDerived {};
    CGameTable(ResetByDerived, int32_t roomId, int32_t scoreFactor, int32_t levelUnit,
               int32_t chairCount, int32_t tableOptions, int32_t spareWord6, int32_t spareWord7);

    void ClearStartValues();
    void FreePendingResult();
    void ZeroCaches();
};

// The game's records as the server sends them: the whole state of a table (start part, play part
// with every card's whereabouts and the score history, three seats) and the game's 704-byte
// result. Each record keeps its byte layout and is read and written field by field.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/record_io.h"
#include "rules/card_slot_record.h"
#include "rules/play_record.h"
#include "rules/table_records.h"

constexpr int32_t GAME_CHAIRS = 3;
constexpr int32_t GAME_CARD_SLOTS = 52;
constexpr int32_t GAME_HAND_SIZE = 16;
constexpr int32_t SCORE_HISTORY_GAMES = 30;
constexpr int32_t DEFAULT_OPERATE_TIME = 18;

// What a client gets when a game starts (and the first part of every full state).
struct GameStartRecord {
    static constexpr size_t kSize = 912;
    char gameId[32];
    int32_t gameCount;
    int32_t baseDeposit;
    int32_t baseScore;
    int32_t allFlag4;
    int32_t allFlag4000;
    int32_t bankerChair;
    int32_t currentChair;
    int32_t stateFlags;
    int32_t firstOperateTime;
    int32_t startConstA;  // always 90
    int32_t startConstB;  // always 3
    int32_t handSize;     // game-start form only
    int32_t ownCards[GAME_HAND_SIZE];
    int32_t welfareActId;
    int32_t levelFloorWord;
    int32_t levelPoints[GAME_CHAIRS];
    uint8_t reserved164[196];
    int32_t playerExtra[GAME_CHAIRS];
    char shareUrl[260];
    char shareInfo[260];
    int32_t remainingSeconds;  // full-state form only
    int32_t reserved896;
    int32_t nRule;
    int32_t reserved904;
    int32_t autoExitTime;

    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.gameId), v(r.gameCount), v(r.baseDeposit), v(r.baseScore), v(r.allFlag4);
        v(r.allFlag4000), v(r.bankerChair), v(r.currentChair), v(r.stateFlags);
        v(r.firstOperateTime), v(r.startConstA), v(r.startConstB), v(r.handSize), v(r.ownCards);
        v(r.welfareActId), v(r.levelFloorWord), v(r.levelPoints), v(r.reserved164);
        v(r.playerExtra), v(r.shareUrl), v(r.shareInfo), v(r.remainingSeconds), v(r.reserved896);
        v(r.nRule), v(r.reserved904), v(r.autoExitTime);
    }
};
static_assert(sizeof(GameStartRecord) == GameStartRecord::kSize);
static_assert(offsetof(GameStartRecord, ownCards) == 80);
static_assert(offsetof(GameStartRecord, welfareActId) == 144);
static_assert(offsetof(GameStartRecord, playerExtra) == 360);
static_assert(offsetof(GameStartRecord, shareUrl) == 372);
static_assert(offsetof(GameStartRecord, shareInfo) == 632);
static_assert(offsetof(GameStartRecord, remainingSeconds) == 892);
static_assert(offsetof(GameStartRecord, autoExitTime) == 908);

// The play part: the last play, every card's slot, the chairs' states and the score history.
struct PlayStateRecord {
    static constexpr size_t kSize = 3000;
    int32_t lastPlayChair;  // -1 none
    PlayRecord lastPlay;    // zero when none
    int32_t dealtCount;
    int32_t levelRank;
    int32_t chairState[TABLE_MAX_CHAIRS];
    int32_t chairExtra[GAME_CHAIRS];
    CardSlotRecord cardSlots[GAME_CARD_SLOTS];  // in dealing order
    int32_t scoreHistory[TABLE_MAX_CHAIRS][SCORE_HISTORY_GAMES];
    int32_t scoreTotals[TABLE_MAX_CHAIRS];
    uint8_t reserved[16];

    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.lastPlayChair), v(r.lastPlay), v(r.dealtCount), v(r.levelRank), v(r.chairState);
        v(r.chairExtra), v(r.cardSlots), v(r.scoreHistory), v(r.scoreTotals), v(r.reserved);
    }
};
static_assert(sizeof(PlayStateRecord) == PlayStateRecord::kSize);
static_assert(offsetof(PlayStateRecord, dealtCount) == 1188 - 912);
static_assert(offsetof(PlayStateRecord, cardSlots) == 1240 - 912);
static_assert(offsetof(PlayStateRecord, scoreHistory) == 2904 - 912);
static_assert(offsetof(PlayStateRecord, scoreTotals) == 3864 - 912);

struct SeatStateRecord {
    static constexpr size_t kSize = 52;
    int32_t resetOperateTime;
    int32_t operateTime;  // seconds per turn
    int32_t usedSeconds;
    int32_t handCount;
    int32_t awayPlays;  // plays made while away or auto-playing
    int32_t playsMade;
    int32_t chairWord;     // only in the receiving chair's own seat
    int32_t taskId;        // the same
    int32_t taskProgress;  // the same
    int32_t reserved[4];

    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.resetOperateTime), v(r.operateTime), v(r.usedSeconds), v(r.handCount);
        v(r.awayPlays), v(r.playsMade), v(r.chairWord), v(r.taskId), v(r.taskProgress);
        v(r.reserved);
    }
};
static_assert(sizeof(SeatStateRecord) == SeatStateRecord::kSize);

struct GameStateRecord {
    static constexpr size_t kSize = 4084;
    GameStartRecord start;
    PlayStateRecord play;
    SeatStateRecord seats[GAME_CHAIRS];
    uint8_t reserved[16];

    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.start), v(r.play), v(r.seats), v(r.reserved);
    }
};
static_assert(sizeof(GameStateRecord) == GameStateRecord::kSize);
static_assert(offsetof(GameStateRecord, play) == 912);
static_assert(offsetof(GameStateRecord, seats) == 3912);

// All zero, then no last play, level rank 1, no own cards and 18 seconds per turn in every seat.
void InitGameStateRecord(GameStateRecord& record);

// The game's part of its result, behind the table's 432 bytes.
struct QsjpResultPart {
    static constexpr size_t kSize = 272;
    int32_t cardsLeftIds[GAME_CHAIRS][GAME_HAND_SIZE];  // -1 after the last
    int32_t cardsLeftCount[GAME_CHAIRS];
    int32_t winnerChair;
    int32_t closedFlag;  // neither loser made a play
    int32_t resultBaseScore;
    int32_t levelPointChange[GAME_CHAIRS];
    int32_t levelRuleFlag[GAME_CHAIRS];
    int32_t chairExtraResult[GAME_CHAIRS];
    int32_t payerChair;  // -1 none
    int32_t resultMark;
    int32_t resultBaseArg;
    uint8_t reserved[8];

    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.cardsLeftIds), v(r.cardsLeftCount), v(r.winnerChair), v(r.closedFlag);
        v(r.resultBaseScore), v(r.levelPointChange), v(r.levelRuleFlag), v(r.chairExtraResult);
        v(r.payerChair), v(r.resultMark), v(r.resultBaseArg), v(r.reserved);
    }
};
static_assert(sizeof(QsjpResultPart) == QsjpResultPart::kSize);

// The game's whole result (704 bytes): the table's part, then the game's.
struct QsjpGameResultRecord : GameResultRecord {
    static constexpr size_t kSize = 704;
    QsjpResultPart game;

    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        GameResultRecord::Visit(r, v);
        v(r.game);
    }
};
static_assert(sizeof(QsjpGameResultRecord) == QsjpGameResultRecord::kSize);

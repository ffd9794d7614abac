// The records the game's table fills for its clients: the start record, the full state with the
// cards a receiver may not see hidden, and the table information with the score history.
#include <algorithm>
#include <cstring>

#include "platform/clock.h"
#include "rules/qsjp_table.h"
#include "rules/rule_settings.h"

namespace {

constexpr int32_t kStartConstA = 90;
constexpr int32_t kStartConstB = 3;
constexpr int32_t kLevelFloor = -1;  // the lower bound of level 0
// The shortest time a running turn reports. FillGameState still caps it at the turn length, so a 3
// second turn reports 3, not 5.
constexpr int32_t kMinRemainingSeconds = 5;

template <class R>
bool Fits(int32_t size) {
    // The sign is tested first because a negative size cast to size_t turns into a huge number and
    // would pass.
    return size >= 0 && size_t(size) >= R::kSize;
}

// What the game appends behind the table's information: each chair's score history and totals.
struct ScoreHistoryTail {
    // Four bytes for each score plus one total per chair. It has to equal the bytes Visit walks,
    // since WriteRecord compares its end position with kSize.
    static constexpr size_t kSize = 4 * TABLE_MAX_CHAIRS * (SCORE_HISTORY_GAMES + 1);
    int32_t history[TABLE_MAX_CHAIRS][SCORE_HISTORY_GAMES];
    int32_t totals[TABLE_MAX_CHAIRS];
    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.history), v(r.totals);
    }
};

void ZeroOut(uint8_t* out, int32_t size) {
    if (out && size > 0) std::memset(out, 0, size_t(size));
}

}  // namespace

// Sets just the fields assigned here and leaves the others, such as remainingSeconds, handSize and
// ownCards, as the caller had them. Both record fillers therefore start from a fresh record, while
// the byte form below keeps what the buffer held.
void CQsjpTable::FillCommonStart(GameStartRecord& s) {
    std::memcpy(s.gameId, m_gameId, sizeof(s.gameId));
    // The copy takes the full field width, so the last byte is forced to zero to keep the text
    // terminated.
    s.gameId[sizeof(s.gameId) - 1] = 0;
    s.gameCount = m_gameCount;
    s.baseDeposit = m_baseDeposit;
    s.baseScore = m_baseScore;
    s.allFlag4 = m_allFlag4;
    s.allFlag4000 = m_allFlag4000;
    s.bankerChair = m_bankerChair;
    s.currentChair = GetCurrentChair();
    s.stateFlags = m_stateFlags;
    s.firstOperateTime = ReadFirstOperateTime(m_roomId);
    s.startConstA = kStartConstA;
    s.startConstB = kStartConstB;
    s.welfareActId = ReadWelfareActId();
    s.levelFloorWord = kLevelFloor;
    for (int32_t c = 0; c < GAME_CHAIRS; ++c) {
        const CTablePlayer* p = m_players[c];
        s.levelPoints[c] = p ? p->m_levelPoints : 0;
        s.playerExtra[c] = p ? p->m_playerExtra : 0;
    }
    plat::SetFieldText(s.shareUrl, ReadShareUrl());
    plat::SetFieldText(s.shareInfo, ReadShareInfo());
    s.nRule = m_nRule;
    s.autoExitTime = ReadAutoExitTime();
}

void CQsjpTable::FillCommonStart(uint8_t* out, int32_t size) {
    if (!out || !Fits<GameStartRecord>(size)) return;
    GameStartRecord s{};
    // The buffer is read first so that fields the common part does not set go back out unchanged.
    plat::ReadRecord(s, out, size_t(size));
    FillCommonStart(s);
    plat::WriteRecord(s, out, size_t(size));
}

int32_t CQsjpTable::FillGameStart(GameStartRecord& s, int32_t chair, int32_t status) {
    s = GameStartRecord{};
    FillCommonStart(s);
    s.handSize = QSJP_HAND_SIZE;
    // A nonzero status is handed back as the result, with the common part filled and no cards
    // looked up.
    if (status != 0) return status;
    // Entries that GetChairCards does not write stay -1, which no reader can mistake for card id
    // 0.
    std::fill(std::begin(s.ownCards), std::end(s.ownCards), -1);
    return GetChairCards(chair, s.ownCards);
}

// The result comes from the record form even when the buffer is null or too short; such a buffer
// gets zeros at most.
int32_t CQsjpTable::FillGameStart(uint8_t* out, int32_t size, int32_t chair, int32_t status) {
    ZeroOut(out, size);
    GameStartRecord s{};
    const int32_t result = FillGameStart(s, chair, status);
    if (out && Fits<GameStartRecord>(size)) plat::WriteRecord(s, out, size_t(size));
    return result;
}

// Builds the receiver's view in a copy and hides cards there, so the table's own cards stay
// intact. The one change to the table's state is the refreshed hand count of each seat.
void CQsjpTable::FillGameState(GameStateRecord& out, int32_t chair, int32_t hideAll) {
    GameStateRecord& table = GetGameState();
    out = GameStateRecord{};
    FillCommonStart(out.start);
    // A start tick of 0 means no turn is being timed, and remainingSeconds keeps its initial
    // value.
    if (m_turnStartTick != 0) {
        const int64_t used = (plat::GetTickCount() - m_turnStartTick) / 1000;
        const int64_t left = int64_t(m_operateTime) - used;
        // With an 18 second turn, 4 seconds used gives 14, and 16 used gives 2, which is raised to
        // 5. The outer min comes last so the answer cannot exceed the turn length.
        out.start.remainingSeconds = int32_t(
            std::min<int64_t>(std::max<int64_t>(left, kMinRemainingSeconds), m_operateTime));
    }
    out.play = table.play;
    for (int32_t c = 0; c < GAME_CHAIRS; ++c) {
        // Refreshed before the seat is copied, because the card loop below takes its counts from
        // out.seats.
        table.seats[c].handCount = GetHandCount(c);
        out.seats[c] = table.seats[c];
        // Only the receiver's own seat carries its table word and task.
        out.seats[c].chairWord = out.seats[c].taskId = out.seats[c].taskProgress = 0;
    }
    // A nonzero hideAll or a chair outside the game leaves no own seat, and then every unplayed
    // card is hidden.
    const bool own = !hideAll && chair >= 0 && chair < GAME_CHAIRS;
    if (own) {
        SeatStateRecord& seat = out.seats[chair];
        seat.chairWord = m_seatFlags[chair];
        if (const CTablePlayer* p = m_players[chair]) {
            seat.taskId = p->m_taskId;
            seat.taskProgress = p->m_taskProgress;
        }
    }
    // A card not yet played is shown only to its owner: nothing of it (id, rank, suit, face or
    // deck position) reaches another chair.
    for (CardSlotRecord& slot : out.play.cardSlots) {
        const bool unplayed = slot.state == CARD_STATE_IN_HAND || slot.state == CARD_STATE_IN_DECK;
        if (!unplayed) continue;
        if (slot.state == CARD_STATE_IN_HAND) {
            const int32_t owner = slot.owner;
            // Set before the hiding step and not cleared by it, so other chairs still learn how
            // many cards the owner holds. A slot with no valid owner gets 0.
            slot.playCount = owner >= 0 && owner < GAME_CHAIRS ? out.seats[owner].handCount : 0;
        }
        // A card in the deck is hidden even when its owner field names the receiver. The slot's
        // owner and state stay readable in either case.
        if (!own || slot.owner != chair || slot.state != CARD_STATE_IN_HAND) {
            slot.id = -1;
            slot.rank = slot.suit = slot.face = 0;
            slot.position = 0;
        }
    }
    // These four arrays come from the table's members and replace what the copy of table.play
    // brought along. The sizes are those of the destination, so each member must be at least as
    // large.
    std::memcpy(out.play.chairState, m_chairState, sizeof(out.play.chairState));
    std::memcpy(out.play.scoreHistory, m_scoreHistory, sizeof(out.play.scoreHistory));
    std::memcpy(out.play.scoreTotals, m_scoreTotals, sizeof(out.play.scoreTotals));
    std::memcpy(out.play.chairExtra, m_chairExtra, sizeof(out.play.chairExtra));
}

int32_t CQsjpTable::FillGameState(uint8_t* out, int32_t size, int32_t chair, int32_t hideAll) {
    ZeroOut(out, size);
    if (!out || !Fits<GameStateRecord>(size)) return 0;
    // The record is completed, hiding included, before a byte of it reaches the buffer.
    auto record = std::make_unique<GameStateRecord>();
    FillGameState(*record, chair, hideAll);
    plat::WriteRecord(*record, out, size_t(size));
    return 0;
}

int32_t CQsjpTable::FillTableInfo(uint8_t* out, int32_t size, int32_t a, int32_t b) {
    const int32_t kick = CCardGameTable::FillTableInfo(out, size, a, b);
    // Without this check the subtraction below would wrap around for a short buffer and let the
    // tail be written past its end.
    if (!out || size < 0 || size_t(size) < TableInfoRecord::kSize) return kick;
    ScoreHistoryTail tail;
    std::memcpy(tail.history, m_scoreHistory, sizeof tail.history);
    std::memcpy(tail.totals, m_scoreTotals, sizeof tail.totals);
    // The tail is written whole or not at all: a buffer of exactly TableInfoRecord::kSize leaves 0
    // bytes for it, and the base information stands alone.
    plat::WriteRecord(tail, out + TableInfoRecord::kSize, size_t(size) - TableInfoRecord::kSize);
    return kick;
}

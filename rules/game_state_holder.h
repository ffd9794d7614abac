// The client's game-state holder: the latest start record and result record the server sent,
// with the players' start requests, read by the notification handlers and the card table.
#pragma once
#include <cstddef>
#include <cstdint>

#include "rules/game_state_record.h"

// What the client reaches the game's state through.
class CGameStateHolder {
public:
    virtual ~CGameStateHolder() = default;
    virtual int32_t IsPlaying() = 0;
    virtual int32_t GetAllFlag4000() = 0;
    virtual int32_t IsSeatMarked(int32_t chair) = 0;
    virtual int32_t GetStateFlags() = 0;
    virtual void SetStateFlags(int32_t flags) = 0;
    virtual int32_t GetGameCount() = 0;
    virtual int32_t GetBaseDeposit() = 0;
    virtual int32_t GetBaseScore() = 0;
    virtual int32_t GetCurrentChair() = 0;
    virtual int32_t GetBankerChair() = 0;
    virtual void ResetGameState() = 0;
    virtual void SetCurrentChair(int32_t chair) = 0;
    // body: the notification that a player asked to start; its word 3 is the chair.
    virtual void MarkSeat(const uint8_t* body, size_t size) = 0;
    virtual void ResetSeatMarks() { m_word = 0; }

    // The force-quit requests the own player sent in this game (cleared with the seat marks)
    // and the tick count of the last one (0: none).
    int32_t GetForceQuitCount() const { return m_word; }
    void SetForceQuitCount(int32_t count) { m_word = count; }
    uint32_t GetForceQuitTick() const { return m_forceQuitTick; }
    void SetForceQuitTick(uint32_t tick) { m_forceQuitTick = tick; }

protected:
    int32_t m_word = 0;
    uint32_t m_forceQuitTick = 0;
};

constexpr int32_t SEAT_MARK_START = 0x2;  // the seat's player asked to start

class CQsjpGameStateHolder : public CGameStateHolder {
public:
    CQsjpGameStateHolder();

    int32_t IsPlaying() override { return (GetStateFlags() & 0x1) ? 1 : 0; }
    int32_t GetAllFlag4000() override { return m_state.start.allFlag4000; }
    int32_t IsSeatMarked(int32_t chair) override;
    int32_t GetStateFlags() override { return m_state.start.stateFlags; }
    void SetStateFlags(int32_t flags) override { m_state.start.stateFlags = flags; }
    int32_t GetGameCount() override { return m_state.start.gameCount; }
    int32_t GetBaseDeposit() override { return m_state.start.baseDeposit; }
    int32_t GetBaseScore() override { return m_state.start.baseScore; }
    int32_t GetCurrentChair() override { return m_state.start.currentChair; }
    int32_t GetBankerChair() override { return m_state.start.bankerChair; }
    void ResetGameState() override { InitGameStateRecord(m_state); }
    void SetCurrentChair(int32_t chair) override { m_state.start.currentChair = chair; }
    // A body too short to hold word 3, or a chair outside 0..7, is ignored.
    void MarkSeat(const uint8_t* body, size_t size) override;
    void ResetSeatMarks() override;

    virtual QsjpGameResultRecord& GetResultRecord() { return m_result; }
    virtual GameStateRecord& GetStateRecord() { return m_state; }
    // The start record is the state record's first part: the same address.
    virtual GameStartRecord& GetStartRecord() { return m_state.start; }
    virtual void SetBankerChair(int32_t chair) { m_state.start.bankerChair = chair; }
    virtual int32_t GetStartConstA() { return m_state.start.startConstA; }
    virtual int32_t GetStartConstB() { return m_state.start.startConstB; }
    virtual int32_t IsValid() { return 1; }
    virtual int32_t GetFirstOperateTime() { return m_state.start.firstOperateTime; }
    // Clears the seat marks, takes the start part and drops the previous result: 0.
    virtual int32_t SetStartRecord(const GameStartRecord& src);
    // Clears the state flags (no game running) and takes the result.
    virtual void SetResultRecord(const QsjpGameResultRecord& src);
    // The same from the bytes of a notification: -1 (nothing changes) when they are too few.
    int32_t SetStartRecord(const uint8_t* bytes, size_t size);
    int32_t SetResultRecord(const uint8_t* bytes, size_t size);

private:
    int32_t m_seatMarks[TABLE_MAX_CHAIRS] = {};
    GameStateRecord m_state;
    QsjpGameResultRecord m_result;
    [[maybe_unused]] int32_t m_spare = 0;
};

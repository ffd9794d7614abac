// The player object that a host seats at a table (or lets watch a chair); the table owns it
// through its user map.
#pragma once
#include <cstdint>

class CTablePlayer {
public:
    virtual ~CTablePlayer() = default;
    // Whether the player takes part right now (a host may answer no for a player who dropped).
    virtual bool IsActive() const { return true; }

    // The first ten words, in this order, are what a chair snapshot copies.
    uint32_t m_userId = 0;
    int32_t m_flags = 0;  // bit 0x1: losses may be reduced
    int32_t m_chair = 0;
    int32_t m_lookerFlag = 0;   // nonzero for a looker
    int32_t m_waitingFlag = 0;  // nonzero: seated but not playing this game
    int32_t m_score = 0;
    int32_t m_deposit = 0;  // silver; never below 0 after a settlement
    int32_t m_level = 0;    // 0..19
    int32_t m_playMinutes = 0;
    int32_t m_boutCount = 0;

    int32_t m_seedWord1 = 0;
    int32_t m_seedWord2 = 0;  // what GetUserWord52 answers
    int32_t m_hostFlag = 0;
    uint32_t m_ownerId = 0;

    // The card game's words: level points, the word the start record carries after them, the
    // current daily task with its progress (-1: none), and the aces and 2s dealt this game.
    int32_t m_levelPoints = 0;
    int32_t m_playerExtra = 0;
    int32_t m_taskId = -1;
    int32_t m_taskProgress = 0;
    int32_t m_aceCount = 0;
    int32_t m_twoCount = 0;

    void AddTaskProgress(int32_t taskId, int32_t n) {
        if (taskId == m_taskId) m_taskProgress += n;
    }
};

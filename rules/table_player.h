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
};

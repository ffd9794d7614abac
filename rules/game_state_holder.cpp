// The client's game-state holder.
#include "rules/game_state_holder.h"

#include <cstring>

CQsjpGameStateHolder::CQsjpGameStateHolder() {
    std::memset(static_cast<void*>(&m_state), 0, sizeof(m_state));
    std::memset(&m_result, 0, sizeof(m_result));
    // Must follow the zero fills, which would wipe the starting values it writes.
    InitGameStateRecord(m_state);
}

int32_t CQsjpGameStateHolder::IsSeatMarked(int32_t chair) {
    if (chair < 0 || chair >= TABLE_MAX_CHAIRS) return 0;
    return (m_seatMarks[chair] & SEAT_MARK_START) ? 1 : 0;
}

void CQsjpGameStateHolder::MarkSeat(const uint8_t* body, size_t size) {
    // The chair is the little-endian word at bytes 12 to 15, so a shorter body cannot hold it.
    if (!body || size < 16) return;
    const int32_t chair = plat::GetLeI32(body + 12);
    if (chair < 0 || chair >= TABLE_MAX_CHAIRS) return;
    m_seatMarks[chair] |= SEAT_MARK_START;
}

void CQsjpGameStateHolder::ResetSeatMarks() {
    m_word = 0;
    // Only the start bit is dropped; other bits of a mark survive.
    for (int32_t& mark : m_seatMarks) mark &= ~SEAT_MARK_START;
}

int32_t CQsjpGameStateHolder::SetStartRecord(const GameStartRecord& src) {
    ResetSeatMarks();
    m_state.start = src;
    std::memset(&m_result, 0, sizeof(m_result));
    return 0;
}

void CQsjpGameStateHolder::SetResultRecord(const QsjpGameResultRecord& src) {
    // IsPlaying tests bit 0x1 of these flags, so it now answers 0, while the rest of the start
    // record stays readable.
    m_state.start.stateFlags = 0;
    m_result = src;
}

int32_t CQsjpGameStateHolder::SetStartRecord(const uint8_t* bytes, size_t size) {
    // Filled apart from m_state, so a failed read leaves the stored record and the seat marks as
    // they were.
    GameStartRecord start{};
    if (!plat::ReadRecord(start, bytes, size)) return -1;
    return SetStartRecord(start);
}

int32_t CQsjpGameStateHolder::SetResultRecord(const uint8_t* bytes, size_t size) {
    QsjpGameResultRecord result{};
    if (!plat::ReadRecord(result, bytes, size)) return -1;
    SetResultRecord(result);
    return 0;
}

// The module message ring.
#include "engine/message_ring.h"

#include <cassert>
#include <cstddef>

// Messages are stored and taken in arrival order by moving head and tail around a vector that Push
// enlarges before it fills, so equal indices mean empty.
MessageRing::MessageRing() : m_items(16) {}

void MessageRing::Push(const ModuleMessage& message) {
    const int capacity = Capacity();
    // With capacity 16, the push that finds 15 queued first copies them, oldest first, to slots 0
    // to 14 of 32.
    if (m_count >= capacity - 1) {
        std::vector<ModuleMessage> grown(size_t(capacity) * 2);
        for (int i = 0; i < m_count; ++i) grown[size_t(i)] = At(i);
        m_items.swap(grown);
        m_head = 0;
        m_tail = m_count;
    }
    m_items[size_t(m_tail)] = message;
    m_tail = (m_tail + 1) % Capacity();
    ++m_count;
}

bool MessageRing::Pop(ModuleMessage* out) {
    if (m_count == 0) return false;
    if (out) *out = m_items[size_t(m_head)];
    m_head = (m_head + 1) % Capacity();
    --m_count;
    return true;
}

void MessageRing::Clear() {
    m_head = 0;
    m_tail = 0;
    m_count = 0;
}

const ModuleMessage& MessageRing::At(int i) const {
    assert(i >= 0 && i < m_count);
    return m_items[size_t((m_head + i) % Capacity())];
}

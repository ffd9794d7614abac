// The message sequencer: one event out at a time, the rest in posting order.
#include "engine_ui/message_sequencer.h"

#include <cstring>

namespace {

// The length in param2 tells whether there is a copy: an event posted with length 0 has param1 at
// 0 and nothing to free.
void FreePayload(const EventRecord& record) {
    if (record.param2 > 0) delete[] reinterpret_cast<char*>(record.param1);
}

}  // namespace

MessageSequencer::~MessageSequencer() {
    for (const EventRecord& record : m_queue) FreePayload(record);
}

int MessageSequencer::Post(int targetId, int code, const void* payload, uint32_t length) {
    intptr_t copy = 0;
    if (length != 0) {
        char* block = new char[length];
        // A length without a payload still gives the receiver a block of that size, filled with
        // zeros.
        if (payload)
            std::memcpy(block, payload, length);
        else
            std::memset(block, 0, length);
        copy = reinterpret_cast<intptr_t>(block);
    }
    EventRecord record;
    MakeEventRecord(&record, targetId, code, copy, intptr_t(length));
    if (!m_busy) {
        m_busy = 1;
        PostRecord(record);
    } else {
        m_queue.push_back(record);
    }
    return m_busy;
}

int MessageSequencer::SendNext() {
    m_busy = 0;
    if (m_queue.empty()) return 0;
    m_busy = 1;
    // Copied out before pop_front destroys the element. With A out and B and C queued, the first
    // call posts B, the second C, and the third finds the queue empty and goes idle.
    const EventRecord record = m_queue.front();
    m_queue.pop_front();
    PostRecord(record);
    return 1;
}

void MessageSequencer::PostRecord(const EventRecord& record) {
    if (!PostEvent(&record)) FreePayload(record);
}

// Hands engine events to their receivers one at a time. Post copies the payload and posts the
// event at once when the sequencer is idle, else queues it; the receiver calls SendNext when it
// is done with the current one, which posts the next. A posted payload copy (new char[]) belongs
// to its receiver; copies still queued are freed with the sequencer.
//
//     sequencer->Post(boardId, CMD_SHOW_NOTICE, text, len);   // goes out now
//     sequencer->Post(boardId, CMD_SHOW_NOTICE, text2, len2); // waits
//     ... the board, when its notice has faded: sequencer->SendNext();
#pragma once
#include <cstdint>
#include <deque>

#include "engine/attachable_object.h"

class MessageSequencer : public AttachableObject {
public:
    MessageSequencer() = default;
    ~MessageSequencer() override;

    // Always answers 1 (busy).
    virtual int Post(int targetId, int code, const void* payload, uint32_t length);
    // 1 when a queued event was posted, 0 when the queue was empty (the sequencer goes idle).
    virtual int SendNext();
    // Holds back the next post as if an event were out.
    virtual void SetBusy() { m_busy = 1; }

    int IsBusy() const { return m_busy; }
    size_t QueuedCount() const { return m_queue.size(); }

private:
    // Posts the record; a post that does not go out frees its copy, for nobody will.
    void PostRecord(const EventRecord& record);

    std::deque<EventRecord> m_queue;
    int m_busy = 0;
};

// Sign requests: ids, the wait and the reply rule under one lock.
#include "framework/hall_sign_requests.h"

#include <algorithm>
#include <chrono>

// The request is stored before its id is handed out, so a reply that arrives before Wait starts is
// still matched; Wait then finds the event set and returns at once.
uint32_t HallSignRequests::Add(int32_t userId) {
    std::lock_guard<std::mutex> hold(m_lock);
    HallSignRequest request;
    request.id = m_nextId++;
    if (m_nextId == 0) m_nextId = 1;  // 0 names no request
    request.userId = userId;
    m_requests.push_back(request);
    return request.id;
}

// The caller holds m_lock, and the pointer may be used only while it does, because FreeAll can
// empty the list.
HallSignRequest* HallSignRequests::FindLocked(uint32_t id) {
    for (HallSignRequest& r : m_requests)
        if (r.id == id) return &r;
    return nullptr;
}

std::string HallSignRequests::Wait(uint32_t id, uint32_t timeoutMs) {
    std::unique_lock<std::mutex> hold(m_lock);
    // Looked up again after each wake-up: the list may have been freed meanwhile.
    m_changed.wait_for(hold, std::chrono::milliseconds(timeoutMs), [&] {
        const HallSignRequest* r = FindLocked(id);
        return !r || r->eventSet;
    });
    HallSignRequest* request = FindLocked(id);
    if (!request) return {};
    // Cleared under the same lock that reads the text, so TakeReply drops a later reply.
    request->waiting = false;
    const std::string text = request->eventSet ? plat::FieldText(request->text) : std::string();
    std::fill(std::begin(request->text), std::end(request->text), '\0');  // the caller has it
    return text;
}

int HallSignRequests::TakeReply(const HallSignReply& reply) {
    std::lock_guard<std::mutex> hold(m_lock);
    HallSignRequest* request = FindLocked(reply.requestId);
    if (!request || !request->waiting || request->eventSet) return 0;
    // A reply for another user still sets the event: the waiter wakes early with an empty text.
    if (reply.userId == request->userId)
        plat::SetFieldText(request->text, plat::FieldText(reply.sign));
    request->eventSet = true;
    m_changed.notify_all();
    return 1;
}

void HallSignRequests::FreeAll() {
    std::lock_guard<std::mutex> hold(m_lock);
    m_requests.clear();
    // Waiters wake, find their request gone and return an empty text.
    m_changed.notify_all();
}

size_t HallSignRequests::Count() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_requests.size();
}

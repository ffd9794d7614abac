// The sign requests the application has asked the hall for. Each request is named by a 32-bit
// id from a counter (never an address: the id crosses to the hall and comes back in its reply,
// and a reply naming no live request is simply not found). The reply rule and the wait share
// one lock, so a reply that comes after its request stopped waiting is dropped and never
// touches a request's event once the waiter has left.
//
//   uint32_t id = requests.Add(userId);           // waiting, event not set
//   post WM_HALL_GET_SIGN with id
//   std::string sign = requests.Wait(id, 6000);    // empty after the time
//   ... meanwhile, on the thread that took the reply: requests.TakeReply(reply);
#pragma once
#include <condition_variable>
#include <cstdint>
#include <list>
#include <mutex>
#include <string>

#include "framework/hall_protocol.h"

struct HallSignRequest {
    uint32_t id = 0;
    int32_t userId = 0;
    bool eventSet = false;  // the request's manual-reset event
    bool waiting = true;
    char text[256] = {};
};

class HallSignRequests {
public:
    // A new request for the user, waiting, its event not set; answers its id (never 0).
    uint32_t Add(int32_t userId);
    // Waits until the request's event is set or the time has passed; either way the request
    // stops waiting. Answers the reply text, empty on time-out or for an unknown id.
    std::string Wait(uint32_t id, uint32_t timeoutMs);
    // The reply rule: when the reply names a request that is still waiting, copy its text only
    // when the reply's user is the request's, then set the event; answers 1. A reply for a
    // request that is not there or no longer waits is dropped (0).
    int TakeReply(const HallSignReply& reply);
    // Forgets every request (the application ends).
    void FreeAll();
    size_t Count() const;

private:
    HallSignRequest* FindLocked(uint32_t id);

    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::list<HallSignRequest> m_requests;  // kept until the application ends
    uint32_t m_nextId = 1;
};

// Events and semaphores on condition variables. Timed waits use the steady clock: they wait
// for real time even while a test has installed a fake clock.
#include "platform/sync.h"

#include <chrono>

namespace plat {
namespace {

// The predicate is tested before blocking and again after each wakeup, so neither a spurious
// wakeup nor a signal another thread already took ends the wait. The caller holds the lock, and
// holds it again on return. A timeout of 0 only polls.
template <class Pred>
bool WaitFor(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, uint32_t timeoutMs,
             Pred pred) {
    if (timeoutMs == INFINITE) {
        cv.wait(lock, pred);
        return true;
    }
    return cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), pred);
}

}  // namespace

Event::Event(bool manualReset, bool initialState) : m_manual(manualReset), m_state(initialState) {}

void Event::Set() {
    {
        std::lock_guard<std::mutex> g(m_mutex);
        m_state = true;
    }
    // A manual-reset event stays set, so all waiters may pass; an auto-reset one admits a single
    // waiter, and waking more would only send them back to sleep.
    if (m_manual)
        m_cv.notify_all();
    else
        m_cv.notify_one();
}

void Event::Reset() {
    std::lock_guard<std::mutex> g(m_mutex);
    m_state = false;
}

bool Event::IsSet() {
    std::lock_guard<std::mutex> g(m_mutex);
    return m_state;
}

uint32_t Event::Wait(uint32_t timeoutMs) {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!WaitFor(m_cv, lock, timeoutMs, [this] { return m_state; })) return WAIT_TIMEOUT;
    // Cleared under the same lock as the test, so one Set releases one waiter.
    if (!m_manual) m_state = false;
    return WAIT_OBJECT_0;
}

Semaphore::Semaphore(long initialCount, long maximumCount)
    : m_count(initialCount), m_max(maximumCount) {}

bool Semaphore::Release(long count, long* previous) {
    {
        std::lock_guard<std::mutex> g(m_mutex);
        // Stored before the check, so a refused release still reports the count. With count 2 and
        // maximum 3, releasing 2 is refused and the count stays 2.
        if (previous) *previous = m_count;
        if (count <= 0 || m_count + count > m_max) return false;
        m_count += count;
    }
    if (count == 1)
        m_cv.notify_one();
    else
        m_cv.notify_all();
    return true;
}

uint32_t Semaphore::Wait(uint32_t timeoutMs) {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!WaitFor(m_cv, lock, timeoutMs, [this] { return m_count > 0; })) return WAIT_TIMEOUT;
    --m_count;
    return WAIT_OBJECT_0;
}

}  // namespace plat

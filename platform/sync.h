// Locks and wait objects with the semantics the program's threads expect: a re-entrant
// critical section, manual- and auto-reset events with timed waits, a counting semaphore.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace plat {

inline constexpr uint32_t INFINITE = 0xFFFFFFFFu;
inline constexpr uint32_t WAIT_OBJECT_0 = 0;
inline constexpr uint32_t WAIT_TIMEOUT = 258;

class CriticalSection {
public:
    void Enter() { m_mutex.lock(); }
    bool TryEnter() { return m_mutex.try_lock(); }
    void Leave() { m_mutex.unlock(); }
    // Lockable, so std::lock_guard / std::unique_lock work on it.
    void lock() { Enter(); }
    bool try_lock() { return TryEnter(); }
    void unlock() { Leave(); }

private:
    std::recursive_mutex m_mutex;
};

class CriticalSectionLock {
public:
    explicit CriticalSectionLock(CriticalSection& cs) : m_cs(cs) { m_cs.Enter(); }
    ~CriticalSectionLock() { m_cs.Leave(); }
    CriticalSectionLock(const CriticalSectionLock&) = delete;
    CriticalSectionLock& operator=(const CriticalSectionLock&) = delete;

private:
    CriticalSection& m_cs;
};

class Event {
public:
    Event(bool manualReset, bool initialState);
    void Set();
    void Reset();
    bool IsSet();
    // WAIT_OBJECT_0 when signalled (an auto-reset event is then reset), WAIT_TIMEOUT otherwise.
    uint32_t Wait(uint32_t timeoutMs = INFINITE);

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_manual;
    bool m_state;
};

class Semaphore {
public:
    Semaphore(long initialCount, long maximumCount);
    // Adds count; refuses (false) when that would pass the maximum. previous gets the old count.
    bool Release(long count = 1, long* previous = nullptr);
    uint32_t Wait(uint32_t timeoutMs = INFINITE);

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    long m_count;
    long m_max;
};

}  // namespace plat

// The engine clock: milliseconds since the core was built, from the performance counter, with the
// 32-bit tick count as the fallback whenever the counter would make time run backwards.
#pragma once
#include <cstdint>

class PerfClock {
public:
    PerfClock();  // reads the counter frequency, the counter and the tick count
    virtual ~PerfClock() = default;

    virtual int64_t GetTime();

private:
    int64_t m_frequency;
    int64_t m_counterStart;
    uint32_t m_tickStart;
    int64_t m_last;
};

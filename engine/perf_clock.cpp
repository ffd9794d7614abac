// Engine clock on plat::clock, so tests drive it with the fake clock.
#include "engine/perf_clock.h"

#include "platform/clock.h"

PerfClock::PerfClock()
    : m_frequency(plat::QueryPerformanceFrequency()),
      m_counterStart(plat::QueryPerformanceCounter()),
      m_tickStart(plat::GetTickCount()),
      // Starting from the raw counter makes the first reading come from the tick count.
      m_last(m_counterStart) {}

int64_t PerfClock::GetTime() {
    if (m_frequency > 0) {
        const int64_t d = plat::QueryPerformanceCounter() - m_counterStart;
        // Split so that a long run on a fast counter cannot overflow d * 1000.
        const int64_t ms = d / m_frequency * 1000 + d % m_frequency * 1000 / m_frequency;
        if (ms >= m_last) {
            m_last = ms;
            return ms;
        }
    }
    const uint32_t t = plat::GetTickCount();
    int64_t value;
    if (t >= m_tickStart)
        value = int64_t(t - m_tickStart);
    else
        value = int64_t(uint32_t(t - m_tickStart)) - 1;
    m_last = value;
    return value;
}

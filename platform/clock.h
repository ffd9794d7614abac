// Time for the whole program: the 32-bit millisecond tick that wraps, the performance counter,
// local time and sleeping. Everything reads time through the current ClockSource so that tests
// can install a FakeClock and move time by hand.
#pragma once
#include <cstdint>
#include <mutex>

namespace plat {

struct SYSTEMTIME {
    uint16_t wYear = 0;
    uint16_t wMonth = 0;
    uint16_t wDayOfWeek = 0;
    uint16_t wDay = 0;
    uint16_t wHour = 0;
    uint16_t wMinute = 0;
    uint16_t wSecond = 0;
    uint16_t wMilliseconds = 0;
};

class ClockSource {
public:
    virtual ~ClockSource() = default;
    virtual uint32_t TickCount() = 0;          // ms since some start, wraps at 2^32
    virtual int64_t PerformanceCounter() = 0;  // ticks of PerformanceFrequency()
    virtual int64_t PerformanceFrequency() = 0;
    virtual int64_t UnixTime() = 0;  // seconds since 1970-01-01 00:00 UTC
    virtual SYSTEMTIME LocalTime() = 0;
    virtual void SleepMs(uint32_t ms) = 0;
};

uint32_t GetTickCount();
int64_t QueryPerformanceCounter();
int64_t QueryPerformanceFrequency();
int64_t GetUnixTime();
void GetLocalTime(SYSTEMTIME* out);
SYSTEMTIME GetLocalTime();
void Sleep(uint32_t ms);

// Replaces the clock for the whole process; nullptr restores the system clock.
// Returns the previous source (nullptr for the system clock).
ClockSource* SetClockSource(ClockSource* source);
// The installed source, nullptr while the system clock runs (message loops poll a fake clock).
ClockSource* GetClockSource();

// A clock that stands still until a test advances it. Sleep advances it by the time slept.
// Local time starts at the given moment and moves with the tick.
class FakeClock : public ClockSource {
public:
    explicit FakeClock(uint32_t startTick = 0,
                       int64_t startUnix = 1482743103 /* 2016-12-26 09:05:03 UTC */);
    ~FakeClock() override;

    // Installs this clock process-wide until it is destroyed or Uninstall is called.
    void Install();
    void Uninstall();

    void Advance(uint32_t ms);
    void SetTick(uint32_t tick);
    // Sets the local wall time shown by LocalTime (and UnixTime, as if the zone were UTC).
    void SetLocalTime(int year, int month, int day, int hour, int minute, int second, int ms = 0);

    uint32_t TickCount() override;
    int64_t PerformanceCounter() override;
    int64_t PerformanceFrequency() override { return 1000000; }
    int64_t UnixTime() override;
    SYSTEMTIME LocalTime() override;
    void SleepMs(uint32_t ms) override { Advance(ms); }

private:
    std::mutex m_lock;
    uint32_t m_tick;
    uint64_t m_elapsedMs = 0;  // total advanced, for the counter and wall time
    int64_t m_wallStartMs;     // wall time in ms (treated as local) at m_elapsedMs == 0
    ClockSource* m_previous = nullptr;
    bool m_installed = false;
};

}  // namespace plat

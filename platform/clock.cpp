// System clock through clock_gettime, and the fake clock for tests.
#include "platform/clock.h"

#include <atomic>
#include <ctime>
#include <thread>

namespace plat {
namespace {

// Every time call here goes through one replaceable source: the free functions ask Source() on
// each call, which gives the installed clock or, with none installed, the system clock. A
// FakeClock holds a tick, a total of elapsed milliseconds and a wall start under its own mutex,
// and its wall time is start plus elapsed. Advance moves tick and elapsed together, while SetTick
// changes the tick alone and leaves counter and wall time as they were. Install remembers the
// source it replaces and Uninstall puts that one back, so nested fakes have to be uninstalled in
// reverse order.
SYSTEMTIME ToSystemTime(const tm& t, int milliseconds) {
    SYSTEMTIME st;
    st.wYear = uint16_t(t.tm_year + 1900);
    st.wMonth = uint16_t(t.tm_mon + 1);
    st.wDayOfWeek = uint16_t(t.tm_wday);
    st.wDay = uint16_t(t.tm_mday);
    st.wHour = uint16_t(t.tm_hour);
    st.wMinute = uint16_t(t.tm_min);
    st.wSecond = uint16_t(t.tm_sec);
    st.wMilliseconds = uint16_t(milliseconds);
    return st;
}

class SystemClock : public ClockSource {
public:
    uint32_t TickCount() override {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        uint64_t ms = uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u;
        // Cutting to 32 bits makes the tick wrap after about 49.7 days, so callers compare ticks
        // by unsigned subtraction.
        return uint32_t(ms);
    }
    int64_t PerformanceCounter() override {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
    }
    int64_t PerformanceFrequency() override { return 1000000000; }
    int64_t UnixTime() override { return int64_t(time(nullptr)); }
    SYSTEMTIME LocalTime() override {
        timespec ts{};
        clock_gettime(CLOCK_REALTIME, &ts);
        tm t{};
        time_t secs = ts.tv_sec;
        localtime_r(&secs, &t);
        return ToSystemTime(t, int(ts.tv_nsec / 1000000));
    }
    void SleepMs(uint32_t ms) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
};

std::atomic<ClockSource*> g_source{nullptr};

// Never destroyed: threads that outlive main (a display's own thread) still read the clock
// while the statics go.
SystemClock& System() {
    static SystemClock* clock = new SystemClock;
    return *clock;
}

ClockSource& Source() {
    // Loaded once, so the test and the use see the same pointer. The source is not owned: it must
    // outlive any call still running on it.
    ClockSource* s = g_source.load(std::memory_order_acquire);
    return s ? *s : System();
}

// Days from 1970-01-01 for a civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years run from March, which puts the leap day last. 1970-01-01 becomes year 1969, era 4, yoe
    // 369, doy 306, doe 135080, and 584388 + 135080 - 719468 = 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + int64_t(doe) - 719468;
}

}  // namespace

uint32_t GetTickCount() {
    return Source().TickCount();
}
int64_t QueryPerformanceCounter() {
    return Source().PerformanceCounter();
}
int64_t QueryPerformanceFrequency() {
    return Source().PerformanceFrequency();
}
int64_t GetUnixTime() {
    return Source().UnixTime();
}
void GetLocalTime(SYSTEMTIME* out) {
    if (out) *out = Source().LocalTime();
}
SYSTEMTIME GetLocalTime() {
    return Source().LocalTime();
}
void Sleep(uint32_t ms) {
    Source().SleepMs(ms);
}

ClockSource* SetClockSource(ClockSource* source) {
    return g_source.exchange(source, std::memory_order_acq_rel);
}

ClockSource* GetClockSource() {
    return g_source.load(std::memory_order_acquire);
}

FakeClock::FakeClock(uint32_t startTick, int64_t startUnix)
    : m_tick(startTick), m_wallStartMs(startUnix * 1000) {}

FakeClock::~FakeClock() {
    Uninstall();
}

void FakeClock::Install() {
    if (m_installed) return;
    // A second Install must not get here: m_previous would become this clock itself.
    m_previous = SetClockSource(this);
    m_installed = true;
}

void FakeClock::Uninstall() {
    if (!m_installed) return;
    SetClockSource(m_previous);
    m_installed = false;
}

void FakeClock::Advance(uint32_t ms) {
    std::lock_guard<std::mutex> g(m_lock);
    m_tick += ms;  // wraps like the real tick
    m_elapsedMs += ms;
}

void FakeClock::SetTick(uint32_t tick) {
    std::lock_guard<std::mutex> g(m_lock);
    m_tick = tick;
}

void FakeClock::SetLocalTime(int year, int month, int day, int hour, int minute, int second,
                             int ms) {
    std::lock_guard<std::mutex> g(m_lock);
    int64_t days = DaysFromCivil(year, unsigned(month), unsigned(day));
    int64_t wall = ((days * 24 + hour) * 60 + minute) * 60 + second;
    // Elapsed time is taken off because readers add it back; the given moment is then what shows
    // now.
    m_wallStartMs = wall * 1000 + ms - int64_t(m_elapsedMs);
}

uint32_t FakeClock::TickCount() {
    std::lock_guard<std::mutex> g(m_lock);
    return m_tick;
}

int64_t FakeClock::PerformanceCounter() {
    std::lock_guard<std::mutex> g(m_lock);
    // Microseconds, to match the frequency of 1000000.
    return int64_t(m_elapsedMs) * 1000;
}

int64_t FakeClock::UnixTime() {
    std::lock_guard<std::mutex> g(m_lock);
    int64_t ms = m_wallStartMs + int64_t(m_elapsedMs);
    // Rounds down before 1970 too: -1 ms gives second -1, not 0.
    return ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
}

SYSTEMTIME FakeClock::LocalTime() {
    int64_t ms;
    {
        std::lock_guard<std::mutex> g(m_lock);
        ms = m_wallStartMs + int64_t(m_elapsedMs);
    }
    time_t secs = time_t(ms >= 0 ? ms / 1000 : (ms - 999) / 1000);
    tm t{};
    gmtime_r(&secs, &t);  // the fake's wall time is local time already
    // Keeps the remainder in 0 to 999: -1 ms gives 999, which fits second -1 above.
    return ToSystemTime(t, int(((ms % 1000) + 1000) % 1000));
}

}  // namespace plat

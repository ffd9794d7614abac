// GBK conversions and cuts, the fake clock, events and semaphores.
#include <gtest/gtest.h>

#include <thread>

#include "platform/clock.h"
#include "platform/sync.h"
#include "platform/text.h"

namespace {

TEST(Text, GbkRoundTripsThroughUtf8) {
    const std::string gbk = "牌背面71x96";  // compiled to GBK
    ASSERT_EQ(gbk.size(), 11u);             // three two-byte characters and five ASCII bytes
    EXPECT_EQ(plat::GbkToUtf8(gbk), "\xe7\x89\x8c\xe8\x83\x8c\xe9\x9d\xa2" "71x96");
    EXPECT_EQ(plat::Utf8ToGbk(plat::GbkToUtf8(gbk)), gbk);
    EXPECT_EQ(plat::GbkToUnicode(gbk).substr(0, 3), std::u32string(U"\u724c\u80cc\u9762"));
}

TEST(Text, BadBytesBecomeQuestionMarksAndTheRestSurvives) {
    EXPECT_EQ(plat::GbkToUtf8(std::string("a\xff" "b", 3)), "a?b");
    EXPECT_EQ(plat::GbkToUtf8(std::string("ab\x81", 3)), "ab?");  // cut in the middle
    EXPECT_EQ(plat::Utf8ToGbk("x\xc3(y"), "x?(y");
}

TEST(Text, CutsOnCharacterBoundaries) {
    const std::string s = "a宋体b";  // a, 2 bytes, 2 bytes, b
    struct Case { size_t max; size_t want; } cases[] = {
        {0, 0}, {1, 1}, {2, 1}, {3, 3}, {4, 3}, {5, 5}, {6, 6}, {99, 6}};
    for (auto c : cases) EXPECT_EQ(plat::GbkCutLength(s, c.max), c.want) << c.max;
    EXPECT_EQ(plat::GbkCut(s, 4), "a宋");
}

TEST(Text, CaseMappingLeavesTrailBytesAlone) {
    // 0x81 0x61: a two-byte character whose trail byte is 'a'.
    const std::string s = std::string("Ab\x81" "a", 4);
    EXPECT_EQ(plat::GbkToUpperAscii(s), std::string("AB\x81" "a", 4));
    EXPECT_EQ(plat::GbkToLowerAscii(s), std::string("ab\x81" "a", 4));
    EXPECT_EQ(plat::GbkCompareNoCase("GameSet", "gAMEsET"), 0);
    EXPECT_NE(plat::GbkCompareNoCase(std::string("\x81" "a", 2), std::string("\x81" "A", 2)), 0);
    EXPECT_LT(plat::GbkCompareNoCase("ab", "abc"), 0);
}

TEST(Clock, FakeClockDrivesTickSleepAndLocalTime) {
    plat::FakeClock fake(0xFFFFFFF0u);
    fake.SetLocalTime(2016, 12, 26, 23, 59, 59, 500);
    fake.Install();
    EXPECT_EQ(plat::GetTickCount(), 0xFFFFFFF0u);
    plat::Sleep(0x20);  // advances the fake clock, and the tick wraps
    EXPECT_EQ(plat::GetTickCount(), 0x10u);
    EXPECT_EQ(uint32_t(plat::GetTickCount() - 0xFFFFFFF0u), 0x20u);
    plat::Sleep(500 - 0x20);
    plat::SYSTEMTIME t = plat::GetLocalTime();
    EXPECT_EQ(t.wYear, 2016);
    EXPECT_EQ(t.wMonth, 12);
    EXPECT_EQ(t.wDay, 27);
    EXPECT_EQ(t.wHour, 0);
    EXPECT_EQ(t.wSecond, 0);
    EXPECT_EQ(plat::QueryPerformanceCounter() / (plat::QueryPerformanceFrequency() / 1000), 500);
    fake.Uninstall();
    EXPECT_GT(plat::GetLocalTime().wYear, 2020);
}

TEST(Sync, AutoResetEventWakesOneWaiterAndResets) {
    plat::Event ev(false, false);
    EXPECT_EQ(ev.Wait(10), plat::WAIT_TIMEOUT);
    ev.Set();
    EXPECT_EQ(ev.Wait(0), plat::WAIT_OBJECT_0);
    EXPECT_EQ(ev.Wait(0), plat::WAIT_TIMEOUT);

    plat::Event manual(true, false);
    std::thread t([&] { manual.Set(); });
    EXPECT_EQ(manual.Wait(plat::INFINITE), plat::WAIT_OBJECT_0);
    t.join();
    EXPECT_EQ(manual.Wait(0), plat::WAIT_OBJECT_0);  // stays set
    manual.Reset();
    EXPECT_FALSE(manual.IsSet());
}

TEST(Sync, SemaphoreCountsAndRefusesPastItsMaximum) {
    plat::Semaphore sem(1, 2);
    EXPECT_EQ(sem.Wait(0), plat::WAIT_OBJECT_0);
    EXPECT_EQ(sem.Wait(5), plat::WAIT_TIMEOUT);
    long prev = -1;
    EXPECT_TRUE(sem.Release(2, &prev));
    EXPECT_EQ(prev, 0);
    EXPECT_FALSE(sem.Release(1));
    EXPECT_EQ(sem.Wait(0), plat::WAIT_OBJECT_0);
    EXPECT_EQ(sem.Wait(0), plat::WAIT_OBJECT_0);
}

TEST(Sync, CriticalSectionIsReentrant) {
    plat::CriticalSection cs;
    plat::CriticalSectionLock a(cs);
    plat::CriticalSectionLock b(cs);
    std::thread t([&] { EXPECT_FALSE(cs.TryEnter()); });
    t.join();
}

}  // namespace

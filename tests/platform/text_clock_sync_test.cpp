// GBK conversions and cuts, the fake clock, events and semaphores.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/sync.h"
#include "platform/text.h"

namespace {

TEST(Text, GbkRoundTripsThroughUtf8) {
    const std::string gbk = "牌背面71x96";  // compiled to GBK
    ASSERT_EQ(gbk.size(), 11u);             // three two-byte characters and five ASCII bytes
    EXPECT_EQ(plat::GbkToUtf8(gbk),
              "\xe7\x89\x8c\xe8\x83\x8c\xe9\x9d\xa2"
              "71x96");
    EXPECT_EQ(plat::Utf8ToGbk(plat::GbkToUtf8(gbk)), gbk);
    EXPECT_EQ(plat::GbkToUnicode(gbk).substr(0, 3), std::u32string(U"\u724c\u80cc\u9762"));
}

TEST(Text, BadBytesBecomeQuestionMarksAndTheRestSurvives) {
    EXPECT_EQ(plat::GbkToUtf8(std::string("a\xff"
                                          "b",
                                          3)),
              "a?b");
    EXPECT_EQ(plat::GbkToUtf8(std::string("ab\x81", 3)), "ab?");  // cut in the middle
    EXPECT_EQ(plat::Utf8ToGbk("x\xc3(y"), "x?(y");
    // In code points the mark is one code point too, and those after it stay whole.
    EXPECT_EQ(plat::GbkToUnicode("a\xff牌\x81"), std::u32string(U"a?\u724c?"));
}

// One character at a time, as the glyph renderer asks: the first character only, and '?' for
// one GBK does not map or one cut short, after which the next converts as ever.
TEST(Text, OneCharacterToItsCodePoint) {
    const struct {
        std::string gbk;
        char32_t code;
    } cases[] = {{"A", U'A'},        {"牌", U'\u724c'}, {"牌背", U'\u724c'}, {"\x81", U'?'},
                 {"\x81\x20", U'?'}, {"\xff", U'?'},    {"", U'?'},          {"背", U'\u80cc'}};
    for (const auto& c : cases)
        EXPECT_EQ(plat::GbkCharToUnicode(c.gbk), c.code) << plat::GbkToUtf8(c.gbk);
}

// The converters kept open are each thread's own: threads converting at once, with bad bytes
// among the good, all get their own texts back.
TEST(Text, ConvertersOfThreadsAtOnce) {
    const std::string gbk = "牌背面71x96";
    const std::string utf8 = plat::GbkToUtf8(gbk);
    std::vector<std::thread> threads;
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 500; ++i) {
                wrong[t] += plat::GbkToUtf8(gbk) != utf8;
                wrong[t] += plat::Utf8ToGbk(utf8 + "\xc3(") != gbk + "?(";
                wrong[t] += plat::GbkToUnicode(gbk + "\x81").back() != U'?';
                wrong[t] += plat::GbkCharToUnicode("面") != U'\u9762';
            }
        });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

TEST(Text, CutsOnCharacterBoundaries) {
    const std::string s = "a宋体b";  // a, 2 bytes, 2 bytes, b
    struct Case {
        size_t max;
        size_t want;
    } cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 3}, {4, 3}, {5, 5}, {6, 6}, {99, 6}};
    for (auto c : cases) EXPECT_EQ(plat::GbkCutLength(s, c.max), c.want) << c.max;
    EXPECT_EQ(plat::GbkCut(s, 4), "a宋");
}

TEST(Text, CaseMappingLeavesTrailBytesAlone) {
    // 0x81 0x61: a two-byte character whose trail byte is 'a'.
    const std::string s = std::string(
        "Ab\x81"
        "a",
        4);
    EXPECT_EQ(plat::GbkToUpperAscii(s), std::string("AB\x81"
                                                    "a",
                                                    4));
    EXPECT_EQ(plat::GbkToLowerAscii(s), std::string("ab\x81"
                                                    "a",
                                                    4));
    EXPECT_EQ(plat::GbkCompareNoCase("GameSet", "gAMEsET"), 0);
    EXPECT_NE(plat::GbkCompareNoCase(std::string("\x81"
                                                 "a",
                                                 2),
                                     std::string("\x81"
                                                 "A",
                                                 2)),
              0);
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

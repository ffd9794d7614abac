// The shared helpers, the generator seam and the emoticon list.
#include "rules/game_helpers.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/clock.h"
#include "rules/crt_random.h"
#include "tests/rules/scripted_rand.h"

namespace {

// Seeding with 1 fixes the sequence. These are the well-known first numbers of the C runtime's
// 15-bit rand, so a change to the multiplier, increment or shift breaks the test at once.
TEST(CrtRandom, MatchesTheFifteenBitGenerator) {
    CrtRandSource generator;
    generator.Seed(1);
    // The first numbers of the generator seeded with 1.
    EXPECT_EQ(generator.Next(), 41);
    EXPECT_EQ(generator.Next(), 18467);
    EXPECT_EQ(generator.Next(), 6334);
    // Both ends are inclusive: 0 and CRT_RAND_MAX itself are legal draws. ASSERT ends the test at
    // the first bad number instead of reporting a thousand.
    for (int i = 0; i < 1000; ++i) {
        int32_t r = generator.Next();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, CRT_RAND_MAX);
    }
}

TEST(GameHelpers, RandomPicksReseedWithCalendarTime) {
    plat::FakeClock clock(1000, 1700000000);
    clock.Install();
    // The scripted draws are used up in order: 32767 gives 32767 % 3 = 1, then 7 gives 10 + 7 % 3
    // = 11. The upper bound 12 counts as a possible result, hence the modulus 3.
    ScriptedRand rand({32767, 7});
    EXPECT_EQ(RandomBelow(3), 32767 % 3);
    EXPECT_EQ(RandomBetween(10, 12), 10 + 7 % 3);
    EXPECT_EQ(RandomBetween(5, 5), 5);  // no reseed, no draw
    // Three calls so far but two seeds, as the call with equal bounds took none. Each seed is the
    // fake clock's calendar time, not its tick 1000.
    ASSERT_EQ(rand.seeds.size(), 2u);
    EXPECT_EQ(rand.seeds[0], 1700000000u);
    // A bound of 0 yields 0 instead of reaching a modulus by zero.
    EXPECT_EQ(RandomBelow(0), 0);
}

// Times are tick differences in milliseconds. The return value tells whether a start tick was
// given, and the outputs are written either way, which is why they begin at -1 here.
TEST(GameHelpers, ElapsedSince) {
    plat::FakeClock clock(100000);
    clock.Install();
    int32_t seconds = -1, minutes = -1;
    EXPECT_EQ(GetElapsedSince(0, seconds, minutes, 60), 0);
    EXPECT_EQ(seconds, 0);
    EXPECT_EQ(minutes, 0);
    // 90 s exceeds the cap of 60 s: the call still returns 1, but both outputs become 0 rather
    // than the cap.
    EXPECT_EQ(GetElapsedSince(100000 - 90000, seconds, minutes, 60), 1);  // above the cap
    EXPECT_EQ(seconds, 0);
    EXPECT_EQ(minutes, 0);
    // 90500 ms is cut to 90 whole seconds. Minutes are the same span in another unit (90 / 60 =
    // 1), so seconds is the total and not the remainder of 30.
    EXPECT_EQ(GetElapsedSince(100000 - 90500, seconds, minutes, 600), 1);
    EXPECT_EQ(seconds, 90);
    EXPECT_EQ(minutes, 1);
    clock.SetTick(5000);  // the tick wrapped since 0xFFFFF000
    // Unsigned subtraction carries over the wrap: 4096 ms up to it plus 5000 after it is 9096 ms,
    // so 9 s.
    EXPECT_EQ(GetElapsedSince(0xFFFFF000u, seconds, minutes, 600), 1);
    EXPECT_EQ(seconds, 9);
}

TEST(GameHelpers, LevelTitleIsCutOnACharacterBoundary) {
    LevelTitleMap titles;
    LevelTitleEntry entry;
    entry.level = 3;
    // Fourteen ASCII bytes and a two-byte character: 16 bytes, which must not be cut in half.
    const char text[] = "abcdefghijklmn\xB0\xA1xyz";
    std::memcpy(entry.title, text, sizeof(text));
    titles[3] = entry;
    char out[16];
    std::memset(out, '#', sizeof(out));
    // Sixteen bytes leave room for 15 and the terminator. The fifteenth would be the first half of
    // the two-byte character, so the copy ends after 14.
    ASSERT_TRUE(CopyLevelTitle(titles, 3, out, sizeof(out)));
    EXPECT_STREQ(out, "abcdefghijklmn");

    char big[32];
    ASSERT_TRUE(CopyLevelTitle(titles, 3, big, sizeof(big)));
    EXPECT_STREQ(big, text);

    std::memset(out, '#', sizeof(out));
    // An unknown level returns false and leaves the caller's buffer as it was, shown by the '#'
    // fill.
    EXPECT_FALSE(CopyLevelTitle(titles, 4, out, sizeof(out)));
    EXPECT_EQ(out[0], '#');
}

TEST(GameHelpers, FlagTestsFillsAndSums) {
    const int32_t flags[] = {0x6, 0x4, 0x4004};
    EXPECT_EQ(AllHaveFlag4(flags, 3), 1);
    EXPECT_EQ(AllHaveFlag2(flags, 3), 0);
    EXPECT_EQ(AllHaveFlag2(flags, 1), 1);
    EXPECT_EQ(AnyHasFlags(flags, 3, 0x4004), 1);
    // 0x6 and 0x4 share bit 0x4 with the mask, yet the answer is 0: a single entry must hold all
    // bits of the mask.
    EXPECT_EQ(AnyHasFlags(flags, 2, 0x4004), 0);
    // With no entries the "all" tests hold.
    EXPECT_EQ(AllHaveFlag4000(flags, 0), 1);

    int32_t buffer[3] = {1, 2, 3};
    // The return value is -1 whatever the count, and a count of 0 writes nothing.
    EXPECT_EQ(FillMinusOne(buffer, 0), -1);
    EXPECT_EQ(buffer[0], 1);
    EXPECT_EQ(FillMinusOne(buffer, 2), -1);
    EXPECT_EQ(buffer[1], -1);
    EXPECT_EQ(buffer[2], 3);
    EXPECT_EQ(SumInts(flags, 2), 10);

    const int32_t have[] = {0, 2, 0, 1};
    const int32_t need[] = {9, 2, 0, 1};  // index 0 ignored
    const int32_t tooMuch[] = {0, 3, 0, 0};
    EXPECT_EQ(CoversCounts(have, need, 4), 1);
    EXPECT_EQ(CoversCounts(have, tooMuch, 4), 0);

    const int32_t list[] = {-1, 4, -1};
    EXPECT_EQ(ContainsValue(list, 3, 4), 1);
    // -1 marks an empty place, so searching for it fails even though the list holds it.
    EXPECT_EQ(ContainsValue(list, 3, -1), 0);
    EXPECT_EQ(IsPositive(0), 0);
    EXPECT_EQ(IsEmptyOrZero(""), 1);
    EXPECT_EQ(IsEmptyOrZero("0"), 1);
    // The test compares text, not a number: "00" is not taken as zero.
    EXPECT_EQ(IsEmptyOrZero("00"), 0);
}

TEST(GameHelpers, BaseValueTables) {
    EXPECT_EQ(GetLevelOfValue(0, 1), 0);
    EXPECT_EQ(GetLevelOfValue(10, 1), 1);
    EXPECT_EQ(GetLevelOfValue(86640, 1), 19);
    EXPECT_EQ(GetLevelOfValue(100, 10), 1);
    // The second argument scales the steps: 100 with unit 10 has the level that 10 has with unit
    // 1.
    EXPECT_EQ(GetLevelOfValue(300, 10), 2);
    EXPECT_EQ(GetLevelOfValue(-5, 1), 0);
    const int32_t values[] = {500, 100};
    // The smallest entry decides, so 500 has no influence here.
    EXPECT_EQ(GetBaseByMinLevel(values, 0, 2, 1), 5);  // level 4 of 100
    const int32_t a[] = {350, 900};
    EXPECT_EQ(CalcScoreMultiplier(a, 0, 2), 2);
    const int32_t b[] = {50};
    EXPECT_EQ(CalcScoreMultiplier(b, 25, 1), 3);
    const int32_t c[] = {1000};
    EXPECT_EQ(CalcScoreMultiplier(c, 0, 1), 8);
}

TEST(GameHelpers, EmoticonCodes) {
    const auto& list = EmoticonCodeList();
    ASSERT_EQ(list.size(), 11u);
    EXPECT_EQ(list[0], EMOTICON_CODES[0]);
    EXPECT_EQ(list[2], "#beated");
    EXPECT_EQ(list[10], "#sexy");
}

}  // namespace

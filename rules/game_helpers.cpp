// The shared helpers of the table logic and the card rules.
#include "rules/game_helpers.h"

#include <cstring>

#include "platform/clock.h"
#include "platform/text.h"
#include "rules/crt_random.h"

namespace {

// Ascending, which the search from the top in GetLevelOfValue relies on; entry i here pairs with
// entry i of kLevelBases, so both must change together.
constexpr int32_t kLevelThresholds[20] = {0,     10,    30,    60,    100,   200,  400,
                                          640,   920,   1240,  2140,  4640,  7390, 10390,
                                          13640, 20640, 35640, 51640, 68640, 86640};
constexpr int32_t kLevelBases[20] = {1,  2,  3,  4,  5,  10,  12,  14,  16,  18,
                                     50, 55, 60, 65, 70, 150, 160, 170, 180, 190};

void ReseedFromCalendar() {
    CrtSrand(static_cast<uint32_t>(plat::GetUnixTime()));
}

// Reads values[0] unchecked, so both callers test n > 0 first.
int32_t SmallestOf(const int32_t* values, int32_t n) {
    int32_t smallest = values[0];
    for (int32_t i = 1; i < n; ++i)
        if (values[i] < smallest) smallest = values[i];
    return smallest;
}

}  // namespace

const char* const EMOTICON_CODES[EMOTICON_CODE_COUNT] = {
    "#电话", "#便便", "#beated",   "#cool",  "#cry", "#embarrassed",
    "#en",   "#hurt", "#innocent", "#loser", "#sexy"};

const std::vector<std::string>& EmoticonCodeList() {
    static const std::vector<std::string> list(EMOTICON_CODES,
                                               EMOTICON_CODES + EMOTICON_CODE_COUNT);
    return list;
}

int32_t RandomBelow(int32_t n) {
    ReseedFromCalendar();
    int32_t r = CrtRand();
    return n > 0 ? r % n : 0;
}

int32_t RandomBetween(int32_t a, int32_t b) {
    if (a == b) return b;
    ReseedFromCalendar();
    // Worked in 64 bits because b - a + 1 can exceed 32 bits, as with a = -2000000000 and b =
    // 2000000000.
    int64_t span = static_cast<int64_t>(b) - a + 1;
    if (span <= 0) return a;  // b below a: no range to pick from
    return static_cast<int32_t>(a + CrtRand() % span);
}

int32_t GetElapsedSince(uint32_t tick, int32_t& seconds, int32_t& minutes, int32_t cap) {
    if (tick == 0) {
        seconds = minutes = 0;
        return 0;
    }
    // Unsigned subtraction survives the wrap of the counter: tick 0xFFFFFF00 and a count of 0x100
    // now give 0x200, which is 512 ms.
    uint32_t elapsedMs = plat::GetTickCount() - tick;
    seconds = static_cast<int32_t>(elapsedMs / 1000);
    // Done before the minutes are derived, so an elapsed time above cap zeroes both outputs.
    if (seconds > cap) seconds = 0;
    minutes = seconds / 60;
    return 1;
}

bool CopyLevelTitle(const LevelTitleMap& titles, int32_t level, char* out, size_t outSize) {
    // With outSize 0 there is no room for the terminator, and outSize - 1 below would wrap to a
    // huge limit.
    if (outSize == 0) return false;
    auto it = titles.find(level);
    if (it == titles.end()) return false;
    const char* title = it->second.title;
    // Bounded by the array, so a title that fills all 32 bytes without a terminator is not read
    // past its end.
    size_t length = strnlen(title, sizeof(it->second.title));
    size_t cut = plat::GbkCutLength(std::string_view(title, length), outSize - 1);
    std::memcpy(out, title, cut);
    out[cut] = '\0';
    return true;
}

// Each value must hold all the bits of flags, not just one; with n <= 0 the answer is 1, whereas
// AnyHasFlags gives 0.
int32_t AllHaveFlags(const int32_t* values, int32_t n, int32_t flags) {
    for (int32_t i = 0; i < n; ++i)
        if ((values[i] & flags) != flags) return 0;
    return 1;
}

int32_t AnyHasFlags(const int32_t* values, int32_t n, int32_t flags) {
    for (int32_t i = 0; i < n; ++i)
        if ((values[i] & flags) == flags) return 1;
    return 0;
}

int32_t AllHaveFlag2(const int32_t* values, int32_t n) {
    return AllHaveFlags(values, n, 0x2);
}
int32_t AllHaveFlag4(const int32_t* values, int32_t n) {
    return AllHaveFlags(values, n, 0x4);
}
int32_t AllHaveFlag4000(const int32_t* values, int32_t n) {
    return AllHaveFlags(values, n, 0x4000);
}

int32_t FillMinusOne(int32_t* buffer, int32_t n) {
    for (int32_t i = 0; i < n; ++i) buffer[i] = -1;
    return -1;
}

int32_t SumInts(const int32_t* values, int32_t n) {
    int32_t sum = 0;
    for (int32_t i = 0; i < n; ++i) sum += values[i];
    return sum;
}

int32_t CoversCounts(const int32_t* have, const int32_t* need, int32_t n) {
    for (int32_t i = 1; i < n; ++i)
        if (need[i] != 0 && need[i] > have[i]) return 0;
    return 1;
}

int32_t ContainsValue(const int32_t* values, int32_t n, int32_t value) {
    if (value < 0) return 0;
    for (int32_t i = 0; i < n; ++i)
        if (values[i] == value) return 1;
    return 0;
}

int32_t IsPositive(int32_t value) {
    return value > 0 ? 1 : 0;
}

int32_t IsEmptyOrZero(const char* text) {
    return (!text || text[0] == '\0' || std::strcmp(text, "0") == 0) ? 1 : 0;
}

int32_t GetLevelOfValue(int32_t value, int32_t unit) {
    if (value <= 0) return 0;
    // From the top down, the first threshold reached is the level. With unit 10, value 2500 misses
    // 400 x 10 but reaches 200 x 10, so the level is 5. The product is 64-bit because 86640 x unit
    // passes 32 bits once unit exceeds 24786.
    for (int32_t i = 19; i >= 0; --i)
        if (static_cast<int64_t>(value) >= static_cast<int64_t>(unit) * kLevelThresholds[i])
            return i;
    return 0;
}

int32_t GetBaseByMinLevel(const int32_t* values, int32_t, int32_t n, int32_t unit) {
    if (n <= 0) return kLevelBases[0];
    return kLevelBases[GetLevelOfValue(SmallestOf(values, n), unit)];
}

int32_t CalcScoreMultiplier(const int32_t* values, int32_t factor, int32_t n) {
    int32_t smallest = n > 0 ? SmallestOf(values, n) : 100;
    if (smallest < 100) smallest = 100;
    int32_t hundreds = smallest / 100;
    // Doubles up to the largest power not above hundreds: a smallest value of 750 gives hundreds
    // 7, half 3, and power goes 1, 2, 4. With factor 25 the result is 4 x (2 + 1) = 12.
    int32_t power = 1;
    while (power <= hundreds / 2) power *= 2;
    return power * (factor / 10 + 1);
}

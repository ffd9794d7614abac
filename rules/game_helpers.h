// Small functions that the table logic and the card rules share: random picks, elapsed time,
// flag tests and fills over per-chair arrays, level titles, the base-value tables and the list
// of emoticon codes.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// Both reseed the generator with the calendar time in seconds first, so two calls within one
// second give the same number for the same range. n <= 0 gives 0.
int32_t RandomBelow(int32_t n);
// b when a == b (the generator untouched); else a + rand % (b - a + 1).
int32_t RandomBetween(int32_t a, int32_t b);

// tick 0: seconds = minutes = 0, result 0. Else seconds since tick (the 32-bit millisecond
// tick, wrap included), 0 when above cap, minutes = seconds / 60, result 1.
int32_t GetElapsedSince(uint32_t tick, int32_t& seconds, int32_t& minutes, int32_t cap);

// One entry of a level-title map: the level and its title (GBK, zero-terminated).
struct LevelTitleEntry {
    int32_t level = 0;
    char title[32] = {};
};
static_assert(sizeof(LevelTitleEntry) == 36);
using LevelTitleMap = std::unordered_map<int32_t, LevelTitleEntry>;

// Copies the title of the level into out (outSize bytes, at least 1), cut on a character
// boundary so that the terminator always fits; out is untouched when the level is missing.
// Answers whether it copied.
bool CopyLevelTitle(const LevelTitleMap& titles, int32_t level, char* out, size_t outSize);

int32_t AllHaveFlags(const int32_t* values, int32_t n, int32_t flags);
int32_t AnyHasFlags(const int32_t* values, int32_t n, int32_t flags);
int32_t AllHaveFlag2(const int32_t* values, int32_t n);
int32_t AllHaveFlag4(const int32_t* values, int32_t n);
int32_t AllHaveFlag4000(const int32_t* values, int32_t n);
// Writes -1 into n words (nothing when n <= 0); returns -1.
int32_t FillMinusOne(int32_t* buffer, int32_t n);
int32_t SumInts(const int32_t* values, int32_t n);
// 1 when every nonzero need[i], i from 1 to n - 1, is at most have[i].
int32_t CoversCounts(const int32_t* have, const int32_t* need, int32_t n);
// 1 when value >= 0 and one of the n entries equals it.
int32_t ContainsValue(const int32_t* values, int32_t n, int32_t value);
int32_t IsPositive(int32_t value);
// 1 for a null or empty text and for "0".
int32_t IsEmptyOrZero(const char* text);

// Level 0..19 of a value against the thresholds (times unit); 0 for value <= 0.
int32_t GetLevelOfValue(int32_t value, int32_t unit);
// The base of the level of the smallest of the n values.
int32_t GetBaseByMinLevel(const int32_t* values, int32_t ignored, int32_t n, int32_t unit);
// The largest power of two not above (smallest value, at least 100) / 100, times
// (factor / 10 + 1).
int32_t CalcScoreMultiplier(const int32_t* values, int32_t factor, int32_t n);

// The emoticon codes in their fixed order, as an array and as the list copied from it.
constexpr int EMOTICON_CODE_COUNT = 11;
extern const char* const EMOTICON_CODES[EMOTICON_CODE_COUNT];
const std::vector<std::string>& EmoticonCodeList();

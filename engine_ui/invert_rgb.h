// The colour with each of red, green and blue replaced by 255 minus itself; the top byte of the
// answer is 0 whatever the top byte of the colour was.
#pragma once
#include <cstdint>

constexpr uint32_t InvertRgb(uint32_t color) {
    return ~color & 0x00ffffffu;
}

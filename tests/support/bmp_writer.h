// 24-bit BMP files made in tests and manual checks: every pixel from a function of its place.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

// colour(x, y) gives 0xRRGGBB.
inline std::string MakeBmp(int width, int height, const std::function<uint32_t(int, int)>& colour) {
    auto le = [](uint32_t v, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += char((v >> (8 * i)) & 0xFF);
        return out;
    };
    const int row = (width * 3 + 3) / 4 * 4;
    const uint32_t size = uint32_t(row) * uint32_t(height);
    std::string bmp = "BM" + le(54 + size, 4) + le(0, 4) + le(54, 4);
    bmp += le(40, 4) + le(uint32_t(width), 4) + le(uint32_t(height), 4) + le(1, 2) + le(24, 2) +
           le(0, 4) + le(size, 4) + le(0, 4) + le(0, 4) + le(0, 4) + le(0, 4);
    for (int y = height - 1; y >= 0; --y) {  // bottom-up rows
        std::string line;
        for (int x = 0; x < width; ++x) {
            const uint32_t c = colour(x, y);
            line += char(c & 0xFF), line += char(c >> 8 & 0xFF), line += char(c >> 16 & 0xFF);
        }
        line.resize(size_t(row), '\0');
        bmp += line;
    }
    return bmp;
}

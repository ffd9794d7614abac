// The body shared by the picture decoder fuzz targets: decode, then touch every pixel so that
// the sanitizers see any frame that is shorter than the picture says.
#pragma once
#include <cstdint>
#include <cstdlib>

#include "platform/image.h"

inline int FuzzImage(const uint8_t* data, size_t size, int format) {
    plat::Image img;
    if (!plat::DecodeImage(data, size, format, &img)) {
        if (!img.frames.empty() || img.width) abort();
        return 0;
    }
    const size_t n = size_t(img.width) * size_t(img.height);
    unsigned sum = 0;
    for (const plat::ImageFrame& f : img.frames) {
        if (f.pixels.size() != n * (img.paletted ? 1 : 4)) abort();
        for (uint8_t v : f.pixels) {
            if (img.paletted && v >= img.PaletteCount()) abort();
            sum += v;
        }
    }
    return int(sum & 0);
}

// The body shared by the picture decoder fuzz targets: decode, then check that every frame is
// as large as the picture says and that paletted pixels stay inside the palette.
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
    for (const plat::ImageFrame& f : img.frames) {
        if (f.pixels.size() != n * (img.paletted ? 1 : 4)) abort();
        if (img.paletted && f.pixels.back() >= img.PaletteCount()) abort();
    }
    return 0;
}

// A BMP file decoded into opaque 0xAARRGGBB pixels, rows top to bottom, for the dialogs that
// paint their own frames in software: stretched over a rectangle of a frame buffer, or a part
// of it copied.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/window.h"

struct BmpPicture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    // false (and the picture emptied) when the file is missing or no BMP.
    bool Load(const std::string& path);
    void Clear();
    bool IsEmpty() const { return width <= 0 || height <= 0; }
    // The source rectangle of the picture (the whole picture when src is null) stretched, by the
    // nearest pixel, over dst of a frame of frameWidth x frameHeight words; clipped to the frame.
    void StretchTo(uint32_t* frame, int frameWidth, int frameHeight, const plat::RECT& dst,
                   const plat::RECT* src = nullptr) const;
};

// Picture decoding from memory: PNG, JPEG, GIF and TIFF through their libraries, BMP, ICO, TGA,
// PCX and WBMP with small readers of our own. Every reader checks sizes against the bytes it is
// given and against a largest picture; damaged data answers false, never a partial picture.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace plat {

// Format codes of the picture decoder the engine calls.
enum ImageFormat : int {
    IMAGE_FORMAT_BMP = 1,
    IMAGE_FORMAT_GIF = 2,
    IMAGE_FORMAT_JPG = 3,
    IMAGE_FORMAT_PNG = 4,
    IMAGE_FORMAT_ICO = 5,
    IMAGE_FORMAT_TIF = 6,
    IMAGE_FORMAT_TGA = 7,
    IMAGE_FORMAT_PCX = 8,
    IMAGE_FORMAT_WBMP = 9,
    IMAGE_FORMAT_WMF = 10,  // not decoded here
    IMAGE_FORMAT_MNG = 17,  // not decoded here
};

// Largest side, and largest total of decoded pixel bytes over all frames (at 4 bytes a pixel):
// far above any picture of the client, and small enough that a forged header costs little.
constexpr int kImageMaxSide = 16384;
constexpr uint64_t kImageMaxBytes = uint64_t(64) << 20;

struct ImageFrame {
    // Rows top to bottom without gaps: 4 bytes blue, green, red, alpha per pixel, or one palette
    // index per pixel for a paletted image.
    std::vector<uint8_t> pixels;
    // Paletted images with per-pixel alpha: one alpha byte per pixel; empty otherwise.
    std::vector<uint8_t> alpha;
    int delay = 0;  // hundredths of a second
};

struct Image {
    int width = 0;
    int height = 0;
    bool paletted = false;
    std::vector<uint8_t> palette;  // paletted: red, green, blue per entry
    int transIndex = -1;           // paletted: the transparent index, or -1
    bool hasTransColor = false;    // true colour: pixels of this colour are transparent
    uint32_t transColor = 0;       // COLORREF (red in the low byte)
    bool hasAlpha = false;         // true colour: the alpha bytes mean something;
                                   // paletted: every frame has its alpha plane
    std::vector<ImageFrame> frames;

    int PaletteCount() const { return int(palette.size() / 3); }
    bool IsTransparent() const { return transIndex >= 0 || hasTransColor; }
};

// Decodes a whole picture (every frame of a GIF, composed at full size). False for a format
// that is not decoded here and for any damaged or oversized picture; `out` is then empty.
bool DecodeImage(const uint8_t* data, size_t length, int format, Image* out);

}  // namespace plat

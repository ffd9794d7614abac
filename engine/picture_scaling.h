// Resampling of pictures to a drawn size, the whole-buffer resize of canvases, the pixel readers
// with edge clamping, and the rotation scan shared by the rotated and invert blitters: nearest in
// 10-bit fixed point, bilinear in 16.16 fixed point.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/blit.h"

// Degrees to radians the engine's way: pi taken as 3.14159.
constexpr double kDegreesToRadians = 0.01745327777777778;

// A surface for the readers. Paletted surfaces (1 or 2 bytes per pixel) read as the palette
// entry of the index, with the alpha byte after it or 255; an index past paletteCount is black.
struct PixelSurface {
    const uint8_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t bytesPerPixel = 4;
    const uint8_t* palette = nullptr;
    int32_t paletteCount = 0;
};

// The pixel at (x, y) with the coordinates clamped into the surface; when either had to move the
// alpha byte becomes 0. An empty surface reads 0.
uint32_t SampleClamped(const PixelSurface& surface, int64_t x, int64_t y);
// SampleClamped at (x16 >> 16, y16 >> 16).
uint32_t SampleEdge(const PixelSurface& surface, int64_t x16, int64_t y16);
// The bilinear mix of the four pixels around a 16.16 point, each byte weighted with 8-bit
// fractions (neighbours past the last column or row are read at the edge).
uint32_t SampleBilinear(const PixelSurface& surface, int64_t x16, int64_t y16);

// The rotation step pair (cosine, sine) in the given unit (1024 or 65536), truncated toward zero;
// angles of exactly 0, 90, 180 and 270 degrees give the exact pairs.
void RotationSteps(double angle, int32_t unit, int32_t* c, int32_t* s);

// Resizes a whole 32-bit picture with nearest sampling into a new zero-filled block of
// newWidth x newHeight pixels (NewPictureBytes), or null when a new size is 0 or less.
uint8_t* ScalePixels32(const uint8_t* pixels, int32_t width, int32_t height, int32_t newWidth,
                       int32_t newHeight);
// Resamples a rectangle of paletted pixels (2 bytes each with PICF_ALPHA, else 1) with nearest
// sampling into a new block of drawnWidth x drawnHeight pixels, or null when a drawn size is 0
// or less. rowLength is in pixels.
uint8_t* ScaleIndexed(const uint8_t* pixels, int32_t rowLength, int32_t srcX, int32_t srcY,
                      int32_t srcWidth, int32_t srcHeight, int32_t drawnWidth, int32_t drawnHeight,
                      uint32_t pictureFlags);

// The part of a drawn image to build: columns x0 .. x1 - 1 and rows y0 .. y1 - 1.
struct ResampleWindow {
    int32_t x0 = 0;
    int32_t y0 = 0;
    int32_t x1 = 0;
    int32_t y1 = 0;
};

// Builds the rows of a 32-bit picture's rectangle resampled to a drawn size one at a time, for
// columns x0 .. x1 - 1 of the drawn image: nearest in 10-bit steps with a half-pixel start, or
// bilinear in 16.16 steps with the first and last source rows and columns read nearest.
class RowResampler32 {
public:
    RowResampler32(const PixelSurface& source, int32_t srcX, int32_t srcY, int32_t srcWidth,
                   int32_t srcHeight, int32_t drawnWidth, int32_t drawnHeight, bool bilinear,
                   int32_t x0, int32_t x1);
    // Writes the x1 - x0 pixels of drawn row j.
    void Row(int32_t j, uint32_t* out) const;
    // True when drawn row j is the same as row j - 1.
    bool RowRepeats(int32_t j) const;

private:
    int64_t SourceRow(int32_t j) const;

    const uint32_t* m_base;
    int64_t m_rowLength;
    int32_t m_srcX, m_srcY, m_srcHeight;
    bool m_bilinear;
    int64_t m_ystep = 0;
    std::vector<int32_t> m_columns;              // source column of each output column
    std::vector<uint16_t> m_fractions;           // bilinear: each column's fraction, four times
    int32_t m_insideBegin = 0, m_insideEnd = 0;  // bilinear: the columns that are mixed
};

// Resamples source rectangle (srcX, srcY, srcWidth, srcHeight) of a 32-bit surface to
// drawnWidth x drawnHeight (nearest or bilinear) and writes the window's pixels to out, row after
// row. Pixels outside the window are never computed, so a large drawn size costs only what is seen.
void Resample32(const PixelSurface& source, int32_t srcX, int32_t srcY, int32_t srcWidth,
                int32_t srcHeight, int32_t drawnWidth, int32_t drawnHeight, bool bilinear,
                const ResampleWindow& window, uint32_t* out);
// The same for paletted pixels of bytesPerPixel bytes (the ScaleIndexed rule).
void ResampleIndexed(const PixelSurface& source, int32_t srcX, int32_t srcY, int32_t srcWidth,
                     int32_t srcHeight, int32_t drawnWidth, int32_t drawnHeight,
                     const ResampleWindow& window, uint8_t* out);

// The columns and rows of the drawn image (drawWidth x drawHeight) that the nearest or bilinear
// rotation scan can read for the part of its square inside the clip; empty when none.
ResampleWindow ScanSourceWindow(const BlitArgs& args, bool bilinear);

// The write step of the smooth rotation members.
uint32_t ComposePixel(uint32_t dest, uint32_t sample, uint32_t v);

// The members that scan the rotation square whose top-left corner is (destLeft, destTop).
void Rotate32Alpha(const BlitArgs& args);
void Rotate32Keyed(const BlitArgs& args);
void Rotate32Smooth(const BlitArgs& args);
void RotateIndexedAlpha(const BlitArgs& args);
void RotateIndexedAlphaSmooth(const BlitArgs& args);
void RotateIndexed(const BlitArgs& args);
void RotateIndexedSmooth(const BlitArgs& args);
void Invert32(const BlitArgs& args);
void InvertIndexed(const BlitArgs& args);

// Software drawing of pictures into 32-bit pixel buffers: DrawPicture clamps the source, resamples
// it to the drawn size, works out the box and the clip, and hands the pixels to one member of the
// blitter family chosen by the picture's format, the angle and the entity's drawing flags.
#pragma once
#include <cstdint>

#include "engine/picture_record.h"

// The destination: rows top to bottom, width pixels per row without gaps, bytes blue, green,
// red, alpha. The bytes-per-pixel and colour-key fields are the callers' bookkeeping: the
// destination is always drawn as 32-bit.
struct DrawTarget {
    uint32_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t bytesPerPixel = 4;
    uint32_t colorKey = kNoColorKey;
};

// A rectangle with its right and bottom edges excluded.
struct BlitRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// One draw, as the paint module or a canvas describes it.
struct DrawRecord {
    double angle = 0.0;   // degrees, positive turns counter-clockwise on the screen
    int32_t centreX = 0;  // where the picture's centre lands in the destination
    int32_t centreY = 0;
    int32_t reserved = 0;
    int32_t worldX = 0;  // the entity's centre in world coordinates
    int32_t worldY = 0;
    void* reservedPtr = nullptr;
    int32_t width = 0;  // drawn size
    int32_t height = 0;
    int32_t radius = 0;  // half the drawn diagonal; filled in by DrawPicture when 0 or less
    uint32_t flags = 0;  // the entity's OBJF_ word
    BlitRect clip;       // world coordinates, in force with OBJF_CLIP
    // Destination coordinates, always in force: the paint module draws a frame one dirty
    // rectangle (or band of rows) at a time, and pixels outside it are left as they are.
    BlitRect surfaceClip{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
};

// The matte value that means "no matte".
constexpr uint32_t kNoMatte = 0xff00ff;

// The argument list every member of the family shares. The destination box's top-left corner is
// (destLeft, destTop): the drawn box for the unrotated members, the rotation square for the
// rotated and invert members. The clip is in destination coordinates.
struct BlitArgs {
    uint32_t* dest = nullptr;
    int32_t destLeft = 0;
    int32_t destTop = 0;
    int32_t destWidth = 0;
    int32_t destHeight = 0;
    BlitRect clip;
    const uint8_t* src = nullptr;
    int32_t srcX = 0;
    int32_t srcY = 0;
    int32_t srcRowLength = 0;  // pixels per source row
    int32_t srcHeight = 0;     // source rows that may be read
    int32_t drawWidth = 0;
    int32_t drawHeight = 0;
    uint32_t colorKey = kNoColorKey;
    const uint8_t* palette = nullptr;  // RGB triples
    int32_t paletteCount = 0;          // entries that may be read; other indices read black
    double alpha = 1.0;
    uint32_t matte = kNoMatte;
    double angle = 0.0;            // read by the rotated and invert members
    int32_t srcBytesPerPixel = 4;  // 4, or 1 / 2 for paletted pixels without / with alpha
};

enum class BlitMember {
    Invert32,
    Blit32Alpha,
    Blit32AlphaOpaque,
    Rotate32Alpha,
    Rotate32Smooth,
    Rotate32Keyed,
    Blit32Keyed,
    CopyRows32,
    InvertIndexed,
    BlitIndexedAlpha,
    BlitIndexedAlphaOpaque,
    RotateIndexedAlphaSmooth,
    RotateIndexedAlpha,
    BlitIndexed,
    RotateIndexedSmooth,
    RotateIndexed,
};

// The member DrawPicture runs for a picture's PICF_ flags, the entity's OBJF_ flags, the angle and
// the alpha.
BlitMember ChooseBlitMember(uint32_t pictureFlags, uint32_t entityFlags, double angle,
                            double alpha);
// True for the members that scan the rotation square (the rotated ones and the two inverts).
bool ScansRotationSquare(BlitMember member);
// True for the members that sample with the bilinear rotation scan.
bool UsesBilinearScan(BlitMember member);

// Half the diagonal of a w x h box, truncated; 0 when either side is 0 or less.
int32_t BoxRadius(int32_t width, int32_t height);

// Draws source rectangle (srcX, srcY, srcWidth, srcHeight) of a picture's pixel block (frames
// stacked: a frame k of a stacked picture starts at row k * height) into the target. A paletted
// picture without its palette is reported in the engine's daily log and not drawn.
void DrawPicture(const DrawTarget& target, DrawRecord& record, const PictureRecord& picture,
                 int32_t srcX, int32_t srcY, int32_t srcWidth, int32_t srcHeight, double alpha,
                 uint32_t matte);

// The destination rectangle a DrawPicture of the record by the member can change, before any
// clip: the drawn box, or the rotation square for the members that scan it (edges beyond 32-bit
// coordinates are clamped).
BlitRect DrawnBox(const DrawRecord& record, BlitMember member);

// Runs one member of the family.
void RunBlitMember(BlitMember member, const BlitArgs& args);

// The unrotated members (the rotated ones are in picture_scaling.h).
void Blit32Alpha(const BlitArgs& args);
void Blit32AlphaOpaque(const BlitArgs& args);
void Blit32Keyed(const BlitArgs& args);
void CopyRows32(const BlitArgs& args);
void BlitIndexedAlpha(const BlitArgs& args);
void BlitIndexedAlphaOpaque(const BlitArgs& args);
void BlitIndexed(const BlitArgs& args);

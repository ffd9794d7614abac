// The in-memory picture: every frame's pixels with their layout, palette, transparent colour and
// frame delays, the view that says what part of it an object shows, and the helpers that address,
// cut out, free and copy records. The paint module owns records; views only point at them.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/resource_key.h"

// Flag bits of PictureRecord::flags.
enum : uint32_t {
    PICF_COLORKEY = 0x1,   // transparent pixels by key
    PICF_BLOCK32 = 0x2,    // palette points at a 32-byte block instead of a palette
    PICF_PALETTE = 0x4,    // paletted pixels, palette holds paletteCount RGB triples
    PICF_ALPHA = 0x8,      // per-pixel alpha is meaningful
    PICF_DELAYS = 0x10,    // the record owns a table of frame delays
    PICF_EXTRA = 0x20,     // extraA and extraB are stored with the picture
    PICF_CHANGED = 0x200,  // a handle moved to another frame since the mark was cleared
};

// The colour that means "no key" and "no matte": magenta as a COLORREF.
constexpr uint32_t kNoColorKey = 0xff00ff;
// The key of a paletted picture without a transparent index: no index matches it.
constexpr uint32_t kNoPaletteKey = 256;
// Size of the opaque block that PICF_BLOCK32 pictures carry in place of a palette.
constexpr size_t kBlock32Size = 32;

// Blocks owned by a record are allocated with new[] and released with delete[]: the pixel block
// and the palette as uint8_t, the delay table as int32_t. Use these helpers so that every owner
// (decoders, canvases, the cache) pairs them the same way.
struct PictureRecord {
    int32_t serial = 0;  // cache serial; 0 outside the cache, 1 for a canvas's own picture
    uint16_t width = 0;  // one frame
    uint16_t height = 0;
    uint8_t* pixels = nullptr;
    uint32_t byteSize = 0;  // bytes of the pixel block, all frames
    uint32_t colorKey = 0;  // palette index (256: none) or COLORREF
    uint16_t frameCount = 0;
    uint32_t flags = 0;
    uint8_t* palette = nullptr;  // RGB triples (PICF_PALETTE) or the 32-byte block (PICF_BLOCK32)
    uint16_t paletteCount = 0;
    int32_t* delays = nullptr;  // one per frame, milliseconds
    int16_t extraA = 0;
    int16_t extraB = 0;
    int32_t framesPerRow = 0;  // 0 or 1: stacked; g > 1: a grid of g frames per row
    uint32_t lastUse = 0;      // kept by the paint module's cache
    int32_t spare = 0;
};

// What an object shows: which record (not owned), which frame and which rectangle of it, the matte
// colour it is composited over and the name's key. A value record, copied whole.
struct PictureView {
    int32_t serial = 0;  // the record's serial when the view was made
    PictureRecord* record = nullptr;
    int32_t srcX = 0;  // origin of the shown rectangle inside the frame
    int32_t srcY = 0;
    int32_t width = 0;  // size of the shown rectangle
    int32_t height = 0;
    int32_t frame = 0;
    uint32_t matte = 0;  // kNoColorKey: none; else a COLORREF with an alpha threshold on top
    ResourceKey key;
};

uint8_t* NewPictureBytes(size_t count);   // zero-filled; count 0 gives null
int32_t* NewPictureDelays(size_t count);  // zero-filled; count 0 gives null

// True when the pixel block holds one 32-bit BGRA word per pixel (a grid picture always does).
bool IsPicture32(const PictureRecord& record);
// Bytes per pixel of the block: 4, or 1 / 2 for paletted pixels without / with alpha.
int PictureBytesPerPixel(const PictureRecord& record);
// Bytes of the palette field's block: 32 with PICF_BLOCK32, paletteCount * 3 with PICF_PALETTE.
size_t PictureAuxBytes(const PictureRecord& record);
// Byte offset of pixel (x, y) of a frame in the pixel block, or -1 when the coordinate is outside
// the frame, the frame is outside the picture or the pixel lies past the block.
int64_t PicturePixelOffset(const PictureRecord& record, int frame, int x, int y);
// A frame number wrapped into 0 .. frameCount - 1 (negative numbers too); 0 without frames.
int WrapFrame(int frame, int frameCount);

// A new single-frame 32-bit record holding frame `frame` of a grid-laid picture. Rows that lie
// outside the source block stay zero.
PictureRecord ExtractFrame(const PictureRecord& source, int frame);
// Releases the delay table, the palette (or 32-byte block) and the pixels, then zeroes every field.
void FreePictureRecord(PictureRecord* record);
// Deep copy: the target is freed first and gets its own delay table, palette or 32-byte block and,
// when withPixels is set, its own pixels (else none). The copy is stacked (frames per row 1) with
// last-use time and spare 0. Copying a record onto itself leaves it as it is.
void CopyPictureRecord(const PictureRecord* source, PictureRecord* target, bool withPixels);

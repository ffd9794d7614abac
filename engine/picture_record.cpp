// Picture record helpers: pixel addressing with bounds, frame cut-out, free and deep copy.
#include "engine/picture_record.h"

#include <cstring>

// Allocates, addresses, cuts out, releases and copies the blocks a picture record points at. The
// record's flags and frames per row decide the pixel size, which PicturePixelOffset turns into
// byte positions, and PictureAuxBytes sizes the block behind the palette field. CopyPictureRecord
// frees its target first, so a target must be zeroed or hold blocks that are its own.
uint8_t* NewPictureBytes(size_t count) {
    return count ? new uint8_t[count]() : nullptr;
}

int32_t* NewPictureDelays(size_t count) {
    return count ? new int32_t[count]() : nullptr;
}

bool IsPicture32(const PictureRecord& record) {
    if (record.framesPerRow > 1) return true;
    return (record.flags & (PICF_PALETTE | PICF_BLOCK32)) == 0;
}

int PictureBytesPerPixel(const PictureRecord& record) {
    if (IsPicture32(record)) return 4;
    return (record.flags & PICF_ALPHA) ? 2 : 1;
}

size_t PictureAuxBytes(const PictureRecord& record) {
    if (record.flags & PICF_BLOCK32) return kBlock32Size;
    if (record.flags & PICF_PALETTE) return size_t(record.paletteCount) * 3;
    return 0;
}

int WrapFrame(int frame, int frameCount) {
    if (frameCount <= 0) return 0;
    int f = frame % frameCount;
    // The remainder takes the sign of the frame number: with 5 frames, -1 leaves -1, which becomes
    // 4.
    return f < 0 ? f + frameCount : f;
}

int64_t PicturePixelOffset(const PictureRecord& record, int frame, int x, int y) {
    if (!record.pixels || x < 0 || y < 0 || x >= record.width || y >= record.height) return -1;
    if (frame < 0 || (record.frameCount > 0 && frame >= record.frameCount)) return -1;
    const int64_t w = record.width, h = record.height;
    int64_t index;
    if (record.framesPerRow > 1) {
        const int64_t g = record.framesPerRow;
        // Frames lie side by side, so a pixel row of the block spans g frames. With g 4, frames of
        // 10 x 8 and frame 5, pixel (2, 3) is in grid column 1 and row 1: 2 + 10 + (3 + 8) * 40 =
        // 452, or byte 1808.
        index = x + (frame % g) * w + (y + (frame / g) * h) * g * w;
    } else {
        index = x + (y + frame * h) * w;
    }
    const int bpp = PictureBytesPerPixel(record);
    const int64_t offset = index * bpp;
    // The whole pixel has to fit, so a block that ends in the middle of it is refused too.
    if (offset + bpp > int64_t(record.byteSize)) return -1;
    return offset;
}

PictureRecord ExtractFrame(const PictureRecord& source, int frame) {
    PictureRecord out;
    const size_t w = source.width, h = source.height;
    const size_t g = source.framesPerRow > 1 ? size_t(source.framesPerRow) : 1;
    const size_t rowBytes = w * 4;
    const size_t stride = g * rowBytes;
    out.width = source.width;
    out.height = source.height;
    out.byteSize = uint32_t(w * h * 4);
    out.pixels = NewPictureBytes(out.byteSize);
    if (out.pixels && source.pixels && frame >= 0) {
        const size_t k = size_t(frame);
        // Skips full rows of frames, then frame widths within the row. With g 4, frame 6 starts
        // one frame height down and two widths across.
        const size_t start = (k / g) * h * stride + (k % g) * rowBytes;
        for (size_t row = 0; row < h; ++row) {
            const size_t from = start + row * stride;
            if (from + rowBytes > source.byteSize) break;  // the rest stays zero
            std::memcpy(out.pixels + row * rowBytes, source.pixels + from, rowBytes);
        }
    }
    out.colorKey = source.colorKey;
    out.frameCount = 1;
    // The new record gets no delay table, so the flag that promises one is removed.
    out.flags = source.flags & ~PICF_DELAYS;
    out.extraA = source.extraA;
    out.extraB = source.extraB;
    out.framesPerRow = 1;
    return out;
}

void FreePictureRecord(PictureRecord* record) {
    if (!record) return;
    delete[] record->delays;
    // The palette field holds a block of ours for both palette kinds; CopyPictureRecord gives
    // each copy its own, so releasing it here never frees a block another record uses.
    delete[] record->palette;
    delete[] record->pixels;
    *record = PictureRecord{};
}

void CopyPictureRecord(const PictureRecord* source, PictureRecord* target, bool withPixels) {
    // The target is freed next, so copying a record onto itself would destroy the source before it
    // is read.
    if (!source || !target || source == target) return;
    FreePictureRecord(target);
    *target = *source;
    // The assignment above copied the source's pointers. Clearing them keeps both records from
    // owning, and later deleting, the same blocks when a copy below is skipped.
    target->delays = nullptr;
    target->palette = nullptr;
    target->pixels = nullptr;
    if ((source->flags & PICF_DELAYS) && source->delays && source->frameCount) {
        target->delays = NewPictureDelays(source->frameCount);
        std::memcpy(target->delays, source->delays, sizeof(int32_t) * source->frameCount);
    }
    const size_t aux = PictureAuxBytes(*source);
    if (source->palette && aux) {
        target->palette = NewPictureBytes(aux);
        std::memcpy(target->palette, source->palette, aux);
    }
    if (withPixels && source->pixels && source->byteSize) {
        target->pixels = NewPictureBytes(source->byteSize);
        std::memcpy(target->pixels, source->pixels, source->byteSize);
    } else {
        // The size must describe the block actually held, so a copy without pixels reports 0
        // bytes.
        target->byteSize = 0;
    }
    target->framesPerRow = 1;
    target->lastUse = 0;
    target->spare = 0;
}

// Picture records: addressing, frame cut-out, free and deep copy.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/picture_record.h"

namespace {

// A 32-bit picture of 2x2 frames laid out in a grid of `perRow` frames per row; every pixel's
// bytes are {frame, x, y, 0xAA} so that a test can see where a byte came from.
PictureRecord MakeGrid(int frames, int perRow) {
    PictureRecord r;
    r.width = 2;
    r.height = 2;
    r.frameCount = uint16_t(frames);
    r.framesPerRow = perRow;
    const int rows = (frames + perRow - 1) / perRow;
    r.byteSize = uint32_t(perRow * 2 * rows * 2 * 4);
    r.pixels = NewPictureBytes(r.byteSize);
    for (int k = 0; k < frames; ++k)
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x) {
                int64_t off = PicturePixelOffset(r, k, x, y);
                uint8_t px[4] = {uint8_t(k), uint8_t(x), uint8_t(y), 0xAA};
                std::memcpy(r.pixels + off, px, 4);
            }
    return r;
}

TEST(PictureRecord, GridAndStackedAddressing) {
    PictureRecord grid = MakeGrid(6, 4);
    // Frame 5 sits in grid row 1, column 1: pixel index 0 + 1*2 + (0 + 1*2) * 8 = 18.
    EXPECT_EQ(PicturePixelOffset(grid, 5, 0, 0), 18 * 4);
    FreePictureRecord(&grid);

    PictureRecord stacked;
    stacked.width = 3;
    stacked.height = 2;
    stacked.frameCount = 2;
    stacked.flags = PICF_PALETTE | PICF_ALPHA;  // two bytes per pixel
    stacked.byteSize = 3 * 2 * 2 * 2;
    stacked.pixels = NewPictureBytes(stacked.byteSize);
    EXPECT_EQ(PicturePixelOffset(stacked, 1, 2, 1), (2 + (1 + 2) * 3) * 2);
    FreePictureRecord(&stacked);
}

TEST(PictureRecord, OffsetsOutsideTheFrameOrBlockAreRefused) {
    PictureRecord r = MakeGrid(2, 1);
    struct Case {
        int frame, x, y;
    } bad[] = {{0, -1, 0}, {0, 2, 0}, {0, 0, -1}, {0, 0, 2}, {2, 0, 0}, {-1, 0, 0}};
    for (auto c : bad) EXPECT_EQ(PicturePixelOffset(r, c.frame, c.x, c.y), -1) << c.x << c.y;
    r.byteSize = 20;  // a block shorter than its frames: the second frame is cut
    EXPECT_EQ(PicturePixelOffset(r, 1, 0, 0), 16);
    EXPECT_EQ(PicturePixelOffset(r, 1, 1, 0), -1);
    r.byteSize = 32;
    FreePictureRecord(&r);
    EXPECT_EQ(PicturePixelOffset(r, 0, 0, 0), -1);  // no pixels at all
}

TEST(PictureRecord, WrapFrameTakesNegativeNumbersIntoRange) {
    struct Case {
        int n, count, want;
    } cases[] = {{0, 3, 0}, {3, 3, 0}, {4, 3, 1}, {-1, 3, 2}, {-3, 3, 0}, {-7, 3, 2}, {5, 0, 0}};
    for (auto c : cases) EXPECT_EQ(WrapFrame(c.n, c.count), c.want) << c.n << "/" << c.count;
}

TEST(PictureRecord, ExtractFrameCutsOneGridCell) {
    PictureRecord grid = MakeGrid(6, 4);
    grid.flags = PICF_ALPHA | PICF_DELAYS | PICF_EXTRA;
    grid.delays = NewPictureDelays(6);
    grid.colorKey = 0x123456;
    grid.extraA = -2;
    grid.extraB = 7;
    grid.serial = 42;
    PictureRecord f = ExtractFrame(grid, 5);
    ASSERT_NE(f.pixels, nullptr);
    EXPECT_EQ(f.byteSize, 16u);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) {
            const uint8_t* px = f.pixels + (x + y * 2) * 4;
            EXPECT_EQ(px[0], 5);
            EXPECT_EQ(px[1], x);
            EXPECT_EQ(px[2], y);
        }
    EXPECT_EQ(f.serial, 0);
    EXPECT_EQ(f.frameCount, 1);
    EXPECT_EQ(f.flags, uint32_t(PICF_ALPHA | PICF_EXTRA));
    EXPECT_EQ(f.delays, nullptr);
    EXPECT_EQ(f.colorKey, 0x123456u);
    EXPECT_EQ(f.extraA, -2);
    EXPECT_EQ(f.extraB, 7);
    EXPECT_EQ(f.framesPerRow, 1);
    FreePictureRecord(&f);

    // A frame past the block comes back zeroed instead of read from outside it.
    PictureRecord past = ExtractFrame(grid, 9);
    for (uint32_t i = 0; i < past.byteSize; ++i) EXPECT_EQ(past.pixels[i], 0);
    FreePictureRecord(&past);
    FreePictureRecord(&grid);
}

TEST(PictureRecord, CopyGivesOwnBlocksAndIsHarmlessOntoItself) {
    PictureRecord src = MakeGrid(2, 1);
    src.flags = PICF_PALETTE | PICF_DELAYS;
    src.paletteCount = 2;
    src.palette = NewPictureBytes(6);
    src.palette[5] = 9;
    src.delays = NewPictureDelays(2);
    src.delays[1] = 100;
    src.framesPerRow = 0;
    src.lastUse = 77;
    src.spare = 5;
    src.serial = 3;

    PictureRecord noPixels;
    noPixels.pixels = NewPictureBytes(4);  // freed by the copy
    noPixels.byteSize = 4;
    CopyPictureRecord(&src, &noPixels, false);
    EXPECT_EQ(noPixels.pixels, nullptr);
    EXPECT_EQ(noPixels.byteSize, 0u);
    ASSERT_NE(noPixels.palette, nullptr);
    EXPECT_NE(noPixels.palette, src.palette);
    EXPECT_EQ(noPixels.palette[5], 9);
    ASSERT_NE(noPixels.delays, nullptr);
    EXPECT_NE(noPixels.delays, src.delays);
    EXPECT_EQ(noPixels.delays[1], 100);
    EXPECT_EQ(noPixels.serial, 3);
    EXPECT_EQ(noPixels.framesPerRow, 1);
    EXPECT_EQ(noPixels.lastUse, 0u);
    EXPECT_EQ(noPixels.spare, 0);

    PictureRecord full;
    CopyPictureRecord(&src, &full, true);
    ASSERT_NE(full.pixels, nullptr);
    EXPECT_NE(full.pixels, src.pixels);
    EXPECT_EQ(std::memcmp(full.pixels, src.pixels, src.byteSize), 0);

    // Onto itself: nothing is freed or changed.
    uint8_t* pixels = src.pixels;
    CopyPictureRecord(&src, &src, true);
    EXPECT_EQ(src.pixels, pixels);
    EXPECT_EQ(src.palette[5], 9);
    EXPECT_EQ(src.delays[1], 100);
    CopyPictureRecord(nullptr, &src, true);
    CopyPictureRecord(&src, nullptr, true);

    FreePictureRecord(&noPixels);
    FreePictureRecord(&full);
    FreePictureRecord(&src);
    EXPECT_EQ(src.pixels, nullptr);
    EXPECT_EQ(src.frameCount, 0);
    FreePictureRecord(nullptr);
}

TEST(PictureRecord, CopyOwnsTheBlock32) {
    PictureRecord src;
    src.flags = PICF_BLOCK32;
    src.palette = NewPictureBytes(kBlock32Size);
    src.palette[31] = 0x5A;
    PictureRecord copy;
    CopyPictureRecord(&src, &copy, true);
    ASSERT_NE(copy.palette, nullptr);
    EXPECT_NE(copy.palette, src.palette);
    EXPECT_EQ(copy.palette[31], 0x5A);
    FreePictureRecord(&copy);  // under ASan, a shared block would be a double free here
    FreePictureRecord(&src);
}

}  // namespace

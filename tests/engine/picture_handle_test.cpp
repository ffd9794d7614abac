// Picture handles: hit tests and pixel reads inside and outside the frame, frame stepping and
// animation timing over a shared record.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/picture_handle.h"
#include "tests/support/owned_picture.h"

namespace {

// A 3x2 32-bit picture of `frames` frames; pixel (x, y) of frame k is
// {blue k, green x, red y, alpha x == 1 ? 0 : 200}.
void Make32(OwnedPicture& p, int frames, int perRow = 1) {
    p.width = 3;
    p.height = 2;
    p.frameCount = uint16_t(frames);
    p.framesPerRow = perRow;
    const int rows = (frames + perRow - 1) / perRow;
    p.byteSize = uint32_t(3 * perRow * 2 * rows * 4);
    p.pixels = NewPictureBytes(p.byteSize);
    for (int k = 0; k < frames; ++k)
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) {
                uint8_t* px = p.pixels + PicturePixelOffset(p, k, x, y);
                px[0] = uint8_t(k);
                px[1] = uint8_t(x);
                px[2] = uint8_t(y);
                px[3] = x == 1 ? 0 : 200;
            }
    p.serial = 7;
}

PictureHandle HandleOn(OwnedPicture& p, int w = 3, int h = 2) {
    PictureView v;
    v.serial = p.serial;
    v.record = &p;
    v.width = w;
    v.height = h;
    v.matte = kNoColorKey;
    PictureHandle handle;
    handle.SetView(&v);
    return handle;
}

TEST(PictureHandle, EmptyHandleAnswersNothing) {
    PictureHandle h;
    EXPECT_EQ(h.GetKind(), 0);
    EXPECT_EQ(h.GetColorKey(), kNoColorKey);
    EXPECT_EQ(h.GetFrameCount(), 0);
    EXPECT_EQ(h.SetFrame(3), 0);
    EXPECT_EQ(h.NextFrame(), 0);
    EXPECT_EQ(h.AdvanceFrames(500, 2), 2);
    EXPECT_EQ(h.GetFrameDelayAt(1), 0);
    EXPECT_EQ(h.GetTotalDelay(), 0);
    EXPECT_EQ(h.GetPixelColor(0, 0), 0u);
    EXPECT_EQ(h.GetAlpha(0, 0), 0);
    EXPECT_EQ(h.GetExtraA(), 0);
    EXPECT_FALSE(h.HitTest(0, 0));
    EXPECT_FALSE(h.IsValid());
    h.MarkChanged();  // no record: nothing to mark
    EXPECT_EQ(h.GetRecord(), nullptr);
}

TEST(PictureHandle, HitTestAndReadsStayInsideTheFrame) {
    OwnedPicture p;
    Make32(p, 2);
    PictureHandle h = HandleOn(p);
    EXPECT_TRUE(h.HitTest(0, 0));
    EXPECT_FALSE(h.HitTest(1, 0));  // alpha 0
    for (auto [x, y] : {std::pair{-1, 0}, {3, 0}, {0, 2}, {0, -1}}) {
        EXPECT_FALSE(h.HitTest(x, y)) << x << "," << y;
        EXPECT_EQ(h.GetAlpha(x, y), 0) << x << "," << y;
        EXPECT_EQ(h.GetPixelColor(x, y), 0u) << x << "," << y;
    }
    // A view wider than the frame, or shifted past it, never reads outside the frame.
    PictureView v;
    h.GetView(&v);
    v.width = 10;
    v.srcX = 2;
    h.SetView(&v);
    EXPECT_TRUE(h.HitTest(0, 0));                 // frame pixel (2, 0)
    EXPECT_FALSE(h.HitTest(1, 0));                // frame pixel (3, 0) does not exist
    EXPECT_EQ(h.GetPixelColor(2, 1), 0x000201u);  // red y=1, green x=2, blue frame 0
    EXPECT_EQ(h.GetAlpha(2, 1), 200);
    h.SetFrame(1);
    EXPECT_EQ(h.GetPixelColor(2, 1), 0x010201u);
    // A record swapped for one with fewer frames: the view's frame no longer exists.
    OwnedPicture one;
    Make32(one, 1);
    h.SetRecord(&one);
    EXPECT_EQ(h.GetAlpha(0, 0), 0);
    EXPECT_FALSE(h.HitTest(0, 0));
}

TEST(PictureHandle, GridPicturesReadTheirCell) {
    OwnedPicture p;
    Make32(p, 6, 4);
    PictureHandle h = HandleOn(p);
    h.SetFrame(5);
    EXPECT_EQ(h.GetPixelColor(2, 1) >> 16, 5u);
    EXPECT_EQ(h.GetAlpha(2, 1), 200);
}

TEST(PictureHandle, PalettedKeyAndAlpha) {
    OwnedPicture p;
    p.width = 2;
    p.height = 1;
    p.frameCount = 1;
    p.flags = PICF_PALETTE | PICF_ALPHA | PICF_COLORKEY;
    p.colorKey = 1;
    p.paletteCount = 2;
    p.palette = NewPictureBytes(6);
    const uint8_t pal[6] = {10, 20, 30, 40, 50, 60};
    std::memcpy(p.palette, pal, 6);
    p.byteSize = 4;
    p.pixels = NewPictureBytes(4);
    const uint8_t px[4] = {1, 90, 0, 0};  // key index with alpha 90; index 0 with alpha 0
    std::memcpy(p.pixels, px, 4);
    PictureHandle h = HandleOn(p, 2, 1);
    EXPECT_FALSE(h.HitTest(0, 0));  // the key wins over its alpha byte
    EXPECT_EQ(h.GetAlpha(0, 0), 90);
    EXPECT_FALSE(h.HitTest(1, 0));
    EXPECT_EQ(h.GetPixelColor(0, 0), 0x3C3228u);
    EXPECT_EQ(h.GetPixelColor(1, 0), 0x1E140Au);

    p.flags = PICF_PALETTE;  // one byte per pixel now: {1, 90}
    EXPECT_FALSE(h.HitTest(0, 0));
    EXPECT_EQ(h.GetAlpha(0, 0), 0);
    EXPECT_TRUE(h.HitTest(1, 0));
    EXPECT_EQ(h.GetAlpha(1, 0), 255);
    EXPECT_EQ(h.GetPixelColor(1, 0), 0u);  // index 90 lies past the palette
    EXPECT_EQ(h.GetColorKey(), 1u);
}

TEST(PictureHandle, FramesWrapAndMarkTheSharedRecord) {
    OwnedPicture p;
    Make32(p, 3);
    p.flags |= PICF_DELAYS | PICF_EXTRA;
    p.delays = NewPictureDelays(3);
    p.delays[0] = 100;
    p.delays[1] = 200;
    p.delays[2] = 300;
    p.extraA = -5;
    PictureHandle h = HandleOn(p);
    PictureHandle other = HandleOn(p);
    EXPECT_TRUE(h.IsValid());
    EXPECT_EQ(h.GetExtraA(), -5);
    EXPECT_EQ(h.GetTotalDelay(), 600);
    EXPECT_EQ(h.GetFrameDelayAt(4), 200);
    EXPECT_EQ(h.GetFrameDelayAt(-1), 300);

    EXPECT_EQ(h.SetFrame(3), 100);  // frame count wraps to 0: no change, no mark
    EXPECT_EQ(p.flags & PICF_CHANGED, 0u);
    EXPECT_EQ(h.SetFrame(-1), 300);  // negative numbers wrap to the last frame
    EXPECT_EQ(h.GetFrame(), 2);
    EXPECT_NE(other.GetRecord()->flags & PICF_CHANGED, 0u);  // seen through every handle
    other.ClearChanged();
    EXPECT_EQ(p.flags & PICF_CHANGED, 0u);
    EXPECT_EQ(h.NextFrame(), 100);
    EXPECT_EQ(h.GetFrame(), 0);
    EXPECT_EQ(p.flags & PICF_CHANGED, 0u);  // stepping does not mark

    p.serial = 8;  // the cache replaced the picture
    EXPECT_FALSE(h.IsValid());

    OwnedPicture single;
    Make32(single, 1);
    PictureHandle s = HandleOn(single);
    EXPECT_EQ(s.SetFrame(1), 0);
    EXPECT_EQ(s.GetFrame(), 0);
}

TEST(PictureHandle, AdvanceFramesByElapsedTime) {
    OwnedPicture p;
    Make32(p, 3);
    p.flags |= PICF_DELAYS;
    p.delays = NewPictureDelays(3);
    p.delays[0] = 100;
    p.delays[1] = 200;
    p.delays[2] = 300;
    PictureHandle h = HandleOn(p);
    struct Case {
        uint32_t elapsed;
        int start, answer, frame;
    } cases[] = {
        {0, 0, 0, 0},                        // already on frame 0: answers start
        {150, 0, 200, 1},                    // moves to frame 1, answers its delay
        {599, 0, 300, 2}, {600, 0, 100, 0},  // taken mod 600
        {50, 2, 300, 2},                     // the walk begins at the start frame
        {50, 2, 2, 2},                       // which is now current: answers start
    };
    for (const Case& c : cases) {
        EXPECT_EQ(h.AdvanceFrames(c.elapsed, c.start), c.answer) << c.elapsed;
        EXPECT_EQ(h.GetFrame(), c.frame) << c.elapsed;
    }
    std::memset(p.delays, 0, 3 * sizeof(int32_t));
    EXPECT_EQ(h.AdvanceFrames(50, 1), 1);  // all delays zero: start
}

}  // namespace

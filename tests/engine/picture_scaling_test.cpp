// Resampling sample tables, the readers, the rotation steps and the rotation scan's geometry.
#include "engine/picture_scaling.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "engine/entity_flags.h"
#include "tests/engine/blit_fixture.h"

namespace {

using namespace blit_test;

// Column numbers as pixels, so that a resampled row shows which columns it took.
std::vector<uint32_t> Columns(int n) {
    std::vector<uint32_t> v;
    for (int i = 0; i < n; ++i) v.push_back(uint32_t(i));
    return v;
}

std::vector<uint32_t> Scale32(const std::vector<uint32_t>& px, int w, int h, int nw, int nh) {
    uint8_t* out = ScalePixels32(reinterpret_cast<const uint8_t*>(px.data()), w, h, nw, nh);
    std::vector<uint32_t> v(size_t(nw * nh));
    std::memcpy(v.data(), out, v.size() * 4);
    delete[] out;
    return v;
}

TEST(PictureScaling, NearestSampleTables) {
    using V = std::vector<uint32_t>;
    EXPECT_EQ(Scale32(Columns(2), 2, 1, 5, 1), (V{0, 0, 1, 1, 1}));  // 512, 768, .. 1536
    EXPECT_EQ(Scale32(Columns(5), 5, 1, 2, 1), (V{0, 4}));
    EXPECT_EQ(Scale32(Columns(7), 7, 1, 1, 1), (V{0}));  // step 0: column 0
    EXPECT_EQ(Scale32(Columns(3), 3, 1, 3, 1), (V{0, 1, 2}));
    EXPECT_EQ(Scale32(Columns(3), 1, 3, 1, 7), (V{0, 0, 1, 1, 1, 2, 2}));
    EXPECT_EQ(ScalePixels32(nullptr, 2, 2, 0, 5), nullptr);

    // The paletted rule: steps of n, no half-pixel start. 2 -> 5 steps by 409.
    const uint8_t row[] = {10, 11};
    uint8_t* out = ScaleIndexed(row, 2, 0, 0, 2, 1, 5, 1, 0);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 5), (std::vector<uint8_t>{10, 10, 10, 11, 11}));
    delete[] out;
    const uint8_t pairs[] = {1, 100, 2, 200, 3, 250};  // index and alpha, source x 1
    out = ScaleIndexed(pairs, 3, 1, 0, 2, 1, 3, 1, PICF_ALPHA);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 6), (std::vector<uint8_t>{2, 200, 2, 200, 3, 250}));
    delete[] out;
    EXPECT_EQ(ScaleIndexed(row, 2, 0, 0, 2, 1, 0, 1, 0), nullptr);
}

TEST(PictureScaling, Readers) {
    const std::vector<uint32_t> px = {Px(0, 0, 0, 255), Px(100, 0, 0, 255), Px(200, 0, 0, 255),
                                      Px(255, 0, 0, 255)};
    const PixelSurface s{reinterpret_cast<const uint8_t*>(px.data()), 2, 2, 4, nullptr, 0};
    EXPECT_EQ(SampleClamped(s, 1, 1), px[3]);
    EXPECT_EQ(SampleClamped(s, 2, 0), Px(100, 0, 0, 0));  // moved: alpha 0
    EXPECT_EQ(SampleClamped(s, -1, 1), Px(200, 0, 0, 0));
    EXPECT_EQ(SampleEdge(s, 0x1ffff, 0), px[1]);
    // The middle of the four: weights of 64 each, (555 * 64) >> 8 = 138.
    EXPECT_EQ(SampleBilinear(s, 32768, 32768), Px(138, 0, 0, 255));
    // A quarter of the way right on the top row: w00 = 192, w10 = 64.
    EXPECT_EQ(SampleBilinear(s, 16384, 0), Px(25, 0, 0, 255));

    // Paletted surfaces read the palette entry; an index past it reads black.
    const uint8_t rgb[] = {1, 2, 3};
    const uint8_t idx[] = {0, 40, 9, 50};
    const PixelSurface p{idx, 2, 1, 2, rgb, 1};
    EXPECT_EQ(SampleClamped(p, 0, 0), Px(3, 2, 1, 40));
    EXPECT_EQ(SampleClamped(p, 1, 0), Px(0, 0, 0, 50));
}

TEST(PictureScaling, BilinearResampleEdgesAndMiddle) {
    // 4 x 4 to 7 x 7 steps by half a pixel; the first and last source rows and columns are
    // read nearest, the others mixed.
    std::vector<uint32_t> px(16);
    for (int i = 0; i < 16; ++i) px[size_t(i)] = Px(uint32_t(i * 16), 0, 0, 255);
    const PixelSurface s{reinterpret_cast<const uint8_t*>(px.data()), 4, 4, 4, nullptr, 0};
    std::vector<uint32_t> out(49);
    Resample32(s, 0, 0, 4, 4, 7, 7, true, {0, 0, 7, 7}, out.data());
    EXPECT_EQ(out[1 * 7 + 1], px[0]);   // source point (0.5, 0.5) lies in the first column
    EXPECT_EQ(out[6 * 7 + 6], px[15]);  // (3, 3): the last
    EXPECT_EQ(out[2 * 7 + 2], px[5]);   // (1, 1) exactly
    // (1.5, 1.5): the mean of 80, 96, 144, 160.
    EXPECT_EQ(out[3 * 7 + 3], Px(120, 0, 0, 255));
    // A window gives the same pixels as the whole.
    std::vector<uint32_t> part(4);
    Resample32(s, 0, 0, 4, 4, 7, 7, true, {2, 3, 4, 5}, part.data());
    EXPECT_EQ(part, (std::vector<uint32_t>{out[23], out[24], out[30], out[31]}));
}

TEST(PictureScaling, BilinearResampleFollowsTheReaders) {
    // Enlarging and shrinking a rectangle of a noisy picture: each pixel is SampleBilinear at
    // the accumulated point when its source column and row lie inside, else SampleEdge.
    std::mt19937 rng(3);
    std::vector<uint32_t> px(37 * 23);
    for (auto& p : px) p = rng();
    const PixelSurface s{reinterpret_cast<const uint8_t*>(px.data()), 37, 23, 4, nullptr, 0};
    const int sx = 2, sy = 3, sw = 31, sh = 17;
    for (auto [dw, dh] : {std::pair{97, 41}, {13, 9}, {31, 17}, {1, 5}}) {
        const int64_t xstep = dw > 1 ? ((int64_t(sw) << 16) - 65536) / (dw - 1) : 0;
        const int64_t ystep = dh > 1 ? ((int64_t(sh) << 16) - 65536) / (dh - 1) : 0;
        std::vector<uint32_t> out(size_t(dw * dh));
        Resample32(s, sx, sy, sw, sh, dw, dh, true, {0, 0, dw, dh}, out.data());
        for (int j = 0; j < dh; ++j)
            for (int i = 0; i < dw; ++i) {
                const int64_t ax = i * xstep, ay = j * ystep;
                const int64_t cx = ax >> 16, cy = ay >> 16;
                const bool inside = cx != 0 && cx != sw - 1 && cy != 0 && cy != sh - 1;
                const int64_t x16 = (int64_t(sx) << 16) + ax, y16 = (int64_t(sy) << 16) + ay;
                ASSERT_EQ(out[size_t(j * dw + i)],
                          inside ? SampleBilinear(s, x16, y16) : SampleEdge(s, x16, y16))
                    << dw << "x" << dh << " at " << i << "," << j;
            }
    }
}

TEST(PictureScaling, RotationStepsExactAndNearAngles) {
    struct Case {
        double angle;
        int32_t unit, c, s;
    };
    const Case cases[] = {
        {0.0, 1024, 1024, 0},      {90.0, 1024, 0, 1024},  {180.0, 1024, -1024, 0},
        {270.0, 65536, 0, -65536}, {90.5, 1024, -8, 1023}, {90.5, 65536, -571, 65533},
        {-90.0, 1024, 0, -1023},   {360.0, 1024, 1023, 0}, {45.0, 65536, 46340, 46340},
        {1.0, 1024, 1023, 17},
    };
    for (const Case& k : cases) {
        int32_t c = 7, s = 7;
        RotationSteps(k.angle, k.unit, &c, &s);
        EXPECT_EQ(c, k.c) << k.angle << " / " << k.unit;
        EXPECT_EQ(s, k.s) << k.angle << " / " << k.unit;
    }
    EXPECT_EQ(BoxRadius(3, 3), 2);
    EXPECT_EQ(BoxRadius(1, 1), 0);
    EXPECT_EQ(BoxRadius(0, 9), 0);
}

// Which destination pixels a nearest turn wrote, as source pixel numbers (-1: untouched).
std::vector<int> TurnMap(const std::vector<uint32_t>& px, int w, int h, double angle, int cx,
                         int cy, int size) {
    OwnedPicture pic;
    Make32(pic, w, h, px, 0);
    Canvas c(size, size, 0);
    Draw(c, At(cx, cy, w, h, angle, OBJF_ALT_ROTATION), pic.r);
    std::vector<int> map;
    for (uint32_t p : c.px) map.push_back(p == 0 ? -1 : int(p & 0xff) - 1);
    return map;
}

TEST(PictureRotation, QuarterTurnOfAnAsymmetricPicture) {
    // 4 x 2, numbered row by row; R = 2, the square is 4 x 4 from (cx - 2, cy - 2).
    std::vector<uint32_t> px;
    for (int i = 0; i < 8; ++i) px.push_back(Px(uint32_t(i + 1), 0, 0, 255));
    // Counter-clockwise: the top row becomes the left column, its right end at the top. The
    // scan centres on (2, 1) of the source, so source column 0 falls outside the square.
    const std::vector<int> turned = {
        -1, -1, -1, -1,  //
        -1, 3,  7,  -1,  //
        -1, 2,  6,  -1,  //
        -1, 1,  5,  -1,
    };
    EXPECT_EQ(TurnMap(px, 4, 2, 90.0, 2, 2, 4), turned);
    // At angle 0 the square scan reproduces the picture centred in the square.
    const std::vector<int> upright = {
        -1, -1, -1, -1,  //
        0,  1,  2,  3,   //
        4,  5,  6,  7,   //
        -1, -1, -1, -1,
    };
    OwnedPicture pic;
    Make32(pic, 4, 2, px, PICF_COLORKEY);
    Canvas c(4, 4, Px(0, 0, 0, 255));
    Draw(c, At(2, 2, 4, 2, 0.0, OBJF_INVERT), pic.r);
    for (size_t i = 0; i < 16; ++i) EXPECT_EQ(c.px[i] != Px(0, 0, 0, 255), upright[i] >= 0) << i;
    // 180 degrees is exact; -180 goes through the cosine (c = -1023) and comes out a part in
    // 1024 smaller, which at this size moves whole pixels.
    const std::vector<int> half = {
        -1, -1, -1, -1,  //
        -1, -1, -1, -1,  //
        -1, 7,  6,  5,   //
        -1, 3,  2,  1,
    };
    const std::vector<int> nearHalf = {
        -1, -1, -1, -1,  //
        -1, -1, -1, -1,  //
        7,  6,  6,  5,   //
        7,  6,  6,  5,
    };
    EXPECT_EQ(TurnMap(px, 4, 2, 180.0, 2, 2, 4), half);
    EXPECT_EQ(TurnMap(px, 4, 2, -180.0, 2, 2, 4), nearHalf);
}

TEST(PictureRotation, ScanSquareBoundsTheDraw) {
    // A 3 x 3 picture has R = 2: every write lies in the 4 x 4 square from (cx - 2, cy - 2).
    OwnedPicture pic;
    Make32(pic, 3, 3, std::vector<uint32_t>(9, Px(5, 5, 5, 255)), 0);
    for (double angle : {0.0, 10.0, 45.0, 135.0, 200.0}) {
        for (uint32_t flags : {0u, uint32_t(OBJF_ALT_ROTATION), uint32_t(OBJF_INVERT)}) {
            Canvas c(10, 10, 0);
            OwnedPicture keyed;
            Make32(keyed, 3, 3, std::vector<uint32_t>(9, Px(5, 5, 5, 255)),
                   flags == OBJF_INVERT ? uint32_t(PICF_COLORKEY) : 0u);
            Draw(c, At(5, 5, 3, 3, angle == 0.0 && flags != OBJF_INVERT ? 1.5 : angle, flags),
                 keyed.r);
            int written = 0;
            for (int y = 0; y < 10; ++y)
                for (int x = 0; x < 10; ++x) {
                    if (c.At(x, y) == 0) continue;
                    ++written;
                    EXPECT_TRUE(x >= 3 && x < 7 && y >= 3 && y < 7)
                        << angle << " " << x << "," << y;
                }
            EXPECT_GT(written, 0) << angle << " " << flags;
        }
    }
}

TEST(PictureRotation, ScaledAndTurnedTogether) {
    // A 2 x 2 picture drawn 4 x 4 at 90 degrees: resampled first (nearest), then turned.
    OwnedPicture pic;
    Make32(pic, 2, 2, {Px(1, 0, 0, 255), Px(2, 0, 0, 255), Px(3, 0, 0, 255), Px(4, 0, 0, 255)}, 0);
    Canvas c(8, 8, 0);
    Draw(c, At(4, 4, 4, 4, 90.0, OBJF_ALT_ROTATION), pic.r);
    // The source's top-right quarter lands at the top left of the turned picture; the scan's
    // centre (2, 2) of the drawn image leaves the square's first row empty.
    for (int x = 0; x < 8; ++x) EXPECT_EQ(c.At(x, 2), 0u) << x;
    EXPECT_EQ(c.At(2, 3), Px(2, 0, 0, 255));
    EXPECT_EQ(c.At(5, 3), Px(4, 0, 0, 255));
    EXPECT_EQ(c.At(2, 5), Px(1, 0, 0, 255));
    EXPECT_EQ(c.At(5, 5), Px(3, 0, 0, 255));
}

}  // namespace

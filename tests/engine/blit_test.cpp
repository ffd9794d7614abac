// DrawPicture: dispatch, the blend formulas on one-pixel fixtures, clipping and the source cuts.
#include "engine/blit.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/blit_kernels.h"
#include "engine/entity_flags.h"
#include "engine/picture_scaling.h"
#include "tests/engine/blit_fixture.h"
#include "tests/temp_dir.h"

namespace {

using namespace blit_test;

// Nothing is drawn here: the table asks ChooseBlitMember directly, so a wrong choice shows up
// apart from any error in the pixels.
TEST(BlitDispatch, MemberForFlagsAnglesAndAlpha) {
    constexpr uint32_t P = PICF_PALETTE;
    struct Case {
        uint32_t pictureFlags, entityFlags;
        double angle, alpha;
        BlitMember member;
    };
    // The rows come in near pairs that differ in one input. Without an alpha plane, angles of 0.7
    // and -0.99 still count as unrotated and 1.0 rotates, while with PICF_ALPHA 0.5 is enough.
    // OBJF_INVERT counts only together with PICF_COLORKEY, and then the angle is ignored.
    // OBJF_ALT_ROTATION works in opposite directions: it leaves the smooth member for 32-bit
    // pictures and selects it for paletted ones. An alpha of 0.5 alone turns CopyRows32 into
    // Blit32Keyed.
    const Case cases[] = {
        {PICF_COLORKEY, OBJF_INVERT, 0.0, 1.0, BlitMember::Invert32},
        {PICF_COLORKEY | PICF_ALPHA, OBJF_INVERT, 45.0, 1.0, BlitMember::Invert32},
        {PICF_ALPHA, OBJF_INVERT, 0.0, 1.0, BlitMember::Blit32Alpha},
        {PICF_ALPHA, 0, 0.0, 0.3, BlitMember::Blit32Alpha},
        {PICF_ALPHA, OBJF_OPAQUE_ONLY, 0.0, 1.0, BlitMember::Blit32AlphaOpaque},
        {PICF_ALPHA, 0, 0.5, 1.0, BlitMember::Rotate32Smooth},
        {PICF_ALPHA, OBJF_ALT_ROTATION, -0.5, 1.0, BlitMember::Rotate32Alpha},
        {0, 0, 0.7, 1.0, BlitMember::CopyRows32},
        {0, 0, -0.99, 1.0, BlitMember::CopyRows32},
        {0, OBJF_SMOOTH_SCALE | OBJF_OPAQUE_ONLY, 0.0, 1.0, BlitMember::CopyRows32},
        {0, 0, 1.0, 1.0, BlitMember::Rotate32Smooth},
        {0, OBJF_ALT_ROTATION, -1.0, 1.0, BlitMember::Rotate32Keyed},
        {PICF_COLORKEY, 0, 0.0, 1.0, BlitMember::Blit32Keyed},
        {0, 0, 0.0, 0.5, BlitMember::Blit32Keyed},
        {P | PICF_COLORKEY, OBJF_INVERT, 30.0, 1.0, BlitMember::InvertIndexed},
        {P | PICF_ALPHA, 0, 0.0, 1.0, BlitMember::BlitIndexedAlpha},
        {P | PICF_ALPHA, OBJF_OPAQUE_ONLY, 0.0, 1.0, BlitMember::BlitIndexedAlphaOpaque},
        {P | PICF_ALPHA, 0, 0.5, 1.0, BlitMember::RotateIndexedAlpha},
        {P | PICF_ALPHA, OBJF_ALT_ROTATION, 0.5, 1.0, BlitMember::RotateIndexedAlphaSmooth},
        {P, OBJF_SMOOTH_SCALE, 0.9, 0.5, BlitMember::BlitIndexed},
        {P, 0, 2.0, 1.0, BlitMember::RotateIndexed},
        {P, OBJF_ALT_ROTATION, 2.0, 1.0, BlitMember::RotateIndexedSmooth},
        {PICF_BLOCK32, 0, 0.0, 1.0, BlitMember::BlitIndexed},
    };
    // The message does not print alpha, so rows that differ only in alpha have to be told apart by
    // the member values.
    for (const Case& c : cases)
        EXPECT_EQ(ChooseBlitMember(c.pictureFlags, c.entityFlags, c.angle, c.alpha), c.member)
            << "flags " << c.pictureFlags << "/" << c.entityFlags << " angle " << c.angle;
}

// One source pixel onto one destination pixel.
uint32_t DrawOne(uint32_t src, uint32_t flags, uint32_t dest, double alpha = 1.0,
                 uint32_t matte = kNoMatte, uint32_t entityFlags = 0) {
    OwnedPicture pic;
    Make32(pic, 1, 1, {src}, flags);
    Canvas c(1, 1, dest);
    // A centre of 1 puts a picture of size 1 on pixel 0, because the half size taken off the
    // centre is rounded up; a size of 3 centred on 2 likewise starts at 0.
    Draw(c, At(1, 1, 1, 1, 0.0, entityFlags), pic.r, alpha, matte);
    return c.At(0, 0);
}

// The two weights add up to 255 while the shift divides by 256, so blended values land slightly
// low. In the scaled case the weights are 63 and 192: blue is (200 * 63 + 10 * 192) >> 8 = 14520
// >> 8 = 56.
TEST(BlitPixels, AlphaPictureOntoClearAndOpaquePixels) {
    // Onto alpha 0 the source colour and alpha are taken as they are.
    EXPECT_EQ(DrawOne(Px(200, 100, 50, 77), PICF_ALPHA, Px(10, 20, 30, 0)), Px(200, 100, 50, 77));
    // Onto alpha 255: (s * 128 + d * 127) >> 8, alpha stays 255.
    EXPECT_EQ(DrawOne(Px(255, 0, 128, 128), PICF_ALPHA, Px(0, 255, 128, 255)),
              Px(127, 126, 127, 255));
    // Onto a partly transparent pixel the alpha becomes the larger of the two.
    EXPECT_EQ(DrawOne(Px(255, 0, 128, 128), PICF_ALPHA, Px(0, 255, 128, 100)),
              Px(127, 126, 127, 128));
    // Scaled coverage: alpha 0.5 gives V = 127 and G = (128 * 127) >> 8 = 63.
    EXPECT_EQ(DrawOne(Px(200, 100, 50, 128), PICF_ALPHA, Px(10, 20, 30, 255), 0.5),
              Px(56, 39, 34, 255));
    // A source pixel of alpha 0 is skipped.
    EXPECT_EQ(DrawOne(Px(200, 100, 50, 0), PICF_ALPHA, Px(10, 20, 30, 40)), Px(10, 20, 30, 40));
}

// Unlike a picture with an alpha plane, this one is blended even onto a destination of alpha 0,
// and the result is opaque. Blue is (255 * 127 + 0 * 128) >> 8 = 126 and green is (0 * 127 + 255 *
// 128) >> 8 = 127.
TEST(BlitPixels, OpaquePictureAtHalfAlphaIsUniformBlend) {
    // (s * 127 + d * 128) >> 8 with alpha 255.
    EXPECT_EQ(DrawOne(Px(255, 0, 128, 255), 0, Px(0, 255, 128, 0), 0.5), Px(126, 127, 127, 255));
    // At alpha 1 the whole pixel is copied, alpha byte included.
    EXPECT_EQ(DrawOne(Px(1, 2, 3, 4), 0, Px(9, 9, 9, 9)), Px(1, 2, 3, 4));
}

// The alpha that decides is the destination's: with three equal source pixels, only the one over
// alpha 255 is blended, and 254 is already too low.
TEST(BlitPixels, OpaqueOnlyLeavesPixelsBelowFullAlpha) {
    OwnedPicture pic;
    Make32(pic, 3, 1, {Px(255, 0, 128, 128), Px(255, 0, 128, 128), Px(255, 0, 128, 128)},
           PICF_ALPHA);
    Canvas c(3, 1, 0);
    // The replacement must keep three entries to match w * h; Draw takes the target afterwards, so
    // it points at the new storage.
    c.px = {Px(0, 255, 128, 254), Px(0, 255, 128, 255), Px(0, 255, 128, 0)};
    Draw(c, At(2, 1, 3, 1, 0.0, OBJF_OPAQUE_ONLY), pic.r);
    EXPECT_EQ(c.At(0, 0), Px(0, 255, 128, 254));
    EXPECT_EQ(c.At(1, 0), Px(127, 126, 127, 255));
    EXPECT_EQ(c.At(2, 0), Px(0, 255, 128, 0));
}

// The matte's top byte is the threshold and its low three bytes are the colour that stands in for
// the destination's.
TEST(BlitPixels, MatteThresholdIsStrictFor32BitAndInclusiveForPaletted) {
    const uint32_t white128 = 0x80FFFFFF;
    OwnedPicture pic;
    Make32(pic, 3, 1, {Px(0, 100, 255, 128), Px(0, 100, 255, 129), Px(0, 100, 255, 0)}, PICF_ALPHA);
    Canvas c(3, 1, Px(1, 2, 3, 0));
    Draw(c, At(2, 1, 3, 1), pic.r, 1.0, white128);
    EXPECT_EQ(c.At(0, 0), Px(1, 2, 3, 0));  // alpha 128 does not pass
    // Alpha 129 blends with the white matte, not with the old pixel: blue is (0 * 129 + 255 * 126)
    // >> 8 = 125 and green is (100 * 129 + 255 * 126) >> 8 = 175.
    EXPECT_EQ(c.At(1, 0), Px(125, 175, 254, 255));
    EXPECT_EQ(c.At(2, 0), Px(1, 2, 3, 0));

    OwnedPicture pal;
    // The bytes are index and alpha pairs, so both pixels use entry 0 and differ only in alpha,
    // 128 against 127. The RGB triple 255, 100, 0 is the same colour as in the 32-bit picture
    // above.
    MakeIndexed(pal, 2, 1, {0, 128, 0, 127}, {255, 100, 0}, PICF_ALPHA, kNoPaletteKey);
    Canvas d(2, 1, Px(1, 2, 3, 0));
    Draw(d, At(1, 1, 2, 1), pal.r, 1.0, white128);
    EXPECT_EQ(d.At(0, 0), Px(126, 176, 254, 255));  // alpha exactly 128 passes
    EXPECT_EQ(d.At(1, 0), Px(1, 2, 3, 0));
}

TEST(BlitPixels, ZeroAlphaLeavesDestinationExceptIndexedInvert) {
    // The destination is opaque so that the OBJF_OPAQUE_ONLY rows are allowed to write; if they
    // leave it alone, the zero alpha is the reason.
    const uint32_t dest = Px(10, 20, 30, 255);
    struct Case {
        const char* name;
        bool paletted;
        uint32_t pictureFlags, entityFlags;
        bool writes;
    };
    // The names only label failures; the member that runs follows from the flags, so a change in
    // the dispatch can leave a name out of step.
    const Case cases[] = {
        {"Blit32Alpha", false, PICF_ALPHA, 0, false},
        {"Blit32AlphaOpaque", false, PICF_ALPHA, OBJF_OPAQUE_ONLY, false},
        {"Blit32Keyed", false, PICF_COLORKEY, 0, false},
        {"Invert32", false, PICF_COLORKEY, OBJF_INVERT, false},
        {"BlitIndexedAlpha", true, PICF_ALPHA, 0, false},
        {"BlitIndexedAlphaOpaque", true, PICF_ALPHA, OBJF_OPAQUE_ONLY, false},
        {"BlitIndexed", true, 0, 0, false},
        {"InvertIndexed", true, PICF_COLORKEY, OBJF_INVERT, true},
    };
    for (const Case& k : cases) {
        OwnedPicture pic;
        const bool plane = k.pictureFlags & PICF_ALPHA;
        if (k.paletted)
            MakeIndexed(pic, 2, 2,
                        plane ? std::vector<uint8_t>{0, 200, 0, 200, 0, 200, 0, 200}
                              : std::vector<uint8_t>{0, 0, 0, 0},
                        {255, 100, 0}, k.pictureFlags, 7);
        else
            Make32(pic, 2, 2, std::vector<uint32_t>(4, Px(200, 100, 50, 200)), k.pictureFlags);
        Canvas c(2, 2, dest);
        Draw(c, At(1, 1, 2, 2, 0.0, k.entityFlags), pic.r, 0.0);
        // The 2 x 2 picture covers the whole canvas, so all four pixels must change or all four
        // must stay.
        for (uint32_t p : c.px) EXPECT_EQ(p != dest, k.writes) << k.name;
    }
    // With a matte the alpha members draw at full coverage even at alpha 0.
    EXPECT_EQ(DrawOne(Px(0, 100, 255, 129), PICF_ALPHA, Px(1, 2, 3, 0), 0.0, 0x80FFFFFF),
              Px(125, 175, 254, 255));
}

TEST(BlitPixels, RotatedMembersThatScaleCoverageWriteAtZeroAlpha) {
    // G = 0: the colour becomes (d * 255) >> 8 and the alpha stays.
    OwnedPicture pic;
    // The red source must leave no trace: with G = 0 only the destination counts, and (200 * 255)
    // >> 8 = 199. That slight darkening is how the test sees that the pixel was written at all.
    Make32(pic, 4, 4, std::vector<uint32_t>(16, Px(0, 0, 255, 255)), PICF_ALPHA);
    Canvas c(8, 8, Px(200, 200, 200, 255));
    Draw(c, At(4, 4, 4, 4, 90.0, OBJF_ALT_ROTATION), pic.r, 0.0);
    EXPECT_EQ(c.At(4, 4), Px(199, 199, 199, 255));
}

TEST(BlitPixels, InvertTurnsDestinationUnderOpaquePixelsOnly) {
    // A 6 x 6 keyed picture whose radius (4) differs from its half size (3): the inverted
    // pixels must be exactly those the picture covers when drawn plainly.
    std::vector<uint32_t> px(36, Px(0, 0, 255, 255));
    // These are the pixels (0, 0), (1, 1) and (5, 5). The holes are not evenly spaced, so an
    // inverted area that is shifted against the plain one does not match.
    px[0] = px[7] = px[35] = 0;  // keyed pixels carry alpha 0
    OwnedPicture pic;
    Make32(pic, 6, 6, px, PICF_COLORKEY);
    const uint32_t dest = Px(10, 20, 30, 40);
    Canvas plain(16, 16, dest), inverted(16, 16, dest);
    // The plain draw serves as the mask: opaque red differs from dest, so each pixel it covers is
    // seen as changed.
    Draw(plain, At(8, 8, 6, 6), pic.r);
    Draw(inverted, At(8, 8, 6, 6, 0.0, OBJF_INVERT), pic.r);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const bool covered = plain.At(x, y) != dest;
            // Each colour byte becomes 255 minus itself, 10 giving 245, and the alpha goes from 40
            // to 255.
            EXPECT_EQ(inverted.At(x, y), covered ? Px(245, 235, 225, 255) : dest) << x << "," << y;
        }
}

TEST(BlitPixels, SmallAnglesDrawWhereAngleZeroDraws) {
    // Unrotated members always take the drawn box, whatever angle made the dispatch pick them.
    std::vector<uint32_t> px(48);
    // The blue byte numbers the 48 pixels, so any shift, turn or stretch puts a wrong number
    // somewhere.
    for (size_t i = 0; i < px.size(); ++i) px[i] = Px(uint32_t(i), 7, 9, 255);
    OwnedPicture pic;
    Make32(pic, 8, 6, px, 0);
    for (double angle : {0.7, -0.99}) {
        Canvas zero(20, 20, 0), small(20, 20, 0);
        Draw(zero, At(10, 10, 8, 6), pic.r);
        Draw(small, At(10, 10, 8, 6, angle), pic.r);
        EXPECT_EQ(small.px, zero.px) << angle;
        // Comparing the two canvases would miss an offset common to both, so one corner is pinned
        // to its absolute place.
        EXPECT_EQ(small.At(6, 7), px[0]);  // left = 10 - 4, top = 10 - 3
    }
}

TEST(BlitPixels, SmoothRotationComposeRule) {
    // A fully opaque sample at alpha 1 has G = 254: a destination of alpha 255 ends at 254.
    OwnedPicture opaque;
    Make32(opaque, 4, 4, std::vector<uint32_t>(16, Px(0, 0, 255, 255)), 0);
    // With G = 254 the destination keeps a weight of 1: red is (255 * 254 + 100 * 1) >> 8 = 253,
    // and the 100 in blue and green falls to 0. The alpha is the larger of 254 and 1.
    Canvas c(8, 8, Px(100, 100, 100, 255));
    Draw(c, At(4, 4, 4, 4, 90.0), opaque.r);
    EXPECT_EQ(c.At(4, 4), Px(0, 0, 253, 254));
    // A transparent sample (G = 0) over a half-transparent pixel leaves it opaque: the alpha
    // becomes the larger of G and 255 - G, as the rule is written.
    OwnedPicture clear;
    Make32(clear, 4, 4, std::vector<uint32_t>(16, Px(0, 0, 255, 0)), PICF_ALPHA);
    Canvas d(8, 8, Px(100, 100, 100, 128));
    Draw(d, At(4, 4, 4, 4, 90.0), clear.r);
    // The colour is (100 * 255) >> 8 = 99, so a fully transparent sample still darkens the pixel
    // by one.
    EXPECT_EQ(d.At(4, 4), Px(99, 99, 99, 255));
    // Onto alpha 0 the sample is taken with alpha G.
    Canvas e(8, 8, 0);
    Draw(e, At(4, 4, 4, 4, 90.0), opaque.r);
    EXPECT_EQ(e.At(4, 4), Px(0, 0, 255, 254));
}

TEST(BlitPalette, IndexPastThePaletteReadsBlack) {
    // Two entries; index 5 lies past them.
    for (double angle : {0.0, 90.0}) {
        // At angle 0 both flag values lead to BlitIndexed; at 90 they choose RotateIndexed and
        // RotateIndexedSmooth.
        for (uint32_t entityFlags : {0u, uint32_t(OBJF_ALT_ROTATION)}) {
            OwnedPicture pic;
            // A key of 256 cannot equal an index held in one byte, so no pixel is keyed out and
            // the black must come from the palette lookup.
            MakeIndexed(pic, 4, 4, std::vector<uint8_t>(16, 5), {1, 2, 3, 4, 5, 6}, 0, 256);
            Canvas c(8, 8, Px(50, 50, 50, 0));
            Draw(c, At(4, 4, 4, 4, angle, entityFlags), pic.r);
            const uint32_t got = c.At(4, 4);
            // The canvas starts at 50 in each colour byte, so 0 also proves that the pixel was
            // drawn. The alpha is masked off and left unchecked.
            EXPECT_EQ(got & 0xffffff, 0u) << angle << " " << entityFlags;
        }
    }
    OwnedPicture pic;
    MakeIndexed(pic, 1, 1, {1}, {1, 2, 3, 4, 5, 6}, 0, 256);
    Canvas c(1, 1, 0);
    Draw(c, At(1, 1, 1, 1), pic.r);
    EXPECT_EQ(c.At(0, 0), Px(6, 5, 4, 255));  // entry 1 is R 4, G 5, B 6
}

// The log test compares a complete time stamp, so it depends on the base class for a known time.
class BlitLog : public ProgramDirClockTest {};

TEST_F(BlitLog, MissingPaletteLogsEachDrawAndDrawsNothing) {
    OwnedPicture pic;
    MakeIndexed(pic, 1, 1, {0}, {1, 2, 3}, 0, 256);
    delete[] pic.r.palette;
    // The pointer must be cleared after the delete, or the destructor of pic would free the
    // palette again. paletteCount stays 1, so it is the null pointer and not the count that marks
    // the palette as missing.
    pic.r.palette = nullptr;
    Canvas c(1, 1, 77);
    Draw(c, At(1, 1, 1, 1), pic.r);
    Draw(c, At(1, 1, 1, 1), pic.r);
    EXPECT_EQ(c.At(0, 0), 77u);
    const std::string line = "2016/12/26     09:05:03      256color pic without rgbquad!\r\n";
    // The line is expected twice for two draws, so a message that is logged only once fails here.
    EXPECT_EQ(ReadNative("Game20161226.log"), line + line);
}

TEST(BlitSource, RectangleIsCutToThePictureAndItsFrames) {
    OwnedPicture pic;  // two stacked frames of 2 x 2
    // Blue numbers the pixels in storage order, so a pixel at x, y of the stacked frames holds 2 *
    // y + x + 1.
    Make32(pic, 2, 2,
           {Px(1, 0, 0, 255), Px(2, 0, 0, 255), Px(3, 0, 0, 255), Px(4, 0, 0, 255),
            Px(5, 0, 0, 255), Px(6, 0, 0, 255), Px(7, 0, 0, 255), Px(8, 0, 0, 255)},
           0, 2);
    // The fixture's Draw passes only the whole first frame, so this calls DrawPicture with its own
    // source rectangle. The canvas is new each time, and a 2 x 2 result lands on (1, 1) to (2, 2).
    auto draw = [&](int sx, int sy, int sw, int sh, int dw, int dh) {
        Canvas c(4, 4, 0);
        DrawTarget t = c.Target();
        DrawRecord rec = At(2, 2, dw, dh);
        DrawPicture(t, rec, pic.r, sx, sy, sw, sh, 1.0, kNoMatte);
        return c;
    };
    // Width cut from 10 to 1 at source x 1: column 1 only, drawn at its own size.
    Canvas cut = draw(1, 0, 10, 2, 1, 2);
    // Pixel 2 is row 0 and pixel 4 is row 1 of column 1; frame 1, with pixels 5 to 8, is not
    // reached.
    EXPECT_EQ(cut.At(1, 1), Px(2, 0, 0, 255));
    EXPECT_EQ(cut.At(1, 2), Px(4, 0, 0, 255));
    // Frame 1 is addressed as source y = 2.
    Canvas frame = draw(0, 2, 2, 2, 2, 2);
    EXPECT_EQ(frame.At(1, 1), Px(5, 0, 0, 255));
    EXPECT_EQ(frame.At(2, 2), Px(8, 0, 0, 255));
    // Past the total height, before the picture, or cut to nothing: nothing is drawn.
    for (auto [sx, sy] : {std::pair{0, 5}, {0, 4}, {2, 0}, {-1, 0}, {0, -1}}) {
        // The total height is 4, so source y 4 is already past the end, and source x 2 leaves a
        // width of 0. Negative starts are not moved to 0: the whole draw is dropped.
        Canvas none = draw(sx, sy, 2, 2, 2, 2);
        EXPECT_EQ(none.px, std::vector<uint32_t>(16, 0)) << sx << "," << sy;
    }
    // A drawn size of 0 draws nothing; the radius is still filled in.
    Canvas c(4, 4, 0);
    DrawTarget t = c.Target();
    DrawRecord rec = At(2, 2, 0, 3);
    DrawPicture(t, rec, pic.r, 0, 0, 2, 2, 1.0, kNoMatte);
    EXPECT_EQ(c.px, std::vector<uint32_t>(16, 0));
    DrawRecord sized = At(2, 2, 3, 3);
    DrawPicture(t, sized, pic.r, 0, 0, 2, 2, 1.0, kNoMatte);
    // The record is passed directly so that the stored radius can be read. Half the diagonal of 3
    // x 3 is about 2.12, which gives 2 as a whole number.
    EXPECT_EQ(sized.radius, 2);
}

TEST(BlitSource, BlockShorterThanItsHeaderIsNotOverread) {
    // Only two of four rows are stored: the rectangle is cut to them (and stretched like any
    // cut rectangle), and nothing past the block is read.
    OwnedPicture pic;
    // The header says 16 pixels but the vector holds 8, so byteSize is 32 instead of 64.
    Make32(pic, 4, 4, std::vector<uint32_t>(8, Px(9, 9, 9, 255)), 0);
    for (double angle : {0.0, 45.0}) {
        Canvas c(8, 8, 0);
        Draw(c, At(4, 4, 4, 4, angle), pic.r);
        // The canvas starts at 0, so a pixel is either untouched or carries the picture's one
        // colour; anything read from past the block would show as another. The alpha is not
        // checked.
        for (uint32_t p : c.px) EXPECT_TRUE(p == 0 || (p & 0xffffff) == 0x090909) << p;
    }
}

// Every member, plain and scaled, drawn over a clip and across the destination's edges.
TEST(BlitClip, NoDrawWritesOutsideItsClip) {
    std::vector<uint32_t> px32(100);
    std::vector<uint8_t> idx(100), idxAlpha(200);
    for (int i = 0; i < 100; ++i) {
        // Every third pixel is fully transparent and the others have alphas from 101 to 198, so
        // skipped and blended pixels alternate within a row.
        px32[size_t(i)] = Px(uint32_t(i), 50, 200, uint32_t(i % 3 == 0 ? 0 : 100 + i));
        idx[size_t(i)] = uint8_t(i % 4);
        idxAlpha[size_t(2 * i)] = uint8_t(i % 4);
        idxAlpha[size_t(2 * i + 1)] = uint8_t(i % 5 == 0 ? 0 : 150);
    }
    // Three entries for indices 0 to 3: index 3 lies past the palette and index 2 is the key, so
    // both special cases occur in the same picture.
    const std::vector<uint8_t> palette = {10, 20, 30, 40, 50, 60, 70, 80, 90};
    struct Pic {
        bool paletted;
        uint32_t flags;
    };
    const Pic pics[] = {{false, 0}, {false, PICF_ALPHA}, {false, PICF_COLORKEY},
                        {true, 0},  {true, PICF_ALPHA},  {true, PICF_COLORKEY}};
    const uint32_t entityFlags[] = {0, OBJF_ALT_ROTATION, OBJF_OPAQUE_ONLY, OBJF_INVERT,
                                    OBJF_SMOOTH_SCALE};
    // The sentinel is opaque, otherwise OBJF_OPAQUE_ONLY draws would leave it alone and prove
    // nothing about the clip.
    const uint32_t sentinel = Px(1, 2, 3, 255);
    for (const Pic& p : pics)
        for (uint32_t ef : entityFlags)
            for (double angle : {0.0, 0.5, 33.0, 90.0})
                for (int size : {10, 23})
                    for (double alpha : {1.0, 0.6}) {
                        OwnedPicture pic;
                        if (!p.paletted)
                            Make32(pic, 10, 10, px32, p.flags);
                        else
                            MakeIndexed(pic, 10, 10, (p.flags & PICF_ALPHA) ? idxAlpha : idx,
                                        palette, p.flags, 2);
                        Canvas c(30, 30, sentinel);
                        DrawRecord rec = At(15, 15, size, size, angle, ef | OBJF_CLIP);
                        rec.worldX = 115;  // the clip is in world coordinates
                        // The world is 100 to the right of the canvas and level with it, since
                        // worldX is 115 and centreX is 15. The clip thus covers canvas x 8 to 19
                        // and y 9 to 17, with right and bottom exclusive, as the skip test below
                        // has it.
                        rec.clip = {108, 9, 120, 18};
                        Draw(c, rec, pic.r, alpha, alpha < 1.0 ? 0x40FFFFFF : kNoMatte);
                        for (int y = 0; y < 30; ++y) {
                            for (int x = 0; x < 30; ++x) {
                                if (x >= 8 && x < 20 && y >= 9 && y < 18) continue;
                                ASSERT_EQ(c.At(x, y), sentinel)
                                    << "at " << x << "," << y << " flags " << p.flags << "/" << ef
                                    << " angle " << angle << " size " << size;
                            }
                        }
                        // Across the corners of the destination: only memory checks can fail.
                        for (auto [cx, cy] : {std::pair{0, 0}, {29, 29}, {-5, 31}}) {
                            // These records lack OBJF_CLIP, so only the size of the target limits
                            // them. Unrotated at (-5, 31), the picture of size 10 lies wholly
                            // outside, while size 23 reaches in as far as x 5.
                            DrawRecord edge = At(cx, cy, size, size, angle, ef);
                            Draw(c, edge, pic.r, alpha);
                        }
                    }
}

// A draw at another size is the draw of the picture resampled first, whatever part of it the
// clip and the destination's edges leave visible.
TEST(BlitSource, ScaledDrawIsTheDrawOfTheResampledPicture) {
    std::mt19937 rng(5);
    std::vector<uint32_t> px(13 * 7);
    // A pixel is either 0 altogether or has the lowest alpha bit set, so no transparent pixel
    // carries a stray colour. The fixed seed repeats the same picture in each run.
    for (auto& p : px) p = rng() % 3 == 0 ? 0 : (rng() | 0x01000000u);
    for (uint32_t flags : {0u, uint32_t(PICF_ALPHA), uint32_t(PICF_COLORKEY)}) {
        OwnedPicture small;
        Make32(small, 13, 7, px, flags);
        // The returned block belongs to the caller; its pixels are copied into big before it is
        // deleted.
        uint8_t* scaled = ScalePixels32(small.r.pixels, 13, 7, 40, 29);
        OwnedPicture big;
        Make32(big, 40, 29,
               std::vector<uint32_t>(reinterpret_cast<uint32_t*>(scaled),
                                     reinterpret_cast<uint32_t*>(scaled) + 40 * 29),
               flags);
        delete[] scaled;
        // With a 40 x 29 picture the first centre fills the canvas width, the next two cross its
        // edges, and at (-20, 16) the unrotated picture ends at x -1.
        for (auto [cx, cy] : {std::pair{20, 15}, {3, 30}, {35, 2}, {-20, 16}})
            for (double angle : {0.0, 30.0, 90.0, 200.0})
                for (double alpha : {1.0, 0.5}) {
                    Canvas a(37, 33, Px(9, 8, 7, 255)), b(37, 33, Px(9, 8, 7, 255));
                    // The alternate rotation is tied to one of the four centres, which covers it
                    // without doubling the number of draws.
                    const uint32_t alt = cy == 30 ? uint32_t(OBJF_ALT_ROTATION) : 0u;
                    DrawRecord rec = At(cx, cy, 40, 29, angle, OBJF_CLIP | alt);
                    rec.clip = {4, 3, 30, 25};
                    Draw(a, rec, small.r, alpha);
                    Draw(b, rec, big.r, alpha);
                    // The match must be exact: a scales while drawing and b draws at stored size,
                    // so even a rounding difference at a clip edge fails.
                    ASSERT_EQ(a.px, b.px) << flags << " at " << cx << "," << cy << " angle "
                                          << angle << " alpha " << alpha;
                }
    }
}

// A picture drawn far larger than the destination builds only the part that shows.
TEST(BlitSource, HugeDrawnSizeBuildsOnlyWhatShows) {
    OwnedPicture pic;
    Make32(pic, 2, 2, std::vector<uint32_t>(4, Px(1, 2, 3, 255)), 0);
    OwnedPicture pal;
    // RGB 3, 2, 1 is the same colour as Px(1, 2, 3, 255), so one expected value serves both
    // pictures.
    MakeIndexed(pal, 2, 2, {0, 0, 0, 0}, {3, 2, 1}, 0, 256);
    for (const PictureRecord* p : {&pic.r, &pal.r})
        for (double angle : {0.0, 45.0})
            for (uint32_t flags : {0u, uint32_t(OBJF_ALT_ROTATION | OBJF_SMOOTH_SCALE)}) {
                Canvas c(16, 16, 0);
                // A full image of 60000 x 60000 at four bytes a pixel would take 14.4 GB, so the
                // draw has to limit itself to the 16 x 16 pixels on the canvas.
                Draw(c, At(8, 8, 60000, 60000, angle, flags), *p);
                EXPECT_EQ(c.At(8, 8) & 0xffffff, 0x030201u) << angle << " " << flags;
            }
}

TEST(BlitKernels, WidePathsMatchThePlainPath) {
    std::mt19937 rng(7);
    auto randomPixel = [&]() {
        const uint32_t choices[] = {0, 255, 1, 128, 254};
        uint32_t p = rng() & 0xffffff;
        // Two alphas in three come from the list of edge values and the rest are random bytes, so
        // 0 and 255 turn up far more often than by chance.
        const uint32_t a = rng() % 3 ? choices[rng() % 5] : rng() & 0xff;
        return p | a << 24;
    };
    // Level 0 is the reference, so when this returns 0 the comparison loop has nothing to run.
    const int levels = blit_kernels::KernelLevel();
    // The lengths lie on and beside multiples of 4 and 8, so a path that takes several pixels at a
    // time also has to handle a remainder, or a row shorter than one step.
    for (int n : {1, 3, 4, 7, 8, 9, 16, 31, 64}) {
        std::vector<uint32_t> src(static_cast<size_t>(n)), dst(static_cast<size_t>(n));
        // Round 0 has a fully clear source and rounds 1 to 9 mix all alphas. From round 10 about
        // 16 of 17 source pixels are opaque, and from round 15 the destination is also either
        // clear or opaque.
        for (int round = 0; round < 20; ++round) {
            for (auto& p : src) p = randomPixel();
            for (auto& p : dst) p = randomPixel();
            if (round == 0) std::fill(src.begin(), src.end(), 0u);
            // Runs of opaque source pixels, broken now and then, over clear and opaque pixels.
            if (round >= 10)
                for (auto& p : src) p = rng() % 17 ? (rng() & 0xffffff) | 0xff000000u : p;
            if (round >= 15)
                for (auto& p : dst) p = rng() % 2 ? p | 0xff000000u : p & 0xffffff;
            const uint32_t v = rng() & 0xff;
            // Each run works on its own copy of dst with the same src and v, so the level is the
            // only thing that differs. The level it forces stays in force after it returns.
            auto run = [&](int level, int kernel) {
                blit_kernels::ForceKernelLevel(level);
                std::vector<uint32_t> d = dst;
                switch (kernel) {
                    case 0:
                        blit_kernels::ComposeRow(d.data(), src.data(), n, false, v);
                        break;
                    case 1:
                        blit_kernels::ComposeRow(d.data(), src.data(), n, true, v);
                        break;
                    case 2:
                        blit_kernels::OpaqueOnlyRow(d.data(), src.data(), n, true, v);
                        break;
                    case 3:
                        blit_kernels::OpaqueOnlyRow(d.data(), src.data(), n, false, v);
                        break;
                    case 4:
                        blit_kernels::KeyedCopyRow(d.data(), src.data(), n);
                        break;
                    case 5:
                        blit_kernels::UniformRow(d.data(), src.data(), n, v);
                        break;
                }
                return d;
            };
            // The bound must match the cases in run: a kernel number without a case would return
            // dst unchanged at each level and pass.
            for (int kernel = 0; kernel < 6; ++kernel) {
                const std::vector<uint32_t> plain = run(0, kernel);
                for (int level = 1; level <= levels; ++level)
                    ASSERT_EQ(run(level, kernel), plain)
                        << "kernel " << kernel << " level " << level << " n " << n;
            }
        }
    }
    // Without this, the last level forced by run would still apply to the tests that follow.
    blit_kernels::ForceKernelLevel(-1);
}

TEST(BlitKernels, WideBilinearMatchesThePlainPath) {
    std::mt19937 rng(11);
    const int width = 50;
    std::vector<uint32_t> r0(width), r1(width);
    for (auto& p : r0) p = rng();
    for (auto& p : r1) p = rng();
    r0[3] = r1[3] = 0xffffffffu;  // the largest bytes with the largest weights
    for (int n : {1, 2, 3, 4, 5, 8, 9, 13, 16, 40}) {
        std::vector<int32_t> xi(static_cast<size_t>(n));
        // Each weight is stored four times in a row, once for each byte of a pixel, hence 4 * n
        // entries.
        std::vector<uint16_t> fx4(static_cast<size_t>(4 * n));
        for (int k = 0; k < n; ++k) {
            // The index stops at 48 so that its right neighbour, needed for the interpolation, is
            // at most 49 and still inside the row.
            xi[size_t(k)] = int32_t(rng() % (width - 1));
            // Weight 0 comes at k = 0, 5, 10 and so on, and 255 at 7, 14 and 21; at 35 the first
            // test wins and gives 0.
            const uint16_t fx = k % 5 == 0 ? 0 : k % 7 == 0 ? 255 : uint16_t(rng() & 255);
            std::fill_n(fx4.begin() + 4 * k, 4, fx);
        }
        for (uint32_t fy : {0u, 1u, 128u, 255u}) {
            std::vector<std::vector<uint32_t>> outs;
            for (int level = 0; level <= blit_kernels::KernelLevel(); ++level) {
                blit_kernels::ForceKernelLevel(level);
                std::vector<uint32_t> out(static_cast<size_t>(n));
                blit_kernels::BilinearRow(out.data(), r0.data(), r1.data(), xi.data(), fx4.data(),
                                          fy, n);
                outs.push_back(out);
            }
            // The forcing ends before the comparisons, so an assertion that leaves the test early
            // does not leave a level in force.
            blit_kernels::ForceKernelLevel(-1);
            for (size_t level = 1; level < outs.size(); ++level)
                ASSERT_EQ(outs[level], outs[0]) << "level " << level << " n " << n << " fy " << fy;
        }
    }
}

}  // namespace

// Glyph sources: the real CJK fonts draw Chinese and Latin characters inside their cell, weight,
// italic and underline change the coverage, the face table maps the program's faces and the
// settings override it, and the fake draws its exact blocks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/font.h"
#include "platform/text.h"
#include "tests/temp_dir.h"

namespace {

// Width, height and row length of the square canvas. It is larger than the cells drawn, so ink
// that leaves a cell still lands in the bitmap and is seen by Box.
constexpr int kSide = 64;

struct Coverage {
    std::vector<uint8_t> bits = std::vector<uint8_t>(kSide * kSide, 0);
    // The bitmap only points into bits, so it is valid while this object lives and the vector is
    // not resized.
    plat::GlyphBitmap Bitmap() { return {bits.data(), kSide, kSide, kSide}; }
    int Count() const {
        int n = 0;
        for (uint8_t b : bits) n += b != 0;
        return n;
    }
    // The box of covered pixels: {left, top, right, bottom}, edges excluded.
    std::vector<int> Box() const {
        // The start values are inverted: a blank canvas gives {64, 64, 0, 0}, whose width of -64
        // fails the size checks instead of passing as a small glyph.
        int l = kSide, t = kSide, r = 0, b = 0;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                if (bits[y * kSide + x]) {
                    l = std::min(l, x), t = std::min(t, y);
                    r = std::max(r, x + 1), b = std::max(b, y + 1);
                }
        return {l, t, r, b};
    }
};

// Draws one character on a fresh canvas, so that nothing of an earlier drawing is counted.
// SelectFont must come first, since TextOut takes no font. The check is an EXPECT because an
// ASSERT cannot be used in a function that returns a value.
Coverage Render(plat::GlyphSource& source, const plat::FontRequest& request, char32_t ch,
                int cell) {
    Coverage c;
    EXPECT_TRUE(source.SelectFont(request));
    source.TextOut(ch, cell, c.Bitmap());
    return c;
}

TEST(FreeTypeGlyphs, ChineseAndLatinDrawInsideTheirCellForEveryFace) {
    auto source = plat::CreateFreeTypeGlyphSource();
    ASSERT_NE(source, nullptr);
    const char32_t zhong = plat::GbkToUnicode("中")[0];
    // The last name belongs to no font: it must still draw a readable glyph, not fail.
    for (const char* face : {"宋体", "黑体", "幼圆", "no such face"}) {
        SCOPED_TRACE(face);
        const Coverage c = Render(*source, {24, 400, false, false, face}, zhong, 24);
        EXPECT_GT(c.Count(), 40);
        const std::vector<int> box = c.Box();
        EXPECT_GE(box[0], 0);
        // One pixel of overhang is allowed on the right of the 24 wide cell, but none below it.
        EXPECT_LE(box[2], 25);
        EXPECT_LE(box[3], 24);
        EXPECT_GT(box[2] - box[0], 12);  // 中 spans most of its cell both ways
        EXPECT_GT(box[3] - box[1], 12);
        // A Latin letter gets half the width of a Chinese one, 12 against 24, at the same font
        // size.
        const Coverage a = Render(*source, {24, 400, false, false, face}, U'A', 12);
        EXPECT_GT(a.Count(), 10);
        EXPECT_LE(a.Box()[3], 24);
    }
}

TEST(FreeTypeGlyphs, WeightItalicAndUnderlineChangeTheCoverage) {
    auto source = plat::CreateFreeTypeGlyphSource();
    ASSERT_NE(source, nullptr);
    const char32_t ch = plat::GbkToUnicode("字")[0];
    const Coverage plain = Render(*source, {20, 400, false, false, "黑体"}, ch, 20);
    const Coverage bold = Render(*source, {20, 700, false, false, "黑体"}, ch, 20);
    const Coverage italic = Render(*source, {20, 400, true, false, "黑体"}, ch, 20);
    // A space has no ink of its own, so whatever is covered here is the underline.
    const Coverage under = Render(*source, {20, 400, false, true, "黑体"}, U' ', 10);
    EXPECT_GT(bold.Count(), plain.Count());
    // The pixels are compared, not their number, since a slanted glyph may cover just as many.
    EXPECT_NE(italic.bits, plain.bits);
    // An underlined space is the line alone: full coverage across the cell, below the baseline.
    const std::vector<int> box = under.Box();
    // The line runs from edge to edge of the 10 wide cell, so the underlines of neighbouring
    // characters join.
    EXPECT_EQ(box[0], 0);
    EXPECT_EQ(box[2], 10);
    EXPECT_GT(box[1], 12);
    EXPECT_LE(box[3], 20);
}

// A source keeps what it has drawn: a character drawn again, after other sizes, weights and
// styles, is the same as from a source that draws it for the first time.
TEST(FreeTypeGlyphs, DrawnAgainAsDrawnFirst) {
    auto source = plat::CreateFreeTypeGlyphSource();
    ASSERT_NE(source, nullptr);
    const char32_t ch = plat::GbkToUnicode("字")[0];
    // Each later request differs from the first in size, weight, style or face. A store of drawn
    // glyphs that left one of these out of its key would hand back the wrong picture.
    const plat::FontRequest requests[] = {{20, 400, false, false, "黑体"},
                                          {30, 400, false, false, "黑体"},
                                          {20, 700, false, false, "黑体"},
                                          {20, 400, true, true, "黑体"},
                                          {20, 400, false, false, "宋体"}};
    // In the second round the shared source has drawn all five before, so each one is a repeat.
    for (int round = 0; round < 2; ++round)
        for (const plat::FontRequest& r : requests) {
            SCOPED_TRACE(std::to_string(r.size) + " " + std::to_string(r.weight) + " " +
                         std::to_string(r.italic) + " " + plat::GbkToUtf8(r.face));
            // A new source for each request has nothing kept, which makes its drawing the
            // reference.
            auto fresh = plat::CreateFreeTypeGlyphSource();
            EXPECT_EQ(Render(*source, r, ch, r.size).bits, Render(*fresh, r, ch, r.size).bits);
        }
    // The comparisons above would also hold if the size were ignored by both sources; this rules
    // that out.
    EXPECT_NE(Render(*source, requests[0], ch, 20).bits, Render(*source, requests[1], ch, 20).bits);
}

TEST(FreeTypeGlyphs, NoFontOfSizeZero) {
    auto source = plat::CreateFreeTypeGlyphSource();
    ASSERT_NE(source, nullptr);
    EXPECT_FALSE(source->SelectFont({0, 400, false, false, "宋体"}));
}

class FontTable : public TempDirTest {};

TEST_F(FontTable, BuiltInFacesAndTheSettingsOverride) {
    // The program folder becomes the test's own, so that no other settings file can change the
    // built-in names.
    UseAsProgramDir();
    EXPECT_EQ(plat::FontFamilyForFace("宋体"), "AR PL UMing CN");
    EXPECT_EQ(plat::FontFamilyForFace("黑体"), "WenQuanYi Zen Hei Mono");
    EXPECT_EQ(plat::FontFamilyForFace("幼圆"), "WenQuanYi Micro Hei Mono");
    // A face that is not in the table is taken as a family name itself, turned from GBK to UTF-8
    // as the next check shows.
    EXPECT_EQ(plat::FontFamilyForFace("DejaVu Sans"), "DejaVu Sans");
    EXPECT_EQ(plat::FontFamilyForFace("隶书"), plat::GbkToUtf8("隶书"));
    WriteNative("qsjp.ini", "[Fonts]\n宋体=WenQuanYi Zen Hei\n");
    // The new file counts at once, without a restart, and a face it does not name keeps its
    // built-in family.
    EXPECT_EQ(plat::FontFamilyForFace("宋体"), "WenQuanYi Zen Hei");
    EXPECT_EQ(plat::FontFamilyForFace("黑体"), "WenQuanYi Zen Hei Mono");
}

TEST(FakeGlyphs, BlocksOfTheCellWithTheUnderlineRow) {
    // The switch matters when the source is created. It is turned off right after, so that later
    // tests get real fonts, and this source stays a fake.
    plat::UseFakeGlyphs(true);
    auto source = plat::CreateGlyphSource();
    plat::UseFakeGlyphs(false);
    auto* fake = dynamic_cast<plat::FakeGlyphSource*>(source.get());
    ASSERT_NE(fake, nullptr);
    fake->m_level = 200;
    const Coverage block = Render(*fake, {4, 400, false, false, "宋体"}, U'x', 3);
    // Four rows of a cell three wide: two columns at m_level and the last one empty, so 4 * 2 = 8
    // pixels are covered.
    const std::vector<uint8_t> expected = {200, 200, 0, 200, 200, 0, 200, 200, 0, 200, 200, 0};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(block.bits[y * kSide + x], expected[y * 3 + x]) << x << "," << y;
    EXPECT_EQ(block.Count(), 8);
    const Coverage space = Render(*fake, {4, 400, false, true, "宋体"}, U' ', 3);
    // The underline fills all three columns of the bottom row, with 255 and not with the m_level
    // of 200.
    EXPECT_EQ(space.Count(), 3);
    EXPECT_EQ(space.bits[3 * kSide + 2], 255);
    EXPECT_EQ(fake->m_drawn, (std::vector<char32_t>{U'x', U' '}));
    ASSERT_EQ(fake->m_selected.size(), 2u);
    EXPECT_TRUE(fake->m_selected[1].underline);
}

}  // namespace

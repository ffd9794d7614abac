// The font renderer with the fake block glyphs: lines of mixed sizes, colour and closing tags,
// texts that are not tags, breaks, wrapping and height limits, the blend of known pixels, the
// tag table and measuring; one check with the real fonts.
#include "engine/font_renderer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/engine/fake_font_fixture.h"

namespace {

constexpr uint32_t kBlue = 0xff0000;  // COLORREF 0x00BBGGRR
constexpr uint32_t kRed = 0x0000ff;
// Pixels as 32-bit words of the bytes blue, green, red, alpha.
constexpr uint32_t kOpaqueBlue = 0xff0000ff;
constexpr uint32_t kOpaqueRed = 0xffff0000;
constexpr uint32_t kOpaqueBlack = 0xff000000;

class Renderer : public FakeFontTest {
protected:
    void SetUp() override {
        FakeFontTest::SetUp();
        CopyFaceName(m_style.face, "宋体");
        m_style.size = 12;
        m_style.weight = 400;
        m_style.wrap = 1;
        m_style.alpha = 255;
        m_style.color = kBlue;
        m_renderer.SetStyle(&m_style);
    }
    void Draw(const std::string& text, int width = 100, int height = 60) {
        m_width = width;
        m_pixels.assign(static_cast<size_t>(width) * height, 0);
        m_renderer.DrawText(m_pixels.data(), width, height, 0, 0, text.c_str());
    }
    uint32_t At(int x, int y) const { return m_pixels[static_cast<size_t>(y) * m_width + x]; }

    FontStyle m_style;
    std::vector<uint32_t> m_pixels;
    int m_width = 0;
};

TEST_F(Renderer, MixedSizesStandOnTheLineBottom) {
    Draw("a<size=20>b");
    // 'a' (12 high, 6 wide) stands on the bottom of the 20-pixel line, 'b' fills it.
    EXPECT_EQ(At(0, 7), 0u);
    EXPECT_EQ(At(0, 8), kOpaqueBlue);
    EXPECT_EQ(At(4, 19), kOpaqueBlue);
    EXPECT_EQ(At(5, 19), 0u);  // the fake leaves each cell's last column empty
    EXPECT_EQ(At(0, 20), 0u);
    EXPECT_EQ(At(6, 0), kOpaqueBlue);
    EXPECT_EQ(At(14, 19), kOpaqueBlue);
    EXPECT_EQ(m_renderer.MeasureHeight(100, "a<size=20>b"), 20);
}

TEST_F(Renderer, ColourTagsAndTheirClosingTags) {
    struct Case {
        const char* text;
        uint32_t a, b, c;  // the pixels of the three letters
    } cases[] = {
        {"a<color=255>b</color>c", kOpaqueBlue, kOpaqueRed, kOpaqueBlue},
        {"a<COLOR=255>b</Color>c", kOpaqueBlue, kOpaqueRed, kOpaqueBlue},
        {"a<c=255>b</color>c", kOpaqueBlue, kOpaqueRed, kOpaqueBlue},
        {"a<rgb=255,0,0>b</color>c", kOpaqueBlue, kOpaqueRed, kOpaqueBlue},
        // The key alone is applied twice: black, and black is also what the closing tag restores.
        {"a<color>b</color>c", kOpaqueBlue, kOpaqueBlack, kOpaqueBlack},
        {"a<color=>b</color>c", kOpaqueBlue, kOpaqueBlack, kOpaqueBlue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        m_renderer.SetStyle(&m_style);
        Draw(c.text);
        EXPECT_EQ(At(0, 0), c.a);
        EXPECT_EQ(At(6, 0), c.b);
        EXPECT_EQ(At(12, 0), c.c);
    }
}

TEST_F(Renderer, WhatIsNotATagIsDrawnAsText) {
    for (const char* text : {"<foo>", "<>", "<rgb=1,2>", "<size=20", "<foo=1;size=20>"}) {
        SCOPED_TRACE(text);
        m_fake->m_drawn.clear();
        m_renderer.SetStyle(&m_style);
        Draw(text, 300);
        std::u32string expected;
        for (const char* p = text; *p; ++p) expected += static_cast<char32_t>(*p);
        EXPECT_EQ(Drawn(), expected);
    }
}

TEST_F(Renderer, BreaksWrappingAndHeightLimits) {
    Draw("ab<break>cd");
    EXPECT_EQ(At(0, 12), kOpaqueBlue);  // 'c' on the second line
    EXPECT_EQ(At(12, 0), 0u);
    EXPECT_EQ(Drawn(), U"abcd");

    // 20 pixels hold three letters of 6; the fourth wraps, or stops the text without wrap.
    m_fake->m_drawn.clear();
    Draw("abcd", 20);
    EXPECT_EQ(At(0, 12), kOpaqueBlue);
    m_style.wrap = 0;
    m_renderer.SetStyle(&m_style);
    m_fake->m_drawn.clear();
    Draw("abcd", 20);
    EXPECT_EQ(Drawn(), U"abc");
    EXPECT_EQ(At(12, 0), kOpaqueBlue);
    EXPECT_EQ(At(0, 12), 0u);

    // Two lines of two letters fit in 30 rows; the third line would not.
    m_style.wrap = 1;
    m_renderer.SetStyle(&m_style);
    m_fake->m_drawn.clear();
    Draw("abcdefgh", 12, 30);
    EXPECT_EQ(Drawn(), U"abcd");
}

TEST_F(Renderer, SpacesAreDrawnOnlyAsAnUnderline) {
    Draw("a b");
    EXPECT_EQ(Drawn(), U"ab");
    m_fake->m_drawn.clear();
    Draw("<underline>a b</underline>");
    EXPECT_EQ(Drawn(), U"a b");
    EXPECT_EQ(At(6, 11), kOpaqueBlue);  // the underline row of the space
    EXPECT_EQ(At(6, 10), 0u);
}

TEST_F(Renderer, BlendOfKnownPixels) {
    m_fake->m_level = 128;
    m_style.color = kRed;
    m_renderer.SetStyle(&m_style);
    m_width = 20;
    m_pixels.assign(20 * 12, 0);
    m_pixels[0] = 0xff003264;  // blue 100, green 50, red 0, opaque
    m_renderer.DrawText(m_pixels.data(), 20, 12, 0, 0, "a");
    // Each channel (colour x 128 + old x 127) / 256, alpha the larger; over a transparent pixel
    // the colour with the coverage as its alpha.
    EXPECT_EQ(At(0, 0), 0xff7f1831u);
    EXPECT_EQ(At(1, 0), 0x80ff0000u);
    m_style.alpha = 128;
    m_renderer.SetStyle(&m_style);
    m_pixels.assign(20 * 12, 0);
    m_renderer.DrawText(m_pixels.data(), 20, 12, 0, 0, "a");
    EXPECT_EQ(At(0, 0), 0x40ff0000u);  // 128 x 128 / 256
}

TEST_F(Renderer, TagTable) {
    struct Case {
        const char* tag;
        bool accepted;
        int FontStyle::*field;
        int value;
    } cases[] = {
        {"size=20;color=255", true, &FontStyle::size, 20},
        {"size=20;color=255", true, nullptr, 255},
        {" Size = 16 ", true, &FontStyle::size, 16},
        {"size=400", true, &FontStyle::size, 300},
        {"size=-5", true, &FontStyle::size, 0},
        {"size=99999999999999999999999", true, &FontStyle::size, 0},
        {"pitch=-99999", true, &FontStyle::pitch, -4096},
        {"rowspace=99999", true, &FontStyle::rowSpace, 4096},
        {"rightmargin=2147483647", true, &FontStyle::rightMargin, 4096},
        {"bold", true, &FontStyle::weight, 700},
        {"bold=600", true, &FontStyle::weight, 600},
        {"rgb=1,2,3", true, nullptr, 0x030201},
        {"rgb=1,2,3,4", false, nullptr, kBlue},
        {"pitch=3", true, &FontStyle::pitch, 3},
        {"rowspace=4", true, &FontStyle::rowSpace, 4},
        {"rightmargin=5", true, &FontStyle::rightMargin, 5},
        {"leftmargin=6", true, &FontStyle::leftMargin, 6},
        {"underline", true, &FontStyle::underline, 1},
        {"italic", true, &FontStyle::italic, 1},
        {"size=20;foo=1", true, &FontStyle::size, 20},
        {"foo=1;size=20", false, &FontStyle::size, 12},
        {"// a comment", true, &FontStyle::size, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        m_renderer.SetStyle(&m_style);
        EXPECT_EQ(m_renderer.ApplyTagText(c.tag, static_cast<int>(std::strlen(c.tag))), c.accepted);
        FontStyle now;
        m_renderer.GetStyle(&now);
        if (c.field)
            EXPECT_EQ(now.*c.field, c.value);
        else
            EXPECT_EQ(now.color, static_cast<uint32_t>(c.value));
    }
    EXPECT_FALSE(m_renderer.ApplyTagText("", 0));
    EXPECT_TRUE(m_renderer.ApplyTagText("script:run(1)", 13));
    EXPECT_EQ(m_renderer.GetScripts(), std::vector<std::string>{"script:run(1)"});
    EXPECT_EQ(m_renderer.GetScriptCursor(), 0);
}

TEST_F(Renderer, OutsizedTagNumbersDrawWithoutOverflow) {
    // A chat line may carry any number in a tag; the pen stays on the line (UBSan watches).
    // Nothing after the outsized size is drawn: it has no glyph cell.
    Draw(
        "x(<color=254,0,0>\xaa\xec<size=999999999999999999999999199999999992>\xe4\xb4"
        "<pitch=-2147483648>ab<leftmargin=2147483647>cd");
    EXPECT_LE(Drawn().size(), 3u);
    // A negative size is no cell either.
    Draw("a<size=-2147483648>d");
    EXPECT_EQ(Drawn(), U"a");
}

TEST_F(Renderer, FaceNamesAreCutToTheirField) {
    m_style.face[0] = 0;
    CopyFaceName(m_style.face, "黑体");
    m_renderer.SetStyle(&m_style);
    Draw("<fontname=\"宋体\">x");
    EXPECT_EQ(m_fake->m_font.face, "宋体");

    // Twenty double-byte characters: the field keeps fifteen (30 bytes), never half of one.
    std::string longFace;
    for (int i = 0; i < 20; ++i) longFace += "宋";
    Draw("<fontname=" + longFace + ">x");
    FontStyle now;
    m_renderer.GetStyle(&now);
    EXPECT_EQ(std::string(now.face), longFace.substr(0, 30));
    EXPECT_EQ(m_fake->m_font.face, longFace.substr(0, 30));
    m_renderer.SelectFont(12, 400, ("a" + longFace).c_str(), 0, 0);
    m_renderer.GetStyle(&now);
    EXPECT_EQ(std::string(now.face), ("a" + longFace).substr(0, 31));
    // A style whose face field has no terminator is read within its 32 bytes.
    std::memset(m_style.face, 'x', sizeof(m_style.face));
    m_renderer.SetStyle(&m_style);
    m_renderer.GetStyle(&now);
    EXPECT_EQ(std::string(now.face), std::string(31, 'x'));
}

TEST_F(Renderer, Measuring) {
    m_style.size = 14;
    m_renderer.SetStyle(&m_style);
    EXPECT_EQ(m_renderer.MeasureHeight(100, ""), 1);
    EXPECT_EQ(m_renderer.MeasureHeight(100, "ab"), 14);
    EXPECT_EQ(m_renderer.MeasureHeight(100, "ab\ncd"), 28);
    EXPECT_EQ(m_renderer.MeasureHeight(14, "abcd"), 28);  // wraps after two letters of 7
    int widest = 0, bottom = 0;
    m_renderer.MeasureText(0, 0, "ab中", &widest, &bottom);
    EXPECT_EQ(widest, 28);
    EXPECT_EQ(bottom, 14);
    // A field narrower than one character ends the text instead of opening lines for ever.
    m_style.rightMargin = 200;
    m_renderer.SetStyle(&m_style);
    EXPECT_EQ(m_renderer.MeasureHeight(100, "abc"), 1);
    Draw("abc");
    EXPECT_TRUE(Drawn().empty());
}

TEST(RendererRealFonts, ChineseCharacterInsideItsCell) {
    FontRenderer renderer;
    renderer.Init();
    ASSERT_NE(renderer.GetGlyphSource(), nullptr);
    FontStyle style;
    CopyFaceName(style.face, "宋体");
    style.size = 16;
    style.weight = 400;
    style.wrap = 1;
    style.alpha = 255;
    style.color = 0xffffff;
    renderer.SetStyle(&style);
    std::vector<uint32_t> pixels(40 * 30, 0);
    renderer.DrawText(pixels.data(), 40, 30, 0, 0, "中");
    int covered = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            if (pixels[y * 40 + x]) {
                ++covered;
                EXPECT_LT(x, 16);
                EXPECT_LT(y, 16);
            }
    EXPECT_GT(covered, 30);
}

}  // namespace

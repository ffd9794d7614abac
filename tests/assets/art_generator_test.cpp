// The generator: manifest rows read and refused, the card faces it draws, the chat box's sheet
// pieces, and two runs over one manifest giving the same bytes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "assets/generator/art_draw.h"
#include "assets/generator/art_manifest.h"
#include "assets/generator/sound_tools.h"
#include "platform/font.h"
#include "tests/temp_dir.h"

namespace {

TEST(ArtManifest, ARowGivesEveryField) {
    ArtManifest m;
    std::string error;
    ASSERT_TRUE(ParseArtManifest(
        "# comment\n\n btnThrow | button | 76x36 | 4 | 120 | #e07a1f, "
        "#ffffff | \xe5\x87\xba\xe7\x89\x8c \r\nSnd_Pass | sox | | | | | synth 0.1 sine 180\n",
        m, error))
        << error;
    ASSERT_EQ(m.rows.size(), 2u);
    const ManifestRow& b = m.rows[0];
    EXPECT_EQ(b.name, "btnThrow");
    EXPECT_EQ(b.kind, "button");
    EXPECT_EQ(b.width, 76);
    EXPECT_EQ(b.height, 36);
    EXPECT_EQ(b.frames, 4);
    EXPECT_EQ(b.delay, 120);
    EXPECT_EQ(b.colours, (std::vector<uint32_t>{0xe07a1f, 0xffffff}));
    EXPECT_EQ(b.text, "\xe5\x87\xba\xe7\x89\x8c");
    EXPECT_EQ(b.line, 3);
    EXPECT_EQ(b.FileName(), "btnThrow.png");
    EXPECT_EQ(m.rows[1].FileName(), "Snd_Pass.wav");
    EXPECT_EQ(m.rows[1].frames, 1);
}

TEST(ArtManifest, BadRowsAreRefusedWithTheirLine) {
    const struct {
        const char* text;
        const char* why;
    } cases[] = {
        {"a | button | 10x10 | 4 | | |\na | word | 10x10 | | | | x\n",
         "line 2: the name 'a' is used twice"},
        {"a | sparkle | 10x10 | | | |\n", "line 1: unknown kind 'sparkle'"},
        {"a | button | | 4 | | |\n", "line 1: a picture needs a size"},
        {"a | button | 10by10 | | | |\n", "line 1: size '10by10' is not WIDTHxHEIGHT"},
        {"a | button | 10x10 | 4 | |\n", "line 1: a row has 7 fields separated by '|'"},
        {"a.b | button | 10x10 | | | |\n", "line 1: the name 'a.b' cannot be a file name"},
        {"a | button | 10x10 | 0 | | |\n", "line 1: frames must be 1..256"},
        {"a | button | 10x10 | | | red |\n", "line 1: colours are #rrggbb separated by ','"},
        {"a | sox | | | | |\n", "line 1: a sound needs text"},
        {"a | face | 100x10 | 200 | | |\n", "line 1: the strip is wider than 16384"},
    };
    for (const auto& c : cases) {
        ArtManifest m;
        std::string error;
        EXPECT_FALSE(ParseArtManifest(c.text, m, error)) << c.text;
        EXPECT_EQ(error, c.why) << c.text;
    }
}

class CardFaces : public ::testing::Test {
protected:
    std::unique_ptr<plat::GlyphSource> m_glyphs = plat::CreateFreeTypeGlyphSource();
};

// Pixels clearly red: the suit colour of diamonds and hearts.
int RedPixels(const Raster& r) {
    int n = 0;
    for (int y = 0; y < r.Height(); ++y)
        for (int x = 0; x < r.Width(); ++x) {
            const Colour c = r.At(x, y);
            n += c.a > 0.9f && c.r > 0.6f && c.g < 0.3f && c.b < 0.3f;
        }
    return n;
}

TEST_F(CardFaces, EveryFaceDiffersAndOnlyDiamondsHeartsAndTheBigJokerAreRed) {
    ASSERT_NE(m_glyphs, nullptr);
    std::set<std::vector<uint8_t>> seen;
    for (int id = 0; id < 54; ++id) {
        const Raster face = DrawCardFace(*m_glyphs, id, 71, 96);
        ASSERT_EQ(face.Width(), 71);
        EXPECT_TRUE(seen.insert(face.ToRgba8()).second) << "face " << id << " repeats another";
        const bool red = id < 52 ? id / 13 == 0 || id / 13 == 2 : id == 53;
        if (red) {
            EXPECT_GT(RedPixels(face), 80) << id;
        } else {
            EXPECT_EQ(RedPixels(face), 0) << id;
        }
        // Opaque inside, rounded and transparent at the very corner.
        EXPECT_GT(face.At(35, 48).a, 0.99f) << id;
        EXPECT_LT(face.At(0, 0).a, 0.5f) << id;
    }
    // Frame = id % 54.
    EXPECT_EQ(DrawCardFace(*m_glyphs, 54 + 7, 50, 68).ToRgba8(),
              DrawCardFace(*m_glyphs, 7, 50, 68).ToRgba8());
}

TEST_F(CardFaces, TheRankReadsInTheVisibleStripOfAnOverlappedCard) {
    // In the hand only the left 16 pixels of a 71x96 card show: the rank and suit must be there.
    for (int id : {8, 21, 34, 47}) {  // the four tens, the widest rank
        const Raster face = DrawCardFace(*m_glyphs, id, 71, 96);
        int inked = 0, beyond = 0;
        for (int y = 2; y < 32; ++y)
            for (int x = 2; x < 30; ++x) {
                const Colour c = face.At(x, y);
                const bool ink = c.r < 0.6f * c.a || c.g < 0.4f * c.a;
                (x < 16 ? inked : beyond) += ink;
            }
        EXPECT_GT(inked, 40) << id;
        EXPECT_LT(beyond, inked) << id;
    }
}

class Pictures : public CardFaces {};  // the same glyphs, for the other kinds

// The chat box stacks a "top" sheet and "middle" sheets repeated downwards: a middle piece's
// last row meets its first (no seam), the top piece's last row meets a middle piece's first,
// and only the top piece has its edge (the frame across, the corners rounded off).
TEST_F(Pictures, SheetPiecesJoinWithoutSeams) {
    auto sheet = [&](const char* part) {
        ArtManifest m;
        std::string error;
        EXPECT_TRUE(ParseArtManifest(
            std::string("s | sheet | 60x20 | | | #f6f1e2,#8a6a3a | ") + part + "\n", m, error))
            << error;
        Raster r;
        EXPECT_TRUE(DrawRow(*m_glyphs, m.rows[0], r, error)) << error;
        return r;
    };
    const Raster top = sheet("top"), middle = sheet("middle");
    auto row = [](const Raster& r, int y) {
        std::vector<float> v;
        for (int x = 0; x < r.Width(); ++x) {
            const Colour c = r.At(x, y);
            v.insert(v.end(), {c.r, c.g, c.b, c.a});
        }
        return v;
    };
    EXPECT_EQ(row(middle, 0), row(middle, 19));
    EXPECT_EQ(row(top, 19), row(middle, 0));
    EXPECT_LT(top.At(0, 0).a, 0.5f);      // a rounded corner
    EXPECT_GT(middle.At(1, 0).a, 0.99f);  // the side frame runs through
    EXPECT_GT(middle.At(30, 10).a, 0.99f);
    // The voice bubble: a titled top and a bottom close the same middle.
    const Raster titled = sheet("top;T"), bottom = sheet("bottom");
    EXPECT_EQ(row(titled, 19), row(middle, 0));
    EXPECT_NE(row(titled, 8), row(top, 8));  // the title band
    EXPECT_EQ(row(bottom, 0), row(middle, 0));
    EXPECT_LT(bottom.At(0, 19).a, 0.5f);
}

class Generator : public TempDirTest {
protected:
    int Run(const std::string& manifest, const std::string& out) {
        const std::string cmd = std::string(ARTGEN_PATH) + " " + manifest + " " + out +
                                " --strips " + out + ".strips >/dev/null 2>&1";
        return std::system(cmd.c_str());
    }
    std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
};

TEST_F(Generator, TwoRunsGiveTheSameBytes) {
    WriteNative("small.manifest",
                "faces | face | 50x68 | 3 | | |\n"
                "btn | button | 60x26 | 4 | 90 | #2f6fbf | \xe5\x87\xba\xe7\x89\x8c\n"
                "clock | digits | 16x24 | 12 | | |\n"
                "felt | pattern | 64x40 | | | |\n"
                "track | field | 14x40 | | | | caps=5\n"
                "noise | sox | | | | | synth 0.1 pinknoise fade 0 0.1 0.05\n"
                "voice | female | | | | | \xe4\xb8\x8d\xe8\xa6\x81\n"
                "voice2 | male | | | | | \xe4\xb8\x8d\xe8\xa6\x81\n"
                "tune | midi | | | 100 | | C5:2 E5:2 G5:4\n");
    const std::string manifest = m_dir + "small.manifest";
    ASSERT_EQ(Run(manifest, m_dir + "a"), 0);
    // A folder whose parents do not exist yet is made with them.
    ASSERT_EQ(Run(manifest, m_dir + "deep/er/c"), 0);
    EXPECT_TRUE(plat::FileExists(m_dir + "deep/er/c/tune.mid"));
    ASSERT_EQ(Run(manifest, m_dir + "b"), 0);
    for (const char* f : {"faces.png", "btn.png", "clock.png", "felt.png", "noise.wav", "voice.wav",
                          "voice2.wav", "tune.mid"}) {
        const std::string a = Read(m_dir + "a/" + f);
        EXPECT_FALSE(a.empty()) << f;
        EXPECT_EQ(a, Read(m_dir + "b/" + f)) << f;
    }
    EXPECT_NE(Read(m_dir + "a/voice.wav"), Read(m_dir + "a/voice2.wav"));
    // The strips list names every picture of several frames, with its delay, and those with
    // caps.
    EXPECT_EQ(Read(m_dir + "a.strips"),
              "faces.png=3:100\nbtn.png=4:90\nclock.png=12:100\ntrack.png=1:100:5\n");
    // The helper file of the voice pass is gone.
    EXPECT_FALSE(plat::FileExists(m_dir + "a/voice.wav.raw.wav"));
}

TEST_F(Generator, ARemovedRowLeavesNoFileAndABadManifestFails) {
    WriteNative("m.manifest", "one | check | 16x16 | 2 | | |\ntwo | check | 16x16 | 2 | | |\n");
    ASSERT_EQ(Run(m_dir + "m.manifest", m_dir + "out"), 0);
    EXPECT_TRUE(plat::FileExists(m_dir + "out/two.png"));
    WriteNative("m.manifest", "one | check | 16x16 | 2 | | |\n");
    ASSERT_EQ(Run(m_dir + "m.manifest", m_dir + "out"), 0);
    EXPECT_FALSE(plat::FileExists(m_dir + "out/two.png"));
    WriteNative("bad.manifest", "one | check | 16x16 | 2 | | |\none | check | 16x16 | | | |\n");
    EXPECT_NE(Run(m_dir + "bad.manifest", m_dir + "out2"), 0);
}

TEST(SoundTools, ToolsGetArgumentVectorsAndFailuresAreReported) {
    const ToolRun sox = RunSox("synth 0.1 sine 440", "/tmp/x.wav");
    EXPECT_EQ(sox.argv, (std::vector<std::string>{"sox", "-D", "-R", "-n", "-r", "22050", "-b",
                                                  "16", "-c", "1", "-e", "signed-integer",
                                                  "/tmp/x.wav", "synth", "0.1", "sine", "440"}));
    // The spoken text stays one argument, whatever it holds.
    const std::vector<ToolRun> speak = RunEspeak("a; rm -rf / `x`", true, "/tmp/v.wav");
    ASSERT_EQ(speak.size(), 2u);
    EXPECT_EQ(speak[0].argv.back(), "a; rm -rf / `x`");
    EXPECT_EQ(speak[0].argv[speak[0].argv.size() - 2], "--");
    std::string error;
    EXPECT_FALSE(RunTools({{RunSox("synth 0.1 nosuchwave 440", "/tmp/qsjp_never.wav")}}, 2, error));
    EXPECT_NE(error.find("sox failed"), std::string::npos) << error;
}

}  // namespace

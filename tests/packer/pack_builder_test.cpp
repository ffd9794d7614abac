// The pack builder: a folder packed and read back by the resource module, pictures converted to
// .pps that decode to the same pixels, frame strips, GBK names and the tool's own command line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "engine/picture_decoder.h"
#include "engine/resource_module.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/owned_picture.h"
#include "tests/temp_dir.h"
#include "tools/packer/pack_builder.h"

namespace {

using namespace image_fixtures;

// Packs a small source folder and reads the result back, so what the pack builder writes is
// checked by the code that loads and decodes it. The fixture writes four files, which tests pack
// in process with CollectFolder and WritePack or by running the tool through the shell. The pack
// then goes to a file, ResourceModule loads it by path, and DecodePicture turns entries into
// pixels. Paths built on m_dir are joined without a slash and go to the engine and plat calls,
// while m_native takes a slash and serves CollectFolder and the shell.
class PackBuilder : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        ASSERT_TRUE(plat::CreateDirectory(m_dir + "src"));
        // A 4x1 RGBA picture: two frames of 2x1 when cut as a strip.
        m_png = WritePng(4, 1, PNG_COLOR_TYPE_RGBA,
                         {{1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 0, 10, 11, 12, 128}});
        // Built from a byte range because the picture holds zero bytes, which a C string would cut
        // off.
        WriteNative("src/card.png", std::string(m_png.begin(), m_png.end()));
        const Bytes gif = ThreeFrameGif();
        WriteNative("src/anim.gif", std::string(gif.begin(), gif.end()));
        // The text is packed under the type suffix .text, pictures under .imge and the sound under
        // .sound, whatever the extension on disk.
        WriteNative("src/rules.txt", "text bytes");
        WriteNative("src/\xe7\x89\x8c\xe8\x83\x8c.wav", "RIFF....");  // a Chinese name on disk
    }
    // Kept so a test can compare the packed entry with the exact bytes written to disk.
    Bytes m_png;
};

TEST_F(PackBuilder, PackedFolderReadsBackThroughTheResourceModule) {
    std::vector<PackSource> entries;
    std::string error;
    // Default options convert nothing, so the PNG must come back byte for byte with the hash of
    // its own extension.
    ASSERT_TRUE(CollectFolder(m_native + "/src", {}, entries, error)) << error;
    ASSERT_EQ(entries.size(), 4u);
    const Bytes pack = WritePack(entries);
    WriteNative("out.pnr", std::string(pack.begin(), pack.end()));

    ResourceModule res;
    ASSERT_EQ(res.LoadPack(m_dir + "out.pnr"), 4);
    ResourceEntry* card = res.GetResource(MakeResourceKey("card.imge"));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(Bytes(card->data.get(), card->data.get() + card->length), m_png);
    EXPECT_EQ(card->extensionHash, ExtensionHash(".png"));
    EXPECT_NE(res.GetResource(MakeResourceKey("anim.imge")), nullptr);
    ResourceEntry* text = res.GetResource(MakeResourceKey("rules.text"));
    ASSERT_NE(text, nullptr);
    // The comparison stops at a zero byte and ignores the length, so loaded data must be followed
    // by a terminator.
    EXPECT_STREQ(reinterpret_cast<const char*>(text->data.get()), "text bytes");
    // The Chinese name is hashed as GBK, as the client looks it up.
    EXPECT_TRUE(res.HasResource(MakeResourceKey("牌背.sound")));
}

TEST_F(PackBuilder, PicturesConvertedToPpsDecodeToTheSamePixels) {
    PackOptions options;
    options.toPps = true;
    // Keyed by the file name on disk, not by the resource name: two frames shown 70 ms each.
    options.strips["card.png"] = StripLayout{2, 70};
    std::vector<PackSource> entries;
    std::string error;
    ASSERT_TRUE(CollectFolder(m_native + "/src", options, entries, error)) << error;
    const Bytes pack = WritePack(entries);
    WriteNative("out.pnr", std::string(pack.begin(), pack.end()));
    ResourceModule res;
    ASSERT_EQ(res.LoadPack(m_dir + "out.pnr"), 4);

    ResourceEntry* anim = res.GetResource(MakeResourceKey("anim.imge"));
    ASSERT_NE(anim, nullptr);
    // Conversion changes the extension hash, which tells the decoder the format, but the entry
    // keeps its .imge key.
    EXPECT_EQ(anim->extensionHash, ExtensionHash(".pps"));
    OwnedPicture fromPps, fromGif;
    ASSERT_EQ(DecodePicture(anim->data.get(), anim->length, anim->extensionHash, &fromPps), 1);
    const Bytes gif = ThreeFrameGif();
    ASSERT_EQ(DecodePicture(gif.data(), gif.size(), ExtensionHash(".gif"), &fromGif), 1);
    // Sizes must match before the memcmp, or it could read past the shorter buffer.
    ASSERT_EQ(fromPps.byteSize, fromGif.byteSize);
    EXPECT_EQ(std::memcmp(fromPps.pixels, fromGif.pixels, fromGif.byteSize), 0);
    EXPECT_EQ(fromPps.delays[2], 100);

    // The strip became two 2x1 frames of 70 ms, stacked.
    ResourceEntry* card = res.GetResource(MakeResourceKey("card.imge"));
    ASSERT_NE(card, nullptr);
    OwnedPicture strip;
    ASSERT_EQ(DecodePicture(card->data.get(), card->length, card->extensionHash, &strip), 1);
    EXPECT_EQ(strip.width, 2);
    EXPECT_EQ(strip.frameCount, 2);
    EXPECT_EQ(strip.delays[1], 70);
    // Decoded pixels are in blue, green, red, alpha order, so the source pixel 1, 2, 3, 255
    // becomes 3, 2, 1, 255. The first eight bytes are frame 0 and the rest frame 1. The fully
    // transparent pixel keeps its colours 9, 8, 7.
    const uint8_t want[16] = {3, 2, 1, 255, 6, 5, 4, 255, 9, 8, 7, 0, 12, 11, 10, 128};
    EXPECT_EQ(std::memcmp(strip.pixels, want, 16), 0);
}

// Each case must fail for its own reason, so the error text is checked as well as the result, and
// the list is emptied between calls.
TEST_F(PackBuilder, RefusesWhatItCannotPack) {
    std::vector<PackSource> entries;
    std::string error;
    WriteNative("src/card.bmp", "BM");  // a second card.imge
    EXPECT_FALSE(CollectFolder(m_native + "/src", {}, entries, error));
    EXPECT_NE(error.find("card.imge"), std::string::npos) << error;

    ASSERT_TRUE(plat::CreateDirectory(m_dir + "emoji"));
    // The name ends in U+1F600, a character GBK has no code for. The name alone causes the
    // refusal, whatever the file holds.
    WriteNative("emoji/smile\xf0\x9f\x98\x80.png", "x");
    entries.clear();
    EXPECT_FALSE(CollectFolder(m_native + "/emoji", {}, entries, error));
    EXPECT_NE(error.find("cannot be written in GBK"), std::string::npos) << error;

    PackOptions badStrip;
    badStrip.strips["card.png"] = StripLayout{3, 10};  // 4 pixels do not cut into 3
    // With card.bmp still there, the duplicate name would make the call fail whether or not the
    // strip was checked.
    ASSERT_TRUE(plat::DeleteFile(m_dir + "src/card.bmp"));
    entries.clear();
    // The strip layout is checked even though conversion to .pps was not asked for.
    EXPECT_FALSE(CollectFolder(m_native + "/src", badStrip, entries, error));
    EXPECT_NE(error.find("card.png"), std::string::npos) << error;
}

TEST_F(PackBuilder, CommandLine) {
    const std::string tool = PNRPACK_PATH;
    const std::string log = m_native + "/log.txt";
    // Sends both output streams to the log, which each run overwrites, so a test must read it
    // before the next run. A result of 0 means the tool exited with success.
    auto run = [&](const std::string& args) {
        return std::system((tool + " " + args + " > '" + log + "' 2>&1").c_str());
    };
    // The strip argument reads as name=frames:delay, here two frames of 50 ms.
    EXPECT_EQ(run("--pps --strip card.png=2:50 '" + m_native + "/src' '" + m_native + "/a.pnr'"),
              0);
    const std::string out = ReadNative("log.txt");
    EXPECT_NE(out.find("card.imge"), std::string::npos) << out;
    EXPECT_NE(out.find("(as .pps)"), std::string::npos) << out;
    EXPECT_NE(out.find("4 entries"), std::string::npos) << out;
    ResourceModule res;
    EXPECT_EQ(res.LoadPack(m_dir + "a.pnr"), 4);

    // Converts a single picture without making a pack; --frames gives the strip count directly
    // because there is only one file.
    EXPECT_EQ(run("--convert --frames 2 '" + m_native + "/src/card.png' '" + m_native + "/c.pps'"),
              0);
    const std::string pps = ReadNative("c.pps");
    OwnedPicture d;
    ASSERT_EQ(DecodePicture(reinterpret_cast<const uint8_t*>(pps.data()), pps.size(),
                            ExtensionHash(".pps"), &d),
              1);
    EXPECT_EQ(d.frameCount, 2);

    EXPECT_NE(run("'" + m_native + "/missing' '" + m_native + "/b.pnr'"), 0);
    EXPECT_NE(ReadNative("log.txt").find("cannot open the folder"), std::string::npos);
    // The folder has no nothing.png, and a strip for a picture that is not there must fail the
    // run.
    EXPECT_NE(run("--strip nothing.png=2 '" + m_native + "/src' '" + m_native + "/b.pnr'"), 0);
    EXPECT_NE(run("only-one-argument"), 0);
}

// A picture keyed by colour keeps its transparent pixels through the conversion to .pps.
TEST_F(PackBuilder, ConvertKeepsTheColourKeyOfAPictureWithoutAlpha) {
    png_color_16 key = {};
    key.red = 255;
    key.blue = 255;
    const Bytes png = WritePng(
        3, 2, PNG_COLOR_TYPE_RGB,
        {{255, 0, 255, 10, 20, 30, 255, 0, 255}, {1, 2, 3, 255, 0, 255, 4, 5, 6}}, {}, {}, &key);
    WriteNative("keyed.png", std::string(png.begin(), png.end()));
    OwnedPicture source;
    ASSERT_EQ(DecodePicture(png.data(), png.size(), ExtensionHash(".png"), &source), 1);
    // These two checks prove the source really is keyed and has no alpha channel; otherwise the
    // comparison below would test another path.
    ASSERT_NE(source.flags & PICF_COLORKEY, 0u);
    ASSERT_EQ(source.flags & PICF_ALPHA, 0u);
    const std::string cmd = std::string(PNRPACK_PATH) + " --convert '" + m_native +
                            "/keyed.png' '" + m_native + "/keyed.pps' > /dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const std::string pps = ReadNative("keyed.pps");
    OwnedPicture back;
    ASSERT_EQ(DecodePicture(reinterpret_cast<const uint8_t*>(pps.data()), pps.size(),
                            ExtensionHash(".pps"), &back),
              1);
    ASSERT_EQ(back.byteSize, source.byteSize);
    EXPECT_EQ(std::memcmp(back.pixels, source.pixels, source.byteSize), 0);
    EXPECT_EQ(back.pixels[3], 0);  // the keyed corner stays transparent
    // Four bytes a pixel, so byte 7 is the alpha of the second pixel, 10, 20, 30, which does not
    // match the key.
    EXPECT_EQ(back.pixels[4 + 3], 255);
}

TEST_F(PackBuilder, StripListFromAFileAndTheQuietReport) {
    const std::string tool = PNRPACK_PATH;
    auto run = [&](const std::string& args) {
        return std::system((tool + " " + args + " > '" + m_native + "/log.txt' 2>&1").c_str());
    };
    // Blank lines and a CR LF line end must be accepted. The fields are two frames, 70 ms and a
    // cap of 2 pixels.
    WriteNative("strips", "\ncard.png=2:70:2\r\n\n");
    ASSERT_EQ(run("--pps --quiet --strips '" + m_native + "/strips' '" + m_native + "/src' '" +
                  m_native + "/a.pnr'"),
              0);
    // Quiet: the summary line only.
    EXPECT_EQ(ReadNative("log.txt").find("card.imge"), std::string::npos);
    EXPECT_NE(ReadNative("log.txt").find("4 entries"), std::string::npos);
    ResourceModule res;
    ASSERT_EQ(res.LoadPack(m_dir + "a.pnr"), 4);
    ResourceEntry* card = res.GetResource(MakeResourceKey("card.imge"));
    ASSERT_NE(card, nullptr);
    OwnedPicture pic;
    ASSERT_EQ(DecodePicture(card->data.get(), card->length, card->extensionHash, &pic), 1);
    EXPECT_EQ(pic.frameCount, 2);
    EXPECT_EQ(pic.delays[1], 70);
    // Caps of 2 pixels on 2 x 1 frames: each cap edge moves 1 pixel out from the middle.
    EXPECT_TRUE(pic.flags & PICF_EXTRA);
    EXPECT_EQ(pic.extraA, 1);
    EXPECT_EQ(pic.extraB, 1);

    // A colon stands where the equals sign belongs, and the error must quote the whole line.
    WriteNative("bad", "card.png:2\n");
    EXPECT_NE(
        run("--strips '" + m_native + "/bad' '" + m_native + "/src' '" + m_native + "/b.pnr'"), 0);
    EXPECT_NE(ReadNative("log.txt").find("bad strip line card.png:2"), std::string::npos);
    // The form is right here, but a negative cap is refused.
    WriteNative("bad", "card.png=2:70:-3\n");
    EXPECT_NE(
        run("--strips '" + m_native + "/bad' '" + m_native + "/src' '" + m_native + "/b.pnr'"), 0);
    // No file called none was written, so a list that cannot be read fails the run instead of
    // counting as empty.
    EXPECT_NE(
        run("--strips '" + m_native + "/none' '" + m_native + "/src' '" + m_native + "/b.pnr'"), 0);
}

}  // namespace

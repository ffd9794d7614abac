// Picture resources decoded into records: format by extension, delays, keys and alpha.
#include <gtest/gtest.h>

#include "engine/picture_decoder.h"
#include "engine/pps_codec.h"
#include "engine/resource_key.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/owned_picture.h"

namespace {

using namespace image_fixtures;

// Hashes the extension text on each call, because DecodePicture takes the format as a hash and not
// as a name. The tests expect 1 for a decoded picture and 0 for a refusal.
int Decode(const Bytes& b, const char* ext, PictureRecord* out) {
    return DecodePicture(b.data(), b.size(), ExtensionHash(ext), out);
}

TEST(PictureDecoder, AnimatedGifDelaysAndStackedFrames) {
    OwnedPicture r;
    ASSERT_EQ(Decode(ThreeFrameGif(), ".gif", &r), 1);
    EXPECT_EQ(r.frameCount, 3);
    EXPECT_EQ(r.width, 4);
    EXPECT_EQ(r.height, 2);
    EXPECT_EQ(r.byteSize, 4u * 2 * 3);  // three frame heights of palette indices
    EXPECT_EQ(r.flags, uint32_t(PICF_DELAYS | PICF_PALETTE | PICF_COLORKEY));
    ASSERT_NE(r.delays, nullptr);
    EXPECT_EQ(r.delays[0], 40);  // 0 means the default
    EXPECT_EQ(r.delays[1], 50);
    EXPECT_EQ(r.delays[2], 100);
    EXPECT_EQ(r.colorKey, 0u);
    // Palette indices take one byte each, so a 4 x 2 frame is 8 bytes: frame 2 starts at 16, and
    // column 2 of its top row is byte 18.
    EXPECT_EQ(r.pixels[2 * 8 + 2], 3);  // frame 2, column 2
}

TEST(PictureDecoder, PalettedPngKeyOnlyWhenUsed) {
    const std::vector<png_color> pal = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    OwnedPicture used, unused;
    // The last list gives one alpha per palette entry, so index 1 is the transparent one. This row
    // uses it, which makes 1 the colour key.
    ASSERT_EQ(Decode(WritePng(3, 1, PNG_COLOR_TYPE_PALETTE, {{0, 1, 2}}, pal, {255, 0, 255}),
                     ".png", &used),
              1);
    EXPECT_EQ(used.flags, uint32_t(PICF_PALETTE | PICF_COLORKEY));
    EXPECT_EQ(used.colorKey, 1u);
    EXPECT_EQ(used.paletteCount, 3);
    ASSERT_EQ(Decode(WritePng(3, 1, PNG_COLOR_TYPE_PALETTE, {{0, 2, 2}}, pal, {255, 0, 255}),
                     ".png", &unused),
              1);
    EXPECT_EQ(unused.flags, uint32_t(PICF_PALETTE));  // the transparent index is never used
}

TEST(PictureDecoder, TrueColourAlphaAndKeyedColour) {
    OwnedPicture alpha;
    ASSERT_EQ(
        Decode(WritePng(2, 1, PNG_COLOR_TYPE_RGBA, {{1, 2, 3, 4, 5, 6, 7, 8}}), ".png", &alpha), 1);
    EXPECT_EQ(alpha.flags, uint32_t(PICF_ALPHA));
    EXPECT_EQ(alpha.pixels[3], 4);
    // The source is RGBA and the record is BGRA, so the second pixel 5, 6, 7, 8 is stored as 7, 6,
    // 5, 8 from byte 4 on.
    EXPECT_EQ(alpha.pixels[4], 7);  // blue first

    // An RGB PNG with a transparent colour: keyed pixels get alpha 0, the others 255.
    png_color_16 key{};
    key.red = 5;
    key.green = 6;
    key.blue = 7;
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, PngWrite, PngFlush);
    png_set_IHDR(png, info, 2, 1, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // An RGB image has a single transparent colour instead of an alpha list, hence the null list
    // and zero count. It must be set before png_write_info, which writes the chunks ahead of the
    // pixels.
    png_set_tRNS(png, info, nullptr, 0, &key);
    png_write_info(png, info);
    // Two RGB pixels; the second equals the key.
    uint8_t row[6] = {1, 2, 3, 5, 6, 7};
    png_write_row(png, row);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    OwnedPicture keyed;
    ASSERT_EQ(Decode(out, ".png", &keyed), 1);
    EXPECT_EQ(keyed.flags, uint32_t(PICF_COLORKEY));
    // The key holds red in the low byte: 7 << 16 | 6 << 8 | 5, the reverse of the blue-first pixel
    // bytes.
    EXPECT_EQ(keyed.colorKey, 0x070605u);
    EXPECT_EQ(keyed.pixels[3], 255);
    EXPECT_EQ(keyed.pixels[7], 0);
}

TEST(PictureDecoder, PpsAndUnknownExtensions) {
    PictureRecord p;
    p.width = 1;
    p.height = 1;
    p.frameCount = 1;
    p.byteSize = 4;
    uint8_t px[4] = {9, 8, 7, 255};
    // The record only borrows this stack array, so it must never go to FreePictureRecord.
    p.pixels = px;
    const std::vector<uint8_t> pps = PpsEncode(&p, nullptr, PPS_BEST);
    OwnedPicture r;
    ASSERT_EQ(DecodePicture(pps.data(), pps.size(), ExtensionHash(".pps"), &r), 1);
    EXPECT_EQ(r.pixels[0], 9);

    p.flags = PICF_BLOCK32;
    p.byteSize = 1;
    const std::vector<uint8_t> block = PpsEncode(&p, nullptr, PPS_RAW);
    OwnedPicture refused;
    // The encoder accepts a PICF_BLOCK32 record, but decoding it as a picture answers 0 and leaves
    // no pixels behind.
    EXPECT_EQ(DecodePicture(block.data(), block.size(), ExtensionHash(".pps"), &refused), 0);
    EXPECT_EQ(refused.pixels, nullptr);

    OwnedPicture none;
    // These bytes decode as .gif in the first test, so the extension alone causes the refusal.
    EXPECT_EQ(Decode(ThreeFrameGif(), ".dat", &none), 0);
    EXPECT_EQ(Decode(ThreeFrameGif(), ".mng", &none), 0);
    EXPECT_EQ(Decode(ThreeFrameGif(), ".png", &none), 0);  // the extension picks the reader
    EXPECT_EQ(PictureFormatOf(ExtensionHash(".jpeg")), 3);
}

}  // namespace

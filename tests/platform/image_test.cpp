// Picture decoding: fixtures written here with the same libraries (GIF, PNG, JPEG, TIFF) and
// small files of the formats we read ourselves, each also cut short.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/image.h"
#include "tests/support/image_fixtures.h"

namespace {

using namespace plat;
using namespace image_fixtures;

// ---- small files of our own formats ----

void Le16(Bytes& b, uint32_t v) {
    // The low byte goes first and anything above 16 bits is dropped: 0x1234 is stored as 34 12.
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
// Writes the low half before the high half, so a negative int cast to uint32_t keeps its bits: -1
// becomes FF FF FF FF, which is how a top-down height is stored.
void Le32(Bytes& b, uint32_t v) {
    Le16(b, v & 0xFFFF);
    Le16(b, v >> 16);
}

// BITMAPINFOHEADER (40 bytes).
void InfoHeader(Bytes& b, int w, int h, int bpp, uint32_t compression, uint32_t colours) {
    // The header states its own size first. A caller that appends channel masks has to raise this
    // value afterwards, as BmpKinds does.
    Le32(b, 40);
    Le32(b, uint32_t(w));
    // The sign of the height carries the row order: positive means the bottom row is stored first,
    // negative the top row.
    Le32(b, uint32_t(h));
    Le16(b, 1);
    Le16(b, bpp);
    Le32(b, compression);
    Le32(b, 0);
    Le32(b, 0);
    Le32(b, 0);
    // Number of palette entries that follow the header. The true-colour and masked callers pass 0
    // because they store no palette.
    Le32(b, colours);
    Le32(b, 0);
}

// Puts the 14-byte file header in front of a finished DIB. The caller counts the pixel offset from
// the start of the DIB, and 14 is added here: in Bmp8 the pixels start at 40 + 12 = 52, so the
// file says 66.
Bytes FileHeader(const Bytes& dib, uint32_t pixelOffsetInDib) {
    Bytes b = {'B', 'M'};
    Le32(b, uint32_t(14 + dib.size()));
    Le32(b, 0);
    Le32(b, 14 + pixelOffsetInDib);
    b.insert(b.end(), dib.begin(), dib.end());
    return b;
}

// 3x2, 8-bit, bottom-up: top row indices 0 1 2, bottom row 2 1 0; three palette entries.
Bytes Bmp8() {
    Bytes dib;
    InfoHeader(dib, 3, 2, 8, 0, 3);
    for (uint8_t c : {10, 20, 30, 0, 40, 50, 60, 0, 70, 80, 90, 0}) dib.push_back(c);  // B G R x
    // Has to be read after the palette is in and before the first pixel is pushed, since the
    // current size is the pixel offset.
    const uint32_t pixels = uint32_t(dib.size());
    // Rows are padded to a multiple of four bytes, so three one-byte pixels take four.
    for (uint8_t v : {2, 1, 0, 0, 0, 1, 2, 0}) dib.push_back(v);  // bottom row first, padded
    return FileHeader(dib, pixels);
}

TEST(Image, GifFramesComposedWithDelays) {
    const Bytes gif = ThreeFrameGif();
    Image img;
    ASSERT_TRUE(DecodeImage(gif.data(), gif.size(), IMAGE_FORMAT_GIF, &img));
    EXPECT_EQ(img.width, 4);
    EXPECT_EQ(img.height, 2);
    ASSERT_EQ(img.frames.size(), 3u);
    EXPECT_EQ(img.frames[0].delay, 0);
    EXPECT_EQ(img.frames[1].delay, 5);
    EXPECT_EQ(img.frames[2].delay, 10);
    EXPECT_TRUE(img.paletted);
    EXPECT_EQ(img.transIndex, 0);
    EXPECT_EQ(img.PaletteCount(), 4);
    // Frames are left in place, so frame 2 shows all three columns.
    EXPECT_EQ(img.frames[0].pixels, (Bytes{1, 0, 0, 0, 1, 0, 0, 0}));
    // A frame holds the whole 4x2 canvas, not just the part it painted. The fourth column was
    // never painted and keeps index 0, the transparent one.
    EXPECT_EQ(img.frames[2].pixels, (Bytes{1, 2, 3, 0, 1, 2, 3, 0}));
}

// Two frames with palettes of their own, the second interlaced, smaller, offset and restoring
// the background after it: the picture becomes 32-bit with clear pixels.
TEST(Image, GifWithLocalPalettesBecomes32Bit) {
    Bytes out;
    int err = 0;
    GifFileType* gif = EGifOpen(&out, GifWrite, &err);
    // Selects the 89a version of the format, the one that has the graphics control extensions
    // written below.
    EGifSetGifVersion(gif, true);
    // The screen is 2 wide and 4 high and has no global palette, so the images must bring their
    // own.
    EGifPutScreenDesc(gif, 2, 4, 8, 0, nullptr);
    GifColorType red[2] = {{0, 0, 0}, {255, 0, 0}}, green[2] = {{0, 0, 0}, {0, 255, 0}};
    ColorMapObject* m1 = GifMakeMapObject(2, red);
    ColorMapObject* m2 = GifMakeMapObject(2, green);
    // The fields are disposal, user input, delay and transparent index. The first frame stays on
    // the canvas and is opaque; the second is wiped after display and treats its index 0 as clear.
    GraphicsControlBlock keep{DISPOSE_DO_NOT, false, 3, NO_TRANSPARENT_COLOR};
    GraphicsControlBlock clear{DISPOSE_BACKGROUND, false, 4, 0};
    GifByteType ext[4];
    EGifGCBToExtension(&keep, ext);
    // A graphics control extension applies to the image that follows it, so it has to be written
    // before that image's descriptor.
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext);
    EGifPutImageDesc(gif, 0, 0, 2, 4, false, m1);
    GifPixelType ones[2] = {1, 1};
    for (int y = 0; y < 4; ++y) EGifPutLine(gif, ones, 2);
    EGifGCBToExtension(&clear, ext);
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext);
    EGifPutImageDesc(gif, 1, 0, 1, 4, true, m2);  // interlaced: rows 0, 2, 1, 3 in the file
    // Lines are written in file order, so the values land on rows 0, 2, 1 and 3: rows 0 and 1 get
    // index 1, rows 2 and 3 get index 0. A reader that ignored interlacing would show green on
    // rows 0 and 2 instead.
    for (GifPixelType v : {1, 0, 1, 0}) EGifPutLine(gif, &v, 1);
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext);
    // The third frame is a single pixel of the transparent index. It paints nothing, so what it
    // shows is the canvas as the second frame's disposal left it.
    EGifPutImageDesc(gif, 0, 0, 1, 1, false, m2);
    GifPixelType zero = 0;
    EGifPutLine(gif, &zero, 1);
    // Closing writes the trailer, so the bytes in out are complete from here on. The library made
    // its own copies of the colour maps, and these two are still the test's to free.
    EGifCloseFile(gif, &err);
    GifFreeMapObject(m1);
    GifFreeMapObject(m2);

    Image img;
    ASSERT_TRUE(DecodeImage(out.data(), out.size(), IMAGE_FORMAT_GIF, &img));
    EXPECT_FALSE(img.paletted);
    EXPECT_TRUE(img.hasAlpha);
    ASSERT_EQ(img.frames.size(), 3u);
    // Expected pixels are in blue, green, red, alpha order.
    const Bytes r = {0, 0, 255, 255}, g = {0, 255, 0, 255}, none = {0, 0, 0, 0};
    // Reads one pixel of a frame that is 2 wide with 4 bytes a pixel: x 1, y 2 starts at (2 * 2 +
    // 1) * 4 = 20.
    auto px = [&](int f, int x, int y) {
        const uint8_t* p = &img.frames[f].pixels[(y * 2 + x) * 4];
        return Bytes(p, p + 4);
    };
    EXPECT_EQ(px(0, 1, 3), r);
    // Interlaced rows 0 and 1 hold green, 2 and 3 the transparent index 0.
    EXPECT_EQ(px(1, 1, 0), g);
    EXPECT_EQ(px(1, 1, 1), g);
    // The second frame is transparent here, so the red of the first frame shows through.
    EXPECT_EQ(px(1, 1, 2), r);
    EXPECT_EQ(px(1, 0, 0), r);
    // The second frame's area was cleared after it was shown.
    EXPECT_EQ(px(2, 1, 0), none);
    // Column 0 lies outside the second frame's area. Disposal clears that area and not the whole
    // canvas, so the red stays.
    EXPECT_EQ(px(2, 0, 3), r);
    EXPECT_EQ(img.frames[1].delay, 4);
}

TEST(Image, PalettedPngWithTransparentIndex) {
    const std::vector<png_color> pal = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    // The last list gives the alpha of the palette entries. One entry is fully clear and the rest
    // are opaque, which a single transparent index can express without an alpha plane.
    const Bytes png = WritePng(3, 1, PNG_COLOR_TYPE_PALETTE, {{0, 1, 2}}, pal, {255, 0, 255});
    Image img;
    ASSERT_TRUE(DecodeImage(png.data(), png.size(), IMAGE_FORMAT_PNG, &img));
    EXPECT_TRUE(img.paletted);
    EXPECT_EQ(img.transIndex, 1);
    EXPECT_FALSE(img.hasAlpha);
    EXPECT_EQ(img.palette, (Bytes{255, 0, 0, 0, 255, 0, 0, 0, 255}));
    EXPECT_EQ(img.frames[0].pixels, (Bytes{0, 1, 2}));

    // Partial transparency becomes an alpha plane.
    const Bytes soft = WritePng(3, 1, PNG_COLOR_TYPE_PALETTE, {{0, 1, 2}}, pal, {255, 128, 0});
    // An alpha of 128 is neither clear nor opaque, so an index no longer suffices. The same Image
    // is used again, so a decode has to replace what the previous one left.
    ASSERT_TRUE(DecodeImage(soft.data(), soft.size(), IMAGE_FORMAT_PNG, &img));
    EXPECT_TRUE(img.hasAlpha);
    // The plane has one byte per pixel, looked up through its palette index: pixels 0, 1, 2 give
    // 255, 128, 0.
    EXPECT_EQ(img.frames[0].alpha, (Bytes{255, 128, 0}));
}

TEST(Image, PngWithAlphaAndWithoutIt) {
    const Bytes rgba = WritePng(2, 1, PNG_COLOR_TYPE_RGBA, {{1, 2, 3, 4, 5, 6, 7, 8}});
    Image img;
    ASSERT_TRUE(DecodeImage(rgba.data(), rgba.size(), IMAGE_FORMAT_PNG, &img));
    EXPECT_FALSE(img.paletted);
    EXPECT_TRUE(img.hasAlpha);
    EXPECT_EQ(img.frames[0].pixels, (Bytes{3, 2, 1, 4, 7, 6, 5, 8}));  // blue first
    const Bytes gray = WritePng(2, 1, PNG_COLOR_TYPE_GRAY, {{9, 200}});
    ASSERT_TRUE(DecodeImage(gray.data(), gray.size(), IMAGE_FORMAT_PNG, &img));
    // The earlier picture set this flag on the same Image, so the check also proves that a decode
    // resets it.
    EXPECT_FALSE(img.hasAlpha);
    // A gray sample is copied to all three colour channels and gets full alpha.
    EXPECT_EQ(img.frames[0].pixels, (Bytes{9, 9, 9, 255, 200, 200, 200, 255}));
}

// The picture is one flat colour, so block edges do not matter and any pixel can stand for the
// rest. The tolerance of 4 allows for the lossy coding and the colour conversion.
TEST(Image, JpegDecodesCloseToItsColours) {
    Bytes rgb(16 * 16 * 3);
    for (size_t i = 0; i < rgb.size(); i += 3) {
        rgb[i] = 200;
        rgb[i + 1] = 40;
        rgb[i + 2] = 90;
    }
    const Bytes jpg = WriteJpeg(16, 16, rgb);
    Image img;
    ASSERT_TRUE(DecodeImage(jpg.data(), jpg.size(), IMAGE_FORMAT_JPG, &img));
    EXPECT_EQ(img.width, 16);
    // Pixel x 7, y 5 starts at byte (5 * 16 + 7) * 4 = 348. Red went in first but is read at p[2],
    // because decoded pixels are blue first.
    const uint8_t* p = &img.frames[0].pixels[(5 * 16 + 7) * 4];
    EXPECT_NEAR(p[2], 200, 4);
    EXPECT_NEAR(p[1], 40, 4);
    EXPECT_NEAR(p[0], 90, 4);
    EXPECT_EQ(p[3], 255);
}

TEST(Image, TiffWithAlpha) {
    const Bytes tif = WriteTiff(2, 2, {1, 2, 3, 255, 4, 5, 6, 0, 7, 8, 9, 128, 10, 11, 12, 255});
    Image img;
    ASSERT_TRUE(DecodeImage(tif.data(), tif.size(), IMAGE_FORMAT_TIF, &img));
    EXPECT_TRUE(img.hasAlpha);
    ASSERT_EQ(img.frames[0].pixels.size(), 16u);
    EXPECT_EQ(img.frames[0].pixels[0], 3);  // top-left, blue first
    EXPECT_EQ(img.frames[0].pixels[2], 1);
    // Byte 7 is the alpha of the second pixel, the one given as fully clear.
    EXPECT_EQ(img.frames[0].pixels[7], 0);
    // Straight alpha, as every other reader gives it: the half-clear pixel keeps its colour.
    EXPECT_EQ(Bytes(img.frames[0].pixels.begin() + 8, img.frames[0].pixels.begin() + 12),
              (Bytes{9, 8, 7, 128}));
}

// A palette TIFF whose colour map the file cuts short is damage, not a gray picture.
TEST(Image, PaletteTiffWithItsColourMapCutIsRefused) {
    // mkstemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char name[] = "/tmp/qsjp_tiff_XXXXXX";
    const int fd = mkstemp(name);
    // Just the name is needed, since the TIFF library opens the file itself.
    close(fd);
    TIFF* t = TIFFOpen(name, "w");
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 2);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, 1);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
    // At 8 bits a sample the format wants 256 entries of 16 bits for each channel, even though the
    // picture uses two of them. Entry 1 is full red, which comes out as 255.
    std::vector<uint16_t> red(256, 0), green(256, 0), blue(256, 0);
    red[1] = 0xFFFF;
    TIFFSetField(t, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
    uint8_t line[2] = {0, 1};
    TIFFWriteScanline(t, line, 0, 0);
    TIFFClose(t);
    Bytes tif;
    FILE* f = fopen(name, "rb");
    // The result is kept in an int so that a data byte of 0xFF is not mistaken for EOF.
    for (int c; (c = fgetc(f)) != EOF;) tif.push_back(uint8_t(c));
    fclose(f);
    // Removed before the first assertion, so a failing check leaves no file behind.
    unlink(name);
    Image img;
    // The whole file must decode first; otherwise the refusal at the end could have some other
    // cause than the cut.
    ASSERT_TRUE(DecodeImage(tif.data(), tif.size(), IMAGE_FORMAT_TIF, &img));
    EXPECT_EQ(Bytes(img.frames[0].pixels.begin() + 4, img.frames[0].pixels.end()),
              (Bytes{0, 0, 255, 255}));
    // Where the map lies: the directory entry of tag 320 (little-endian file, 12-byte entries).
    uint32_t ifd = tif[4] | tif[5] << 8 | tif[6] << 16 | uint32_t(tif[7]) << 24;
    // The directory starts with a two-byte entry count, which is why entry i lies at ifd + 2 + 12
    // * i.
    const int entries = tif[ifd] | tif[ifd + 1] << 8;
    uint32_t mapAt = 0;
    for (int i = 0; i < entries; ++i) {
        const uint8_t* e = &tif[ifd + 2 + 12 * i];
        // An entry is a two-byte tag, a two-byte type, a four-byte count and, from byte 8, the
        // offset of its data.
        if ((e[0] | e[1] << 8) == 320)
            mapAt = e[8] | e[9] << 8 | e[10] << 16 | uint32_t(e[11]) << 24;
    }
    // With the map behind the directory, the cut leaves the directory whole and damages just the
    // map. A tag that was not found leaves mapAt at 0 and stops the test here too.
    ASSERT_GT(mapAt, ifd) << "the map is written after the directory";
    // Keeps 100 of the map's 3 * 256 * 2 = 1536 bytes.
    tif.resize(mapAt + 100);
    EXPECT_FALSE(DecodeImage(tif.data(), tif.size(), IMAGE_FORMAT_TIF, &img));
}

TEST(Image, BmpKinds) {
    Image img;
    const Bytes b8 = Bmp8();
    ASSERT_TRUE(DecodeImage(b8.data(), b8.size(), IMAGE_FORMAT_BMP, &img));
    EXPECT_TRUE(img.paletted);
    // The file stores palette entries as blue, green, red and a filler; the decoded palette is red
    // first with no filler, so 10 20 30 0 becomes 30 20 10.
    EXPECT_EQ(img.palette, (Bytes{30, 20, 10, 60, 50, 40, 90, 80, 70}));
    EXPECT_EQ(img.frames[0].pixels, (Bytes{0, 1, 2, 2, 1, 0}));

    // 24-bit top-down (negative height), 2x1.
    Bytes dib;
    // One row of two pixels takes 6 bytes and is padded to 8.
    InfoHeader(dib, 2, -1, 24, 0, 0);
    uint32_t at = uint32_t(dib.size());
    for (uint8_t c : {1, 2, 3, 4, 5, 6, 0, 0}) dib.push_back(c);
    Bytes b24 = FileHeader(dib, at);
    ASSERT_TRUE(DecodeImage(b24.data(), b24.size(), IMAGE_FORMAT_BMP, &img));
    EXPECT_EQ(img.frames[0].pixels, (Bytes{1, 2, 3, 255, 4, 5, 6, 255}));

    // 32-bit with bit masks including alpha (a 56-byte header), one pixel.
    dib.clear();
    InfoHeader(dib, 1, 1, 32, 3, 0);
    // The four masks count as part of the header: 40 + 16 = 56. The size is little-endian and
    // below 256, so changing its lowest byte is enough.
    dib[0] = 56;
    Le32(dib, 0x00FF0000);
    Le32(dib, 0x0000FF00);
    Le32(dib, 0x000000FF);
    Le32(dib, 0xFF000000);
    at = uint32_t(dib.size());
    // Read as a little-endian number the pixel is 0x40302010, and the masks pick alpha 40, red 30,
    // green 20 and blue 10 from it.
    for (uint8_t c : {0x10, 0x20, 0x30, 0x40}) dib.push_back(c);
    Bytes b32 = FileHeader(dib, at);
    ASSERT_TRUE(DecodeImage(b32.data(), b32.size(), IMAGE_FORMAT_BMP, &img));
    EXPECT_TRUE(img.hasAlpha);
    EXPECT_EQ(img.frames[0].pixels, (Bytes{0x10, 0x20, 0x30, 0x40}));

    // 8-bit run-length coded: a run of 3 of index 1, end of line, a literal 2 0 2, end.
    dib.clear();
    InfoHeader(dib, 3, 2, 8, 1, 3);
    for (uint8_t c : {0, 0, 0, 0, 9, 9, 9, 0, 7, 7, 7, 0}) dib.push_back(c);
    at = uint32_t(dib.size());
    // Pairs of count and index: 3 1 is the run and 0 0 ends the line. Then 0 3 announces three
    // literal indices, followed by one filler byte because literals are padded to an even length,
    // and 0 1 ends the picture.
    for (uint8_t c : {3, 1, 0, 0, 0, 3, 2, 0, 2, 0, 0, 1}) dib.push_back(c);
    Bytes rle = FileHeader(dib, at);
    ASSERT_TRUE(DecodeImage(rle.data(), rle.size(), IMAGE_FORMAT_BMP, &img));
    EXPECT_EQ(img.frames[0].pixels, (Bytes{2, 0, 2, 1, 1, 1}));  // top row was stored last
    // A run longer than the row (writers code the row's padding too): the pixels past its end go.
    rle[rle.size() - 12] = 4;
    // The coded data is the last 12 bytes of the file, so the byte just changed is the count of
    // the first run. The fourth pixel must neither spill into the next row nor make the decode
    // fail.
    ASSERT_TRUE(DecodeImage(rle.data(), rle.size(), IMAGE_FORMAT_BMP, &img));
    EXPECT_EQ(img.frames[0].pixels, (Bytes{2, 0, 2, 1, 1, 1}));

    // 16-bit 5-5-5: channels rounded to the nearest of 255 (30 of 31 is 247, not 246).
    dib.clear();
    InfoHeader(dib, 1, 1, 16, 0, 0);
    at = uint32_t(dib.size());
    // Red is 30, green 1 and blue 31. Scaled by 255 / 31 they are 246.8, 8.2 and 255, hence the
    // 247, 8 and 255 expected below.
    const uint16_t v = 30 << 10 | 1 << 5 | 31;
    for (uint8_t c : {uint8_t(v), uint8_t(v >> 8), uint8_t(0), uint8_t(0)}) dib.push_back(c);
    Bytes b16 = FileHeader(dib, at);
    ASSERT_TRUE(DecodeImage(b16.data(), b16.size(), IMAGE_FORMAT_BMP, &img));
    EXPECT_EQ(img.frames[0].pixels, (Bytes{255, 8, 247, 255}));
}

// One 2x2 24-bit icon: colour rows then the AND mask (left column transparent).
Bytes Ico24() {
    Bytes dib;
    // An icon's header gives twice the real height, because the colour rows and the mask rows are
    // counted together: 2 + 2 = 4.
    InfoHeader(dib, 2, 4, 24, 0, 0);
    for (int row = 0; row < 2; ++row)
        for (uint8_t c : {1, 2, 3, 4, 5, 6, 0, 0}) dib.push_back(c);
    // The mask has one bit a pixel, leftmost in the highest bit, and its rows are padded to four
    // bytes. 0x80 therefore marks the left pixel of the row.
    for (int row = 0; row < 2; ++row)
        for (uint8_t c : {0x80, 0, 0, 0}) dib.push_back(c);
    Bytes ico;
    // The icon directory: a reserved zero, type 1 for an icon, and a count of one image.
    Le16(ico, 0);
    Le16(ico, 1);
    Le16(ico, 1);
    // The directory entry gives the real height of 2, unlike the doubled one in the bitmap header.
    for (uint8_t c : {2, 2, 0, 0}) ico.push_back(c);
    Le16(ico, 1);
    Le16(ico, 24);
    Le32(ico, uint32_t(dib.size()));
    // The bitmap starts after the 6-byte directory and one 16-byte entry. It has no 14-byte file
    // header, so FileHeader is not used here.
    Le32(ico, 22);
    ico.insert(ico.end(), dib.begin(), dib.end());
    return ico;
}

TEST(Image, IcoWithAndMask) {
    const Bytes ico = Ico24();
    Image img;
    ASSERT_TRUE(DecodeImage(ico.data(), ico.size(), IMAGE_FORMAT_ICO, &img));
    EXPECT_EQ(img.width, 2);
    EXPECT_EQ(img.height, 2);
    EXPECT_TRUE(img.hasAlpha);
    // A masked pixel gets alpha 0 but keeps its colour bytes; an unmasked one gets 255.
    EXPECT_EQ(img.frames[0].pixels, (Bytes{1, 2, 3, 0, 4, 5, 6, 255, 1, 2, 3, 0, 4, 5, 6, 255}));
}

// 3x1 true colour, run-length coded, 32-bit with alpha, top-down.
Bytes TgaRle() {
    // The third byte is the picture type, and 10 means run-length coded true colour.
    Bytes tga = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Le16(tga, 3);
    Le16(tga, 1);
    tga.push_back(32);
    tga.push_back(0x28);  // 8 alpha bits, top-down
    // The high bit of a packet byte marks a run, and the low seven bits hold the count less one.
    // 0x81 repeats the next pixel twice and 0x00 is followed by one literal pixel, which makes the
    // 3 of the row.
    for (uint8_t c : {0x81, 1, 2, 3, 4, 0x00, 5, 6, 7, 8}) tga.push_back(c);
    return tga;
}

TEST(Image, TgaRunLengthAndColourMapped) {
    const Bytes tga = TgaRle();
    Image img;
    ASSERT_TRUE(DecodeImage(tga.data(), tga.size(), IMAGE_FORMAT_TGA, &img));
    EXPECT_TRUE(img.hasAlpha);
    EXPECT_EQ(img.frames[0].pixels, (Bytes{1, 2, 3, 4, 1, 2, 3, 4, 5, 6, 7, 8}));

    // 2x2 colour-mapped, bottom-up: two 24-bit map entries.
    Bytes cm = {0, 1, 1, 0, 0, 2, 0, 24, 0, 0, 0, 0};
    Le16(cm, 2);
    Le16(cm, 2);
    cm.push_back(8);
    cm.push_back(0);
    // Six bytes of map come first, then the indices with the bottom row leading: 0 1 is the lower
    // row and 1 0 the upper, so the decoded picture starts with 1 0.
    for (uint8_t c : {10, 20, 30, 40, 50, 60, 0, 1, 1, 0}) cm.push_back(c);
    ASSERT_TRUE(DecodeImage(cm.data(), cm.size(), IMAGE_FORMAT_TGA, &img));
    EXPECT_TRUE(img.paletted);
    EXPECT_EQ(img.palette, (Bytes{30, 20, 10, 60, 50, 40}));
    EXPECT_EQ(img.frames[0].pixels, (Bytes{1, 0, 0, 1}));
}

Bytes Pcx8() {
    Bytes pcx(128, 0);
    pcx[0] = 0x0A;
    pcx[1] = 5;
    pcx[2] = 1;
    pcx[3] = 8;
    // The header stores the last column and row, not the size, and the minimums stay 0: 3 - 0 + 1
    // = 4 wide.
    pcx[8] = 3;   // xmax: 4 wide
    pcx[10] = 1;  // ymax: 2 high
    // One colour plane of 4 bytes a line, which matches the width at 8 bits a pixel.
    pcx[65] = 1;
    pcx[66] = 4;
    // A byte with both top bits set is a run count in its low six bits: 0xC4 7 gives four sevens.
    // A pixel value of 0xC5 would look like a count itself, so it has to be written as a run of
    // one, 0xC1 0xC5.
    for (uint8_t c : {0xC4, 7, 1, 2, 0xC1, 0xC5, 9}) pcx.push_back(c);  // 7777 / 1 2 0xC5 9
    // This marker and the 768 palette bytes after it form the end of the file, so the marker sits
    // 769 bytes from the end.
    pcx.push_back(0x0C);
    for (int i = 0; i < 256; ++i) pcx.insert(pcx.end(), {uint8_t(i), uint8_t(255 - i), 1});
    return pcx;
}

TEST(Image, Pcx8BitWithItsPalette) {
    const Bytes pcx = Pcx8();
    Image img;
    ASSERT_TRUE(DecodeImage(pcx.data(), pcx.size(), IMAGE_FORMAT_PCX, &img));
    EXPECT_TRUE(img.paletted);
    EXPECT_EQ(img.PaletteCount(), 256);
    EXPECT_EQ(img.frames[0].pixels, (Bytes{7, 7, 7, 7, 1, 2, 0xC5, 9}));
    // Entry 7 is 7, 248, 1, and its green is 255 - 7.
    EXPECT_EQ(img.palette[7 * 3 + 1], 248);
}

TEST(Image, Pcx8BitWithItsPaletteCutIsRefused) {
    const Bytes pcx = Pcx8();
    Image img;
    // The cuts drop the last palette byte, the whole palette but not its marker, and the marker as
    // well. The pixel data stays complete in all three, so the refusal has to come from the
    // palette.
    for (size_t cut : {size_t(1), size_t(768), size_t(769)}) {
        SCOPED_TRACE(cut);
        const Bytes shorter(pcx.begin(), pcx.end() - cut);
        EXPECT_FALSE(DecodeImage(shorter.data(), shorter.size(), IMAGE_FORMAT_PCX, &img));
    }
}

// A colour map of 32-bit entries keeps their alpha; 15-bit channels round to the nearest of 255.
TEST(Image, TgaColourMapAlphaAndRoundedChannels) {
    Bytes cm = {0, 1, 1, 0, 0, 2, 0, 32, 0, 0, 0, 0};
    Le16(cm, 2);
    Le16(cm, 1);
    cm.push_back(8);
    cm.push_back(0x20);  // top-down
    // Map entries are blue, green, red, alpha. The pixels are 1 then 0, so the alpha plane reads
    // 0xFF, 0x80, the reverse of the map's order.
    for (uint8_t c : {10, 20, 30, 0x80, 40, 50, 60, 0xFF, 1, 0}) cm.push_back(c);
    Image img;
    ASSERT_TRUE(DecodeImage(cm.data(), cm.size(), IMAGE_FORMAT_TGA, &img));
    EXPECT_TRUE(img.paletted);
    EXPECT_TRUE(img.hasAlpha);
    EXPECT_EQ(img.palette, (Bytes{30, 20, 10, 60, 50, 40}));
    EXPECT_EQ(img.frames[0].alpha, (Bytes{0xFF, 0x80}));

    // Type 2 is uncompressed true colour. The pixel value is the one from the 16-bit BMP case, and
    // both readers must round it alike.
    Bytes t15 = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Le16(t15, 1);
    Le16(t15, 1);
    t15.push_back(15);
    t15.push_back(0);
    const uint16_t v = 30 << 10 | 1 << 5 | 31;
    Le16(t15, v);
    ASSERT_TRUE(DecodeImage(t15.data(), t15.size(), IMAGE_FORMAT_TGA, &img));
    EXPECT_EQ(img.frames[0].pixels, (Bytes{255, 8, 247, 255}));
}

// At 16 bits a colour key matches all 16 bits of a sample (8000 only, not 80FF or 8001), and the
// samples round to 8 bits (10FF is 17, where cutting would give 16).
TEST(Image, SixteenBitPngKeyMatchesWholeSamplesAndSamplesRound) {
    // PNG stores 16-bit samples high byte first, so these are 8000, 80FF, 8001 and 10FF. Cut to 8
    // bits before the comparison, the first three would all be 80 and match the key.
    const Bytes row = {0x80, 0x00, 0x80, 0xFF, 0x80, 0x01, 0x10, 0xFF};
    png_color_16 key{};
    key.gray = 0x8000;
    const Bytes png = WritePng(4, 1, PNG_COLOR_TYPE_GRAY, {row}, {}, {}, &key, 16);
    Image img;
    ASSERT_TRUE(DecodeImage(png.data(), png.size(), IMAGE_FORMAT_PNG, &img));
    ASSERT_EQ(img.frames[0].pixels.size(), 16u);
    const Bytes& p = img.frames[0].pixels;
    // The reader may report the key as an alpha channel or as a transparent colour; the test takes
    // either and asks pixel by pixel through clear.
    EXPECT_TRUE(img.hasAlpha || img.hasTransColor);
    const auto clear = [&](int i) {
        if (img.hasAlpha) return p[i * 4 + 3] == 0;
        // Rebuilds the colour value from the blue-first bytes, with red in the lowest byte, to
        // compare it with transColor.
        return (p[i * 4 + 2] | p[i * 4 + 1] << 8 | p[i * 4] << 16) == int(img.transColor);
    };
    EXPECT_TRUE(clear(0));
    EXPECT_FALSE(clear(1));
    EXPECT_FALSE(clear(2));
    EXPECT_FALSE(clear(3));
    // Byte 12 is the blue of the fourth pixel: 0x10FF is 4351, and 4351 / 257 = 16.9.
    EXPECT_EQ(p[12], 17);
}

// A first frame smaller than the screen, without a transparent index: the canvas it leaves is
// clear whichever way the picture is composed (one global palette, or a local one).
TEST(Image, GifCanvasNoFramePaintsIsClearOnBothPaths) {
    for (bool local : {false, true}) {
        SCOPED_TRACE(local ? "local palette" : "global palette");
        Bytes out;
        int err = 0;
        GifFileType* gif = EGifOpen(&out, GifWrite, &err);
        GifColorType colours[2] = {{0, 0, 0}, {255, 0, 0}};
        ColorMapObject* map = GifMakeMapObject(2, colours);
        // Both passes write the global palette. Its background index 0 is black, so a reader that
        // filled the canvas with that colour would leave the second pixel opaque.
        EGifPutScreenDesc(gif, 2, 1, 1, 0, map);
        // The frame covers the left pixel of a screen two wide. A null map makes it use the global
        // palette; passing the map gives it a local one.
        EGifPutImageDesc(gif, 0, 0, 1, 1, false, local ? map : nullptr);
        GifPixelType line[1] = {1};
        EGifPutLine(gif, line, 1);
        EGifCloseFile(gif, &err);
        GifFreeMapObject(map);
        Image img;
        ASSERT_TRUE(DecodeImage(out.data(), out.size(), IMAGE_FORMAT_GIF, &img));
        ASSERT_EQ(img.width, 2);
        // A picture that stays paletted can show a clear pixel just by an index, so one has to be
        // reported although the file names none.
        if (img.paletted) {
            ASSERT_GE(img.transIndex, 0);
            EXPECT_EQ(img.frames[0].pixels[1], img.transIndex);
        } else {
            EXPECT_EQ(Bytes(img.frames[0].pixels.begin(), img.frames[0].pixels.end()),
                      (Bytes{0, 0, 255, 255, 0, 0, 0, 0}));
        }
    }
}

TEST(Image, Wbmp) {
    // After the two zero bytes and the size, a row takes whole bytes, so 10 pixels need two. 0xA5
    // is 10100101 and the top bits of 0xC0 add 11; the six bits left over are padding.
    const Bytes w = {0, 0, 10, 2, 0xA5, 0xC0, 0x00, 0x40};  // 10x2
    Image img;
    ASSERT_TRUE(DecodeImage(w.data(), w.size(), IMAGE_FORMAT_WBMP, &img));
    EXPECT_EQ(img.width, 10);
    EXPECT_EQ(img.frames[0].pixels,
              (Bytes{1, 0, 1, 0, 0, 1, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
    // Index 0 is black and index 1 is white.
    EXPECT_EQ(img.palette, (Bytes{0, 0, 0, 255, 255, 255}));
}

TEST(Image, TruncatedAndUnsupportedFilesFail) {
    const std::vector<png_color> pal = {{1, 2, 3}, {4, 5, 6}};
    Bytes rgb(8 * 8 * 3, 100);
    struct Case {
        const char* name;
        int format;
        Bytes bytes;
    } cases[] = {
        {"gif", IMAGE_FORMAT_GIF, ThreeFrameGif()},
        {"png", IMAGE_FORMAT_PNG, WritePng(2, 2, PNG_COLOR_TYPE_PALETTE, {{0, 1}, {1, 0}}, pal)},
        {"jpeg", IMAGE_FORMAT_JPG, WriteJpeg(8, 8, rgb)},
        {"tiff", IMAGE_FORMAT_TIF, WriteTiff(2, 2, Bytes(16, 7))},
        {"bmp", IMAGE_FORMAT_BMP, Bmp8()},
        {"ico", IMAGE_FORMAT_ICO, Ico24()},
        {"tga", IMAGE_FORMAT_TGA, TgaRle()},
        {"pcx", IMAGE_FORMAT_PCX, Pcx8()},
        {"wbmp", IMAGE_FORMAT_WBMP, {0, 0, 10, 2, 0xA5, 0xC0, 0x00, 0x40}},
    };
    for (const Case& c : cases) {
        Image img;
        // The complete file has to decode first, which ties the failure below to the cut and also
        // fills img.
        ASSERT_TRUE(DecodeImage(c.bytes.data(), c.bytes.size(), c.format, &img)) << c.name;
        // Cut well inside the pixel data (the PCX palette is optional, so cut before it).
        const size_t cut = c.format == IMAGE_FORMAT_PCX ? 130 : c.bytes.size() * 2 / 3;
        // The buffer stays whole and a smaller length is passed, so a reader must go by the
        // length. For PCX, 130 leaves the 128-byte header and the first run, 4 of the 8 pixels.
        EXPECT_FALSE(DecodeImage(c.bytes.data(), cut, c.format, &img)) << c.name;
        // The frames and width of the good decode must be gone: a failed call leaves an empty
        // Image, not the earlier picture.
        EXPECT_TRUE(img.frames.empty()) << c.name;
        EXPECT_EQ(img.width, 0) << c.name;
    }
    const Bytes png = WritePng(2, 2, PNG_COLOR_TYPE_PALETTE, {{0, 1}, {1, 0}}, pal);
    Image img;
    EXPECT_FALSE(DecodeImage(png.data(), png.size(), IMAGE_FORMAT_MNG, &img));
    EXPECT_FALSE(DecodeImage(png.data(), png.size(), IMAGE_FORMAT_WMF, &img));
    EXPECT_FALSE(DecodeImage(png.data(), png.size(), IMAGE_FORMAT_JPG, &img));  // wrong reader
    // A null pointer is refused even though the length says there is data.
    EXPECT_FALSE(DecodeImage(nullptr, 10, IMAGE_FORMAT_PNG, &img));
}

TEST(Image, OversizedPicturesAreRefused) {
    // A WBMP that claims 20000 x 20000 pixels, and a BMP of 16384 x 16384 x 2 frames' worth.
    const Bytes w = {0, 0, 0x81, 0x9C, 0x20, 0x81, 0x9C, 0x20, 0xFF};
    Image img;
    // WBMP sizes are stored seven bits a byte, with the high bit meaning more follows: 0x81 0x9C
    // 0x20 is 1 * 16384 + 28 * 128 + 32 = 20000.
    EXPECT_FALSE(DecodeImage(w.data(), w.size(), IMAGE_FORMAT_WBMP, &img));
    Bytes dib;
    InfoHeader(dib, 70000, 1, 24, 0, 0);
    Bytes bmp = FileHeader(dib, uint32_t(dib.size()));
    // Supplies the full row of 210000 bytes, so the file is not short of data and the refusal must
    // come from the width of 70000.
    bmp.resize(bmp.size() + 70000 * 3 + 4);
    EXPECT_FALSE(DecodeImage(bmp.data(), bmp.size(), IMAGE_FORMAT_BMP, &img));
    dib.clear();
    // This height has no positive counterpart in 32 bits, so a reader cannot simply negate it to
    // get the number of rows.
    InfoHeader(dib, 1, int(0x80000000u), 24, 0, 0);  // the most negative height: top-down
    bmp = FileHeader(dib, uint32_t(dib.size()));
    bmp.resize(bmp.size() + 64);
    EXPECT_FALSE(DecodeImage(bmp.data(), bmp.size(), IMAGE_FORMAT_BMP, &img));
}

}  // namespace

namespace {

TEST(Image, PngAnnouncingAHugeChunkIsRefusedWithoutReservingIt) {
    // A 3x1 paletted picture followed by an sPLT chunk that claims 0x73737373 bytes.
    const unsigned char png[] = {
        0x89, 0x50, 0x4e, 0x47, 0xd,  0xa,  0x1a, 0xa,  0x0,  0x0,  0x0,  0xd,  0x49, 0x48, 0x44,
        0x52, 0x0,  0x0,  0x0,  0x3,  0x0,  0x0,  0x0,  0x1,  0x8,  0x3,  0x0,  0x0,  0x0,  0x2c,
        0x3e, 0xe4, 0x86, 0x0,  0x0,  0x0,  0x9,  0x73, 0x73, 0x73, 0x73, 0x73, 0x73, 0x73, 0x73,
        0x73, 0x73, 0x73, 0x73, 0x73, 0x73, 0x73, 0x73, 0x73, 0x73, 0x73, 0x73, 0x73, 0x73, 0x50,
        0x4c, 0x54, 0x45, 0xff, 0x0,  0x0,  0x0,  0xff, 0x0,  0x0,  0x0,  0xff, 0x2d, 0x4a, 0xcd,
        0x76, 0x75, 0x0,  0x5d, 0x3,  0x74, 0x52, 0x4e, 0x53, 0xff, 0x0,  0xff, 0x69, 0xec, 0x1f,
        0xbe, 0x0,  0x0,  0x0,  0xc,  0x49, 0x44, 0x41, 0x54, 0x8,  0x99, 0x63, 0x60, 0x60, 0x64,
        0x2,  0x0,  0x0,  0xc,  0x0,  0x4,  0x63, 0xfd, 0x9d, 0x10};
    // ru_maxrss is the peak memory of the process in kilobytes on Linux, and it never goes down,
    // so the difference shows how far the decode pushed it up.
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    plat::Image img;
    EXPECT_FALSE(plat::DecodeImage(png, sizeof png, plat::IMAGE_FORMAT_PNG, &img));
    getrusage(RUSAGE_SELF, &after);
    // The limit is 256 MB, while the chunk claims about 1.8 GB. Filling a buffer of the claimed
    // size before finding the file too short would go far past it.
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 256 * 1024) << "kilobytes reserved";
}

}  // namespace

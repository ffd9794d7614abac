// .pps pictures: the worked bytes of the format, RLE codes, round trips over every encoding type
// and picture kind, and damaged blocks that must be refused.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/pps_codec.h"
#include "platform/record_io.h"
#include "tests/support/owned_picture.h"
#include "tests/temp_dir.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The 2x1 32-bit picture of the format's worked example: (b1 g2 r3 a255) twice.
void MakeTiny(OwnedPicture& p) {
    // The size fields have to agree with each other: 2 x 1 pixels of 4 bytes in one frame make the
    // 8 bytes that byteSize, the allocation and the copy all use.
    p.width = 2;
    p.height = 1;
    p.frameCount = 1;
    p.colorKey = 0xff00ff;
    p.byteSize = 8;
    p.pixels = NewPictureBytes(8);
    const uint8_t px[8] = {1, 2, 3, 0xFF, 1, 2, 3, 0xFF};
    std::memcpy(p.pixels, px, 8);
}

// Joins the two little-endian flag bytes at the start of a frame record. The caller finds the
// record: the first one is at 32 in the blocks checked here, and a later one needs the lengths
// before it added up.
uint16_t FrameFlags(const Bytes& block, size_t frameRecordOffset) {
    return uint16_t(block[frameRecordOffset] | block[frameRecordOffset + 1] << 8);
}

TEST(Pps, WorkedRawAndRleBlocks) {
    OwnedPicture p;
    MakeTiny(p);
    const Bytes raw = PpsEncode(&p, nullptr, PPS_RAW);
    // A 32-byte header, a 20-byte frame record and the pixels. The header holds the magic, the
    // type at 3, frame count at 8, width at 10, height at 12, colour key at 16, decoded total at
    // 20 and block size at 24. The record at 32 holds flags, the delay at +4, colour length at +8,
    // alpha length at +12 and decoded size at +16. With 8 raw bytes from offset 52 the block is 60
    // long, 0x3C.
    const Bytes wantRaw = {0x70, 0x70, 0x73, 0x01, 0, 0, 0, 0, 1, 0,    2,    0, 1, 0, 0,
                           0,    0xFF, 0,    0xFF, 0, 8, 0, 0, 0, 0x3C, 0,    0, 0, 0, 0,
                           0,    0,    0,    0,    0, 0, 0, 0, 0, 0,    8,    0, 0, 0, 0,
                           0,    0,    0,    8,    0, 0, 0, 1, 2, 3,    0xFF, 1, 2, 3, 0xFF};
    EXPECT_EQ(raw, wantRaw);

    const Bytes rle = PpsEncode(&p, nullptr, PPS_RLE);
    Bytes wantRle = wantRaw;
    // The RLE block differs from the raw one in four places: the type, the total (52 + 4 = 56,
    // 0x38), the stored colour length and the data. The decoded sizes at 20 and 48 stay 8. The
    // data is one code, 0x08 = 2 << 2, a run of two, followed by the triple 1 2 3; the alpha bytes
    // are not stored.
    wantRle[3] = 0x03;
    wantRle[24] = 0x38;
    wantRle[40] = 4;
    wantRle.resize(52);
    wantRle.insert(wantRle.end(), {0x08, 0x01, 0x02, 0x03});
    EXPECT_EQ(rle, wantRle);

    for (const Bytes* b : {&raw, &rle}) {
        OwnedPicture d;
        ASSERT_EQ(PpsDecode(b->data(), b->size(), &d), 8u);
        EXPECT_EQ(std::memcmp(d.pixels, p.pixels, 8), 0);  // type 3 restores alpha 255
        EXPECT_EQ(d.width, 2);
        EXPECT_EQ(d.colorKey, 0xff00ffu);
    }
}

TEST(Pps, RleWorkedExamples) {
    struct Case {
        Bytes in, out;
    };
    // The low two bits of a code choose its form: 0 short run, 1 short literal, 2 long run, 3 long
    // literal. The count sits above them, six bits in one byte or fourteen in two, low byte first.
    // 64 is the first count too big for six bits: 64 << 2 | 3 = 0x0103, stored as 03 01.
    Bytes distinct(64), distinctOut(66);
    distinctOut[0] = 0x03;  // long literal of 64
    distinctOut[1] = 0x01;
    for (int i = 0; i < 64; ++i) distinct[i] = distinctOut[2 + i] = uint8_t(i * 3);
    // The second case passes the fourteen-bit limit by one: a run of 16383 gives 0xFFFE, and the
    // leftover byte becomes a run of one, 0x04. A lone byte that follows no run is a literal
    // instead, as {9} shows with 0x05.
    const Case cases[] = {
        {{7, 7, 7, 7, 1, 2, 3}, {0x10, 0x07, 0x0D, 0x01, 0x02, 0x03}},
        {Bytes(16384, 0x5A), {0xFE, 0xFF, 0x5A, 0x04, 0x5A}},
        {distinct, distinctOut},
        {{9}, {0x05, 0x09}},
        {{1, 2, 2}, {0x05, 0x01, 0x08, 0x02}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RleEncode8(c.in.data(), c.in.size()), c.out);
        Bytes back(c.in.size());
        EXPECT_TRUE(RleDecode8(c.out.data(), c.out.size(), back.data(), back.size()));
        EXPECT_EQ(back, c.in);
    }
    // Triples: a long run of one colour, then two distinct colours.
    Bytes tri;
    for (int i = 0; i < 70; ++i) tri.insert(tri.end(), {1, 2, 3});
    tri.insert(tri.end(), {4, 5, 6, 7, 8, 9});
    // In triples the count is in pixels, not bytes: 70 << 2 | 2 = 0x011A for the run, then 2 << 2
    // | 1 = 0x09 for the two distinct colours. The encoder is given a pixel count, while the
    // decoder takes the output length in bytes.
    const Bytes want = {0x1A, 0x01, 1, 2, 3, 0x09, 4, 5, 6, 7, 8, 9};
    EXPECT_EQ(RleEncode24(tri.data(), tri.size() / 3), want);
    Bytes back(tri.size());
    EXPECT_TRUE(RleDecode24(want.data(), want.size(), back.data(), back.size()));
    EXPECT_EQ(back, tri);
}

TEST(Pps, RleDecoderRefusesWhatDoesNotFitExactly) {
    uint8_t out[4] = {};
    // Input and output must run out together. Each case breaks that in one way, by overrunning the
    // output, leaving it short, ending the input inside a code or its values, or having input left
    // over.
    struct Case {
        Bytes in;
        size_t outLength;
    } cases[] = {
        {{0x14, 7}, 4},        // run of 5 into 4
        {{0x0C, 7}, 4},        // run of 3: output short
        {{0x0D, 1, 2}, 3},     // literal of 3 with two bytes
        {{0x02}, 4},           // long run without its high byte
        {{0x10}, 4},           // run without its value
        {{0x10, 7, 0x04}, 4},  // a record after the output is full
    };
    for (const Case& c : cases) {
        std::memset(out, 0xEE, sizeof out);
        EXPECT_FALSE(RleDecode8(c.in.data(), c.in.size(), out, c.outLength)) << c.in.size();
    }
    EXPECT_FALSE(RleDecode24(Bytes{0x04, 1, 2}.data(), 3, out, 3));  // triple cut short
}

TEST(Pps, ExtraTrailerAndSingleFrameDelay) {
    OwnedPicture p;
    MakeTiny(p);
    p.flags = PICF_EXTRA | PICF_DELAYS;
    p.delays = NewPictureDelays(1);
    p.delays[0] = 250;
    p.extraA = -2;
    p.extraB = 5;
    const Bytes b = PpsEncode(&p, nullptr, PPS_RAW);
    // The trailer adds four bytes to the 60 of the plain raw block. It stores extraB first and
    // extraA second, both as little-endian 16-bit values, so -2 appears last as FE FF.
    ASSERT_EQ(b.size(), 64u);
    EXPECT_EQ(Bytes(b.end() - 4, b.end()), (Bytes{0x05, 0x00, 0xFE, 0xFF}));
    EXPECT_EQ(plat::GetLe32(&b[32 + 4]), 0u);  // one frame: no delay written
    OwnedPicture d;
    ASSERT_EQ(PpsDecode(b.data(), b.size(), &d), 8u);
    EXPECT_EQ(d.extraA, -2);
    EXPECT_EQ(d.extraB, 5);
    // The delays flag still brings back an array for a single frame, but its entry is 0 because
    // the 250 was not stored.
    ASSERT_NE(d.delays, nullptr);
    EXPECT_EQ(d.delays[0], 0);
}

// The kinds differ in bytes per pixel as well as flags: kPalette and kBlock32 use one,
// kPaletteAlpha two (index and alpha) and the others four.
enum Kind { k32, k32Alpha, kPalette, kPaletteAlpha, kBlock32, kAnimation, k32Keyed };

// A 5x3 picture of the kind, with patterns that give runs and literals.
void MakePicture(OwnedPicture& p, Kind kind) {
    p.width = 5;
    p.height = 3;
    p.frameCount = kind == kAnimation ? 3 : 1;
    p.colorKey = 0x00ff00;
    p.flags = PICF_EXTRA;
    p.extraA = 300;
    p.extraB = -7;
    int bpp = 4;
    if (kind == kPalette || kind == kPaletteAlpha || kind == kBlock32) {
        p.flags |= kind == kBlock32 ? PICF_BLOCK32 : PICF_PALETTE | PICF_COLORKEY;
        p.colorKey = 2;
        bpp = kind == kPaletteAlpha ? 2 : 1;
        if (kind == kPaletteAlpha) p.flags |= PICF_ALPHA;
        if (kind != kBlock32) {
            p.paletteCount = 4;
            p.palette = NewPictureBytes(12);
            for (int i = 0; i < 12; ++i) p.palette[i] = uint8_t(i * 20);
        }
    }
    if (kind == k32Alpha) p.flags |= PICF_ALPHA | PICF_COLORKEY;
    if (kind == kAnimation) {
        p.flags |= PICF_DELAYS | PICF_ALPHA;
        p.delays = NewPictureDelays(3);
        p.delays[0] = 100;
        p.delays[1] = 200;
        p.delays[2] = 300;
    }
    const size_t frame = size_t(5 * 3 * bpp);
    p.byteSize = uint32_t(frame * p.frameCount);
    p.pixels = NewPictureBytes(p.byteSize);
    // Seven equal bytes give a run, and since 37 % 4 is 1 the rest cycle through i % 4. With one
    // byte per pixel that is a run of seven and then a literal; with four, the later pixels are
    // all 0 1 2 3 and form a run of triples.
    for (size_t i = 0; i < frame; ++i) p.pixels[i] = uint8_t(i < 7 ? 4 : (i * 37) % 4);
    if (kind == kAnimation) {
        std::memcpy(p.pixels + frame, p.pixels, frame);  // frame 1 equals frame 0
        for (size_t i = 0; i < frame; ++i) p.pixels[2 * frame + i] = uint8_t(i);  // frame 2 differs
    }
    if (kind == k32Keyed) {
        // As the picture decoder leaves a keyed picture without alpha: pixels of the key colour
        // (green) have alpha 0, the rest 255. Two frames, the second a near copy (a delta).
        p.flags |= PICF_COLORKEY;
        p.frameCount = 2;
        p.byteSize = uint32_t(2 * frame);
        // The one-frame buffer allocated above is too small for two frames, so it is released
        // before the pointer is replaced.
        delete[] p.pixels;
        p.pixels = NewPictureBytes(p.byteSize);
        for (size_t f = 0; f < 2; ++f) {
            for (size_t i = 0; i < 15; ++i) {
                uint8_t* px = p.pixels + f * frame + 4 * i;
                // Pixels 0, 3, 6, 9 and 12 have the key colour in the first frame. Pixel 6 loses
                // it in the second, so its alpha goes from 0 to 255 between frames. The picture
                // has no PICF_ALPHA, so the exact comparison in the round trip requires the
                // decoder to rebuild alpha from the key.
                const bool key = i % 3 == 0 && !(f == 1 && i == 6);
                px[0] = key ? 0 : uint8_t(10 * i);
                px[1] = key ? 0xff : 0x40;
                px[2] = key ? 0 : uint8_t(f);
                px[3] = key ? 0 : 255;
            }
        }
    }
}

TEST(Pps, RoundTripsEveryTypeAndKind) {
    const uint8_t block32[32] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                                 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};
    for (Kind kind : {k32, k32Alpha, kPalette, kPaletteAlpha, kBlock32, kAnimation, k32Keyed}) {
        for (uint8_t type : {PPS_RAW, PPS_RLE, PPS_RLE_ZALPHA, PPS_ZLIB, PPS_BEST}) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << " type " << int(type));
            OwnedPicture p;
            MakePicture(p, kind);
            const Bytes b = PpsEncode(&p, block32, type);
            ASSERT_EQ(plat::GetLe32(&b[24]), b.size());
            OwnedPicture d;
            // These two fields are set beforehand because a successful decode must leave them as
            // they were.
            d.serial = 9;
            d.framesPerRow = 1;
            ASSERT_EQ(PpsDecode(b.data(), b.size(), &d), p.byteSize);
            EXPECT_EQ(d.serial, 9);
            EXPECT_EQ(d.framesPerRow, 1);
            EXPECT_EQ(d.flags, p.flags);
            EXPECT_EQ(d.frameCount, p.frameCount);
            EXPECT_EQ(d.extraA, 300);
            EXPECT_EQ(d.extraB, -7);
            ASSERT_EQ(d.byteSize, p.byteSize);
            if (kind == k32) {
                // Without alpha the reader gives every pixel alpha 255 (raw keeps the bytes).
                for (uint32_t i = 0; i < p.byteSize; ++i) {
                    const uint8_t want = (i % 4 == 3 && type != PPS_RAW) ? 255 : p.pixels[i];
                    ASSERT_EQ(d.pixels[i], want) << i;
                }
            } else {
                EXPECT_EQ(std::memcmp(d.pixels, p.pixels, p.byteSize), 0);
            }
            if (kind == kBlock32) {
                // 256 is a key that no one-byte index can equal, so no pixel matches it. The 2 set
                // in MakePicture does not come back.
                EXPECT_EQ(d.colorKey, 256u);  // no PICF_COLORKEY
                ASSERT_NE(d.palette, nullptr);
                EXPECT_EQ(std::memcmp(d.palette, block32, 32), 0);
            } else {
                EXPECT_EQ(d.colorKey, p.colorKey);
                EXPECT_EQ(d.paletteCount, p.paletteCount);
                if (p.palette) {
                    EXPECT_EQ(std::memcmp(d.palette, p.palette, 12), 0);
                }
            }
            if (kind == kAnimation) {
                ASSERT_NE(d.delays, nullptr);
                EXPECT_EQ(d.delays[0], 100);
                EXPECT_EQ(d.delays[2], 300);
                // The second frame equals the first and is kept as a delta, except raw,
                // where both versions are the same length.
                const size_t second = 32 + 20 + plat::GetLe32(&b[40]) + plat::GetLe32(&b[44]);
                // A delta is kept when it is shorter than the plain version, so a tie, as with raw
                // data, leaves the flag clear.
                EXPECT_EQ((FrameFlags(b, second) & PPSF_DELTA) != 0, type != PPS_RAW);
            }
        }
    }
}

TEST(Pps, BestKeepsZlibOnlyWhenShorter) {
    OwnedPicture p;
    p.width = 64;
    p.height = 8;
    p.frameCount = 1;
    p.flags = PICF_PALETTE;
    p.byteSize = 64 * 8;
    p.pixels = NewPictureBytes(p.byteSize);
    // The values repeat every five bytes but never twice in a row, so RLE can only store literals
    // and grows the data, while zlib finds the repeats.
    for (uint32_t i = 0; i < p.byteSize; ++i) p.pixels[i] = uint8_t(i % 5);  // no runs
    Bytes b = PpsEncode(&p, nullptr, PPS_BEST);
    EXPECT_EQ(FrameFlags(b, 32) & (PPSF_ZLIB | PPSF_RLE), PPSF_ZLIB);

    std::memset(p.pixels, 3, p.byteSize);  // one run
    b = PpsEncode(&p, nullptr, PPS_BEST);
    EXPECT_EQ(FrameFlags(b, 32) & (PPSF_ZLIB | PPSF_RLE), PPSF_RLE);
    // 512 equal bytes need a two-byte long-run code and one value. A zlib stream cannot be that
    // short, as its header and checksum alone take six bytes.
    EXPECT_EQ(plat::GetLe32(&b[32 + 8]), 3u);  // one long run
    OwnedPicture d;
    ASSERT_EQ(PpsDecode(b.data(), b.size(), &d), p.byteSize);
    EXPECT_EQ(std::memcmp(d.pixels, p.pixels, p.byteSize), 0);
}

TEST(Pps, GridPictureComesBackStackedWithTheSameBytes) {
    OwnedPicture p;
    p.width = 2;
    p.height = 1;
    p.frameCount = 4;
    p.framesPerRow = 2;
    p.byteSize = 32;
    p.pixels = NewPictureBytes(32);
    // Each frame is 2 x 1 x 4 = 8 bytes, and every byte is different, so any reordering of the
    // grid while encoding or decoding would show in the comparison.
    for (int i = 0; i < 32; ++i) p.pixels[i] = uint8_t(i);
    const Bytes b = PpsEncode(&p, nullptr, PPS_RAW);
    OwnedPicture d;
    ASSERT_EQ(PpsDecode(b.data(), b.size(), &d), 32u);
    EXPECT_EQ(std::memcmp(d.pixels, p.pixels, 32), 0);
    EXPECT_EQ(d.framesPerRow, 0);
}

TEST(Pps, UnknownTypeDecodesToZeroedPixels) {
    OwnedPicture p;
    MakeTiny(p);
    Bytes b = PpsEncode(&p, nullptr, 2);
    // 32 + 20 bytes: the header and frame record are written even for a type without an encoding.
    // Decoding still returns the full 8, so a nonzero result does not prove that pixel data was
    // stored.
    EXPECT_EQ(b.size(), 52u);  // no frame data stored
    OwnedPicture d;
    ASSERT_EQ(PpsDecode(b.data(), b.size(), &d), 8u);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(d.pixels[i], 0);
}

// Every cut of a valid block is refused and leaves the record alone.
TEST(Pps, TruncatedBlocksAreRefused) {
    for (Kind kind : {k32Alpha, kPaletteAlpha, kAnimation}) {
        for (uint8_t type : {PPS_RAW, PPS_RLE, PPS_ZLIB, PPS_BEST}) {
            OwnedPicture p;
            MakePicture(p, kind);
            const Bytes b = PpsEncode(&p, nullptr, type);
            // The whole buffer stays in memory and only the length passed shrinks, so the refusal
            // has to come from checking that length. The last cuts shorten nothing but the
            // four-byte trailer.
            for (size_t cut = 0; cut < b.size(); ++cut) {
                OwnedPicture d;
                d.serial = 5;
                ASSERT_EQ(PpsDecode(b.data(), cut, &d), 0u) << cut;
                EXPECT_EQ(d.pixels, nullptr);
                EXPECT_EQ(d.serial, 5);
            }
        }
    }
}

TEST(Pps, DamagedFieldsAreRefused) {
    OwnedPicture p;
    MakePicture(p, kAnimation);
    const Bytes good = PpsEncode(&p, nullptr, PPS_RLE);
    const Bytes zgood = PpsEncode(&p, nullptr, PPS_ZLIB);
    auto put32 = [](Bytes& b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
    };
    // Each case changes one field of a valid block, either a single byte or a little-endian 32-bit
    // value. The true decoded total is 5 * 3 * 4 * 3 = 180 and each frame is 60, so 181 and 61 are
    // one too many. The count 0xFC asks for a run of 63 in a frame of 15 pixels. The zlib case
    // skips the stream's two-byte header; the low bits of 0xFF then select a deflate block type
    // that is reserved.
    struct Case {
        const char* what;
        const Bytes* base;
        size_t at;
        uint32_t value;
        bool byte;
    } cases[] = {
        {"magic", &good, 0, 'q', true},
        {"decoded total", &good, 20, 5 * 3 * 4 * 3 + 1, false},
        {"total size past the block", &good, 24, 100000, false},
        {"frame count", &good, 8, 4, true},
        {"frame decoded size", &good, 32 + 16, 61, false},
        {"colour length past the block", &good, 32 + 8, 100000, false},
        {"paletted flag on a 32-bit frame", &good, 32, PPSF_BYTES | PPSF_ALPHA_PLANE, true},
        {"rle count", &good, 32 + 20, 0xFC, true},
        {"zlib stream", &zgood, 32 + 20 + 2, 0xFF, true},
    };
    for (const Case& c : cases) {
        Bytes b = *c.base;
        if (c.byte) {
            b[c.at] = uint8_t(c.value);
        } else {
            put32(b, c.at, c.value);
        }
        OwnedPicture d;
        EXPECT_EQ(PpsDecode(b.data(), b.size(), &d), 0u) << c.what;
        EXPECT_EQ(d.pixels, nullptr) << c.what;
    }
    // A header that asks for more pixels than any picture has is refused before reserving them.
    Bytes huge = good;
    huge[10] = huge[12] = 0;
    huge[11] = huge[13] = 0x20;  // 8192 x 8192, three frames of 256 MB
    // 8192 * 8192 * 4 * 3 is 0x30000000, so the total agrees with the dimensions and a mismatch
    // between them cannot be what refuses the block.
    put32(huge, 20, 0x30000000u);
    OwnedPicture d;
    EXPECT_EQ(PpsDecode(huge.data(), huge.size(), &d), 0u);
}

class PpsFile : public TempDirTest {};

TEST_F(PpsFile, SavesTheBlockUpToItsTotalSize) {
    OwnedPicture p;
    MakeTiny(p);
    Bytes b = PpsEncode(&p, nullptr, PPS_RLE);
    Bytes padded = b;
    padded.resize(b.size() + 9, 0xEE);  // bytes after the block are not written
    // The length written comes from the total at offset 24 of the block, not from the size passed
    // in, which must be at least that large.
    EXPECT_EQ(SavePpsFile(padded.data(), padded.size(), m_dir + "pic.pps"), 1);
    EXPECT_EQ(ReadNative("pic.pps"), std::string(b.begin(), b.end()));

    Bytes bad = b;
    bad[0] = 'x';
    EXPECT_EQ(SavePpsFile(bad.data(), bad.size(), m_dir + "bad.pps"), 0);
    EXPECT_EQ(SavePpsFile(b.data(), b.size() - 1, m_dir + "short.pps"), 0);  // total past length
    // A refused save returns 0 and must leave no file behind, not even an empty one.
    EXPECT_EQ(ReadNative("bad.pps"), "<missing>");
    EXPECT_EQ(ReadNative("short.pps"), "<missing>");
}

}  // namespace

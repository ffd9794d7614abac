// The QR record's text and the BMP made from it.
#include <gtest/gtest.h>

#include <vector>

#include "platform/record_io.h"
#include "services/qr_picture.h"

namespace {

std::vector<uint8_t> Record(int32_t show, const std::string& text, bool nul) {
    std::vector<uint8_t> r;
    plat::AppendLe32(r, uint32_t(show));
    plat::AppendBytes(r, text.data(), text.size());
    if (nul) r.push_back(0);
    return r;
}

// Blue, green and red of a pixel of a top-down 24-bit BMP.
uint32_t Pixel(const std::vector<uint8_t>& bmp, int x, int y) {
    const int width = int(plat::GetLe32(&bmp[18]));
    const uint8_t* p = &bmp[54 + (size_t(y) * width + x) * 3];
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
}

TEST(QrCodeRecord, TextStopsAtItsNulAtTheFieldAndAtTheRecordsEnd) {
    QrCodeRecord r;
    std::vector<uint8_t> bytes = Record(1, "abc", true);
    bytes.push_back('z');  // after the NUL: not part of the text
    ASSERT_TRUE(ReadQrCodeRecord(bytes.data(), bytes.size(), &r));
    EXPECT_EQ(r.show, 1);
    EXPECT_EQ(r.text, "abc");

    // 256 bytes without a NUL, then more bytes: the field ends at 256.
    bytes = Record(2, std::string(256, 'q') + "overflow", false);
    ASSERT_TRUE(ReadQrCodeRecord(bytes.data(), bytes.size(), &r));
    EXPECT_EQ(r.text, std::string(256, 'q'));

    // A record cut short inside the text: only what arrived.
    bytes = Record(-1, "short", false);
    ASSERT_TRUE(ReadQrCodeRecord(bytes.data(), bytes.size(), &r));
    EXPECT_EQ(r.show, -1);
    EXPECT_EQ(r.text, "short");

    bytes = Record(0, "", false);
    ASSERT_TRUE(ReadQrCodeRecord(bytes.data(), bytes.size(), &r));
    EXPECT_EQ(r.text, "");
    EXPECT_FALSE(ReadQrCodeRecord(bytes.data(), 3, &r));
}

TEST(QrBmp, AShortTextGivesAVersionOneCodeOf168Pixels) {
    const std::vector<uint8_t> bmp = MakeQrBmp("hello");
    ASSERT_EQ(bmp.size(), 84726u);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    EXPECT_EQ(plat::GetLe32(&bmp[2]), 84726u);
    EXPECT_EQ(plat::GetLe32(&bmp[6]), 0u);
    EXPECT_EQ(plat::GetLe32(&bmp[10]), 54u);
    EXPECT_EQ(plat::GetLe32(&bmp[14]), 40u);
    EXPECT_EQ(plat::GetLeI32(&bmp[18]), 168);
    EXPECT_EQ(plat::GetLeI32(&bmp[22]), -168);
    EXPECT_EQ(plat::GetLe16(&bmp[26]), 1);
    EXPECT_EQ(plat::GetLe16(&bmp[28]), 24);
    for (size_t i = 30; i < 54; ++i) EXPECT_EQ(bmp[i], 0) << i;
    // The finder pattern's corner is dark; column 7 (pixel 60) is the white separator; the
    // square keeps its eight pixels to the corner of the module.
    EXPECT_EQ(Pixel(bmp, 0, 0), 0u);
    EXPECT_EQ(Pixel(bmp, 7, 7), 0u);
    EXPECT_EQ(Pixel(bmp, 60, 3), 0xFFFFFFu);
    EXPECT_EQ(Pixel(bmp, 167, 0), 0u);          // the top-right finder
    EXPECT_EQ(Pixel(bmp, 0, 167), 0u);          // the bottom-left finder: rows run top-down
    EXPECT_EQ(Pixel(bmp, 60, 167), 0xFFFFFFu);  // and its separator
}

TEST(QrBmp, LongerTextsTakeALargerVersionAndFailuresGiveNothing) {
    const std::vector<uint8_t> bmp = MakeQrBmp(std::string(256, 'q'));
    ASSERT_FALSE(bmp.empty());
    const int side = plat::GetLeI32(&bmp[18]);
    EXPECT_GT(side, 168);
    EXPECT_EQ(side % 8, 0);
    EXPECT_EQ(bmp.size(), size_t(side) * side * 3 + 54);
    EXPECT_TRUE(MakeQrBmp("").empty());
    EXPECT_TRUE(MakeQrBmp(std::string(3000, 'x')).empty());  // beyond version 40 at level L
}

}  // namespace

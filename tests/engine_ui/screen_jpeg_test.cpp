// Desktop screenshots on the headless display: a composed screen at 16 and 32 bits written as an
// upright JPEG with its colours, the 5-bit expansion, the depths that write nothing, a folder
// that does not exist, and libjpeg errors that answer 0 instead of ending the process.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine_ui/screen_jpeg.h"
#include "platform/display.h"
#include "platform/fs.h"
#include "platform/image.h"
#include "platform/window.h"
#include "tests/temp_dir.h"

namespace {

using plat::HWND;

class ScreenJpegTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        m_display = plat::GetHeadlessDisplay();
        ASSERT_NE(m_display, nullptr);
        m_display->Reset();
    }
    void TearDown() override {
        if (m_window.m_hWnd) m_window.DestroyWindow();
        m_display->Reset();
        TempDirTest::TearDown();
    }
    // A 200 x 100 window at (300, 200) showing red on its top half and blue below.
    void ShowWindow() {
        const std::string cls = plat::RegisterWndClass(0);
        ASSERT_TRUE(m_window.CreateEx(0, cls.c_str(), "shot", plat::WS_POPUP | plat::WS_VISIBLE,
                                      plat::RECT{300, 200, 500, 300}, 0, 0));
        std::vector<uint32_t> px(200 * 100);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x) px[size_t(y * 200 + x)] = y < 50 ? 0xFF0000 : 0x0000FF;
        ASSERT_EQ(plat::PresentWindow(m_window.m_hWnd, px.data(), 200, 100, 800), 1);
    }
    plat::Image Decode(const std::string& path) {
        std::string bytes;
        EXPECT_TRUE(plat::ReadFileBytes(path, bytes));
        plat::Image image;
        EXPECT_TRUE(plat::DecodeImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                      plat::IMAGE_FORMAT_JPG, &image));
        return image;
    }
    // Red, green, blue of a decoded pixel.
    static std::vector<int> Rgb(const plat::Image& image, int x, int y) {
        const uint8_t* p = &image.frames[0].pixels[size_t(y * image.width + x) * 4];
        return {p[2], p[1], p[0]};
    }
    static void Near(const std::vector<int>& got, const std::vector<int>& want) {
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[size_t(i)], want[size_t(i)], 12) << i;
    }

    plat::HeadlessDisplay* m_display = nullptr;
    plat::Window m_window;
};

TEST_F(ScreenJpegTest, TheScreenIsWrittenUprightAtSixteenAndThirtyTwoBits) {
    ShowWindow();
    for (int bits : {16, 32}) {
        SCOPED_TRACE(bits);
        m_display->SetScreen(1366, 768, bits);
        plat::DesktopCapture capture;
        ASSERT_TRUE(plat::CaptureDesktop(&capture));
        EXPECT_EQ(capture.rowBytes, 1366 * bits / 8);
        const std::string path = m_native + "/shot" + std::to_string(bits) + ".jpg";
        ASSERT_EQ(SaveScreenJpeg(path.c_str(), 75), 1);
        const plat::Image image = Decode(path);
        ASSERT_EQ(image.width, 1366);
        ASSERT_EQ(image.height, 768);
        Near(Rgb(image, 400, 220), {255, 0, 0});  // red on top: the file is upright
        Near(Rgb(image, 400, 280), {0, 0, 255});
        Near(Rgb(image, 100, 100), {0, 0, 0});  // the desktop around the window is black
        Near(Rgb(image, 1300, 700), {0, 0, 0});
    }
}

TEST(ScreenJpegConvert, FiveBitFieldsAndTheDepthsThatConvert) {
    EXPECT_EQ(Expand5To8(0), 0);
    EXPECT_EQ(Expand5To8(1), 16);
    EXPECT_EQ(Expand5To8(2), 24);
    EXPECT_EQ(Expand5To8(17), 144);
    EXPECT_EQ(Expand5To8(30), 248);
    EXPECT_EQ(Expand5To8(31), 255);

    // One 16-bit row, bottom-up order kept: white, then red 1 / green 2 / blue 31.
    plat::DesktopCapture c;
    c.bitsPerPixel = 16;
    c.width = 2;
    c.height = 1;
    c.rowBytes = 4;
    const uint16_t second = 1 << 10 | 2 << 5 | 31;
    c.bits = {0xFF, 0x7F, uint8_t(second), uint8_t(second >> 8)};
    std::vector<uint8_t> rgb;
    ASSERT_TRUE(DesktopToRgb(c, &rgb));
    EXPECT_EQ(rgb, (std::vector<uint8_t>{255, 255, 255, 16, 24, 255}));

    c.bitsPerPixel = 32;
    c.width = 1;
    c.bits = {1, 2, 3, 4};  // B, G, R, x
    ASSERT_TRUE(DesktopToRgb(c, &rgb));
    EXPECT_EQ(rgb, (std::vector<uint8_t>{3, 2, 1}));

    c.bits.pop_back();  // shorter than its rows say
    EXPECT_FALSE(DesktopToRgb(c, &rgb));
    c.bitsPerPixel = 24;
    c.bits = {1, 2, 3, 0};
    EXPECT_FALSE(DesktopToRgb(c, &rgb));
}

TEST_F(ScreenJpegTest, OtherDepthsWriteNothing) {
    m_display->SetScreen(640, 480, 24);
    const std::string path = m_native + "/shot.jpg";
    EXPECT_EQ(SaveScreenJpeg(path.c_str(), 75), 0);
    EXPECT_FALSE(plat::FileExists(path));
}

TEST_F(ScreenJpegTest, AFolderThatDoesNotExistIsShownWithItsPath) {
    const std::string path = m_native + "/missing/shot.jpg";
    const uint8_t rgb[3] = {1, 2, 3};
    EXPECT_EQ(WriteJpegFile(path.c_str(), rgb, 1, 1, 75), 0);
    const auto boxes = m_display->MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "JpegFile :\nCan't open " + path + "\n");
    EXPECT_EQ(boxes[0].type & plat::MB_TYPEMASK, plat::MB_OK);
}

TEST_F(ScreenJpegTest, LibraryErrorsAnswerZeroAndLeaveNoFile) {
    const std::string path = m_native + "/empty.jpg";
    const uint8_t rgb[3] = {1, 2, 3};
    EXPECT_EQ(WriteJpegFile(path.c_str(), rgb, 0, 1, 75), 0);  // an empty image
    EXPECT_FALSE(plat::FileExists(path));
    EXPECT_EQ(WriteJpegFile(path.c_str(), nullptr, 1, 1, 75), 0);
    EXPECT_FALSE(plat::FileExists(path));
    // The process lives on and the next file is whole.
    EXPECT_EQ(WriteJpegFile(path.c_str(), rgb, 1, 1, 75), 1);
    EXPECT_EQ(Decode(path).width, 1);
}

}  // namespace

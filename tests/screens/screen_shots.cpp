// PNG files of the session's screens and their contact sheet.
#include "tests/screens/screen_shots.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "platform/font.h"

namespace {

// Each frame taken is written at once as a full-size numbered PNG, while a shrunk copy with its
// label stays in memory. WriteSheet later lays those copies out in a grid, so it shows just the
// frames taken before the call. Pixels are 0xRRGGBB words throughout, and both kinds of image go
// out through WritePng. Constructing the object clears old PNGs from the folder, so it has to come
// before any output worth keeping there.
constexpr int kThumbScale = 4;  // a thumbnail is a quarter of the frame each way
constexpr int kThumbWidth = 320;
constexpr int kThumbHeight = 190;
constexpr int kLabelHeight = 20;
constexpr int kColumns = 5;
constexpr int kGap = 6;
constexpr uint32_t kSheetBack = 0x202428;
constexpr uint32_t kLabelInk = 0xf0f0f0;

// The frame shrunk by averaging kThumbScale x kThumbScale blocks, cut or padded to the
// thumbnail's size.
std::vector<uint32_t> Shrink(const HeadlessControlClient::Frame& frame) {
    // Starting from the sheet's background means blocks outside a small frame need no separate
    // padding step.
    std::vector<uint32_t> out(size_t(kThumbWidth) * kThumbHeight, kSheetBack);
    for (int ty = 0; ty < kThumbHeight; ++ty)
        for (int tx = 0; tx < kThumbWidth; ++tx) {
            uint32_t sum[3] = {}, n = 0;
            // The frame bounds cut edge blocks short. A 1280x760 frame fills the thumbnail
            // exactly; anything beyond that is never read.
            for (int y = ty * kThumbScale; y < (ty + 1) * kThumbScale && y < frame.height; ++y)
                for (int x = tx * kThumbScale; x < (tx + 1) * kThumbScale && x < frame.width; ++x) {
                    const uint32_t p = frame.Pixel(x, y);
                    sum[0] += p >> 16 & 0xff;
                    sum[1] += p >> 8 & 0xff;
                    sum[2] += p & 0xff;
                    ++n;
                }
            // Dividing by the pixels really read keeps partial edge blocks from darkening: at
            // width 1278 the last column averages 8 pixels, not 16. A block wholly outside has n
            // == 0 and keeps the background.
            if (n)
                out[size_t(ty) * kThumbWidth + tx] =
                    sum[0] / n << 16 | sum[1] / n << 8 | sum[2] / n;
        }
    return out;
}

// Draws ASCII text with its cell's top-left corner at (x, y); without a font, nothing.
void DrawLabel(plat::GlyphSource* glyphs, const std::string& text, int x, int y, int width,
               int sheetWidth, std::vector<uint32_t>* sheet) {
    if (!glyphs) return;
    constexpr int kSize = 14;
    // Glyphs are gathered in a strip of their own first, so overlapping cells can be merged before
    // any sheet pixel changes.
    std::vector<uint8_t> cover(size_t(width) * kSize);
    int pen = 0;
    for (char c : text) {
        // Text is cut at the first cell that would not fit whole: with width 320, a pen at 306
        // still draws and 307 stops.
        if (pen + kSize > width) break;
        std::vector<uint8_t> cell(size_t(kSize) * kSize);
        plat::GlyphBitmap one{cell.data(), kSize, kSize, kSize};
        const int advance = glyphs->TextOut(char32_t(uint8_t(c)), kSize, one);
        // Cells are 14 wide but the pen may advance less, so the maximum keeps a neighbour's ink
        // where two cells overlap.
        for (int r = 0; r < kSize; ++r)
            for (int col = 0; col < kSize && pen + col < width; ++col)
                cover[size_t(r) * width + pen + col] =
                    std::max(cover[size_t(r) * width + pen + col], cell[size_t(r) * kSize + col]);
        pen += std::max(advance, 1);
    }
    // Coverage is thresholded, not blended. Nothing is clipped to the sheet here, so the caller
    // must leave room for width by kSize pixels at (x, y).
    for (int r = 0; r < kSize; ++r)
        for (int col = 0; col < width; ++col)
            if (cover[size_t(r) * width + col] > 110)
                (*sheet)[size_t(y + r) * sheetWidth + x + col] = kLabelInk;
}

}  // namespace

bool WritePng(const std::string& path, int width, int height, const std::vector<uint32_t>& pixels) {
    if (width <= 0 || height <= 0 || pixels.size() != size_t(width) * size_t(height)) return false;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = false;
    std::vector<png_byte> row(size_t(width) * 3);
    // A libpng error jumps back here and skips the block, leaving ok false; cleanup below runs
    // either way.
    if (png && info && !setjmp(png_jmpbuf(png))) {
        png_init_io(png, file);
        png_set_compression_level(png, 3);
        png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const uint32_t p = pixels[size_t(y) * width + x];
                row[size_t(x) * 3] = png_byte(p >> 16);
                row[size_t(x) * 3 + 1] = png_byte(p >> 8);
                row[size_t(x) * 3 + 2] = png_byte(p);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
        ok = true;
    }
    png_destroy_write_struct(&png, &info);
    // fclose comes first so the file is closed even after a failed write, and a failure while
    // flushing also yields false.
    return std::fclose(file) == 0 && ok;
}

ScreenShots::ScreenShots(std::string folder) : m_folder(std::move(folder)) {
    std::error_code error;
    std::filesystem::create_directories(m_folder, error);
    // If the folder can't be opened, the iterator equals the end and nothing is removed.
    // Subfolders are not entered.
    for (const auto& entry : std::filesystem::directory_iterator(m_folder, error))
        if (entry.path().extension() == ".png") std::filesystem::remove(entry.path(), error);
}

bool ScreenShots::Take(const std::string& name, const HeadlessControlClient::Frame& frame) {
    char number[16];
    std::snprintf(number, sizeof number, "%02d", Count() + 1);
    const std::string label = std::string(number) + "-" + name;
    // The thumbnail is kept even if the PNG write below fails, so the sheet still shows that
    // screen.
    m_thumbs.push_back({label, Shrink(frame)});
    return WritePng(m_folder + "/" + label + ".png", frame.width, frame.height, frame.pixels);
}

bool ScreenShots::WriteSheet(const std::string& fileName) {
    if (m_thumbs.empty()) return false;
    const int cellW = kThumbWidth + kGap, cellH = kThumbHeight + kLabelHeight + kGap;
    // Rounds up, so 11 shots give (11 + 4) / 5 = 3 rows.
    const int rows = (Count() + kColumns - 1) / kColumns;
    const int width = kColumns * cellW + kGap, height = rows * cellH + kGap;
    std::vector<uint32_t> sheet(size_t(width) * height, kSheetBack);
    std::unique_ptr<plat::GlyphSource> glyphs = plat::CreateFreeTypeGlyphSource();
    // A missing font costs only the labels; the sheet is still written.
    if (glyphs && !glyphs->SelectFont({14, plat::FW_NORMAL, false, false, "DejaVu Sans"}))
        glyphs.reset();
    for (int i = 0; i < Count(); ++i) {
        // Shot i = 7 lands in column 2, row 1: x0 = 6 + 2 * 326 = 658, y0 = 6 + 216 = 222.
        const int x0 = kGap + (i % kColumns) * cellW, y0 = kGap + (i / kColumns) * cellH;
        const Thumb& t = m_thumbs[size_t(i)];
        for (int y = 0; y < kThumbHeight; ++y)
            std::copy_n(t.pixels.begin() + long(y) * kThumbWidth, kThumbWidth,
                        sheet.begin() + long(y0 + y) * width + x0);
        DrawLabel(glyphs.get(), t.label, x0, y0 + kThumbHeight + 3, kThumbWidth, width, &sheet);
    }
    return WritePng(m_folder + "/" + fileName, width, height, sheet);
}

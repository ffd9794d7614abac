// The desktop capture: the backend in use reads the screen, and the helpers lay its pixels out
// as the device bitmap a capture of the desktop gives.
#include <algorithm>

#include "platform/display.h"

namespace plat {

// Gives the screen as a device bitmap. CaptureDesktop empties the result and lets the running
// backend fill it. For backends, ComposeWindowFrames paints window frames into a top-down array of
// 0x00RRGGBB pixels, and PackDesktopCapture turns such an array into bottom-up rows.
bool CaptureDesktop(DesktopCapture* out) {
    if (!out) return false;
    *out = DesktopCapture{};
    return InitDisplay().CaptureScreen(out);
}

void PackDesktopCapture(const std::vector<uint32_t>& rgb, int width, int height, int bitsPerPixel,
                        DesktopCapture* out) {
    out->bitsPerPixel = bitsPerPixel;
    out->width = width;
    out->height = height;
    // Rows are padded to 4 bytes: 5 pixels at 24 bits are 120 bits, so 16 bytes.
    out->rowBytes = ((width * bitsPerPixel + 31) / 32) * 4;
    // The zero fill also sets the padding and, at 32 bits, the fourth byte, which the loop leaves
    // alone.
    out->bits.assign(size_t(out->rowBytes) * size_t(height), 0);
    const int bytes = bitsPerPixel / 8;
    for (int y = 0; y < height; ++y) {
        // Bottom-up: the screen's top row is the last one.
        uint8_t* row = out->bits.data() + size_t(height - 1 - y) * size_t(out->rowBytes);
        for (int x = 0; x < width; ++x) {
            const uint32_t c = rgb[size_t(y) * size_t(width) + x];
            const uint8_t r = uint8_t(c >> 16), g = uint8_t(c >> 8), b = uint8_t(c);
            uint8_t* p = row + size_t(x) * size_t(bytes);
            if (bitsPerPixel == 16) {
                // Five bits a colour, low byte first: 0xFF8040 gives 31, 16 and 8, so 0x7E08.
                const uint16_t v = uint16_t((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
                p[0] = uint8_t(v);
                p[1] = uint8_t(v >> 8);
                continue;
            }
            p[0] = b;
            p[1] = g;
            p[2] = r;
        }
    }
}

std::vector<uint32_t> ComposeWindowFrames(const std::vector<ShownWindowFrame>& frames,
                                          int screenWidth, int screenHeight) {
    std::vector<uint32_t> screen(size_t(screenWidth) * size_t(screenHeight), 0);
    // Later frames paint over earlier ones, so the list must run from the bottom window to the top
    // one.
    for (const ShownWindowFrame& f : frames) {
        if (!f.pixels || !IsWindowVisible(f.hwnd) || IsIconic(f.hwnd)) continue;
        POINT origin{0, 0};
        if (!ClientToScreen(f.hwnd, &origin)) continue;
        // Clipped to the screen: with origin.x at -10, drawing starts at column 0 from source
        // column 10. A window fully outside leaves an empty range.
        const int x0 = std::max(0, int(origin.x)),
                  x1 = std::min(screenWidth, int(origin.x) + f.width);
        const int y0 = std::max(0, int(origin.y)),
                  y1 = std::min(screenHeight, int(origin.y) + f.height);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                screen[size_t(y) * size_t(screenWidth) + x] =
                    f.pixels[size_t(y - origin.y) * size_t(f.width) + size_t(x - origin.x)] &
                    0x00FFFFFF;
    }
    return screen;
}

}  // namespace plat

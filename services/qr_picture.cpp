// Encoding the QR text and laying the modules out as a top-down 24-bit BMP.
#include "services/qr_picture.h"

#include <qrencode.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/record_io.h"

namespace {

// Takes the show word and text out of a raw record, and separately turns a text into a whole BMP
// file in a byte vector. The file is laid down as headers followed by white pixels, and the dark
// modules are then painted over as black squares.
constexpr int kModulePixels = 8;
constexpr uint32_t kHeadersSize = 14 + 40;  // BITMAPFILEHEADER + BITMAPINFOHEADER

// Lets unique_ptr release the code through the library's own function on every return path.
struct QrFree {
    void operator()(QRcode* code) const { QRcode_free(code); }
};

}  // namespace

bool ReadQrCodeRecord(const uint8_t* data, size_t length, QrCodeRecord* out) {
    if (!data || !out || length < QrCodeRecord::kTextOffset) return false;
    out->show = plat::GetLeI32(data);
    const uint8_t* text = data + QrCodeRecord::kTextOffset;
    // The text is limited by both the record's end and the field: a 10-byte record leaves room for
    // 6 bytes.
    const size_t room = std::min(length - QrCodeRecord::kTextOffset, QrCodeRecord::kTextMax);
    const void* nul = std::memchr(text, 0, room);
    const size_t n = nul ? size_t(static_cast<const uint8_t*>(nul) - text) : room;
    // Without a NUL in that room, all of it is text.
    out->text.assign(reinterpret_cast<const char*>(text), n);
    return true;
}

std::vector<uint8_t> MakeQrBmp(const std::string& text) {
    if (text.empty()) return {};
    std::unique_ptr<QRcode, QrFree> code(
        QRcode_encodeString(text.c_str(), 0, QR_ECLEVEL_L, QR_MODE_8, 1));
    if (!code || code->width <= 0) return {};
    const int n = code->width;
    const int side = n * kModulePixels;
    // The smallest ordinary code, 21 modules wide, gives a side of 168 pixels, rows of 504 bytes
    // and 84672 pixel bytes.
    const uint32_t rowBytes = uint32_t(side) * 3;  // 24n: a multiple of 4, no filler
    const uint32_t pixelBytes = rowBytes * uint32_t(side);

    std::vector<uint8_t> bmp;
    bmp.reserve(kHeadersSize + pixelBytes);
    bmp.push_back('B');
    bmp.push_back('M');
    plat::AppendLe32(bmp, kHeadersSize + pixelBytes);
    plat::AppendLe32(bmp, 0);  // reserved
    plat::AppendLe32(bmp, kHeadersSize);
    plat::AppendLe32(bmp, 40);
    plat::AppendLe32(bmp, uint32_t(side));
    plat::AppendLe32(bmp, uint32_t(-side));  // negative height: rows run top-down
    plat::AppendLe16(bmp, 1);                // planes
    plat::AppendLe16(bmp, 24);
    for (int i = 0; i < 6; ++i) plat::AppendLe32(bmp, 0);  // no compression, the rest 0
    // The 54 header bytes are already written, so resize adds only the pixels, each byte 255 for
    // white.
    bmp.resize(kHeadersSize + pixelBytes, 255);

    uint8_t* pixels = bmp.data() + kHeadersSize;
    for (int row = 0; row < n; ++row)
        for (int col = 0; col < n; ++col) {
            // The lowest bit of a module's byte tells dark from light; the library uses the other
            // bits for the module's role.
            if (!(code->data[size_t(row) * n + col] & 1)) continue;
            for (int y = 0; y < kModulePixels; ++y) {
                // The module at row 2, column 3 begins in pixel row 16, 72 bytes into it.
                uint8_t* p = pixels + size_t(row * kModulePixels + y) * rowBytes +
                             size_t(col) * kModulePixels * 3;
                std::memset(p, 0, kModulePixels * 3);
            }
        }
    return bmp;
}

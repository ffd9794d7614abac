// The phone QR code as a picture: the text the server sends, encoded by libqrencode (8-bit
// mode, level L, the smallest version that holds it) and laid out as a 24-bit BMP file in
// memory, eight pixels per module, rows top-down, no quiet zone.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What notification 211920 gives the QR panel: a signed "show" word, then a NUL-terminated text
// of at most 256 bytes from byte 4.
struct QrCodeRecord {
    static constexpr size_t kTextOffset = 4;
    static constexpr size_t kTextMax = 256;
    int32_t show = 0;
    std::string text;
};

// False when the record is shorter than its show word. The text stops at its NUL, at 256 bytes
// and at the record's end, whichever comes first.
bool ReadQrCodeRecord(const uint8_t* data, size_t length, QrCodeRecord* out);

// The BMP file of the code for `text`; empty when the encoder fails (an empty or too long text).
std::vector<uint8_t> MakeQrBmp(const std::string& text);

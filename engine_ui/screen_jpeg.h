// Saves a picture of the whole desktop as a JPEG file. SaveScreenJpeg captures the screen
// (through plat::CaptureDesktop) and turns it into 24-bit RGB; WriteJpegFile compresses such a
// buffer. Both answer 1 when the file was written and 0 when nothing was, so the caller can say
// whether a screenshot exists; a failed write leaves no partial file behind.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/display.h"

// The capture's rows as R, G, B bytes, in the capture's (bottom-up) order, each row exactly
// width * 3 bytes. Only 32 bits (B, G, R, x) and 16 bits (5-5-5) convert; false otherwise.
bool DesktopToRgb(const plat::DesktopCapture& capture, std::vector<uint8_t>* rgb);

// A 5-bit colour field as 8 bits: 0 -> 0, 1 -> 16, v -> 8v + 8, 31 -> 255.
uint8_t Expand5To8(int v);

// Writes the desktop to `path` (GBK) at JPEG quality 0-100. Nothing is written for screen
// depths other than 32 and 16 bits.
int SaveScreenJpeg(const char* path, int quality);

// One baseline JPEG of the RGB buffer, whose rows come bottom row first: the file is upright.
// A file that cannot be created shows "JpegFile :\nCan't open <path>\n" in a message box.
int WriteJpegFile(const char* path, const uint8_t* pixels, int width, int height, int quality);

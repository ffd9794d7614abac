// Decoding picture resources into PictureRecords: the extension of the resource picks the
// reader (our own .pps format, or the picture decoders of the platform), and the decoded picture
// is laid out as the engine draws it: frames stacked, paletted or 32-bit pixels, the transparent
// index or colour as the key, per-pixel alpha, and the frame delays in milliseconds.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/picture_record.h"

// The decoder's format code for an extension hash (ExtensionHash of ".png" and so on); 0 for an
// extension no decoder reads, -1 for ".pps".
int PictureFormatOf(uint32_t extensionHash);

// Fills `out` (passed zeroed) from the bytes of a picture file; 1 on success, else 0 with `out`
// left zeroed. A .pps picture that carries a 32-byte block instead of a palette is refused.
int DecodePicture(const uint8_t* data, size_t length, uint32_t extensionHash, PictureRecord* out);

// Picture resources into records: format by extension, then the layout the blitters expect.
#include "engine/picture_decoder.h"

#include <cstring>

#include "engine/pps_codec.h"
#include "engine/resource_key.h"
#include "platform/image.h"

// Turns the bytes of a picture resource into a PictureRecord. PictureFormatOf maps the extension
// hash to a platform format, to -1 for .pps or to 0 for an unknown extension, and DecodePicture
// branches on that result. A .pps block is decoded straight into the caller's record; the other
// known formats go through plat::DecodeImage and are repacked frame by frame into a local record,
// which is handed over only when complete.
int PictureFormatOf(uint32_t extensionHash) {
    static const struct {
        const char* extension;
        int format;
    } kFormats[] = {
        {".gif", plat::IMAGE_FORMAT_GIF},
        {".bmp", plat::IMAGE_FORMAT_BMP},
        {".png", plat::IMAGE_FORMAT_PNG},
        {".jpg", plat::IMAGE_FORMAT_JPG},
        {".jpeg", plat::IMAGE_FORMAT_JPG},
        {".ico", plat::IMAGE_FORMAT_ICO},
        {".tif", plat::IMAGE_FORMAT_TIF},
        {".tga", plat::IMAGE_FORMAT_TGA},
        {".mng", plat::IMAGE_FORMAT_MNG},
        {".pcx", plat::IMAGE_FORMAT_PCX},
        {".wbmp", plat::IMAGE_FORMAT_WBMP},
        {".wmf", plat::IMAGE_FORMAT_WMF},
        {".pps", -1},
    };
    for (const auto& f : kFormats)
        if (ExtensionHash(f.extension) == extensionHash) return f.format;
    return 0;
}

int DecodePicture(const uint8_t* data, size_t length, uint32_t extensionHash, PictureRecord* out) {
    if (!out || !data) return 0;
    const int format = PictureFormatOf(extensionHash);
    if (format == 0) return 0;
    if (format < 0) {
        if (!PpsDecode(data, length, out)) return 0;
        // PpsDecode has already filled the record by now, so a refused picture must give its
        // buffers back.
        if (out->flags & PICF_BLOCK32) {
            FreePictureRecord(out);
            return 0;
        }
        return 1;
    }
    plat::Image img;
    if (!plat::DecodeImage(data, length, format, &img)) return 0;
    // The record stores both sides in 16 bits, where 65536 would become 0.
    if (img.width > 0xFFFF || img.height > 0xFFFF) return 0;

    PictureRecord r;
    const bool transparent = img.IsTransparent();
    if (transparent) r.flags |= PICF_COLORKEY;
    if (img.hasAlpha) r.flags |= PICF_ALPHA;
    r.width = uint16_t(img.width);
    r.height = uint16_t(img.height);
    // An icon keeps just its first frame, so it gets no delays.
    const size_t frames = format == plat::IMAGE_FORMAT_ICO ? 1 : img.frames.size();
    if (frames > 0xFFFF) return 0;
    r.frameCount = uint16_t(frames);
    if (frames > 1) r.flags |= PICF_DELAYS;
    // Pixels per frame. A 10 x 4 paletted picture with alpha and 3 frames has n = 40 and bpp = 2,
    // so it takes 240 bytes and frame 2 starts at byte 160.
    const size_t n = size_t(img.width) * img.height;
    size_t bpp = 4;
    if (img.paletted) {
        r.flags |= PICF_PALETTE;
        bpp = img.hasAlpha ? 2 : 1;
        r.paletteCount = uint16_t(img.PaletteCount());
        r.palette = NewPictureBytes(img.palette.size());
        std::memcpy(r.palette, img.palette.data(), img.palette.size());
        r.colorKey = transparent ? uint32_t(img.transIndex) : kNoPaletteKey;
    } else if (transparent) {
        r.colorKey = img.transColor;
    }
    r.byteSize = uint32_t(n * bpp * frames);
    r.pixels = NewPictureBytes(r.byteSize);
    if (frames > 1) r.delays = NewPictureDelays(frames);

    // Gathered over all frames: one keyed pixel anywhere keeps PICF_COLORKEY.
    bool anyTransparent = false;
    for (size_t f = 0; f < frames; ++f) {
        const plat::ImageFrame& fr = img.frames[f];
        // A delay of 7 becomes 70, while 0 becomes 40 instead of staying 0.
        if (r.delays) r.delays[f] = fr.delay ? fr.delay * 10 : 40;
        uint8_t* dst = r.pixels + f * n * bpp;
        for (size_t i = 0; i < n; ++i) {
            if (img.paletted) {
                const uint8_t index = fr.pixels[i];
                dst[i * bpp] = index;
                if (img.hasAlpha) {
                    dst[i * bpp + 1] = fr.alpha[i];
                } else if (index == img.transIndex) {
                    anyTransparent = true;
                }
                continue;
            }
            const uint8_t* p = &fr.pixels[i * 4];
            uint8_t* d = dst + i * 4;
            d[0] = p[0];
            d[1] = p[1];
            d[2] = p[2];
            if (img.hasAlpha) {
                d[3] = p[3];
            } else if (transparent && (uint32_t(p[2]) | uint32_t(p[1]) << 8 |
                                       uint32_t(p[0]) << 16) == img.transColor) {
                // The key is compared with p[0] as its high byte, so bytes 0x10, 0x20, 0x30 match
                // a transColor of 0x102030. The colour bytes stay and only the alpha drops to 0.
                d[3] = 0;
                anyTransparent = true;
            } else {
                d[3] = 255;
            }
        }
    }
    // A key that no pixel uses is no transparency at all.
    if (!img.hasAlpha && !anyTransparent) r.flags &= ~uint32_t(PICF_COLORKEY);
    r.framesPerRow = 1;
    *out = r;
    return 1;
}

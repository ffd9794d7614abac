// Picture decoding: picks the reader for a format code and keeps failed results empty.
#include "platform/image.h"

#include "platform/image_readers.h"

namespace plat {

bool DecodeImage(const uint8_t* data, size_t length, int format, Image* out) {
    using namespace image_detail;
    if (!out) return false;
    *out = Image{};
    if (!data || length == 0) return false;
    bool ok = false;
    switch (format) {
        case IMAGE_FORMAT_PNG:
            ok = DecodePng(data, length, out);
            break;
        case IMAGE_FORMAT_JPG:
            ok = DecodeJpeg(data, length, out);
            break;
        case IMAGE_FORMAT_GIF:
            ok = DecodeGif(data, length, out);
            break;
        case IMAGE_FORMAT_TIF:
            ok = DecodeTiff(data, length, out);
            break;
        case IMAGE_FORMAT_BMP:
            ok = DecodeBmp(data, length, out);
            break;
        case IMAGE_FORMAT_ICO:
            ok = DecodeIco(data, length, out);
            break;
        case IMAGE_FORMAT_TGA:
            ok = DecodeTga(data, length, out);
            break;
        case IMAGE_FORMAT_PCX:
            ok = DecodePcx(data, length, out);
            break;
        case IMAGE_FORMAT_WBMP:
            ok = DecodeWbmp(data, length, out);
            break;
        default:
            ok = false;
            break;  // MNG, WMF and unknown codes
    }
    // Whatever a reader produced, a picture leaves here whole or not at all.
    const size_t n = size_t(out->width) * size_t(out->height);
    if (ok) ok = !out->frames.empty() && SizeAllowed(out->width, out->height, out->frames.size());
    if (ok && out->paletted) ok = out->PaletteCount() >= 1 && out->PaletteCount() <= 256;
    for (size_t f = 0; ok && f < out->frames.size(); ++f) {
        ImageFrame& fr = out->frames[f];
        ok = fr.pixels.size() == n * (out->paletted ? 1 : 4) &&
             (!out->paletted || !out->hasAlpha || fr.alpha.size() == n);
        if (ok && out->paletted) {
            // Files may use indices past their palette; they show the first colour rather than
            // send a reader of the palette past its end.
            const int count = out->PaletteCount();
            for (uint8_t& index : fr.pixels)
                if (index >= count) index = 0;
        }
    }
    if (!ok) *out = Image{};
    return ok;
}

}  // namespace plat

// TIFF through libtiff, first page only, as 32-bit pixels (straight alpha when the file has extra
// alpha samples). The library's messages are silenced: a bad file is simply refused.
#include <tiffio.h>

#include <algorithm>
#include <memory>

#include "platform/image_readers.h"

namespace plat::image_detail {

namespace {

tsize_t Read(thandle_t h, tdata_t out, tsize_t n) {
    auto* in = static_cast<MemoryInput*>(h);
    return n <= 0 ? 0 : tsize_t(in->Take(out, size_t(n)));
}
tsize_t Write(thandle_t, tdata_t, tsize_t) {
    return 0;
}
toff_t Seek(thandle_t h, toff_t off, int whence) {
    auto* in = static_cast<MemoryInput*>(h);
    const uint64_t base = whence == SEEK_CUR ? in->pos : whence == SEEK_END ? in->length : 0;
    const uint64_t to = base + off;
    if (to > in->length) return toff_t(-1);
    in->pos = to;
    return to;
}
int Close(thandle_t) {
    return 0;
}
toff_t Size(thandle_t h) {
    return static_cast<MemoryInput*>(h)->length;
}
int Map(thandle_t, tdata_t*, toff_t*) {
    return 0;
}
void Unmap(thandle_t, tdata_t, toff_t) {}

struct TiffCloser {
    void operator()(TIFF* t) const { TIFFClose(t); }
};

// The photometric interpretation the first directory of a classic TIFF stores, before the
// library corrects it; -1 when it cannot be read.
int StoredPhotometric(const uint8_t* data, size_t length) {
    const bool little = data[0] == 'I';
    auto word = [&](size_t at, int bytes, uint32_t& v) {
        if (at > length || size_t(bytes) > length - at) return false;
        v = 0;
        for (int i = 0; i < bytes; ++i)
            v |= uint32_t(data[at + (little ? i : bytes - 1 - i)]) << (8 * i);
        return true;
    };
    uint32_t magic, ifd, count;
    if (!word(2, 2, magic) || magic != 42 || !word(4, 4, ifd) || !word(ifd, 2, count)) return -1;
    for (uint32_t i = 0; i < count; ++i) {
        const size_t entry = size_t(ifd) + 2 + 12 * size_t(i);
        uint32_t tag, type, value;
        if (!word(entry, 2, tag) || !word(entry + 2, 2, type)) return -1;
        if (tag != TIFFTAG_PHOTOMETRIC) continue;
        if (type != TIFF_SHORT || !word(entry + 8, 2, value)) return -1;
        return int(value);
    }
    return -1;
}

// Unassociated alpha read as it is stored, for the common layout (8-bit RGBA in strips, samples
// side by side, top-left origin): the library's RGBA interface would premultiply it, and dividing
// it out again loses the colour of faint pixels. False for any other layout.
bool ReadStraightRgba(TIFF* tif, uint32_t w, uint32_t h, std::vector<uint8_t>& pixels) {
    uint16_t bits = 0, samples = 0, planar = 0, photometric = 0, orientation = ORIENTATION_TOPLEFT;
    if (TIFFIsTiled(tif) || !TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &bits) || bits != 8 ||
        !TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &samples) || samples != 4 ||
        !TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric) || photometric != PHOTOMETRIC_RGB)
        return false;
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &orientation);
    if (planar != PLANARCONFIG_CONTIG || orientation != ORIENTATION_TOPLEFT) return false;
    if (TIFFScanlineSize(tif) != tmsize_t(w) * 4) return false;
    std::vector<uint8_t> line(size_t(w) * 4);
    pixels.resize(size_t(w) * h * 4);
    for (uint32_t y = 0; y < h; ++y) {
        if (TIFFReadScanline(tif, line.data(), y, 0) < 0) return false;
        for (uint32_t x = 0; x < w; ++x) {
            const uint8_t* p = &line[size_t(x) * 4];
            PutBgra(&pixels[(size_t(y) * w + x) * 4], p[0], p[1], p[2], p[3]);
        }
    }
    return true;
}

}  // namespace

bool DecodeTiff(const uint8_t* data, size_t length, Image* out) {
    static const bool silenced = [] {
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
        return true;
    }();
    (void)silenced;
    if (length < 8 || !((data[0] == 'I' && data[1] == 'I') || (data[0] == 'M' && data[1] == 'M')))
        return false;
    MemoryInput in{data, length, 0};
    std::unique_ptr<TIFF, TiffCloser> tif(
        TIFFClientOpen("memory", "rm", &in, Read, Write, Seek, Close, Size, Map, Unmap));
    if (!tif) return false;
    uint32_t w = 0, h = 0;
    if (!TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &w) ||
        !TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &h) || !SizeAllowed(w, h))
        return false;
    uint16_t extraCount = 0;
    uint16_t* extraTypes = nullptr;
    if (TIFFGetField(tif.get(), TIFFTAG_EXTRASAMPLES, &extraCount, &extraTypes) && extraCount > 0)
        out->hasAlpha =
            extraTypes[0] == EXTRASAMPLE_ASSOCALPHA || extraTypes[0] == EXTRASAMPLE_UNASSALPHA;
    // A colour map the file cuts short is dropped by the library, which then takes the picture
    // for gray: a palette picture (as the file says) must still have its map.
    uint16_t photometric = 0;
    uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
    if (StoredPhotometric(data, length) == PHOTOMETRIC_PALETTE &&
        (!TIFFGetField(tif.get(), TIFFTAG_PHOTOMETRIC, &photometric) ||
         photometric != PHOTOMETRIC_PALETTE ||
         !TIFFGetField(tif.get(), TIFFTAG_COLORMAP, &red, &green, &blue) || !red))
        return false;
    out->width = int(w);
    out->height = int(h);
    ImageFrame frame;
    if (out->hasAlpha && extraTypes[0] == EXTRASAMPLE_UNASSALPHA &&
        ReadStraightRgba(tif.get(), w, h, frame.pixels)) {
        out->frames.push_back(std::move(frame));
        return true;
    }
    std::vector<uint32_t> raster(size_t(w) * h);
    if (!TIFFReadRGBAImageOriented(tif.get(), w, h, raster.data(), ORIENTATION_TOPLEFT, 1))
        return false;
    frame.pixels.resize(raster.size() * 4);
    for (size_t i = 0; i < raster.size(); ++i) {
        const uint32_t v = raster[i];  // red in the low byte, alpha in the high one
        const uint32_t a = out->hasAlpha ? TIFFGetA(v) : 255;
        // The library's RGBA pixels are premultiplied; every other reader gives straight alpha.
        auto straight = [a](uint32_t c) {
            if (a == 255) return uint8_t(c);
            return a ? uint8_t(std::min<uint32_t>(255, (c * 255 + a / 2) / a)) : uint8_t(0);
        };
        PutBgra(&frame.pixels[i * 4], straight(TIFFGetR(v)), straight(TIFFGetG(v)),
                straight(TIFFGetB(v)), uint8_t(a));
    }
    out->frames.push_back(std::move(frame));
    return true;
}

}  // namespace plat::image_detail

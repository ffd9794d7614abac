// TIFF through libtiff, first page only, as 32-bit pixels (alpha when the file has extra alpha
// samples). The library's messages are silenced: a bad file is simply refused.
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
    std::vector<uint32_t> raster(size_t(w) * h);
    if (!TIFFReadRGBAImageOriented(tif.get(), w, h, raster.data(), ORIENTATION_TOPLEFT, 1))
        return false;
    out->width = int(w);
    out->height = int(h);
    ImageFrame frame;
    frame.pixels.resize(raster.size() * 4);
    for (size_t i = 0; i < raster.size(); ++i) {
        const uint32_t v = raster[i];  // red in the low byte, alpha in the high one
        PutBgra(&frame.pixels[i * 4], uint8_t(TIFFGetR(v)), uint8_t(TIFFGetG(v)),
                uint8_t(TIFFGetB(v)), out->hasAlpha ? uint8_t(TIFFGetA(v)) : 255);
    }
    out->frames.push_back(std::move(frame));
    return true;
}

}  // namespace plat::image_detail

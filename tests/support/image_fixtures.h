// Picture files written with the libraries themselves, for the tests of the readers, the
// picture decoder and the pack builder.
#pragma once
#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace image_fixtures {

using Bytes = std::vector<uint8_t>;

inline int GifWrite(GifFileType* gif, const GifByteType* data, int n) {
    auto* out = static_cast<Bytes*>(gif->UserData);
    out->insert(out->end(), data, data + n);
    return n;
}

// A 4x2 GIF of three frames with delays 0, 5 and 10; frame k paints column k with colour k + 1
// and leaves the rest transparent (index 0), disposal "leave in place".
inline Bytes ThreeFrameGif() {
    Bytes out;
    int err = 0;
    GifFileType* gif = EGifOpen(&out, GifWrite, &err);
    GifColorType colours[4] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    ColorMapObject* map = GifMakeMapObject(4, colours);
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, 4, 2, 2, 0, map);
    const int delays[3] = {0, 5, 10};
    for (int k = 0; k < 3; ++k) {
        GraphicsControlBlock gcb{DISPOSE_DO_NOT, false, delays[k], 0};
        GifByteType ext[4];
        EGifGCBToExtension(&gcb, ext);
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext);
        EGifPutImageDesc(gif, 0, 0, 4, 2, false, nullptr);
        for (int y = 0; y < 2; ++y) {
            GifPixelType line[4] = {0, 0, 0, 0};
            line[k] = GifPixelType(k + 1);
            EGifPutLine(gif, line, 4);
        }
    }
    EGifCloseFile(gif, &err);
    GifFreeMapObject(map);
    return out;
}

inline void PngWrite(png_structp png, png_bytep data, png_size_t n) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}
inline void PngFlush(png_structp) {}

// A PNG of the colour type with the given rows (already in the file's byte layout); trns gives
// a palette's alpha, transColor the transparent colour of an RGB picture; depth the bits per
// sample (16-bit rows hold each sample high byte first).
inline Bytes WritePng(int w, int h, int colorType, const std::vector<Bytes>& rows,
                      const std::vector<png_color>& palette = {}, const Bytes& trns = {},
                      const png_color_16* transColor = nullptr, int depth = 8) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, PngWrite, PngFlush);
    png_set_IHDR(png, info, w, h, depth, colorType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), int(palette.size()));
    if (!trns.empty()) png_set_tRNS(png, info, trns.data(), int(trns.size()), nullptr);
    if (transColor) png_set_tRNS(png, info, nullptr, 0, const_cast<png_color_16*>(transColor));
    png_write_info(png, info);
    for (const Bytes& r : rows) png_write_row(png, r.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

inline Bytes WriteJpeg(int w, int h, const Bytes& rgb) {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &mem, &size);
    c.image_width = w;
    c.image_height = h;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 95, TRUE);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(&rgb[size_t(c.next_scanline) * w * 3]);
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    Bytes out(mem, mem + size);
    jpeg_destroy_compress(&c);
    free(mem);
    return out;
}

inline Bytes WriteTiff(int w, int h, const Bytes& rgba) {
    char name[] = "/tmp/qsjp_tiff_XXXXXX";
    const int fd = mkstemp(name);
    close(fd);
    TIFF* t = TIFFOpen(name, "w");
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 4);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    uint16_t extra[1] = {EXTRASAMPLE_UNASSALPHA};
    TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, extra);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, h);
    for (int y = 0; y < h; ++y)
        TIFFWriteScanline(t, const_cast<uint8_t*>(&rgba[size_t(y) * w * 4]), y, 0);
    TIFFClose(t);
    Bytes out;
    FILE* f = fopen(name, "rb");
    int c;
    while ((c = fgetc(f)) != EOF) out.push_back(uint8_t(c));
    fclose(f);
    unlink(name);
    return out;
}

}  // namespace image_fixtures

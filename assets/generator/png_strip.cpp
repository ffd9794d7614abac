// PNG output through libpng with every choice fixed.
#include "assets/generator/png_strip.h"

#include <png.h>

#include <cstdio>
#include <vector>

#include "assets/generator/raster.h"

namespace {

// libpng reports errors by longjmp: nothing here lives across the jump but its arguments.
bool WriteRows(png_structp png, png_infop info, FILE* f, const Raster& strip,
               const std::vector<uint8_t>& rgba) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, f);
    png_set_compression_level(png, 3);  // the packer re-encodes it anyway
    png_set_IHDR(png, info, strip.Width(), strip.Height(), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < strip.Height(); ++y)
        png_write_row(png, rgba.data() + size_t(y) * strip.Width() * 4);
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

bool WritePngStrip(const std::string& path, const Raster& strip) {
    if (strip.Width() < 1 || strip.Height() < 1) return false;
    const std::vector<uint8_t> rgba = strip.ToRgba8();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    const bool ok = info && WriteRows(png, info, f, strip, rgba);
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    return std::fclose(f) == 0 && ok;
}

// PNG through libpng: paletted pictures keep their palette (a single fully transparent entry
// becomes the transparent index, other partial transparency an alpha plane); the rest become
// 32-bit pixels, with a transparent colour from tRNS or an alpha channel.
#include <png.h>

#include <csetjmp>

#include "platform/image_readers.h"

namespace plat::image_detail {

namespace {

constexpr png_alloc_size_t kPngChunkMax = 8u << 20;

void ReadFromMemory(png_structp png, png_bytep out, png_size_t n) {
    auto* in = static_cast<MemoryInput*>(png_get_io_ptr(png));
    if (in->Take(out, n) != n) png_error(png, "truncated");
}

void OnError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void OnWarning(png_structp, png_const_charp) {}

// Everything that owns memory lives here, outside the function that calls setjmp, so that a
// longjmp out of libpng skips no destructor.
struct PngState {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::vector<png_bytep> rows;
    std::vector<uint8_t> entryAlpha = std::vector<uint8_t>(256, 255);
    ImageFrame frame;
    ~PngState() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

bool ReadPng(PngState& s, MemoryInput& in, Image* out) {
    if (setjmp(png_jmpbuf(s.png))) return false;
    png_set_read_fn(s.png, &in, ReadFromMemory);
    png_set_user_limits(s.png, kImageMaxSide, kImageMaxSide);
    // libpng reserves an ancillary chunk's declared length before reading it: without a cap, a
    // 100-byte file announcing a 2 GB chunk takes 2 GB.
    png_set_chunk_malloc_max(s.png, kPngChunkMax);
    png_set_chunk_cache_max(s.png, 256);
    // Chunks the picture does not need are skipped unread rather than buffered whole.
    static const png_byte kSkipped[] = "sPLT\0iCCP\0zTXt\0iTXt\0tEXt\0eXIf\0";
    png_set_keep_unknown_chunks(s.png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    png_set_keep_unknown_chunks(s.png, PNG_HANDLE_CHUNK_NEVER, kSkipped, 6);
    png_read_info(s.png, s.info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colorType = 0;
    png_get_IHDR(s.png, s.info, &width, &height, &depth, &colorType, nullptr, nullptr, nullptr);
    if (!SizeAllowed(width, height)) return false;
    out->width = int(width);
    out->height = int(height);

    png_bytep transAlpha = nullptr;
    int transCount = 0;
    png_color_16p transValue = nullptr;
    const bool hasTrns =
        png_get_tRNS(s.png, s.info, &transAlpha, &transCount, &transValue) & PNG_INFO_tRNS;

    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        png_colorp pal = nullptr;
        int count = 0;
        if (!png_get_PLTE(s.png, s.info, &pal, &count) || count < 1 || count > 256) return false;
        out->paletted = true;
        for (int i = 0; i < count; ++i) {
            out->palette.push_back(pal[i].red);
            out->palette.push_back(pal[i].green);
            out->palette.push_back(pal[i].blue);
        }
        std::vector<uint8_t>& entryAlpha = s.entryAlpha;
        for (int i = 0; hasTrns && transAlpha && i < transCount && i < 256; ++i)
            entryAlpha[i] = transAlpha[i];
        int clear = -1, partial = 0;
        for (int i = 0; i < count; ++i) {
            if (entryAlpha[i] == 0 && clear < 0) {
                clear = i;
            } else if (entryAlpha[i] != 255) {
                ++partial;
            }
        }
        if (partial == 0) {
            out->transIndex = clear;
        } else {
            out->hasAlpha = true;
        }
        png_set_packing(s.png);
        png_set_interlace_handling(s.png);
        png_read_update_info(s.png, s.info);
        if (png_get_rowbytes(s.png, s.info) != width) return false;
        ImageFrame& frame = s.frame;
        frame.pixels.resize(size_t(width) * height);
        s.rows.resize(height);
        for (png_uint_32 y = 0; y < height; ++y) s.rows[y] = &frame.pixels[size_t(y) * width];
        png_read_image(s.png, s.rows.data());
        if (out->hasAlpha) {
            frame.alpha.resize(frame.pixels.size());
            for (size_t i = 0; i < frame.pixels.size(); ++i)
                frame.alpha[i] = entryAlpha[frame.pixels[i]];
        }
        out->frames.push_back(std::move(frame));
        return true;
    }

    // A transparent colour stays a colour key; it is not turned into alpha here, except at 16
    // bits, where the key must match all 16 bits of a sample: the library compares it before
    // the samples are scaled down and gives the match as alpha.
    const bool keyed = hasTrns && transValue && !(colorType & PNG_COLOR_MASK_ALPHA);
    if (keyed && depth == 16) {
        png_set_tRNS_to_alpha(s.png);
    } else if (keyed) {
        uint32_t r, g, b;
        if (colorType == PNG_COLOR_TYPE_GRAY) {
            // Gray below 8 bits is scaled up to 8 bits by the expansion below.
            uint32_t v = transValue->gray;
            if (depth < 8) v = v * 255 / ((1u << depth) - 1);
            r = g = b = v & 0xFF;
        } else {
            r = transValue->red & 0xFF;
            g = transValue->green & 0xFF;
            b = transValue->blue & 0xFF;
        }
        out->hasTransColor = true;
        out->transColor = r | g << 8 | b << 16;
    }
    out->hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || (keyed && depth == 16);
    png_set_expand_gray_1_2_4_to_8(s.png);
    png_set_scale_16(s.png);  // rounded to 8 bits, not cut
    if (!(colorType & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(s.png);
    png_set_bgr(s.png);
    if (!out->hasAlpha) png_set_filler(s.png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(s.png);
    png_read_update_info(s.png, s.info);
    if (png_get_rowbytes(s.png, s.info) != size_t(width) * 4) return false;
    ImageFrame& frame = s.frame;
    frame.pixels.resize(size_t(width) * height * 4);
    s.rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) s.rows[y] = &frame.pixels[size_t(y) * width * 4];
    png_read_image(s.png, s.rows.data());
    out->frames.push_back(std::move(frame));
    return true;
}

}  // namespace

bool DecodePng(const uint8_t* data, size_t length, Image* out) {
    if (length < 8 || png_sig_cmp(data, 0, 8) != 0) return false;
    PngState s;
    s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    if (!s.png) return false;
    s.info = png_create_info_struct(s.png);
    if (!s.info) return false;
    MemoryInput in{data, length, 0};
    return ReadPng(s, in, out);
}

}  // namespace plat::image_detail

// JPEG through libjpeg(-turbo) into opaque 32-bit pixels; gray and CMYK pictures are converted.
#include <csetjmp>
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

#include "platform/image_readers.h"

namespace plat::image_detail {

namespace {

struct ErrorJump {
    jpeg_error_mgr base;
    jmp_buf jump;
};

void OnError(j_common_ptr cinfo) {
    longjmp(reinterpret_cast<ErrorJump*>(cinfo->err)->jump, 1);
}
void OnMessage(j_common_ptr) {}
// Warnings about stray bytes are common in real files and harmless; running out of data is not:
// the library would pad the picture with gray, and a cut file must not pass as a picture.
void OnEmit(j_common_ptr cinfo, int level) {
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) OnError(cinfo);
}

// Owns what must be released after a longjmp out of the library.
struct JpegState {
    jpeg_decompress_struct cinfo{};
    ErrorJump err{};
    bool created = false;
    std::vector<uint8_t> row;
    ImageFrame frame;
    ~JpegState() {
        if (created) jpeg_destroy_decompress(&cinfo);
    }
};

bool ReadJpeg(JpegState& s, const uint8_t* data, size_t length, Image* out) {
    if (setjmp(s.err.jump)) return false;
    jpeg_create_decompress(&s.cinfo);
    s.created = true;
    jpeg_mem_src(&s.cinfo, data, static_cast<unsigned long>(length));
    if (jpeg_read_header(&s.cinfo, TRUE) != JPEG_HEADER_OK) return false;
    if (!SizeAllowed(s.cinfo.image_width, s.cinfo.image_height)) return false;
    const bool cmyk = s.cinfo.jpeg_color_space == JCS_CMYK || s.cinfo.jpeg_color_space == JCS_YCCK;
    s.cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(&s.cinfo);
    const int width = int(s.cinfo.output_width), height = int(s.cinfo.output_height);
    const int comps = s.cinfo.output_components;
    if (!SizeAllowed(width, height) || comps != (cmyk ? 4 : 3)) return false;
    out->width = width;
    out->height = height;
    s.row.resize(size_t(width) * comps);
    s.frame.pixels.resize(size_t(width) * height * 4);
    // Files written by Adobe tools store CMYK inverted, which is what nearly every CMYK JPEG is.
    const bool inverted = s.cinfo.saw_Adobe_marker;
    while (s.cinfo.output_scanline < s.cinfo.output_height) {
        const int y = int(s.cinfo.output_scanline);
        JSAMPROW rows[1] = {s.row.data()};
        if (jpeg_read_scanlines(&s.cinfo, rows, 1) != 1) return false;
        uint8_t* dst = &s.frame.pixels[size_t(y) * width * 4];
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = &s.row[size_t(x) * comps];
            if (cmyk) {
                int c = p[0], m = p[1], yy = p[2], k = p[3];
                if (!inverted) {
                    c = 255 - c;
                    m = 255 - m;
                    yy = 255 - yy;
                    k = 255 - k;
                }
                PutBgra(dst + 4 * x, uint8_t(c * k / 255), uint8_t(m * k / 255),
                        uint8_t(yy * k / 255), 255);
            } else {
                PutBgra(dst + 4 * x, p[0], p[1], p[2], 255);
            }
        }
    }
    jpeg_finish_decompress(&s.cinfo);
    out->frames.push_back(std::move(s.frame));
    return true;
}

}  // namespace

bool DecodeJpeg(const uint8_t* data, size_t length, Image* out) {
    if (length < 3 || data[0] != 0xFF || data[1] != 0xD8) return false;
    JpegState s;
    s.cinfo.err = jpeg_std_error(&s.err.base);
    s.err.base.error_exit = OnError;
    s.err.base.output_message = OnMessage;
    s.err.base.emit_message = OnEmit;
    return ReadJpeg(s, data, length, out);
}

}  // namespace plat::image_detail

// Desktop screenshots through libjpeg. libjpeg's standard error manager ends the process on any
// error; ours jumps back to WriteJpegFile, which cleans up and answers 0 instead.
#include "engine_ui/screen_jpeg.h"

#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <string>

#include "platform/fs.h"
#include "platform/message_box.h"

namespace {

// `standard` has to stay the first member: libjpeg knows only the jpeg_error_mgr behind info->err,
// and ReturnToCaller casts that address back to the whole struct to reach `back`.
struct JpegError {
    jpeg_error_mgr standard;
    std::jmp_buf back;
};

[[noreturn]] void ReturnToCaller(j_common_ptr info) {
    auto* error = reinterpret_cast<JpegError*>(info->err);
    std::longjmp(error->back, 1);
}

void ShowCannotOpen(const char* path) {
    const std::string text = std::string("JpegFile :\nCan't open ") + path + "\n";
    plat::MessageBox(0, text.c_str(), nullptr, plat::MB_OK);
}

// The compression itself, with no C++ object alive across the jump back.
bool Compress(jpeg_compress_struct* c, JpegError* error, FILE* file, const uint8_t* pixels,
              int width, int height, int quality) {
    // setjmp answers 0 on the direct call and 1 when ReturnToCaller jumps here. Nothing is
    // released at this point: WriteJpegFile destroys the compressor, closes the file and deletes
    // it.
    if (setjmp(error->back)) return false;
    jpeg_stdio_dest(c, file);
    c->image_width = JDIMENSION(width);
    c->image_height = JDIMENSION(height);
    c->input_components = 3;
    c->in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so that is set first; they also fill the quantization
    // tables, so jpeg_set_quality has to come after.
    jpeg_set_defaults(c);
    jpeg_set_quality(c, quality, TRUE);
    jpeg_start_compress(c, TRUE);
    const size_t rowBytes = size_t(width) * 3;
    // The rows live in libjpeg's image pool, so they go with the compressor even after a jump.
    // With a height of 3, buffer row 0 lands in rows[2].
    JSAMPARRAY rows = (*c->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(c), JPOOL_IMAGE,
                                              JDIMENSION(rowBytes), JDIMENSION(height));
    // The buffer's rows come bottom row first.
    for (int j = 0; j < height; ++j)
        std::copy(pixels + size_t(j) * rowBytes, pixels + size_t(j + 1) * rowBytes,
                  rows[height - 1 - j]);
    jpeg_write_scanlines(c, rows, JDIMENSION(height));
    jpeg_finish_compress(c);
    return true;
}

}  // namespace

// The formula alone would give 8 for 0, and 256 for 31, which wraps to 0 in a byte; hence the
// fixed ends. Between them 15 gives 128 and 30 gives 248.
uint8_t Expand5To8(int v) {
    if (v <= 0) return 0;
    if (v == 1) return 16;
    if (v >= 31) return 255;
    return uint8_t(8 * v + 8);
}

bool DesktopToRgb(const plat::DesktopCapture& capture, std::vector<uint8_t>* rgb) {
    const int bits = capture.bitsPerPixel;
    if (bits != 32 && bits != 16) return false;
    const int w = capture.width, h = capture.height;
    // Rows may be longer than their pixels, never shorter, and all of them must be present. A
    // refusal leaves *rgb untouched.
    if (w < 0 || h < 0 || capture.rowBytes < w * (bits / 8) ||
        capture.bits.size() < size_t(capture.rowBytes) * size_t(h))
        return false;
    rgb->resize(size_t(w) * size_t(h) * 3);
    uint8_t* out = rgb->data();
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = capture.bits.data() + size_t(y) * size_t(capture.rowBytes);
        for (int x = 0; x < w; ++x, out += 3) {
            if (bits == 32) {
                const uint8_t* p = row + size_t(x) * 4;
                out[0] = p[2];
                out[1] = p[1];
                out[2] = p[0];
                continue;
            }
            // The low byte comes first and bit 15 is masked away: 0x7C00 becomes 255, 0, 0.
            const int v = row[x * 2] | row[x * 2 + 1] << 8;
            out[0] = Expand5To8((v >> 10) & 31);
            out[1] = Expand5To8((v >> 5) & 31);
            out[2] = Expand5To8(v & 31);
        }
    }
    return true;
}

int SaveScreenJpeg(const char* path, int quality) {
    plat::DesktopCapture capture;
    if (!plat::CaptureDesktop(&capture)) return 0;
    std::vector<uint8_t> rgb;
    if (!DesktopToRgb(capture, &rgb)) return 0;
    capture.bits = {};  // the screen is not held twice over while it compresses
    return WriteJpegFile(path, rgb.data(), capture.width, capture.height, quality);
}

int WriteJpegFile(const char* path, const uint8_t* pixels, int width, int height, int quality) {
    if (!pixels || !path) return 0;
    jpeg_compress_struct c;
    JpegError error;
    // jpeg_create_compress needs c.err already set, and jpeg_std_error fills in error_exit itself,
    // so ours is put in afterwards.
    c.err = jpeg_std_error(&error.standard);
    error.standard.error_exit = ReturnToCaller;
    jpeg_create_compress(&c);
    FILE* file = plat::OpenFile(path, "wb");
    if (!file) {
        jpeg_destroy_compress(&c);
        ShowCannotOpen(path);
        return 0;
    }
    const bool written = Compress(&c, &error, file, pixels, width, height, quality);
    jpeg_destroy_compress(&c);
    // fclose writes out what is still buffered, so a full disk may show only here. Closing comes
    // before DeleteFile because some systems refuse to delete an open file.
    const bool closed = std::fclose(file) == 0;
    if (written && closed) return 1;
    plat::DeleteFile(path);
    return 0;
}

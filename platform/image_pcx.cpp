// Our own PCX reader: 8-bit paletted (palette at the end), 24 and 32-bit in colour planes,
// 1-bit mono, and 16 colours in one 4-bit plane or four 1-bit planes.
#include "platform/image_readers.h"

namespace plat::image_detail {

bool DecodePcx(const uint8_t* data, size_t length, Image* out) {
    const Bytes b(data, length);
    uint8_t maker, encoding, bits, planes;
    uint16_t xmin, ymin, xmax, ymax, lineBytes;
    if (!b.U8(0, maker) || !b.U8(2, encoding) || !b.U8(3, bits) || !b.U16(4, xmin) ||
        !b.U16(6, ymin) || !b.U16(8, xmax) || !b.U16(10, ymax) || !b.U8(65, planes) ||
        !b.U16(66, lineBytes) || length < 128)
        return false;
    if (maker != 0x0A || encoding > 1 || xmax < xmin || ymax < ymin) return false;
    const int w = xmax - xmin + 1, h = ymax - ymin + 1;
    if (!SizeAllowed(w, h)) return false;
    const bool mono = bits == 1 && planes == 1, sixteen4 = bits == 4 && planes == 1,
               sixteenPlanes = bits == 1 && planes == 4, indexed = bits == 8 && planes == 1,
               rgb = bits == 8 && (planes == 3 || planes == 4);
    if (!mono && !sixteen4 && !sixteenPlanes && !indexed && !rgb) return false;
    // A line holds its pixels and a little padding; a larger claim is a damaged header that
    // would make us reserve far more than the picture.
    const size_t needed = (size_t(w) * bits + 7) / 8;
    if (lineBytes < needed || lineBytes > needed + 64) return false;

    // The scan lines, every plane of a line after the other; runs may cross lines.
    const size_t total = size_t(lineBytes) * planes * h;
    std::vector<uint8_t> lines(total);
    size_t pos = 128, filled = 0;
    while (filled < total) {
        uint8_t c;
        if (!b.U8(pos++, c)) return false;
        size_t count = 1;
        if (encoding == 1 && (c & 0xC0) == 0xC0) {
            count = c & 0x3F;
            if (!b.U8(pos++, c)) return false;
        }
        if (count > total - filled) count = total - filled;  // a last run may overshoot
        std::memset(&lines[filled], c, count);
        filled += count;
    }

    const size_t n = size_t(w) * h;
    ImageFrame frame;
    if (rgb) {
        frame.pixels.resize(n * 4);
        for (int y = 0; y < h; ++y) {
            const uint8_t* line = &lines[size_t(y) * lineBytes * planes];
            for (int x = 0; x < w; ++x)
                PutBgra(&frame.pixels[(size_t(y) * w + x) * 4], line[x], line[lineBytes + x],
                        line[2 * lineBytes + x], planes == 4 ? line[3 * lineBytes + x] : 255);
        }
        out->hasAlpha = planes == 4;
    } else {
        out->paletted = true;
        frame.pixels.resize(n);
        for (int y = 0; y < h; ++y) {
            const uint8_t* line = &lines[size_t(y) * lineBytes * planes];
            for (int x = 0; x < w; ++x) {
                uint8_t v;
                if (indexed) {
                    v = line[x];
                } else if (sixteen4) {
                    v = (x & 1) ? (line[x / 2] & 0x0F) : (line[x / 2] >> 4);
                } else {
                    v = 0;
                    for (int p = 0; p < planes; ++p)
                        v |= ((line[p * lineBytes + x / 8] >> (7 - x % 8)) & 1) << p;
                }
                frame.pixels[size_t(y) * w + x] = v;
            }
        }
        if (indexed) {
            // The 256 colours follow a 0x0C byte at the end of the file, after the scan lines;
            // a file cut anywhere into them is damaged.
            if (length < pos + 769 || data[length - 769] != 0x0C) return false;
            out->palette.assign(data + length - 768, data + length);
        } else if (mono) {
            out->palette = {0, 0, 0, 255, 255, 255};
        } else {
            out->palette.assign(data + 16, data + 16 + 48);  // the header's 16 colours
        }
    }
    out->width = w;
    out->height = h;
    out->frames.push_back(std::move(frame));
    return true;
}

}  // namespace plat::image_detail

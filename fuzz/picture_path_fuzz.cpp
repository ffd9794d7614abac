// The engine's picture path from a file's bytes to the screen: a picture decoded by the format
// the first byte picks, drawn into a small target at an angle, alpha and scale the next bytes
// give, read through a handle at a frame and points of the input, and round-tripped through .pps:
// the packed types give back what the raw type gives, and a picture decoded from a common image
// file comes back from .pps with the same pixels.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/blit.h"
#include "engine/picture_decoder.h"
#include "engine/picture_handle.h"
#include "engine/pps_codec.h"
#include "engine/resource_key.h"

namespace {

const char* const kExtensions[] = {".png", ".gif", ".bmp", ".pps",  ".tga",
                                   ".pcx", ".ico", ".tif", ".wbmp", ".jpg"};

bool SameRecord(const PictureRecord& a, const PictureRecord& b) {
    return a.width == b.width && a.height == b.height && a.frameCount == b.frameCount &&
           a.flags == b.flags && a.byteSize == b.byteSize &&
           std::memcmp(a.pixels, b.pixels, a.byteSize) == 0;
}

// Encodes with the type and decodes again into out; false when the reader refuses it.
bool ThroughPps(const PictureRecord& pic, uint8_t type, PictureRecord* out) {
    const std::vector<uint8_t> block = PpsEncode(&pic, nullptr, type);
    return PpsDecode(block.data(), block.size(), out) == pic.byteSize;
}

void Draw(const PictureRecord& pic, const uint8_t* knobs) {
    static const double kAngles[] = {0, 30, 90, 180, 270, 45.5, -10};
    std::vector<uint32_t> screen(64 * 48, 0xff102030u);
    const DrawTarget target{screen.data(), 64, 48, 4, kNoColorKey};
    DrawRecord record;
    record.angle = kAngles[knobs[0] % 7];
    record.centreX = int32_t(knobs[1] % 96) - 16;
    record.centreY = int32_t(knobs[2] % 80) - 16;
    const int scale = 1 + knobs[3] % 4;  // quarter steps from a quarter to the whole size
    record.width = pic.width * scale / 4;
    record.height = pic.height * scale / 4;
    const int frame = knobs[4] % pic.frameCount;
    const uint32_t matte = (knobs[5] & 1) ? kNoMatte : 0x80ff00ffu;
    DrawPicture(target, record, pic, 0, frame * pic.height, pic.width, pic.height, knobs[6] / 255.0,
                matte);
}

void ReadThroughHandle(PictureRecord& pic, const uint8_t* knobs) {
    PictureView view;
    view.record = &pic;
    view.width = pic.width;
    view.height = pic.height;
    PictureHandle handle;
    handle.SetView(&view);
    handle.SetFrame(int8_t(knobs[0]));
    const int x = int(int8_t(knobs[1])), y = int(int8_t(knobs[2]));
    volatile uint32_t sink = handle.GetPixelColor(x, y);
    sink = sink + uint32_t(handle.GetAlpha(x, y)) + uint32_t(handle.HitTest(x, y));
    sink = sink + uint32_t(handle.GetTotalDelay()) + uint32_t(handle.NextFrame());
    (void)sink;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 12) return 0;
    const char* extension = kExtensions[data[0] % 10];
    const uint8_t* knobs = data + 1;  // 11 bytes
    PictureRecord pic;
    if (!DecodePicture(data + 12, size - 12, ExtensionHash(extension), &pic)) return 0;
    const uint64_t pixels = uint64_t(pic.width) * pic.height * pic.frameCount;
    if (pixels == 0 || pixels > (1u << 18)) {
        FreePictureRecord(&pic);
        return 0;
    }
    Draw(pic, knobs);
    ReadThroughHandle(pic, knobs + 7);

    PictureRecord raw, packed;
    if (!ThroughPps(pic, PPS_RAW, &raw)) abort();
    if (!SameRecord(raw, pic)) abort();  // the raw type keeps every byte
    static const uint8_t kPacked[] = {PPS_RLE, PPS_RLE_ZALPHA, PPS_ZLIB, PPS_BEST};
    if (!ThroughPps(pic, kPacked[knobs[10] % 4], &packed)) abort();
    // A .pps source may carry alpha bytes that a packed type without an alpha plane does not
    // keep; a decoded image file carries only what its flags say, so it comes back whole.
    if (std::strcmp(extension, ".pps") != 0 && !SameRecord(packed, pic)) abort();
    PictureRecord again;
    if (!ThroughPps(packed, kPacked[knobs[10] % 4], &again) || !SameRecord(again, packed)) abort();
    FreePictureRecord(&again);
    FreePictureRecord(&packed);
    FreePictureRecord(&raw);
    FreePictureRecord(&pic);
    return 0;
}

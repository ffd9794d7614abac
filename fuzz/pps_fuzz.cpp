// Feeds arbitrary bytes to the .pps reader; what it accepts must survive a raw round trip.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/pps_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PictureRecord pic;
    const uint32_t total = PpsDecode(data, size, &pic);
    if (total) {
        if (pic.byteSize != total || !pic.pixels) abort();
        // Raw frames keep every byte, so encoding what was read and reading it again must give
        // the same pixels.
        const std::vector<uint8_t> again = PpsEncode(&pic, pic.palette, PPS_RAW);
        PictureRecord back;
        if (PpsDecode(again.data(), again.size(), &back) != total) abort();
        if (std::memcmp(back.pixels, pic.pixels, total) != 0) abort();
        FreePictureRecord(&back);
    }
    FreePictureRecord(&pic);
    return 0;
}

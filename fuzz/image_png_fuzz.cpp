// Arbitrary bytes through the png picture reader.
#include "fuzz/image_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return FuzzImage(data, size, plat::IMAGE_FORMAT_PNG);
}

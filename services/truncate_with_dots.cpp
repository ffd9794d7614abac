// The cut: whole characters while they stay below size - 4 bytes, then the byte at size - 4
// (with its trail byte when it starts a character) and the dots that fill up to size - 1.
#include "services/truncate_with_dots.h"

#include <cstring>
#include <vector>

namespace {

bool StartsPair(char c) {
    return static_cast<unsigned char>(c) > 0x80;
}

}  // namespace

void TruncateWithDots(const char* source, char* destination, int size) {
    if (!destination || size < 0) return;
    if (!source) source = "";
    const size_t len = std::strlen(source);
    if (len <= size_t(size)) {
        std::memcpy(destination, source, len + 1);
        return;
    }
    if (size < 5) {
        destination[0] = '\0';
        return;
    }
    const int stop = size - 4;
    int n = 0;
    while (n < stop) n += StartsPair(source[n]) && source[n + 1] ? 2 : 1;
    std::memcpy(destination, source, size_t(n));
    if (n > stop) {  // a two-byte character ended at size - 3
        std::memcpy(destination + size - 3, "..", 3);
        return;
    }
    destination[stop] = source[stop];
    if (!StartsPair(source[stop])) {
        std::memcpy(destination + size - 3, "..", 3);
        return;
    }
    destination[size - 3] = source[stop + 1];
    std::memcpy(destination + size - 2, ".", 2);
}

std::string TruncateWithDots(const std::string& source, int size) {
    if (size < 0) return std::string();
    std::vector<char> buffer(size_t(size) + 1);
    TruncateWithDots(source.c_str(), buffer.data(), size);
    return buffer.data();
}

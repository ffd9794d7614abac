// Feeds arbitrary bytes as a settings file to the profile calls: every answer must stay inside
// the caller's buffer and lists must be closed by two zeros.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/ini.h"

namespace {

const std::string& FilePath() {
    static const std::string path = "/tmp/qsjp_ini_fuzz_" + std::to_string(::getpid()) + ".ini";
    return path;
}

// A list is closed by two zeros: the last name's own zero and one more when it fits (n counts
// up to that last zero), or two at the cut (n = size - 2).
void CheckList(const char* out, uint32_t n, uint32_t size) {
    if (n >= size || out[n] != '\0') abort();
    if (n == 0) {
        if (size >= 2 && out[1] != '\0') abort();
        return;
    }
    if (out[n - 1] != '\0' && !(n + 1 < size && out[n + 1] == '\0')) abort();
}

struct RemoveAtExit {
    ~RemoveAtExit() { std::remove(FilePath().c_str()); }
} g_remove;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* f = std::fopen(FilePath().c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    const char* file = FilePath().c_str();

    // Sizes from the first byte, so the cuts are fuzzed as well.
    const uint32_t outSize = size > 0 ? uint32_t(data[0] % 40) : 16;
    char buf[48];
    std::memset(buf, '#', sizeof buf);
    uint32_t n = plat::GetPrivateProfileString(nullptr, nullptr, "", buf, outSize, file);
    if (outSize > 0) CheckList(buf, n, outSize);
    if (buf[outSize] != '#') abort();

    char sections[4096];
    plat::GetPrivateProfileString(nullptr, nullptr, "", sections, sizeof sections, file);
    // Look into the first two sections and the first key of each.
    const char* section = sections;
    for (int s = 0; s < 2 && *section; ++s, section += std::strlen(section) + 1) {
        char keys[4096];
        plat::GetPrivateProfileString(section, nullptr, "", keys, sizeof keys, file);
        if (*keys) {
            std::memset(buf, '#', sizeof buf);
            n = plat::GetPrivateProfileString(section, keys, "d", buf, outSize, file);
            if (outSize > 0 && (n >= outSize || buf[n] != '\0')) abort();
            if (buf[outSize] != '#') abort();
            plat::GetPrivateProfileInt(section, keys, 7, file);
        }
    }
    return 0;
}

// Feeds arbitrary bytes as a white-list file and an address to the host test: the first byte
// gives the address's length, the address follows, the rest is the file. Every host the file
// yields must pass the test for its own address, and a record made for the address's host must
// read back as that host.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/text.h"
#include "services/url_white_list.h"

namespace {

constexpr uint8_t kKey[16] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                              0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};

// A list entry that a browser's host can be: lower case, no separators, no user information.
bool IsPlainHost(const std::string& host) {
    return !host.empty() && host.find_first_of("/?#\\@%") == std::string::npos &&
           plat::GbkToLowerAscii(host) == host;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t urlLength = std::min<size_t>(data[0], size - 1);
    const std::string url(reinterpret_cast<const char*>(data + 1), urlLength);
    const std::string_view file(reinterpret_cast<const char*>(data + 1 + urlLength),
                                size - 1 - urlLength);

    const std::vector<std::string> list = ReadWhiteList(file, kKey);
    if (list.size() > file.size() / kWhiteListRecordSize) abort();
    IsHostOnWhiteList(url, list);
    for (const std::string& host : list)
        if (IsPlainHost(host) && !IsHostOnWhiteList("http://" + host + "/", list)) abort();

    const std::string host = UrlHostForWhiteList(url);
    if (host.find_first_of("/?#\\@") != std::string::npos) abort();
    if (host.size() < kWhiteListRecordSize && host.find('\0') == std::string::npos) {
        const std::vector<std::string> back = ReadWhiteList(MakeWhiteListRecord(host, kKey), kKey);
        if (back.size() != 1 || back[0] != host) abort();
    }
    return 0;
}

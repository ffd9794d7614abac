// Machine facts read from the kernel: /sys/class/net for adapters, getrandom for randomness.
#include "platform/sysinfo.h"

#include <dirent.h>
#include <sys/random.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace plat {
namespace {

// False only when the file cannot be opened. An empty file gives true with an empty string, which
// the callers' own checks then reject. getline drops the newline, so the type can be compared with
// "1" directly.
bool ReadLine(const std::string& path, std::string& out) {
    std::ifstream in(path);
    if (!in) return false;
    std::getline(in, out);
    return true;
}

// "aa:bb:cc:dd:ee:ff" → six bytes.
bool ParseAddress(const std::string& text, EthernetAddress& out) {
    unsigned b[6];
    char tail;
    // The seventh conversion catches trailing text: "aa:bb:cc:dd:ee:ff0" converts seven items and
    // is refused, and a short address converts fewer than six.
    if (std::sscanf(text.c_str(), "%2x:%2x:%2x:%2x:%2x:%2x%c", &b[0], &b[1], &b[2], &b[3], &b[4],
                    &b[5], &tail) != 6)
        return false;
    for (int i = 0; i < 6; ++i) out[size_t(i)] = uint8_t(b[i]);
    return true;
}

}  // namespace

bool GetVersionEx(OSVERSIONINFOEX* out) {
    if (!out) return false;
    out->dwMajorVersion = 10;
    out->dwMinorVersion = 0;
    out->dwBuildNumber = 19045;
    out->dwPlatformId = VER_PLATFORM_WIN32_NT;
    out->wProductType = VER_NT_WORKSTATION;
    return true;
}

std::vector<EthernetAddress> GetEthernetAddresses(const std::string& sysClassNet, bool* ok) {
    std::vector<std::pair<long, EthernetAddress>> found;
    DIR* dir = ::opendir(sysClassNet.c_str());
    if (ok) *ok = dir != nullptr;
    if (!dir) return {};
    while (dirent* e = ::readdir(dir)) {
        // Passes over the "." and ".." entries that readdir also returns.
        if (e->d_name[0] == '.') continue;
        const std::string base = sysClassNet + "/" + e->d_name;
        std::string type, address, index;
        // Type 1 is Ethernet framing (ARPHRD_ETHER); wireless adapters share it and are told
        // apart by their "wireless" folder.
        if (!ReadLine(base + "/type", type) || type != "1") continue;
        struct stat st;
        if (::stat((base + "/wireless").c_str(), &st) == 0) continue;
        EthernetAddress mac;
        if (!ReadLine(base + "/address", address) || !ParseAddress(address, mac)) continue;
        if (std::all_of(mac.begin(), mac.end(), [](uint8_t b) { return b == 0; })) continue;
        // An unreadable or non-numeric index counts as 0 and sorts ahead of the positive ones.
        long order =
            ReadLine(base + "/ifindex", index) ? std::strtol(index.c_str(), nullptr, 10) : 0;
        found.emplace_back(order, mac);
    }
    ::closedir(dir);
    // readdir promises no order. Comparing numbers puts interface 2 before 10, and the stable sort
    // keeps equal indexes in the order they were read.
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<EthernetAddress> out;
    for (const auto& f : found) out.push_back(f.second);
    return out;
}

bool GetRandomBytes(void* target, size_t n) {
    auto* p = static_cast<unsigned char*>(target);
    while (n > 0) {
        // The kernel may hand over fewer bytes than asked: if 256 of 300 arrive, the next round
        // asks for the other 44. A signal before any byte arrives just repeats the call. After a
        // failure the buffer may be partly filled.
        ssize_t got = ::getrandom(p, n, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += got;
        n -= size_t(got);
    }
    return true;
}

}  // namespace plat

// Facts about the machine: the Windows version record the program checks (fixed values, as
// the program runs on Linux), the hardware addresses of the Ethernet adapters, random bytes.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

constexpr uint32_t VER_PLATFORM_WIN32s = 0;
constexpr uint32_t VER_PLATFORM_WIN32_WINDOWS = 1;
constexpr uint32_t VER_PLATFORM_WIN32_NT = 2;
constexpr uint8_t VER_NT_WORKSTATION = 1;
constexpr uint8_t VER_NT_DOMAIN_CONTROLLER = 2;
constexpr uint8_t VER_NT_SERVER = 3;

struct OSVERSIONINFOEX {
    uint32_t dwMajorVersion = 0;
    uint32_t dwMinorVersion = 0;
    uint32_t dwBuildNumber = 0;
    uint32_t dwPlatformId = 0;
    uint8_t wProductType = 0;
};

// The version record of the system the program believes it runs on: a Windows 10 workstation,
// always. Answers true.
bool GetVersionEx(OSVERSIONINFOEX* out);

using EthernetAddress = std::array<uint8_t, 6>;
// The hardware addresses of the Ethernet adapters under sysClassNet (one folder per interface),
// in interface index order. Loopback, wireless and all-zero addresses are left out. An empty
// list when the folder cannot be read; ok (when given) tells the two apart.
std::vector<EthernetAddress> GetEthernetAddresses(const std::string& sysClassNet = "/sys/class/net",
                                                  bool* ok = nullptr);

// Fills n bytes from the kernel's random source (getrandom); false when it fails.
bool GetRandomBytes(void* target, size_t n);

}  // namespace plat

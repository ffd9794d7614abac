// The network library's small helpers on top of the platform layer.
#include "net/net_helpers.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/clock.h"
#include "platform/fs.h"
#include "platform/text.h"

// Collects independent helpers for numbers, bounded text, hex, paths, random ids, system version
// flags, addresses and socket age. Most report success as 1 and failure as 0, but the socket age
// and the hardware address list use -1 for failure, because 0 is a valid answer there. Two pieces
// of state outlive a call, each under its own mutex: the cached version flags and the table of
// connection ticks. A socket's age is known once NoteSocketConnected has recorded it.
int Log2Floor(uint32_t a) {
    int n = 0;
    while (a > 1) {
        a >>= 1;
        ++n;
    }
    return n;
}

uint32_t PowerOfTwo(int n) {
    if (n <= 0) return 1;
    // Shifting a 32-bit value by 32 or more is undefined, so the result that no longer fits is
    // given as 0.
    if (n >= 32) return 0;
    return uint32_t(1) << n;
}

void SafeStrCopy(char* target, size_t capacity, const char* source, int n) {
    if (!target || !source || capacity == 0) return;
    const size_t length = std::strlen(source);
    if (n < 0) {
        // A negative n means the whole text, and the result is then terminated. Text that does not
        // fit is cut by GbkCutLength to leave room for the zero, without splitting a two-byte
        // character.
        size_t count = length < capacity ? length : plat::GbkCutLength(source, capacity - 1);
        std::memcpy(target, source, count);
        target[count] = '\0';
        return;
    }
    size_t limit = size_t(n) < capacity ? size_t(n) : capacity;
    size_t count = length < limit ? length : limit;
    std::memcpy(target, source, count);
    // With n given, the zero is written only if the text ended before both limits. Copying
    // "abcdef" with n = 3 stores "abc" and no terminator, so the caller must supply one; this
    // branch can also cut a two-byte character.
    if (count < size_t(n) && count < capacity) target[count] = '\0';
}

// Appends to text and does not clear it; null or empty input leaves it as it was.
void BytesToHex(const void* bytes, int n, std::string& text) {
    static const char kDigits[] = "0123456789abcdef";
    if (!bytes || n <= 0) return;
    const auto* p = static_cast<const uint8_t*>(bytes);
    text.reserve(text.size() + size_t(n) * 2);
    for (int i = 0; i < n; ++i) {
        text += kDigits[p[i] >> 4];
        text += kDigits[p[i] & 0xF];
    }
}

namespace {
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

int HexToBytes(std::string_view text, void* out, size_t n) {
    if (!out || text.size() != 2 * n) return 0;
    // All digits are checked before the first write, so a failed call leaves out untouched.
    // LoadLocked in the game channel relies on this to end its table.
    for (char c : text)
        if (HexDigit(c) < 0) return 0;
    auto* p = static_cast<uint8_t*>(out);
    for (size_t i = 0; i < n; ++i)
        p[i] = uint8_t(HexDigit(text[2 * i]) << 4 | HexDigit(text[2 * i + 1]));
    return 1;
}

// Splits the path into drive, directory with its trailing separator, name, and extension with its
// dot, then joins the parts the mask asks for. "C:\data\x.tar.gz" gives "C:", "\data\", "x.tar"
// and ".gz".
std::string GetPathPart(std::string_view path, int mask) {
    std::string_view drive;
    if (path.size() >= 2 && path[1] == ':' && !plat::IsGbkLeadByte(uint8_t(path[0]))) {
        drive = path.substr(0, 2);
        path.remove_prefix(2);
    }
    // The last separator and the last dot after it, stepping over two-byte characters.
    size_t lastSep = std::string_view::npos;
    size_t lastDot = std::string_view::npos;
    for (size_t i = 0; i < path.size(); ++i) {
        // The second byte of a GBK character can have the value of a backslash, so it is skipped
        // and not taken for a separator.
        if (plat::IsGbkLeadByte(uint8_t(path[i]))) {
            ++i;
        } else if (path[i] == '\\' || path[i] == '/') {
            lastSep = i;
            // A dot in a directory name is no extension: "\a.b\file" must end with an empty one.
            lastDot = std::string_view::npos;
        } else if (path[i] == '.') {
            lastDot = i;
        }
    }
    size_t nameStart = lastSep == std::string_view::npos ? 0 : lastSep + 1;
    std::string_view dir = path.substr(0, nameStart);
    std::string_view rest = path.substr(nameStart);
    std::string_view name = rest, ext;
    if (lastDot != std::string_view::npos) {
        name = path.substr(nameStart, lastDot - nameStart);
        ext = path.substr(lastDot);
    }
    std::string out;
    if (mask & PATH_DRIVE) out += drive;
    if (mask & PATH_DIR) out += dir;
    if (mask & PATH_NAME) out += name;
    if (mask & PATH_EXT) out += ext;
    return out;
}

int PathExists(std::string_view path, int wantDirectory) {
    if (path.empty() || !plat::FileExists(path)) return 0;
    // The kind must match too: asking for a file where a directory stands gives 0, and the other
    // way round.
    return plat::IsDirectory(path) == (wantDirectory != 0) ? 1 : 0;
}

int OztGetModuleDir(std::string& out) {
    out = plat::ProgramDir();
    return 1;
}

int64_t GetCurrentTimeSeconds() {
    return plat::GetUnixTime();
}

int RandomBytes(void* target, int n) {
    // Asking for nothing succeeds before the target is looked at, so a null target is accepted
    // with n = 0.
    if (n <= 0) return 1;
    if (!target) return 0;
    return plat::GetRandomBytes(target, size_t(n)) ? 1 : 0;
}

int MakeRandomHexId(char* text, size_t capacity) {
    // The buffer must start with a zero byte: an id already present is not overwritten. 31 bytes
    // hold 30 digits and the terminator.
    if (!text || capacity < 31 || text[0] != '\0') return 0;
    uint8_t bytes[32];
    if (!RandomBytes(bytes, sizeof bytes)) return 0;
    std::string hex;
    BytesToHex(bytes, sizeof bytes, hex);
    // 30 digits use the first 15 of the 32 random bytes.
    std::memcpy(text, hex.data(), 30);
    text[30] = '\0';
    return 1;
}

int MakeRandomHexId(std::string& text) {
    if (!text.empty()) return 0;
    char id[31] = {};
    if (!MakeRandomHexId(id, sizeof id)) return 0;
    text = id;
    return 1;
}

// Combines a product-type bit with a version bit. The registry text is consulted only when the
// record is not the extended one, and a product or version not listed adds no bit.
uint32_t ComputeWindowsVersionFlags(const plat::OSVERSIONINFOEX& v, bool extended,
                                    const char* registryProductType, bool serverR2) {
    uint32_t flags = 0;
    if (extended) {
        switch (v.wProductType) {
            case plat::VER_NT_WORKSTATION:
                flags |= WINVER_WORKSTATION;
                break;
            case plat::VER_NT_DOMAIN_CONTROLLER:
                flags |= WINVER_DOMAIN_CONTROLLER;
                break;
            case plat::VER_NT_SERVER:
                flags |= WINVER_SERVER;
                break;
            default:
                break;
        }
    } else if (registryProductType) {
        if (plat::GbkCompareNoCase(registryProductType, "WINNT") == 0) flags |= WINVER_WINNT;
        if (plat::GbkCompareNoCase(registryProductType, "SERVERNT") == 0) flags |= WINVER_SERVER;
    }
    const bool workstation = (flags & WINVER_WINNT) != 0;
    const uint32_t major = v.dwMajorVersion, minor = v.dwMinorVersion;
    auto pick = [&](uint32_t ws, uint32_t other) { return workstation ? ws : other; };
    switch (v.dwPlatformId) {
        case plat::VER_PLATFORM_WIN32s:
            flags |= WINVER_WIN32S;
            break;
        case plat::VER_PLATFORM_WIN32_WINDOWS:
            // The two exact minors are tested first; 4.0 and anything below major 4 count as 95,
            // while another 4.x minor adds no version bit.
            if (major == 4 && minor == 10)
                flags |= WINVER_98;
            else if (major == 4 && minor == 90)
                flags |= WINVER_ME;
            else if (major < 4 || (major == 4 && minor == 0))
                flags |= WINVER_95;
            break;
        case plat::VER_PLATFORM_WIN32_NT:
            if (major <= 4)
                flags |= WINVER_NT4;
            else if (major == 5 && minor == 0)
                flags |= WINVER_2000;
            else if (major == 5 && minor == 1)
                flags |= WINVER_XP;
            else if (major == 5 && minor == 2)
                flags |= serverR2 ? WINVER_2003R2 : WINVER_2003;
            else if (major == 6 && minor == 0)
                flags |= pick(WINVER_VISTA, WINVER_2008);
            else if (major == 6 && minor == 1)
                flags |= pick(WINVER_7, WINVER_2008R2);
            else if (major == 6 && minor == 2)
                flags |= pick(WINVER_8, WINVER_2012);
            else if (major == 6 && minor == 3)
                flags |= pick(WINVER_81, WINVER_2012R2);
            else if (major == 10 && minor == 0)
                flags |= pick(WINVER_10, WINVER_2016);
            else if (major > 10)
                flags |= WINVER_ABOVE_10;
            break;
        default:
            break;
    }
    return flags;
}

int GetWindowsVersionFlags(uint32_t* out) {
    static std::mutex lock;
    static uint32_t cached = 0;
    std::lock_guard<std::mutex> hold(lock);
    // 0 doubles as "not computed yet", so a failed query is tried again on the next call. The lock
    // is held throughout, so concurrent first callers do not compute twice.
    if (cached == 0) {
        plat::OSVERSIONINFOEX v;
        if (!plat::GetVersionEx(&v)) return 0;
        // The platform's record is always the extended one, and no 5.2 server is ever reported.
        cached = ComputeWindowsVersionFlags(v, true, nullptr, false);
    }
    if (out) *out = cached;
    return 1;
}

int ResolveAddress(const char* host, uint16_t port, sockaddr_in* address) {
    if (!host || !address) {
        errno = EINVAL;
        return 0;
    }
    if (std::strlen(host) > 127) {
        errno = EINVAL;
        return 0;
    }
    std::memset(address, 0, sizeof *address);
    address->sin_family = AF_INET;
    address->sin_port = htons(port);
    // An empty host yields the wildcard address, as used for binding to all interfaces.
    if (host[0] == '\0') {
        address->sin_addr.s_addr = htonl(INADDR_ANY);
        return 1;
    }
    // Dotted addresses are converted directly, which spares them a name lookup.
    if (::inet_pton(AF_INET, host, &address->sin_addr) == 1) return 1;
    addrinfo hints = {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host, nullptr, &hints, &found) != 0 || !found) {
        errno = EINVAL;
        return 0;
    }
    // The cast holds because the hints ask for IPv4 results. Just the address of the first result
    // is copied, so the port set above stays.
    address->sin_addr = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    ::freeaddrinfo(found);
    return 1;
}

namespace {

std::mutex g_connectLock;
std::map<int, uint32_t> g_connectTicks;  // socket -> tick of its connection

}  // namespace

void NoteSocketConnected(int socket) {
    std::lock_guard<std::mutex> hold(g_connectLock);
    // Assigning replaces an older entry, so a descriptor number that the system reuses starts with
    // a fresh tick.
    g_connectTicks[socket] = plat::GetTickCount();
}

int GetConnectTime(int socket) {
    if (socket == -1 || socket == 0) return -1;
    uint32_t flags = 0;
    if (GetWindowsVersionFlags(&flags) && flags < 16) return 1;
    sockaddr_storage peer;
    socklen_t length = sizeof peer;
    // A socket without a connected peer fails here and gives -1, even if a tick is still recorded
    // for its number.
    if (::getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &length) != 0) return -1;
    std::lock_guard<std::mutex> hold(g_connectLock);
    auto it = g_connectTicks.find(socket);
    // Connected, but never noted: the age is unknown and reported as 0, which IsSocketAlive still
    // counts as alive.
    if (it == g_connectTicks.end()) return 0;
    // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFF00 to
    // 0x00000300 is 1024 ms, so 1 second.
    return int(uint32_t(plat::GetTickCount() - it->second) / 1000);
}

int IsSocketAlive(int socket) {
    return GetConnectTime(socket) != -1 ? 1 : 0;
}

int GetMacAddresses(uint8_t* out, size_t capacity, const char* sysClassNet) {
    bool ok = false;
    auto addresses = plat::GetEthernetAddresses(sysClassNet ? sysClassNet : "/sys/class/net", &ok);
    if (!ok) return -1;
    int count = 0;
    for (const auto& mac : addresses) {
        // Stops at the first address that would not fit whole. With 6-byte addresses and a
        // capacity of 15, two are stored, as a third would need 18; a null out gives 0.
        if (!out || size_t(count + 1) * mac.size() > capacity) break;
        std::memcpy(out + size_t(count) * mac.size(), mac.data(), mac.size());
        ++count;
    }
    return count;
}

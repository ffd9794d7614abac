// The byte buffer and the network library's helpers.
#include "net/net_helpers.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "net/byte_buffer.h"
#include "platform/clock.h"
#include "tests/temp_dir.h"

namespace {

// Calls the byte buffer and the helper functions with fixed inputs and compares results, lengths
// and untouched bytes with known values. The tests share no state and can run in any order. Where
// the machine would matter, the input is controlled: connection age is measured on a loopback
// socket under a fake clock, and adapters are read from a directory tree built in a temporary
// folder.
TEST(ByteBuffer, GrowsInWholeKibAndNeverShrinks) {
    CByteBuffer b;
    EXPECT_EQ(b.GetLength(), 0);
    EXPECT_EQ(b.GetCapacity(), 0);
    EXPECT_EQ(b.GetData(), nullptr);
    std::string k(1024, 'k');
    EXPECT_EQ(b.Append("x", 1), 1);
    // Capacity is the needed length rounded up to a multiple of 1024: 1 byte gives 1024, and 1 +
    // 1024 = 1025 bytes give 2048.
    EXPECT_EQ(b.GetCapacity(), 1024);
    EXPECT_EQ(b.Append(k.data(), 1024), 1024);
    EXPECT_EQ(b.GetCapacity(), 2048);
    EXPECT_EQ(b.GetLength(), 1025);
    EXPECT_EQ(*b.GetData(0), 'x');
    EXPECT_EQ(*b.GetData(1024), 'k');
    b.Reset();
    EXPECT_EQ(b.GetCapacity(), 2048);
    EXPECT_EQ(b.GetLength(), 0);
    // Reserve returns 0 when the capacity already suffices, otherwise the new capacity: 2049
    // rounds up to 3 * 1024 = 3072.
    EXPECT_EQ(b.Reserve(100), 0);
    EXPECT_EQ(b.Reserve(2049), 3072);
    EXPECT_EQ(b.Append("a", -1), 0);

    CByteBuffer empty;
    // Resetting a buffer that has no storage yet gives it its first 1024 bytes, while the reset
    // above kept the 2048 it had.
    empty.Reset();
    EXPECT_EQ(empty.GetCapacity(), 1024);
}

TEST(ByteBuffer, PrependReadAndConsumeWorkFromTheFront) {
    CByteBuffer b;
    b.Append("cd", 2);
    b.Prepend("ab", 2);
    ASSERT_EQ(b.GetLength(), 4);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(b.GetData()), 4), "abcd");

    char out[8] = {};
    EXPECT_EQ(b.Read(out, 2000), 0);  // more than the capacity: nothing happens
    EXPECT_EQ(b.GetLength(), 4);
    EXPECT_EQ(b.Read(out, 10), 4);  // only what is held
    EXPECT_STREQ(out, "abcd");
    EXPECT_EQ(b.GetLength(), 0);

    b.Append("12345", 5);
    EXPECT_EQ(b.Consume(2), 2);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(b.GetData()), 3), "345");
    EXPECT_EQ(b.Consume(9), 3);
    EXPECT_EQ(b.Consume(-1), 0);
}

TEST(NetHelpers, IntegersAndHex) {
    struct {
        uint32_t a;
        int want;
    } logs[] = {{0, 0}, {1, 0}, {2, 1}, {8, 3}, {15, 3}, {1023, 9}, {0xFFFFFFFFu, 31}};
    for (auto c : logs) EXPECT_EQ(Log2Floor(c.a), c.want) << c.a;
    struct {
        int n;
        // Exponents below 0 count as 0. From 32 on the result is 0 and needs a case of its own,
        // since shifting a 32-bit value by its width or more is undefined in C++.
        uint32_t want;
    } pows[] = {{-3, 1}, {0, 1}, {1, 2}, {10, 1024}, {31, 0x80000000u}, {32, 0}, {99, 0}};
    for (auto c : pows) EXPECT_EQ(PowerOfTwo(c.n), c.want) << c.n;

    std::string hex = "id:";
    const uint8_t bytes[] = {0x00, 0xAB, 0x10};
    BytesToHex(bytes, 3, hex);
    EXPECT_EQ(hex, "id:00ab10");
    BytesToHex(bytes, 0, hex);
    BytesToHex(bytes, -2, hex);
    EXPECT_EQ(hex, "id:00ab10");

    // Back from hex: exactly two digits a byte, either case; anything else leaves out alone.
    uint8_t out[3] = {7, 7, 7};
    for (const char* bad : {"00ab1", "00ab100", "00ag10", "00ab1 ", ""})
        EXPECT_EQ(HexToBytes(bad, out, 3), 0) << bad;
    // 00ag10 starts with a valid byte, so the sevens also show that no partial result is left
    // behind when a later digit is bad.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 3), "\x07\x07\x07");
    EXPECT_EQ(HexToBytes("00AB10", out, 3), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 3), std::string("\x00\xab\x10", 3));
}

TEST(NetHelpers, SafeStrCopyNeverWritesPastTheCapacity) {
    struct Case {
        const char* source;
        // With -1 the text is copied with its terminator. Otherwise n limits the bytes copied, and
        // text of n bytes or more gets no terminator: n = 3 gives a bare hel, n = 5 gives hi with
        // its zero.
        int n;
        // With capacity 4, an a, a two-byte character and the terminator fit exactly; with 3 the
        // character would be split, so the a alone is kept.
        size_t capacity;
        std::string want;  // the buffer's bytes up to the first '#', terminator included
    } cases[] = {
        {"hello", -1, 16, std::string("hello\0", 6)},
        {"hello", -1, 4, std::string("hel\0", 4)},  // cut to fit, still terminated
        {"a宋体", -1, 4, std::string("a宋\0", 4)},
        {"a宋体", -1, 3, std::string("a\0", 2)},  // never half a character
        {"hello", 3, 16, "hel"},                  // n or more: no terminator
        {"hi", 5, 16, std::string("hi\0", 3)},
        {"hello", 8, 4, "hell"},  // n beyond the buffer: the buffer
    };
    for (const auto& c : cases) {
        char buf[20];
        // The filler marks bytes that were not written. No source contains '#', and the array is
        // longer than the largest capacity of 16, so a write past a small capacity shows up as
        // extra text in the comparison.
        std::memset(buf, '#', sizeof buf);
        SafeStrCopy(buf, c.capacity, c.source, c.n);
        const void* hash = std::memchr(buf, '#', sizeof buf);
        std::string got(buf, hash ? size_t(static_cast<const char*>(hash) - buf) : sizeof buf);
        EXPECT_EQ(got, c.want) << c.source << " n=" << c.n << " cap=" << c.capacity;
    }
    char buf[4] = "abc";
    SafeStrCopy(buf, sizeof buf, nullptr, -1);
    SafeStrCopy(nullptr, 4, "x", -1);
    EXPECT_STREQ(buf, "abc");
}

TEST(NetHelpers, PathParts) {
    // The mask picks parts and the result joins them in path order. Both kinds of slash separate
    // folders, and the extension starts at the last dot of the file name: a.b.pnr splits into a.b
    // and .pnr.
    struct {
        const char* path;
        int mask;
        std::string want;
    } cases[] = {
        {"C:\\game\\bin\\client.exe", PATH_NAME, "client"},
        {"C:\\game\\bin\\client.exe", PATH_NAME | PATH_EXT, "client.exe"},
        {"C:\\game\\bin\\client.exe", PATH_DRIVE | PATH_DIR, "C:\\game\\bin\\"},
        {"C:\\game\\bin\\client.exe", PATH_EXT, ".exe"},
        {"/opt/qsjp/skins/a.b.pnr", PATH_DIR | PATH_NAME, "/opt/qsjp/skins/a.b"},
        {"/opt/qsjp.d/readme", PATH_EXT, ""},   // a dot in a folder is no extension
        {"d\\昞\\x.ini", PATH_DIR, "d\\昞\\"},  // 0x5C trail byte is no separator
        {"d\\昞", PATH_NAME, "昞"},
        {"", 15, ""},
    };
    // A search byte by byte would take the trail byte of 昞 for the last separator and return an
    // empty name for the path that ends in it.
    for (const auto& c : cases) EXPECT_EQ(GetPathPart(c.path, c.mask), c.want) << c.path;
}

TEST(NetHelpers, RandomIdsAreThirtyHexDigitsAndOnlyForEmptyText) {
    char id[31] = {};
    ASSERT_EQ(MakeRandomHexId(id, sizeof id), 1);
    EXPECT_EQ(std::strlen(id), 30u);
    EXPECT_EQ(std::strspn(id, "0123456789abcdef"), 30u);
    char other[31] = {};
    MakeRandomHexId(other, sizeof other);
    EXPECT_STRNE(id, other);

    char x[31] = "x";
    EXPECT_EQ(MakeRandomHexId(x, sizeof x), 0);
    EXPECT_STREQ(x, "x");
    char small[16] = {};
    EXPECT_EQ(MakeRandomHexId(small, sizeof small), 0);
    EXPECT_EQ(small[0], '\0');

    std::string s;
    EXPECT_EQ(MakeRandomHexId(s), 1);
    EXPECT_EQ(s.size(), 30u);
    EXPECT_EQ(MakeRandomHexId(s), 0);

    uint8_t bytes[100] = {};
    EXPECT_EQ(RandomBytes(bytes, 100), 1);
}

TEST(NetHelpers, WindowsVersionFlags) {
    using V = plat::OSVERSIONINFOEX;
    auto ver = [](uint32_t platform, uint32_t major, uint32_t minor, uint8_t product) {
        V v;
        v.dwPlatformId = platform;
        v.dwMajorVersion = major;
        v.dwMinorVersion = minor;
        v.wProductType = product;
        return v;
    };
    const uint32_t NT = plat::VER_PLATFORM_WIN32_NT, K9X = plat::VER_PLATFORM_WIN32_WINDOWS;
    struct Case {
        V v;
        // Tells whether the product type in the structure counts. For NT without it, the registry
        // text decides the role instead, so version 6.1 with SERVERNT gives 0x42000.
        bool extended;
        const char* reg;
        bool r2;
        // For NT a release bit is joined with role bits: 6.1 with product type 1 is 0x100 +
        // 0x30000, with product type 2 it is 0x2000 + 0x80000.
        uint32_t want;
    } cases[] = {
        {ver(0, 3, 10, 0), false, nullptr, false, 0x1},
        {ver(K9X, 4, 0, 0), false, nullptr, false, 0x2},
        {ver(K9X, 4, 10, 0), false, nullptr, false, 0x4},
        {ver(K9X, 4, 90, 0), false, nullptr, false, 0x8},
        {ver(NT, 4, 0, 0), false, "WINNT", false, 0x10010},
        {ver(NT, 5, 0, 1), true, nullptr, false, 0x30020},
        {ver(NT, 5, 1, 1), true, nullptr, false, 0x30040},
        {ver(NT, 5, 2, 3), true, nullptr, false, 0x40400},
        {ver(NT, 5, 2, 3), true, nullptr, true, 0x40800},
        {ver(NT, 6, 0, 1), true, nullptr, false, 0x30080},
        {ver(NT, 6, 0, 3), true, nullptr, false, 0x41000},
        {ver(NT, 6, 1, 1), true, nullptr, false, 0x30100},
        {ver(NT, 6, 1, 2), true, nullptr, false, 0x82000},
        {ver(NT, 6, 2, 1), true, nullptr, false, 0x30200},
        {ver(NT, 6, 3, 1), true, nullptr, false, 0x38000},
        {ver(NT, 6, 3, 3), true, nullptr, false, 0x140000},
        {ver(NT, 6, 1, 0), false, "SERVERNT", false, 0x42000},
        {ver(NT, 10, 0, 1), true, nullptr, false, 0x230000},
        {ver(NT, 10, 0, 3), true, nullptr, false, 0x440000},
        {ver(NT, 11, 0, 1), true, nullptr, false, 0x10030000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ComputeWindowsVersionFlags(c.v, c.extended, c.reg, c.r2), c.want)
            << c.v.dwPlatformId << " " << c.v.dwMajorVersion << "." << c.v.dwMinorVersion;
    }
    uint32_t flags = 0;
    ASSERT_EQ(GetWindowsVersionFlags(&flags), 1);
    EXPECT_EQ(flags, 0x230000u);  // the platform reports a Windows 10 workstation
}

TEST(NetHelpers, ResolveAddress) {
    sockaddr_in a;
    ASSERT_EQ(ResolveAddress("", 8080, &a), 1);
    EXPECT_EQ(a.sin_addr.s_addr, htonl(INADDR_ANY));
    EXPECT_EQ(a.sin_port, htons(8080));
    ASSERT_EQ(ResolveAddress("10.1.2.3", 1, &a), 1);
    EXPECT_EQ(a.sin_addr.s_addr, htonl(0x0A010203));
    ASSERT_EQ(ResolveAddress("localhost", 2, &a), 1);
    EXPECT_EQ(a.sin_addr.s_addr, htonl(INADDR_LOOPBACK));
    // A successful call need not clear errno, so it is zeroed first to show that the 128-character
    // name itself led to EINVAL.
    errno = 0;
    EXPECT_EQ(ResolveAddress(std::string(128, 'a').c_str(), 1, &a), 0);
    EXPECT_EQ(errno, EINVAL);
}

TEST(NetHelpers, ConnectTimeCountsFromTheConnection) {
    plat::FakeClock clock(1000);
    clock.Install();
    int server = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr;
    // Port 0 lets the kernel choose a free port; getsockname below writes it into addr, which the
    // client then connects to.
    ASSERT_EQ(ResolveAddress("127.0.0.1", 0, &addr), 1);
    ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(server, 1), 0);
    socklen_t len = sizeof addr;
    ::getsockname(server, reinterpret_cast<sockaddr*>(&addr), &len);
    int client = ::socket(AF_INET, SOCK_STREAM, 0);
    EXPECT_EQ(GetConnectTime(client), -1);  // not connected yet
    EXPECT_EQ(IsSocketAlive(client), 0);
    ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // The age counts from this call, so it follows the connect and precedes the advance; 5500 ms
    // later the result is 5 whole seconds.
    NoteSocketConnected(client);
    clock.Advance(5500);
    EXPECT_EQ(GetConnectTime(client), 5);
    EXPECT_EQ(IsSocketAlive(client), 1);
    EXPECT_EQ(GetConnectTime(-1), -1);
    EXPECT_EQ(GetConnectTime(0), -1);
    ::close(client);
    ::close(server);
    clock.Uninstall();
}

class MacAddresses : public TempDirTest {
protected:
    // Lays out one adapter the way Linux does under /sys/class/net: a folder with one-line text
    // files, and a wireless subfolder for a wireless card, whose type is 1 just as for Ethernet.
    void Adapter(const std::string& name, const char* type, const char* address, int index,
                 bool wireless = false) {
        ASSERT_EQ(::mkdir((m_native + "/" + name).c_str(), 0755), 0);
        WriteNative(name + "/type", std::string(type) + "\n");
        WriteNative(name + "/address", std::string(address) + "\n");
        WriteNative(name + "/ifindex", std::to_string(index) + "\n");
        if (wireless) {
            ASSERT_EQ(::mkdir((m_native + "/" + name + "/wireless").c_str(), 0755), 0);
        }
    }
};

TEST_F(MacAddresses, EthernetOnlyInIndexOrderUpToTheCapacity) {
    // lo drops out by its type, wlan0 by its wireless folder and dummy by its all-zero address.
    // eth1 is created after eth0 but has the lower index, so it must come first.
    Adapter("lo", "772", "00:00:00:00:00:00", 1);
    Adapter("eth0", "1", "02:42:ac:11:00:02", 3);
    Adapter("eth1", "1", "0a:0b:0c:0d:0e:0f", 2);
    Adapter("wlan0", "1", "11:22:33:44:55:66", 4, true);
    Adapter("dummy", "1", "00:00:00:00:00:00", 5);
    uint8_t out[128];
    ASSERT_EQ(GetMacAddresses(out, sizeof out, m_native.c_str()), 2);
    const uint8_t want[] = {0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f, 0x02, 0x42, 0xac, 0x11, 0x00, 0x02};
    EXPECT_EQ(std::memcmp(out, want, sizeof want), 0);
    // Eleven bytes hold one whole 6-byte address; a second would need 12, so it is not counted.
    uint8_t small[11];
    EXPECT_EQ(GetMacAddresses(small, sizeof small, m_native.c_str()), 1);
    EXPECT_EQ(GetMacAddresses(out, sizeof out, (m_native + "/none").c_str()), -1);
    EXPECT_GE(GetMacAddresses(out, sizeof out), 0);  // the real list can be read
}

}  // namespace

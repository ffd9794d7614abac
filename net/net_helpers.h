// Small helpers of the network library that the rest of the program calls as well: integers,
// bounded string copies, hex text, path parts, time, random ids, the Windows version flags,
// address resolution, connection age and the Ethernet adapters' hardware addresses.
#pragma once
#include <netinet/in.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/sysinfo.h"

// How many times a can be halved while it is above 1 (0 for a <= 1).
int Log2Floor(uint32_t a);
// 1 << n; 1 for n <= 0 and 0 once the bit leaves the 32-bit word (n >= 32).
uint32_t PowerOfTwo(int n);

// Copies into target, which holds capacity bytes, and never writes past it. Nothing when a
// pointer is null or capacity is 0. n = -1 copies the whole string with its terminator, cut
// on a character boundary to capacity - 1 bytes when it does not fit; otherwise at most n bytes
// (and at most capacity), with a terminator only when the source is shorter and room is left.
void SafeStrCopy(char* target, size_t capacity, const char* source, int n);

// Appends two lower-case hex digits per byte; nothing for n <= 0.
void BytesToHex(const void* bytes, int n, std::string& text);
// Reads exactly 2 * n hex digits (either case) into n bytes: 1, or 0 with out untouched when the
// text has another length or a character that is no hex digit. Keys in settings are written so.
int HexToBytes(std::string_view text, void* out, size_t n);

// Path parts by mask bit: 1 drive ("C:"), 2 folder with its trailing separator, 4 name,
// 8 extension with its dot; the chosen parts joined in that order. '\' and '/' both separate,
// never the trail byte of a two-byte character.
enum : int { PATH_DRIVE = 1, PATH_DIR = 2, PATH_NAME = 4, PATH_EXT = 8 };
std::string GetPathPart(std::string_view path, int mask);
// 1 when the path exists and is a folder (wantDirectory non-zero) or a file (0), else 0.
int PathExists(std::string_view path, int wantDirectory);
// The program folder with its trailing separator; answers 1.
int OztGetModuleDir(std::string& out);

// Seconds since 1970-01-01 00:00 UTC, from the program's clock.
int64_t GetCurrentTimeSeconds();
// Fills n bytes with random bytes: 1, or 0 when the system has none to give.
int RandomBytes(void* target, int n);
// When text is empty (its first byte 0), writes 30 lower-case hex digits made from 32 random
// bytes and a terminator, and answers 1. A text that is not empty is left alone (0), and so is a
// buffer of fewer than 31 bytes.
int MakeRandomHexId(char* text, size_t capacity);
int MakeRandomHexId(std::string& text);

// Version flag bits (see ComputeWindowsVersionFlags).
enum : uint32_t {
    WINVER_WIN32S = 0x1,
    WINVER_95 = 0x2,
    WINVER_98 = 0x4,
    WINVER_ME = 0x8,
    WINVER_NT4 = 0x10,
    WINVER_2000 = 0x20,
    WINVER_XP = 0x40,
    WINVER_VISTA = 0x80,
    WINVER_7 = 0x100,
    WINVER_8 = 0x200,
    WINVER_2003 = 0x400,
    WINVER_2003R2 = 0x800,
    WINVER_2008 = 0x1000,
    WINVER_2008R2 = 0x2000,
    WINVER_2012 = 0x4000,
    WINVER_81 = 0x8000,
    WINVER_WINNT = 0x10000,
    WINVER_WORKSTATION = 0x30000,
    WINVER_SERVER = 0x40000,
    WINVER_DOMAIN_CONTROLLER = 0x80000,
    WINVER_2012R2 = 0x100000,
    WINVER_10 = 0x200000,
    WINVER_2016 = 0x400000,
    WINVER_ABOVE_10 = 0x10000000,
};
// The flag word of a version record. With extended set the product type comes from the record,
// else from the registry's product type text ("WINNT", "SERVERNT"). serverR2 is the system
// metric that tells the two 5.2 servers apart.
uint32_t ComputeWindowsVersionFlags(const plat::OSVERSIONINFOEX& version, bool extended,
                                    const char* registryProductType, bool serverR2);
// The flag word of this system, computed once and kept: 1, or 0 when no version is known.
int GetWindowsVersionFlags(uint32_t* out);

// An IPv4 address for host (at most 127 bytes) and port: "" is any address, a dotted address is
// taken as it is, a name is looked up and its first address taken. 0 with errno EINVAL when the
// host is too long or does not resolve.
int ResolveAddress(const char* host, uint16_t port, sockaddr_in* address);
// Seconds since the socket connected: -1 for the values -1 and 0 and for a socket that is not
// connected; 1 on the 9x line (flags below 16), where the query did not exist. The age counts
// from the last NoteSocketConnected for that socket (0 when it was never noted).
int GetConnectTime(int socket);
// 1 when GetConnectTime is not -1.
int IsSocketAlive(int socket);
// Called by the socket layer when a connection is made, to start its age.
void NoteSocketConnected(int socket);

// Appends the 6-byte hardware address of every Ethernet adapter to out while whole addresses
// fit in capacity bytes. Answers how many were written, 0 when there is none, -1 when the
// adapter list cannot be read. sysClassNet is for tests.
int GetMacAddresses(uint8_t* out, size_t capacity, const char* sysClassNet = "/sys/class/net");

// The bytes of the bus: the request and reply records on its sockets and the window files in
// its folder. Everything read here comes from another process and is checked field by field.
//   request (48 bytes): magic, version u16, kind u16 (1 post, 2 send), target u32, message u32,
//                       wParam u64, lParam u64, dwData u64, data length u32, reserved u32;
//                       then the WM_COPYDATA bytes
//   reply (16 bytes):   magic, status u32, answer u64
//   window file:        "QSJPW1|pid|nonce|style|class|title\n" (nonce and style hex, class and
//                       title hex-coded bytes)
#pragma once
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace plat::bus_wire {

constexpr uint32_t kRequestMagic = 0x4A425351;  // "QSBJ"
constexpr uint32_t kReplyMagic = 0x52425351;    // "QSBR"
constexpr uint16_t kVersion = 1;
constexpr uint16_t kKindPost = 1;
constexpr uint16_t kKindSend = 2;
constexpr size_t kRequestSize = 4 + 2 + 2 + 4 + 4 + 8 + 8 + 8 + 4 + 4;
constexpr size_t kReplySize = 4 + 4 + 8;
static_assert(kRequestSize == 48 && kReplySize == 16);
constexpr uint32_t kMaxData = 4u << 20;  // the largest record taken
constexpr uint32_t kStatusOk = 0;
constexpr uint32_t kStatusGone = 1;
constexpr uint32_t kStatusRefused = 2;
constexpr uint32_t kStatusBad = 3;

// The fixed parts as they are on the socket, read and written by the record toolkit.
struct WireRequestHead {
    static constexpr size_t kSize = kRequestSize;
    uint32_t magic = kRequestMagic;
    uint16_t version = kVersion;
    uint16_t kind = 0;
    uint32_t target = 0;
    uint32_t message = 0;
    uint64_t wParam = 0;
    uint64_t lParam = 0;
    uint64_t dwData = 0;
    uint32_t dataLength = 0;
    uint32_t reserved = 0;

    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.magic), v(r.version), v(r.kind), v(r.target), v(r.message), v(r.wParam);
        v(r.lParam), v(r.dwData), v(r.dataLength), v(r.reserved);
    }
};

struct WireReply {
    static constexpr size_t kSize = kReplySize;
    uint32_t magic = kReplyMagic;
    uint32_t status = 0;
    uint64_t answer = 0;

    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.magic), v(r.status), v(r.answer);
    }
};

struct Request {
    uint16_t kind = 0;
    uint32_t target = 0;
    uint32_t message = 0;
    uint64_t wParam = 0;
    uint64_t lParam = 0;
    uint64_t dwData = 0;
    std::string data;
};

std::string EncodeRequest(const Request& r);
// The fixed head (kRequestSize bytes); the data that follows is dataLen bytes. False when the
// head is not a request this side takes.
bool DecodeRequestHead(const unsigned char* head, Request* r, uint32_t* dataLen);
std::string EncodeReply(uint32_t status, uint64_t answer);
bool DecodeReply(const unsigned char* reply, uint32_t* status, uint64_t* answer);

// One process on the bus: its pid and the random number of this run.
struct PeerId {
    pid_t pid = 0;
    uint64_t nonce = 0;
    bool operator==(const PeerId& o) const { return pid == o.pid && nonce == o.nonce; }
};

struct WindowRecord {
    PeerId owner;
    uint32_t style = 0;
    std::string className;
    std::string title;
};

std::string FormatWindowFile(const WindowRecord& w);
std::optional<WindowRecord> ParseWindowFile(const std::string& text);
// A number of exactly this form (1 to maxDigits digits of the base 10 or 16); false otherwise.
bool ParseNumber(const std::string& s, int base, size_t maxDigits, uint64_t* out);

}  // namespace plat::bus_wire

// Writing and checking the bus's records.
#include "platform/bus_wire.h"

#include <cstdio>
#include <vector>

#include "platform/record_io.h"
#include "platform/window.h"

namespace plat::bus_wire {
namespace {

// Two lowercase digits per byte, so 'A' becomes 41. Class and title can then hold any byte, even
// '|' or a line end, without upsetting the fields of the window file.
std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

// Uppercase digits give -1: the writers here use only lowercase, so each value has one accepted
// spelling.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The reverse of Hex. An empty string gives an empty result, which is how a window without a title
// comes through; an odd length or a foreign character fails, and out may then hold part of the
// bytes.
bool Unhex(const std::string& hex, std::string* out) {
    if (hex.size() % 2) return false;
    out->clear();
    for (size_t i = 0; i < hex.size(); i += 2) {
        int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out->push_back(char(hi * 16 + lo));
    }
    return true;
}

template <class R>
std::string Bytes(const R& record) {
    const std::vector<uint8_t> bytes = RecordBytes(record);
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace

// The data follows the head directly, and dataLength tells the receiver where it ends. The cast to
// 32 bits loses nothing because Bus::Send limits the data to kMaxData.
std::string EncodeRequest(const Request& r) {
    WireRequestHead head;
    head.kind = r.kind;
    head.target = r.target;
    head.message = r.message;
    head.wParam = r.wParam;
    head.lParam = r.lParam;
    head.dwData = r.dwData;
    head.dataLength = uint32_t(r.data.size());
    return Bytes(head) + r.data;
}

// Fills r and dataLen before the last checks, so both may be used only when it returns true.
bool DecodeRequestHead(const unsigned char* bytes, Request* r, uint32_t* dataLen) {
    WireRequestHead head;
    if (!ReadRecord(head, bytes, kRequestSize)) return false;
    if (head.magic != kRequestMagic || head.version != kVersion) return false;
    r->kind = head.kind;
    r->target = head.target;
    r->message = head.message;
    r->wParam = head.wParam;
    r->lParam = head.lParam;
    r->dwData = head.dwData;
    *dataLen = head.dataLength;
    if (head.reserved != 0 || (r->kind != kKindPost && r->kind != kKindSend)) return false;
    // Checked before a byte of data is read, so this bounds what ReadIncoming will gather for one
    // request.
    if (*dataLen > kMaxData) return false;
    // Only a sent WM_COPYDATA may announce data; a post or another message with a length is
    // refused.
    if (*dataLen && !(r->kind == kKindSend && r->message == WM_COPYDATA)) return false;
    return true;
}

std::string EncodeReply(uint32_t status, uint64_t answer) {
    WireReply reply;
    reply.status = status;
    reply.answer = answer;
    return Bytes(reply);
}

bool DecodeReply(const unsigned char* bytes, uint32_t* status, uint64_t* answer) {
    WireReply reply;
    if (!ReadRecord(reply, bytes, kReplySize) || reply.magic != kReplyMagic) return false;
    *status = reply.status;
    *answer = reply.answer;
    return true;
}

// maxDigits also guards against overflow: the callers allow at most 16 hex or 10 decimal digits,
// which fit in 64 bits. "1f" in base 16 gives 1 * 16 + 15 = 31. Signs and spaces fail, and out is
// written only on success.
bool ParseNumber(const std::string& s, int base, size_t maxDigits, uint64_t* out) {
    if (s.empty() || s.size() > maxDigits) return false;
    uint64_t v = 0;
    for (char c : s) {
        int d = base == 16 ? HexDigit(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
        if (d < 0) return false;
        v = v * uint64_t(base) + uint64_t(d);
    }
    *out = v;
    return true;
}

std::string FormatWindowFile(const WindowRecord& w) {
    char head[64];
    snprintf(head, sizeof head, "QSJPW1|%d|%016llx|%08x|", int(w.owner.pid),
             (unsigned long long)w.owner.nonce, w.style);
    return head + Hex(w.className) + "|" + Hex(w.title) + "\n";
}

std::optional<WindowRecord> ParseWindowFile(const std::string& text) {
    // The line end is written last, so a record without it is incomplete.
    if (text.empty() || text.back() != '\n') return std::nullopt;
    std::vector<std::string> parts;
    size_t start = 0;
    // Stops before the final line end; what follows the last '|' is added after the loop. A record
    // always splits into six parts, and an empty title still counts as one.
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == '|') {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    parts.push_back(text.substr(start, text.size() - 1 - start));
    if (parts.size() != 6 || parts[0] != "QSJPW1") return std::nullopt;
    WindowRecord info;
    uint64_t pid, nonce, style;
    // Ten digits can reach 9999999999, more than pid_t holds, so the value is limited before the
    // cast below.
    if (!ParseNumber(parts[1], 10, 10, &pid) || pid == 0 || pid > 0x7FFFFFFF) return std::nullopt;
    // The nonce must have all 16 digits, as FormatWindowFile writes it.
    if (!ParseNumber(parts[2], 16, 16, &nonce) || parts[2].size() != 16) return std::nullopt;
    if (!ParseNumber(parts[3], 16, 8, &style)) return std::nullopt;
    if (!Unhex(parts[4], &info.className) || !Unhex(parts[5], &info.title)) return std::nullopt;
    info.owner = PeerId{pid_t(pid), nonce};
    info.style = uint32_t(style);
    return info;
}

}  // namespace plat::bus_wire

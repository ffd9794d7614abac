// Writing and checking the bus's records.
#include "platform/bus_wire.h"

#include <cstdio>
#include <vector>

#include "platform/window.h"

namespace plat::bus_wire {
namespace {

std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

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

}  // namespace

void PutLE(std::string& out, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
}

// Reads a little-endian field and moves past it.
uint64_t TakeLE(const unsigned char*& p, int bytes) {
    uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    p += bytes;
    return v;
}

std::string EncodeRequest(const Request& r) {
    std::string out;
    PutLE(out, kRequestMagic, 4);
    PutLE(out, kVersion, 2);
    PutLE(out, r.kind, 2);
    PutLE(out, r.target, 4);
    PutLE(out, r.message, 4);
    PutLE(out, r.wParam, 8);
    PutLE(out, r.lParam, 8);
    PutLE(out, r.dwData, 8);
    PutLE(out, r.data.size(), 4);
    PutLE(out, 0, 4);
    out += r.data;
    return out;
}

bool DecodeRequestHead(const unsigned char* head, Request* r, uint32_t* dataLen) {
    const unsigned char* p = head;
    if (TakeLE(p, 4) != kRequestMagic || TakeLE(p, 2) != kVersion) return false;
    r->kind = uint16_t(TakeLE(p, 2));
    r->target = uint32_t(TakeLE(p, 4));
    r->message = uint32_t(TakeLE(p, 4));
    r->wParam = TakeLE(p, 8);
    r->lParam = TakeLE(p, 8);
    r->dwData = TakeLE(p, 8);
    *dataLen = uint32_t(TakeLE(p, 4));
    const uint32_t reserved = uint32_t(TakeLE(p, 4));
    if (reserved != 0 || (r->kind != kKindPost && r->kind != kKindSend)) return false;
    if (*dataLen > kMaxData) return false;
    if (*dataLen && !(r->kind == kKindSend && r->message == WM_COPYDATA)) return false;
    return true;
}

std::string EncodeReply(uint32_t status, uint64_t answer) {
    std::string out;
    PutLE(out, kReplyMagic, 4);
    PutLE(out, status, 4);
    PutLE(out, answer, 8);
    return out;
}

bool DecodeReply(const unsigned char* reply, uint32_t* status, uint64_t* answer) {
    const unsigned char* p = reply;
    if (TakeLE(p, 4) != kReplyMagic) return false;
    *status = uint32_t(TakeLE(p, 4));
    *answer = TakeLE(p, 8);
    return true;
}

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
    if (text.empty() || text.back() != '\n') return std::nullopt;
    std::vector<std::string> parts;
    size_t start = 0;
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
    if (!ParseNumber(parts[1], 10, 10, &pid) || pid == 0 || pid > 0x7FFFFFFF) return std::nullopt;
    if (!ParseNumber(parts[2], 16, 16, &nonce) || parts[2].size() != 16) return std::nullopt;
    if (!ParseNumber(parts[3], 16, 8, &style)) return std::nullopt;
    if (!Unhex(parts[4], &info.className) || !Unhex(parts[5], &info.title)) return std::nullopt;
    info.owner = PeerId{pid_t(pid), nonce};
    info.style = uint32_t(style);
    return info;
}

}  // namespace plat::bus_wire

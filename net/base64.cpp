// Base64 encoder and the decoder driven by a 256-entry table.
#include "net/base64.h"

CBase64::CBase64() {
    InitDecodeTable();
}

CBase64::~CBase64() = default;

void CBase64::InitDecodeTable() {
    for (auto& v : m_decode) v = kInvalid;
    for (int i = 0; i < 64; ++i) m_decode[uint8_t(kAlphabet[i])] = uint8_t(i);
    for (uint8_t c : {'\t', '\n', '\r', ' '}) m_decode[c] = kSkip;
}

int CBase64::DecodeString(const std::string& text, std::vector<uint8_t>& out) {
    return Decode(reinterpret_cast<const uint8_t*>(text.data()), text.size(), out);
}

int CBase64::DecodeBytes(const std::vector<uint8_t>& in, std::vector<uint8_t>& out) {
    return Decode(in.data(), in.size(), out);
}

int CBase64::EncodeString(const std::vector<uint8_t>& in, std::string& out) {
    out.clear();
    Encode(in.data(), in.size(), in.size() >= 54, out);
    return 1;
}

int CBase64::EncodeBytes(const std::vector<uint8_t>& in, std::vector<uint8_t>& out) {
    out.clear();
    Encode(in.data(), in.size(), false, out);
    return 1;
}

int CBase64::Decode(const uint8_t* p, size_t n, std::vector<uint8_t>& out) {
    out.clear();
    out.reserve(n / 4 * 3 + 3);
    uint32_t group = 0;
    int have = 0;  // characters of the current group
    for (size_t i = 0; i < n; ++i) {
        uint8_t c = p[i];
        if (c == '=') {
            // The group's bits so far hold have*6 bits: one byte after two characters, two after
            // three; fewer characters carry no whole byte.
            if (have == 2) {
                out.push_back(uint8_t(group >> 4));
            } else if (have == 3) {
                out.push_back(uint8_t(group >> 10));
                out.push_back(uint8_t(group >> 2));
            }
            return 1;
        }
        uint8_t v = m_decode[c];
        if (v == kSkip) continue;
        if (v == kInvalid) {
            out.clear();
            return 0;
        }
        group = (group << 6) | v;
        if (++have == 4) {
            out.push_back(uint8_t(group >> 16));
            out.push_back(uint8_t(group >> 8));
            out.push_back(uint8_t(group));
            group = 0;
            have = 0;
        }
    }
    if (have != 0) out.clear();
    return 0;
}

template <class Out>
void CBase64::Encode(const uint8_t* p, size_t n, bool breakLines, Out& out) {
    size_t chars = (n + 2) / 3 * 4;
    out.reserve(chars + (breakLines ? chars / 72 * 2 : 0));
    size_t column = 0;
    auto put = [&](char c) {
        out.push_back(static_cast<typename Out::value_type>(c));
        if (breakLines && ++column == 72) {
            out.push_back('\r');
            out.push_back('\n');
            column = 0;
        }
    };
    size_t i = 0;
    for (; i + 3 <= n; i += 3) {
        uint32_t v = uint32_t{p[i]} << 16 | uint32_t{p[i + 1]} << 8 | p[i + 2];
        put(kAlphabet[v >> 18]);
        put(kAlphabet[(v >> 12) & 63]);
        put(kAlphabet[(v >> 6) & 63]);
        put(kAlphabet[v & 63]);
    }
    if (n - i == 1) {
        uint32_t v = uint32_t{p[i]} << 16;
        put(kAlphabet[v >> 18]);
        put(kAlphabet[(v >> 12) & 63]);
        put('=');
        put('=');
    } else if (n - i == 2) {
        uint32_t v = uint32_t{p[i]} << 16 | uint32_t{p[i + 1]} << 8;
        put(kAlphabet[v >> 18]);
        put(kAlphabet[(v >> 12) & 63]);
        put(kAlphabet[(v >> 6) & 63]);
        put('=');
    }
}

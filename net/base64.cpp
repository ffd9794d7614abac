// Base64 encoder and the decoder driven by a 256-entry table.
#include "net/base64.h"

#include <cstring>

// Turns bytes into Base64 text and back. The constructor fills a 256-entry table that maps a
// character either to its 6-bit value or to one of two marks, skip and invalid, and decoding needs
// nothing else. The public methods are thin wrappers that pass a pointer and a size to one shared
// decoder and one shared encoder. Both of those size the output first, then write through a raw
// pointer, and the decoder trims the excess at the end.
CBase64::CBase64() {
    InitDecodeTable();
}

CBase64::~CBase64() = default;

// Everything starts as invalid, so the two later passes only mark what is accepted. '=' stays
// invalid here, and Decode tells it apart by the character itself.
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
    // The output is emptied before the input is read, so the two must be different vectors.
    out.clear();
    Encode(in.data(), in.size(), false, out);
    return 1;
}

int CBase64::Decode(const uint8_t* p, size_t n, std::vector<uint8_t>& out) {
    // Room for every whole group plus a last padded one: 8 characters give 9 bytes, of which at
    // most 6 are used.
    out.resize(n / 4 * 3 + 3);
    uint8_t* o = out.data();
    auto finish = [&](int result) {
        out.resize(size_t(o - out.data()));
        return result;
    };
    uint32_t group = 0;
    int have = 0;  // characters of the current group
    for (size_t i = 0; i < n; ++i) {
        const uint8_t c = p[i];
        const uint8_t v = m_decode[c];
        // Both marks (254 and 255) lie above the 6-bit values, so one comparison singles out real
        // data.
        if (v < 64) {
            group = (group << 6) | v;
            if (++have == 4) {
                o[0] = uint8_t(group >> 16);
                o[1] = uint8_t(group >> 8);
                o[2] = uint8_t(group);
                o += 3;
                group = 0;
                have = 0;
            }
            continue;
        }
        if (v == kSkip) continue;
        if (c != '=') {
            out.clear();
            return 0;
        }
        // The group's bits so far hold have * 6 bits: one byte after two characters, two after
        // three; fewer characters carry no whole byte.
        if (have == 2) {
            *o++ = uint8_t(group >> 4);
        } else if (have == 3) {
            *o++ = uint8_t(group >> 10);
            *o++ = uint8_t(group >> 2);
        }
        return finish(1);
    }
    if (have != 0) {
        out.clear();
        return 0;
    }
    // An empty input also ends here, so 0 with an empty out doesn't tell it from a failure.
    return finish(0);
}

template <class Out>
void CBase64::Encode(const uint8_t* p, size_t n, bool breakLines, Out& out) {
    // Sized once, then written through a pointer: the encoder is a tight loop over whole groups.
    const size_t chars = (n + 2) / 3 * 4;
    // Two more bytes for each full line: 60 input bytes give 80 characters, one break and 82 bytes
    // in all.
    out.resize(chars + (breakLines ? chars / 72 * 2 : 0));
    auto* o = reinterpret_cast<uint8_t*>(out.data());
    size_t column = 0;
    // Takes 24 bits, first byte on top. The single byte 0x4D arrives as 0x4D0000 with padding 2
    // and gives indices 19 and 16, so "TQ==".
    auto put4 = [&](uint32_t v, int padding) {
        uint8_t group[4] = {uint8_t(kAlphabet[v >> 18]), uint8_t(kAlphabet[(v >> 12) & 63]),
                            uint8_t(padding >= 2 ? '=' : kAlphabet[(v >> 6) & 63]),
                            uint8_t(padding >= 1 ? '=' : kAlphabet[v & 63])};
        if (!breakLines) {
            std::memcpy(o, group, 4);
            o += 4;
            return;
        }
        for (uint8_t c : group) {
            *o++ = c;
            if (++column == 72) {
                *o++ = '\r';
                *o++ = '\n';
                column = 0;
            }
        }
    };
    size_t i = 0;
    for (; i + 3 <= n; i += 3) put4(uint32_t{p[i]} << 16 | uint32_t{p[i + 1]} << 8 | p[i + 2], 0);
    if (n - i == 1) put4(uint32_t{p[i]} << 16, 2);
    if (n - i == 2) put4(uint32_t{p[i]} << 16 | uint32_t{p[i + 1]} << 8, 1);
}

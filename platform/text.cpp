// GBK conversions through iconv and GBK-aware byte helpers.
#include "platform/text.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>

namespace plat {
namespace {

// Converts with iconv; an unconvertible or cut sequence becomes '?' (one per bad input unit)
// and conversion goes on, so a stray byte never loses the rest of the text.
std::string Convert(const char* to, const char* from, std::string_view in, size_t badSkip) {
    iconv_t cd = iconv_open(to, from);
    if (cd == (iconv_t)-1) return std::string(in);
    std::string out;
    out.resize(in.size() * 2 + 8);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    size_t used = 0;
    while (srcLeft > 0) {
        char* dst = out.data() + used;
        size_t dstLeft = out.size() - used;
        size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        used = size_t(dst - out.data());
        if (r != (size_t)-1) break;
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        // EILSEQ or EINVAL: emit a replacement and step over the bad unit.
        if (out.size() - used < 1) out.resize(out.size() * 2);
        out[used++] = '?';
        size_t skip = badSkip;
        if (badSkip == 0) {
            // UTF-8 input: step over one byte and any continuation bytes after it.
            skip = 1;
            while (skip < srcLeft && (static_cast<unsigned char>(src[skip]) & 0xC0) == 0x80) ++skip;
        } else if (!IsGbkLeadByte(static_cast<unsigned char>(src[0])) || srcLeft < 2) {
            skip = 1;
        }
        if (skip > srcLeft) skip = srcLeft;
        src += skip;
        srcLeft -= skip;
    }
    iconv_close(cd);
    out.resize(used);
    return out;
}

}  // namespace

std::string GbkToUtf8(std::string_view gbk) { return Convert("UTF-8", "GBK", gbk, 2); }

std::string Utf8ToGbk(std::string_view utf8) { return Convert("GBK", "UTF-8", utf8, 0); }

std::u32string GbkToUnicode(std::string_view gbk) {
    std::string utf32 = Convert("UTF-32LE", "GBK", gbk, 2);
    std::u32string out(utf32.size() / 4, U'\0');
    for (size_t i = 0; i < out.size(); ++i) {
        const auto* b = reinterpret_cast<const unsigned char*>(utf32.data() + i * 4);
        out[i] = char32_t(b[0] | (b[1] << 8) | (b[2] << 16) | (uint32_t(b[3]) << 24));
    }
    return out;
}

size_t GbkCutLength(std::string_view text, size_t maxBytes) {
    size_t i = 0;
    size_t limit = text.size() < maxBytes ? text.size() : maxBytes;
    while (i < limit) {
        size_t step = IsGbkLeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1;
        if (i + step > limit) break;
        i += step;
    }
    return i;
}

std::string GbkCut(std::string_view text, size_t maxBytes) {
    return std::string(text.substr(0, GbkCutLength(text, maxBytes)));
}

namespace {
template <class F>
void MapAscii(char* s, size_t n, F f) {
    for (size_t i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (IsGbkLeadByte(c)) {
            ++i;  // the trail byte may look like a letter; leave it
            continue;
        }
        s[i] = char(f(c));
    }
}
unsigned char Up(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }
unsigned char Low(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }
}  // namespace

std::string GbkToUpperAscii(std::string_view text) {
    std::string s(text);
    MapAscii(s.data(), s.size(), Up);
    return s;
}

std::string GbkToLowerAscii(std::string_view text) {
    std::string s(text);
    MapAscii(s.data(), s.size(), Low);
    return s;
}

void GbkToLowerAsciiInPlace(char* text) {
    if (text) MapAscii(text, std::strlen(text), Low);
}

int GbkCompareNoCase(std::string_view a, std::string_view b) {
    size_t n = a.size() < b.size() ? a.size() : b.size();
    bool trail = false;
    for (size_t i = 0; i < n; ++i) {
        unsigned char ca = static_cast<unsigned char>(a[i]);
        unsigned char cb = static_cast<unsigned char>(b[i]);
        if (!trail) {
            ca = Low(ca);
            cb = Low(cb);
        }
        if (ca != cb) return ca < cb ? -1 : 1;
        trail = !trail && IsGbkLeadByte(static_cast<unsigned char>(a[i]));
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

}  // namespace plat

// GBK conversions through iconv and GBK-aware byte helpers.
#include "platform/text.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace plat {
namespace {

// The three conversions the program makes, each with a converter kept per thread: opening
// one loads and sets up its tables, which costs far more than converting a line.
enum Direction { kGbkToUtf8, kUtf8ToGbk, kGbkToUtf32, kDirections };

class Converters {
public:
    Converters() {
        for (iconv_t& cd : m_cd) cd = kNone;
    }
    ~Converters() {
        for (iconv_t cd : m_cd)
            if (cd != kNone) iconv_close(cd);
    }
    Converters(const Converters&) = delete;
    Converters& operator=(const Converters&) = delete;

    // The open converter, back in its initial state; (iconv_t)-1 when it cannot open.
    iconv_t Get(Direction d) {
        static const char* const kNames[kDirections][2] = {
            {"UTF-8", "GBK"}, {"GBK", "UTF-8"}, {"UTF-32LE", "GBK"}};
        if (m_cd[d] == kNone) m_cd[d] = iconv_open(kNames[d][0], kNames[d][1]);
        if (m_cd[d] != kNone) iconv(m_cd[d], nullptr, nullptr, nullptr, nullptr);
        return m_cd[d];
    }

private:
    static inline const iconv_t kNone = (iconv_t)-1;
    iconv_t m_cd[kDirections];
};

iconv_t ConverterFor(Direction d) {
    thread_local Converters converters;
    return converters.Get(d);
}

// The '?' that stands for a bad unit, in the encoding converted to: four bytes in UTF-32, so
// that the code points after it stay whole.
std::string_view Replacement(Direction d) {
    using namespace std::string_view_literals;
    return d == kGbkToUtf32 ? "?\0\0\0"sv : "?"sv;
}

// Converts with iconv; an unconvertible or cut sequence becomes '?' (one per bad input unit)
// and conversion goes on, so a stray byte never loses the rest of the text.
std::string Convert(Direction direction, std::string_view in, size_t badSkip) {
    iconv_t cd = ConverterFor(direction);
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
        const std::string_view mark = Replacement(direction);
        if (out.size() - used < mark.size()) out.resize(out.size() * 2 + mark.size());
        out.replace(used, mark.size(), mark);
        used += mark.size();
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
    out.resize(used);
    return out;
}

}  // namespace

std::string GbkToUtf8(std::string_view gbk) {
    return Convert(kGbkToUtf8, gbk, 2);
}

std::string Utf8ToGbk(std::string_view utf8) {
    return Convert(kUtf8ToGbk, utf8, 0);
}

std::u32string GbkToUnicode(std::string_view gbk) {
    std::string utf32 = Convert(kGbkToUtf32, gbk, 2);
    std::u32string out(utf32.size() / 4, U'\0');
    for (size_t i = 0; i < out.size(); ++i) {
        const auto* b = reinterpret_cast<const unsigned char*>(utf32.data() + i * 4);
        out[i] = char32_t(b[0] | (b[1] << 8) | (b[2] << 16) | (uint32_t(b[3]) << 24));
    }
    return out;
}

char32_t GbkCharToUnicode(std::string_view ch) {
    if (ch.empty()) return U'?';
    const auto lead = static_cast<unsigned char>(ch[0]);
    if (lead < 0x80) return lead;  // GBK's single bytes below 0x80 are ASCII
    iconv_t cd = ConverterFor(kGbkToUtf32);
    if (cd == (iconv_t)-1) return U'?';
    char* src = const_cast<char*>(ch.data());
    size_t srcLeft = std::min<size_t>(ch.size(), IsGbkLeadByte(lead) ? 2 : 1);
    unsigned char out[4];
    char* dst = reinterpret_cast<char*>(out);
    size_t dstLeft = sizeof out;
    if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == (size_t)-1 || dstLeft != 0) return U'?';
    return char32_t(out[0] | (out[1] << 8) | (out[2] << 16) | (uint32_t(out[3]) << 24));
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
unsigned char Up(unsigned char c) {
    return (c >= 'a' && c <= 'z') ? c - 32 : c;
}
unsigned char Low(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? c + 32 : c;
}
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

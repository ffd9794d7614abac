// GBK text helpers. Every string in the program holds GBK bytes; UTF-8 is only for what
// leaves the program for Linux (file names, font lookups, the clipboard, the terminal).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

// A byte of 0x81..0xFE starts a two-byte character.
inline bool IsGbkLeadByte(unsigned char c) {
    return c >= 0x81 && c <= 0xFE;
}

// Conversions through iconv (code page 936), with converters kept open per thread. Bytes that
// cannot be converted become '?'.
std::string GbkToUtf8(std::string_view gbk);
std::string Utf8ToGbk(std::string_view utf8);
// Unicode code points of a GBK text, for font lookups.
std::u32string GbkToUnicode(std::string_view gbk);
// The code point of the one character at the start of the text (a two-byte character when its
// first byte is a lead byte), without allocating: what the glyph renderer asks per character.
// '?' for a character GBK does not map or one cut short.
char32_t GbkCharToUnicode(std::string_view ch);

// The largest length <= maxBytes that does not split a two-byte character.
size_t GbkCutLength(std::string_view text, size_t maxBytes);
// The text cut to at most maxBytes bytes on a character boundary.
std::string GbkCut(std::string_view text, size_t maxBytes);

// Upper/lower case for ASCII letters only; both bytes of a two-byte character stay as they are.
std::string GbkToUpperAscii(std::string_view text);
std::string GbkToLowerAscii(std::string_view text);
void GbkToLowerAsciiInPlace(char* text);
// Case-insensitive compare of ASCII letters, GBK-aware; <0, 0, >0 like strcmp.
int GbkCompareNoCase(std::string_view a, std::string_view b);

}  // namespace plat

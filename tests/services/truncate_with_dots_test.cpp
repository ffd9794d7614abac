// The dotted cut of GBK texts: whole texts up to the size with their terminator, cuts that
// never split a character and always leave size - 1 bytes, and sizes with no room for dots.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "services/truncate_with_dots.h"

namespace {

TEST(TruncateWithDots, CutsOnCharacterBoundaries) {
    struct Case {
        const char* source;
        int size;
        std::string cut;
    };
    const Case cases[] = {
        {"abcdefghijkl", 10, "abcdefg.."},
        {"一二三四五六", 10, "一二三四."},  // the character at size - 4 taken whole, one dot
        {"a一二三四五", 10, "a一二三.."},   // a character ended at size - 3
        {"a一二三四", 10, "a一二三四"},     // 9 bytes: whole
        {"abcdefghij", 10, "abcdefghij"},   // exactly size bytes: whole
        {"一二三四五", 10, "一二三四五"},
        {"abc", 10, "abc"},
        {"", 10, ""},
        {"abcdefghijklmn", 12, "abcdefghi.."},
        {"abcdef", 5, "ab.."},
        {"abcde", 4, ""},  // no room for a cut
        {"abc", 2, ""},
        {"abcdef\x80ghijk", 10, "abcdef\x80.."},  // 0x80 at size - 4 starts no character
    };
    for (const Case& c : cases) {
        char out[32];
        std::memset(out, 'X', sizeof out);
        TruncateWithDots(c.source, out, c.size);
        EXPECT_EQ(std::string(out), c.cut) << c.source << " " << c.size;
        EXPECT_LE(std::strlen(out), size_t(c.size));
        EXPECT_EQ(out[c.size + 1], 'X') << "wrote past size + 1";
        if (std::strlen(c.source) > size_t(c.size) && c.size >= 5) {
            EXPECT_EQ(std::strlen(out), size_t(c.size - 1)) << c.source;
        }
        EXPECT_EQ(TruncateWithDots(std::string(c.source), c.size), c.cut);
    }
}

TEST(TruncateWithDots, NeverSplitsACharacterAtAnySize) {
    const std::string text = "a一b二三c四五六d";
    for (int size = 5; size < int(text.size()); ++size) {
        const std::string cut = TruncateWithDots(text, size);
        ASSERT_EQ(cut.size(), size_t(size - 1)) << size;
        const std::string kept = cut.substr(0, cut.find('.'));
        EXPECT_EQ(text.compare(0, kept.size(), kept), 0) << size;
        size_t i = 0;
        while (i < kept.size()) i += static_cast<unsigned char>(kept[i]) > 0x80 ? 2 : 1;
        EXPECT_EQ(i, kept.size()) << "split at size " << size;
    }
}

}  // namespace

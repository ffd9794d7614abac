// Resource keys: the worked hash values, byte-exact hashing and the key order.
#include <gtest/gtest.h>

#include <map>

#include "engine/resource_key.h"

namespace {

// Checks the three-word keys made from resource names: first against fixed numbers and the single
// hash functions, then through pairs that must or must not be equal, and last through the ordering
// that a std::map relies on.
TEST(ResourceKey, WorkedValues) {
    struct Case {
        const char* name;
        uint32_t rs, js, h31;
    } cases[] = {
        {"abc", 822160044u, 446371745u, 96354u},
        {"\xC5", 2147483589u, 787808489u, 197u},
        {"", 0u, 1315423911u & 0x7FFFFFFFu, 0u},
    };
    // The one-byte name tells signed from unsigned reading: 0xC5 taken as signed is -59, whose low
    // 31 bits are 2147483589, the rs value, while h31 takes the same byte as 197.
    for (const Case& c : cases) {
        ResourceKey k = MakeResourceKey(c.name);
        EXPECT_EQ(k.rs, c.rs) << c.name;
        EXPECT_EQ(k.js, c.js) << c.name;
        EXPECT_EQ(k.h31, c.h31) << c.name;
        EXPECT_EQ(k.rs, RsHash(c.name));
        EXPECT_EQ(k.js, JsHash(c.name));
        EXPECT_EQ(k.h31, Hash31(c.name));
    }
    EXPECT_EQ(MakeResourceKey(nullptr), MakeResourceKey(""));
}

TEST(ResourceKey, BytesAreHashedUnchanged) {
    EXPECT_FALSE(MakeResourceKey("abc") == MakeResourceKey("ABC"));
    EXPECT_FALSE(MakeResourceKey("a/b") == MakeResourceKey("a\\b"));
    EXPECT_FALSE(MakeResourceKey("abc") == MakeResourceKey(" abc"));
    EXPECT_EQ(MakeResourceKey(std::string("牌背面")), MakeResourceKey("牌背面"));
    // Reading stops at the zero byte.
    EXPECT_EQ(MakeResourceKey(std::string("ab\0cd", 5)), MakeResourceKey("ab"));
    EXPECT_EQ(ExtensionHash(".bmp"), RsHash(".bmp"));
}

TEST(ResourceKey, OrderIsLexicographicOnUnsignedWords) {
    // Each pair is settled by a different word: rs puts a before b despite a's large js, and js
    // puts c before d. Compared as signed, c's 0x80000000 would wrongly sort before b's 0.
    const ResourceKey a{1, 0xFFFFFFFFu, 0}, b{2, 0, 0}, c{2, 0, 0x80000000u}, d{2, 1, 0};
    EXPECT_TRUE(CompareResourceKey(a, b));
    EXPECT_TRUE(CompareResourceKey(b, c));
    EXPECT_TRUE(CompareResourceKey(c, d));
    EXPECT_FALSE(CompareResourceKey(b, b));
    EXPECT_FALSE(CompareResourceKey(d, a));

    std::map<ResourceKey, int, ResourceKeyLess> map;
    map[MakeResourceKey("x")] = 1;
    map[MakeResourceKey("X")] = 2;
    map[MakeResourceKey("x")] = 3;
    EXPECT_EQ(map.size(), 2u);
    EXPECT_EQ(map[MakeResourceKey("x")], 3);
}

}  // namespace

// The record toolkit: every field kind round-trips at its place, short input never reaches the
// destination, text fields stay within their bytes, and the cursor's reads stop at the end.
#include <gtest/gtest.h>

#include <climits>

#include "platform/record_io.h"

namespace {

// The underlying type fixes the field at two bytes, and the negative value shows that the sign
// survives: -2 is stored as FE FF.
enum class Kind : int16_t { None = 0, Far = -2 };

// A nested record of 2 + 4 = 6 bytes. The compiler would normally pad the struct to 8, so copying
// it whole would give the wrong layout.
struct Inner {
    static constexpr size_t kSize = 6;
    uint16_t a;
    int32_t b;
    // R is deduced as const or non-const, so one list of fields serves both writing and reading.
    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.a), v(r.b);
    }
};

// One field of every kind, at odd offsets so that no field falls where the compiler puts it.
struct Every {
    // Written out in field order, the sum gives the offsets used below: text starts at 22, raw at
    // 27, words at 30, names at 42, inner at 48 and inners at 54.
    static constexpr size_t kSize = 1 + 1 + 2 + 2 + 4 + 4 + 8 + 5 + 3 + 12 + 2 * 3 + 6 + 2 * 6;
    uint8_t u8;
    int8_t i8;
    int16_t i16;
    Kind kind;
    int32_t i32;
    uint32_t u32;
    int64_t i64;
    char text[5];
    uint8_t raw[3];
    int32_t words[3];
    char names[2][3];
    Inner inner;
    Inner inners[2];
    // The order of the calls is the order in the record, whatever the order of the members. A new
    // field needs its place here, its bytes in kSize and a row in the offset table.
    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.u8), v(r.i8), v(r.i16), v(r.kind), v(r.i32), v(r.u32), v(r.i64), v(r.text), v(r.raw);
        v(r.words), v(r.names), v(r.inner), v(r.inners);
    }
};
// Repeats the total as a plain number, so that a slip in the sum above stops the build.
static_assert(plat::RecordSize<Every>() == 66);

// Negative numbers and values with differing bytes make a lost sign or a swapped byte order
// visible, and the zero inside raw shows that plain bytes are not cut like text.
Every Sample() {
    Every e{};
    e.u8 = 0xF1;
    e.i8 = -3;
    e.i16 = -2;
    e.kind = Kind::Far;
    e.i32 = -123456789;
    e.u32 = 0xA1B2C3D4;
    e.i64 = -0x0102030405060708LL;
    plat::SetFieldText(e.text, "abcd");
    e.raw[0] = 1, e.raw[1] = 0, e.raw[2] = 0xFF;
    e.words[0] = 1, e.words[1] = -1, e.words[2] = INT32_MIN;
    plat::SetFieldText(e.names[0], "x");
    plat::SetFieldText(e.names[1], "yz");
    e.inner = {0xBEEF, 7};
    e.inners[0] = {1, -1};
    e.inners[1] = {2, 0x7FFFFFFF};
    return e;
}

// Compares the written bytes, not the structs, so padding between the members has no influence.
bool Same(const Every& a, const Every& b) {
    return plat::RecordBytes(a) == plat::RecordBytes(b);
}

TEST(RecordIo, EveryFieldKindSitsAtItsOffsetAndRoundTrips) {
    const std::vector<uint8_t> b = plat::RecordBytes(Sample());
    ASSERT_EQ(b.size(), Every::kSize);
    // The rows join without a gap from 0 to 66, so every byte of the record is checked. Numbers
    // are stored low byte first: 0xA1B2C3D4 becomes D4 C3 B2 A1.
    struct Field {
        size_t at;
        std::vector<uint8_t> bytes;
    } fields[] = {
        {0, {0xF1, 0xFD}},                                       // u8, i8
        {2, {0xFE, 0xFF, 0xFE, 0xFF}},                           // i16, enum
        {6, {0xEB, 0x32, 0xA4, 0xF8}},                           // i32
        {10, {0xD4, 0xC3, 0xB2, 0xA1}},                          // u32
        {14, {0xF8, 0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE}},  // i64
        {22, {'a', 'b', 'c', 'd', 0, 1, 0, 0xFF}},               // text, raw
        {30, {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0x80}},
        {42, {'x', 0, 0, 'y', 'z', 0}},  // names
        {48, {0xEF, 0xBE, 7, 0, 0, 0}},  // inner
        {54, {1, 0, 0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0xFF, 0xFF, 0xFF, 0x7F}},
    };
    for (const auto& f : fields) {
        EXPECT_EQ(
            std::vector<uint8_t>(b.begin() + long(f.at), b.begin() + long(f.at + f.bytes.size())),
            f.bytes)
            << "at " << f.at;
    }
    Every back{};
    ASSERT_TRUE(plat::ReadRecord(back, b.data(), b.size()));
    EXPECT_TRUE(Same(back, Sample()));
    // Same sees only what Visit passes on; these checks look at the members directly.
    EXPECT_EQ(back.kind, Kind::Far);
    EXPECT_EQ(back.i64, -0x0102030405060708LL);
    EXPECT_EQ(plat::FieldText(back.names[1]), "yz");
}

TEST(RecordIo, EveryTruncationFailsAndLeavesTheDestinationAsItWas) {
    const std::vector<uint8_t> b = plat::RecordBytes(Sample());
    // Marked with values of its own, so that a destination that was cleared differs from one that
    // was left alone.
    Every before{};
    before.i32 = 42;
    plat::SetFieldText(before.text, "keep");
    for (size_t n = 0; n < Every::kSize; ++n) {
        // A fresh copy for each length keeps a partial write in one round from hiding in the next.
        Every dest = before;
        EXPECT_FALSE(plat::ReadRecord(dest, b.data(), n)) << n;
        EXPECT_TRUE(Same(dest, before)) << n;
        plat::ByteCursor in(b.data(), n);
        EXPECT_FALSE(in.Record(dest)) << n;
        EXPECT_EQ(in.Position(), 0u);
        EXPECT_TRUE(Same(dest, before)) << n;
    }
    Every dest = before;
    // Null input fails even when the stated length is enough.
    EXPECT_FALSE(plat::ReadRecord(dest, nullptr, Every::kSize));
    // One byte too small, 65 instead of 66; the filling would reveal a write that began before the
    // size was checked.
    std::vector<uint8_t> small(Every::kSize - 1, 0xAA);
    EXPECT_FALSE(plat::WriteRecord(Sample(), small.data(), small.size()));
    EXPECT_EQ(small, std::vector<uint8_t>(Every::kSize - 1, 0xAA));  // nothing written
}

TEST(RecordIo, TextFieldsAreReadOnlyWithinTheirBytes) {
    // Two-byte characters must not be halved. In the last case keeping four bytes would leave CF
    // without its B7, so the text ends after three.
    struct Case {
        const char* field;
        std::string want;
    } cases[] = {
        {"ab\0\xFF\xFF", "ab"},              // terminated: the text up to the zero
        {"abcde", "abcd"},                   // no zero: the last byte gives way to one
        {"ab\xD3\xCE\xCF", "ab\xD3\xCE"},    // no zero, a lead byte last: cut before it
        {"a\xD3\xCE\xCF\xB7", "a\xD3\xCE"},  // no zero, a whole character last: it goes whole
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> b = plat::RecordBytes(Sample());
        // Offset 22 is the text field. All five bytes are copied, since a string copy would stop
        // at the zero inside the first case.
        std::memcpy(&b[22], c.field, 5);
        Every back{};
        ASSERT_TRUE(plat::ReadRecord(back, b.data(), b.size()));
        EXPECT_EQ(plat::FieldText(back.text), c.want);
        EXPECT_NE(std::memchr(back.text, 0, sizeof back.text), nullptr);
        EXPECT_EQ(back.raw[0], 1);  // the next field is its own
    }
    // Nothing is terminated here, unlike after ReadRecord, so the array's size is the only limit.
    char raw[4] = {'q', 'q', 'q', 'q'};
    EXPECT_EQ(plat::FieldText(raw), "qqqq");  // a field in memory: never past its size
}

TEST(RecordIo, SetFieldTextCutsOnCharacterBoundariesAndZeroesTheRest) {
    // Four of the five bytes can hold text. "abc" with a two-byte character needs five, so the
    // character is dropped whole and bytes 3 and 4 become zero.
    struct Case {
        std::string text;
        std::string want;
    } cases[] = {{"", ""},
                 {"abcd", "abcd"},
                 {"abcdef", "abcd"},
                 {"abc\xD3\xCE", "abc"},
                 {"\xD3\xCE\xCF\xB7", "\xD3\xCE\xCF\xB7"}};
    for (const auto& c : cases) {
        char f[5];
        // Filled with 'x' so that a byte SetFieldText leaves untouched shows up in the loop below.
        std::memset(f, 'x', sizeof f);
        plat::SetFieldText(f, c.text);
        EXPECT_EQ(plat::FieldText(f), c.want) << c.text;
        for (size_t i = c.want.size(); i < sizeof f; ++i) EXPECT_EQ(f[i], 0) << c.text << i;
    }
}

TEST(RecordIo, CursorReadsStopAtTheEndAndLeaveThePositionAlone) {
    const uint8_t b[] = {1, 2, 3, 4, 5, 6, 7};
    plat::ByteCursor in(b, sizeof b);
    uint32_t u = 0;
    uint16_t h = 0;
    uint8_t c = 0;
    ASSERT_TRUE(in.U16(h));
    EXPECT_EQ(h, 0x0201);
    ASSERT_TRUE(in.U32(u));
    EXPECT_EQ(u, 0x06050403u);
    // Two and four bytes are consumed, so one of the seven is left: too few for U16 or Skip(2),
    // which must not use it up, and enough for U8.
    EXPECT_FALSE(in.U16(h));
    EXPECT_FALSE(in.Skip(2));
    EXPECT_EQ(in.Position(), 6u);
    ASSERT_TRUE(in.U8(c));
    EXPECT_FALSE(in.U8(c));
    EXPECT_EQ(in.Remaining(), 0u);

    // Offset reads: bounded by the whole range, never moving the position.
    struct Case {
        size_t offset;
        bool ok;
    } cases[] = {{0, true},        {3, true}, {4, false}, {7, false}, {SIZE_MAX - 1, false},
                 {SIZE_MAX, false}};
    for (auto k : cases) {
        int32_t v = -7;
        EXPECT_EQ(in.ReadI32At(k.offset, v), k.ok) << k.offset;
        if (!k.ok) {
            EXPECT_EQ(v, -7) << k.offset;
        }
    }
    int32_t v = 0;
    // The cursor already stands at the end, yet this read succeeds: offsets count from the start
    // of the range.
    ASSERT_TRUE(in.ReadI32At(3, v));
    EXPECT_EQ(v, 0x07060504);
    EXPECT_EQ(in.Position(), 7u);
    std::string text;
    EXPECT_TRUE(in.ReadTextAt(5, 2, text));
    EXPECT_FALSE(in.ReadTextAt(6, 2, text));
    // A null range counts as empty, whatever length is given with it.
    plat::ByteCursor none(nullptr, 100);
    EXPECT_FALSE(none.ReadU8At(0, c));
    EXPECT_EQ(none.Size(), 0u);
}

}  // namespace

// Byte layouts of the table's records, the checked seat list and the chair labels.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "rules/table_records.h"

namespace {

// Fills every 32-bit word of a record with its own word index + 1000, writes it and checks that
// the word at each named offset came out little-endian at that offset.
template <class R>
std::vector<uint8_t> Written(const R& r) {
    // The buffer is four bytes longer than the record and filled with 0xEE. Zeros found later were
    // therefore put there by the writer, and a write that runs over changes the byte at R::kSize,
    // checked below.
    std::vector<uint8_t> out(R::kSize + 4, 0xEE);
    EXPECT_TRUE(plat::WriteRecord(r, out.data(), out.size()));
    EXPECT_EQ(out[R::kSize], 0xEE) << "wrote past the record";
    return out;
}

// Reads four bytes from off without a bounds check, so off + 4 must not pass the vector's end.
int32_t WordAt(const std::vector<uint8_t>& b, size_t off) {
    return plat::GetLeI32(&b[off]);
}

TEST(TableRecords, TableInfoFieldsSitAtTheirOffsets) {
    TableInfoRecord r{};
    // Four different bytes make the order visible: the low byte 04 must land at offset 0 and the
    // high byte 01 at offset 3.
    r.roomId = 0x01020304;
    r.scoreFactor = -1;
    r.chairCount = 3;
    r.baseScore = 5;
    r.baseDeposit = 6;
    // First and last element together pin the array's place and length: it starts at 20, element 7
    // is at 20 + 7 * 4 = 48, and gameCount follows at 52.
    r.chairState[0] = 7;
    r.chairState[7] = 8;
    r.gameCount = 9;
    r.kickSeconds = 120;
    const auto b = Written(r);
    EXPECT_EQ(b[0], 0x04);
    EXPECT_EQ(b[3], 0x01);
    const std::pair<size_t, int32_t> want[] = {{4, -1}, {8, 3},  {12, 5}, {16, 6},
                                               {20, 7}, {48, 8}, {52, 9}, {56, 120}};
    for (auto [off, v] : want) EXPECT_EQ(WordAt(b, off), v) << off;
    // The record leaves this tail at zero, but the buffer held 0xEE, so the writer has to clear
    // bytes 60 to 87 itself.
    for (size_t i = 60; i < 88; ++i) EXPECT_EQ(b[i], 0) << i;
}

TEST(TableRecords, GameResultFieldsSitAtTheirOffsets) {
    GameResultRecord r{};
    r.endReason = 4;
    r.flags = 0x10;
    r.chairCount = 3;
    r.gameCount = 2;
    r.bankerChair = 1;
    // Elements other than the first also check the array's start: teams[2] at 28 puts teams at 20,
    // and units[1] at 60 puts units at 56.
    r.teams[2] = 22;
    r.bankerSide = 1;
    r.units[1] = -3;
    r.baseScore = 10;
    r.baseDeposit = 100;
    // The per-chair arrays from here on take 8 * 4 = 32 bytes each, so their first elements are
    // expected at 96, 128, 160, 192 and 224. levelAfter starts at 256, which puts its last element
    // at 284.
    r.scoreBefore[0] = 11;
    r.depositBefore[0] = 12;
    r.scoreDelta[0] = 13;
    r.depositDelta[0] = 14;
    r.fee[0] = 15;
    r.levelAfter[7] = 19;
    // Titles are 16 bytes each from 288, so title 1 starts at 304. Eight of them end at 416, where
    // resultBase is expected.
    plat::SetFieldText(r.levelTitle[1], "ab");
    r.resultBase = 77;
    r.absentMask = 0x4;
    const auto b = Written(r);
    const std::pair<size_t, int32_t> want[] = {
        {0, 4},    {4, 0x10}, {8, 3},    {12, 2},   {16, 1},   {28, 22},
        {52, 1},   {60, -3},  {88, 10},  {92, 100}, {96, 11},  {128, 12},
        {160, 13}, {192, 14}, {224, 15}, {284, 19}, {416, 77}, {420, 0x4}};
    for (auto [off, v] : want) EXPECT_EQ(WordAt(b, off), v) << off;
    EXPECT_EQ(b[288 + 16], 'a');
    EXPECT_EQ(b[288 + 17], 'b');
    EXPECT_EQ(b[288 + 18], 0);
}

TEST(TableRecords, ScoreRecordAndEndHeadFieldsSitAtTheirOffsets) {
    ScoreRecord s{};
    // The pointers stand in wire order, so the index gives both the value (1000 + i) and the
    // offset (4 * i). word48, for example, has index 12 and offset 48. A member added to the
    // layout must go in at its own place here.
    int32_t* words[] = {&s.userId,        &s.roomId,       &s.scoreFactor, &s.chair,
                        &s.hostValue,     &s.baseScore,    &s.baseDeposit, &s.scoreBefore,
                        &s.depositBefore, &s.playMinutes,  &s.playSeconds, &s.games,
                        &s.word48,        &s.won,          &s.lost,        &s.drawn,
                        &s.scoreDelta,    &s.depositDelta, &s.levelAfter};
    for (size_t i = 0; i < std::size(words); ++i) *words[i] = int32_t(1000 + i);
    // The nineteen words end at 76 and the title takes 16 bytes, so the fee is expected at 92, the
    // number also used as its value.
    s.fee = 92;
    plat::SetFieldText(s.levelTitle, "t");
    auto b = Written(s);
    for (size_t i = 0; i < std::size(words); ++i) EXPECT_EQ(WordAt(b, 4 * i), 1000 + int(i));
    EXPECT_EQ(b[76], 't');
    EXPECT_EQ(WordAt(b, 92), 92);

    EndHead h{};
    h.recordCount = 3;
    h.roomId = 4;
    h.hostValue = 5;
    h.flags = 0x201;
    h.resetTick = -2;
    b = Written(h);
    const std::pair<size_t, int32_t> want[] = {{0, 3}, {4, 4}, {8, 5}, {16, 0x201}, {24, -2}};
    for (auto [off, v] : want) EXPECT_EQ(WordAt(b, off), v) << off;
}

TEST(TableRecords, LeaverRecordAndSeatSummaryLayouts) {
    LeaverRecord l{};
    // The order differs from ScoreRecord: here the fee (40) comes before the level (44) and the
    // title (48), while there the fee follows the title.
    l.userId = 1;
    l.levelAfter = 12;
    l.fee = 11;
    plat::SetFieldText(l.levelTitle, "xy");
    auto b = Written(l);
    EXPECT_EQ(WordAt(b, 0), 1);
    EXPECT_EQ(WordAt(b, 40), 11);
    EXPECT_EQ(WordAt(b, 44), 12);
    EXPECT_EQ(b[48], 'x');

    SeatSummary s{};
    s.chairCount = 3;
    // Entries start at 20 and take 52 bytes each, so entry 1 is at 72, its level at 88 and its
    // title at 92.
    s.entries[1].userId = 501;
    s.entries[1].level = 7;
    plat::SetFieldText(s.entries[1].levelTitle, "z");
    b = Written(s);
    EXPECT_EQ(WordAt(b, 0), 3);
    EXPECT_EQ(WordAt(b, 20 + 52), 501);
    EXPECT_EQ(WordAt(b, 20 + 52 + 16), 7);
    EXPECT_EQ(b[20 + 52 + 20], 'z');
    EXPECT_EQ(s.WireSize(), 20u + 3 * 52);
    s.chairCount = 99;  // never more than the record holds
    EXPECT_EQ(s.WireSize(), SeatSummary::kSize);
    // A negative count is taken as no entries, which leaves the 20-byte head.
    s.chairCount = -1;
    EXPECT_EQ(s.WireSize(), 20u);
}

TEST(TableRecords, ShortBuffersAreRefusedWholly) {
    ScoreRecord s{};
    s.userId = 9;
    std::vector<uint8_t> out(ScoreRecord::kSize - 1, 0xEE);
    EXPECT_FALSE(plat::WriteRecord(s, out.data(), out.size()));
    // The refusal has to come before the first byte is written, so the caller's buffer keeps what
    // it held.
    EXPECT_EQ(out[0], 0xEE);
    ScoreRecord back{};
    back.userId = 5;
    EXPECT_FALSE(plat::ReadRecord(back, out.data(), out.size()));
    // A refused read leaves the target record as it was, not cleared or half filled.
    EXPECT_EQ(back.userId, 5);
    out.resize(ScoreRecord::kSize);
    ASSERT_TRUE(plat::WriteRecord(s, out.data(), out.size()));
    ASSERT_TRUE(plat::ReadRecord(back, out.data(), out.size()));
    EXPECT_EQ(back.userId, 9);
}

TEST(TableRecords, TextFieldsAreCutOnCharacterBoundariesAndTerminated) {
    char f[6];
    // Filling with a letter first shows that the zeros after the text come from SetFieldText.
    std::memset(f, 'q', sizeof f);
    // The text is six bytes, as long as the field, but one byte must stay for the terminator. Five
    // bytes would split the second two-byte character, so four are kept and the rest is zeroed.
    plat::SetFieldText(f, "ab\xD3\xCE\xCF\xB7");  // two ASCII, two two-byte characters
    // The explicit length keeps the zero bytes in the comparison; without it the string would end
    // at the first one.
    EXPECT_EQ(std::string(f, 6), std::string("ab\xD3\xCE\0\0", 6));
    EXPECT_EQ(plat::FieldText(f), "ab\xD3\xCE");
    std::memset(f, 'q', sizeof f);  // no terminator: read stops at the field's end
    EXPECT_EQ(plat::FieldText(f), "qqqqqq");
}

TEST(TableRecords, ChairLabelsAreGbkBytes) {
    const std::string prefix = "\xD3\xCE\xCF\xB7\xCD\xE6\xBC\xD2";
    // Escapes fix the expected bytes whatever character set the compiler uses for literals.
    const char* labels[] = {"\xBC\xD7", "\xD2\xD2", "\xB1\xFB", "\xB6\xA1",
                            "\xCE\xEC", "\xBC\xBA", "\xB8\xFD", "\xD0\xC1"};
    for (int c = 0; c < 8; ++c)
        EXPECT_EQ(ChairLabel(c), prefix + "\xA1\xBE" + labels[c] + "\xA1\xBF") << c;
    // This literal matches only when the compiler stores literals as GBK, so it also guards that
    // build setting.
    EXPECT_EQ(ChairLabel(3), "游戏玩家【丁】");
    // An index outside 0 to 7 gives the bare prefix, without brackets.
    EXPECT_EQ(ChairLabel(8), prefix);
    EXPECT_EQ(ChairLabel(-1), prefix);
}

// A seat list with the given stated count and presence words.
std::vector<uint8_t> SeatList(int32_t count, std::vector<int32_t> present, size_t entries) {
    // The buffer is sized by entries while the stated count is written separately, so a test can
    // make the two disagree. The presence words are written unchecked and must fit the buffer.
    std::vector<uint8_t> b(SeatListRecord::kEntriesOffset + entries * SeatListRecord::kEntrySize);
    plat::SetLeI32(&b[SeatListRecord::kCountOffset], count);
    for (size_t i = 0; i < present.size(); ++i)
        plat::SetLeI32(&b[SeatListRecord::kPresentOffset + 4 * i], present[i]);
    return b;
}

TEST(TableRecords, SeatListCountsAreCappedToTheBufferAndTheCaller) {
    // The usable count is the smallest of the stated count, the entries the buffer holds, the
    // caller's max and 13, and never below 0. With 3 stated, room for 2 and a max of 8, it is 2.
    struct Case {
        int32_t stated;
        size_t entriesInBuffer;
        int max;
        int want;
    } cases[] = {
        {3, 3, 3, 3},           // as stated
        {5, 8, 3, 3},           // more than the table has chairs
        {3, 2, 8, 2},           // buffer ends early
        {-4, 3, 3, 0},          // negative count
        {0x7fffffff, 8, 8, 8},  // absurd count
        {20, 20, 20, 13},       // never more than the presence words can say
    };
    for (const Case& c : cases) {
        auto b = SeatList(c.stated, {}, c.entriesInBuffer);
        SeatListRecord list(b.data(), b.size());
        EXPECT_EQ(list.UsableCount(c.max), c.want) << c.stated << " " << c.entriesInBuffer;
    }
    SeatListRecord none(nullptr, 0);
    EXPECT_EQ(none.UsableCount(8), 0);
    EXPECT_FALSE(none.IsPresent(0));
    EXPECT_EQ(none.Entry(0), nullptr);
    uint8_t tiny[10] = {};
    SeatListRecord small(tiny, sizeof tiny);
    EXPECT_EQ(small.StatedCount(), 0);
    EXPECT_EQ(small.UsableCount(8), 0);
}

TEST(TableRecords, SeatListEntriesAreReadInsideTheBufferOnly) {
    // Seat 1 is absent but its entry still takes its space, so entry 2 is found by its index, not
    // by counting the seats present.
    auto b = SeatList(3, {1, 0, 1}, 3);
    uint8_t* e2 = &b[SeatListRecord::kEntriesOffset + 2 * SeatListRecord::kEntrySize];
    plat::SetLeI32(e2 + SeatListRecord::kChairOffset, 2);
    std::memcpy(e2 + SeatListRecord::kNameOffset, "\xD3\xCE", 2);
    SeatListRecord list(b.data(), b.size());
    EXPECT_TRUE(list.IsPresent(0));
    EXPECT_FALSE(list.IsPresent(1));
    EXPECT_TRUE(list.IsPresent(2));
    EXPECT_FALSE(list.IsPresent(3));
    EXPECT_FALSE(list.IsPresent(-1));
    EXPECT_EQ(list.Entry(2), e2);
    EXPECT_EQ(list.EntryChair(2), 2);
    EXPECT_EQ(list.EntryName(2), "\xD3\xCE");
    // Entry 3 would begin where the buffer ends. The answer is -1 because 0 is a real chair.
    EXPECT_EQ(list.EntryChair(3), -1);
    EXPECT_EQ(list.EntryName(3), "");
}

}  // namespace

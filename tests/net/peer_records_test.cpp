// The records the client shares with the stand-in server and hall, pinned to fixed bytes: every
// named field at its offset of the wire layout (written out here, not taken from the structures),
// the bytes no field names zero, the size, and the same bytes read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "net/hall_records.h"
#include "net/player_records.h"
#include "net/wire_format.h"
#include "platform/record_io.h"

namespace {

// Fills a record field by field and, beside it, the bytes the wire layout says it must give.
template <class R>
class Layout {
public:
    // The record is cleared with memset, not only its members, so padding and bytes no field names
    // start at zero, as m_bytes does. Check can then hold every byte of the record to account.
    Layout() : m_bytes(R::kSize, 0) { std::memset(&m_record, 0, sizeof m_record); }

    // A word of a value that names its offset, so a field one place off shows.
    template <class T>
    Layout& Word(T R::*field, size_t offset) {
        // Offset 20 gives 0xA5000014. The fixed top byte keeps the word at offset 0 from being
        // zero, so a field that was never written can't pass for one that was.
        const uint32_t value = 0xA5000000u + uint32_t(offset);
        m_record.*field = T(value);
        // The expected bytes come from the offset written in the test, so a member that moves in
        // the structure doesn't take its expectation with it.
        plat::SetLe32(&m_bytes[offset], value);
        ExpectAt(&(m_record.*field), offset);
        return *this;
    }
    // N is deduced from the member, so only a char array fits here. The text has to be shorter
    // than the field, as the copy into m_bytes has no bound of its own.
    template <size_t N>
    Layout& Text(char (R::*field)[N], size_t offset, const char* text) {
        plat::SetFieldText(m_record.*field, text);
        // Only the characters are copied, without the terminator. The rest of the field stays zero
        // in m_bytes, so Check also demands zeros behind the text.
        std::memcpy(&m_bytes[offset], text, std::strlen(text));
        ExpectAt(&(m_record.*field), offset);
        return *this;
    }
    // Record() and Bytes() let a test set what Word() and Text() can't reach, such as an array
    // element. Both sides must be changed together, or Check fails.
    R& Record() { return m_record; }
    std::vector<uint8_t>& Bytes() { return m_bytes; }

    // Call this after the last field is set. It compares whole images, so one stray byte between
    // fields is enough to fail.
    void Check() const {
        EXPECT_EQ(sizeof(R), R::kSize);
        EXPECT_EQ(plat::RecordBytes(m_record), m_bytes);
        R back;
        ASSERT_TRUE(plat::ReadRecord(back, m_bytes.data(), m_bytes.size()));
        EXPECT_EQ(plat::RecordBytes(back), m_bytes);
        // One byte less than kSize must be refused, not read as a record with a missing tail.
        EXPECT_FALSE(plat::ReadRecord(back, m_bytes.data(), m_bytes.size() - 1));
    }

private:
    // Measures the member's real distance from the start of the record, so a misplaced field fails
    // by itself and not just as a difference somewhere in Check.
    void ExpectAt(const void* field, size_t offset) const {
        EXPECT_EQ(static_cast<const uint8_t*>(field) - reinterpret_cast<const uint8_t*>(&m_record),
                  ptrdiff_t(offset));
    }

    R m_record;
    std::vector<uint8_t> m_bytes;
};

// The spans 12 to 19, 152 to 163 and 168 to 319 are set by no call here, so they must come out
// zero.
TEST(PeerRecords, PlayerRecord) {
    using R = PlayerRecord;
    Layout<R> l;
    l.Word(&R::userId, 0).Word(&R::userFlags, 4).Word(&R::status, 8);
    l.Text(&R::name, 20, "player").Text(&R::nickname, 52, "nick");
    l.Word(&R::gender, 68).Word(&R::valueB, 72).Word(&R::characterId, 76).Word(&R::silver, 80);
    l.Word(&R::levelId, 84).Text(&R::levelName, 88, "level");
    l.Word(&R::score, 104).Word(&R::experience, 108).Word(&R::disconnects, 112);
    l.Word(&R::netSpeed, 116).Word(&R::wins, 120).Word(&R::losses, 124).Word(&R::draws, 128);
    l.Word(&R::rounds, 132).Word(&R::playSeconds, 136).Word(&R::tableNo, 140);
    l.Word(&R::chair, 144).Word(&R::lookOn, 148).Word(&R::runState, 164);
    l.Check();
    EXPECT_EQ(R::kSize, 320u);
}

// The brief leaves no gap after its last word: playSeconds at 116 ends at 120, the size. Its order
// differs from PlayerRecord, with tableNo at 12 and not at 140.
TEST(PeerRecords, PlayerBriefAndItsSeatEntry) {
    using R = PlayerBrief;
    Layout<R> l;
    l.Word(&R::userId, 0).Word(&R::userFlags, 4).Word(&R::status, 8).Word(&R::tableNo, 12);
    l.Word(&R::chair, 16).Word(&R::gender, 20).Word(&R::valueB, 24).Word(&R::netSpeed, 28);
    l.Word(&R::characterId, 32).Text(&R::name, 36, "player").Text(&R::nickname, 68, "nick");
    l.Word(&R::silver, 84).Word(&R::levelId, 88).Word(&R::score, 92).Word(&R::disconnects, 96);
    l.Word(&R::wins, 100).Word(&R::losses, 104).Word(&R::draws, 108).Word(&R::rounds, 112);
    l.Word(&R::playSeconds, 116);
    l.Check();
    EXPECT_EQ(R::kSize, 120u);

    // A seat list's entry: the brief, then 16 zero bytes.
    SeatEntry entry{};
    entry.brief = l.Record();
    std::vector<uint8_t> expected = l.Bytes();
    // The brief's 120 bytes grow to 136 on a copy, and the added bytes are the 16 zeros.
    expected.resize(136, 0);
    EXPECT_EQ(plat::RecordBytes(entry), expected);
    EXPECT_EQ(sizeof(SeatEntry), SeatEntry::kSize);
}

// The match table's state: the head, then one table player per seat.
TEST(PeerRecords, TableStateHeadAndTablePlayerRecord) {
    using H = TableStateHead;
    Layout<H> head;
    head.Word(&H::roomId, 0).Word(&H::tableState, 4).Word(&H::tableNo, 8);
    head.Word(&H::playerCount, 12);
    head.Record().matchWords[0] = 3;  // the elimination round
    // Element 0 is at 116 and element 6 at 116 + 6 * 4 = 140. Word() takes a pointer to a whole
    // member, so array elements are set by hand on both sides.
    plat::SetLeI32(&head.Bytes()[116], 3);
    head.Record().matchWords[6] = 9;  // the replay value
    plat::SetLeI32(&head.Bytes()[140], 9);
    head.Check();
    EXPECT_EQ(head.Record().EliminationRound(), 3);
    EXPECT_EQ(head.Record().ReplayValue(), 9);
    EXPECT_EQ(H::kSize, 244u);

    using R = TablePlayerRecord;
    Layout<R> l;
    l.Word(&R::userId, 0).Word(&R::userFlags, 4).Word(&R::gender, 8).Word(&R::valueB, 12);
    l.Word(&R::characterId, 16).Text(&R::name, 20, "player").Text(&R::nickname, 52, "nick");
    // The word between hasMatchGrade at 88 and matchGrade at 96 is set by no call and must stay
    // zero.
    l.Word(&R::hasMatchGrade, 88).Word(&R::matchGrade, 96).Word(&R::word100, 100);
    l.Word(&R::rankPlace, 184).Word(&R::score, 188).Word(&R::silver, 192).Word(&R::wins, 196);
    l.Word(&R::losses, 200).Word(&R::draws, 204).Word(&R::rounds, 208);
    l.Word(&R::disconnects, 212).Word(&R::playSeconds, 216).Word(&R::matchValue, 264);
    l.Check();
    EXPECT_EQ(R::kSize, 288u);
}

// The member called zero also gets a pattern value, so this pins its place and says nothing of its
// value.
TEST(PeerRecords, GameDataHead) {
    using R = GameDataHead;
    Layout<R> l;
    l.Word(&R::roomId, 0).Word(&R::userId, 4).Word(&R::messageCode, 8).Word(&R::zero, 12);
    l.Word(&R::length, 16);
    l.Check();
    EXPECT_EQ(R::kSize, 20u);
}

TEST(PeerRecords, HallRoomAndTableRecords) {
    using R = HallRoomRecord;
    Layout<R> l;
    l.Word(&R::roomId, 0).Word(&R::roomKey, 12).Word(&R::roomFlags, 16);
    // The four texts start 64 bytes apart, and the last one's 64 bytes end at 276, where hallId
    // begins.
    l.Text(&R::serverName, 20, "site").Text(&R::webHost1, 84, "adverts");
    l.Text(&R::webHost2, 148, "notices").Text(&R::roomName, 212, "room");
    l.Word(&R::hallId, 276).Word(&R::noticePeriod, 288).Word(&R::roomOptions, 292);
    l.Word(&R::loginRoomWord, 296).Word(&R::roomWord, 304).Word(&R::extraOptions, 308);
    l.Word(&R::hasLevelNames, 320).Word(&R::matchItemCount, 328);
    l.Check();
    EXPECT_EQ(R::kSize, 444u);

    using T = HallTableRecord;
    Layout<T> t;
    t.Word(&T::tableNo, 0).Word(&T::seatedCount, 8).Word(&T::lookOnCount, 12);
    t.Check();
    EXPECT_EQ(T::kSize, 176u);
}

TEST(PeerRecords, HallMatchItems) {
    using H = MatchItemsHead;
    Layout<H> head;
    head.Word(&H::itemCount, 8).Word(&H::matchKind, 12);
    head.Check();
    EXPECT_EQ(H::kSize, 128u);

    using I = MatchItem;
    Layout<I> item;
    item.Word(&I::itemId, 0).Word(&I::silverLow, 4).Word(&I::silverHigh, 8);
    item.Word(&I::scoreLow, 12).Word(&I::scoreHigh, 16);
    item.Check();
    EXPECT_EQ(I::kSize, 64u);
}

// The match-mode enter record: room area 572, table 176, own player 320, match block 1480 with
// the title at 72 and the award page at 200 of the block.
TEST(PeerRecords, HallMatchEnterRecord) {
    using B = MatchBlock;
    Layout<B> block;
    block.Text(&B::title, 72, "title").Text(&B::awardUrl, 200, "http://award");
    block.Check();
    EXPECT_EQ(B::kSize, 1480u);

    HallMatchEnterRecord r{};
    r.room.roomId = 7;
    r.table.tableNo = 3;
    r.self.userId = 11;
    r.block = block.Record();
    // The parts add up to 572 + 176 + 320 + 1480 = 2548 bytes, with nothing between them.
    std::vector<uint8_t> expected(2548, 0);
    plat::SetLeI32(&expected[0], 7);
    plat::SetLeI32(&expected[572], 3);
    plat::SetLeI32(&expected[572 + 176], 11);
    // The block starts at 1068 and its 1480 bytes end exactly at the end of expected.
    std::copy(block.Bytes().begin(), block.Bytes().end(), expected.begin() + 572 + 176 + 320);
    EXPECT_EQ(plat::RecordBytes(r), expected);
    EXPECT_EQ(HallMatchEnterRecord::kSize, kMatchEnterRecordSize);
}

TEST(PeerRecords, HallChannelRecords) {
    {
        using R = HallReportRecord;
        Layout<R> l;
        // mainWindow has to stay a four-byte field, since a wider one would push userId off offset
        // 4.
        l.Word(&R::mainWindow, 0).Word(&R::userId, 4).Word(&R::tableNo, 8).Word(&R::chair, 12);
        l.Word(&R::versionMajor, 16).Word(&R::lookOn, 20).Word(&R::droppedWhilePlaying, 24);
        l.Word(&R::gameId, 28).Word(&R::versionMinor, 32).Word(&R::roomId, 36);
        l.Check();
        EXPECT_EQ(R::kSize, 188u);
    }
    {
        using R = HallOpenUrlRecord;
        Layout<R> l;
        l.Word(&R::mainWindow, 0).Word(&R::userId, 4).Word(&R::gameId, 8);
        l.Word(&R::hallItemId, 12).Word(&R::flag, 16).Text(&R::url, 20, "http://page");
        l.Check();
        EXPECT_EQ(R::kSize, 544u);
    }
    {
        using R = HallMatchSwitchRecord;
        Layout<R> l;
        l.Word(&R::matchKind, 0).Word(&R::userId, 4).Word(&R::gameId, 8);
        l.Word(&R::hallItemId, 12).Word(&R::tableNo, 16).Word(&R::chair, 20);
        l.Word(&R::itemId, 24);
        l.Check();
        EXPECT_EQ(R::kSize, 160u);
    }
    {
        using R = HallPlayerQuitRecord;
        Layout<R> l;
        l.Word(&R::hallWindow, 0).Word(&R::userId, 4).Word(&R::tableNo, 8).Word(&R::chair, 12);
        l.Check();
        EXPECT_EQ(R::kSize, 16u);
    }
    {
        using R = HallSignReply;
        Layout<R> l;
        // Bytes 4 to 7 are left unset and must be zero. requestId at 268 is the last word of the
        // 272.
        l.Word(&R::userId, 0).Text(&R::sign, 8, "signed").Word(&R::requestId, 268);
        l.Check();
        EXPECT_EQ(R::kSize, 272u);
    }
}

}  // namespace

// The records a table fills: table information, score records and end heads, the leaver's
// record, totals, the seat summary and generated players from the host's seat list.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/rules/table_fixture.h"

namespace {

using RecordsTest = TableFixture;

// FillTableInfo returns 120, the record's full length, whether it is given 100 bytes, 40 bytes or
// no buffer, so the result tells a caller how much room is needed and not how much was written.
TEST_F(RecordsTest, TableInfoOfAFreshTable) {
    // The 0xEE filler makes the later zeros meaningful: they can only be there because the method
    // wrote them.
    std::vector<uint8_t> out(100, 0xEE);
    EXPECT_EQ(m_table.FillTableInfo(out.data(), int32_t(out.size()), 0, 0), 120);
    // Pairs of byte offset and expected little-endian value. The word at offset 56 repeats the
    // length that the method returns.
    const std::pair<size_t, int32_t> want[] = {{0, -1}, {4, 2},  {8, 3},  {12, 0}, {16, 0},
                                               {20, 0}, {24, 0}, {28, 0}, {52, 0}, {56, 120}};
    for (auto [off, v] : want) EXPECT_EQ(plat::GetLeI32(&out[off]), v) << off;
    for (size_t i = 60; i < out.size(); ++i) EXPECT_EQ(out[i], 0) << i;  // all size bytes zeroed

    // A buffer too small for the record is zeroed and no field is written past it.
    std::vector<uint8_t> small(40, 0xEE);
    m_table.m_chairState[0] = 7;
    EXPECT_EQ(m_table.FillTableInfo(small.data(), int32_t(small.size()), 0, 0), 120);
    // The words at offsets 0, 4 and 8 would fit into 40 bytes, yet they stay 0 as well. A short
    // buffer gets no partial record.
    for (uint8_t b : small) EXPECT_EQ(b, 0);
    EXPECT_EQ(m_table.FillTableInfo(nullptr, 88, 0, 0), 120);
}

// Here the record index is the chair number: chair 2 fills records[2] although chair 1 is empty.
// The return value of 3 therefore counts the table's chairs, not the two seated players.
TEST_F(RecordsTest, ScoreRecordsSkipEmptyChairsAndMarkOneOutcome) {
    Seat(101, 0);
    Seat(103, 2);
    m_table.m_baseScore = 10;
    m_table.m_baseDeposit = 3;
    m_table.m_gameStartTick = m_clock.TickCount();
    // 125000 ms since the start tick become 125 seconds, and 125 / 60 is cut to 2 whole minutes.
    m_clock.Advance(125000);
    GameResultRecord result{};
    result.scoreBefore[0] = 50;
    result.scoreDelta[0] = 0;
    result.scoreDelta[2] = -4;
    result.depositDelta[2] = -12;
    result.fee[2] = 1;
    result.levelAfter[2] = 2;
    plat::SetFieldText(result.levelTitle[2], "\xD0\xC2\xCA\xD6");
    ScoreRecord records[TABLE_MAX_CHAIRS];
    // A nonzero pattern shows which fields are left alone; an untouched 32-bit field reads
    // 0x5A5A5A5A.
    std::memset(records, 0x5A, sizeof records);
    EXPECT_EQ(m_table.FillScoreRecords(result, 0, records), 3);

    EXPECT_EQ(records[1].userId, 0x5A5A5A5A);  // the empty chair's record is left as it was
    EXPECT_EQ(records[0].userId, 101);
    EXPECT_EQ(records[0].scoreBefore, 50);
    EXPECT_EQ(records[0].won, 0);
    EXPECT_EQ(records[0].lost, 0);
    EXPECT_EQ(records[0].drawn, 1);  // a delta of 0 sets only the word at offset 60
    EXPECT_EQ(records[2].won, 0);
    EXPECT_EQ(records[2].lost, 1);
    EXPECT_EQ(records[2].drawn, 0);
    EXPECT_EQ(records[2].chair, 2);
    EXPECT_EQ(records[2].scoreFactor, 2);
    EXPECT_EQ(records[2].baseScore, 10);
    EXPECT_EQ(records[2].baseDeposit, 3);
    EXPECT_EQ(records[2].depositDelta, -12);
    EXPECT_EQ(records[2].fee, 1);
    EXPECT_EQ(records[2].levelAfter, 2);
    EXPECT_EQ(plat::FieldText(records[2].levelTitle), "\xD0\xC2\xCA\xD6");
    EXPECT_EQ(records[2].playSeconds, 125);
    EXPECT_EQ(records[2].playMinutes, 2);
    EXPECT_EQ(records[2].games, 1);
    EXPECT_EQ(records[2].word48, 0);
    EXPECT_EQ(records[2].roomId, 0x5A5A5A5A);  // written by the end heads

    // Totals go to the seated players by chair.
    m_table.AddResultTotals(records);
    EXPECT_EQ(m_table.m_players[2]->m_playMinutes, 2);
}

// FillGameEnd does the work of FillScoreRecords and then stamps the room id and host value on the
// records, the part that FillScoreRecords leaves unwritten.
TEST_F(RecordsTest, GameEndHead) {
    SeatThree();
    m_table.m_userFlags[0] = m_table.m_userFlags[1] = 0x4;
    m_table.m_tableOptions = TABLE_OPT_ABOVE_LIMIT;
    m_table.m_resultLimit = 50;
    GameResultRecord result{};
    // The deposit gain equals the limit of 50 exactly, and reaching the limit already sets
    // END_HEAD_ABOVE_LIMIT. The win mark of chair 1 comes from its score delta of 1, not from this
    // deposit.
    result.depositDelta[1] = 50;
    result.scoreDelta[1] = 1;
    EndHead head{};
    ScoreRecord records[TABLE_MAX_CHAIRS] = {};
    EXPECT_EQ(m_table.FillGameEnd(result, 0, 0, 77, head, records), 1);
    EXPECT_EQ(head.recordCount, 3);
    EXPECT_EQ(head.roomId, -1);
    EXPECT_EQ(head.hostValue, 77);
    EXPECT_EQ(head.resetTick, int32_t(m_table.m_resetTick));
    EXPECT_EQ(head.flags, END_HEAD_FLAG_1 | END_HEAD_ABOVE_LIMIT);  // chair 2 lacks 0x4
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(records[c].roomId, -1);
        EXPECT_EQ(records[c].hostValue, 77);
        EXPECT_EQ(records[c].userId, 101 + c);
    }
    EXPECT_EQ(records[1].won, 1);
}

// Unlike the score records of a normal end, these are packed: the waiting player in chair 0 is
// left out, chair 1 moves to records[0] and chair 2 to records[1]. A reader must take the chair
// from the record's own field, not from its index.
TEST_F(RecordsTest, LeaveEndPacksThePlayingPlayers) {
    SeatThree();
    m_table.m_players[0]->m_waitingFlag = 1;
    m_table.m_userFlags[1] = m_table.m_userFlags[2] = 0x4;
    m_table.m_leaveFlag = 1;
    GameResultRecord result{};
    EndHead head{};
    ScoreRecord records[TABLE_MAX_CHAIRS] = {};
    EXPECT_EQ(m_table.FillLeaveEnd(result, 0, 0, 5, head, records), 1);
    EXPECT_EQ(head.recordCount, 2);
    EXPECT_EQ(head.flags, END_HEAD_FLAG_1 | END_HEAD_LEAVE_FLAG);
    EXPECT_EQ(records[0].userId, 102);
    EXPECT_EQ(records[0].chair, 1);
    EXPECT_EQ(records[1].userId, 103);
    EXPECT_EQ(records[1].hostValue, 5);
    // Records from recordCount onward are not filled, so the zero from the initialiser remains.
    EXPECT_EQ(records[2].userId, 0);
}

TEST_F(RecordsTest, LeaverRecordIsALossWithItsHead) {
    SeatThree();
    m_table.m_userFlags[0] = 0x4;
    LeaverRecord leaver{};
    leaver.userId = 103;
    leaver.scoreDelta = 0;
    leaver.depositDelta = -30;
    leaver.fee = 3;
    leaver.levelAfter = 5;
    // A 32-byte title meets a 16-byte field: cut on a character boundary with its terminator.
    plat::SetFieldText(leaver.levelTitle,
                       "ab\xD0\xC2\xCA\xD6\xD0\xC2\xCA\xD6\xD0\xC2\xCA\xD6\xD0\xC2\xCA\xD6");
    EndHead head{};
    ScoreRecord r{};
    // The chair (2) and the host value (9) come from the arguments, while the user id and the
    // amounts come from the leaver's record.
    EXPECT_EQ(m_table.FillLeaverRecord(leaver, 0, 0, 2, 9, head, r), 1);
    EXPECT_EQ(head.recordCount, 1);
    EXPECT_EQ(head.flags, END_HEAD_FLAG_1 | END_HEAD_LEAVER);  // chair 0, below 2, has 0x4
    EXPECT_EQ(r.userId, 103);
    EXPECT_EQ(r.chair, 2);
    EXPECT_EQ(r.hostValue, 9);
    EXPECT_EQ(r.lost, 1);  // even with a score delta of 0
    EXPECT_EQ(r.drawn, 0);
    EXPECT_EQ(r.depositDelta, -30);
    // The title has 18 bytes: "ab" and eight two-byte characters. With one byte kept for the
    // terminator 15 are usable, and a plain cut there would split a character, so 14 bytes remain:
    // "ab" and six characters.
    EXPECT_EQ(plat::FieldText(r.levelTitle), "ab\xD0\xC2\xCA\xD6\xD0\xC2\xCA\xD6\xD0\xC2\xCA\xD6");
    // The head is reused on purpose. END_HEAD_FLAG_1 disappears because the flags are assigned
    // afresh rather than added to the old ones, and no chair lies below chair 0.
    m_table.FillLeaverRecord(leaver, 0, 0, 0, 9, head, r);
    EXPECT_EQ(head.flags, END_HEAD_LEAVER);

    r.playMinutes = 4;
    // The previous call left r.chair at 0, so the minutes go to the player in chair 0 even though
    // the record names user 103. The total is credited by chair, not by user id.
    EXPECT_EQ(m_table.AddLeaverTotal(r), 1);
    EXPECT_EQ(m_table.m_players[0]->m_playMinutes, 4);
    r.chair = 42;  // a chair outside the table is ignored
    // The result is 1 here too, so it does not tell whether a total was added.
    EXPECT_EQ(m_table.AddLeaverTotal(r), 1);
}

// The summary is all or nothing: each chair needs a player and the CHAIR_STATE_1 bit, and this is
// settled before the first byte of the output is written.
TEST_F(RecordsTest, SeatSummary) {
    SeatThree(300, 700);
    LevelTitleMap titles;
    LevelTitleEntry e;
    e.level = 6;
    std::strcpy(e.title, "\xB8\xDF\xCA\xD6");
    titles[6] = e;
    m_table.m_players[1]->m_level = 6;
    SeatSummary out;
    std::memset(&out, 0x5A, sizeof out);
    m_table.m_chairState[0] = m_table.m_chairState[1] = CHAIR_STATE_1;
    EXPECT_EQ(m_table.FillSeatSummary(out, titles), 0);  // chair 2 lacks the bit
    EXPECT_EQ(out.chairCount, 0x5A5A5A5A);               // nothing written
    // The extra READY bit shows that CHAIR_STATE_1 is tested as a bit and not by comparing the
    // whole state.
    m_table.m_chairState[2] = CHAIR_STATE_1 | CHAIR_STATE_READY;
    EXPECT_EQ(m_table.FillSeatSummary(out, titles), 1);
    EXPECT_EQ(out.chairCount, 3);
    EXPECT_EQ(out.entries[1].userId, 102);
    EXPECT_EQ(out.entries[1].score, 300);
    EXPECT_EQ(out.entries[1].deposit, 700);
    EXPECT_EQ(out.entries[1].level, 6);
    EXPECT_EQ(plat::FieldText(out.entries[1].levelTitle), "\xB8\xDF\xCA\xD6");
    // Only level 6 is in the map. A level without an entry gives an empty title, which must still
    // be written over the 0x5A filler.
    EXPECT_EQ(plat::FieldText(out.entries[0].levelTitle), "");
    m_table.RemovePlayer(103, 1);
    // The state bit is set again after the removal, so that the absent player alone is the reason
    // for the 0.
    m_table.m_chairState[2] = CHAIR_STATE_1;
    EXPECT_EQ(m_table.FillSeatSummary(out, titles), 0);  // an empty chair
}

// A seat list of n entries whose chairs are given; every listed entry is present.
std::vector<uint8_t> SeatList(std::vector<int32_t> chairs, int32_t statedCount = -1) {
    // The buffer is zeroed and has room for eight entries, so callers may list at most eight
    // chairs. A stated count can be larger than that without changing the buffer's size.
    std::vector<uint8_t> b(SeatListRecord::kEntriesOffset + 8 * SeatListRecord::kEntrySize);
    plat::SetLeI32(&b[SeatListRecord::kCountOffset],
                   statedCount >= 0 ? statedCount : int32_t(chairs.size()));
    for (size_t i = 0; i < chairs.size(); ++i) {
        plat::SetLeI32(&b[SeatListRecord::kPresentOffset + 4 * i], 1);
        plat::SetLeI32(&b[SeatListRecord::kEntriesOffset + i * SeatListRecord::kEntrySize +
                          SeatListRecord::kChairOffset],
                       chairs[i]);
    }
    return b;
}

// Reads the raw bytes behind the list. SeatListRecord works on the caller's buffer, so what the
// table fills in shows up here.
int32_t EntryWord(const std::vector<uint8_t>& b, int i, size_t off) {
    return plat::GetLeI32(
        &b[SeatListRecord::kEntriesOffset + size_t(i) * SeatListRecord::kEntrySize + off]);
}

TEST_F(RecordsTest, GeneratedPlayerDrawsInOrder) {
    SeatThree();
    m_table.m_players[1]->m_seedWord1 = 3;
    m_table.m_players[1]->m_seedWord2 = 4;
    std::vector<uint8_t> b = SeatList({0, 1});
    // Old bytes at 68 to 83 of entry 1, so that the 0 expected at word 68 proves the fill clears
    // them.
    std::memset(&b[SeatListRecord::kEntriesOffset + SeatListRecord::kEntrySize + 68], 0x77, 16);
    // Draws: flag (9 < 10), word 20 (odd), 24, 28, 32 (0 with word 20 = 1 becomes 1).
    ScriptedRand rand({109, 3, 214, 95, 187 * 5});
    SeatListRecord list(b.data(), b.size());
    EXPECT_EQ(m_table.FillGeneratedPlayer(0, list.Entry(1)), 0);
    // The generator is seeded once per filled player, from that player's own words: 5000 + 10 * 4
    // + 3 = 5043. The five draws follow in a fixed order, so adding or moving one changes the
    // words after it.
    EXPECT_EQ(rand.seeds, (std::vector<uint32_t>{5000 + 10 * 4 + 3}));
    EXPECT_EQ(EntryWord(b, 1, 4), 1);
    EXPECT_EQ(EntryWord(b, 1, 20), 1);
    EXPECT_EQ(EntryWord(b, 1, 24), 0);
    // The roll 95 leaves 4 after % 91, and the offset of 10 makes it 14.
    EXPECT_EQ(EntryWord(b, 1, 28), 95 % 91 + 10);
    EXPECT_EQ(EntryWord(b, 1, 32), 1);
    EXPECT_EQ(EntryWord(b, 1, 84), 1000);
    EXPECT_EQ(EntryWord(b, 1, 88), GetLevelOfValue(100, 1));
    EXPECT_EQ(EntryWord(b, 1, 92), 100);
    EXPECT_EQ(EntryWord(b, 1, 68), 0);
    EXPECT_EQ(list.EntryName(1), "\xD3\xCE\xCF\xB7\xCD\xE6\xBC\xD2\xA1\xBE\xD2\xD2\xA1\xBF");
}

// Only two combinations are adjusted: a 0 in word 32 rises to 1 when word 20 is 1, and a 1 falls
// to 0 when word 20 is 0. Values from 2 up stay as drawn.
TEST_F(RecordsTest, GeneratedWord32FollowsWord20) {
    SeatThree();
    struct Case {
        int32_t word20Roll, word32Roll, want32;
    } cases[] = {{1, 0, 1}, {0, 1, 0}, {1, 1, 1}, {0, 0, 0}, {1, 186, 186}, {0, 2, 2}};
    for (const Case& c : cases) {
        std::vector<uint8_t> b = SeatList({2});
        ScriptedRand rand({50, c.word20Roll, 0, 0, c.word32Roll});
        SeatListRecord list(b.data(), b.size());
        m_table.FillGeneratedPlayer(0, list.Entry(0));
        EXPECT_EQ(EntryWord(b, 0, 32), c.want32) << c.word20Roll << " " << c.word32Roll;
        // The first roll of 50 is not below 10, so the flag in word 4 stays 0.
        EXPECT_EQ(EntryWord(b, 0, 4), 0);
    }
}

TEST_F(RecordsTest, SeatListChairsOutsideTheTableOrEmptyAreSkipped) {
    Seat(101, 0);
    Seat(102, 1);
    // Entries naming chair 2 (empty), chair 9 and chair -1 stay as they were; the stated count
    // of 200 is capped to the table's three chairs.
    std::vector<uint8_t> b = SeatList({1, 2, 9, -1, 0}, 200);
    const std::vector<uint8_t> before = b;
    SeatListRecord list(b.data(), b.size());
    m_table.FillGeneratedPlayers(0, list);
    // Entry 0 names chair 1, yet viewer 0 skips it: the viewer's own entry is found by its index
    // in the list, not by its chair number.
    EXPECT_EQ(EntryWord(b, 0, 84), 0);  // entry 0 is the viewer's own
    EXPECT_EQ(EntryWord(b, 1, 84), 0);
    EXPECT_EQ(
        std::memcmp(b.data() + SeatListRecord::kEntriesOffset + SeatListRecord::kEntrySize,
                    before.data() + SeatListRecord::kEntriesOffset + SeatListRecord::kEntrySize,
                    4 * SeatListRecord::kEntrySize),
        0);
    EXPECT_EQ(m_table.FillGeneratedPlayer(0, nullptr), 0);
    // Viewer 1 sees entry 0 (chair 1) filled.
    m_table.FillGeneratedPlayers(1, list);
    EXPECT_EQ(EntryWord(b, 0, 84), 1000);
    // One 32-byte slot for each pair of viewer and list entry, with three of each.
    EXPECT_EQ(m_table.m_pairCache.size(), 3u * 3u * 32u);
    // A list too short for its count reads nothing past its end.
    std::vector<uint8_t> shortList = SeatList({1, 0});
    // The count still says 2 but only entry 0 has bytes left. The size handed to SeatListRecord is
    // what must stop the reading.
    shortList.resize(SeatListRecord::kEntriesOffset + SeatListRecord::kEntrySize);
    SeatListRecord cut(shortList.data(), shortList.size());
    m_table.FillGeneratedPlayers(1, cut);
    m_table.CachePlayerNames(cut);
    m_table.CachePlayerPairs(1, cut);
    m_table.CachePlayerPairs(7, cut);  // a viewer outside the table has no row
}

TEST_F(RecordsTest, CachedPairsKeepWhatAViewerSaw) {
    SeatThree();
    std::vector<uint8_t> b = SeatList({0, 1, 2});
    SeatListRecord list(b.data(), b.size());
    {
        // These rolls set word 20 to 1, word 24 to 33 and word 32 to 44. The script serves entries
        // 1 and 2 alike, and the braces end it before the next one is created.
        ScriptedRand rand({0, 1, 33, 0, 44});
        m_table.FillGeneratedPlayers(0, list);  // entries 1 and 2 filled, then cached
    }
    // Viewer 0's row starts at the front of the cache. Within a slot, offsets 0, 4 and 8 keep the
    // entry's words 20, 24 and 32.
    const uint8_t* row0 = &m_table.m_pairCache[0];
    EXPECT_EQ(plat::GetLeI32(row0 + 0), 0);  // slot 0 belongs to the viewer: untouched
    EXPECT_EQ(plat::GetLeI32(row0 + 32 + 0), 1);
    EXPECT_EQ(plat::GetLeI32(row0 + 32 + 4), 33);
    EXPECT_EQ(plat::GetLeI32(row0 + 32 + 8), 44);
    EXPECT_EQ(plat::GetLeI32(row0 + 64 + 4), 33);
    {
        ScriptedRand rand({0, 0, 5, 0, 6});  // new draws, but the cache answers
        // Without the cache this call would change words 20, 24 and 32 to 0, 5 and 6.
        m_table.FillGeneratedPlayerCached(0, list.Entry(1));
    }
    EXPECT_EQ(EntryWord(b, 1, 20), 1);
    EXPECT_EQ(EntryWord(b, 1, 24), 33);
    EXPECT_EQ(EntryWord(b, 1, 32), 44);
}

TEST_F(RecordsTest, CachedNamesFollowTheListUpToTheTable) {
    SeatThree();
    std::vector<uint8_t> b = SeatList({0, 1, 2, 0}, 4);
    for (int i = 0; i < 4; ++i) {
        char* name = reinterpret_cast<char*>(
            &b[SeatListRecord::kEntriesOffset + size_t(i) * SeatListRecord::kEntrySize +
               SeatListRecord::kNameOffset]);
        // No terminator is copied because the list buffer is already zeroed; the next line turns
        // the digit into the entry's index.
        std::memcpy(name, "n0", 2);
        name[1] = char('0' + i);
    }
    plat::SetLeI32(&b[SeatListRecord::kPresentOffset + 4], 0);  // entry 1 absent
    SeatListRecord list(b.data(), b.size());
    m_table.CachePlayerNames(list);
    // An assertion that stops the test, since the lines below index into the cache.
    ASSERT_EQ(m_table.m_nameCache.size(), 3u * 52u);
    EXPECT_STREQ(reinterpret_cast<const char*>(&m_table.m_nameCache[0]), "n0");
    // Names are packed in 52-byte slots: the absent entry 1 leaves no gap, so entry 2 lands in
    // slot 1. A slot number is therefore not an entry index.
    EXPECT_STREQ(reinterpret_cast<const char*>(&m_table.m_nameCache[52]), "n2");
    EXPECT_EQ(m_table.m_nameCache[104], 0);  // entry 3 is beyond the table's three chairs
}

}  // namespace

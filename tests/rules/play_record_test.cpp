// Byte forms and checks of the play records.
#include "rules/play_record.h"

#include <gtest/gtest.h>

namespace {

PlayCardsRecord SamplePlay() {
    PlayCardsRecord r;
    r.userId = 0x01020304;
    r.roomId = -1;
    r.tableNo = 7;
    r.chair = 2;
    r.nextChair = 1;
    r.play.type = 0x20;
    r.play.beatMask = 0x20;
    r.play.value = 60000;
    r.play.count = 3;
    r.play.cards[0] = 5;
    r.play.cards[1] = 18;
    r.play.cards[2] = 51;
    return r;
}

TEST(PlayRecords, RequestFormCarriesOnlyTheCountedCards) {
    std::string bytes;
    WritePlayCardsRequest(SamplePlay(), bytes);
    ASSERT_EQ(bytes.size(), 64u + 12u);
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x04\x03\x02\x01", 4));
    EXPECT_EQ(bytes.substr(4, 4), std::string("\xFF\xFF\xFF\xFF", 4));
    EXPECT_EQ(bytes.substr(56, 4), std::string("\x60\xEA\x00\x00", 4));  // 60000
    EXPECT_EQ(bytes.substr(72, 4), std::string("\x33\x00\x00\x00", 4));

    PlayCardsRecord back;
    ASSERT_TRUE(ReadPlayCardsRecord(bytes, back));
    EXPECT_EQ(back.userId, 0x01020304);
    EXPECT_EQ(back.chair, 2);
    EXPECT_EQ(back.play.value, 60000);
    EXPECT_EQ(back.play.cards[2], 51);
    EXPECT_EQ(back.play.cards[3], -1);
    EXPECT_EQ(back.play.cards[63], -1);
}

TEST(PlayRecords, FullFormRoundTrips) {
    std::string bytes;
    WritePlayCardsRecord(SamplePlay(), bytes);
    ASSERT_EQ(bytes.size(), PLAY_CARDS_RECORD_BYTES);
    PlayCardsRecord back;
    ASSERT_TRUE(ReadPlayCardsRecord(bytes, back));
    EXPECT_EQ(back.play.count, 3);

    std::string play;
    WritePlayRecord(SamplePlay().play, play);
    ASSERT_EQ(play.size(), PLAY_RECORD_BYTES);
    EXPECT_EQ(play, bytes.substr(48));
    PlayRecord p;
    ASSERT_TRUE(ReadPlayRecord(play, p));
    EXPECT_EQ(p.cards[1], 18);
}

TEST(PlayRecords, MalformedBodiesAreRefusedAndLeaveTheRecord) {
    std::string bytes;
    WritePlayCardsRequest(SamplePlay(), bytes);
    PlayCardsRecord untouched;
    untouched.userId = 99;

    EXPECT_FALSE(ReadPlayCardsRecord(std::string_view(bytes).substr(0, 63), untouched));
    EXPECT_FALSE(ReadPlayCardsRecord(std::string_view(bytes).substr(0, 75), untouched));
    std::string tooMany = bytes;
    tooMany[60] = 65;
    EXPECT_FALSE(ReadPlayCardsRecord(tooMany, untouched));
    std::string negative = bytes;
    negative[63] = '\x80';
    EXPECT_FALSE(ReadPlayCardsRecord(negative, untouched));
    EXPECT_EQ(untouched.userId, 99);

    PlayRecord p;
    EXPECT_FALSE(ReadPlayRecord(std::string(271, '\0'), p));
}

TEST(PlayRecords, WellFormedPlays) {
    PlayRecord p = SamplePlay().play;
    EXPECT_TRUE(IsWellFormedPlay(p));
    p.cards[2] = 5;  // repeated id
    EXPECT_FALSE(IsWellFormedPlay(p));
    p = SamplePlay().play;
    p.count = 0;
    EXPECT_FALSE(IsWellFormedPlay(p));
    p.count = 65;
    EXPECT_FALSE(IsWellFormedPlay(p));
    p = SamplePlay().play;
    p.count = 4;  // the fourth card is -1
    EXPECT_FALSE(IsWellFormedPlay(p));
}

}  // namespace

// Byte forms and checks of the play records.
#include "rules/play_record.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "rules/cards.h"

namespace {

PlayCardsRecord SamplePlay() {
    PlayCardsRecord r;
    // Four different bytes, so that a wrong byte order shows up in the written form.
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
    // The head takes 64 bytes and each of the three counted cards 4 more, so the request is 76
    // bytes long.
    ASSERT_EQ(bytes.size(), 64u + 12u);
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x04\x03\x02\x01", 4));
    EXPECT_EQ(bytes.substr(4, 4), std::string("\xFF\xFF\xFF\xFF", 4));
    // 60000 is 0xEA60, stored with its low byte first.
    EXPECT_EQ(bytes.substr(56, 4), std::string("\x60\xEA\x00\x00", 4));  // 60000
    // Cards start at byte 64, so byte 72 holds the third one: 51 is 0x33.
    EXPECT_EQ(bytes.substr(72, 4), std::string("\x33\x00\x00\x00", 4));

    PlayCardsRecord back;
    ASSERT_TRUE(ReadPlayCardsRecord(bytes, back));
    EXPECT_EQ(back.userId, 0x01020304);
    EXPECT_EQ(back.chair, 2);
    EXPECT_EQ(back.play.value, 60000);
    EXPECT_EQ(back.play.cards[2], 51);
    // Places that were not sent are filled with -1, because 0 is a valid card id.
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
    // The play is the tail of the full record, after 48 bytes of seat and room fields, and both
    // writers must agree on its layout.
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

    // 63 bytes cut into the head, while 75 bytes keep the head whole but lose the last byte of the
    // third card.
    EXPECT_FALSE(ReadPlayCardsRecord(std::string_view(bytes).substr(0, 63), untouched));
    EXPECT_FALSE(ReadPlayCardsRecord(std::string_view(bytes).substr(0, 75), untouched));
    std::string tooMany = bytes;
    // The count begins at byte 60; 65 is one more than the 64 cards a record can hold.
    tooMany[60] = 65;
    EXPECT_FALSE(ReadPlayCardsRecord(tooMany, untouched));
    std::string negative = bytes;
    // Byte 63 is the count's highest byte, so 0x80 sets the sign bit and makes the count negative.
    negative[63] = '\x80';
    EXPECT_FALSE(ReadPlayCardsRecord(negative, untouched));
    // A refused read must not have written anything, not even fields that come before the bad one.
    EXPECT_EQ(untouched.userId, 99);

    PlayRecord p;
    // One byte short of the 272 that four head words and 64 cards need.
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
    // The count must match the cards actually filled in, so raising it over an empty place is
    // refused.
    p.count = 4;  // the fourth card is -1
    EXPECT_FALSE(IsWellFormedPlay(p));
}

PlayRecord PlayOf(std::initializer_list<int32_t> cards) {
    PlayRecord p;
    p.type = 2;
    // The count grows with each card, so it always equals the number of ids given.
    for (int32_t id : cards) p.cards[p.count++] = id;
    return p;
}

// Ids 0, 13, 26 are deuces (rank 1), 5 and 18 sevens (rank 6).
TEST(PlayRecords, TakesRanksWholeAgainstTheHandsCounts) {
    struct Case {
        const char* what;
        std::initializer_list<int32_t> hand;
        PlayRecord play;
        bool whole;
    };
    // A rank counts as whole when the play uses as many cards of it as the hand holds: two deuces
    // out of three leave one behind and fail.
    const Case cases[] = {
        {"a pair of the hand's two deuces", {0, 13, 5}, PlayOf({0, 13}), true},
        {"a pair out of three deuces", {0, 13, 26, 5}, PlayOf({0, 13}), false},
        {"two ranks, both whole", {0, 13, 5, 18}, PlayOf({0, 13, 5, 18}), true},
        {"an empty place in the hand", {0, -1, 13, 5}, PlayOf({0, 13}), true},
        {"nothing played", {0, 13}, PlayRecord{}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<int32_t> hand(c.hand);
        int32_t counts[RANK_COUNTERS];
        RankCountsOf(hand.data(), int32_t(hand.size()), counts);
        EXPECT_EQ(TakesRanksWhole(c.play, counts), c.whole);
    }
}

TEST(PlayRecords, ChosenCardsStandInForCardsOfTheirRank) {
    PlayRecord p = PlayOf({0, 13, 5});
    const int32_t chosen[] = {26, 13, 18};  // 26 for a deuce, 13 already in, 18 for the seven
    // A chosen card replaces one of its own rank that was not chosen, so count, ranks and value of
    // the play stay as they were.
    PutChosenInPlay(p, chosen, 3);
    EXPECT_EQ(p.count, 3);
    EXPECT_EQ(p.cards[0], 26);  // 13 is chosen itself, so 0 gives way
    EXPECT_EQ(p.cards[1], 13);
    EXPECT_EQ(p.cards[2], 18);
    const int32_t otherRank[] = {7};
    PutChosenInPlay(p, otherRank, 1);  // no card of its rank: the play stays
    EXPECT_EQ(p.cards[0], 26);
    EXPECT_EQ(p.cards[2], 18);
}

}  // namespace

// The stand-in server's safe boxes: the challenge and the checksum a take-out must carry, the
// lock-out after wrong answers, users without a password, short boxes and deposits that must
// leave gift silver in the game.
#include "tools/server/server_safe_box.h"

#include <gtest/gtest.h>

#include "platform/record_io.h"

namespace {

constexpr int32_t kUser = 1001;

// A transfer record with the amount, the checksum and the game silver at their offsets.
std::vector<uint8_t> Transfer(int32_t amount, int32_t answer, int32_t silver = 0) {
    std::vector<uint8_t> body(112, 0);
    plat::SetLeI32(body.data(), kUser);
    plat::SetLeI32(body.data() + 20, amount);
    plat::SetLeI32(body.data() + 24, answer);
    plat::SetLeI32(body.data() + 80, silver);
    return body;
}

int32_t Word(const SafeBoxReply& r, size_t at) {
    int32_t v = 0;
    plat::ByteCursor(r.body.data(), r.body.size()).ReadI32At(at, v);
    return v;
}

CServerSafeBox MakeBoxes(const std::string& password) {
    SafeBoxSettings settings;
    settings.password = password;
    settings.balance = 1000;
    settings.keepInGame = 300;
    return CServerSafeBox(settings, [] { return 123456789; });
}

TEST(ServerSafeBox, ChecksumIsTheKeypadsSum) {
    EXPECT_EQ(CServerSafeBox::Checksum("12345678", 123456789), 26046);
    EXPECT_EQ(CServerSafeBox::Checksum("12345678", -123456789), -12222);
    EXPECT_EQ(CServerSafeBox::Checksum("1234567890", 0), 1234 + 5678 + 90);
}

TEST(ServerSafeBox, TakeOutNeedsTheChallengesChecksumAndLocksAfterThreeWrong) {
    CServerSafeBox boxes = MakeBoxes("12345678");
    SafeBoxReply r;
    boxes.Query(kUser, &r);
    EXPECT_EQ(r.result, 10);
    ASSERT_EQ(r.body.size(), 32u);
    EXPECT_EQ(Word(r, 4), 1000);

    boxes.Challenge(kUser, &r);
    ASSERT_EQ(r.body.size(), 24u);
    EXPECT_EQ(Word(r, 0), kUser);
    EXPECT_EQ(Word(r, 4), 123456789);
    boxes.Withdraw(kUser, Transfer(100, 26046), &r);
    EXPECT_EQ(r.result, 10);
    EXPECT_EQ(boxes.GetBalance(kUser), 900);
    // the challenge served that take-out; the same answer again is a wrong one
    boxes.Withdraw(kUser, Transfer(100, 26046), &r);
    EXPECT_EQ(r.result, 1011);
    boxes.Challenge(kUser, &r);
    boxes.Withdraw(kUser, Transfer(5000, 26046), &r);
    EXPECT_EQ(r.result, 60005);  // right answer, short box: the count starts again
    for (int32_t expected : {1011, 1011, 60029}) {
        boxes.Challenge(kUser, &r);
        boxes.Withdraw(kUser, Transfer(100, 0), &r);
        EXPECT_EQ(r.result, expected);
    }
    boxes.Challenge(kUser, &r);
    boxes.Withdraw(kUser, Transfer(100, 26046), &r);
    EXPECT_EQ(r.result, 60029);
    EXPECT_EQ(boxes.GetBalance(kUser), 900);
}

TEST(ServerSafeBox, WithoutPasswordTheChallengeAnswers60000AndTakeOutsNeedNoAnswer) {
    CServerSafeBox boxes = MakeBoxes("");
    SafeBoxReply r;
    boxes.Challenge(kUser, &r);
    EXPECT_EQ(r.result, 60000);
    EXPECT_TRUE(r.body.empty());
    boxes.Withdraw(kUser, Transfer(250, 0), &r);
    EXPECT_EQ(r.result, 10);
    EXPECT_EQ(boxes.GetBalance(kUser), 750);
    boxes.Withdraw(kUser, Transfer(0, 0), &r);
    EXPECT_EQ(r.result, 1011);
}

TEST(ServerSafeBox, DepositsLeaveTheGiftSilverInTheGame) {
    CServerSafeBox boxes = MakeBoxes("");
    struct Case {
        int32_t amount, silver, result;
    };
    const Case cases[] = {
        {900, 800, 60005},  // more than the game holds
        {600, 800, 60092},  // 200 would stay, 300 must
        {0, 800, 1011},
        {500, 800, 10},
    };
    SafeBoxReply r;
    for (const Case& c : cases) {
        boxes.Deposit(kUser, Transfer(c.amount, 0, c.silver), &r);
        EXPECT_EQ(r.result, c.result) << c.amount;
        if (c.result == 60092) {
            EXPECT_EQ(Word(r, 0), 800);
            EXPECT_EQ(Word(r, 4), 300);
        }
    }
    EXPECT_EQ(boxes.GetBalance(kUser), 1500);
}

}  // namespace

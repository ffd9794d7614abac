// Sign requests: the reply rule on a request that waits, one that waits no more, another
// user's reply and ids the list never held, with the reply coming from another thread.
#include "framework/hall_sign_requests.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

HallSignReply Reply(uint32_t id, int32_t user, const char* sign) {
    HallSignReply r{};
    r.requestId = id;
    r.userId = user;
    plat::SetFieldText(r.sign, sign);
    return r;
}

TEST(HallSignRequests, ReplyRuleWhileWaitingAndAfter) {
    HallSignRequests requests;
    struct Case {
        int32_t replyUser;
        const char* want;
    } cases[] = {{7, "abc"}, {8, ""}};  // another user's reply sets the event without a text
    for (const Case& c : cases) {
        const uint32_t id = requests.Add(7);
        int taken = -1;
        std::thread hall([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            taken = requests.TakeReply(Reply(id, c.replyUser, "abc"));
        });
        const auto start = Clock::now();
        EXPECT_EQ(requests.Wait(id, 5000), c.want);
        EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(4000));  // the event, no time-out
        hall.join();
        EXPECT_EQ(taken, 1);
        // The request waits no more: a second reply is dropped.
        EXPECT_EQ(requests.TakeReply(Reply(id, 7, "late")), 0);
    }
}

TEST(HallSignRequests, TimeOutsLateRepliesAndUnknownIds) {
    HallSignRequests requests;
    const uint32_t first = requests.Add(7);
    const uint32_t second = requests.Add(7);
    EXPECT_NE(first, 0u);
    EXPECT_EQ(second, first + 1);

    EXPECT_EQ(requests.Wait(first, 30), "");                        // nobody answered
    EXPECT_EQ(requests.TakeReply(Reply(first, 7, "late")), 0);      // dropped
    EXPECT_EQ(requests.TakeReply(Reply(second + 9, 7, "who")), 0);  // never asked
    EXPECT_EQ(requests.Wait(second + 9, 30), "");

    // A reply that came before the wait began still counts: the event stays set.
    EXPECT_EQ(requests.TakeReply(Reply(second, 7, "early")), 1);
    EXPECT_EQ(requests.Wait(second, 30), "early");

    EXPECT_EQ(requests.Count(), 2u);  // kept until the application ends
    requests.FreeAll();
    EXPECT_EQ(requests.Count(), 0u);
    EXPECT_EQ(requests.TakeReply(Reply(second, 7, "gone")), 0);
}

}  // namespace

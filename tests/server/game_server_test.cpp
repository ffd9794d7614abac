// The stand-in game server on 127.0.0.1, driven by raw clients that see every byte: the
// greeting, frames in and out, replies in the request's cipher, seating, the default replies,
// short bodies, scripts and notifications.
#include "tools/server/game_server.h"

#include <gtest/gtest.h>

#include "tests/server/server_fixture.h"
#include "tools/server/server_script.h"

namespace {

using namespace serverfixture;

// One request goes out sealed and once more in the clear, each time on a new connection. The reply
// has to repeat the request's serial and cipher, and the server's own record has to show the same
// cipher flags.
TEST_F(GameServerTest, RepliesCarryTheSerialAndResultInTheRequestsCipher) {
    for (const bool sealed : {true, false}) {
        auto client = Open();
        ASSERT_TRUE(client->SendBytes(
            client->BuildRequest(201001, "", 1, sealed ? Key() : nullptr, sealed ? XF_AES : 0)));
        Message reply;
        // The key is passed in both rounds, so reading the reply does not show how it came; the
        // check of cipherFlags does.
        ASSERT_TRUE(client->ReadMessage(&reply, Key()));
        EXPECT_EQ(reply.header.type, SEG_REPLY);
        EXPECT_EQ(reply.header.messageSerial, client->LastSerial());
        EXPECT_EQ(reply.header.crcFlag, 1);
        EXPECT_EQ(reply.cipherFlags, sealed ? XF_AES : 0);
        EXPECT_EQ(reply.requestId, 10);
        EXPECT_EQ(reply.data, Words({4, 4}));
        const auto requests = m_server->GetRequests();
        ASSERT_FALSE(requests.empty());
        EXPECT_EQ(requests.back().cipherFlags, sealed ? XF_AES : 0);
        EXPECT_EQ(requests.back().replyWanted, 1);
    }
}

// Each case has one fault, in the greeting or in the frame after it, and must end with its own
// connection closed while another, opened beforehand, is still answered.
TEST_F(GameServerTest, ABadGreetingOrFrameClosesThatConnectionOnly) {
    struct Case {
        const char* name;
        // A right greeting is 21 bytes: 20 characters and the terminating zero. The length given
        // to std::string keeps that zero; the "no zero" case sends 20 bytes, so the 21st the
        // server sees is the first of the request frame.
        std::string greeting;
        bool damageCrc;
    };
    const Case cases[] = {
        {"wrong text", std::string("Hello! Game Channel!", 21), false},
        {"no zero", "Hello! Game Channel.", false},
        {"bad CRC", std::string("Hello! Game Channel.", 21), true},
    };
    auto good = Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawClient bad;
        ASSERT_TRUE(bad.Connect(m_server->GetPort()));
        ASSERT_TRUE(bad.SendRaw(c.greeting));
        // The result is not checked, because the server may already have closed the connection
        // over the greeting.
        bad.SendBytes(bad.BuildRequest(201001, "", 1, Key(), XF_AES, c.damageCrc));
        EXPECT_TRUE(bad.WaitClosed());
        EXPECT_EQ(Ask(*good, 201001, "").requestId, 10);
    }
    EXPECT_TRUE(LogHas("bad or missing greeting"));
    EXPECT_TRUE(LogHas("bad frame"));
}

// Two connections compete for table 5. A chair goes to one user at a time and is given up by that
// user's own leave report or by the end of his connection.
TEST_F(GameServerTest, EnterSeatsTheUserAndLeavingOrClosingFreesTheChair) {
    auto first = Open();
    auto second = Open();
    Message entered = Ask(*first, 200110, EnterBody(11, 5, 1));
    EXPECT_EQ(entered.requestId, 210200);
    ASSERT_EQ(entered.data.size(), 244u);
    EXPECT_EQ(WordAt(entered.data, 56), 60);
    EXPECT_EQ(m_server->GetSeatedUser(5, 1), 11);

    // User 12 asks for the chair that 11 holds, then for one that does not exist; both get the
    // same refusal.
    EXPECT_EQ(Ask(*second, 200110, EnterBody(12, 5, 1)).requestId, 210060);
    EXPECT_EQ(Ask(*second, 200110, EnterBody(12, 5, 3)).requestId, 210060);  // no chair 3
    // A report that names someone else frees nothing.
    EXPECT_EQ(Ask(*second, 201125, LeaveBody(11, 5, 1)).requestId, 10);
    EXPECT_EQ(m_server->GetSeatedUser(5, 1), 11);

    EXPECT_EQ(Ask(*first, 201125, LeaveBody(11, 5, 1)).requestId, 10);
    // Read straight after the reply without waiting, so the server has to free the chair before it
    // answers the leave report.
    EXPECT_EQ(m_server->GetSeatedUser(5, 1), 0);
    EXPECT_EQ(Ask(*second, 200110, EnterBody(12, 5, 1)).requestId, 210200);
    // User 11 takes chair 2 so that the close below can be seen to free chair 1 alone.
    EXPECT_EQ(Ask(*first, 200110, EnterBody(11, 5, 2)).requestId, 210200);

    second->Close();
    // The server notices a closed connection in its own time, so the chair is polled for up to 100
    // x 20 ms, about two seconds.
    for (int i = 0; i < 100 && m_server->GetSeatedUser(5, 1) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(m_server->GetSeatedUser(5, 1), 0);
    EXPECT_EQ(m_server->GetSeatedUser(5, 2), 11);
}

TEST_F(GameServerTest, DefaultRepliesHaveTheSizesTheClientReads) {
    struct Case {
        int32_t code;
        // The request body is this many zero bytes; a body shorter than the server expects would
        // be answered 1011 instead of the default.
        size_t bodySize;
        int32_t result;
        size_t replySize;
    };
    // (The welfare requests are the entered user's own: tests/server/welfare_test.cpp.)
    const Case cases[] = {
        {201308, 0, 10, 1104}, {201130, 32, 10, 0},   {201140, 32, 10, 4084}, {201125, 96, 10, 0},
        {201165, 32, 10, 0},   {123456, 8, 10000, 0}, {201220, 176, 10, 0},
    };
    auto client = Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const Message reply = Ask(*client, c.code, std::string(c.bodySize, '\0'));
        EXPECT_EQ(reply.requestId, c.result);
        EXPECT_EQ(reply.data.size(), c.replySize);
    }
    // The table that plays: the in-game check answers 210030.
    m_server->SetTablePlaying(7, true);
    std::string check(32, '\0');
    WriteLe32(reinterpret_cast<uint8_t*>(check.data() + 8), 7);
    EXPECT_EQ(Ask(*client, 201130, check).requestId, 210030);
}

// The box is tied to the user who entered on this connection, not to the id in the body. The same
// query is therefore refused before entering, answered for user 11 afterwards, and refused again
// once it names user 12.
TEST_F(GameServerTest, SafeBoxRequestsReachOnlyTheOwnBoxOfTheUserWhoEntered) {
    auto client = Open();
    std::string query(76, '\0');
    WriteLe32(reinterpret_cast<uint8_t*>(query.data()), 11);
    EXPECT_EQ(Ask(*client, 200040, query).requestId, 1011);  // nobody entered yet
    EXPECT_EQ(Ask(*client, 200110, EnterBody(11, 5, 1)).requestId, 210200);
    const Message box = Ask(*client, 200040, query);
    EXPECT_EQ(box.requestId, 10);
    ASSERT_EQ(box.data.size(), 32u);
    EXPECT_EQ(WordAt(box.data, 0), 11);
    EXPECT_EQ(WordAt(box.data, 4), 100000);
    EXPECT_EQ(Ask(*client, 200043, query).requestId, 60000);  // no password set
    // a deposit of 300 out of 800 in the game: the transfer comes as 211600, with the game's
    // silver after it
    std::string deposit(112, '\0');
    // The fields checked later are the user at byte 0, the amount at byte 20 and the silver in the
    // game at byte 80. The offsets are part of the wire layout and must stay in step with what the
    // server reads.
    auto* d = reinterpret_cast<uint8_t*>(deposit.data());
    WriteLe32(d, 11);
    WriteLe32(d + 4, 77);
    WriteLe32(d + 16, 1);
    WriteLe32(d + 20, 300);
    WriteLe32(d + 80, 800);
    EXPECT_EQ(Ask(*client, 200042, deposit).requestId, 10);
    Message transfer;
    // The transfer is a message of its own besides the reply to the deposit, so it has to be
    // fetched separately.
    ASSERT_TRUE(Next(*client, 211600, &transfer));
    ASSERT_EQ(transfer.data.size(), 24u);
    EXPECT_EQ(WordAt(transfer.data, 0), 11);
    EXPECT_EQ(WordAt(transfer.data, 4), 1);  // chair
    EXPECT_EQ(WordAt(transfer.data, 8), 2);  // put in
    EXPECT_EQ(WordAt(transfer.data, 12), 300);
    // What is left in the game: 800 - 300 = 500. The box gains the same amount, 100000 + 300 =
    // 100300.
    EXPECT_EQ(WordAt(transfer.data, 16), 500);
    EXPECT_EQ(WordAt(transfer.data, 20), 0);
    EXPECT_EQ(m_server->GetSafeBoxBalance(11), 100300);
    WriteLe32(reinterpret_cast<uint8_t*>(query.data()), 12);
    EXPECT_EQ(Ask(*client, 200040, query).requestId, 1011);  // another user's box
}

// Both bodies are one byte short: 31 where 32 are accepted, and 127 where 128 are expected. Only a
// request that waits for a reply can be told so; the other leaves just a line in the log.
TEST_F(GameServerTest, AShortBodyIsAnswered1011WhenWaitedAndOtherwiseDropped) {
    auto client = Open();
    EXPECT_EQ(Ask(*client, 201140, std::string(31, '\0')).requestId, 1011);
    ASSERT_TRUE(
        client->SendBytes(client->BuildRequest(201211, std::string(127, 'x'), 0, Key(), XF_AES)));
    // The next waited request is answered first: nothing came for the dropped one.
    Message reply = Ask(*client, 201001, "");
    EXPECT_EQ(reply.header.messageSerial, client->LastSerial());
    EXPECT_TRUE(
        LogHas("request 201211 length 127 sealed (short body, 128 bytes expected, dropped)"));
}

// A script line gives the request code, the result and the kind of body with its data, or
// "withhold" for no reply at all. The script is set before the client connects, and its results
// replace the defaults.
TEST_F(GameServerTest, ScriptsSetResultsAndBodiesOrWithholdTheReply) {
    ServerScript script;
    std::string error;
    ASSERT_TRUE(
        script.Parse("# a comment\n"
                     "201001 1010 words 4 4\n"
                     "201308 60031 text abc\n"
                     "200040 10 hex 0a0b 0c\n"
                     "201140 withhold\n"
                     "playing 3\n",
                     &error))
        << error;
    m_server->SetScript(script);
    auto client = Open();
    Message reply = Ask(*client, 201001, "");
    EXPECT_EQ(reply.requestId, 1010);
    EXPECT_EQ(reply.data, Words({4, 4}));
    reply = Ask(*client, 201308, "");
    EXPECT_EQ(reply.requestId, 60031);
    EXPECT_EQ(reply.data, "abc");
    // The hex groups are joined across the space: 0a0b and 0c give three bytes.
    EXPECT_EQ(Ask(*client, 200040, std::string(76, '\0')).data, "\x0a\x0b\x0c");

    ASSERT_TRUE(
        client->SendBytes(client->BuildRequest(201140, std::string(32, '\0'), 1, Key(), XF_AES)));
    Message none;
    // A withheld reply can only be shown by silence, here 300 ms of it; the log line below proves
    // that the request did arrive.
    EXPECT_FALSE(client->ReadMessage(&none, Key(), 300));
    EXPECT_TRUE(LogHas("request 201140 length 32 waits sealed (withheld)"));

    // In turn: no result, a code that is no number, a word that is no number, an odd count of hex
    // digits, a negative count, an unknown kind of body, and no table number.
    for (const char* bad : {"201001", "abc 10", "201001 10 words x", "201001 10 hex 123",
                            "201001 10 zeros -1", "201001 10 bytes 1", "playing"}) {
        ServerScript s;
        EXPECT_FALSE(s.Parse(std::string("# fine\n") + bad, &error)) << bad;
        EXPECT_EQ(error.rfind("line 2: ", 0), 0u) << error;
    }
}

// Notifications are addressed by user id, so they reach a connection only after that user has
// entered on it; entering as a watcher is enough.
TEST_F(GameServerTest, NotificationsGoToTheUsersConnectionAsData) {
    auto client = Open();
    EXPECT_FALSE(m_server->Notify(21, 229500, {}));  // nobody entered as 21
    Ask(*client, 200110, EnterBody(21, 1, 0, 1));    // watching
    const std::vector<uint8_t> data(5000, 7);        // two pieces
    ASSERT_TRUE(m_server->Notify(21, 229500, data));
    Message note;
    ASSERT_TRUE(Next(*client, 229500, &note));
    EXPECT_EQ(note.header.type, SEG_DATA);
    // After the pieces are joined, the header holds the index of the last one, and 5000 bytes take
    // two.
    EXPECT_EQ(note.header.chunkIndex, 2);
    // No request is being answered here, so there is no cipher to copy: the notification comes
    // sealed.
    EXPECT_EQ(note.cipherFlags, XF_AES);
    EXPECT_EQ(note.requestId, 229500);
    EXPECT_EQ(note.data, std::string(5000, '\x07'));
}

}  // namespace

// What one connection may cost the stand-in server, with raw clients on 127.0.0.1: a peer that
// stops reading is dropped without holding any other table, time-outs for the greeting, a
// trickled frame and silence, the connection and message limits, bodies longer than the client
// sends, table numbers outside the room, tables forgotten when empty, no request history.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "tests/server/server_fixture.h"
#include "tools/server/server_records.h"

namespace {

using namespace serverfixture;
using Clock = std::chrono::steady_clock;

class ConnectionLimits : public GameServerTest {
protected:
    bool WaitLog(const std::string& part, int ms = 5000) {
        const auto end = Clock::now() + std::chrono::milliseconds(ms);
        while (!LogHas(part) && Clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return LogHas(part);
    }
    bool WaitTables(int count) {
        for (int i = 0; i < 300 && m_server->GetTableCount() != count; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return m_server->GetTableCount() == count;
    }
};

TEST_F(ConnectionLimits, APeerThatStopsReadingIsDroppedAndTheTableBesideItPlaysOn) {
    GameServerOptions options;
    options.botTables = 2;
    options.table.thinkMs = 5;
    options.tickMs = 5;
    options.sendQueueBytes = 128 * 1024;
    options.socketSendBuffer = 16 * 1024;
    StartServer(options);
    // The peer that never reads watches table 0 with a small receive buffer; the reader
    // watches table 1.
    RawClient stuck;
    const int small = 4096;
    ASSERT_TRUE(stuck.Connect(m_server->GetPort()));
    ::setsockopt(stuck.Fd(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    ASSERT_TRUE(stuck.SendGreeting());
    auto reader = Open();
    EXPECT_NE(Ask(*reader, 200110, EnterBody(22, 1, 0, 1)).requestId, 210060);
    ASSERT_TRUE(
        stuck.SendBytes(stuck.BuildRequest(200110, EnterBody(21, 0, 0, 1), 0, Key(), XF_AES)));
    // More is owed to it than its queue and the socket hold.
    for (int i = 0; i < 200 && !m_server->Notify(21, 229500, {}); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));  // until it has entered
    for (int i = 0; i < 100 && m_server->Notify(21, 229500, std::vector<uint8_t>(16384, 7)); ++i) {
    }

    // The reader sees games end all the while, with no pause near a send time-out.
    int results = 0;
    int longestGapMs = 0;
    auto last = Clock::now();
    const auto end = Clock::now() + std::chrono::seconds(10);
    Message m;
    while (Clock::now() < end && (results < 10 || m_server->GetConnectionCount() > 1)) {
        if (!reader->ReadMessage(&m, Key(), 3000)) {
            ADD_FAILURE() << "the reader's table stopped";
            break;
        }
        const auto now = Clock::now();
        longestGapMs = std::max(longestGapMs, int((now - last) / std::chrono::milliseconds(1)));
        last = now;
        results += m.requestId == SRV_NTF_GAME_RESULT;
    }
    EXPECT_GE(results, 10);
    EXPECT_LT(longestGapMs, 2000);
    EXPECT_TRUE(LogHas("connection 1: send queue full"));
    EXPECT_EQ(m_server->GetConnectionCount(), 1);
    EXPECT_GT(m_server->GetGamesFinished(0), 0);  // the watched table went on too
}

TEST_F(ConnectionLimits, SlowOrSilentPeersAreClosedByTheirTimeOuts) {
    GameServerOptions options;
    options.greetingMs = 300;
    options.frameMs = 300;
    options.idleMs = 600;
    StartServer(options);
    struct Case {
        const char* name;
        bool greet;
        size_t frameBytes;  // of a request frame sent after the greeting
        const char* logged;
    };
    const Case cases[] = {
        {"no greeting", false, 0, "bad or missing greeting"},
        {"silent after the greeting", true, 0, "silent for 600 ms"},
        {"a frame left unfinished", true, 10, "frame not finished in 300 ms"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawClient peer;
        ASSERT_TRUE(peer.Connect(m_server->GetPort()));
        if (c.greet) ASSERT_TRUE(peer.SendGreeting());
        if (c.frameBytes)
            ASSERT_TRUE(peer.SendBytes(
                peer.BuildRequest(201001, "", 1, Key(), XF_AES).substr(0, c.frameBytes)));
        EXPECT_TRUE(peer.WaitClosed(3000));
        EXPECT_TRUE(WaitLog(c.logged));
    }
    // A peer that keeps talking stays.
    auto talker = Open();
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(Ask(*talker, 201001, "").requestId, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
}

TEST_F(ConnectionLimits, ConnectionsAndMessagesBeyondTheLimitsAreClosed) {
    GameServerOptions options;
    options.maxConnections = 3;
    StartServer(options);
    auto a = Open();
    auto b = Open();
    auto c = Open();
    EXPECT_EQ(Ask(*c, 201001, "").requestId, 10);
    RawClient fourth;
    ASSERT_TRUE(fourth.Connect(m_server->GetPort()));
    EXPECT_TRUE(fourth.WaitClosed(3000));
    EXPECT_TRUE(WaitLog("connection refused: 3 connections open"));

    // A message of more pieces than any request: the connection goes, the others stay.
    ASSERT_TRUE(b->SendBytes(b->BuildRequest(201211, std::string(9000, 'x'), 0, Key(), XF_AES)));
    EXPECT_TRUE(b->WaitClosed(3000));
    EXPECT_TRUE(WaitLog("message too long"));
    EXPECT_EQ(Ask(*a, 201001, "").requestId, 10);
}

TEST_F(ConnectionLimits, BodiesRoomAndTablesAreBounded) {
    m_keepHistory = false;
    StartServer(GameServerOptions{});
    auto client = Open();
    // A body longer than the client ever sends: 1011 when waited, dropped otherwise.
    EXPECT_EQ(Ask(*client, 201140, std::string(1000, '\0')).requestId, 1011);
    Tell(*client, 201211, std::string(1000, 'x'));
    EXPECT_EQ(Ask(*client, 201001, "").requestId, 10);
    EXPECT_TRUE(LogHas("request 201140 length 1000 waits sealed -> 1011 length 0 (body too long"));
    EXPECT_TRUE(
        LogHas("request 201211 length 1000 sealed (body too long, at most 192 bytes "
               "taken, dropped)"));
    // The longest enter the client sends, with the player's brief, is taken.
    std::string enter = EnterBody(11, 5, 1);
    enter.resize(244, '\0');
    EXPECT_EQ(Ask(*client, 200110, enter).requestId, 210200);
    EXPECT_TRUE(m_server->GetRequests().empty());  // no history outside tests

    // Numbers outside the room's tables make no table.
    auto other = Open();
    for (const int32_t table : {-1, 100, 1 << 30})
        EXPECT_EQ(Ask(*other, 200110, EnterBody(12, table, 0)).requestId, 210060) << table;
    EXPECT_EQ(m_server->GetTableCount(), 1);
    // A table nobody is at any more is forgotten, and made again when someone comes.
    EXPECT_EQ(Ask(*client, 201125, LeaveBody(11, 5, 1)).requestId, 10);
    EXPECT_TRUE(WaitTables(0));
    EXPECT_EQ(Ask(*other, 200110, EnterBody(12, 5, 1)).requestId, 210200);
    EXPECT_EQ(m_server->GetTableCount(), 1);
    other->Close();
    EXPECT_TRUE(WaitTables(0));
    EXPECT_EQ(m_server->GetSeatedUser(5, 1), 0);
}

}  // namespace

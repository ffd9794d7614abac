// The blocking proxy connect: ready only once the negotiation is done, a refusal or hang-up
// answered at once instead of at the time-out, a quit message that ends the wait, and the
// tunnel handed to the game channel.
#include "net/blocking_proxy_socket.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>

#include "net/game_channel_socket.h"
#include "tests/net/fake_peer.h"

using testpeer::Bytes;
using testpeer::Clock;
using testpeer::FakePeer;

namespace {

int LoopbackOnly(const char* host, uint16_t port, sockaddr_in* out) {
    *out = {};
    out->sin_family = AF_INET;
    out->sin_port = htons(port);
    return inet_pton(AF_INET, host, &out->sin_addr) == 1 ? 1 : 0;
}

class BlockingProxyTest : public ::testing::Test {
protected:
    // The peek leaves queued messages where they are. On Windows such a call also gives the thread
    // its message queue, which the quit test posts to before connecting.
    void SetUp() override {
        socket.SetResolver(LoopbackOnly);
        plat::MSG msg;
        plat::PeekMessage(&msg, 0, 0, 0, plat::PM_NOREMOVE);
    }
    FakePeer proxy;
    CBlockingProxySocket socket;
};

// The read sizes follow the SOCKS5 messages: 4 for a greeting with two methods, 11 for the login
// (1+1+4+1+4 with "user" and "pass"), 10 for an IPv4 connect request, 25 for the channel's
// greeting.
TEST_F(BlockingProxyTest, TunnelStandsOnlyAfterTheWholeNegotiation) {
    // SOCKS5 with a user, every answer one byte at a time; then the game channel's greeting
    // must come through the tunnel.
    proxy.Start({FakePeer::Read(4), FakePeer::SendSlowly(Bytes({5, 2})), FakePeer::Read(11),
                 FakePeer::SendSlowly(Bytes({1, 0})), FakePeer::Read(10),
                 FakePeer::SendSlowly(Bytes({5, 0, 0, 1, 1, 2, 3, 4, 0, 80})), FakePeer::Read(25)});
    ASSERT_EQ(socket.ConnectThroughProxy("10.1.2.3", 21686, PROXY_SOCKS5, "127.0.0.1", proxy.Port(),
                                         "user", "pass", 10, 1),
              1);
    EXPECT_TRUE(socket.IsTunnelReady());
    ASSERT_TRUE(RegisterSocketWindowClass());
    CGameChannelSocket channel(nullptr, 0, 0, 0);
    // Detach passes the connected handle on to the channel. The + 1 sends the greeting's closing
    // NUL too, making 21 bytes.
    ASSERT_EQ(
        channel.Attach(socket.Detach(), 0, plat::GetCurrentThreadId(), 0, GetGameChannelGreeting(),
                       GetGameChannelGreetingLength() + 1, 10000, nullptr, 0, 10),
        1);
    channel.Close();
    proxy.Join();
    const std::string received = proxy.Received();
    ASSERT_EQ(received.size(), 4u + 11u + 10u + 25u);
    // The first 25 bytes (4 + 11 + 10) are negotiation. After them come a four-byte length, 21
    // with the low byte first, and the 20 characters with their NUL.
    EXPECT_EQ(received.substr(25), Bytes({21, 0, 0, 0}) + std::string("Hello! Game Channel.", 21));
}

// One socket object goes through all the failures, so each must leave it fit for the next connect.
// The time-out is 10 seconds, so ending within 3 proves that the failure itself ended the wait.
TEST_F(BlockingProxyTest, FailuresAreAnsweredAtOnce) {
    struct Case {
        const char* name;
        int kind;
        std::vector<FakePeer::Step> script;
    };
    const std::vector<Case> cases = {
        {"http refused",
         PROXY_HTTP,
         {FakePeer::ReadHead(), FakePeer::Send("HTTP/1.1 407 Auth\r\n\r\n")}},
        {"socks4 refused",
         PROXY_SOCKS4,
         {FakePeer::Read(9), FakePeer::Send(Bytes({0, 91, 0, 0, 0, 0, 0, 0}))}},
        {"socks5 hangs up", PROXY_SOCKS5, {FakePeer::Read(3), FakePeer::CloseNow()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakePeer peer;
        peer.Start(c.script);
        const auto start = Clock::now();
        EXPECT_EQ(socket.ConnectThroughProxy("10.1.2.3", 21686, c.kind, "127.0.0.1", peer.Port(),
                                             nullptr, nullptr, 10, 1),
                  0);
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));
        EXPECT_EQ(socket.m_hSocket, plat::INVALID_SOCKET);
    }
    const auto start = Clock::now();
    // Nothing listens on this port, so here the TCP connect fails before any proxy talk.
    EXPECT_EQ(socket.ConnectThroughProxy("10.1.2.3", 21686, PROXY_SOCKS5, "127.0.0.1",
                                         testpeer::UnusedPort(), nullptr, nullptr, 10, 1),
              0);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));
}

// The peer takes the SOCKS5 greeting and stays silent for longer than the one-second time-out. The
// lower bound of 950 ms allows for coarse timers.
TEST_F(BlockingProxyTest, SilentProxyEndsWithTheTimeOut) {
    proxy.Start({FakePeer::Read(3), FakePeer::Silence(3000)});
    const auto start = Clock::now();
    EXPECT_EQ(socket.ConnectThroughProxy("10.1.2.3", 21686, PROXY_SOCKS5, "127.0.0.1", proxy.Port(),
                                         nullptr, nullptr, 1, 1),
              0);
    const auto took = Clock::now() - start;
    EXPECT_GE(took, std::chrono::milliseconds(950));
    EXPECT_LT(took, std::chrono::seconds(3));
}

// The quit message is queued before the connect starts. The connect must give up with 0 yet leave
// the message, exit code 7 included, for the caller's own loop.
TEST_F(BlockingProxyTest, QuitEndsTheWaitAndStaysForTheMessageLoop) {
    proxy.Start({FakePeer::Read(3), FakePeer::Silence(2000)});
    plat::PostQuitMessage(7);
    EXPECT_EQ(socket.ConnectThroughProxy("10.1.2.3", 21686, PROXY_SOCKS5, "127.0.0.1", proxy.Port(),
                                         nullptr, nullptr, 10, 1),
              0);
    plat::MSG msg;
    ASSERT_TRUE(plat::PeekMessage(&msg, 0, 0, 0, plat::PM_REMOVE));
    EXPECT_EQ(msg.message, plat::WM_QUIT);
    EXPECT_EQ(msg.wParam, 7u);
}

TEST_F(BlockingProxyTest, DirectConnectionAndUnknownKinds) {
    proxy.Start({});
    EXPECT_EQ(socket.ConnectThroughProxy("127.0.0.1", proxy.Port(), PROXY_NONE, nullptr, 0, nullptr,
                                         nullptr, 5, 1),
              1);
    socket.Close();
    EXPECT_EQ(socket.ConnectThroughProxy("127.0.0.1", proxy.Port(), 5, "127.0.0.1", proxy.Port(),
                                         nullptr, nullptr, 5, 1),
              0);
}

}  // namespace

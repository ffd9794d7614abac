// Proxy negotiations against fake proxies on 127.0.0.1: the exact requests of every kind,
// answers that come one byte at a time, refusals, and proxies that hang up midway.
#include "net/proxy_socket.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>

#include "net/base64.h"
#include "tests/net/fake_peer.h"

using testpeer::Bytes;
using testpeer::FakePeer;

namespace {

// Resolves only "game.test" (to 10.1.2.3) and dotted addresses, so that no test asks a name
// server; every other name stays unresolved.
int TestResolver(const char* host, uint16_t port, sockaddr_in* out) {
    *out = {};
    out->sin_family = AF_INET;
    out->sin_port = htons(port);
    if (std::strcmp(host, "game.test") == 0) {
        // The address is stored in network order, so its bytes in memory are 10, 1, 2, 3, just as
        // the SOCKS requests below carry them.
        out->sin_addr.s_addr = htonl(0x0A010203);
        return 1;
    }
    // inet_pton gives 1 only for a well-formed dotted address. Any other name returns 0, which is
    // how a test gets an unresolved target such as "abc".
    return inet_pton(AF_INET, host, &out->sin_addr) == 1 ? 1 : 0;
}

// Turns the socket's notifications into flags. They change only while a test drives the socket, so
// the tests read them without any locking.
class TestProxy : public CProxySocket {
public:
    // The resolver is set in the constructor, before a test can start a connection by name.
    TestProxy() { SetResolver(TestResolver); }
    void OnSend(int error) override {
        // A send notification alone doesn't mean success: it counts only without an error and once
        // the socket itself says the tunnel stands.
        if (error == 0 && IsTunnelReady()) ready = true;
    }
    void OnProxyFailed(int operation) override {
        failed = true;
        failedOperation = operation;
    }
    void OnProxyListening(uint32_t address, uint16_t port) override {
        listening = true;
        boundAddress = address;
        boundPort = port;
    }
    void OnAccept(int) override { accepted = true; }

    // Runs the notifications until the tunnel stands or fails; false when 5 s pass first.
    bool Drive(const std::function<bool()>& until) {
        const auto end = testpeer::Clock::now() + std::chrono::seconds(5);
        while (!until()) {
            if (testpeer::Clock::now() > end) return false;
            pollfd p;
            // The descriptor and the wanted events are asked for again on each round, as they may
            // change while the negotiation moves on.
            GetPollFd(p);
            // A wait that times out or fails just goes round again. The 20 ms limit on each wait
            // keeps the deadline above checked.
            if (::poll(&p, 1, 20) > 0) HandlePollResult(p.revents);
        }
        return true;
    }
    bool DriveToEnd() {
        // Stops on either outcome, so true means only that the negotiation ended. The caller still
        // has to look at ready and failed.
        return Drive([this] { return ready || failed; });
    }
    // Reads what the tunnel carries after the negotiation, up to n bytes within 2 s.
    std::string ReadTunnel(size_t n) {
        std::string got;
        const auto end = testpeer::Clock::now() + std::chrono::seconds(2);
        while (got.size() < n && testpeer::Clock::now() < end) {
            char buffer[64];
            // Asks for no more than is still missing, so bytes beyond n stay in the socket for a
            // later read.
            int r = Receive(buffer, int(std::min(n - got.size(), sizeof buffer)));
            if (r > 0) got.append(buffer, size_t(r));
            // Zero means the other side has closed, and the caller gets what came before that.
            if (r == 0) break;
            if (r < 0) {
                // On an error, usually that nothing has arrived yet, this waits up to 20 ms for
                // data and tries again until the 2 s are over.
                pollfd p = {m_hSocket, POLLIN, 0};
                ::poll(&p, 1, 20);
            }
        }
        return got;
    }

    bool ready = false;
    bool failed = false;
    int failedOperation = -1;
    bool listening = false;
    bool accepted = false;
    // Address and port are kept as the notification hands them over, in network byte order. The
    // listen test converts before it compares.
    uint32_t boundAddress = 0;
    uint16_t boundPort = 0;
};

// High byte first, as on the wire: 21686 is 0x54B6 and gives the bytes 0x54, 0xB6.
std::string Port(uint16_t port) {
    return Bytes({port >> 8, port & 0xFF});
}

// The SOCKS5 connect answer with a domain address of the given length.
std::string Socks5NameAnswer(size_t nameLength) {
    // The fields are version, reply code, reserved byte, address type 3 for a name, the length,
    // the name and the port. A length of 11 gives 5 + 11 + 2 = 18 bytes. The length has to fit one
    // byte.
    return Bytes({5, 0, 0, 3, int(nameLength)}) + std::string(nameLength, 'n') + Port(80);
}

// One negotiation as data. The script is the proxy's side and expectedRequest the client's. The
// "GAME" and "ping" exchanged over a standing tunnel are added by the test body, so a row leaves
// them out.
struct Scenario {
    const char* name;
    int kind;
    const char* user;  // null: no credentials
    const char* password;
    const char* target;
    std::vector<FakePeer::Step> script;
    std::string expectedRequest;  // everything the proxy reads before the tunnel stands
    int expectedError;            // PROXY_ERR_NONE for a tunnel that stands
};

// A SOCKS5 proxy that answers the method request with answer (and nothing more).
Scenario Socks5MethodAnswer(const char* name, std::string answer, int error) {
    // The three bytes read are the greeting: version 5, one method offered, method 0 for no
    // authentication. The rows built here fail on the answer to it, so no byte may follow the
    // greeting.
    return {name,
            PROXY_SOCKS5,
            nullptr,
            nullptr,
            "game.test",
            {FakePeer::Read(3), FakePeer::Send(std::move(answer))},
            Bytes({5, 1, 0}),
            error};
}

class ProxyScenario : public ::testing::TestWithParam<Scenario> {};

TEST_P(ProxyScenario, NegotiatesExactly) {
    const Scenario& sc = GetParam();
    FakePeer proxy;
    // GetParam() returns a const reference, so the script is copied before a step is added.
    std::vector<FakePeer::Step> script = sc.script;
    // "GAME" follows straight after the proxy's answer and may arrive together with it. A socket
    // that reads past the end of the answer would lose some of it.
    if (sc.expectedError == PROXY_ERR_NONE) script.push_back(FakePeer::Send("GAME"));
    proxy.Start(script);

    TestProxy socket;
    // A null user chooses the call without credentials, which also changes what the client offers:
    // a three-byte SOCKS5 greeting and not a four-byte one.
    if (sc.user)
        socket.SetProxyAuth(sc.kind, "127.0.0.1", proxy.Port(), sc.user, sc.password);
    else
        socket.SetProxy(sc.kind, "127.0.0.1", proxy.Port());
    ASSERT_TRUE(socket.Create());
    // Nonzero means only that the attempt has begun. Whether the tunnel stands is known after
    // DriveToEnd().
    ASSERT_NE(socket.ConnectByName(sc.target, 21686), 0);
    ASSERT_TRUE(socket.DriveToEnd());
    if (sc.expectedError == PROXY_ERR_NONE) {
        EXPECT_TRUE(socket.ready);
        EXPECT_FALSE(socket.failed);
        // The bytes after the proxy's answer are the tunnel's, untouched.
        EXPECT_EQ(socket.ReadTunnel(4), "GAME");
        const char data[] = "ping";
        EXPECT_EQ(socket.Send(data, 4), 4);
    } else {
        EXPECT_TRUE(socket.failed);
        EXPECT_FALSE(socket.ready);
        EXPECT_EQ(socket.GetProxyError(), sc.expectedError);
        EXPECT_EQ(socket.failedOperation, PROXY_OP_CONNECT);
        // By the time the failure has been reported the socket must already be closed, without the
        // owner calling Close().
        EXPECT_EQ(socket.m_hSocket, plat::INVALID_SOCKET);
    }
    // The order matters: the socket closes, the fake is joined, and only then is its record read,
    // so nothing is still being added to it.
    socket.Close();
    proxy.Join();
    // Catches a request sent too early, as in the row where the two bytes of the method answer
    // come 150 ms apart.
    EXPECT_FALSE(proxy.HeardDuringSilence());
    std::string sent = proxy.Received();
    if (sc.expectedError == PROXY_ERR_NONE) {
        // An assertion and not an expectation, because size() - 4 below would wrap round on a
        // shorter string.
        ASSERT_GE(sent.size(), 4u);
        EXPECT_EQ(sent.substr(sent.size() - 4), "ping");
        sent.resize(sent.size() - 4);
    }
    EXPECT_EQ(sent, sc.expectedRequest);
}

const std::string kGame = "game.test";
// Version 4, command 1 for connect, port, address and a zero that ends an empty user id: nine
// bytes, the count the scripts read.
const std::string kSocks4Resolved = Bytes({4, 1}) + Port(21686) + Bytes({10, 1, 2, 3, 0});
const std::string kSocks4aAbc =
    Bytes({4, 1}) + Port(21686) + Bytes({0, 0, 0, 1, 0}) + "abc" + Bytes({0});
// Address type 3, then a length byte and the name without a terminator: 5 + 3 + 2 = 10 bytes.
const std::string kSocks5NameRequest = Bytes({5, 1, 0, 3, 3}) + "abc" + Port(21686);
// Address type 1 takes four raw bytes and no length, which also makes ten bytes.
const std::string kSocks5AddressRequest = Bytes({5, 1, 0, 1, 10, 1, 2, 3}) + Port(21686);
const std::string kSocks5Ipv4Answer = Bytes({5, 0, 0, 1, 1, 2, 3, 4, 0, 80});
// The target appears with its port in both the request line and the Host header, and the empty
// line ends the head.
const std::string kHttpPlain = "CONNECT game.test:21686 HTTP/1.1\r\nHost: game.test:21686\r\n\r\n";
// The credentials are expected in two headers with the same value, Authorization first. The
// comparison is exact, so the order of headers counts too.
const std::string kHttpAuth =
    "CONNECT game.test:21686 HTTP/1.1\r\nHost: game.test:21686\r\n"
    "Authorization: Basic dXNlcjpzZWNyZXQ=\r\nProxy-Authorization: Basic dXNlcjpzZWNyZXQ=\r\n"
    "\r\n";

// Each Read count is the length of the request the client should send at that point. With user and
// password, the greeting takes 4 bytes, and the login 1 + 1 + 4 + 1 + 6 = 13. In SOCKS4 answers 90
// grants and 91 refuses; in SOCKS5 the second byte is 0 for success. A proxy that closes midway
// counts as a refused request. The names become test names, so they must be unique and hold only
// letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ProxyScenario,
    ::testing::Values(
        Scenario{"Socks4Resolved",
                 PROXY_SOCKS4,
                 nullptr,
                 nullptr,
                 "game.test",
                 {FakePeer::Read(9), FakePeer::SendSlowly(Bytes({0, 90, 0, 0, 0, 0, 0, 0}))},
                 kSocks4Resolved,
                 PROXY_ERR_NONE},
        Scenario{"Socks4aByName",
                 PROXY_SOCKS4A,
                 nullptr,
                 nullptr,
                 "abc",
                 {FakePeer::Read(13), FakePeer::Send(Bytes({0, 90, 0, 0, 0, 0, 0, 0}))},
                 kSocks4aAbc,
                 PROXY_ERR_NONE},
        Scenario{"Socks4Refused",
                 PROXY_SOCKS4,
                 nullptr,
                 nullptr,
                 "game.test",
                 {FakePeer::Read(9), FakePeer::Send(Bytes({0, 91, 0, 0, 0, 0, 0, 0}))},
                 kSocks4Resolved,
                 PROXY_ERR_REQUEST},
        Scenario{"Socks4ClosesMidAnswer",
                 PROXY_SOCKS4,
                 nullptr,
                 nullptr,
                 "game.test",
                 {FakePeer::Read(9), FakePeer::Send(Bytes({0, 90, 0})), FakePeer::CloseNow()},
                 kSocks4Resolved,
                 PROXY_ERR_REQUEST},
        // The method answer one byte at a time: no request may go out between its two bytes.
        Scenario{"Socks5SlowNameAnswer",
                 PROXY_SOCKS5,
                 nullptr,
                 nullptr,
                 "abc",
                 {FakePeer::Read(3), FakePeer::Send(Bytes({5})), FakePeer::Silence(150),
                  FakePeer::Send(Bytes({0})), FakePeer::Read(kSocks5NameRequest.size()),
                  FakePeer::SendSlowly(Socks5NameAnswer(11))},
                 Bytes({5, 1, 0}) + kSocks5NameRequest,
                 PROXY_ERR_NONE},
        Scenario{"Socks5UserPassword",
                 PROXY_SOCKS5,
                 "user",
                 "secret",
                 "game.test",
                 {FakePeer::Read(4), FakePeer::Send(Bytes({5, 2})), FakePeer::Read(13),
                  FakePeer::SendSlowly(Bytes({1, 0})), FakePeer::Read(10),
                  FakePeer::Send(kSocks5Ipv4Answer)},
                 Bytes({5, 2, 2, 0, 1, 4}) + "user" + Bytes({6}) + "secret" + kSocks5AddressRequest,
                 PROXY_ERR_NONE},
        Scenario{"Socks5AuthRefused",
                 PROXY_SOCKS5,
                 "user",
                 "secret",
                 "game.test",
                 {FakePeer::Read(4), FakePeer::Send(Bytes({5, 2})), FakePeer::Read(13),
                  FakePeer::Send(Bytes({1, 1}))},
                 Bytes({5, 2, 2, 0, 1, 4}) + "user" + Bytes({6}) + "secret",
                 PROXY_ERR_AUTH},
        Socks5MethodAnswer("Socks5WantsUserNoneSet", Bytes({5, 2}), PROXY_ERR_NO_USER),
        Socks5MethodAnswer("Socks5NoAcceptableMethod", Bytes({5, 0xFF}), PROXY_ERR_VERSION),
        Socks5MethodAnswer("Socks5WrongVersion", Bytes({4, 0}), PROXY_ERR_VERSION),
        Socks5MethodAnswer("Socks5OtherMethod", Bytes({5, 1}), PROXY_ERR_METHOD),
        Scenario{"Socks5ConnectRefused",
                 PROXY_SOCKS5,
                 nullptr,
                 nullptr,
                 "game.test",
                 {FakePeer::Read(3), FakePeer::Send(Bytes({5, 0})), FakePeer::Read(10),
                  FakePeer::Send(Bytes({5, 5, 0, 1, 0, 0, 0, 0, 0, 0}))},
                 Bytes({5, 1, 0}) + kSocks5AddressRequest,
                 PROXY_ERR_REQUEST},
        Scenario{"Socks5ClosesAfterGreeting",
                 PROXY_SOCKS5,
                 nullptr,
                 nullptr,
                 "game.test",
                 {FakePeer::Read(3), FakePeer::CloseNow()},
                 Bytes({5, 1, 0}),
                 PROXY_ERR_REQUEST},
        Scenario{"HttpPlain",
                 PROXY_HTTP,
                 nullptr,
                 nullptr,
                 "game.test",
                 {FakePeer::ReadHead(),
                  FakePeer::SendSlowly("HTTP/1.1 200 Connection established\r\nVia: x\r\n\r\n")},
                 kHttpPlain,
                 PROXY_ERR_NONE},
        Scenario{"HttpBasic",
                 PROXY_HTTP,
                 "user",
                 "secret",
                 "game.test",
                 {FakePeer::ReadHead(), FakePeer::Send("HTTP/1.0 200 OK\r\n\r\n")},
                 kHttpAuth,
                 PROXY_ERR_NONE},
        Scenario{"HttpRefused",
                 PROXY_HTTP,
                 nullptr,
                 nullptr,
                 "game.test",
                 {FakePeer::ReadHead(), FakePeer::Send("HTTP/1.1 403 Forbidden\r\n\r\n")},
                 kHttpPlain,
                 PROXY_ERR_REQUEST},
        Scenario{
            "HttpClosesInHeaders",
            PROXY_HTTP,
            nullptr,
            nullptr,
            "game.test",
            {FakePeer::ReadHead(), FakePeer::Send("HTTP/1.1 200 OK\r\nVia"), FakePeer::CloseNow()},
            kHttpPlain,
            PROXY_ERR_REQUEST}),
    [](const ::testing::TestParamInfo<Scenario>& info) { return std::string(info.param.name); });

// A proxy that fails the status line is dropped at once: the rest of its answer is never read.
TEST(ProxySocket, HttpFailsWhereTheAnswerGoesWrong) {
    // The head already holds the fault, and the rest would only complete the answer.
    struct Case {
        std::string head;
        std::string rest;
    };
    // The first case fails at the end of a full status line. The second is wrong at its fourth
    // byte, before any line end has come.
    for (const Case& c : {Case{"HTTP/1.1 407 Proxy Authentication Required\r\n", "\r\n"},
                          Case{"HTTX", "/1.1 200 OK\r\n\r\n"}}) {
        SCOPED_TRACE(c.head);
        FakePeer proxy;
        // The second of silence splits the two behaviours: a client that waits for the rest is
        // still connected when it ends.
        proxy.Start({FakePeer::ReadHead(), FakePeer::Send(c.head), FakePeer::Silence(1000),
                     FakePeer::Send(c.rest)});
        TestProxy socket;
        socket.SetProxy(PROXY_HTTP, "127.0.0.1", proxy.Port());
        ASSERT_TRUE(socket.Create());
        ASSERT_NE(socket.ConnectByName("game.test", 21686), 0);
        ASSERT_TRUE(socket.DriveToEnd());
        EXPECT_TRUE(socket.failed);
        EXPECT_EQ(socket.GetProxyError(), PROXY_ERR_REQUEST);
        proxy.Join();
        // The test hasn't closed the socket itself, so a close seen during the silence comes from
        // the failure.
        EXPECT_TRUE(proxy.ClosedDuringSilence());
    }
}

// The status line is good, but the header after it never ends and is by itself longer than
// kMaxHttpReply. The answer must be refused although it began with 200.
TEST(ProxySocket, HttpAnswerWithoutEndIsRefused) {
    FakePeer proxy;
    proxy.Start({FakePeer::ReadHead(), FakePeer::Send("HTTP/1.1 200 OK\r\n"),
                 FakePeer::Send("X-Pad: " + std::string(CProxySocket::kMaxHttpReply, 'a'))});
    TestProxy socket;
    socket.SetProxy(PROXY_HTTP, "127.0.0.1", proxy.Port());
    ASSERT_TRUE(socket.Create());
    ASSERT_NE(socket.ConnectByName("game.test", 21686), 0);
    ASSERT_TRUE(socket.DriveToEnd());
    EXPECT_TRUE(socket.failed);
    EXPECT_EQ(socket.GetProxyError(), PROXY_ERR_REQUEST);
}

TEST(ProxySocket, TargetsThatCannotBeSentAreRefusedBeforeConnecting) {
    struct Case {
        int kind;
        std::string target;
        int error;
    };
    // 256 is the first length that a single length byte can't hold.
    const std::string longName(256, 'a');
    // SOCKS4 needs an address, so an unresolved name ends there. A space or line break in an HTTP
    // target would change the meaning of the request head, so such names are refused.
    for (const Case& c : {Case{PROXY_SOCKS4, "abc", PROXY_ERR_RESOLVE},
                          Case{PROXY_SOCKS5, longName, PROXY_ERR_REQUEST},
                          Case{PROXY_SOCKS4A, longName, PROXY_ERR_REQUEST},
                          Case{PROXY_HTTP, "evil\r\nX-Injected: 1", PROXY_ERR_REQUEST},
                          Case{PROXY_HTTP, "two words", PROXY_ERR_REQUEST}}) {
        SCOPED_TRACE(c.target);
        FakePeer proxy;  // never started: nothing may connect
        TestProxy socket;
        socket.SetProxy(c.kind, "127.0.0.1", proxy.Port());
        ASSERT_TRUE(socket.Create());
        // These refusals come back from the call itself with 0, unlike a proxy's refusal, which
        // arrives later through OnProxyFailed.
        EXPECT_EQ(socket.ConnectByName(c.target.c_str(), 21686), 0);
        EXPECT_EQ(socket.GetProxyError(), c.error);
        EXPECT_EQ(plat::WSAGetLastError(), plat::WSAEINVAL);
    }
    // 255 bytes still fit the one-byte length.
    FakePeer proxy;
    TestProxy socket;
    socket.SetProxy(PROXY_SOCKS5, "127.0.0.1", proxy.Port());
    ASSERT_TRUE(socket.Create());
    EXPECT_NE(socket.ConnectByName(std::string(255, 'a').c_str(), 21686), 0);
}

// SetProxyAuth reports nothing about the long name. The refusal shows when the connection is asked
// for, with the same error code as a login the proxy turns down.
TEST(ProxySocket, Socks5CredentialsLongerThanALengthByteAreRefused) {
    FakePeer proxy;
    TestProxy socket;
    const std::string longUser(256, 'u');
    socket.SetProxyAuth(PROXY_SOCKS5, "127.0.0.1", proxy.Port(), longUser.c_str(), "pw");
    ASSERT_TRUE(socket.Create());
    EXPECT_EQ(socket.ConnectByName("game.test", 21686), 0);
    EXPECT_EQ(socket.GetProxyError(), PROXY_ERR_AUTH);
}

TEST(ProxySocket, UnreachableProxyIsReportedAtOnce) {
    TestProxy socket;
    socket.SetProxy(PROXY_SOCKS5, "127.0.0.1", testpeer::UnusedPort());
    ASSERT_TRUE(socket.Create());
    // The call still succeeds here, as the refused connection is learned only from a later
    // notification.
    ASSERT_NE(socket.ConnectByName("game.test", 21686), 0);
    const auto start = testpeer::Clock::now();
    ASSERT_TRUE(socket.DriveToEnd());
    EXPECT_TRUE(socket.failed);
    EXPECT_EQ(socket.GetProxyError(), PROXY_ERR_CONNECT);
    // Well below the 5 s that Drive allows, so a failure noticed only by running out of time
    // doesn't pass.
    EXPECT_LT(testpeer::Clock::now() - start, std::chrono::seconds(2));
}

TEST(ProxySocket, OwnerCannotDisturbTheNegotiation) {
    FakePeer proxy;
    // The fake reads the greeting and never answers, so the negotiation can't finish while the
    // owner tries to use the socket.
    proxy.Start({FakePeer::Read(3), FakePeer::Silence(300)});
    TestProxy socket;
    socket.SetProxy(PROXY_SOCKS5, "127.0.0.1", proxy.Port());
    ASSERT_TRUE(socket.Create());
    ASSERT_NE(socket.ConnectByName("game.test", 21686), 0);
    char c = 'x';
    // The owner's byte must not get in among the negotiation's bytes, and the owner must not take
    // the proxy's answer. Both calls say "would block", so ordinary code simply tries later.
    EXPECT_EQ(socket.Send(&c, 1), plat::SOCKET_ERROR);
    EXPECT_EQ(plat::WSAGetLastError(), plat::WSAEWOULDBLOCK);
    EXPECT_EQ(socket.Receive(&c, 1), plat::SOCKET_ERROR);
    EXPECT_EQ(plat::WSAGetLastError(), plat::WSAEWOULDBLOCK);
    socket.Close();
}

TEST(ProxySocket, Socks4ListenReportsTheBoundPortThenThePeer) {
    FakePeer proxy;
    // SOCKS4 answers a bind twice: first with the port it listens on, here 0x1F90, and after the
    // pause once more when the peer has connected.
    proxy.Start({FakePeer::Read(9), FakePeer::Send(Bytes({0, 90, 0x1F, 0x90, 0, 0, 0, 0})),
                 FakePeer::Silence(50), FakePeer::Send(Bytes({0, 90, 0, 0, 0, 0, 0, 0}))});
    TestProxy socket;
    socket.SetProxy(PROXY_SOCKS4, "127.0.0.1", proxy.Port());
    ASSERT_TRUE(socket.Create());
    // The address goes in network order but the port in host order: 4000 is 0x0FA0, the bytes
    // 0x0F, 0xA0 in the request checked below.
    ASSERT_NE(socket.ListenViaProxy(htonl(0x0A010203), 4000), 0);
    ASSERT_TRUE(socket.Drive([&] { return socket.accepted || socket.failed; }));
    EXPECT_TRUE(socket.listening);
    EXPECT_EQ(ntohs(socket.boundPort), 0x1F90);
    EXPECT_EQ(socket.boundAddress, htonl(INADDR_LOOPBACK));  // 0 means the proxy's own
    EXPECT_TRUE(socket.accepted);
    plat::CAsyncSocket peer;
    // The tunnel is handed over through a second socket object, as with an ordinary listening
    // socket, and that object must end up holding a real handle.
    EXPECT_EQ(socket.AcceptConnection(peer), 1);
    EXPECT_NE(peer.m_hSocket, plat::INVALID_SOCKET);
    peer.Close();
    proxy.Join();
    // The same nine-byte form as a connect request, with command 2 for bind.
    EXPECT_EQ(proxy.Received(), Bytes({4, 2, 0x0F, 0xA0, 10, 1, 2, 3, 0}));
}

}  // namespace

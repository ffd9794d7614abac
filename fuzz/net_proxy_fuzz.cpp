// Plays a proxy that answers with arbitrary bytes, over a loopback connection, to every kind
// of negotiation: each answer must be read to its exact length, refused or waited for, never
// read beyond.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

#include "net/proxy_socket.h"

namespace {

int Resolve(const char* host, uint16_t port, sockaddr_in* out) {
    *out = {};
    out->sin_family = AF_INET;
    out->sin_port = htons(port);
    return inet_pton(AF_INET, host, &out->sin_addr) == 1 ? 1 : 0;
}

class FuzzProxy : public CProxySocket {
public:
    FuzzProxy() { SetResolver(Resolve); }
    void OnSend(int error) override {
        if (error == 0 && IsTunnelReady()) done = true;
    }
    void OnAccept(int) override { done = true; }
    void OnProxyFailed(int) override { done = true; }
    void OnProxyListening(uint32_t, uint16_t) override {}
    bool done = false;
};

int Listener(uint16_t* port) {
    static int listener = -1;
    static uint16_t listenPort = 0;
    if (listener < 0) {
        listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listener, 16);
        socklen_t n = sizeof a;
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &n);
        listenPort = ntohs(a.sin_port);
    }
    *port = listenPort;
    return listener;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Byte 0: the kind, whether a user is set, whether the target is a name or an address, and
    // whether the proxy is asked to listen; the rest is what the proxy answers.
    if (size < 1) return 0;
    uint16_t port;
    const int listener = Listener(&port);
    const int kind = data[0] % 4 + 1;
    FuzzProxy socket;
    if (data[0] & 0x10)
        socket.SetProxyAuth(kind, "127.0.0.1", port, "user", "password");
    else
        socket.SetProxy(kind, "127.0.0.1", port);
    if (!socket.Create()) return 0;
    int started;
    if (data[0] & 0x40)
        started = socket.ListenViaProxy(htonl(0x0A000001), 4000);
    else
        started = socket.ConnectByName(data[0] & 0x20 ? "name.example" : "10.0.0.1", 21686);
    if (!started) return 0;
    pollfd p = {listener, POLLIN, 0};
    if (::poll(&p, 1, 1000) <= 0) return 0;
    const int peer = ::accept(listener, nullptr, nullptr);
    if (peer < 0) return 0;
    ::send(peer, data + 1, size - 1, MSG_NOSIGNAL);
    ::shutdown(peer, SHUT_WR);
    for (int i = 0; i < 200 && !socket.done && socket.m_hSocket != plat::INVALID_SOCKET; ++i) {
        pollfd q;
        socket.GetPollFd(q);
        if (::poll(&q, 1, 5) > 0) socket.HandlePollResult(q.revents);
    }
    socket.Close();
    ::close(peer);
    return 0;
}

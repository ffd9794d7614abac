// The blocking proxy connect: a message pump around the socket's notifications.
#include "net/blocking_proxy_socket.h"

#include <chrono>

#include "platform/window.h"

// Makes a connect through a proxy look synchronous while it runs on notifications.
// ConnectThroughProxy configures the proxy, starts the connect, then alternates between
// dispatching the thread's messages, testing an event and waiting for the socket or a message. The
// overridden notifications do no more than record the outcome and set that event, which the loop
// turns into the answer.
CBlockingProxySocket::CBlockingProxySocket() = default;

CBlockingProxySocket::~CBlockingProxySocket() = default;

void CBlockingProxySocket::OnSend(int error) {
    ++m_sendCount;
    // The connection to the proxy brings a ready-to-send of its own; only the end of the
    // negotiation makes the tunnel ready.
    if (error == 0 && IsTunnelReady()) m_connectEvent.Set();
}

void CBlockingProxySocket::OnProxyFailed(int operation) {
    (void)operation;
    // Set before the event, so that the loop finds the reason once it sees the event.
    m_failed = true;
    m_connectEvent.Set();
}

void CBlockingProxySocket::OnProxyListening(uint32_t address, uint16_t port) {
    (void)address;
    (void)port;
}

int CBlockingProxySocket::ConnectThroughProxy(const char* host, uint16_t port, int kind,
                                              const char* proxyHost, uint16_t proxyPort,
                                              const char* user, const char* password,
                                              int timeoutSeconds, int unused) {
    (void)unused;
    // An unknown kind returns before Close, leaving the current socket as it was. The user and
    // password are passed on only for SOCKS5 and HTTP, and only with a non-empty user.
    switch (kind) {
        case PROXY_NONE:
            SetProxyKind(PROXY_NONE);
            break;
        case PROXY_SOCKS4:
        case PROXY_SOCKS4A:
            SetProxy(kind, proxyHost, proxyPort);
            break;
        case PROXY_SOCKS5:
        case PROXY_HTTP:
            if (user && user[0])
                SetProxyAuth(kind, proxyHost, proxyPort, user, password);
            else
                SetProxy(kind, proxyHost, proxyPort);
            break;
        default:
            return 0;
    }
    Close();
    if (!Create()) return 0;
    // Clears what an earlier attempt left behind. It must come before ConnectByName, or a
    // notification raised during that call would be lost.
    m_connectEvent.Reset();
    m_sendCount = 0;
    m_failed = false;
    if (!ConnectByName(host, port)) {
        Close();
        return 0;
    }
    using Clock = std::chrono::steady_clock;
    // A zero or negative timeout still gets one pass over the queued messages and the event before
    // giving up.
    const auto deadline =
        Clock::now() + std::chrono::seconds(timeoutSeconds > 0 ? timeoutSeconds : 0);
    for (;;) {
        plat::MSG msg;
        while (plat::PeekMessage(&msg, 0, 0, 0, plat::PM_REMOVE)) {
            if (msg.message == plat::WM_QUIT) {
                Close();
                plat::PostQuitMessage(int(msg.wParam));
                return 0;
            }
            plat::TranslateMessage(&msg);
            plat::DispatchMessage(&msg);
        }
        // Tested before the deadline, so a result that is already in counts even when time has
        // just run out.
        if (m_connectEvent.Wait(0) == plat::WAIT_OBJECT_0) {
            if (!m_failed && IsTunnelReady()) return 1;
            Close();
            return 0;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            Close();
            return 0;
        }
        // Asked for anew each round, since handling a result or a message can change what the
        // socket waits for.
        pollfd fd;
        GetPollFd(fd);
        // After any other answer the loop simply goes round, pumping messages and checking the
        // time itself.
        if (plat::MsgWaitForFds(&fd, 1, uint32_t(left)) == plat::WAIT_OBJECT_0)
            HandlePollResult(fd.revents);
    }
}

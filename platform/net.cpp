// POSIX sockets behind the WinSock calls, and the poll-based notifications.
#include "platform/net.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace plat {
namespace {

// Holds a WinSock code, not an errno value. A successful call does not reset it, so it means
// something only right after a failure.
thread_local int t_lastError = 0;

// Takes errno straight from the failed call, before anything else can overwrite it. SOCKET_ERROR
// and INVALID_SOCKET are both -1, so socket() and accept() can return this result too.
int Fail(int error) {
    t_lastError = WSAErrorFromErrno(error);
    return SOCKET_ERROR;
}

}  // namespace

int WSAGetLastError() {
    return t_lastError;
}
void WSASetLastError(int error) {
    t_lastError = error;
}

int WSAErrorFromErrno(int error) {
    switch (error) {
        case 0:
            return 0;
        case EINTR:
            return WSAEINTR;
        case EBADF:
            return WSAEBADF;
        case EACCES:
            return WSAEACCES;
        case EFAULT:
            return WSAEFAULT;
        case EMFILE:
        case ENFILE:
            return WSAEMFILE;
        // A non-blocking connect under way gives EINPROGRESS on POSIX but WSAEWOULDBLOCK in
        // WinSock. CAsyncSocket::Connect tests for that code to start watching, so WSAEINPROGRESS
        // is not used here.
        case EAGAIN:
        case EINPROGRESS:
            return WSAEWOULDBLOCK;
        case EALREADY:
            return WSAEALREADY;
        case ENOTSOCK:
            return WSAENOTSOCK;
        case EMSGSIZE:
            return WSAEMSGSIZE;
        case EADDRINUSE:
            return WSAEADDRINUSE;
        case EADDRNOTAVAIL:
            return WSAEADDRNOTAVAIL;
        case ENETDOWN:
            return WSAENETDOWN;
        case ENETUNREACH:
            return WSAENETUNREACH;
        case ECONNABORTED:
            return WSAECONNABORTED;
        // With SIGPIPE suppressed in send(), writing to a connection that is gone ends in EPIPE;
        // callers see it as a reset.
        case ECONNRESET:
        case EPIPE:
            return WSAECONNRESET;
        case ENOBUFS:
        case ENOMEM:
            return WSAENOBUFS;
        case EISCONN:
            return WSAEISCONN;
        case ENOTCONN:
            return WSAENOTCONN;
        case ESHUTDOWN:
            return WSAESHUTDOWN;
        case ETIMEDOUT:
            return WSAETIMEDOUT;
        case ECONNREFUSED:
            return WSAECONNREFUSED;
        case EHOSTUNREACH:
            return WSAEHOSTUNREACH;
        default:
            return WSAEINVAL;
    }
}

int WSAStartup() {
    return 0;
}
int WSACleanup() {
    return 0;
}

SOCKET socket(int family, int type, int protocol) {
    int s = ::socket(family, type | SOCK_CLOEXEC, protocol);
    if (s < 0) return Fail(errno);
    return s;
}

int closesocket(SOCKET s) {
    if (s < 0) return Fail(EBADF);
    return ::close(s) == 0 ? 0 : Fail(errno);
}

int SetNonBlocking(SOCKET s, bool on) {
    int flags = ::fcntl(s, F_GETFL, 0);
    if (flags < 0) return Fail(errno);
    // Only the O_NONBLOCK bit changes; the other status flags are written back as they were read.
    flags = on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
    return ::fcntl(s, F_SETFL, flags) == 0 ? 0 : Fail(errno);
}

int connect(SOCKET s, const sockaddr_in& address) {
    int r;
    do {
        r = ::connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    } while (r != 0 && errno == EINTR);
    return r == 0 ? 0 : Fail(errno);
}

int bind(SOCKET s, const sockaddr_in& address) {
    return ::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0
               ? 0
               : Fail(errno);
}

int listen(SOCKET s, int backlog) {
    return ::listen(s, backlog) == 0 ? 0 : Fail(errno);
}

SOCKET accept(SOCKET s, sockaddr_in* peer) {
    sockaddr_in address = {};
    socklen_t length = sizeof address;
    int r;
    do {
        r = ::accept4(s, reinterpret_cast<sockaddr*>(&address), &length, SOCK_CLOEXEC);
    } while (r < 0 && errno == EINTR);
    if (r < 0) return Fail(errno);
    // The peer address is written only on success; after a failure the caller's record is
    // unchanged.
    if (peer) *peer = address;
    return r;
}

int send(SOCKET s, const void* bytes, int n, int flags) {
    // Checked before the cast: a length of -1 would become a huge size_t.
    if (n < 0) return Fail(EINVAL);
    ssize_t r;
    do {
        r = ::send(s, bytes, size_t(n), flags | MSG_NOSIGNAL);
    } while (r < 0 && errno == EINTR);
    return r < 0 ? Fail(errno) : int(r);
}

int recv(SOCKET s, void* bytes, int n, int flags) {
    if (n < 0) return Fail(EINVAL);
    ssize_t r;
    do {
        r = ::recv(s, bytes, size_t(n), flags);
    } while (r < 0 && errno == EINTR);
    return r < 0 ? Fail(errno) : int(r);
}

int getsockname(SOCKET s, sockaddr_in* out) {
    socklen_t length = sizeof *out;
    return ::getsockname(s, reinterpret_cast<sockaddr*>(out), &length) == 0 ? 0 : Fail(errno);
}

int getpeername(SOCKET s, sockaddr_in* out) {
    socklen_t length = sizeof *out;
    return ::getpeername(s, reinterpret_cast<sockaddr*>(out), &length) == 0 ? 0 : Fail(errno);
}

int GetSocketError(SOCKET s) {
    int error = 0;
    socklen_t length = sizeof error;
    // Reading SO_ERROR also clears it, so a second call can answer 0 for the same failure. The
    // code is returned directly and the thread's last error stays as it was.
    if (::getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        return WSAErrorFromErrno(errno);
    return WSAErrorFromErrno(error);
}

// ---- SocketSelect ----

void SocketSelect::Select(SOCKET s, long events, bool connecting, bool listening) {
    m_socket = s;
    m_events = events;
    m_connecting = connecting;
    m_listening = listening;
    m_readArmed = true;
    // A connected socket gets its FD_WRITE from the first POLLOUT. For one still connecting,
    // Translate posts FD_WRITE together with FD_CONNECT, so arming it here would post it twice.
    m_writeArmed = !connecting;
    m_closed = false;
}

void SocketSelect::Clear() {
    *this = SocketSelect();
}

void SocketSelect::GetPollFd(pollfd& out) const {
    // poll() skips records with a negative fd, so the owner can leave this one in its array.
    out.fd = IsActive() ? m_socket : -1;
    out.events = 0;
    out.revents = 0;
    if (!IsActive()) return;
    // The end of a connect, good or bad, shows as writability or as an error, and poll() reports
    // errors without being asked. Reads and closes are not looked at until then.
    if (m_connecting) {
        out.events = POLLOUT;
        return;
    }
    // The peer's close is watched for whenever close is selected; reading it needs no bytes.
    if ((m_events & (m_listening ? FD_ACCEPT : FD_READ)) && m_readArmed) out.events |= POLLIN;
    // poll() reports a state, not a change: a connected socket is writable nearly all the time, so
    // asking for POLLOUT after FD_WRITE was posted would make the owner's poll return at once,
    // over and over. The armed flag for reads serves the same end.
    if ((m_events & FD_WRITE) && m_writeArmed) out.events |= POLLOUT;
    if (m_events & FD_CLOSE) out.events |= POLLRDHUP;
}

void SocketSelect::Translate(short revents, const std::function<void(long, int)>& notify) {
    if (!IsActive() || revents == 0) return;
    // Notifications are collected first and delivered last. One pass adds at most three (read,
    // write, close), or two when a connect ends, so four slots suffice.
    long events[4];
    int errors[4];
    int count = 0;
    auto add = [&](long event, int error) {
        if (m_events & event) {
            events[count] = event;
            errors[count] = error;
            ++count;
        }
    };
    if (m_connecting) {
        if (!(revents & (POLLOUT | POLLERR | POLLHUP))) return;
        m_connecting = false;
        int error = GetSocketError(m_socket);
        add(FD_CONNECT, error);
        if (error != 0) {
            // A failed connect ends the watching; a later Select starts it afresh.
            m_closed = true;
        } else if (m_events & FD_WRITE) {
            // m_writeArmed stays false, so the next FD_WRITE comes only after a send would block.
            add(FD_WRITE, 0);
        }
    } else {
        int pending = 0;
        bool hangUp = (revents & (POLLRDHUP | POLLHUP)) != 0;
        bool broken = (revents & POLLERR) != 0;
        // Counts the bytes still unread, since a close must wait for them. If the peer sends 100
        // bytes and closes, the first pass finds pending 100 and posts FD_READ alone; once they
        // are received, pending is 0 and FD_CLOSE follows.
        if (hangUp || broken) ::ioctl(m_socket, FIONREAD, &pending);
        // After a hang-up with nothing left to read, POLLIN only signals the end of the stream,
        // which is reported as FD_CLOSE instead.
        if ((revents & POLLIN) && m_readArmed && (!hangUp || pending > 0)) {
            m_readArmed = false;
            add(m_listening ? FD_ACCEPT : FD_READ, 0);
        }
        if ((revents & POLLOUT) && m_writeArmed && !hangUp && !broken) {
            m_writeArmed = false;
            add(FD_WRITE, 0);
        }
        // Tested before the plain hang-up, because POLLERR and POLLHUP can come together and a
        // broken connection must carry a nonzero code.
        if (broken && pending == 0) {
            m_closed = true;
            int error = GetSocketError(m_socket);
            add(FD_CLOSE, error ? error : WSAECONNRESET);
        } else if (hangUp && pending == 0) {
            m_closed = true;
            add(FD_CLOSE, GetSocketError(m_socket));
        }
    }
    // The flags are already updated here, so a handler that receives, sends or closes has the last
    // word. Disarming after the call would undo the ReenableRead made by a Receive inside
    // OnReceive, and reads would stop.
    for (int i = 0; i < count; ++i) notify(events[i], errors[i]);
}

// ---- CAsyncSocket ----

CAsyncSocket::~CAsyncSocket() {
    // After Detach the handle is INVALID_SOCKET, so a socket given away stays open.
    if (m_hSocket != INVALID_SOCKET) closesocket(m_hSocket);
}

bool CAsyncSocket::Create(uint16_t port, long events) {
    if (m_hSocket != INVALID_SOCKET) {
        WSASetLastError(WSAEINVAL);
        return false;
    }
    SOCKET s = plat::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) return false;
    if (SetNonBlocking(s, true) != 0) {
        ::close(s);
        return false;
    }
    if (port != 0) {
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        if (plat::bind(s, address) != 0) {
            int error = WSAGetLastError();
            ::close(s);
            WSASetLastError(error);
            return false;
        }
    }
    // The handle is stored only once every step has succeeded, so a failed Create leaves the
    // object empty and ready for another try.
    m_hSocket = s;
    m_events = events;
    // Watching starts with Connect or Listen. Linux reports a hang-up on an unconnected TCP
    // socket, which Translate would take for a close.
    m_select.Clear();
    return true;
}

bool CAsyncSocket::Attach(SOCKET s, long events) {
    // On this refusal the caller still owns s.
    if (s == INVALID_SOCKET || m_hSocket != INVALID_SOCKET) {
        WSASetLastError(WSAEINVAL);
        return false;
    }
    // Needed for accepted sockets too: on Linux they do not inherit O_NONBLOCK from the listener.
    SetNonBlocking(s, true);
    m_hSocket = s;
    m_events = events;
    m_select.Select(s, events, false);
    return true;
}

SOCKET CAsyncSocket::Detach() {
    SOCKET s = m_hSocket;
    m_hSocket = INVALID_SOCKET;
    m_select.Clear();
    return s;
}

bool CAsyncSocket::Connect(const sockaddr_in& address) {
    if (m_hSocket == INVALID_SOCKET) {
        WSASetLastError(WSAENOTSOCK);
        return false;
    }
    if (plat::connect(m_hSocket, address) == 0) {
        m_select.Select(m_hSocket, m_events, true);  // FD_CONNECT still comes, as it would
        return true;
    }
    if (WSAGetLastError() == WSAEWOULDBLOCK) m_select.Select(m_hSocket, m_events, true);
    return false;
}

bool CAsyncSocket::Listen(int backlog) {
    if (plat::listen(m_hSocket, backlog) != 0) return false;
    // FD_ACCEPT is added even if Create was not asked for it, and the listening flag makes POLLIN
    // mean a waiting connection.
    m_select.Select(m_hSocket, m_events | FD_ACCEPT, false, true);
    return true;
}

bool CAsyncSocket::Accept(CAsyncSocket& connected, sockaddr_in* peer) {
    SOCKET s = plat::accept(m_hSocket, peer);
    // Re-enabled even when the accept failed; otherwise a connection that vanished between poll
    // and accept would silence the listener for good.
    m_select.ReenableRead();
    if (s == INVALID_SOCKET) return false;
    // The new socket inherits the listener's events except FD_ACCEPT. The target must hold no
    // handle yet; if Attach refuses, the accepted socket has no owner and is closed here.
    if (!connected.Attach(s, m_events & ~FD_ACCEPT)) {
        ::close(s);
        return false;
    }
    return true;
}

int CAsyncSocket::Send(const void* bytes, int n, int flags) {
    int r = plat::send(m_hSocket, bytes, n, flags);
    // A short send does not re-enable the notification. The caller goes on sending the rest until
    // a call would block, and OnSend then tells when there is room again.
    if (r == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK) m_select.ReenableWrite();
    return r;
}

int CAsyncSocket::Receive(void* bytes, int n, int flags) {
    int r = plat::recv(m_hSocket, bytes, n, flags);
    // Done whatever the result, so a handler may take only part of the data: with 100 bytes
    // waiting and 40 received, the next poll posts FD_READ for the other 60.
    m_select.ReenableRead();
    return r;
}

void CAsyncSocket::Close() {
    if (m_hSocket != INVALID_SOCKET) {
        ::close(m_hSocket);
        m_hSocket = INVALID_SOCKET;
    }
    // Also drops the closed state, so the object can be used again through Create or Attach.
    m_select.Clear();
}

bool CAsyncSocket::GetSockName(sockaddr_in* out) {
    return plat::getsockname(m_hSocket, out) == 0;
}
bool CAsyncSocket::GetPeerName(sockaddr_in* out) {
    return plat::getpeername(m_hSocket, out) == 0;
}

void CAsyncSocket::HandlePollResult(short revents) {
    // Remembered before any handler runs, to notice a handle that was closed or replaced between
    // two notifications of the same pass.
    const SOCKET s = m_hSocket;
    m_select.Translate(revents, [&](long event, int error) {
        // A handler may close the socket; what was collected for it is then dropped.
        if (m_hSocket != s || s == INVALID_SOCKET) return;
        switch (event) {
            case FD_READ:
                OnReceive(error);
                break;
            case FD_WRITE:
                OnSend(error);
                break;
            case FD_OOB:
                OnOutOfBandData(error);
                break;
            case FD_ACCEPT:
                OnAccept(error);
                break;
            case FD_CONNECT:
                OnConnect(error);
                break;
            case FD_CLOSE:
                OnClose(error);
                break;
        }
    });
}

}  // namespace plat

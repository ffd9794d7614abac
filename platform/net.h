// Sockets with the calls and codes of WinSock on POSIX: socket handles, the last error as a
// WinSock code, sends that never raise SIGPIPE, and in place of asynchronous select the
// notifications (read, write, connect, close) a socket would post, made from poll() on the
// thread that owns the socket. CAsyncSocket is the notification-driven socket object.
#pragma once
#include <netinet/in.h>
#include <poll.h>

#include <cstdint>
#include <functional>

namespace plat {

using SOCKET = int;
inline constexpr SOCKET INVALID_SOCKET = -1;
inline constexpr int SOCKET_ERROR = -1;

// WinSock error codes, as callers compare them.
inline constexpr int WSAEINTR = 10004;
inline constexpr int WSAEBADF = 10009;
inline constexpr int WSAEACCES = 10013;
inline constexpr int WSAEFAULT = 10014;
inline constexpr int WSAEINVAL = 10022;
inline constexpr int WSAEMFILE = 10024;
inline constexpr int WSAEWOULDBLOCK = 10035;
inline constexpr int WSAEINPROGRESS = 10036;
inline constexpr int WSAEALREADY = 10037;
inline constexpr int WSAENOTSOCK = 10038;
inline constexpr int WSAEMSGSIZE = 10040;
inline constexpr int WSAEADDRINUSE = 10048;
inline constexpr int WSAEADDRNOTAVAIL = 10049;
inline constexpr int WSAENETDOWN = 10050;
inline constexpr int WSAENETUNREACH = 10051;
inline constexpr int WSAECONNABORTED = 10053;
inline constexpr int WSAECONNRESET = 10054;
inline constexpr int WSAENOBUFS = 10055;
inline constexpr int WSAEISCONN = 10056;
inline constexpr int WSAENOTCONN = 10057;
inline constexpr int WSAESHUTDOWN = 10058;
inline constexpr int WSAETIMEDOUT = 10060;
inline constexpr int WSAECONNREFUSED = 10061;
inline constexpr int WSAEHOSTUNREACH = 10065;
inline constexpr int WSAHOST_NOT_FOUND = 11001;

// Notification bits.
inline constexpr long FD_READ = 0x01;
inline constexpr long FD_WRITE = 0x02;
inline constexpr long FD_OOB = 0x04;
inline constexpr long FD_ACCEPT = 0x08;
inline constexpr long FD_CONNECT = 0x10;
inline constexpr long FD_CLOSE = 0x20;
inline constexpr long FD_ALL_EVENTS = 0x3F;

// The thread's last socket error.
int WSAGetLastError();
void WSASetLastError(int error);
// The WinSock code for an errno value (WSAEINVAL for those without a counterpart).
int WSAErrorFromErrno(int error);

// Both answer 0; nothing needs starting, but callers keep their pairing.
int WSAStartup();
int WSACleanup();

// Each sets the last error on failure. Handles are close-on-exec.
SOCKET socket(int family, int type, int protocol);
int closesocket(SOCKET s);
int SetNonBlocking(SOCKET s, bool on);  // ioctlsocket(FIONBIO)
// A non-blocking socket answers SOCKET_ERROR with WSAEWOULDBLOCK while the connect is under way.
int connect(SOCKET s, const sockaddr_in& address);
int bind(SOCKET s, const sockaddr_in& address);
int listen(SOCKET s, int backlog);
SOCKET accept(SOCKET s, sockaddr_in* peer);
// Bytes sent or received; recv answers 0 when the peer has closed. EINTR is retried.
int send(SOCKET s, const void* bytes, int n, int flags);
int recv(SOCKET s, void* bytes, int n, int flags);
int getsockname(SOCKET s, sockaddr_in* out);
int getpeername(SOCKET s, sockaddr_in* out);
// The pending error of the socket (SO_ERROR) as a WinSock code, 0 when none.
int GetSocketError(SOCKET s);

// Turns poll() results on one socket into the notifications asynchronous select would post,
// with its re-enabling rules: FD_CONNECT once when a connect started without blocking ends;
// FD_WRITE once when the socket is connected and again after a send failed with WSAEWOULDBLOCK
// (ReenableWrite); FD_READ when bytes wait, again only after the owner has received
// (ReenableRead); FD_CLOSE once when the peer has closed and every byte has been read, or with
// the error when the connection broke. After FD_CLOSE the socket is no longer watched.
class SocketSelect {
public:
    // Starts watching s for the events (FD_ bits); connecting says a connect is under way,
    // listening that incoming bytes mean a connection to accept.
    void Select(SOCKET s, long events, bool connecting, bool listening = false);
    void Clear();
    SOCKET GetSocket() const { return m_socket; }
    bool IsActive() const { return m_socket != INVALID_SOCKET && !m_closed; }
    // Fills the poll record for what to wait for now (fd -1 when nothing).
    void GetPollFd(pollfd& out) const;
    // Hands each notification for the poll result to `notify` (event bit, error code) in the order
    // connect, read, write, close.
    void Translate(short revents, const std::function<void(long event, int error)>& notify);
    void ReenableRead() { m_readArmed = true; }
    void ReenableWrite() { m_writeArmed = true; }

private:
    SOCKET m_socket = INVALID_SOCKET;
    long m_events = 0;
    bool m_connecting = false;
    bool m_listening = false;
    bool m_readArmed = false;
    bool m_writeArmed = false;
    bool m_closed = false;
};

// A socket object driven by notifications, on the thread that owns it. The owner waits on the
// socket's poll record (GetPollFd, together with whatever else it waits for) and passes what
// poll reported to HandlePollResult, which calls the On* handlers; Receive re-enables read
// notifications and a Send that would block re-enables the write notification.
class CAsyncSocket {
public:
    CAsyncSocket() = default;
    virtual ~CAsyncSocket();
    CAsyncSocket(const CAsyncSocket&) = delete;
    CAsyncSocket& operator=(const CAsyncSocket&) = delete;

    // A non-blocking stream socket bound to the port (0 any) and watched for the events.
    virtual bool Create(uint16_t port = 0, long events = FD_ALL_EVENTS);
    // Takes over a connected socket.
    virtual bool Attach(SOCKET s, long events = FD_ALL_EVENTS);
    // Gives the handle away; the object no longer watches or closes it.
    virtual SOCKET Detach();
    // Starts a connect; false with WSAEWOULDBLOCK while it is under way (FD_CONNECT follows).
    virtual bool Connect(const sockaddr_in& address);
    virtual bool Listen(int backlog = 5);
    virtual bool Accept(CAsyncSocket& connected, sockaddr_in* peer = nullptr);
    virtual int Send(const void* bytes, int n, int flags = 0);
    virtual int Receive(void* bytes, int n, int flags = 0);
    virtual void Close();
    virtual bool GetSockName(sockaddr_in* out);
    virtual bool GetPeerName(sockaddr_in* out);

    virtual void OnReceive(int error) { (void)error; }
    virtual void OnSend(int error) { (void)error; }
    virtual void OnOutOfBandData(int error) { (void)error; }
    virtual void OnAccept(int error) { (void)error; }
    virtual void OnConnect(int error) { (void)error; }
    virtual void OnClose(int error) { (void)error; }

    static int GetLastError() { return WSAGetLastError(); }

    void GetPollFd(pollfd& out) const { m_select.GetPollFd(out); }
    void HandlePollResult(short revents);

    SOCKET m_hSocket = INVALID_SOCKET;

private:
    SocketSelect m_select;
    long m_events = 0;
};

}  // namespace plat

// The proxy negotiations. Every answer is read to its exact length and no further, so that the
// bytes after it belong to the owner's own traffic.
#include "net/proxy_socket.h"

#include <arpa/inet.h>

#include <cstring>

#include "net/base64.h"
#include "net/net_helpers.h"

namespace {

// Opens a connection through a SOCKS4, SOCKS4A, SOCKS5 or HTTP proxy, or directly when no proxy is
// set, as a state machine driven by socket notifications. A connect or listen call stores the
// target, connects to the proxy and sets m_operation; OnConnect then sends the first request and
// OnReceive hands each answer to the handler for m_kind. m_step says which answer is due, while
// m_buffer and m_received keep a partly read one between notifications. Done or Fail ends the
// negotiation, clearing this state before the owner's callback runs. The proxy must be configured
// before the connect or listen call.
constexpr uint8_t kSocks4Version = 4;
constexpr uint8_t kSocks4Granted = 90;
constexpr uint8_t kSocks5Version = 5;
constexpr uint8_t kMethodNone = 0;
constexpr uint8_t kMethodUserPassword = 2;
constexpr uint8_t kNoMethod = 0xFF;
constexpr uint8_t kAddressIpv4 = 1;
constexpr uint8_t kAddressName = 3;
constexpr uint8_t kAddressIpv6 = 4;

// Takes a port already in network order, so its bytes are copied as they lie in memory. Port 80
// passed through htons goes out as 0, 80.
void PutPort(std::vector<uint8_t>& out, uint16_t networkPort) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&networkPort);
    out.insert(out.end(), p, p + 2);
}

void PutAddress(std::vector<uint8_t>& out, uint32_t networkAddress) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&networkAddress);
    out.insert(out.end(), p, p + 4);
}

// A name that goes into a request line or a SOCKS record: no control bytes or blanks, which
// would let the name add lines of its own to the proxy request.
bool IsPlainHostName(const std::string& host) {
    if (host.empty()) return false;
    // The unsigned type matters: with a signed char, bytes from 0x80 up would be negative and
    // count as control bytes.
    for (unsigned char c : host)
        if (c <= ' ' || c == 0x7F) return false;
    return true;
}

std::string DottedAddress(uint32_t networkAddress) {
    // Zero-filled, so a failed conversion gives an empty string and not stray bytes.
    char text[INET_ADDRSTRLEN] = {};
    in_addr a = {};
    a.s_addr = networkAddress;
    ::inet_ntop(AF_INET, &a, text, sizeof text);
    return text;
}

}  // namespace

CProxySocket::CProxySocket() : m_resolver(ResolveAddress) {}

CProxySocket::~CProxySocket() = default;

void CProxySocket::SetResolver(Resolver resolver) {
    // An empty resolver brings back the default, so m_resolver can be called without a test.
    m_resolver = resolver ? std::move(resolver) : Resolver(ResolveAddress);
}

// Changes the kind alone; the proxy's host, port and credentials stay as they were.
void CProxySocket::SetProxyKind(int kind) {
    m_kind = kind;
}

void CProxySocket::SetProxy(int kind, const char* proxyHost, uint16_t proxyPort) {
    m_kind = kind;
    m_proxyHost = proxyHost ? proxyHost : "";
    m_proxyPort = proxyPort;
    // Credentials of an earlier proxy are dropped here so they are not sent to the new one.
    // SetProxyAuth therefore has to call this before it stores its own.
    m_user.clear();
    m_password.clear();
    m_useCredentials = false;
}

void CProxySocket::SetProxyAuth(int kind, const char* proxyHost, uint16_t proxyPort,
                                const char* user, const char* password) {
    SetProxy(kind, proxyHost, proxyPort);
    m_user = user ? user : "";
    m_password = password ? password : "";
    m_useCredentials = true;
}

// Forgets the negotiation but keeps the proxy settings and m_proxyError. Fail relies on that: it
// sets the error, closes, and the owner can still read the reason in OnProxyFailed.
void CProxySocket::Close() {
    m_buffer.clear();
    m_expected = m_received = 0;
    m_httpReply.clear();
    m_step = 0;
    m_operation = PROXY_OP_NONE;
    m_tunnelReady = false;
    plat::CAsyncSocket::Close();
}

int CProxySocket::Receive(void* bytes, int n, int flags) {
    // While a negotiation runs, the stream carries the proxy's answers, so the owner is told to
    // wait as if no data had come. The handlers here call the base class directly to get past this
    // gate.
    if (m_operation != PROXY_OP_NONE) {
        plat::WSASetLastError(plat::WSAEWOULDBLOCK);
        return plat::SOCKET_ERROR;
    }
    return plat::CAsyncSocket::Receive(bytes, n, flags);
}

int CProxySocket::Send(const void* bytes, int n, int flags) {
    // Owner bytes sent now would land in the middle of the proxy dialogue. Done clears m_operation
    // before it calls OnSend, so sending from that callback works.
    if (m_operation != PROXY_OP_NONE) {
        plat::WSASetLastError(plat::WSAEWOULDBLOCK);
        return plat::SOCKET_ERROR;
    }
    return plat::CAsyncSocket::Send(bytes, n, flags);
}

int CProxySocket::ConnectByName(const char* host, uint16_t port) {
    m_proxyError = PROXY_ERR_NONE;
    if (!host) {
        plat::WSASetLastError(plat::WSAEINVAL);
        return 0;
    }
    sockaddr_in address = {};
    // Local lookup is tried first even with a proxy; the name is left to the proxy only when this
    // fails.
    const bool resolved = m_resolver(host, port, &address) != 0;
    if (m_kind == PROXY_NONE) {
        if (!resolved) {
            plat::WSASetLastError(plat::WSAEINVAL);
            return 0;
        }
        return ConnectByAddress(address.sin_addr.s_addr, port);
    }
    // Stored even when the name resolves, because the HTTP request line is built from m_host.
    // ConnectByAddress fills in dotted text only if m_host is empty.
    m_host = host;
    if (resolved) return ConnectByAddress(address.sin_addr.s_addr, port);
    // A plain SOCKS4 request has room for an IPv4 address but not for a name, so an unresolved
    // name ends here.
    if (m_kind == PROXY_SOCKS4) {
        m_proxyError = PROXY_ERR_RESOLVE;
        plat::WSASetLastError(plat::WSAEINVAL);
        return 0;
    }
    // The proxy resolves the name: it travels with a one-byte length (SOCKS5) or in a request
    // line, so it must be short and plain.
    if (!IsPlainHostName(m_host) || m_host.size() > 255) {
        m_proxyError = PROXY_ERR_REQUEST;
        plat::WSASetLastError(plat::WSAEINVAL);
        return 0;
    }
    // A zero address is the signal for OnConnect and SendSocks5Request to send m_host in place of
    // an address.
    m_address = 0;
    m_port = htons(port);
    return StartProxyConnect(PROXY_OP_CONNECT);
}

// The address comes in network order and the port in host order; m_address and m_port both hold
// network order.
int CProxySocket::ConnectByAddress(uint32_t address, uint16_t port) {
    m_proxyError = PROXY_ERR_NONE;
    m_address = address;
    m_port = htons(port);
    if (m_kind == PROXY_NONE) {
        sockaddr_in target = {};
        target.sin_family = AF_INET;
        target.sin_addr.s_addr = address;
        target.sin_port = m_port;
        if (Connect(target)) return 1;
        // A connect still in progress counts as started; its outcome arrives in OnConnect.
        return plat::WSAGetLastError() == plat::WSAEWOULDBLOCK ? 1 : 0;
    }
    if (m_host.empty()) m_host = DottedAddress(address);
    return StartProxyConnect(PROXY_OP_CONNECT);
}

int CProxySocket::StartProxyConnect(int operation) {
    // The range test depends on the proxy kinds being numbered consecutively from PROXY_SOCKS4 to
    // PROXY_HTTP.
    if (m_kind < PROXY_SOCKS4 || m_kind > PROXY_HTTP) {
        plat::WSASetLastError(plat::WSAEINVAL);
        return 0;
    }
    // SOCKS5 gives the user name and the password one length byte each, so 256 characters would
    // wrap to a length of 0.
    if (m_kind == PROXY_SOCKS5 && m_useCredentials &&
        (m_user.size() > 255 || m_password.size() > 255)) {
        m_proxyError = PROXY_ERR_AUTH;
        plat::WSASetLastError(plat::WSAEINVAL);
        return 0;
    }
    if (m_kind == PROXY_HTTP && !IsPlainHostName(m_host)) {
        m_proxyError = PROXY_ERR_REQUEST;
        plat::WSASetLastError(plat::WSAEINVAL);
        return 0;
    }
    sockaddr_in proxy = {};
    if (!m_resolver(m_proxyHost.c_str(), m_proxyPort, &proxy)) {
        m_proxyError = PROXY_ERR_CONNECT;
        plat::WSASetLastError(plat::WSAEINVAL);
        return 0;
    }
    // Leftovers of an earlier attempt must go before connecting, or ReadInto would count old bytes
    // as part of the first answer.
    m_step = 0;
    m_tunnelReady = false;
    m_buffer.clear();
    m_expected = m_received = 0;
    m_httpReply.clear();
    if (!Connect(proxy) && plat::WSAGetLastError() != plat::WSAEWOULDBLOCK) {
        m_proxyError = PROXY_ERR_CONNECT;
        return 0;
    }
    // Set only once the connect is under way. From here Send and Receive are held back until Done,
    // Fail or Close.
    m_operation = operation;
    return 1;
}

int CProxySocket::ListenViaProxy(uint32_t address, uint16_t port) {
    m_proxyError = PROXY_ERR_NONE;
    if (m_kind == PROXY_NONE) return ListenSocket();
    // HTTP CONNECT only opens outgoing connections, so there is no way to ask such a proxy to
    // listen.
    if (m_kind == PROXY_HTTP) {
        plat::WSASetLastError(plat::WSAEINVAL);
        return 0;
    }
    m_address = address;
    m_port = htons(port);
    if (m_host.empty()) m_host = DottedAddress(address);
    return StartProxyConnect(PROXY_OP_LISTEN);
}

int CProxySocket::ListenSocket() {
    return plat::CAsyncSocket::Listen(5) ? 1 : 0;
}

int CProxySocket::AcceptConnection(plat::CAsyncSocket& connected) {
    if (m_kind == PROXY_NONE) return plat::CAsyncSocket::Accept(connected) ? 1 : 0;
    // Through a proxy the peer arrived on this very connection: it changes hands.
    plat::SOCKET s = Detach();
    Close();
    if (s == plat::INVALID_SOCKET) return 0;
    return connected.Attach(s) ? 1 : 0;
}

int CProxySocket::SendRequest(const std::vector<uint8_t>& bytes) {
    // A partial send counts as failure, since nothing here keeps the remainder for a later
    // attempt.
    int sent = plat::CAsyncSocket::Send(bytes.data(), int(bytes.size()));
    return sent == int(bytes.size()) ? 1 : 0;
}

void CProxySocket::OnConnect(int error) {
    m_proxyError = PROXY_ERR_NONE;
    if (error != 0) {
        const int operation = m_operation;
        m_operation = PROXY_OP_NONE;
        m_step = 0;
        // A proxy (or, without one, a target) that cannot be reached is a failed operation,
        // reported at once.
        if (operation != PROXY_OP_NONE || m_kind == PROXY_NONE) {
            m_proxyError = PROXY_ERR_CONNECT;
            plat::CAsyncSocket::Close();
            OnProxyFailed(operation);
        }
        return;
    }
    // With no negotiation pending, a direct connection is usable as soon as it is made.
    if (m_operation == PROXY_OP_NONE) {
        if (m_kind == PROXY_NONE) m_tunnelReady = true;
        return;
    }
    // Only step 0 sends the opening request, so a repeated notification cannot send it twice.
    if (m_step != 0) return;
    std::vector<uint8_t> request;
    // In both SOCKS versions command 1 is CONNECT and 2 is BIND, which asks the proxy to wait for
    // an incoming peer.
    const uint8_t command = m_operation == PROXY_OP_LISTEN ? 2 : 1;
    switch (m_kind) {
        case PROXY_SOCKS4:
        case PROXY_SOCKS4A:
            request = {kSocks4Version, command};
            PutPort(request, m_port);
            if (m_address != 0) {
                PutAddress(request, m_address);
                request.push_back(0);  // empty user id
            } else {
                request.insert(request.end(), {0, 0, 0, 1, 0});
                request.insert(request.end(), m_host.begin(), m_host.end());
                request.push_back(0);
            }
            break;
        case PROXY_SOCKS5:
            // The second byte counts the methods offered. With credentials both are listed, so the
            // proxy may still choose to ask for none.
            if (m_useCredentials)
                request = {kSocks5Version, 2, kMethodUserPassword, kMethodNone};
            else
                request = {kSocks5Version, 1, kMethodNone};
            break;
        case PROXY_HTTP: {
            const std::string target = m_host + ":" + std::to_string(ntohs(m_port));
            std::string text = "CONNECT " + target + " HTTP/1.1\r\nHost: " + target + "\r\n";
            if (m_useCredentials) {
                std::string pair = m_user + ":" + m_password;
                std::vector<uint8_t> in(pair.begin(), pair.end()), token;
                CBase64().EncodeBytes(in, token);
                const std::string credentials(token.begin(), token.end());
                text += "Authorization: Basic " + credentials + "\r\n";
                text += "Proxy-Authorization: Basic " + credentials + "\r\n";
                std::fill(pair.begin(), pair.end(), '\0');
            }
            text += "\r\n";
            request.assign(text.begin(), text.end());
            break;
        }
        default:
            Fail(PROXY_ERR_REQUEST);
            return;
    }
    if (!SendRequest(request)) {
        Fail(PROXY_ERR_REQUEST);
        return;
    }
    m_step = 1;
}

void CProxySocket::OnClose(int error) {
    // A proxy that hangs up in the middle of the negotiation has refused it.
    if (m_operation != PROXY_OP_NONE) {
        Fail(PROXY_ERR_REQUEST);
        return;
    }
    plat::CAsyncSocket::OnClose(error);
}

// Collects an answer until m_buffer holds want bytes in total, not want more. Returns 1 when
// complete, 0 when the rest has yet to arrive and -1 on an error or a closed connection. A handler
// may therefore repeat its calls from the start on each notification: with 7 bytes held,
// ReadInto(5) returns 1 at once and ReadInto(10) asks for the missing 3.
int CProxySocket::ReadInto(size_t want) {
    m_expected = want;
    if (m_buffer.size() < want) m_buffer.resize(want);
    while (m_received < want) {
        int r = plat::CAsyncSocket::Receive(m_buffer.data() + m_received, int(want - m_received));
        if (r > 0) {
            m_received += size_t(r);
            continue;
        }
        if (r == plat::SOCKET_ERROR && plat::WSAGetLastError() == plat::WSAEWOULDBLOCK) return 0;
        return -1;
    }
    return 1;
}

void CProxySocket::OnReceive(int error) {
    if (m_operation == PROXY_OP_NONE) {
        plat::CAsyncSocket::OnReceive(error);
        return;
    }
    // At step 0 no request has gone out, so bytes arriving now cannot be an answer.
    if (m_step == 0 || error != 0) {
        Fail(PROXY_ERR_REQUEST);
        return;
    }
    switch (m_kind) {
        case PROXY_SOCKS4:
        case PROXY_SOCKS4A:
            OnSocks4Answer();
            break;
        case PROXY_SOCKS5:
            OnSocks5Answer();
            break;
        case PROXY_HTTP:
            OnHttpAnswer();
            break;
        default:
            Fail(PROXY_ERR_REQUEST);
            break;
    }
}

void CProxySocket::OnSocks4Answer() {
    int r = ReadInto(8);
    if (r < 0) return Fail(PROXY_ERR_REQUEST);
    if (r == 0) return;
    const uint8_t* a = m_buffer.data();
    if (a[0] != 0 || a[1] != kSocks4Granted) return Fail(PROXY_ERR_REQUEST);
    if (m_operation == PROXY_OP_CONNECT) return Done();
    // A listen gets two answers of 8 bytes: the first names the port the proxy has opened, the
    // second says that the peer has arrived. A connect is finished after one.
    if (m_step == 1) {
        uint16_t port;
        uint32_t address;
        std::memcpy(&port, a + 2, 2);
        std::memcpy(&address, a + 4, 4);
        // A zero address in the answer stands for the proxy's own host, so that is looked up; if
        // the lookup fails, zero is passed on.
        if (address == 0) {
            sockaddr_in proxy = {};
            if (m_resolver(m_proxyHost.c_str(), m_proxyPort, &proxy))
                address = proxy.sin_addr.s_addr;
        }
        // The step and count move on before the callback, so the second answer is read from the
        // start of the buffer.
        m_step = 2;
        m_received = 0;
        OnProxyListening(address, port);
        return;
    }
    Done();
}

void CProxySocket::SendSocks5Request() {
    std::vector<uint8_t> request = {kSocks5Version, uint8_t(m_operation == PROXY_OP_LISTEN ? 2 : 1),
                                    0};
    if (m_address != 0) {
        request.push_back(kAddressIpv4);
        PutAddress(request, m_address);
    } else {
        request.push_back(kAddressName);
        request.push_back(uint8_t(m_host.size()));  // at most 255, checked before connecting
        request.insert(request.end(), m_host.begin(), m_host.end());
    }
    PutPort(request, m_port);
    if (!SendRequest(request)) return Fail(PROXY_ERR_REQUEST);
    m_step = 3;
    m_received = 0;
}

// Step 1 awaits the method choice, 2 the password verdict, 3 the reply to the request and 4, for a
// listen only, the peer's arrival. An incomplete answer returns with m_step unchanged, and the
// next notification resumes there.
void CProxySocket::OnSocks5Answer() {
    if (m_step == 1) {
        int r = ReadInto(2);
        if (r < 0) return Fail(PROXY_ERR_REQUEST);
        if (r == 0) return;
        const uint8_t* a = m_buffer.data();
        if (a[0] != kSocks5Version || a[1] == kNoMethod) return Fail(PROXY_ERR_VERSION);
        if (a[1] == kMethodNone) return SendSocks5Request();
        if (a[1] != kMethodUserPassword) return Fail(PROXY_ERR_METHOD);
        if (!m_useCredentials) return Fail(PROXY_ERR_NO_USER);
        // The leading 1 is the version of the user/password exchange, which is numbered apart from
        // SOCKS itself.
        std::vector<uint8_t> request = {1, uint8_t(m_user.size())};
        request.insert(request.end(), m_user.begin(), m_user.end());
        request.push_back(uint8_t(m_password.size()));
        request.insert(request.end(), m_password.begin(), m_password.end());
        const int sent = SendRequest(request);
        std::fill(request.begin(), request.end(), 0);
        if (!sent) return Fail(PROXY_ERR_REQUEST);
        m_step = 2;
        m_received = 0;
        return;
    }
    if (m_step == 2) {
        int r = ReadInto(2);
        if (r < 0) return Fail(PROXY_ERR_AUTH);
        if (r == 0) return;
        if (m_buffer[1] != 0) return Fail(PROXY_ERR_AUTH);
        return SendSocks5Request();
    }
    if (m_step == 3) {
        // Five bytes are the four fixed ones plus the first of the address, which for a name is
        // its length. That is enough to work out the full size.
        int r = ReadInto(5);
        if (r < 0) return Fail(PROXY_ERR_REQUEST);
        if (r == 0) return;
        if (m_buffer[0] != kSocks5Version || m_buffer[1] != 0) return Fail(PROXY_ERR_REQUEST);
        size_t whole;
        switch (m_buffer[3]) {
            case kAddressIpv4:
                whole = 10;
                break;
            case kAddressName:
                // Four fixed bytes, the length byte, the name and a two-byte port: a 9-character
                // name makes 7 + 9 = 16.
                whole = 7 + size_t(m_buffer[4]);
                break;
            case kAddressIpv6:
                whole = 22;
                break;
            default:
                return Fail(PROXY_ERR_REQUEST);
        }
        r = ReadInto(whole);
        if (r < 0) return Fail(PROXY_ERR_REQUEST);
        if (r == 0) return;
        if (m_operation == PROXY_OP_CONNECT) return Done();
        uint32_t address = 0;
        uint16_t port = 0;
        if (m_buffer[3] == kAddressIpv4) {
            std::memcpy(&address, &m_buffer[4], 4);
            std::memcpy(&port, &m_buffer[8], 2);
        } else {
            // The port is the last two bytes whatever the address type. For a name or IPv6 the
            // address is reported as 0, since the callback takes only IPv4.
            std::memcpy(&port, &m_buffer[whole - 2], 2);
        }
        m_step = 4;
        m_received = 0;
        OnProxyListening(address, port);
        return;
    }
    // Step 4: the peer has arrived at the bound port.
    int r = ReadInto(5);
    if (r < 0) return Fail(PROXY_ERR_REQUEST);
    if (r == 0) return;
    if (m_buffer[1] != 0) return Fail(PROXY_ERR_REQUEST);
    size_t whole = m_buffer[3] == kAddressName   ? 7 + size_t(m_buffer[4])
                   : m_buffer[3] == kAddressIpv6 ? 22
                                                 : 10;
    r = ReadInto(whole);
    if (r < 0) return Fail(PROXY_ERR_REQUEST);
    if (r == 0) return;
    Done();
}

void CProxySocket::OnHttpAnswer() {
    static const char kPrefix[] = "HTTP/";
    for (;;) {
        char c;
        // Read one byte at a time because the length is not known beforehand; a larger read could
        // swallow tunnel data behind the blank line.
        int r = plat::CAsyncSocket::Receive(&c, 1);
        if (r == plat::SOCKET_ERROR && plat::WSAGetLastError() == plat::WSAEWOULDBLOCK) return;
        if (r != 1) return Fail(PROXY_ERR_REQUEST);
        if (m_httpReply.size() >= kMaxHttpReply) return Fail(PROXY_ERR_REQUEST);
        m_httpReply.push_back(c);
        const size_t n = m_httpReply.size();
        // Checked from the first byte, so a peer that does not speak HTTP is dropped without
        // waiting for a line end.
        if (n <= 5 && m_httpReply.compare(0, n, kPrefix, n) != 0) return Fail(PROXY_ERR_REQUEST);
        const size_t lineEnd = m_httpReply.find("\r\n");
        // True just once, when the first line end has come in. For "HTTP/1.1 200 OK" the space is
        // at 8, the '2' at 9 and lineEnd at 15, so this runs at n = 17.
        if (lineEnd != std::string::npos && n == lineEnd + 2) {
            // The status line is complete: "HTTP/x.y 2xx ..." only.
            const size_t space = m_httpReply.find(' ');
            if (space == std::string::npos || space > lineEnd || space + 1 >= lineEnd ||
                m_httpReply[space + 1] != '2')
                return Fail(PROXY_ERR_REQUEST);
        }
        // The blank line ends the headers, which are otherwise ignored, and the tunnel starts with
        // the next byte.
        if (n >= 4 && m_httpReply.compare(n - 4, 4, "\r\n\r\n") == 0) return Done();
    }
}

void CProxySocket::Done() {
    // Kept aside because the state is cleared before the callback, which may use the socket at
    // once.
    const int operation = m_operation;
    m_buffer.clear();
    m_expected = m_received = 0;
    m_httpReply.clear();
    m_step = 0;
    m_operation = PROXY_OP_NONE;
    m_tunnelReady = true;
    if (operation == PROXY_OP_LISTEN)
        OnAccept(0);
    else
        OnSend(0);
}

void CProxySocket::Fail(int error) {
    const int operation = m_operation;
    m_proxyError = error;
    // Close resets m_operation, so the copy above is what tells the owner which operation failed.
    Close();
    OnProxyFailed(operation);
}

// A socket that opens its connection through a proxy: SOCKS4, SOCKS4A, SOCKS5 (with user and
// password) or HTTP CONNECT (with Basic credentials). The negotiation runs on the socket's
// notifications; the owner may use the connection once OnSend(0) reports the tunnel ready.
#pragma once
#include <netinet/in.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/net.h"

// Proxy kinds (the "Sock" setting).
enum : int {
    PROXY_NONE = 0,
    PROXY_SOCKS4 = 1,
    PROXY_SOCKS4A = 2,
    PROXY_SOCKS5 = 3,
    PROXY_HTTP = 4,
};

// The last proxy error, cleared at the start of each operation.
enum : int {
    PROXY_ERR_NONE = 0,
    PROXY_ERR_CONNECT = 1,  // the connection to the proxy failed
    PROXY_ERR_REQUEST = 2,  // the proxy refused or broke the request
    PROXY_ERR_VERSION = 3,  // SOCKS5: not version 5, or none of the offered methods
    PROXY_ERR_METHOD = 4,   // SOCKS5: a method other than none or user/password
    PROXY_ERR_AUTH = 5,     // SOCKS5: user/password refused (or too long to send)
    PROXY_ERR_NO_USER = 6,  // SOCKS5: user/password demanded and no user set
    PROXY_ERR_RESOLVE = 7,  // the target does not resolve and the kind cannot pass names
};

// Operations.
enum : int { PROXY_OP_NONE = 0, PROXY_OP_CONNECT = 1, PROXY_OP_LISTEN = 2 };

class CProxySocket : public plat::CAsyncSocket {
public:
    // Resolves a host name (or dotted address) and port to an IPv4 address: 1 or 0.
    using Resolver = std::function<int(const char* host, uint16_t port, sockaddr_in* out)>;

    CProxySocket();
    ~CProxySocket() override;

    // The resolver for the target and the proxy host; ResolveAddress unless a test sets one.
    void SetResolver(Resolver resolver);

    void SetProxyKind(int kind);
    void SetProxy(int kind, const char* proxyHost, uint16_t proxyPort);
    void SetProxyAuth(int kind, const char* proxyHost, uint16_t proxyPort, const char* user,
                      const char* password);

    void Close() override;
    // Both fail with WSAEWOULDBLOCK while an operation is under way.
    int Receive(void* bytes, int n, int flags = 0) override;
    int Send(const void* bytes, int n, int flags = 0) override;
    void OnReceive(int error) override;
    void OnConnect(int error) override;
    void OnClose(int error) override;

    // Nonzero when the connect has started (or, without a proxy, stands). The port is in host
    // order; the address in network order.
    virtual int ConnectByAddress(uint32_t address, uint16_t port);
    virtual int ConnectByName(const char* host, uint16_t port);
    // Listening mode: the proxy binds a port for a peer at address and port and reports it
    // through OnProxyListening; the peer's arrival raises OnAccept. Without a proxy the socket
    // itself listens (ListenSocket, backlog 5).
    virtual int AcceptConnection(plat::CAsyncSocket& connected);
    virtual int ListenViaProxy(uint32_t address, uint16_t port);
    virtual int ListenSocket();
    virtual void OnProxyFailed(int operation) = 0;
    virtual void OnProxyListening(uint32_t address, uint16_t port) = 0;

    int GetProxyError() const { return m_proxyError; }
    int GetProxyKind() const { return m_kind; }
    // True once a negotiation (or, without a proxy, the connect) has finished.
    bool IsTunnelReady() const { return m_tunnelReady; }

    // The longest status and header block an HTTP proxy may answer with.
    static constexpr size_t kMaxHttpReply = 8192;

protected:
    void Fail(int error);

private:
    int StartProxyConnect(int operation);
    int SendRequest(const std::vector<uint8_t>& bytes);
    void SendSocks5Request();
    // 1 when want bytes are buffered, 0 to wait for more, -1 when the proxy closed or broke.
    int ReadInto(size_t want);
    void OnSocks4Answer();
    void OnSocks5Answer();
    void OnHttpAnswer();
    void Done();

    std::string m_host;             // target name
    std::vector<uint8_t> m_buffer;  // the step's answer
    size_t m_expected = 0;
    size_t m_received = 0;
    std::string m_httpReply;
    int m_step = 0;
    int m_operation = PROXY_OP_NONE;
    uint16_t m_port = 0;     // target port, network order
    uint32_t m_address = 0;  // target address, network order; 0 when only named
    int m_proxyError = PROXY_ERR_NONE;
    int m_kind = PROXY_NONE;
    std::string m_proxyHost;
    uint16_t m_proxyPort = 0;
    std::string m_user;
    std::string m_password;
    bool m_useCredentials = false;
    bool m_tunnelReady = false;
    Resolver m_resolver;
};

// A blocking connect through a proxy: the thread's messages are pumped while the negotiation
// runs on the socket's notifications, and the call answers once the tunnel stands, the
// negotiation failed or the time ran out.
#pragma once
#include <cstdint>

#include "net/proxy_socket.h"
#include "platform/sync.h"

class CBlockingProxySocket : public CProxySocket {
public:
    CBlockingProxySocket();
    ~CBlockingProxySocket() override;

    void OnSend(int error) override;
    void OnProxyFailed(int operation) override;
    void OnProxyListening(uint32_t address, uint16_t port) override;

    // 1 when the tunnel to host and port stands (the socket handle then carries the owner's
    // traffic; Detach gives it away), 0 otherwise with the socket closed. Kind 0 connects
    // directly. A WM_QUIT taken while waiting ends the wait and is posted again for the
    // thread's own message loop. The last argument is not used.
    virtual int ConnectThroughProxy(const char* host, uint16_t port, int kind,
                                    const char* proxyHost, uint16_t proxyPort, const char* user,
                                    const char* password, int timeoutSeconds, int unused);

private:
    plat::Event m_connectEvent{false, false};
    int m_sendCount = 0;
    bool m_failed = false;
};

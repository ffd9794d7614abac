// CGameServerClient: the client's conversation with the game server on the game channel. It
// connects (directly or through the hall's proxy settings), sends one request at a time and
// waits for its reply with a time-out per request code, turns result codes into texts and keeps
// round-trip statistics; the request operations (game_server_requests.cpp) build each body,
// send it and turn the reply into a return value, a text or a call into the application.
//
// Every operation answers 1 for success and 0 with a GBK text in its text argument. A reply
// with result 60031 is always a failure whose text is the server's.
//
// The channel always runs sealed: InitCipherKey takes block 2 of the channel's key table
// (keys.ini, [GameChannel] Block2) with AES on, and Connect refuses to open a connection
// without it, so nothing goes out in the clear.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/request_bodies.h"
#include "framework/server_replies.h"
#include "net/blocking_proxy_socket.h"
#include "net/game_channel_socket.h"
#include "platform/record_io.h"

class CGameApp;

// The block of the channel's key table this client seals with; the server uses the same.
inline constexpr int kGameChannelKeyBlock = 2;

class CGameServerClient : public CGameChannelSocket {
public:
    CGameServerClient();
    ~CGameServerClient() override;

    // The socket's own send stays reachable beside the request contract below.
    using CGameChannelSocket::Connect;
    using CGameChannelSocket::SendRequest;

    // Selects the key block with AES on and no compression; 0 (logged, naming the setting)
    // when keys.ini has no such block.
    virtual int InitCipherKey();
    // Closes the proxy connector, then the socket.
    virtual void Disconnect();
    // Connects to host and port (through the proxy when the settings ask for it); a proxy
    // that fails sets *proxyFailed to 1. The greeting is sent, not awaited. 1 when connected.
    virtual int Connect(const char* firstText, const char* host, int port, int* proxyFailed);
    virtual const char* GetProxyHost() { return m_proxyHost; }
    virtual void SetNotifyThread(plat::DWORD threadId) { m_notifyThread = threadId; }
    // [PROXY] of the hall's settings file.
    virtual void LoadProxySettings(const std::string& iniPath);
    // Sends a request and, with wait 1, waits for its reply: 1 when a reply came whose result
    // is not 60031 (result and reply data handed out, the text that of the result), else 0
    // with a text (1031 disconnected, 1030 timed out, the server's text for 60031). reply may
    // be null when the caller reads none.
    virtual int SendRequest(std::string& text, int32_t code, const void* data, int32_t length,
                            int32_t& result, std::vector<uint8_t>* reply, int wait);
    // Seconds the client waits for the reply to a request code.
    virtual int GetRequestTimeout(int32_t code);
    // The common result texts; codes not listed leave the text as it is.
    virtual void GetResultText(std::string& text, int32_t code);
    virtual CGameApp* GetApp();

    // ---- Requests (game_server_requests.cpp) ----
    // 1 in a running game, 0 not, -1 when the check got no answer (taken as in a game).
    virtual int CheckInGame(std::string& text);
    virtual int RequestGameState(std::string& text);
    virtual int CheckVersion(std::string& text, int& wantedMajor, int& wantedMinor);
    virtual int RequestActiveConfig(std::string& text);
    virtual int Login(std::string& text);
    virtual int EnterGame(std::string& text);
    virtual int MatchStartGame(std::string& text);
    virtual int ClaimSilverReward(std::string& text, int32_t amount);
    virtual int StartGame(std::string& text);
    virtual int RequestNextRound(std::string& text);
    virtual int ReportPlayerLeft(std::string& text, int32_t userId, int32_t value);
    virtual int LeaveTable(std::string& text, int32_t userId, int32_t value);
    virtual int SendChatTextAlt(std::string& text, const std::string& chat);
    virtual int SendChatText(std::string& text, const std::string& chat);
    virtual int CallPlayer(std::string& text, int32_t userId);
    virtual int Request201180(std::string& text, int32_t value);
    virtual int ReportNetStats(std::string& text);
    virtual int RequestMatchReady(std::string& text);
    virtual int ReportNotifyFailure(std::string& text, int32_t code, const void* data,
                                    int32_t length);
    virtual int RequestPlayerDetail(std::string& text, int32_t userId);
    virtual int SignUpMatch(std::string& text);
    virtual int WithdrawMatch(std::string& text);
    virtual int RequestExit(std::string& text, const std::string& reason);
    virtual int AnswerExitRequest(std::string& text, int32_t userId, int32_t agree);
    virtual int SendGameValue(std::string& text, int32_t valueA, int32_t valueB);
    virtual int RequestActivity214102(std::string& text);
    virtual int RequestActivity214104(std::string& text);
    virtual int RequestActivity214110(std::string& text, int32_t value);
    // The own brief in its seat entry; 0 when the own record is not in the player table.
    virtual int FillEnterPlayer(SeatEntry& entry);
    virtual int FillEnterBody(EnterGameBody& body);
    virtual int FillLoginBody(LoginBody& body);
    virtual int OnEnterReply200(const uint8_t* data, size_t length);
    virtual int OnEnterReply210(const uint8_t* data, size_t length);
    virtual int OnEnterReply220(const uint8_t* data, size_t length);
    virtual int ChangeTable(std::string& text);
    virtual int AutoStartGame(std::string& text);
    virtual int SafeBoxQuery(std::string& text, uint8_t out[32]);
    virtual int SafeBoxDeposit(std::string& text, int32_t& amount, int32_t& result);
    virtual int SafeBoxWithdraw(std::string& text, int32_t amount, int32_t answer);
    virtual int SafeBoxQuery2(std::string& text, uint8_t out[24], int32_t& result);
    virtual void GetSafeBoxResultText(std::string& text, int32_t code);
    virtual void GetAccountResultText(std::string& text, int32_t code);
    virtual int RequestWelfareConfig(std::string& text, int32_t value, uint8_t out[124]);
    virtual int ClaimWelfare(std::string& text, int32_t value, int32_t kind, int32_t& amount);
    virtual int ClaimWelfare2(std::string& text, int32_t value, int32_t kind, int32_t& amount);

    // Round-trip statistics of the waited answers since the last report.
    uint32_t GetStatTotalMs() const { return m_statTotalMs; }
    uint32_t GetStatCount() const { return m_statCount; }
    uint32_t GetStatLargestMs() const { return m_statLargestMs; }
    int GetConnectedPort() const { return m_port; }
    const char* GetConnectedHost() const { return m_host; }
    int IsProxyUsed() const { return m_useProxy; }

protected:
    // The machine id of the bodies, read once.
    virtual const std::string& GetMachineId();
    // The dispatcher's last notification, for the failure report; zeros without a dispatcher.
    virtual LastNotification GetLastNotification();
    // User, room, table and chair of the application at this moment; zeros without one.
    RequestBase MakeBase();
    // The failure report of a notification: the seat, the code and length, the tick count now
    // and the dispatcher's last notification; word 24 is left zero.
    NotifyFailedBody MakeNotifyFailedBody(int32_t code, int32_t length);
    // The body's bytes cut at length, sent through SendRequest.
    template <class Body>
    int SendBody(std::string& text, int32_t code, const Body& body, size_t length, int wait,
                 int32_t& result, std::vector<uint8_t>* reply) {
        const std::vector<uint8_t> bytes = plat::RecordBytes(body);
        return SendRequest(text, code, bytes.data(), int32_t(std::min(length, bytes.size())),
                           result, reply, wait);
    }

private:
    int SendBase(std::string& text, int32_t code, int wait, int32_t& result,
                 std::vector<uint8_t>* reply);
    int StartGameWaited(std::string& text, int32_t code);
    int ClaimWelfareWith(std::string& text, int32_t code, int32_t value, int32_t kind,
                         int32_t& amount);
    int OwnUserName(char* field, size_t size);
    PlayerLeftBody MakeLeftBody(int32_t userId, int32_t value);
    int SendChatWith(std::string& text, int32_t code, const std::string& chat);
    int SendMatchEntry(std::string& text, int32_t code);
    int SendActivity(std::string& text, int32_t code);

    int m_port = 0;
    char m_firstText[32] = {};
    char m_host[32] = {};
    int m_useProxy = 0;
    int m_proxyPort = 1080;
    int m_proxyKind = 3;
    char m_proxyHost[32] = {};
    char m_proxyUser[32] = {};
    char m_proxyPassword[32] = {};
    int m_cipherReady = 0;
    CBlockingProxySocket m_proxy;
    plat::DWORD m_notifyThread = 0;
    uint32_t m_statTotalMs = 0;
    uint32_t m_statCount = 0;
    uint32_t m_statLargestMs = 0;
    std::string m_machineId;
    bool m_machineIdRead = false;
};

// The stand-in game server's core: it listens on 127.0.0.1, takes each connection's raw
// greeting ("Hello! Game Channel." and its zero), then reads framed messages (CRC on every
// frame, pieces of up to 4000 bytes, the layers undone as their flags say) and answers the
// requests whose sender waits, as SEG_REPLY frames with the request's serial and the result in
// the head's request id, sealed with the cipher the request came in. Notifications go out as
// SEG_DATA. Tests run it in-process; tools/server/main.cpp wraps it as qsjp-server.
//
// Use: CGameServer server; server.Start(); connect a client to server.GetPort(); script
// replies with SetReply/Withhold; read what arrived with GetRequests.
//
// A scripted reply replaces the whole built-in handling of its code, the seating included. A
// body shorter than its code takes is answered 1011 when the client waits, else dropped; both
// are logged. A bad greeting or frame closes that connection only.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tools/server/server_safe_box.h"
#include "tools/server/server_script.h"
#include "tools/server/server_table.h"

struct GameServerOptions {
    uint16_t port = 0;  // 0: any free port
    int chairs = 3;
    int keyBlock = 2;  // the block of the game channel's key table the channel seals with
    // One line per request and per closed connection; stdout when empty.
    std::function<void(const std::string&)> log;
    // Called on the connection's thread before a reply goes out (tests move a fake clock here).
    std::function<void(int32_t code)> beforeReply;
    // Every table's game: the bots' seed and think delay, the deal deadline, the turn's grace.
    ServerTableOptions table;
    // How often the tables' clocks are looked at.
    uint32_t tickMs = 20;
    // The users' safe boxes: the protection password, the opening balance, the lock-out.
    SafeBoxSettings safeBox;
    // The challenges handed out with 200043; the server's own generator when empty.
    CServerSafeBox::ChallengeSource safeBoxChallenges;
};

// One request as the server read it.
struct ReceivedRequest {
    int connection = 0;
    int32_t code = 0;
    int32_t replyWanted = 0;
    int32_t serial = 0;
    int32_t cipherFlags = 0;  // of the message's cipher layer
    std::vector<uint8_t> body;
};

class CGameServer {
public:
    explicit CGameServer(GameServerOptions options = {});
    ~CGameServer();
    CGameServer(const CGameServer&) = delete;
    CGameServer& operator=(const CGameServer&) = delete;

    // Listens and starts accepting; false when the port cannot be bound.
    bool Start();
    // Closes every connection and stops; safe to call twice.
    void Stop();
    uint16_t GetPort() const { return m_port; }
    // 1 when the key block was found in the key table: sealed messages can be read.
    bool HasKey() const { return m_hasKey; }

    void SetScript(const ServerScript& script);
    void SetReply(int32_t code, int32_t result, std::vector<uint8_t> body = {});
    void Withhold(int32_t code);
    void ClearReply(int32_t code);
    void SetTablePlaying(int32_t table, bool playing);

    // The user seated in a chair, 0 when it is free.
    int32_t GetSeatedUser(int32_t table, int32_t chair) const;
    int GetConnectionCount() const;
    std::vector<ReceivedRequest> GetRequests() const;
    // Waits until at least count requests have arrived; false after timeoutMs.
    bool WaitForRequests(size_t count, uint32_t timeoutMs) const;
    void ClearRequests();

    // Sends a notification to the connection of the user who entered with that id; false when
    // no connection entered with it or the send failed.
    bool Notify(int32_t userId, int32_t code, const std::vector<uint8_t>& data);
    // An operator's line: "push USER CODE [HEX...]" sends that notification with the bytes given
    // in hex (bad bodies included). False with the reason in *error when the line does not parse
    // or nobody entered with the user id.
    bool RunCommand(const std::string& line, std::string* error);

    // The game log of a table (deals, plays, passes, results); empty for a table never used.
    std::vector<std::string> GetGameLog(int32_t table) const;
    int32_t GetGamesFinished(int32_t table) const;
    // The user's safe-box balance (the opening one before he asked), and setting it for tests.
    int32_t GetSafeBoxBalance(int32_t userId);
    void SetSafeBoxBalance(int32_t userId, int32_t balance);
    std::vector<QsjpGameResultRecord> GetResults(int32_t table) const;

private:
    struct Connection;
    struct Reply {
        int32_t result = 0;
        std::vector<uint8_t> body;
    };

    void AcceptLoop();
    void Serve(const std::shared_ptr<Connection>& connection);
    bool ReadGreeting(Connection& connection);
    // Decodes and answers one whole message; false when the connection must close.
    void OnMessage(Connection& connection, int32_t serial, int32_t replyWanted,
                   std::vector<uint8_t>& chunkList);
    // The reply to a request; false when none goes out.
    bool Respond(Connection& connection, const ReceivedRequest& request, Reply* reply,
                 std::string* note);
    bool BuiltInReply(Connection& connection, const ReceivedRequest& request, Reply* reply);
    void Unseat(Connection& connection);
    bool SendMessage(Connection& connection, int32_t type, int32_t serial, int32_t requestId,
                     const std::vector<uint8_t>& data, int32_t cipherFlags);
    void Log(const std::string& line);
    void ReapFinished();
    void TickLoop();
    // The table's game, made on first use. Under m_gameLock.
    CServerTable& Table(int32_t table);
    // Requests that reach a table or answer with notifications; true when the code was handled.
    bool TableRequest(Connection& connection, const ReceivedRequest& request, Reply* reply);
    // 200040-200043 for the user who entered on the connection; true when the code was one.
    bool SafeBoxRequest(Connection& connection, const ReceivedRequest& request, Reply* reply);
    // Queues a notification; the queue goes out, in order, after the reply being built.
    void Queue(int32_t userId, int32_t code, std::vector<uint8_t> body);
    void FlushQueue();
    void OnEnter(Connection& connection, const std::vector<uint8_t>& body, Reply* reply);
    void OnConnectionGone(Connection& connection);

    GameServerOptions m_options;
    uint8_t m_key[16] = {};
    bool m_hasKey = false;
    int m_listen = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_acceptThread;
    int m_nextConnectionId = 0;

    mutable std::mutex m_stateLock;  // the script, the seats, the connections
    ServerScript m_script;
    std::map<int32_t, std::vector<int32_t>> m_seats;  // table -> user per chair
    std::vector<std::shared_ptr<Connection>> m_connections;

    mutable std::mutex m_requestLock;
    mutable std::condition_variable m_requestArrived;
    std::vector<ReceivedRequest> m_requests;

    std::mutex m_logLock;

    // The games: taken first, before m_stateLock, by every request, the tick thread and a
    // closing connection, so that a table changes in one thread at a time and its
    // notifications leave in the order they were made.
    mutable std::mutex m_gameLock;
    std::map<int32_t, std::unique_ptr<CServerTable>> m_tables;
    // Users who claimed today's sign-in reward (under the game lock).
    std::set<int32_t> m_signedIn;
    CServerSafeBox m_safeBoxes;
    struct Outgoing {
        int32_t userId;
        int32_t code;
        std::vector<uint8_t> body;
    };
    std::vector<Outgoing> m_queue;
    std::thread m_tickThread;
};

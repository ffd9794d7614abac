// The stand-in game server's core: it listens on 127.0.0.1, takes each connection's raw
// greeting ("Hello! Game Channel." and its zero), then reads framed messages (CRC on every
// frame, pieces of up to 4000 bytes, the layers undone as their flags say) and answers the
// requests whose sender waits, as SEG_REPLY frames with the request's serial and the result in
// the head's request id, sealed with the cipher the request came in. Notifications go out as
// SEG_DATA. Tests run it in-process; tools/server/main.cpp wraps it as qsjp-server.
//
// Use: CGameServer server; server.Start(); connect a client to server.GetPort(); script
// replies with SetReply/Withhold; read what arrived with GetRequests (keepHistory).
//
// A scripted reply replaces the whole built-in handling of its code, the seating included. A
// body shorter than its code takes, or longer than the client ever sends, is answered 1011
// when the client waits, else dropped; both are logged. A bad greeting or frame closes that
// connection only.
//
// Threads: one per connection reads its requests and writes what is queued for it; the tick
// threads run the tables' clocks. Each table has a lock of its own, so tables play side by
// side. Nothing is sent under a table's lock: a reply or notification is queued on its
// connection (in the order made), and the connection's own thread writes it out. A peer that
// stops reading fills only its own queue and is dropped when it overflows.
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

#include "tools/server/server_match.h"
#include "tools/server/server_safe_box.h"
#include "tools/server/server_script.h"
#include "tools/server/server_table.h"
#include "tools/server/server_welfare.h"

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
    // How often the tables' clocks are looked at, and by how many threads (0: from the cores).
    uint32_t tickMs = 20;
    int tickThreads = 0;
    // The users' safe boxes: the protection password, the opening balance, the lock-out.
    SafeBoxSettings safeBox;
    // The challenges handed out with 200043; the server's own generator when empty.
    CServerSafeBox::ChallengeSource safeBoxChallenges;
    // The daily subsidy of a silver room (table.baseSilver above 0); none with an amount of 0.
    WelfareSettings welfare;

    // The room's tables are numbers 0 to tables - 1; an enter naming another is refused.
    int tables = 100;
    // Tables 0 to botTables - 1 seat three bots that play for ever (spectators may watch them).
    int botTables = 0;
    // A match room when match.entrants is above 0: its tables are the room's last
    // entrants / 3 numbers (the room grows to hold them beside the bot tables).
    MatchSettings match;
    // Tests only: every request kept for GetRequests, and the tables' game logs and results.
    bool keepHistory = false;

    // What a connection may cost. Each time-out closes the connection with a log line.
    uint32_t greetingMs = 10000;  // connect to the whole greeting
    uint32_t frameMs = 5000;      // a frame's first byte to its last
    uint32_t idleMs = 180000;     // no byte at all (an entered client reports every 60 s)
    int maxConnections = 2000;    // more are closed as soon as they are accepted
    // What may wait to be sent to one connection; a peer that lets more pile up is dropped.
    size_t sendQueueBytes = size_t(256) << 10;
    // The kernel's send buffer of each connection (SO_SNDBUF); 0 leaves the system's, which
    // grows to megabytes before a queue begins to fill (tests make it small).
    int socketSendBuffer = 0;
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
    // How many tables exist now (the bot tables, and those with someone at them).
    int GetTableCount() const;
    // The requests that arrived (only with keepHistory).
    std::vector<ReceivedRequest> GetRequests() const;
    // Waits until at least count requests have arrived; false after timeoutMs.
    bool WaitForRequests(size_t count, uint32_t timeoutMs) const;
    void ClearRequests();

    // Queues a notification to the connection of the user who entered with that id; false
    // when no connection entered with it or its queue is full.
    bool Notify(int32_t userId, int32_t code, const std::vector<uint8_t>& data);
    // An operator's line: "push USER CODE [HEX...]" sends that notification with the bytes given
    // in hex (bad bodies included). False with the reason in *error when the line does not parse
    // or nobody entered with the user id.
    bool RunCommand(const std::string& line, std::string* error);

    // The game log of a table (deals, plays, passes, results); empty for a table never used
    // and without keepHistory.
    std::vector<std::string> GetGameLog(int32_t table) const;
    int32_t GetGamesFinished(int32_t table) const;
    // The user's safe-box balance (the opening one before he asked), and setting it for tests.
    int32_t GetSafeBoxBalance(int32_t userId);
    void SetSafeBoxBalance(int32_t userId, int32_t balance);
    // The subsidies the user was given today.
    int32_t GetWelfareGivenToday(int32_t userId);
    // The silver of the user seated at the table (what his next game stakes); false when he is
    // not seated there.
    bool GetSeatSilver(int32_t table, int32_t userId, int32_t* silver) const;
    std::vector<QsjpGameResultRecord> GetResults(int32_t table) const;
    // The match room's final places by user (empty before its end), and a person's silver.
    std::map<int32_t, int32_t> GetMatchPlaces();
    int32_t GetMatchSilver(int32_t userId);

private:
    struct Connection;
    struct TableSlot;
    class TableLocks;
    struct Reply {
        int32_t result = 0;
        std::vector<uint8_t> body;
    };

    void AcceptLoop();
    void Serve(const std::shared_ptr<Connection>& connection);
    // Takes in what arrived: the greeting, then frames; false with the reason when the
    // connection must close.
    bool ReadInput(Connection& connection, std::string* reason);
    bool TakeFrames(Connection& connection, std::string* reason);
    // Writes what is queued until the socket takes no more; false when the send fails.
    bool WriteOutput(Connection& connection, std::string* reason);
    // Decodes and answers one whole message.
    void OnMessage(Connection& connection, int32_t serial, int32_t replyWanted,
                   std::vector<uint8_t>& chunkList);
    // The reply to a request; false when none goes out.
    bool Respond(Connection& connection, const ReceivedRequest& request, TableLocks& tables,
                 Reply* reply, std::string* note);
    bool BuiltInReply(Connection& connection, const ReceivedRequest& request, TableLocks& tables,
                      Reply* reply);
    void Unseat(Connection& connection);
    // Queues a message on the connection (serial 0: the connection's next notification serial);
    // false when the queue is closed or full (then the connection is closed).
    bool Enqueue(Connection& connection, int32_t type, int32_t serial, int32_t requestId,
                 const std::vector<uint8_t>& data, int32_t cipherFlags);
    // Asks the connection's thread to close it; the reason is logged.
    void Close(Connection& connection, const std::string& reason);
    void Log(const std::string& line);
    void ReapFinished();
    void TickLoop(int worker, int workers);
    // The table's slot; made when create (for numbers in the room) and missing.
    std::shared_ptr<TableSlot> FindSlot(int32_t table, bool create);
    // Forgets a table nobody is at any more. Under the slot's lock.
    void ForgetIfEmpty(TableSlot& slot);
    // The tables a request works on, locked.
    void LockTablesFor(Connection& connection, const ReceivedRequest& request, TableLocks* locks);
    // Requests that reach a table or answer with notifications; true when the code was handled.
    bool TableRequest(Connection& connection, const ReceivedRequest& request, TableLocks& tables,
                      Reply* reply);
    // The user who entered on the connection and his seat's table (-1: none), when the body's
    // first word names him; otherwise false with the reply 1011.
    bool OwnUserAsks(Connection& connection, const ReceivedRequest& request, int32_t* user,
                     int32_t* table, Reply* reply);
    // 200040-200043 for the user who entered on the connection; true when the code was one.
    bool SafeBoxRequest(Connection& connection, const ReceivedRequest& request, TableLocks& tables,
                        Reply* reply);
    // 214010, 214000 and 214001 for the user who entered on the connection; true when the code
    // was one.
    bool WelfareRequest(Connection& connection, const ReceivedRequest& request, TableLocks& tables,
                        Reply* reply);
    // 211600 to every seat of the user's table (and to him when he is not seated there): his
    // silver in the game moved by amount to `after`; kind 1 taken out of the safe box, 2 put in,
    // 3 a subsidy.
    void TellSilverMoved(Connection& connection, int32_t user, int32_t chair, int32_t kind,
                         int32_t amount, int32_t after);
    // Queues a notification in this thread's batch; Deliver hands the batch to the connections
    // (after the reply being built, before the tables' locks are let go).
    void Queue(int32_t userId, int32_t code, std::vector<uint8_t> body);
    void Deliver();
    // Other connections of the same user give way to this one: each is closed, and gives up
    // his seat unless it is the one entered now (which goes on with the new connection).
    void TakeOver(Connection& connection, int32_t user, int32_t table, int32_t chair, bool lookOn);
    void OnEnter(Connection& connection, const std::vector<uint8_t>& body, TableLocks& tables,
                 Reply* reply);
    void OnConnectionGone(Connection& connection);
    // The connection speaks for the user from now on (his notifications go to it).
    void SpeakFor(Connection& connection, int32_t user);
    // The match room's requests (login, sign-up, withdrawal, ready); true when handled.
    bool MatchRequest(Connection& connection, const ReceivedRequest& request, Reply* reply);
    // The match's clock: its work on the tables, and the results of its tables.
    void RunMatch();
    void SeatMatchTable(const CServerMatch::Seating& seating);
    void ReleaseMatchTable(int32_t table);
    // The person's seat on the connection he entered on, when there is one (-1: none).
    void BindSeat(int32_t user, int32_t table, int32_t chair);

    GameServerOptions m_options;
    uint8_t m_key[16] = {};
    bool m_hasKey = false;
    int m_listen = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_acceptThread;
    int m_nextConnectionId = 0;

    // The script, the seats, the connections and who entered on which. Taken after a table's
    // lock, never before one.
    mutable std::mutex m_stateLock;
    ServerScript m_script;
    std::map<int32_t, std::vector<int32_t>> m_seats;  // table -> user per chair
    std::vector<std::shared_ptr<Connection>> m_connections;
    std::map<int32_t, std::shared_ptr<Connection>> m_users;  // user -> his connection

    mutable std::mutex m_requestLock;
    mutable std::condition_variable m_requestArrived;
    std::vector<ReceivedRequest> m_requests;

    std::mutex m_logLock;

    // The tables: the map under m_tablesLock, each game under its slot's own lock.
    mutable std::mutex m_tablesLock;
    std::map<int32_t, std::shared_ptr<TableSlot>> m_tables;
    // The sign-in board, the safe boxes and the subsidies given, under m_servicesLock.
    std::mutex m_servicesLock;
    std::set<int32_t> m_signedIn;
    CServerSafeBox m_safeBoxes;
    CServerWelfare m_welfare;
    std::vector<std::thread> m_tickThreads;
    // The match room, under m_matchLock (taken after a table's lock, never before one).
    std::mutex m_matchLock;
    std::unique_ptr<CServerMatch> m_match;
};

// The stand-in game server: listening, the connections' threads, message reading, the send
// queues, the tables' locks and the built-in replies.
#include "tools/server/game_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <deque>

#include "net/byte_buffer.h"
#include "net/chunk_list.h"
#include "net/game_channel_socket.h"
#include "net/message_codec.h"
#include "net/ozt_transform.h"
#include "net/wire_format.h"
#include "platform/clock.h"
#include "platform/record_io.h"
#include "tools/server/server_catalogue.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

// The pieces of one message together: the largest request the client sends (the notice texts,
// 2072 bytes) with its layers fits twice.
constexpr size_t kMaxMessageBytes = 4096;
// A body for a code the server does not know is answered at once; it is never kept.
constexpr size_t kMaxUnknownBody = 4096;

// Whole milliseconds since a moment, fractions cut off. The steady clock is used so that a change
// of the machine's wall time neither fires nor delays a connection's time-outs.
int MsSince(SteadyClock::time_point since) {
    return int(
        std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - since).count());
}

// The word at an offset of a request body; 0 past its end (the bodies' sizes are checked first).
int32_t Word(const std::vector<uint8_t>& body, size_t offset) {
    int32_t v = 0;
    plat::ByteCursor(body.data(), body.size()).ReadI32At(offset, v);
    return v;
}

// The ranking board's body: the same ten practice players in both lists, falling by rank,
// and the asker 11th overall and not ranked last week.
std::vector<uint8_t> RankListBody(int32_t user) {
    // The body starts as zeros, so what is not written below reads as 0 and the names copied
    // without a terminator still end in one.
    std::vector<uint8_t> body(kSrvRankListSize, 0);
    plat::SetLeI32(body.data(), user);
    for (int list = 0; list < 2; ++list)
        for (int i = 0; i < 10; ++i) {
            // The second list follows the first directly: list 1, player 0 is entry 10. Twenty
            // entries counted from offset 16 end at 1056, where the fixed offsets below begin,
            // only while an entry takes 52 bytes.
            uint8_t* e = body.data() + 16 + (list * 10 + i) * kSrvRankEntrySize;
            plat::SetLeI32(e, 900000 + i);
            const std::string name = "Practice" + std::to_string(i + 1);
            std::copy(name.begin(), name.end(), e + 4);
            plat::SetLeI32(e + 36, i + 1);
            // The first list falls from 5000 by 400 a rank to 1400 for the tenth player, the
            // second from 500 by 40 to 140, so both stay above zero and in rank order.
            plat::SetLeI32(e + 40, (list ? 500 : 5000) - i * (list ? 40 : 400));
            plat::SetLe16(e + 44, uint16_t(9 - i));
        }
    plat::SetLeI32(body.data() + 1056, 11);
    plat::SetLeI32(body.data() + 1060, 100);
    plat::SetLeI32(body.data() + 1064, 0);
    plat::SetLeI32(body.data() + 1068, -1);
    return body;
}

// Builds a body of little-endian words in the order given. The cast keeps the bit pattern, so -1
// becomes four FF bytes.
std::vector<uint8_t> Words(std::initializer_list<int32_t> words) {
    std::vector<uint8_t> out;
    for (int32_t w : words) plat::AppendLe32(out, uint32_t(w));
    return out;
}

// The message's layers undone as their flags say, with the flags of its cipher layer.
bool DecodeRequest(std::vector<uint8_t>& chunkList, const uint8_t* key, RequestRecord* out,
                   int32_t* cipherFlags) {
    // The list holds the pieces as TakeFrames collected them, a 4-byte length before each. They
    // are joined into one message first, because the layers were put on the whole message and not
    // on its pieces.
    CByteBuffer chunks, message;
    if (chunks.Append(chunkList.data(), int(chunkList.size())) != int(chunkList.size()))
        return false;
    if (JoinChunks(chunks, message, kGameChannelMaxChunk) == 0) return false;
    // A message shorter than one layer's head is refused here, since the next line reads the flags
    // word from its start.
    if (message.GetLength() < kLayerSize) return false;
    *cipherFlags = ReadLe32(message.GetData()) & XF_AES;
    // The flags are read before this step, as undoing the layers changes the message that carries
    // them. The key may be null when Start found none.
    COztTransform transform(key, 128, 0, 0);
    if (!transform.Apply(message, XF_DECODE)) return false;
    // On success the record holds data of its own, which the caller gives back with
    // FreeRequestData once it has copied what it needs.
    return ReadRequestBody(message.GetData(), message.GetLength(), out) == 1;
}

// A notification made while a request or a tick ran, waiting for Deliver.
struct Outgoing {
    // User 0 stands for nobody: Deliver drops what is addressed to it.
    int32_t userId;
    int32_t code;
    std::vector<uint8_t> body;
};
// Each thread's notifications, delivered before the table's lock is let go, so that a table's
// notifications reach every connection in the order the table made them.
thread_local std::vector<Outgoing> t_batch;

}  // namespace

// One client. The object is shared by m_connections, by m_users while someone has entered on it,
// and by its own thread, so a pointer copied under m_stateLock stays good after the lock is let
// go. Three groups of fields follow three rules: the send queue belongs to outLock, the user and
// his places to m_stateLock, and the reading state to the connection's thread, which needs no lock
// for it.
struct CGameServer::Connection {
    int id = 0;
    int fd = -1;
    int wake = -1;  // an eventfd: something was queued, or the connection is to close
    std::weak_ptr<Connection> self;
    std::thread thread;
    // Set as the last act of Serve. From then on ReapFinished may take the connection off the list
    // and join the thread without a long wait.
    std::atomic<bool> finished{false};
    // What waits to be sent, whole frames in order; the first may be partly sent.
    std::mutex outLock;
    // One element holds all frames of one message, so the frames of two messages do not mix.
    std::deque<std::vector<uint8_t>> out;
    // The sizes of the queued elements in full. The first counts whole until its last byte is
    // sent, so the sum can be larger than what is really still unsent.
    size_t outBytes = 0;
    size_t outSent = 0;  // of out.front()
    // Once true it stays true: Enqueue refuses new messages and Serve leaves its loop with
    // closeReason.
    bool closing = false;
    std::string closeReason;
    FrameSendState send;  // serials of what the server sends (under outLock)
    int32_t userId = 0;   // guarded by m_stateLock: the user who entered
    int32_t table = -1;   // his seat, -1 when none
    int32_t chair = -1;
    int32_t cipherFlags = 0;  // the cipher of the last request, used for notifications
    int32_t watchTable = -1;  // the table he watches as a spectator, -1 when none
    // Read by the connection's own thread only.
    std::vector<uint8_t> input;
    // Until the greeting has come whole and right, no frame is read and the greeting's time-out
    // applies instead of the idle one.
    bool greeted = false;
    // lastByte starts as a copy of opened, so opened must stay declared before it.
    SteadyClock::time_point opened = SteadyClock::now(), lastByte = opened, frameBegan;
    bool inFrame = false;
    // The pieces of the unfinished message so far, each behind its 4-byte length, in the form
    // JoinChunks reads.
    std::vector<uint8_t> chunkList;
    // A serial of 0 means that no message is being collected; lastIndex is the number of the last
    // piece taken, counted from 1.
    int32_t serial = 0, lastIndex = 0;
};

// A table with the lock that guards it and the flags beside it. Threads fetch a slot first and
// lock it afterwards, so one may get the lock when the slot has already left m_tables; the shared
// pointer keeps the memory and the gone flag tells that thread to look again.
struct CGameServer::TableSlot {
    int32_t number = 0;
    bool bots = false;   // a bots-only table, never forgotten
    bool match = false;  // a table of the match's current round, kept until the round ends
    bool gone = false;   // forgotten: whoever finds it so looks the table up again
    std::mutex lock;
    std::unique_ptr<CServerTable> table;
};

// The tables one piece of work needs, locked in the order of their numbers (so two threads
// never wait on each other). Letting go delivers the thread's notifications first, and forgets
// the tables left empty.
class CGameServer::TableLocks {
public:
    // Nothing is locked yet: the user calls Lock, once or again, and the destructor lets go of
    // whatever is held at the end.
    explicit TableLocks(CGameServer& server) : m_server(server) {}
    ~TableLocks() { Release(); }
    // Locks the tables; those that do not exist are made when their create flag is set (and
    // they lie in the room), else left out.
    void Lock(std::vector<std::pair<int32_t, bool>> wanted) {
        // The old set is let go before the new one is taken. Keeping it would mean locking a low
        // number while holding a high one, and the common order that prevents a deadlock would be
        // lost.
        Release();
        std::sort(wanted.begin(), wanted.end());
        // Runs a second time only when a slot turned out to be forgotten between being found and
        // being locked.
        for (;;) {
            bool again = false;
            int32_t last = INT32_MIN;
            for (const auto& [number, create] : wanted) {
                // Negative numbers stand for no table, such as the seat of a connection that has
                // none, so callers may pass them unchecked.
                if (number < 0 || number == last) continue;
                last = number;
                // FindSlot holds m_tablesLock only for the look-up. It must be free again before
                // the slot's lock is awaited, because ForgetIfEmpty takes the two in the opposite
                // order: slot first, then m_tablesLock.
                std::shared_ptr<TableSlot> slot = m_server.FindSlot(number, create);
                if (!slot) continue;
                std::unique_lock<std::mutex> hold(slot->lock);
                if (slot->gone) {
                    // All locks of this round are given up and the search starts over. Locking
                    // just the missing table later could break the ascending order.
                    again = true;
                    break;
                }
                m_slots.push_back(std::move(slot));
                m_holds.push_back(std::move(hold));
            }
            if (!again) return;
            // The locks go before the slots, since a mutex lives inside its slot and this may be
            // the last pointer to it.
            m_holds.clear();
            m_slots.clear();
        }
    }
    // The locked table of that number, null when it is not held.
    CServerTable* Get(int32_t number) const {
        // The pointer is good until Release or the next Lock; a handler must not keep it longer.
        TableSlot* slot = SlotOf(number);
        return slot ? slot->table.get() : nullptr;
    }
    TableSlot* SlotOf(int32_t number) const {
        for (const auto& slot : m_slots)
            if (slot->number == number) return slot.get();
        return nullptr;
    }
    void Release() {
        // Delivered while the tables are still locked: a thread that takes a table next cannot put
        // its own later notifications in front of these. Deliver takes m_stateLock, so nobody may
        // hold that lock when a TableLocks object ends.
        m_server.Deliver();
        // Needs the tables' locks still held, as it looks at the table and may mark the slot as
        // gone.
        for (const auto& slot : m_slots) m_server.ForgetIfEmpty(*slot);
        // The unlocking must come before the slots are dropped, because a forgotten slot may have
        // its last owner here and its mutex would be destroyed while locked.
        m_holds.clear();
        m_slots.clear();
    }

private:
    CGameServer& m_server;
    std::vector<std::shared_ptr<TableSlot>> m_slots;
    std::vector<std::unique_lock<std::mutex>> m_holds;
};

// Brings the options into a consistent state before anything uses them and sets up the services
// and the match. No socket is opened and no thread started until Start.
CGameServer::CGameServer(GameServerOptions options)
    : m_options(std::move(options)),
      m_safeBoxes(m_options.safeBox, m_options.safeBoxChallenges),
      // Only a silver room gives the subsidy.
      m_welfare(m_options.table.baseSilver > 0 ? m_options.welfare : WelfareSettings{}) {
    m_options.table.welfareActId = m_welfare.ActId();
    // The chair count is held to 1 to 8. It sizes the lists in m_seats, which BindSeat and OnEnter
    // stretch to this length.
    if (m_options.chairs < 1) m_options.chairs = 1;
    if (m_options.chairs > 8) m_options.chairs = 8;
    m_options.botTables = std::max(m_options.botTables, 0);
    // The room must at least hold its bot tables, which take the numbers from 0 up; FindSlot
    // refuses numbers beyond the room.
    m_options.tables = std::max(m_options.tables, m_options.botTables);
    m_options.table.keepLog = m_options.keepHistory;
    MatchSettings& match = m_options.match;
    // The match gets the last tables of the room, three players each. With 10 entrants, 2 bot
    // tables and 4 tables asked for, entrants become 9, the room grows to 2 + 3 = 5 tables and
    // firstTable is 5 - 3 = 2: tables 0 and 1 keep the bots and 2 to 4 are the match's. Below 3
    // entrants m_match stays null, which the other methods read as no match room.
    if (match.entrants >= 3) {
        match.entrants -= match.entrants % 3;
        m_options.tables = std::max(m_options.tables, m_options.botTables + match.entrants / 3);
        match.firstTable = m_options.tables - match.entrants / 3;
        match.roomId = m_options.table.roomId;
        // The server's own log is used only when the options bring none for the match.
        if (!match.log) match.log = [this](const std::string& line) { Log("match: " + line); };
        m_match = std::make_unique<CServerMatch>(
            match, [this](int32_t user, int32_t code, std::vector<uint8_t> body) {
                // Only the calling thread's batch is touched, so the match may call this while
                // m_matchLock is held. The thread has to reach Deliver afterwards for the message
                // to leave.
                Queue(user, code, std::move(body));
            });
    }
}

CGameServer::~CGameServer() {
    // The threads use the key for coding messages, so they must have ended before it is
    // overwritten.
    Stop();
    std::memset(m_key, 0, sizeof m_key);
}

// Picks the key, opens the port, prepares the bot tables and starts the threads last, so that
// these find everything ready. A second call while listening changes nothing and answers true.
bool CGameServer::Start() {
    if (m_listen >= 0) return true;
    // The key table belongs to the game channel; a socket that is never connected picks the
    // block for us, so the table is read in one place only.
    {
        CGameChannelSocket picker(nullptr, 0, 0, 0);
        // When no block can be picked m_hasKey is false and the coding steps are given a null key
        // instead.
        m_hasKey = picker.SelectKey(m_options.keyBlock, XF_AES, 0) == 1;
        if (m_hasKey) std::memcpy(m_key, picker.GetKey(), sizeof m_key);
    }
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listen < 0) return false;
    int one = 1;
    ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    // Bound to the loopback address: only programs on the same machine can connect.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // With port 0 the system chooses a free one. getsockname then writes the real number into
    // address, from where m_port takes it.
    address.sin_port = htons(m_options.port);
    socklen_t length = sizeof address;
    // Hundreds of clients may connect at once.
    if (::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listen, SOMAXCONN) != 0 ||
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(m_listen);
        // Back to -1, so that a later Start tries again instead of taking the closed number for a
        // running server.
        m_listen = -1;
        return false;
    }
    m_port = ntohs(address.sin_port);
    // Stop leaves the flag set; a new Start must clear it or the loops would end at once.
    m_stop = false;
    // The bots are seated before the tick threads exist, so no table is ticked half filled. The
    // bots flag keeps ForgetIfEmpty from removing a table that has no people.
    for (int32_t number = 0; number < m_options.botTables; ++number) {
        std::shared_ptr<TableSlot> slot = FindSlot(number, true);
        std::lock_guard<std::mutex> hold(slot->lock);
        slot->bots = true;
        slot->table->SeatBots();
        t_batch.clear();  // nobody watches yet
    }
    m_acceptThread = std::thread([this] { AcceptLoop(); });
    int workers = m_options.tickThreads;
    // Half the processor's threads, between 1 and 4: 16 give 8 and are cut to 4, and an unknown
    // count, reported as 0, gives 1.
    if (workers <= 0) workers = int(std::clamp(std::thread::hardware_concurrency() / 2, 1u, 4u));
    // The total must be known before the first thread starts, because every worker takes the
    // tables whose number modulo the total is its own.
    for (int k = 0; k < workers; ++k)
        m_tickThreads.emplace_back([this, k, workers] { TickLoop(k, workers); });
    return true;
}

// Ends everything in the order the parts depend on each other. The accept thread goes first, so no
// connection can be added any more, then the tick threads, then the connections. It may be called
// twice; what is already ended is passed over.
void CGameServer::Stop() {
    m_stop = true;
    if (m_acceptThread.joinable()) m_acceptThread.join();
    for (std::thread& t : m_tickThreads)
        if (t.joinable()) t.join();
    m_tickThreads.clear();
    std::vector<std::shared_ptr<Connection>> connections;
    {
        std::lock_guard<std::mutex> hold(m_stateLock);
        // The list is taken out and the lock let go before joining. A connection's thread needs
        // m_stateLock on its way out, in OnConnectionGone, and would wait forever for a joiner
        // that held it.
        connections.swap(m_connections);
    }
    // All are told to close before the first is joined, so they wind down side by side and not one
    // after another.
    for (auto& c : connections) Close(*c, "the server stops");
    for (auto& c : connections)
        if (c->thread.joinable()) c->thread.join();
    {
        std::lock_guard<std::mutex> hold(m_stateLock);
        // Drops the remaining pointers to connections by user.
        m_users.clear();
    }
    // Closed only after the accept thread has ended, since that thread polls and accepts on this
    // number.
    if (m_listen >= 0) ::close(m_listen);
    m_listen = -1;
}

// Replaces the whole script, so replies set one by one before are lost unless the new script holds
// them.
void CGameServer::SetScript(const ServerScript& script) {
    std::lock_guard<std::mutex> hold(m_stateLock);
    m_script = script;
}

// The scripted reply takes the place of the built-in handling, not just of its answer: Respond
// returns before BuiltInReply, so the request has no effect on tables or services.
void CGameServer::SetReply(int32_t code, int32_t result, std::vector<uint8_t> body) {
    std::lock_guard<std::mutex> hold(m_stateLock);
    ScriptedReply reply;
    reply.result = result;
    reply.body = std::move(body);
    m_script.Set(code, std::move(reply));
}

// The request is still recorded and logged, but the client waiting for it gets no answer and
// nothing is done with it.
void CGameServer::Withhold(int32_t code) {
    std::lock_guard<std::mutex> hold(m_stateLock);
    ScriptedReply reply;
    reply.withhold = true;
    m_script.Set(code, reply);
}

// The next request of this code gets the built-in handling again.
void CGameServer::ClearReply(int32_t code) {
    std::lock_guard<std::mutex> hold(m_stateLock);
    m_script.Clear(code);
}

// Only marks the number for the in-game check, which then answers as if a game ran there. No table
// is made and no game starts.
void CGameServer::SetTablePlaying(int32_t table, bool playing) {
    std::lock_guard<std::mutex> hold(m_stateLock);
    if (playing)
        m_script.PlayingTables().insert(table);
    else
        m_script.PlayingTables().erase(table);
}

// 0 for an empty chair, an unknown table and a chair number outside the list alike.
int32_t CGameServer::GetSeatedUser(int32_t table, int32_t chair) const {
    std::lock_guard<std::mutex> hold(m_stateLock);
    auto it = m_seats.find(table);
    if (it == m_seats.end() || chair < 0 || size_t(chair) >= it->second.size()) return 0;
    return it->second[size_t(chair)];
}

// Finished connections may stay in the list until the accept thread next clears it, so they are
// left out of the count here.
int CGameServer::GetConnectionCount() const {
    std::lock_guard<std::mutex> hold(m_stateLock);
    int n = 0;
    for (const auto& c : m_connections) n += c->finished ? 0 : 1;
    return n;
}

// Tables exist from their first use until they are left empty, so this is the number alive now and
// not the size of the room.
int CGameServer::GetTableCount() const {
    std::lock_guard<std::mutex> hold(m_tablesLock);
    return int(m_tables.size());
}

// A copy, so the caller can read it while requests go on arriving. Without keepHistory nothing is
// recorded and it stays empty.
std::vector<ReceivedRequest> CGameServer::GetRequests() const {
    std::lock_guard<std::mutex> hold(m_requestLock);
    return m_requests;
}

// Waits for the total recorded since the last ClearRequests, not for that many new ones: with 3
// recorded, a wait for 3 returns at once. False when the time runs out first. With keepHistory off
// nothing is recorded, so any count above 0 runs into the time-out.
bool CGameServer::WaitForRequests(size_t count, uint32_t timeoutMs) const {
    std::unique_lock<std::mutex> hold(m_requestLock);
    return m_requestArrived.wait_for(hold, std::chrono::milliseconds(timeoutMs),
                                     [&] { return m_requests.size() >= count; });
}

void CGameServer::ClearRequests() {
    std::lock_guard<std::mutex> hold(m_requestLock);
    m_requests.clear();
}

// Sends a notification at once, past the thread's batch, and so without the order that Deliver
// gives a table's notifications. It uses the cipher of the client's last request. False when
// nobody has entered as this user, and when the connection is closing or its queue is full.
bool CGameServer::Notify(int32_t userId, int32_t code, const std::vector<uint8_t>& data) {
    std::shared_ptr<Connection> target;
    int32_t cipher = 0;
    {
        std::lock_guard<std::mutex> hold(m_stateLock);
        auto it = m_users.find(userId);
        if (it == m_users.end() || userId == 0) return false;
        // The shared pointer keeps the connection in memory after the lock is let go, so the
        // coding in Enqueue does not hold up everyone who needs m_stateLock.
        target = it->second;
        cipher = target->cipherFlags;
    }
    return Enqueue(*target, SEG_DATA, 0, code, data, cipher);
}

// One line at a time, in whatever thread it arises. The callback runs under m_logLock, so it must
// not log through the server itself or it would wait on its own lock.
void CGameServer::Log(const std::string& line) {
    std::lock_guard<std::mutex> hold(m_logLock);
    if (m_options.log) {
        m_options.log(line);
        return;
    }
    std::fprintf(stdout, "%s\n", line.c_str());
    // Flushed line by line, so a reader behind a pipe sees it without delay.
    std::fflush(stdout);
}

// Runs on the accept thread before each wait. The thread must be joined before the last pointer
// goes, as destroying a std::thread that is still joinable ends the program.
void CGameServer::ReapFinished() {
    std::vector<std::shared_ptr<Connection>> done;
    {
        std::lock_guard<std::mutex> hold(m_stateLock);
        for (auto it = m_connections.begin(); it != m_connections.end();) {
            if ((*it)->finished) {
                done.push_back(*it);
                it = m_connections.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Joined outside the lock, so requests on other connections are not held up meanwhile.
    for (auto& c : done)
        if (c->thread.joinable()) c->thread.join();
}

void CGameServer::AcceptLoop() {
    constexpr int kPollMs = 100;
    while (!m_stop.load()) {
        ReapFinished();
        pollfd p = {m_listen, POLLIN, 0};
        // The wait is cut into pieces of 100 ms, so that the stop flag is seen and ended
        // connections are cleared away even when nobody connects.
        if (::poll(&p, 1, kPollMs) <= 0) continue;
        // Non-blocking, because ReadInput and WriteOutput go on until the socket has no more to
        // give or take; on a blocking socket they would hang there.
        const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) continue;
        int open;
        {
            // Connections still in the list count against the limit even if they have just
            // finished; the next round clears them.
            std::lock_guard<std::mutex> hold(m_stateLock);
            open = int(m_connections.size());
        }
        if (open >= m_options.maxConnections) {
            ::close(fd);
            Log("connection refused: " + std::to_string(open) + " connections open");
            continue;
        }
        // Small messages leave at once instead of being held back to be joined with later ones.
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        if (m_options.socketSendBuffer > 0)
            ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &m_options.socketSendBuffer,
                         sizeof m_options.socketSendBuffer);
        auto connection = std::make_shared<Connection>();
        connection->fd = fd;
        // Lets SpeakFor get a shared pointer from the plain reference the handlers are given. It
        // is weak, so the connection does not keep itself alive.
        connection->self = connection;
        connection->wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (connection->wake < 0) {
            ::close(fd);
            Log("connection refused: no eventfd");
            continue;
        }
        {
            // Listed before its thread starts, so that the thread's work finds the connection in
            // the list. The thread member is used for joining only by ReapFinished on this thread
            // and by Stop, which has waited for this thread first.
            std::lock_guard<std::mutex> hold(m_stateLock);
            connection->id = ++m_nextConnectionId;
            m_connections.push_back(connection);
        }
        connection->thread = std::thread([this, connection] { Serve(connection); });
    }
}

// Asks a connection to end; its own thread does the real closing of the socket. The first reason
// given is the one logged, and later calls do nothing.
void CGameServer::Close(Connection& c, const std::string& reason) {
    {
        std::lock_guard<std::mutex> hold(c.outLock);
        if (c.closing) return;
        c.closing = true;
        c.closeReason = reason;
    }
    // Adding 1 to the eventfd makes it readable and so ends the poll in Serve.
    const uint64_t one = 1;
    (void)!::write(c.wake, &one, sizeof one);
}

// Codes one message, cuts it into frames and queues it for the connection's thread. A reply
// carries the serial of its request; serial 0 asks for a new one, as notifications do. False means
// the message will not arrive: it could not be packed, the connection is closing, or the queue was
// full.
bool CGameServer::Enqueue(Connection& c, int32_t type, int32_t serial, int32_t requestId,
                          const std::vector<uint8_t>& data, int32_t cipherFlags) {
    RequestRecord record;
    record.head.requestId = requestId;
    record.dataLength = int32_t(data.size());
    record.data = data.empty() ? nullptr : const_cast<uint8_t*>(data.data());
    COztTransform transform(m_hasKey ? m_key : nullptr, 128, cipherFlags, 0);
    CByteBuffer chunks;
    // Packing and ciphering happen before outLock is taken, so the connection's thread can go on
    // sending meanwhile.
    if (!PackMessage(record, transform, kGameChannelMaxChunk, chunks)) return false;
    int32_t count = 0;
    // Walks the length-prefixed pieces to count them, as every frame must say whether it is the
    // last. Pieces of 1000 and 200 bytes lie at 0 and 1004, the walk ends at 1208 and the count is
    // 2.
    for (int at = 0; at < chunks.GetLength(); at += 4 + ReadLe32(chunks.GetData(at))) ++count;
    // Room for a head per frame on top of the list. The estimate still contains the 4-byte lengths
    // of the list, so it is cut to the true size after building.
    std::vector<uint8_t> bytes(size_t(chunks.GetLength()) + size_t(count) * kFrameHeadSize);
    bool wasEmpty;
    {
        std::lock_guard<std::mutex> hold(c.outLock);
        if (c.closing) return false;
        // A client that does not read its messages is dropped once the unsent bytes would pass the
        // limit, so its queue cannot grow without end. The size estimated above is used for the
        // test.
        if (c.outBytes + bytes.size() > m_options.sendQueueBytes) {
            // Set directly, because Close would take outLock a second time. The wake below then
            // tells the thread.
            c.closing = true;
            c.closeReason =
                "send queue full (" + std::to_string(c.outBytes) + " bytes unread), dropped";
        } else {
            // Serials are drawn under the same lock that orders the queue, so they rise in the
            // order in which the frames are sent.
            if (serial == 0) serial = NextSerial(c.send.messageCounter);
            size_t size = 0;
            int32_t index = 0;
            for (int at = 0; at < chunks.GetLength();) {
                const int32_t length = ReadLe32(chunks.GetData(at));
                SegmentHeader h;
                h.type = type;
                h.chunkSerial = NextSerial(c.send.pieceCounter);
                h.messageSerial = serial;
                // Pieces are numbered from 1, which the receiving side in TakeFrames also expects.
                h.chunkIndex = ++index;
                h.lastChunk = index == count ? 1 : 0;
                size += BuildFrame(h, chunks.GetData(at + 4), length, true, bytes.data() + size);
                at += 4 + length;
            }
            bytes.resize(size);
            // Only the first message of an empty queue needs a wake. While something is queued,
            // Serve already waits for the socket to take more.
            wasEmpty = c.out.empty();
            c.outBytes += size;
            c.out.push_back(std::move(bytes));
            if (!wasEmpty) return true;  // the thread is already told
        }
    }
    const uint64_t one = 1;
    (void)!::write(c.wake, &one, sizeof one);
    // Reached when the queue was empty or has overflowed. The state is read again, so an overflow
    // or a close in the meantime is reported as not sent.
    std::lock_guard<std::mutex> hold(c.outLock);
    return !c.closing;
}

// Sends from the front of the queue until it is empty or the socket is full; both give true, and
// the rest waits for the next POLLOUT. Called by the connection's own thread alone, from Serve and
// between requests from TakeFrames.
bool CGameServer::WriteOutput(Connection& c, std::string* reason) {
    std::unique_lock<std::mutex> hold(c.outLock);
    while (!c.out.empty()) {
        const std::vector<uint8_t>& front = c.out.front();
        // MSG_NOSIGNAL turns a write to a closed peer into an error here; without it the signal
        // would end the whole process.
        const ssize_t r =
            ::send(c.fd, front.data() + c.outSent, front.size() - c.outSent, MSG_NOSIGNAL);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
        if (r <= 0) {
            *reason = std::string("send failed: ") + std::strerror(errno);
            return false;
        }
        c.outSent += size_t(r);
        // A part was taken: outSent remembers how far, and the loop tries the rest at once.
        if (c.outSent < front.size()) continue;
        // Counted off while front still refers to the element; after pop_front the reference is
        // dead.
        c.outBytes -= front.size();
        c.out.pop_front();
        c.outSent = 0;
    }
    return true;
}

// Reads until the socket is empty, checks the greeting once and hands the rest to TakeFrames after
// each block. False ends the connection, with the reason filled in.
bool CGameServer::ReadInput(Connection& c, std::string* reason) {
    for (;;) {
        uint8_t block[8192];
        const ssize_t r = ::recv(c.fd, block, sizeof block, 0);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
        if (r <= 0) {
            *reason = c.greeted ? "closed by the client" : "bad or missing greeting";
            return false;
        }
        // Any received byte counts against the idle time-out, even one of an unfinished frame.
        c.lastByte = SteadyClock::now();
        c.input.insert(c.input.end(), block, block + r);
        if (!c.greeted) {
            const std::string greeting(GetGameChannelGreeting(),
                                       size_t(GetGameChannelGreetingLength()));
            // The greeting is a 4-byte length, the text and its zero byte, and the length counts
            // that zero. A text of 10 characters has the length 11 and takes 15 bytes.
            const size_t expected = 4 + greeting.size() + 1;
            // A wrong length is refused as soon as it is read.
            if (c.input.size() >= 4 && ReadLe32(c.input.data()) != int32_t(greeting.size() + 1)) {
                *reason = "bad or missing greeting";
                return false;
            }
            // Not whole yet: the loop reads on, and TakeFrames must not see these bytes as a
            // frame.
            if (c.input.size() < expected) continue;
            if (std::memcmp(c.input.data() + 4, greeting.c_str(), greeting.size() + 1) != 0) {
                *reason = "bad or missing greeting";
                return false;
            }
            c.greeted = true;
            // Only the greeting is removed. The same block may already contain the first frames,
            // which are taken right below.
            c.input.erase(c.input.begin(), c.input.begin() + long(expected));
        }
        if (!TakeFrames(c, reason)) return false;
    }
}

// Takes all whole frames out of the input, joins their pieces into messages and has each finished
// message answered. What is left is the beginning of a frame still under way. False ends the
// connection.
bool CGameServer::TakeFrames(Connection& c, std::string* reason) {
    // Frames are passed over by moving this offset, and the input is cut once at the end, not
    // after each frame.
    size_t at = 0;
    bool took = false;
    for (;;) {
        const FrameView frame =
            ReadFrame(c.input.data() + at, c.input.size() - at, kGameChannelMaxChunk);
        if (frame.status == FrameStatus::NeedMore) break;
        if (frame.status == FrameStatus::Bad || frame.status == FrameStatus::Broken) {
            *reason = "bad frame (length, CRC or header)";
            return false;
        }
        at += frame.size;
        took = true;
        // Such frames are consumed but bring no request, and they leave a half-collected message
        // as it is.
        if (frame.status == FrameStatus::Skip || frame.header.type != SEG_DATA) continue;
        const SegmentHeader& h = frame.header;
        // Pieces must follow each other without a gap. After piece 1 of message 7, piece 3 does
        // not match the expected 2, so message 7 is thrown away. If the unexpected piece is itself
        // number 1, it starts a new message below.
        if (c.serial != 0 && (h.messageSerial != c.serial || h.chunkIndex != c.lastIndex + 1)) {
            c.serial = 0;  // a piece went missing: that message is lost
            c.chunkList.clear();
        }
        if (c.serial == 0) {
            // The rest of a lost message is passed over until some message begins with piece 1.
            if (h.chunkIndex != 1) continue;
            c.serial = h.messageSerial;
        }
        c.lastIndex = h.chunkIndex;
        // The 4-byte lengths count too: with 4000 bytes collected a piece of 92 still fits, as
        // 4000 + 4 + 92 is 4096, and one of 93 ends the connection. This limits what one client
        // can make the server keep.
        if (c.chunkList.size() + 4 + size_t(frame.pieceLength) > kMaxMessageBytes) {
            *reason = "message too long";
            return false;
        }
        uint8_t length[4];
        WriteLe32(length, frame.pieceLength);
        c.chunkList.insert(c.chunkList.end(), length, length + 4);
        c.chunkList.insert(c.chunkList.end(), frame.piece, frame.piece + frame.pieceLength);
        if (h.lastChunk) {
            // The message is handled here on the connection's thread, so the requests of one
            // client are worked off one after another.
            OnMessage(c, c.serial, h.replyWanted, c.chunkList);
            c.serial = 0;
            c.chunkList.clear();
            // Replies go out as they are made, so that a client sending a stream of requests
            // gets its answers meanwhile.
            if (!WriteOutput(c, reason)) return false;
        }
    }
    // Frames already handled leave the buffer; an incomplete one moves to the front and is
    // completed by the next read.
    c.input.erase(c.input.begin(), c.input.begin() + long(at));
    // The time-out of a frame runs from the byte that began it.
    if (c.input.empty()) {
        c.inFrame = false;
    } else if (took || !c.inFrame) {
        // The start is renewed only when a frame was finished before the remaining bytes or when
        // none was under way. A client that sends one frame byte by byte therefore gets no extra
        // time.
        c.inFrame = true;
        c.frameBegan = SteadyClock::now();
    }
    return true;
}

// The life of a connection on its own thread: wait for input, room to send or a wake, until a
// time-out, an error or a close, then leave the tables and close the socket.
void CGameServer::Serve(const std::shared_ptr<Connection>& connection) {
    Connection& c = *connection;
    std::string reason;
    for (;;) {
        // The nearest time-out: the greeting's, then the frame's or the silence's.
        int left = c.greeted ? int(m_options.idleMs) - MsSince(c.lastByte)
                             : int(m_options.greetingMs) - MsSince(c.opened);
        // An unfinished frame has a time-out of its own besides the idle one; whichever ends first
        // decides how long to wait.
        if (c.greeted && c.inFrame)
            left = std::min(left, int(m_options.frameMs) - MsSince(c.frameBegan));
        if (left <= 0) {
            reason = !c.greeted ? "bad or missing greeting"
                     : c.inFrame
                         ? "frame not finished in " + std::to_string(m_options.frameMs) + " ms"
                         : "silent for " + std::to_string(m_options.idleMs) + " ms";
            break;
        }
        bool pending;
        {
            std::lock_guard<std::mutex> hold(c.outLock);
            // A connection told to close ends here without sending what is still queued.
            if (c.closing) {
                reason = c.closeReason;
                break;
            }
            pending = !c.out.empty();
        }
        // POLLOUT is asked for only when something waits. A socket with room is writable nearly
        // all the time, and the loop would spin otherwise.
        pollfd p[2] = {{c.fd, short(POLLIN | (pending ? POLLOUT : 0)), 0}, {c.wake, POLLIN, 0}};
        const int r = ::poll(p, 2, left);
        // An interrupted wait is no error; revents are still 0 then and the next round works out
        // the time left anew.
        if (r < 0 && errno != EINTR) {
            reason = std::string("poll failed: ") + std::strerror(errno);
            break;
        }
        if (p[1].revents & POLLIN) {
            // Reading sets the counter back to 0. If it stayed above 0, each following poll would
            // return at once.
            uint64_t count;
            (void)!::read(c.wake, &count, sizeof count);
        }
        // A hang-up or error goes to ReadInput as well: it takes the bytes that still came and
        // then learns from recv how the connection ended.
        if ((p[0].revents & (POLLIN | POLLHUP | POLLERR)) && !ReadInput(c, &reason)) break;
        if (!WriteOutput(c, &reason)) break;
    }
    // First the connection gives up its user and seat, so that later notifications no longer find
    // it by user.
    OnConnectionGone(c);
    {
        std::lock_guard<std::mutex> hold(c.outLock);
        // A thread that had already looked up this connection is refused by Enqueue from here on,
        // whatever ended the loop.
        c.closing = true;
        c.out.clear();
        c.outBytes = 0;
    }
    // Logged before the socket closes, so that a client that sees the close finds the line.
    Log("connection " + std::to_string(c.id) + ": " + reason);
    ::shutdown(c.fd, SHUT_RDWR);
    ::close(c.fd);
    ::close(c.wake);
    // Must stay last, as ReapFinished joins the thread and drops the connection once it sees this.
    c.finished = true;
}

// Carries one message from decoding to reply: it is decoded, recorded, checked for length, given
// its tables, answered and logged. A message that does not decode is dropped, and the connection
// goes on.
void CGameServer::OnMessage(Connection& c, int32_t serial, int32_t replyWanted,
                            std::vector<uint8_t>& chunkList) {
    RequestRecord record;
    ReceivedRequest request;
    if (!DecodeRequest(chunkList, m_hasKey ? m_key : nullptr, &record, &request.cipherFlags)) {
        Log("connection " + std::to_string(c.id) + ": message " + std::to_string(serial) +
            " does not decode, dropped");
        return;
    }
    request.connection = c.id;
    request.code = record.head.requestId;
    request.replyWanted = replyWanted;
    request.serial = serial;
    // A body longer than the client ever sends for its code is not kept.
    const CatalogueEntry* entry = FindCatalogueEntry(request.code);
    // The limit comes from the catalogue's entry for the code, or is the general one for codes it
    // does not list.
    const size_t limit = entry ? size_t(CatalogueBodyLimit(*entry)) : kMaxUnknownBody;
    const size_t length = size_t(std::max(record.dataLength, 0));
    // A body above the limit stays empty in the record, while length keeps the real size for the
    // log and the check below.
    if (length > 0 && length <= limit) request.body.assign(record.data, record.data + length);
    FreeRequestData(&record);
    {
        std::lock_guard<std::mutex> hold(m_stateLock);
        // Written under m_stateLock because other threads read it when they send this client a
        // notification.
        c.cipherFlags = request.cipherFlags;
    }

    // Recorded before it is answered, so that a client that has its reply finds it here.
    if (m_options.keepHistory) {
        {
            std::lock_guard<std::mutex> hold(m_requestLock);
            m_requests.push_back(request);
        }
        m_requestArrived.notify_all();
    }

    std::string line = "connection " + std::to_string(c.id) + ": request " +
                       std::to_string(request.code) + " length " + std::to_string(length) +
                       (replyWanted == 1 ? " waits" : "") +
                       (request.cipherFlags ? " sealed" : " clear");
    Reply reply;
    std::string note;
    // Logged before anything the request made can reach a client.
    const auto logLine = [&](bool answer) {
        if (answer)
            line += " -> " + std::to_string(reply.result) + " length " +
                    std::to_string(reply.body.size());
        if (!note.empty()) line += " (" + note + ")";
        Log(line);
    };
    if (length > limit) {
        note = "body too long, at most " + std::to_string(limit) + " bytes taken";
        reply.result = SRV_ERR_BAD_PARAM;
        if (replyWanted != 1) note += ", dropped";
        logLine(replyWanted == 1);
        // Refused before any table is locked or anything is done; a request that does not wait is
        // only logged.
        if (replyWanted == 1) Enqueue(c, SEG_REPLY, serial, reply.result, {}, request.cipherFlags);
        return;
    }
    // The body must reach the end of its fixed part before the words in it are used. Word 0 is the
    // user, 16 the table, 20 the chair, and a nonzero word at 56 means looking on.
    if (request.code == SRV_REQ_ENTER_GAME && request.body.size() >= 108) {
        const std::vector<uint8_t>& b = request.body;
        // Must run before this thread locks its tables, as it locks those of the user's older
        // connections itself. Holding two sets at once would break the order of locking.
        TakeOver(c, Word(b, 0), Word(b, 16), Word(b, 20), Word(b, 56) != 0);
    }
    // The reply and the notifications the request made are queued together, in order, while
    // the tables are held.
    TableLocks tables(*this);
    LockTablesFor(c, request, &tables);
    const bool answer = Respond(c, request, tables, &reply, &note);
    if (answer) {
        // Runs with the request's tables locked, so it must not call a method that locks one of
        // them, such as GetGameLog for the same table.
        if (m_options.beforeReply) m_options.beforeReply(request.code);
        if (!Enqueue(c, SEG_REPLY, serial, reply.result, reply.body, request.cipherFlags))
            note += note.empty() ? "reply not sent" : ", reply not sent";
    }
    logLine(answer);
}

// Collects the tables a request may touch: the seat, the watched table, and the one named by an
// enter or an in-game check. The seat can change between reading it and locking. A handler then
// gets null from Get for the new table and treats the user as not seated.
void CGameServer::LockTablesFor(Connection& c, const ReceivedRequest& request, TableLocks* locks) {
    int32_t seat, watched;
    {
        std::lock_guard<std::mutex> hold(m_stateLock);
        seat = c.table;
        watched = c.watchTable;
    }
    std::vector<std::pair<int32_t, bool>> wanted = {{seat, false}, {watched, false}};
    if (request.code == SRV_REQ_ENTER_GAME && request.body.size() >= 108)
        wanted.push_back({Word(request.body, 16),
                          !m_match || Word(request.body, 16) < m_options.match.firstTable});
    if (request.code == SRV_REQ_IN_GAME_CHECK) wanted.push_back({Word(request.body, 8), false});
    locks->Lock(std::move(wanted));
}

// Decides in this order: a body too short, a scripted answer, the built-in one. The result says
// whether a reply is to be sent, so it is false for a request that does not wait even when its
// work was done.
bool CGameServer::Respond(Connection& c, const ReceivedRequest& request, TableLocks& tables,
                          Reply* reply, std::string* note) {
    const bool waited = request.replyWanted == 1;
    const CatalogueEntry* entry = FindCatalogueEntry(request.code);
    // Handlers read fixed offsets, so a body below the catalogue's size does not reach them, nor
    // the script.
    if (entry && request.body.size() < size_t(entry->bodySize)) {
        *note = "short body, " + std::to_string(entry->bodySize) + " bytes expected";
        if (!waited) {
            *note += ", dropped";
            return false;
        }
        reply->result = SRV_ERR_BAD_PARAM;
        return true;
    }
    {
        // Held until the reply is copied, because scripted points into m_script, which SetReply
        // and others change under this lock.
        std::lock_guard<std::mutex> hold(m_stateLock);
        if (const ScriptedReply* scripted = m_script.Find(request.code)) {
            if (scripted->withhold) {
                *note = "withheld";
                return false;
            }
            *note = "scripted";
            if (!waited) return false;
            reply->result = scripted->result;
            reply->body = scripted->body;
            return true;
        }
    }
    // Called whether or not the client waits, since the request may have effects besides its
    // reply.
    const bool answer = BuiltInReply(c, request, tables, reply);
    return answer && waited;
}

// Starts from success with a zeroed body of the catalogue's size, and the handlers change what
// differs. A code the catalogue does not list gets the unsupported result without a body.
bool CGameServer::BuiltInReply(Connection& c, const ReceivedRequest& request, TableLocks& tables,
                               Reply* reply) {
    const std::vector<uint8_t>& body = request.body;
    const CatalogueEntry* entry = FindCatalogueEntry(request.code);
    if (!entry) {
        reply->result = SRV_ERR_UNSUPPORTED;
        return true;
    }
    reply->result = SRV_ERR_SUCCESS;
    reply->body.assign(size_t(entry->replySize), 0);
    int32_t user, seat, watched;
    {
        std::lock_guard<std::mutex> hold(m_stateLock);
        user = c.userId;
        seat = c.table;
        watched = c.watchTable;
    }
    switch (request.code) {
        case SRV_REQ_CHECK_VERSION:
            reply->body = Words({kSrvVersionMajor, kSrvVersionMinor});
            break;
        case SRV_REQ_ENTER_GAME:
            OnEnter(c, body, tables, reply);
            break;
        case SRV_REQ_LOGIN:
        case SRV_REQ_MATCH_READY:
        case SRV_REQ_MATCH_SIGN_UP:
        case SRV_REQ_MATCH_WITHDRAW:
            // In a match room the match takes these four codes. Elsewhere MatchRequest returns
            // false at once and the table's handling applies.
            if (!MatchRequest(c, request, reply)) TableRequest(c, request, tables, reply);
            break;
        case SRV_REQ_PLAYER_LEFT:
        case SRV_REQ_LEAVE_TABLE:
            // Only the user himself frees his seat; a report naming someone else changes nothing.
            if (Word(body, 0) == user && user != 0) {
                // The table learns that he left before Unseat clears his chair in m_seats. Only
                // tables locked for this request are found here.
                if (CServerTable* t = tables.Get(seat)) t->Leave(user);
                if (CServerTable* t = tables.Get(watched)) t->RemoveWatcher(user);
                {
                    std::lock_guard<std::mutex> hold(m_stateLock);
                    c.watchTable = -1;
                }
                Unseat(c);
            }
            break;
        case SRV_REQ_IN_GAME_CHECK: {
            const int32_t table = Word(body, 8);
            const CServerTable* t = tables.Get(table);
            const bool running = t && const_cast<CServerTable*>(t)->IsPlaying();
            std::lock_guard<std::mutex> hold(m_stateLock);
            // Either a real game at the table or a mark set through SetTablePlaying makes the
            // answer say that a game runs.
            if (running || m_script.PlayingTables().count(table)) reply->result = SRV_ERR_IN_GAME;
            break;
        }
        case SRV_REQ_GAME_STATE_QUERY:
            // The running game as the user may see it; zeros outside a game.
            if (CServerTable* t = tables.Get(seat >= 0 ? seat : watched))
                t->GameStateFor(user, &reply->body);
            break;
        default:
            // Each handler returns false for codes that are not its own. A listed code that none
            // of them takes keeps the success and the zeroed body from above.
            if (!SafeBoxRequest(c, request, tables, reply) &&
                !WelfareRequest(c, request, tables, reply))
                TableRequest(c, request, tables, reply);
            break;
    }
    return true;
}

// Checks that word 0 of the body names the user who entered on this connection. On false the reply
// is already filled with the error, so the caller just reports the request as handled.
bool CGameServer::OwnUserAsks(Connection& c, const ReceivedRequest& request, int32_t* user,
                              int32_t* table, Reply* reply) {
    {
        std::lock_guard<std::mutex> hold(m_stateLock);
        *user = c.userId;
        *table = c.table;
    }
    if (*user != 0 && Word(request.body, 0) == *user) return true;
    reply->result = SRV_ERR_BAD_PARAM;
    reply->body.clear();
    return false;
}

// Query, challenge, withdrawal and deposit for the user's safe box. True means the code was one of
// these four, whatever the result.
bool CGameServer::SafeBoxRequest(Connection& c, const ReceivedRequest& request, TableLocks& tables,
                                 Reply* reply) {
    const int32_t code = request.code;
    if (code != 200040 && code != 200041 && code != 200042 && code != 200043) return false;
    // Only the user who entered on this connection reaches his own safe box.
    int32_t user, seatTable;
    if (!OwnUserAsks(c, request, &user, &seatTable, reply)) return true;
    SafeBoxReply answer;
    // One lock for the safe boxes, the welfare and the sign-ins. It is let go before the seat and
    // the table's users are told.
    std::unique_lock<std::mutex> services(m_servicesLock);
    if (code == 200040)
        m_safeBoxes.Query(user, &answer);
    else if (code == 200043)
        m_safeBoxes.Challenge(user, &answer);
    else if (code == 200041)
        m_safeBoxes.Withdraw(user, request.body, &answer);
    else
        m_safeBoxes.Deposit(user, request.body, &answer);
    services.unlock();
    reply->result = answer.result;
    reply->body = std::move(answer.body);
    if ((code == 200041 || code == 200042) && answer.result == SRV_ERR_SUCCESS) {
        // The game's silver after the transfer is counted from the silver the client reported.
        const int64_t amount = Word(request.body, 20), before = Word(request.body, 80);
        const int64_t after = code == 200041 ? before + amount : before - amount;
        // Kind 1 is a withdrawal and 2 a deposit; WelfareRequest sends 3 for the subsidy. Only the
        // told amount is held to the range of 32 bits.
        TellSilverMoved(c, user, Word(request.body, 16), code == 200041 ? 1 : 2, int32_t(amount),
                        int32_t(std::clamp<int64_t>(after, INT32_MIN, INT32_MAX)));
        // The seat stakes what is left in the game.
        if (CServerTable* t = tables.Get(seatTable)) t->MoveSilver(user, int32_t(after - before));
    }
    return true;
}

// Tells everyone seated at the connection's table, and the user himself in any case, that his
// silver changed. The messages wait in the batch until the tables are let go.
void CGameServer::TellSilverMoved(Connection& c, int32_t user, int32_t chair, int32_t kind,
                                  int32_t amount, int32_t after) {
    // 211600: user, chair, kind, amount, the game's silver after it, and the base silver (0:
    // none said).
    std::vector<uint8_t> moved(24, 0);
    plat::SetLeI32(moved.data(), user);
    plat::SetLeI32(moved.data() + 4, chair);
    plat::SetLeI32(moved.data() + 8, kind);
    plat::SetLeI32(moved.data() + 12, amount);
    plat::SetLeI32(moved.data() + 16, after);
    std::vector<int32_t> hearers;
    {
        std::lock_guard<std::mutex> hold(m_stateLock);
        // The seat list is copied out under the lock; user 0 marks an empty chair.
        if (auto table = m_seats.find(c.table); c.table >= 0 && table != m_seats.end())
            for (int32_t seated : table->second)
                if (seated != 0) hearers.push_back(seated);
    }
    // A user without a seat, or one whose chair is not listed, hears it too, and a seated one does
    // not hear it twice.
    if (std::find(hearers.begin(), hearers.end(), user) == hearers.end()) hearers.push_back(user);
    for (int32_t hearer : hearers) Queue(hearer, 211600, moved);
}

// The subsidy's settings and its claims. True means the code was one of these three, whatever the
// result.
bool CGameServer::WelfareRequest(Connection& c, const ReceivedRequest& request, TableLocks& tables,
                                 Reply* reply) {
    const int32_t code = request.code;
    if (code != 214010 && code != 214000 && code != 214001) return false;
    // Only the user who entered on this connection asks. The act id is at 20 of the
    // configuration request, at 52 of a claim.
    int32_t user, seatTable;
    if (!OwnUserAsks(c, request, &user, &seatTable, reply)) return true;
    WelfareReply answer;
    if (code == 214010) {
        std::lock_guard<std::mutex> services(m_servicesLock);
        m_welfare.Config(Word(request.body, 20), &answer);
        reply->result = answer.result;
        reply->body = std::move(answer.body);
        return true;
    }
    // A claim: the seated user's silver in the game and his safe box together must be below the
    // line; the subsidy goes into the game's silver, which his next game stakes.
    CServerTable* t = tables.Get(seatTable);
    int32_t silver = 0;
    // A claim needs a seat at a locked table that knows the user's silver; a spectator or a user
    // without a table is refused.
    if (!t || !t->SilverOf(user, &silver)) {
        reply->result = SRV_ERR_BAD_PARAM;
        reply->body.clear();
        return true;
    }
    {
        std::lock_guard<std::mutex> services(m_servicesLock);
        // Both sums are added in 64 bits. Balance and claim are read and settled under one hold of
        // the lock, so a transfer cannot slip in between them.
        const int64_t owned = int64_t(silver) + m_safeBoxes.GetBalance(user);
        m_welfare.Claim(user, Word(request.body, 52), owned, &answer);
    }
    reply->result = answer.result;
    reply->body = std::move(answer.body);
    if (answer.result != SRV_ERR_SUCCESS) return true;
    int32_t after = silver;
    // The seat gets the subsidy, and after takes the silver it then has, for the log and the
    // notification.
    t->MoveSilver(user, answer.amount, &after);
    Log("welfare user " + std::to_string(user) + " amount " + std::to_string(answer.amount) +
        " today " + std::to_string(answer.givenToday) + "/" +
        std::to_string(m_welfare.Settings().dailyLimit) + " silver " + std::to_string(after));
    TellSilverMoved(c, user, t->ChairOf(user), 3, answer.amount, after);
    return true;
}

// Takes the connection off its chair in m_seats and forgets its seat. The table itself is not
// told; callers have it call Leave first.
void CGameServer::Unseat(Connection& c) {
    std::lock_guard<std::mutex> hold(m_stateLock);
    if (c.table < 0) return;
    std::vector<int32_t>& chairs = m_seats[c.table];
    // The chair is emptied only if this user still holds it, so someone who has taken it since is
    // not removed.
    if (c.chair >= 0 && size_t(c.chair) < chairs.size() && chairs[size_t(c.chair)] == c.userId)
        chairs[size_t(c.chair)] = 0;
    c.table = -1;
    c.chair = -1;
}

// ---- Tables ----

std::shared_ptr<CGameServer::TableSlot> CGameServer::FindSlot(int32_t table, bool create) {
    // Held over both look-up and creation, so two threads asking for the same new table get the
    // same slot. The slot comes back unlocked and may be forgotten before the caller locks it,
    // which is why callers test gone.
    std::lock_guard<std::mutex> hold(m_tablesLock);
    auto it = m_tables.find(table);
    if (it != m_tables.end()) return it->second;
    // Without the create flag, or outside the room, a missing table stays missing and the caller
    // gets null.
    if (!create || table < 0 || table >= m_options.tables) return nullptr;
    auto slot = std::make_shared<TableSlot>();
    slot->number = table;
    // A copy for this table, so the changes below do not reach the other tables.
    ServerTableOptions options = m_options.table;
    // A match's table plays one game a round.
    if (m_match && table >= m_options.match.firstTable) options.gamesToPlay = 1;
    if (!options.log)
        options.log = [this, table](const std::string& line) {
            Log("table " + std::to_string(table) + ": " + line);
        };
    slot->table = std::make_unique<CServerTable>(
        table, options, [this](int32_t user, int32_t code, const std::vector<uint8_t>& body) {
            // The table calls this on the thread that is working on it, so the message lands in
            // that thread's batch and goes out before the table's lock is let go.
            Queue(user, code, body);
        });
    m_tables[table] = slot;
    return slot;
}

// The slot's lock must be held. Bot tables, tables of the current round, running games and tables
// with people or watchers stay.
void CGameServer::ForgetIfEmpty(TableSlot& slot) {
    CServerTable& t = *slot.table;
    if (slot.bots || slot.match || slot.gone || t.IsPlaying() || t.HasPeople() || t.HasWatchers())
        return;
    // Set before the slot leaves the map: a thread that already has the pointer and waits for the
    // lock then sees it and looks the table up again.
    slot.gone = true;
    {
        std::lock_guard<std::mutex> hold(m_tablesLock);
        auto it = m_tables.find(slot.number);
        // Erased only if the map still points to this very slot, not to a newer one of the same
        // number.
        if (it != m_tables.end() && it->second.get() == &slot) m_tables.erase(it);
    }
    std::lock_guard<std::mutex> hold(m_stateLock);
    // Chairs still written down for the table go with it, so a new table of this number starts
    // with free chairs.
    m_seats.erase(slot.number);
}

// Takes no lock, so it may be called under any of them. Nothing is sent until this thread calls
// Deliver.
void CGameServer::Queue(int32_t userId, int32_t code, std::vector<uint8_t> body) {
    t_batch.push_back({userId, code, std::move(body)});
}

// Sends the thread's batch in order. It takes m_stateLock and the connections' outLock, so the
// caller must not hold m_stateLock.
void CGameServer::Deliver() {
    if (t_batch.empty()) return;
    std::vector<Outgoing> out;
    out.swap(t_batch);
    // The connections are looked up together, then each message is queued on its own.
    std::vector<std::pair<std::shared_ptr<Connection>, int32_t>> targets(out.size());
    {
        std::lock_guard<std::mutex> hold(m_stateLock);
        for (size_t i = 0; i < out.size(); ++i) {
            // What is meant for user 0 or for someone not connected is dropped without a message.
            auto it = out[i].userId != 0 ? m_users.find(out[i].userId) : m_users.end();
            if (it != m_users.end()) targets[i] = {it->second, it->second->cipherFlags};
        }
    }
    for (size_t i = 0; i < out.size(); ++i)
        if (targets[i].first)
            Enqueue(*targets[i].first, SEG_DATA, 0, out[i].code, out[i].body, targets[i].second);
}

// Advances the tables whose number modulo the number of workers is this worker's: with 3 workers,
// number 0 takes tables 0, 3, 6 and so on. No table is ticked by two workers.
void CGameServer::TickLoop(int worker, int workers) {
    std::vector<std::shared_ptr<TableSlot>> mine;
    while (!m_stop.load()) {
        // At least 1 ms, so a setting of 0 does not make the loop spin. The work comes on top, so
        // the true period is longer than tickMs.
        std::this_thread::sleep_for(std::chrono::milliseconds(std::max(m_options.tickMs, 1u)));
        mine.clear();
        {
            // The list is copied under m_tablesLock and the tables are locked after it is free, as
            // ForgetIfEmpty needs that lock while holding a table's.
            std::lock_guard<std::mutex> hold(m_tablesLock);
            for (const auto& [number, slot] : m_tables)
                if (number % workers == worker) mine.push_back(slot);
        }
        for (const auto& slot : mine) {
            std::lock_guard<std::mutex> hold(slot->lock);
            if (slot->gone) continue;  // forgotten meanwhile
            slot->table->Tick();
            // Before the table's lock ends, as in TableLocks, so that ticks and requests keep one
            // order of notifications.
            Deliver();
            ForgetIfEmpty(*slot);
        }
        // On one worker only, so RunMatch does not run twice at the same time, and with no table
        // lock held, as it takes its own.
        if (worker == 0 && m_match) RunMatch();
    }
}

// ---- The match room ----

bool CGameServer::MatchRequest(Connection& c, const ReceivedRequest& request, Reply* reply) {
    // Tells BuiltInReply to let TableRequest handle the code.
    if (!m_match) return false;
    const int32_t user = Word(request.body, 0);
    const uint32_t now = plat::GetTickCount();
    if (request.code == SRV_REQ_LOGIN) {
        if (user == 0) {
            reply->result = SRV_ERR_BAD_PARAM;
            return true;
        }
        // The connection is bound to the user before the login, so that what the match queues for
        // him finds this connection.
        SpeakFor(c, user);
        std::lock_guard<std::mutex> hold(m_matchLock);
        reply->result = m_match->Login(user, &reply->body, now);
        return true;
    }
    // A request for another user, or before the login, is passed over: it keeps the success reply
    // already prepared, and the match is not asked.
    int32_t own;
    {
        std::lock_guard<std::mutex> hold(m_stateLock);
        own = c.userId;
    }
    // Only the user who logged in on this connection signs up, withdraws or is ready.
    if (own == 0 || user != own) return true;
    std::lock_guard<std::mutex> hold(m_matchLock);
    if (request.code == SRV_REQ_MATCH_SIGN_UP)
        m_match->SignUp(user, now);
    else if (request.code == SRV_REQ_MATCH_WITHDRAW)
        m_match->Withdraw(user, now);
    else
        m_match->Ready(user);
    return true;
}

// Writes a seat the match has given into the chair list, and into the user's connection if he has
// one. An absent user keeps his chair in the list all the same.
void CGameServer::BindSeat(int32_t user, int32_t table, int32_t chair) {
    std::lock_guard<std::mutex> hold(m_stateLock);
    std::vector<int32_t>& chairs = m_seats[table];
    chairs.resize(size_t(m_options.chairs), 0);
    if (chair >= 0 && size_t(chair) < chairs.size()) chairs[size_t(chair)] = user;
    auto it = m_users.find(user);
    if (it == m_users.end()) return;
    it->second->table = table;
    it->second->chair = chair;
}

// Fills one table for a round. The notifications this causes go out when the tables object lets go
// at the end.
void CGameServer::SeatMatchTable(const CServerMatch::Seating& seating) {
    TableLocks tables(*this);
    // The create flag is set here because clients entering cannot make a match table.
    tables.Lock({{seating.table, true}});
    TableSlot* slot = tables.SlotOf(seating.table);
    if (!slot) return;
    // Keeps the slot from being forgotten until ReleaseMatchTable clears the mark, even when
    // nobody is left at the table.
    slot->match = true;
    CServerTable& t = *slot->table;
    // The bots first, so that a person sitting down finds his neighbours and no stranger.
    const bool botsOnly =
        std::find(seating.bot.begin(), seating.bot.end(), false) == seating.bot.end();
    t.SetThinkMs(botsOnly && m_options.match.botTableThinkMs > 0 ? m_options.match.botTableThinkMs
                                                                 : m_options.table.thinkMs);
    for (size_t c = 0; c < seating.chairs.size(); ++c)
        if (seating.bot[c]) t.SitBot(seating.chairs[c], int32_t(c));
    for (size_t c = 0; c < seating.chairs.size(); ++c) {
        if (seating.bot[c]) continue;
        // The seat is bound before he sits down, so a request that follows his seating already
        // finds it.
        BindSeat(seating.chairs[c].userId, seating.table, int32_t(c));
        t.Sit(seating.chairs[c], int32_t(c));
    }
}

// Ends a table's part in a round: connections lose the seat, the people leave, and the chair list
// goes. With the mark cleared, letting go of the table forgets it if it is empty.
void CGameServer::ReleaseMatchTable(int32_t table) {
    TableLocks tables(*this);
    tables.Lock({{table, false}});
    TableSlot* slot = tables.SlotOf(table);
    if (!slot) return;
    slot->match = false;
    std::vector<int32_t> people;
    {
        std::lock_guard<std::mutex> hold(m_stateLock);
        // Copied, because the list is needed after the lock is let go and is erased at the end.
        if (auto it = m_seats.find(table); it != m_seats.end()) people = it->second;
        for (const auto& c : m_connections)
            if (c->table == table) c->table = c->chair = -1;
    }
    for (int32_t user : people)
        if (user != 0) slot->table->Leave(user);
    {
        std::lock_guard<std::mutex> hold(m_stateLock);
        m_seats.erase(table);
    }
}

// One step of the match, in this order: ask for the work, free old tables, seat new ones, start or
// play for the ready users, then report finished games. m_matchLock is held only for the calls
// into the match, not while tables are locked here.
void CGameServer::RunMatch() {
    const uint32_t now = plat::GetTickCount();
    CServerMatch::Work work;
    std::vector<int32_t> playing;
    {
        std::lock_guard<std::mutex> hold(m_matchLock);
        work = m_match->Tick(now);
    }
    // What the match told (a new round's table states among it) goes out once the round's
    // seats are taken, so that a person's first request at his table finds his seat.
    // (Locking a table delivers what waits, so they are held aside meanwhile.)
    std::vector<Outgoing> told;
    told.swap(t_batch);
    // Freed before seating, as a new round may use the same table numbers.
    for (int32_t table : work.release) ReleaseMatchTable(table);
    for (const CServerMatch::Seating& seating : work.seat) SeatMatchTable(seating);
    // The match's messages are put back behind what is left in the batch and sent right after.
    t_batch.insert(t_batch.end(), std::make_move_iterator(told.begin()),
                   std::make_move_iterator(told.end()));
    Deliver();
    // A user who is connected is reported ready himself; for an absent one the table plays, so the
    // others need not wait for him.
    for (const auto& [table, user] : work.ready) {
        bool connected;
        {
            std::lock_guard<std::mutex> hold(m_stateLock);
            connected = m_users.count(user) != 0;
        }
        TableLocks tables(*this);
        tables.Lock({{table, false}});
        if (CServerTable* t = tables.Get(table)) {
            if (connected)
                t->OnReady(user);
            else
                t->PlayFor(user);
        }
    }
    {
        std::lock_guard<std::mutex> hold(m_matchLock);
        playing = m_match->TablesPlaying();
    }
    for (int32_t table : playing) {
        std::vector<int32_t> users, scores;
        {
            TableLocks tables(*this);
            tables.Lock({{table, false}});
            const CServerTable* t = tables.Get(table);
            // A game still running has no result yet; the table is looked at again in the next
            // step.
            if (!t || t->GamesFinished() == 0) continue;
            users = t->LastResultUsers();
            for (int32_t c = 0; c < 3; ++c) scores.push_back(t->LastResult().scoreDelta[c]);
        }
        {
            std::lock_guard<std::mutex> hold(m_matchLock);
            // Called after the table is let go. What the match queues here needs the Deliver
            // below, since no TableLocks object ends after it.
            m_match->TableFinished(table, users, scores, now);
        }
        Deliver();
    }
}

// Empty without a match room.
std::map<int32_t, int32_t> CGameServer::GetMatchPlaces() {
    if (!m_match) return {};
    std::lock_guard<std::mutex> hold(m_matchLock);
    return m_match->Places();
}

int32_t CGameServer::GetMatchSilver(int32_t userId) {
    if (!m_match) return 0;
    std::lock_guard<std::mutex> hold(m_matchLock);
    return m_match->SilverOf(userId);
}

// Called before a user enters: any other connection he still has loses his name, its seats and
// then its socket. A seat is kept if he enters at exactly that table and chair to play, so OnEnter
// can bring him back into a running game.
void CGameServer::TakeOver(Connection& c, int32_t user, int32_t table, int32_t chair, bool lookOn) {
    if (user == 0) return;
    std::vector<std::shared_ptr<Connection>> others;
    {
        // The connections are collected first and handled after the lock is free, because locking
        // tables and delivering take m_stateLock again.
        std::lock_guard<std::mutex> hold(m_stateLock);
        for (const auto& o : m_connections)
            if (o.get() != &c && !o->finished && o->userId == user) others.push_back(o);
    }
    for (const auto& o : others) {
        int32_t seat, seatChair, watched;
        {
            std::lock_guard<std::mutex> hold(m_stateLock);
            seat = o->table;
            seatChair = o->chair;
            watched = o->watchTable;
            // From now on its close touches nothing, and nothing more is sent to it.
            o->userId = 0;
            // With user 0 and no tables, the old thread's OnConnectionGone finds nothing to undo
            // and cannot harm the new connection's seat.
            o->table = o->chair = o->watchTable = -1;
            auto it = m_users.find(user);
            if (it != m_users.end() && it->second == o) m_users.erase(it);
        }
        // Someone at table 2, chair 1 who enters there again keeps the seat. If he asks for chair
        // 0, or only to look on, he leaves the old seat first.
        const bool sameSeat = !lookOn && seat == table && seatChair == chair;
        if (!sameSeat && (seat >= 0 || watched >= 0)) {
            TableLocks tables(*this);
            tables.Lock({{seat, false}, {watched, false}});
            if (CServerTable* t = tables.Get(seat)) t->Leave(user);
            if (CServerTable* t = tables.Get(watched)) t->RemoveWatcher(user);
            // Declared after the tables object and so released before it, which matters because
            // letting go of the tables takes m_stateLock in Deliver.
            std::lock_guard<std::mutex> hold(m_stateLock);
            auto it = m_seats.find(seat);
            // A chair of -1 becomes a huge number in the cast and fails the test, so it is not
            // used as an index.
            if (it != m_seats.end() && size_t(seatChair) < it->second.size() &&
                it->second[size_t(seatChair)] == user)
                it->second[size_t(seatChair)] = 0;
        }
        Log("connection " + std::to_string(o->id) + ": user " + std::to_string(user) +
            " entered again on connection " + std::to_string(c.id) +
            (sameSeat ? ", the seat goes with him" : ""));
        Close(*o, "replaced by connection " + std::to_string(c.id));
    }
}

// Seats a user or lets him look on, and queues what a client is told on entering. The table must
// already be locked by LockTablesFor. The reply is the running game's state when there is one,
// else the room's settings.
void CGameServer::OnEnter(Connection& c, const std::vector<uint8_t>& body, TableLocks& tables,
                          Reply* reply) {
    const int32_t user = Word(body, 0), table = Word(body, 16), chair = Word(body, 20);
    const bool lookOn = Word(body, 56) != 0;
    // The enter body carries the user's own brief at byte 108 when it is long enough.
    constexpr size_t kBriefOffset = 108;
    PlayerBrief brief{};
    if (body.size() > kBriefOffset)
        plat::ReadRecord(brief, body.data() + kBriefOffset, body.size() - kBriefOffset);
    // The id in word 0 counts, whatever the brief contains.
    brief.userId = user;
    CServerTable* found = tables.Get(table);
    // Outside the room, or one of the match's tables, which the match alone seats.
    if (!found || (m_match && table >= m_options.match.firstTable)) {
        reply->result = SRV_ERR_ENTER_FAILED;
        reply->body.clear();
        return;
    }
    CServerTable& t = *found;
    std::vector<uint8_t> state;
    bool returned = false;
    {
        // Held from the test of the chair until it is taken, so two users cannot both find it
        // free. The table's methods run under it, so none of them may reach for m_stateLock;
        // queuing a notification does not.
        std::lock_guard<std::mutex> hold(m_stateLock);
        if (!lookOn) {
            std::vector<int32_t>& chairs = m_seats[table];
            chairs.resize(size_t(m_options.chairs), 0);
            const bool valid = chair >= 0 && chair < m_options.chairs;
            // A chair held by someone the table no longer seats (he left a finished game) is free.
            if (valid && chairs[size_t(chair)] != 0 && chairs[size_t(chair)] != user &&
                !t.HasPerson(chairs[size_t(chair)]))
                chairs[size_t(chair)] = 0;
            // A chair outside the room or held by another user is refused; the user's own chair
            // passes.
            if (!valid || (chairs[size_t(chair)] != 0 && chairs[size_t(chair)] != user)) {
                reply->result = SRV_ERR_ENTER_FAILED;
                reply->body.clear();
                return;
            }
            // Back to his chair in a running game: after a drop, or from a new connection
            // while the old one was still open.
            const bool back = t.ChairOf(user) == chair && t.Rejoin(user, &state, &returned);
            // New players get chairs 0 to 2 only, even when the room is set to more chairs.
            if (!back && chair >= 3) {
                reply->result = SRV_ERR_ENTER_FAILED;
                reply->body.clear();
                return;
            }
            // One seat per connection: a new seat gives up the old one.
            if (c.table >= 0 && (c.table != table || c.chair != chair)) {
                std::vector<int32_t>& old = m_seats[c.table];
                if (size_t(c.chair) < old.size() && old[size_t(c.chair)] == c.userId)
                    old[size_t(c.chair)] = 0;
                // The old table is among those locked for this request, and c.userId still names
                // the user who sat there, as SpeakFor runs later.
                if (CServerTable* before = tables.Get(c.table)) before->Leave(c.userId);
            }
            if (!back && !t.Sit(brief, chair)) {
                reply->result = SRV_ERR_ENTER_FAILED;
                reply->body.clear();
                return;
            }
            chairs[size_t(chair)] = user;
            c.table = table;
            c.chair = chair;
        } else {
            c.watchTable = table;
        }
    }
    // After the block, since it takes m_stateLock itself, and after the old seat is given up,
    // since it overwrites c.userId.
    SpeakFor(c, user);
    if (lookOn) t.AddWatcher(user, chair, &state);
    if (!state.empty()) {
        reply->result = SRV_ERR_ENTER_OK_2;
        reply->body = std::move(state);
        if (returned) t.SendReturned(user);
    } else {
        reply->result = SRV_ERR_ENTER_OK_1;
        // The rest of the settings stay 0 in the body that BuiltInReply sized from the catalogue.
        plat::SetLeI32(reply->body.data() + kSrvRoomSettingsIdleOffset, kSrvIdleTimeoutSeconds);
    }
    // What a client is told on entering: the notice versions, last week's rank, the notice.
    Queue(user, 400009, Words({kSrvNoticeVersion, kSrvNoticeVersion}));
    std::vector<uint8_t> rank(kSrvLastWeekRankSize, 0);
    plat::SetLeI32(rank.data(), user);
    // Words 36-44: the sign-in board's days, claimed flag and the level it was claimed at.
    bool claimed;
    {
        std::lock_guard<std::mutex> hold(m_servicesLock);
        claimed = m_signedIn.count(user) != 0;
    }
    // One day more once he has signed in, the same count that the sign-in's own answer gives.
    plat::SetLeI32(rank.data() + 36, kSrvSignInDays + (claimed ? 1 : 0));
    plat::SetLeI32(rank.data() + 40, claimed ? 1 : 0);
    Queue(user, 401000, std::move(rank));
    std::vector<uint8_t> qr(4, 0);
    plat::SetLeI32(qr.data(), 1);
    qr.insert(qr.end(), kSrvQrCodeText, kSrvQrCodeText + sizeof kSrvQrCodeText);
    Queue(user, 211920, std::move(qr));
    const std::string notice = "Welcome to the practice server.";
    std::vector<uint8_t> text(notice.begin(), notice.end());
    // The client's text needs its closing zero, which the string's range above does not include.
    text.push_back(0);
    Queue(user, 225805, std::move(text));
    std::lock_guard<std::mutex> hold(m_stateLock);
    // Scripted pushes come after the fixed ones. Queue takes no lock, so it may be called while
    // m_stateLock guards the script.
    for (const ScriptedPush& push : m_script.Pushes())
        if (push.userId == user) Queue(user, push.code, push.body);
}

// Makes the connection the one that gets the user's notifications. If he had another, the entry
// now points here.
void CGameServer::SpeakFor(Connection& c, int32_t user) {
    std::lock_guard<std::mutex> hold(m_stateLock);
    // A connection speaks for one user: one that entered as another no longer does.
    auto before = m_users.find(c.userId);
    if (c.userId != user && before != m_users.end() && before->second.get() == &c)
        m_users.erase(before);
    c.userId = user;
    // The weak pointer gives a shared one for the map, so the connection lives at least as long as
    // its entry.
    m_users[user] = c.self.lock();
}

// Run by the connection's thread at its end. What becomes of the seat depends on the table: a
// match plays on for him, a running game keeps his chair for a return, and otherwise he leaves.
void CGameServer::OnConnectionGone(Connection& c) {
    int32_t table, user, watched;
    {
        std::lock_guard<std::mutex> hold(m_stateLock);
        table = c.table;
        user = c.userId;
        watched = c.watchTable;
        auto it = m_users.find(user);
        // Removed only if the entry is still this connection, so a newer one of the same user
        // keeps getting his notifications.
        if (it != m_users.end() && it->second.get() == &c) m_users.erase(it);
    }
    TableLocks tables(*this);
    tables.Lock({{table, false}, {watched, false}});
    if (CServerTable* t = tables.Get(watched)) t->RemoveWatcher(user);
    bool matchTable = false;
    if (m_match && table >= 0) {
        std::lock_guard<std::mutex> hold(m_matchLock);
        matchTable = m_match->IsMatchTable(table);
    }
    if (CServerTable* t = tables.Get(table); t && matchTable && t->HasPerson(user)) {
        // A match's round goes on without him: his chair is played for to the game's end.
        t->PlayFor(user);
        std::lock_guard<std::mutex> hold(m_stateLock);
        // Only the connection forgets the seat. The chair list keeps him until the round's table
        // is released.
        c.table = -1;
        c.chair = -1;
    } else if (CServerTable* t = tables.Get(table)) {
        if (t->IsPlaying() && t->HasPerson(user)) {
            // The seat is kept for his return; the game goes on with his chair played for.
            t->Drop(user);
            // His chair in m_seats is left as it is, so others are refused it and OnEnter can let
            // him return to it.
            std::lock_guard<std::mutex> hold(m_stateLock);
            c.table = -1;
            c.chair = -1;
        } else {
            t->Leave(user);
            Unseat(c);
        }
    }
}

// Requests that concern a table, and small services answered by a notification. Playing needs a
// seat, while calls and chat also work for a spectator. False means the code was not taken, and
// the prepared reply stands.
bool CGameServer::TableRequest(Connection& c, const ReceivedRequest& request, TableLocks& tables,
                               Reply* reply) {
    const std::vector<uint8_t>& body = request.body;
    int32_t user, ownChair;
    CServerTable *seat, *watched;
    {
        std::lock_guard<std::mutex> hold(m_stateLock);
        user = c.userId;
        ownChair = c.chair;
        // Null when the connection has no such table or it is not among those locked, so each case
        // tests before use.
        seat = tables.Get(c.table);
        watched = tables.Get(c.watchTable);
    }
    CServerTable* at = seat ? seat : watched;
    // A relayed body names its sender in word 0: the connection's own user, whatever came.
    auto fromSender = [&]() {
        std::vector<uint8_t> copy = body;
        if (copy.size() >= 4) plat::SetLeI32(copy.data(), user);
        return copy;
    };
    switch (request.code) {
        case SRV_REQ_START_GAME:
            if (seat) seat->OnReady(user);
            return true;
        case SRV_REQ_GAME_DATA: {
            GameDataHead head{};
            if (!plat::ReadRecord(head, body.data(), body.size())) return true;  // no head: dropped
            // The length in the head is held to the bytes that really follow it: 50 claimed with
            // 10 present gives 10, and a negative one gives 0.
            const size_t n =
                std::min(body.size() - GameDataHead::kSize, size_t(std::max(head.length, 0)));
            const std::vector<uint8_t> payload(body.begin() + GameDataHead::kSize,
                                               body.begin() + long(GameDataHead::kSize + n));
            if (seat) seat->OnGameData(user, head.messageCode, payload);
            return true;
        }
        case SRV_REQ_THROW_CARDS:
            reply->result = seat ? seat->OnPlay(user, body) : SRV_ERR_BAD_PARAM;
            return true;
        case SRV_REQ_PASS:
            reply->result = seat ? seat->OnPass(user, body) : SRV_ERR_BAD_PARAM;
            return true;
        case SRV_REQ_ASK_LOOK_CARD:
            if (watched) watched->OnAskLookCard(user, body);
            return true;
        case SRV_REQ_SET_LOOK_CARD:
            reply->result = seat ? seat->OnSetLookCard(user, body) : SRV_ERR_BAD_PARAM;
            return true;
        case SRV_REQ_CALL_PLAYER:
            reply->result = at ? at->OnCallPlayer(user, body) : SRV_ERR_BAD_PARAM;
            return true;
        case 201211: {
            // Chat text: the whole table, the sender too (his own line comes back this way),
            // gets it in its other form, without the sender's machine id.
            std::vector<uint8_t> chat = fromSender();
            if (chat.size() >= 48) std::fill(chat.begin() + 16, chat.begin() + 48, uint8_t(0));
            if (at) at->Relay(user, 201210, chat, true);
            return true;
        }
        case 201212:  // exit request
        case 201213:  // exit answer
            if (at) at->Relay(user, request.code, fromSender());
            return true;
        case 201162:  // a notification the client could not handle
            Log("connection " + std::to_string(c.id) + ": user " + std::to_string(user) +
                " failed notification " + std::to_string(Word(body, 20)) + " message " +
                std::to_string(Word(body, 24)) + " value " + std::to_string(Word(body, 28)));
            return true;
        case 201230: {  // a player's details
            // The first 16 bytes come from the request, and the rest of the answer is zeros.
            std::vector<uint8_t> detail(kSrvPlayerDetailSize, 0);
            std::copy(body.begin(), body.begin() + long(std::min<size_t>(body.size(), 16)),
                      detail.begin());
            Queue(user, 211241, std::move(detail));
            return true;
        }
        case SRV_REQ_MATCH_READY:
            return true;
        case SRV_REQ_LOGIN:
            return false;
        case SRV_REQ_MATCH_SIGN_UP:  // outside a match room: done at once
        case SRV_REQ_MATCH_WITHDRAW:
            Queue(user, request.code == SRV_REQ_MATCH_SIGN_UP ? 211203 : 211204, fromSender());
            return true;
        case 401001: {  // rank list: the own chair's line
            std::vector<uint8_t> line(kSrvRankLineSize, 0);
            plat::SetLeI32(line.data(), user);
            plat::SetLeI32(line.data() + 12, ownChair);
            plat::SetLeI32(line.data() + 20, 1);
            plat::SetLeI32(line.data() + 24, 1);
            Queue(user, 401001, std::move(line));
            return true;
        }
        case 401003: {  // sign in once a day: the reward and the board's new state
            bool again;
            {
                std::lock_guard<std::mutex> hold(m_servicesLock);
                // insert tells whether the user was new to the set, so test and entry are one step
                // under the lock and two requests cannot both earn the reward.
                again = !m_signedIn.insert(user).second;
            }
            Queue(user, 401004,
                  again ? Words({user, 0, 0, 0, 0, 0, kSrvSignInDays + 1, 1, 0, 1})
                        : Words({user, 0, 0, 0, kSrvSignInSilver, kSrvSignInExperience,
                                 kSrvSignInDays + 1, 1, 0, 0}));
            return true;
        }
        case 401006:  // task reward
            Queue(user, 401007, Words({user, 0, 0, 0, 1, 100, 10, 0}));
            return true;
        case 401008:
            Queue(user, 401008, RankListBody(user));
            return true;
        case 400010: {  // the notice texts
            // The text is copied to offset 24 and ends in the zeros already there; the bytes after
            // it stay 0.
            std::vector<uint8_t> texts(2072, 0);
            plat::SetLeI32(texts.data(), user);
            plat::SetLeI32(texts.data() + 16, kSrvNoticeVersion);
            plat::SetLeI32(texts.data() + 20, kSrvNoticeVersion);
            const std::string notice = "Practice tables are open all day.";
            std::copy(notice.begin(), notice.end(), texts.begin() + 24);
            Queue(user, 400010, std::move(texts));
            return true;
        }
        default:
            return false;
    }
}

// Reads a line naming user, code and body and pushes it to him at once. On false nothing was sent,
// and error says why if it was given.
bool CGameServer::RunCommand(const std::string& line, std::string* error) {
    int32_t user = 0, code = 0;
    std::vector<uint8_t> body;
    if (!ParsePushLine(line, &user, &code, &body, error)) return false;
    if (!Notify(user, code, body)) {
        if (error) *error = "nobody entered as user " + std::to_string(user);
        return false;
    }
    Log("pushed " + std::to_string(code) + " length " + std::to_string(body.size()) + " to user " +
        std::to_string(user));
    return true;
}

// Waits for the table's lock, so it must not be called by a thread that already holds it. An
// unknown table gives an empty log and is not made. The cast is needed because letting go can
// deliver and forget.
std::vector<std::string> CGameServer::GetGameLog(int32_t table) const {
    TableLocks tables(const_cast<CGameServer&>(*this));
    tables.Lock({{table, false}});
    const CServerTable* t = tables.Get(table);
    return t ? t->GetLog() : std::vector<std::string>{};
}

// 0 also for a table that does not exist, as one left empty takes its count with it.
int32_t CGameServer::GetGamesFinished(int32_t table) const {
    TableLocks tables(const_cast<CGameServer&>(*this));
    tables.Lock({{table, false}});
    const CServerTable* t = tables.Get(table);
    return t ? t->GamesFinished() : 0;
}

int32_t CGameServer::GetSafeBoxBalance(int32_t userId) {
    std::lock_guard<std::mutex> hold(m_servicesLock);
    return m_safeBoxes.GetBalance(userId);
}

// Changes the box alone; neither the client nor the seat's silver is told.
void CGameServer::SetSafeBoxBalance(int32_t userId, int32_t balance) {
    std::lock_guard<std::mutex> hold(m_servicesLock);
    m_safeBoxes.SetBalance(userId, balance);
}

int32_t CGameServer::GetWelfareGivenToday(int32_t userId) {
    std::lock_guard<std::mutex> hold(m_servicesLock);
    return m_welfare.GivenToday(userId);
}

// False when there is no such table, and silver is then left untouched.
bool CGameServer::GetSeatSilver(int32_t table, int32_t userId, int32_t* silver) const {
    TableLocks tables(const_cast<CGameServer&>(*this));
    tables.Lock({{table, false}});
    const CServerTable* t = tables.Get(table);
    return t && t->SilverOf(userId, silver);
}

// A copy of what the table has kept. The results live in the table and are gone once it is
// forgotten.
std::vector<QsjpGameResultRecord> CGameServer::GetResults(int32_t table) const {
    TableLocks tables(const_cast<CGameServer&>(*this));
    tables.Lock({{table, false}});
    const CServerTable* t = tables.Get(table);
    return t ? t->GetResults() : std::vector<QsjpGameResultRecord>{};
}

// The stand-in game server: listening, the connections' threads, message reading and the
// built-in replies.
#include "tools/server/game_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <sys/time.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>

#include "net/byte_buffer.h"
#include "net/chunk_list.h"
#include "net/game_channel_socket.h"
#include "net/message_codec.h"
#include "net/ozt_transform.h"
#include "net/wire_format.h"
#include "platform/record_io.h"
#include "tools/server/server_catalogue.h"

namespace {

constexpr int kPollMs = 100;
constexpr int kGreetingWaitMs = 10000;
constexpr int kSendTimeoutSeconds = 5;
// A connection that announces more than this many pieces in one message is not a client.
constexpr int kMaxPiecesPerMessage = 16384;

// Waits until fd is readable, the stop flag is raised or the time passes: 1, 0 or -1 on error.
int WaitReadable(int fd, const std::atomic<bool>& stop, int timeoutMs) {
    for (int waited = 0; !stop.load(); waited += kPollMs) {
        if (timeoutMs >= 0 && waited >= timeoutMs) return 0;
        pollfd p = {fd, POLLIN, 0};
        const int r = ::poll(&p, 1, kPollMs);
        if (r > 0) return 1;
        if (r < 0 && errno != EINTR) return -1;
    }
    return 0;
}

bool SendAll(int fd, const uint8_t* bytes, size_t n) {
    while (n > 0) {
        const ssize_t r = ::send(fd, bytes, n, MSG_NOSIGNAL);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        bytes += r;
        n -= size_t(r);
    }
    return true;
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
    std::vector<uint8_t> body(kSrvRankListSize, 0);
    plat::SetLeI32(body.data(), user);
    for (int list = 0; list < 2; ++list)
        for (int i = 0; i < 10; ++i) {
            uint8_t* e = body.data() + 16 + (list * 10 + i) * kSrvRankEntrySize;
            plat::SetLeI32(e, 900000 + i);
            const std::string name = "Practice" + std::to_string(i + 1);
            std::copy(name.begin(), name.end(), e + 4);
            plat::SetLeI32(e + 36, i + 1);
            plat::SetLeI32(e + 40, (list ? 500 : 5000) - i * (list ? 40 : 400));
            plat::SetLe16(e + 44, uint16_t(9 - i));
        }
    plat::SetLeI32(body.data() + 1056, 11);
    plat::SetLeI32(body.data() + 1060, 100);
    plat::SetLeI32(body.data() + 1064, 0);
    plat::SetLeI32(body.data() + 1068, -1);
    return body;
}

std::vector<uint8_t> Words(std::initializer_list<int32_t> words) {
    std::vector<uint8_t> out;
    for (int32_t w : words) plat::AppendLe32(out, uint32_t(w));
    return out;
}

// The message's layers undone as their flags say, with the flags of its cipher layer.
bool DecodeRequest(std::vector<uint8_t>& chunkList, const uint8_t* key, RequestRecord* out,
                   int32_t* cipherFlags) {
    CByteBuffer chunks, message;
    if (chunks.Append(chunkList.data(), int(chunkList.size())) != int(chunkList.size()))
        return false;
    if (JoinChunks(chunks, message, kGameChannelMaxChunk) == 0) return false;
    if (message.GetLength() < kLayerSize) return false;
    *cipherFlags = ReadLe32(message.GetData()) & XF_AES;
    COztTransform transform(key, 128, 0, 0);
    if (!transform.Apply(message, XF_DECODE)) return false;
    return ReadRequestBody(message.GetData(), message.GetLength(), out) == 1;
}

}  // namespace

struct CGameServer::Connection {
    int id = 0;
    int fd = -1;
    std::thread thread;
    std::atomic<bool> finished{false};
    std::mutex sendLock;
    FrameSendState send;  // serials of what the server sends
    int32_t userId = 0;   // guarded by m_stateLock: the user who entered
    int32_t table = -1;   // his seat, -1 when none
    int32_t chair = -1;
    int32_t cipherFlags = 0;  // the cipher of the last request, used for notifications
    int32_t watchTable = -1;  // the table he watches as a spectator, -1 when none
};

CGameServer::CGameServer(GameServerOptions options)
    : m_options(std::move(options)), m_safeBoxes(m_options.safeBox, m_options.safeBoxChallenges) {
    if (m_options.chairs < 1) m_options.chairs = 1;
    if (m_options.chairs > 8) m_options.chairs = 8;
}

CGameServer::~CGameServer() {
    Stop();
    std::memset(m_key, 0, sizeof m_key);
}

bool CGameServer::Start() {
    if (m_listen >= 0) return true;
    // The key table belongs to the game channel; a socket that is never connected picks the
    // block for us, so the table is read in one place only.
    {
        CGameChannelSocket picker(nullptr, 0, 0, 0);
        m_hasKey = picker.SelectKey(m_options.keyBlock, XF_AES, 0) == 1;
        if (m_hasKey) std::memcpy(m_key, picker.GetKey(), sizeof m_key);
    }
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listen < 0) return false;
    int one = 1;
    ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(m_options.port);
    socklen_t length = sizeof address;
    if (::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listen, 16) != 0 ||
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(m_listen);
        m_listen = -1;
        return false;
    }
    m_port = ntohs(address.sin_port);
    m_stop = false;
    m_acceptThread = std::thread([this] { AcceptLoop(); });
    m_tickThread = std::thread([this] { TickLoop(); });
    return true;
}

void CGameServer::Stop() {
    m_stop = true;
    if (m_acceptThread.joinable()) m_acceptThread.join();
    if (m_tickThread.joinable()) m_tickThread.join();
    std::vector<std::shared_ptr<Connection>> connections;
    {
        std::lock_guard<std::mutex> hold(m_stateLock);
        connections.swap(m_connections);
    }
    for (auto& c : connections) {
        ::shutdown(c->fd, SHUT_RDWR);
        if (c->thread.joinable()) c->thread.join();
    }
    if (m_listen >= 0) ::close(m_listen);
    m_listen = -1;
}

void CGameServer::SetScript(const ServerScript& script) {
    std::lock_guard<std::mutex> hold(m_stateLock);
    m_script = script;
}

void CGameServer::SetReply(int32_t code, int32_t result, std::vector<uint8_t> body) {
    std::lock_guard<std::mutex> hold(m_stateLock);
    ScriptedReply reply;
    reply.result = result;
    reply.body = std::move(body);
    m_script.Set(code, std::move(reply));
}

void CGameServer::Withhold(int32_t code) {
    std::lock_guard<std::mutex> hold(m_stateLock);
    ScriptedReply reply;
    reply.withhold = true;
    m_script.Set(code, reply);
}

void CGameServer::ClearReply(int32_t code) {
    std::lock_guard<std::mutex> hold(m_stateLock);
    m_script.Clear(code);
}

void CGameServer::SetTablePlaying(int32_t table, bool playing) {
    std::lock_guard<std::mutex> hold(m_stateLock);
    if (playing)
        m_script.PlayingTables().insert(table);
    else
        m_script.PlayingTables().erase(table);
}

int32_t CGameServer::GetSeatedUser(int32_t table, int32_t chair) const {
    std::lock_guard<std::mutex> hold(m_stateLock);
    auto it = m_seats.find(table);
    if (it == m_seats.end() || chair < 0 || size_t(chair) >= it->second.size()) return 0;
    return it->second[size_t(chair)];
}

int CGameServer::GetConnectionCount() const {
    std::lock_guard<std::mutex> hold(m_stateLock);
    int n = 0;
    for (const auto& c : m_connections) n += c->finished ? 0 : 1;
    return n;
}

std::vector<ReceivedRequest> CGameServer::GetRequests() const {
    std::lock_guard<std::mutex> hold(m_requestLock);
    return m_requests;
}

bool CGameServer::WaitForRequests(size_t count, uint32_t timeoutMs) const {
    std::unique_lock<std::mutex> hold(m_requestLock);
    return m_requestArrived.wait_for(hold, std::chrono::milliseconds(timeoutMs),
                                     [&] { return m_requests.size() >= count; });
}

void CGameServer::ClearRequests() {
    std::lock_guard<std::mutex> hold(m_requestLock);
    m_requests.clear();
}

bool CGameServer::Notify(int32_t userId, int32_t code, const std::vector<uint8_t>& data) {
    std::shared_ptr<Connection> target;
    int32_t cipher = 0;
    {
        std::lock_guard<std::mutex> hold(m_stateLock);
        for (const auto& c : m_connections)
            if (!c->finished && c->userId == userId && userId != 0) {
                target = c;
                cipher = c->cipherFlags;
            }
    }
    if (!target) return false;
    return SendMessage(*target, SEG_DATA, NextSerial(target->send.messageCounter), code, data,
                       cipher);
}

void CGameServer::Log(const std::string& line) {
    std::lock_guard<std::mutex> hold(m_logLock);
    if (m_options.log) {
        m_options.log(line);
        return;
    }
    std::fprintf(stdout, "%s\n", line.c_str());
    std::fflush(stdout);
}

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
    for (auto& c : done)
        if (c->thread.joinable()) c->thread.join();
}

void CGameServer::AcceptLoop() {
    while (!m_stop.load()) {
        ReapFinished();
        if (WaitReadable(m_listen, m_stop, kPollMs) <= 0) continue;
        const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        // A client that stops reading cannot hold the tables: its sends give up after a while.
        timeval sendLimit = {kSendTimeoutSeconds, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &sendLimit, sizeof sendLimit);
        auto connection = std::make_shared<Connection>();
        connection->fd = fd;
        {
            std::lock_guard<std::mutex> hold(m_stateLock);
            connection->id = ++m_nextConnectionId;
            m_connections.push_back(connection);
        }
        connection->thread = std::thread([this, connection] { Serve(connection); });
    }
}

bool CGameServer::ReadGreeting(Connection& c) {
    const std::string greeting(GetGameChannelGreeting(), size_t(GetGameChannelGreetingLength()));
    const size_t expected = 4 + greeting.size() + 1;
    std::vector<uint8_t> got;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kGreetingWaitMs);
    while (got.size() < expected) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0 || WaitReadable(c.fd, m_stop, int(left)) <= 0) return false;
        uint8_t block[64];
        const ssize_t r = ::recv(c.fd, block, expected - got.size(), 0);
        if (r <= 0) return false;
        got.insert(got.end(), block, block + r);
        // A wrong length is refused as soon as it is read.
        if (got.size() >= 4 && ReadLe32(got.data()) != int32_t(greeting.size() + 1)) return false;
    }
    return std::memcmp(got.data() + 4, greeting.c_str(), greeting.size() + 1) == 0;
}

void CGameServer::Serve(const std::shared_ptr<Connection>& connection) {
    Connection& c = *connection;
    std::string reason = "closed by the client";
    if (!ReadGreeting(c)) {
        reason = "bad or missing greeting";
    } else {
        std::vector<uint8_t> buffer, chunkList;
        int32_t serial = 0, lastIndex = 0, pieces = 0;
        bool open = true;
        while (open && !m_stop.load()) {
            const int ready = WaitReadable(c.fd, m_stop, -1);
            if (ready <= 0) break;
            uint8_t block[8192];
            const ssize_t r = ::recv(c.fd, block, sizeof block, 0);
            if (r <= 0) break;
            buffer.insert(buffer.end(), block, block + r);
            size_t at = 0;
            while (open) {
                const FrameView frame =
                    ReadFrame(buffer.data() + at, buffer.size() - at, kGameChannelMaxChunk);
                if (frame.status == FrameStatus::NeedMore) break;
                if (frame.status == FrameStatus::Bad || frame.status == FrameStatus::Broken) {
                    reason = "bad frame (length, CRC or header)";
                    open = false;
                    break;
                }
                at += frame.size;
                if (frame.status == FrameStatus::Skip || frame.header.type != SEG_DATA) continue;
                const SegmentHeader& h = frame.header;
                if (serial != 0 && (h.messageSerial != serial || h.chunkIndex != lastIndex + 1)) {
                    serial = 0;  // a piece went missing: that message is lost
                    chunkList.clear();
                }
                if (serial == 0) {
                    if (h.chunkIndex != 1) continue;
                    serial = h.messageSerial;
                    pieces = 0;
                }
                lastIndex = h.chunkIndex;
                if (++pieces > kMaxPiecesPerMessage) {
                    reason = "message too long";
                    open = false;
                    break;
                }
                uint8_t length[4];
                WriteLe32(length, frame.pieceLength);
                chunkList.insert(chunkList.end(), length, length + 4);
                chunkList.insert(chunkList.end(), frame.piece, frame.piece + frame.pieceLength);
                if (h.lastChunk) {
                    OnMessage(c, serial, h.replyWanted, chunkList);
                    serial = 0;
                    chunkList.clear();
                }
            }
            buffer.erase(buffer.begin(), buffer.begin() + long(at));
        }
    }
    OnConnectionGone(c);
    // Logged before the socket closes, so that a client that sees the close finds the line.
    Log("connection " + std::to_string(c.id) + ": " + reason);
    ::shutdown(c.fd, SHUT_RDWR);
    ::close(c.fd);
    c.finished = true;
}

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
    if (record.dataLength > 0) request.body.assign(record.data, record.data + record.dataLength);
    FreeRequestData(&record);
    {
        std::lock_guard<std::mutex> hold(m_stateLock);
        c.cipherFlags = request.cipherFlags;
    }

    // Recorded before it is answered, so that a client that has its reply finds it here.
    {
        std::lock_guard<std::mutex> hold(m_requestLock);
        m_requests.push_back(request);
    }
    m_requestArrived.notify_all();

    // The reply and the notifications the request made leave together, in order.
    std::lock_guard<std::mutex> game(m_gameLock);
    Reply reply;
    std::string note;
    const bool answer = Respond(c, request, &reply, &note);
    std::string line = "connection " + std::to_string(c.id) + ": request " +
                       std::to_string(request.code) + " length " +
                       std::to_string(request.body.size()) + (replyWanted == 1 ? " waits" : "") +
                       (request.cipherFlags ? " sealed" : " clear");
    if (answer) {
        if (m_options.beforeReply) m_options.beforeReply(request.code);
        line +=
            " -> " + std::to_string(reply.result) + " length " + std::to_string(reply.body.size());
        if (!SendMessage(c, SEG_REPLY, serial, reply.result, reply.body, request.cipherFlags))
            line += " (reply not sent)";
    }
    if (!note.empty()) line += " (" + note + ")";
    Log(line);
    FlushQueue();
}

bool CGameServer::Respond(Connection& c, const ReceivedRequest& request, Reply* reply,
                          std::string* note) {
    const bool waited = request.replyWanted == 1;
    const CatalogueEntry* entry = FindCatalogueEntry(request.code);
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
    const bool answer = BuiltInReply(c, request, reply);
    return answer && waited;
}

bool CGameServer::BuiltInReply(Connection& c, const ReceivedRequest& request, Reply* reply) {
    const std::vector<uint8_t>& body = request.body;
    const CatalogueEntry* entry = FindCatalogueEntry(request.code);
    if (!entry) {
        reply->result = SRV_ERR_UNSUPPORTED;
        return true;
    }
    reply->result = SRV_ERR_SUCCESS;
    reply->body.assign(size_t(entry->replySize), 0);
    switch (request.code) {
        case SRV_REQ_CHECK_VERSION:
            reply->body = Words({kSrvVersionMajor, kSrvVersionMinor});
            break;
        case SRV_REQ_ENTER_GAME:
            OnEnter(c, body, reply);
            break;
        case SRV_REQ_PLAYER_LEFT:
        case SRV_REQ_LEAVE_TABLE:
            // Only the user himself frees his seat; a report naming someone else changes nothing.
            if (Word(body, 0) == c.userId && c.userId != 0) {
                if (c.table >= 0) Table(c.table).Leave(c.userId);
                if (c.watchTable >= 0) Table(c.watchTable).RemoveWatcher(c.userId);
                c.watchTable = -1;
                Unseat(c);
            }
            break;
        case SRV_REQ_IN_GAME_CHECK: {
            const int32_t table = Word(body, 8);
            const bool running = m_tables.count(table) && m_tables[table]->IsPlaying();
            std::lock_guard<std::mutex> hold(m_stateLock);
            if (running || m_script.PlayingTables().count(table)) reply->result = SRV_ERR_IN_GAME;
            break;
        }
        case SRV_REQ_GAME_STATE_QUERY:
            // The running game as the user may see it; zeros outside a game.
            if (c.table >= 0)
                Table(c.table).GameStateFor(c.userId, &reply->body);
            else if (c.watchTable >= 0)
                Table(c.watchTable).GameStateFor(c.userId, &reply->body);
            break;
        default:
            if (!SafeBoxRequest(c, request, reply)) TableRequest(c, request, reply);
            break;
    }
    return true;
}

bool CGameServer::SafeBoxRequest(Connection& c, const ReceivedRequest& request, Reply* reply) {
    const int32_t code = request.code;
    if (code != 200040 && code != 200041 && code != 200042 && code != 200043) return false;
    int32_t user;
    {
        std::lock_guard<std::mutex> hold(m_stateLock);
        user = c.userId;
    }
    // Only the user who entered on this connection reaches his own safe box.
    if (user == 0 || Word(request.body, 0) != user) {
        reply->result = SRV_ERR_BAD_PARAM;
        reply->body.clear();
        return true;
    }
    SafeBoxReply answer;
    if (code == 200040)
        m_safeBoxes.Query(user, &answer);
    else if (code == 200043)
        m_safeBoxes.Challenge(user, &answer);
    else if (code == 200041)
        m_safeBoxes.Withdraw(user, request.body, &answer);
    else
        m_safeBoxes.Deposit(user, request.body, &answer);
    reply->result = answer.result;
    reply->body = std::move(answer.body);
    if ((code == 200041 || code == 200042) && answer.result == SRV_ERR_SUCCESS) {
        // The game's silver after the transfer, as the client reported it before: 211930 of
        // kind 2 (the own game), value 0 (silver), the chair at 112.
        const int64_t amount = Word(request.body, 20), before = Word(request.body, 80);
        const int64_t after = code == 200041 ? before + amount : before - amount;
        std::vector<uint8_t> change(116, 0);
        plat::SetLeI32(change.data(), user);
        plat::SetLeI32(change.data() + 4, 2);
        plat::SetLeI32(change.data() + 12, Word(request.body, 4));
        plat::SetLeI32(change.data() + 24,
                       int32_t(std::clamp<int64_t>(after, INT32_MIN, INT32_MAX)));
        plat::SetLeI32(change.data() + 112, Word(request.body, 16));
        Queue(user, 211930, std::move(change));
    }
    return true;
}

void CGameServer::Unseat(Connection& c) {
    std::lock_guard<std::mutex> hold(m_stateLock);
    if (c.table < 0) return;
    std::vector<int32_t>& chairs = m_seats[c.table];
    if (c.chair >= 0 && size_t(c.chair) < chairs.size() && chairs[size_t(c.chair)] == c.userId)
        chairs[size_t(c.chair)] = 0;
    c.table = -1;
    c.chair = -1;
}

bool CGameServer::SendMessage(Connection& c, int32_t type, int32_t serial, int32_t requestId,
                              const std::vector<uint8_t>& data, int32_t cipherFlags) {
    RequestRecord record;
    record.head.requestId = requestId;
    record.dataLength = int32_t(data.size());
    record.data = data.empty() ? nullptr : const_cast<uint8_t*>(data.data());
    COztTransform transform(m_hasKey ? m_key : nullptr, 128, cipherFlags, 0);
    CByteBuffer chunks;
    if (!PackMessage(record, transform, kGameChannelMaxChunk, chunks)) return false;
    int32_t count = 0;
    for (int at = 0; at < chunks.GetLength(); at += 4 + ReadLe32(chunks.GetData(at))) ++count;
    std::vector<uint8_t> frame(size_t(kGameChannelMaxChunk) + kFrameHeadSize);
    std::lock_guard<std::mutex> hold(c.sendLock);
    int32_t index = 0;
    for (int at = 0; at < chunks.GetLength();) {
        const int32_t length = ReadLe32(chunks.GetData(at));
        SegmentHeader h;
        h.type = type;
        h.chunkSerial = NextSerial(c.send.pieceCounter);
        h.messageSerial = serial;
        h.chunkIndex = ++index;
        h.lastChunk = index == count ? 1 : 0;
        const size_t size = BuildFrame(h, chunks.GetData(at + 4), length, true, frame.data());
        if (!SendAll(c.fd, frame.data(), size)) return false;
        at += 4 + length;
    }
    return true;
}

// ---- Tables ----

CServerTable& CGameServer::Table(int32_t table) {
    std::unique_ptr<CServerTable>& slot = m_tables[table];
    if (!slot) {
        ServerTableOptions options = m_options.table;
        if (!options.log)
            options.log = [this, table](const std::string& line) {
                Log("table " + std::to_string(table) + ": " + line);
            };
        slot = std::make_unique<CServerTable>(
            table, options,
            [this](int32_t user, int32_t code, const std::vector<uint8_t>& body) {
                Queue(user, code, body);
            });
    }
    return *slot;
}

void CGameServer::Queue(int32_t userId, int32_t code, std::vector<uint8_t> body) {
    m_queue.push_back({userId, code, std::move(body)});
}

void CGameServer::FlushQueue() {
    std::vector<Outgoing> out;
    out.swap(m_queue);
    for (const Outgoing& o : out) Notify(o.userId, o.code, o.body);
}

void CGameServer::TickLoop() {
    while (!m_stop.load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::max(m_options.tickMs, 1u)));
        std::lock_guard<std::mutex> game(m_gameLock);
        for (auto& [number, table] : m_tables) table->Tick();
        FlushQueue();
    }
}

void CGameServer::OnEnter(Connection& c, const std::vector<uint8_t>& body, Reply* reply) {
    const int32_t user = Word(body, 0), table = Word(body, 16), chair = Word(body, 20);
    const bool lookOn = Word(body, 56) != 0;
    // The enter body carries the user's own brief at byte 108 when it is long enough.
    constexpr size_t kBriefOffset = 108;
    ServerPlayerBrief brief{};
    if (body.size() > kBriefOffset)
        plat::ReadRecord(brief, body.data() + kBriefOffset, body.size() - kBriefOffset);
    brief.userId = user;
    CServerTable& t = Table(table);
    std::vector<uint8_t> state;
    {
        std::lock_guard<std::mutex> hold(m_stateLock);
        if (!lookOn) {
            std::vector<int32_t>& chairs = m_seats[table];
            chairs.resize(size_t(m_options.chairs), 0);
            const bool valid = chair >= 0 && chair < m_options.chairs;
            // A chair held by someone the table no longer seats (he left a finished game) is free.
            if (valid && chairs[size_t(chair)] != 0 && chairs[size_t(chair)] != user &&
                !t.HasPerson(chairs[size_t(chair)]))
                chairs[size_t(chair)] = 0;
            if (!valid || (chairs[size_t(chair)] != 0 && chairs[size_t(chair)] != user)) {
                reply->result = SRV_ERR_ENTER_FAILED;
                reply->body.clear();
                return;
            }
            // Back to the chair he left in a running game.
            const bool back = t.ChairOf(user) == chair && t.Rejoin(user, &state);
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
                Table(c.table).Leave(c.userId);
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
        c.userId = user;
    }
    if (lookOn) t.AddWatcher(user, chair, &state);
    if (!state.empty()) {
        reply->result = SRV_ERR_ENTER_OK_2;
        reply->body = std::move(state);
        if (!lookOn) t.SendReturned(user);
    } else {
        reply->result = SRV_ERR_ENTER_OK_1;
        plat::SetLeI32(reply->body.data() + kSrvRoomSettingsIdleOffset, kSrvIdleTimeoutSeconds);
    }
    // What a client is told on entering: the notice versions, last week's rank, the notice.
    Queue(user, 400009, Words({kSrvNoticeVersion, kSrvNoticeVersion}));
    std::vector<uint8_t> rank(kSrvLastWeekRankSize, 0);
    plat::SetLeI32(rank.data(), user);
    // Words 36-44: the sign-in board's days, claimed flag and the level it was claimed at.
    const bool claimed = m_signedIn.count(user) != 0;
    plat::SetLeI32(rank.data() + 36, kSrvSignInDays + (claimed ? 1 : 0));
    plat::SetLeI32(rank.data() + 40, claimed ? 1 : 0);
    Queue(user, 401000, std::move(rank));
    std::vector<uint8_t> qr(4, 0);
    plat::SetLeI32(qr.data(), 1);
    qr.insert(qr.end(), kSrvQrCodeText, kSrvQrCodeText + sizeof kSrvQrCodeText);
    Queue(user, 211920, std::move(qr));
    const std::string notice = "Welcome to the practice server.";
    std::vector<uint8_t> text(notice.begin(), notice.end());
    text.push_back(0);
    Queue(user, 225805, std::move(text));
    std::lock_guard<std::mutex> hold(m_stateLock);
    for (const ScriptedPush& push : m_script.Pushes())
        if (push.userId == user) Queue(user, push.code, push.body);
}

void CGameServer::OnConnectionGone(Connection& c) {
    std::lock_guard<std::mutex> game(m_gameLock);
    int32_t table, user, watched;
    {
        std::lock_guard<std::mutex> hold(m_stateLock);
        table = c.table;
        user = c.userId;
        watched = c.watchTable;
    }
    if (watched >= 0) Table(watched).RemoveWatcher(user);
    if (table >= 0) {
        CServerTable& t = Table(table);
        if (t.IsPlaying() && t.HasPerson(user)) {
            // The seat is kept for his return; the game goes on with his chair played for.
            t.Drop(user);
            std::lock_guard<std::mutex> hold(m_stateLock);
            c.table = -1;
            c.chair = -1;
        } else {
            t.Leave(user);
            Unseat(c);
        }
    }
    FlushQueue();
}

bool CGameServer::TableRequest(Connection& c, const ReceivedRequest& request, Reply* reply) {
    const std::vector<uint8_t>& body = request.body;
    const int32_t user = c.userId;
    CServerTable* seat = c.table >= 0 ? &Table(c.table) : nullptr;
    CServerTable* watched = c.watchTable >= 0 ? &Table(c.watchTable) : nullptr;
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
            GameMessageHead head{};
            plat::ReadRecord(head, body.data(), body.size());
            const size_t n =
                std::min(body.size() - GameMessageHead::kSize, size_t(std::max(head.length, 0)));
            const std::vector<uint8_t> payload(body.begin() + GameMessageHead::kSize,
                                               body.begin() + long(GameMessageHead::kSize + n));
            if (seat) seat->OnGameData(user, head.code, payload);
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
            std::vector<uint8_t> detail(kSrvPlayerDetailSize, 0);
            std::copy(body.begin(), body.begin() + long(std::min<size_t>(body.size(), 16)),
                      detail.begin());
            Queue(user, 211241, std::move(detail));
            return true;
        }
        case 201231:  // match sign-up and withdrawal, done at once
        case 201232:
            Queue(user, request.code == 201231 ? 211203 : 211204, fromSender());
            return true;
        case 401001: {  // rank list: the own chair's line
            std::vector<uint8_t> line(kSrvRankLineSize, 0);
            plat::SetLeI32(line.data(), user);
            plat::SetLeI32(line.data() + 12, c.chair);
            plat::SetLeI32(line.data() + 20, 1);
            plat::SetLeI32(line.data() + 24, 1);
            Queue(user, 401001, std::move(line));
            return true;
        }
        case 401003: {  // sign in once a day: the reward and the board's new state
            const bool again = !m_signedIn.insert(user).second;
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

std::vector<std::string> CGameServer::GetGameLog(int32_t table) const {
    std::lock_guard<std::mutex> game(m_gameLock);
    auto it = m_tables.find(table);
    return it == m_tables.end() ? std::vector<std::string>{} : it->second->GetLog();
}

int32_t CGameServer::GetGamesFinished(int32_t table) const {
    std::lock_guard<std::mutex> game(m_gameLock);
    auto it = m_tables.find(table);
    return it == m_tables.end() ? 0 : it->second->GamesFinished();
}

int32_t CGameServer::GetSafeBoxBalance(int32_t userId) {
    std::lock_guard<std::mutex> game(m_gameLock);
    return m_safeBoxes.GetBalance(userId);
}

void CGameServer::SetSafeBoxBalance(int32_t userId, int32_t balance) {
    std::lock_guard<std::mutex> game(m_gameLock);
    m_safeBoxes.SetBalance(userId, balance);
}

std::vector<QsjpGameResultRecord> CGameServer::GetResults(int32_t table) const {
    std::lock_guard<std::mutex> game(m_gameLock);
    auto it = m_tables.find(table);
    return it == m_tables.end() ? std::vector<QsjpGameResultRecord>{} : it->second->GetResults();
}

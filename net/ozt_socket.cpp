// COztSocket: start and close, the worker thread's loop, frame cutting, reassembly, delivery,
// and the sending side with its wait for the reply.
#include "net/ozt_socket.h"

#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "net/chunk_list.h"
#include "net/message_codec.h"
#include "net/net_helpers.h"
#include "net/ozt_log.h"
#include "net/ozt_transform.h"

namespace {

// Carries framed messages over one stream socket, with a worker thread that reads and application
// threads that send. Start opens the connection, launches the worker and waits for its answer;
// from then on received bytes go through ReadAll, CheckFrame and OnSegment, and a complete message
// is either posted to the owner or stored as the reply a sender waits for. SendRequest packs,
// sends and waits. The threads meet in flags under m_signalLock with one condition variable, in a
// generation number that tells one connection from the next, and in shared connection records that
// outlive their map entry while in use.
std::atomic<int32_t> g_connectionCounter{0};

// The atomic increment gives sockets started at the same time different numbers. The result is
// above 0, which leaves 0 free for Close to store when there is no connection.
int32_t NextConnectionId() {
    int32_t id = ++g_connectionCounter;
    while (id <= 0) {  // after the largest id the count starts again at 1
        int32_t expected = id;
        g_connectionCounter.compare_exchange_strong(expected, 1);
        id = ++g_connectionCounter;
    }
    return id;
}

// Bytes read per notification before the worker looks at its messages again, so that a peer
// that never stops sending cannot keep it from a close.
constexpr int kMaxBlocksPerRead = 256;

// The senders inside SendRequest, counted for the whole call.
class SenderCount {
public:
    // Made on entry to SendRequest and undone by the destructor, so the count drops on every
    // return path. Close polls it before it releases the socket handle.
    explicit SenderCount(std::atomic<int32_t>& count) : m_count(count) { ++m_count; }
    ~SenderCount() { --m_count; }

private:
    std::atomic<int32_t>& m_count;
};

}  // namespace

// May be called again: a class that is already registered counts as success.
bool RegisterSocketWindowClass() {
    plat::WNDCLASS existing;
    if (plat::GetClassInfo(kSocketWindowClass, &existing)) return true;
    plat::WNDCLASS wc;
    wc.lpszClassName = kSocketWindowClass;
    return plat::RegisterClass(wc) != 0;
}

void UnregisterSocketWindowClass() {
    plat::UnregisterClass(kSocketWindowClass);
}

// Keeps the key's address, not its bytes, as SetKey does: the caller's buffer must stay valid
// until another key is set or the object is gone.
COztSocket::COztSocket(const uint8_t* key, int keyBits, int32_t cipherFlags, int32_t compressFlags,
                       int crcEveryFrame, int maxChunk)
    : m_key(key),
      m_keyBits(keyBits),
      m_cipherFlags(cipherFlags),
      m_compressFlags(compressFlags),
      m_crcEveryFrame(crcEveryFrame),
      m_maxChunk(maxChunk) {}

// Must not run on the worker thread: Close returns at once there, and destroying a std::thread
// that is still joinable terminates the program.
COztSocket::~COztSocket() {
    Close();
}

// ---- start and close ----

int COztSocket::Connect(const char* host, uint16_t port, int timeoutSeconds, plat::HWND owner,
                        plat::DWORD ownerThread, int waitGreeting, const void* greeting,
                        int greetingLength, uint32_t greetingWaitMs, int socketKind) {
    (void)socketKind;
    // The old connection goes before anything new can fail, so a failed Connect leaves the object
    // with no connection at all.
    Close();
    plat::SOCKET s = CreateSocket();
    if (s == plat::INVALID_SOCKET) return 0;
    return Start(s, owner, ownerThread, waitGreeting, greeting, greetingLength, greetingWaitMs,
                 host, port, timeoutSeconds, 0);
}

// A valid socket passed in belongs to this object from here on: if Start fails, its Close releases
// the handle, and the caller must not close it again.
int COztSocket::Attach(plat::SOCKET socket, plat::HWND owner, plat::DWORD ownerThread,
                       int waitGreeting, const void* greeting, int greetingLength,
                       uint32_t greetingWaitMs, const char* host, uint16_t port,
                       int timeoutSeconds) {
    Close();
    if (socket == plat::INVALID_SOCKET) return 0;
    return Start(socket, owner, ownerThread, waitGreeting, greeting, greetingLength, greetingWaitMs,
                 host, port, timeoutSeconds, 1);
}

int COztSocket::Start(plat::SOCKET socket, plat::HWND owner, plat::DWORD ownerThread,
                      int waitGreeting, const void* greeting, int greetingLength,
                      uint32_t greetingWaitMs, const char* host, uint16_t port, int timeoutSeconds,
                      int alreadyConnected) {
    if (m_worker.joinable() || (m_socket != plat::INVALID_SOCKET && m_socket != socket)) Close();
    m_ownerWnd = owner;
    m_ownerThread = ownerThread;
    m_waitGreeting = waitGreeting;
    {
        std::lock_guard<std::mutex> g(m_signalLock);
        m_stop = false;
        m_writable = false;
        m_ready = false;
        // m_stop has just gone back to false, so a sender still waiting on the previous connection
        // could miss that stop. It remembers the old number, say 4, finds 5 here and gives up.
        ++m_generation;
    }
    m_quit = false;
    m_wantWrite = false;
    m_socket = socket;
    SetConnectionId(NextConnectionId());

    bool ok = ConnectSocket(host, port, timeoutSeconds, alreadyConnected) != 0;
    if (ok) {
        NoteSocketConnected(m_socket);
        plat::SetNonBlocking(m_socket, true);
        AddConnection(host, port);
        // This greeting leaves from the calling thread, before a worker exists. If the socket has
        // no room, nobody reports it writable, so SendAll gives up after its one-second wait and
        // the start fails.
        if (!waitGreeting && greeting && greetingLength > 0)
            ok = SendRaw(greeting, greetingLength) != 0;
    }
    if (ok) {
        // Launched only after AddConnection, because OnRead ignores incoming data while there is
        // no record to hold it.
        m_worker = std::thread([this] { Run(); });
        ok = WaitThreadReady() != 0;
    }
    if (ok && waitGreeting) ok = WaitGreeting(greetingWaitMs, host, port) != 0;
    if (!ok) {
        Close();
        return 0;
    }
    return 1;
}

// Stops the threads before it frees what they use: waiters are released by m_stop, the worker is
// joined, then the senders get up to 3 seconds (30 rounds of 100 ms) to leave. m_stop stays true
// until the next Start, so SendRequest refuses in between.
void COztSocket::Close() {
    // The worker cannot wait for itself; its owner closes the socket.
    if (m_worker.joinable() && std::this_thread::get_id() == m_worker.get_id()) return;
    SetSignal(m_stop);
    m_quit = true;
    // The message only cuts the worker's wait short. A worker that has published neither its
    // window nor its thread id gets none, but Run tests m_quit before its first wait and leaves
    // there.
    if (plat::HWND hwnd = m_hwnd.load())
        plat::PostMessage(hwnd, plat::WM_QUIT, 0, 0);
    else if (plat::DWORD tid = m_workerThreadId.load())
        plat::PostThreadMessage(tid, plat::WM_QUIT, 0, 0);
    // The worker is joined, not abandoned: nothing it touches may be freed while it runs.
    if (m_worker.joinable()) m_worker.join();
    m_workerThreadId = 0;
    m_hwnd = 0;

    const plat::SOCKET s = m_socket;
    // Shut down first so that nothing more moves; the handle itself is released only once the
    // senders are out, so that its number cannot be reused under a sender's feet.
    if (s != plat::INVALID_SOCKET) ::shutdown(s, SHUT_RDWR);
    SetConnectionId(0);
    MarkConnectionsClosing();
    for (int i = 0; i < 30 && m_activeSenders.load() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (s != plat::INVALID_SOCKET) plat::closesocket(s);
    m_socket = plat::INVALID_SOCKET;
    {
        std::lock_guard<std::mutex> g(m_signalLock);
        m_writable = false;
        m_ready = false;
    }
    m_bytesReceived = 0;
    m_readEvents = 0;
    // A sender still inside keeps its record alive; the map lets go of it here.
    FreeConnections();
}

int COztSocket::IsConnected() {
    // Read once, so the tests and the query all look at the same handle even if Close changes the
    // member meanwhile.
    const plat::SOCKET s = m_socket;
    return s != plat::INVALID_SOCKET && s != 0 && IsSocketAlive(s) ? 1 : 0;
}

// Takes effect for messages packed or decoded afterwards, since TakeKeyNow reads key and flags
// together under the same lock. The bytes are read through this pointer each time, so they must
// stay valid and unchanged while in use.
int COztSocket::SetKey(const uint8_t* key, int keyBits, int32_t cipherFlags,
                       int32_t compressFlags) {
    std::lock_guard<std::mutex> hold(m_keyLock);
    m_key = key;
    m_keyBits = keyBits;
    m_cipherFlags = cipherFlags;
    m_compressFlags = compressFlags;
    return 1;
}

// Unlike SetKey this copies the bytes, so the caller may discard its buffer. A key shorter than
// kOwnKeySize is followed by zeros, leaving nothing of a longer earlier key; null or too many
// bytes answer 0 and change nothing.
int COztSocket::SetOwnKey(const uint8_t* bytes, size_t n, int keyBits, int32_t cipherFlags,
                          int32_t compressFlags) {
    if (!bytes || n > kOwnKeySize) return 0;
    std::lock_guard<std::mutex> hold(m_keyLock);
    m_ownKey.fill(0);
    std::memcpy(m_ownKey.data(), bytes, n);
    m_key = m_ownKey.data();
    m_keyBits = keyBits;
    m_cipherFlags = cipherFlags;
    m_compressFlags = compressFlags;
    return 1;
}

// Hands out the stored pointer itself. After SetOwnKey it points into this object, and the bytes
// behind it change with the next SetOwnKey; the lock covers only the reading of the pointer.
const uint8_t* COztSocket::GetKey() const {
    std::lock_guard<std::mutex> hold(m_keyLock);
    return m_key;
}
int COztSocket::GetKeyBits() const {
    std::lock_guard<std::mutex> hold(m_keyLock);
    return m_keyBits;
}
int32_t COztSocket::GetCipherFlags() const {
    std::lock_guard<std::mutex> hold(m_keyLock);
    return m_cipherFlags;
}
int32_t COztSocket::GetCompressFlags() const {
    std::lock_guard<std::mutex> hold(m_keyLock);
    return m_compressFlags;
}

// A copy of the key bytes the cipher reads (keyBits / 8, at most 32) and the flag words, taken
// in one step; wiped when it goes.
struct COztSocket::KeyNow {
    std::array<uint8_t, 32> bytes{};
    // Tells a missing key from a key that is present but all zero: without it Key() answers null
    // instead of the zeroed array.
    bool hasKey = false;
    int keyBits = 0;
    int32_t cipherFlags = 0;
    int32_t compressFlags = 0;
    const uint8_t* Key() const { return hasKey ? bytes.data() : nullptr; }
    ~KeyNow() { std::fill(bytes.begin(), bytes.end(), uint8_t(0)); }
};

COztSocket::KeyNow COztSocket::TakeKeyNow() const {
    KeyNow now;
    std::lock_guard<std::mutex> hold(m_keyLock);
    now.keyBits = m_keyBits;
    now.cipherFlags = m_cipherFlags;
    now.compressFlags = m_compressFlags;
    if (m_key) {
        // 128 bits copy 16 bytes and 256 bits copy 32; 512 bits are held to the 32 bytes of the
        // array, and a negative count copies none. m_keyBits itself is passed on unchanged, so the
        // cipher still sees the value that was set.
        const size_t n = std::min<size_t>(size_t(std::max(m_keyBits, 0)) / 8, now.bytes.size());
        std::memcpy(now.bytes.data(), m_key, n);
        now.hasKey = true;
    }
    return now;
}

// ---- connection map ----

std::string COztSocket::MapKey(const char* host, uint16_t port) {
    // The host text is used as given, so a name and its dotted address make two different keys. A
    // null host with port 5000 gives ":5000".
    return std::string(host ? host : "") + ":" + std::to_string(port);
}

// Senders hold their own pointer to a record and would not notice it leaving the map, so the mark
// is put on the record itself. SendRequest and SendChunks refuse one whose count is above 0.
void COztSocket::MarkConnectionsClosing() {
    plat::CriticalSectionLock hold(m_mapLock);
    for (auto& entry : m_connections) ++entry.second->closing;
}

void COztSocket::FreeConnections() {
    plat::CriticalSectionLock hold(m_mapLock);
    m_connections.clear();
}

COztSocket::RecordPtr COztSocket::AddConnection(const char* host, uint16_t port) {
    auto record = std::make_shared<ConnectionRecord>();
    SetConnection(host, port, record);
    return record;
}

COztSocket::RecordPtr COztSocket::FindConnection(const char* host, uint16_t port) {
    plat::CriticalSectionLock hold(m_mapLock);
    auto it = m_connections.find(MapKey(host, port));
    return it == m_connections.end() ? nullptr : it->second;
}

// Serves as the default record when no host is given or the host is not found. Start adds one
// record after the map was cleared, so this is normally the record of the current connection.
COztSocket::RecordPtr COztSocket::GetFirstConnection() {
    plat::CriticalSectionLock hold(m_mapLock);
    return m_connections.empty() ? nullptr : m_connections.begin()->second;
}

// An entry under the same key is replaced; the old record lives on for as long as some thread
// still holds a pointer to it.
void COztSocket::SetConnection(const char* host, uint16_t port, RecordPtr record) {
    plat::CriticalSectionLock hold(m_mapLock);
    m_connections[MapKey(host, port)] = std::move(record);
}

// ---- socket set-up ----

plat::SOCKET COztSocket::CreateSocket() {
    return plat::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
}

// Connects in non-blocking mode so that the wait can be bounded: 5 seconds give poll 5000 ms,
// while 0 or less makes it look once without waiting. A socket that arrives connected is left as
// it is, and Start makes it non-blocking afterwards.
int COztSocket::ConnectSocket(const char* host, uint16_t port, int timeoutSeconds,
                              int alreadyConnected) {
    if (alreadyConnected) return 1;
    sockaddr_in address;
    if (!ResolveAddress(host ? host : "", port, &address)) return 0;
    plat::SetNonBlocking(m_socket, true);
    if (plat::connect(m_socket, address) == 0) return 1;
    if (plat::WSAGetLastError() != plat::WSAEWOULDBLOCK) return 0;
    pollfd p = {m_socket, POLLOUT, 0};
    const int waitMs = timeoutSeconds > 0 ? timeoutSeconds * 1000 : 0;
    int r;
    do {
        r = ::poll(&p, 1, waitMs);
    } while (r < 0 && errno == EINTR);
    // poll also reports a socket whose connect failed, so readiness alone proves nothing; the
    // pending socket error decides.
    return r > 0 && plat::GetSocketError(m_socket) == 0 ? 1 : 0;
}

int COztSocket::BindSocket(const char* host, uint16_t port) {
    sockaddr_in address;
    if (!ResolveAddress(host ? host : "", port, &address)) return 0;
    return plat::bind(m_socket, address) == 0 ? 1 : 0;
}

plat::HWND COztSocket::CreateNotifyWindow() {
    return plat::CreateWindowEx(0, kSocketWindowClass, "", plat::WS_POPUP, 0, 0, 0, 0, 0, 0);
}

// Posts WM_OZT_WAKE and waits for Run to answer through m_ready. It gives up at the 51st failure:
// about 5 seconds when no thread id appears, about 10 when messages are posted but not answered.
int COztSocket::WaitThreadReady() {
    // Start succeeds only once the worker has really answered: before that its loop does not
    // run, and nothing sent could be answered.
    for (int failures = 0; failures <= 50;) {
        // Doubles as the pause between tries, so even a good start takes at least 100 ms. It ends
        // early when Run raises m_stop because its window could not be made.
        if (WaitStop(100)) return 0;
        const plat::DWORD tid = m_workerThreadId.load();
        if (tid == 0 || !plat::PostThreadMessage(tid, WM_OZT_WAKE, 0, 0)) {
            ++failures;
            continue;
        }
        if (WaitReady(100)) return 1;
        ++failures;
    }
    return 0;
}

// ---- the worker thread ----

void COztSocket::Run() {
    plat::MSG msg;
    plat::PeekMessage(&msg, 0, 0, 0, plat::PM_NOREMOVE);  // the thread's queue exists from here
    const plat::HWND hwnd = CreateNotifyWindow();
    if (!hwnd) {
        SetSignal(m_stop);  // the start waiting for this worker fails at once
        return;
    }
    m_hwnd = hwnd;
    // Published last, when the message queue and the window exist: WaitThreadReady and SendAll
    // post to this id as soon as it is not 0.
    m_workerThreadId = plat::GetCurrentThreadId();
    plat::SocketSelect select;
    select.Select(m_socket, plat::FD_READ | plat::FD_WRITE | plat::FD_CLOSE, false);
    while (!m_quit.load()) {
        // The watch for room is changed only here, on the worker's own thread; SendAll merely
        // leaves the request in m_wantWrite and posts a message to end the wait below.
        if (m_wantWrite.exchange(false)) select.ReenableWrite();
        while (!m_quit.load() && plat::PeekMessage(&msg, 0, 0, 0, plat::PM_REMOVE)) {
            if (msg.message == plat::WM_QUIT) {
                m_quit = true;
            } else if (msg.message == WM_OZT_WAKE) {
                SetSignal(m_ready);
            } else {
                plat::DispatchMessage(&msg);
            }
        }
        // The quit message may just have been taken from the queue, so waiting now would hold up
        // the joining thread for as much as a second.
        if (m_quit.load()) break;
        pollfd fd;
        select.GetPollFd(fd);
        // A close posts its message, which ends the wait; the wait is bounded all the same, so
        // that a close is seen within a second even if that message was lost, yet an idle
        // connection wakes its thread only once a second.
        if (plat::MsgWaitForFds(&fd, 1, 1000) != plat::WAIT_OBJECT_0) continue;
        select.Translate(fd.revents, [&](long event, int error) {
            if (error != 0) {
                PostConnectionError();
            } else if (event == plat::FD_READ) {
                if (!OnRead()) PostConnectionError();
                // Reading is armed again even when OnRead failed: the owner is told about a bad
                // frame, but the connection goes on until somebody closes it.
                select.ReenableRead();
            } else if (event == plat::FD_WRITE) {
                OnWrite();
            } else if (event == plat::FD_CLOSE) {
                PostConnectionClosed();
            }
        });
    }
    plat::DestroyWindow(hwnd);
    m_hwnd = 0;
}

// Runs on the worker for each read event and cuts the buffered bytes into frames until an
// incomplete one is left for the next event. The answer 0 makes Run post a connection error.
int COztSocket::OnRead() {
    const int32_t readEvents = ++m_readEvents;
    RecordPtr record = GetFirstConnection();
    if (!record) return 1;
    const int got = ReadAll(*record);
    // The first read event of a connection counts as the greeting: its bytes are not examined, the
    // waiting Start is woken and the buffer is emptied before framing begins. Close sets
    // m_readEvents back to 0, so the next connection has a first event of its own.
    if (m_waitGreeting && readEvents == 1) {
        OnGreeting(*record);
        record->receiveBuffer.Reset();
        return 1;
    }
    if (got <= 0 && record->receiveBuffer.GetLength() == 0) return 1;
    // Once the framing is lost it stays lost for this record, and ReadAll no longer buffers what
    // arrives; each further read reports the error again.
    if (record->framingBroken) return 0;
    bool ok = true;
    for (;;) {
        FrameView frame = CheckFrame(*record);
        if (frame.status == FrameStatus::NeedMore) break;
        if (frame.status == FrameStatus::Broken) {
            // Nothing after a length that cannot be stepped over can be found again.
            record->framingBroken = true;
            record->receiveBuffer.Reset();
            return 0;
        }
        if (frame.status == FrameStatus::Piece && !OnSegment(*record, frame)) ok = false;
        if (frame.status == FrameStatus::Bad) ok = false;
        // A bad frame is dropped alone; the frames after it are read now, not held back until
        // the peer sends again.
        record->receiveBuffer.Consume(int(frame.size));
    }
    return ok ? 1 : 0;
}

// Reads until the socket has nothing more, fails or the block limit is reached. End of stream and
// errors look alike here; Run learns of them through the events of its select object. Bytes left
// by the limit wait for the next read event.
int COztSocket::ReadAll(ConnectionRecord& record) {
    std::vector<uint8_t> block(static_cast<size_t>(GetReceiveSize()));
    int total = 0;
    for (int i = 0; i < kMaxBlocksPerRead; ++i) {
        const int r = ReceiveBytes(block.data(), int(block.size()));
        if (r <= 0) break;
        total += r;
        if (!OnRawData(record, block.data(), r) && !record.framingBroken)
            record.receiveBuffer.Append(block.data(), r);
    }
    m_bytesReceived += total;
    return total;
}

int COztSocket::OnRawData(ConnectionRecord& record, const uint8_t* bytes, int n) {
    (void)record;
    (void)bytes;
    (void)n;
    // An answer of 0 means the bytes were not taken, so ReadAll appends them to the receive
    // buffer. Any other answer keeps them out of the framing.
    return 0;
}

FrameView COztSocket::CheckFrame(ConnectionRecord& record) {
    return ReadFrame(record.receiveBuffer.GetData(), size_t(record.receiveBuffer.GetLength()),
                     m_maxChunk);
}

// Builds the layout DecodeMessage expects: one connection head, then each piece behind its 4-byte
// little-endian length. Pieces of 1000 and 200 bytes give the head plus 4 + 1000 + 4 + 200 = 1208
// bytes. Piece 1 clears the target, so remains of an earlier message cannot precede it.
void COztSocket::AppendSegment(CByteBuffer& target, const FrameView& frame) {
    if (frame.header.chunkIndex == 1) {
        target.Reset();
        ConnectionHead head;
        head.socket = int32_t(m_socket);
        head.messageSerial = frame.header.messageSerial;
        head.replyWanted = frame.header.replyWanted;
        head.connectionId = GetConnectionId();
        uint8_t bytes[ConnectionHead::kSize];
        plat::WriteRecord(head, bytes, sizeof bytes);
        target.Append(bytes, int(sizeof bytes));
    }
    uint8_t length[4];
    WriteLe32(length, frame.pieceLength);
    target.Append(length, 4);
    target.Append(frame.piece, frame.pieceLength);
}

// A message that never ends would otherwise grow without bound; one larger than the inflate
// side accepts is dropped, and the connection reports an error as for a bad frame.
bool COztSocket::RoomFor(const CByteBuffer& target, const FrameView& frame) {
    // A first piece counts the target as empty because AppendSegment is about to clear it. The sum
    // is made in 64 bits so that it cannot overflow before it is compared.
    const int64_t after = int64_t(frame.header.chunkIndex == 1 ? 0 : target.GetLength()) +
                          int64_t(ConnectionHead::kSize) + 4 + frame.pieceLength;
    if (after <= int64_t(kMaxReassembledMessage)) return true;
    OztLog("message %d dropped: longer than %zu bytes", frame.header.messageSerial,
           kMaxReassembledMessage);
    return false;
}

// Data pieces build up in reassembly, which needs no lock here because only the worker's path
// touches it; reply pieces go to replyBuffer, which senders reset, so that one is locked. The
// answer 0 is reported to the owner as a connection error.
int COztSocket::OnSegment(ConnectionRecord& record, const FrameView& frame) {
    const SegmentHeader& h = frame.header;
    if (h.type == SEG_DATA) {
        // With message 7 in progress after piece 2, piece 4 drops the message and is ignored
        // itself. If piece 1 of message 8 comes instead, 7 is dropped and the same frame starts 8.
        if (record.currentSerial != 0 && (h.messageSerial != record.currentSerial ||
                                          h.chunkIndex != record.lastChunkIndex + 1)) {
            // The message in progress lost a piece: it is dropped.
            record.currentSerial = 0;
            record.lastChunkIndex = 0;
            record.reassembly.Reset();
        }
        if (record.currentSerial == 0) {
            // Only a first piece starts a message; so a lost piece costs its own message and
            // never the next one.
            if (h.chunkIndex != 1) return 1;
            record.currentSerial = h.messageSerial;
        }
        // After this drop currentSerial is 0, so the remaining pieces of the large message fail
        // the first-piece test and are skipped without a further error.
        if (!RoomFor(record.reassembly, frame)) {
            record.currentSerial = 0;
            record.lastChunkIndex = 0;
            record.reassembly.Reset();
            return 0;
        }
        record.lastChunkIndex = h.chunkIndex;
        AppendSegment(record.reassembly, frame);
        if (h.lastChunk) {
            PostRequest(record);
            record.currentSerial = 0;
            record.lastChunkIndex = 0;
            record.reassembly.Reset();
        }
        return 1;
    }
    bool complete = false;
    {
        plat::CriticalSectionLock hold(record.replyBufferLock);
        const int32_t expected = record.expectedReplySerial;
        if (expected == 0) return 0;
        if (h.messageSerial < expected) return 1;  // a late reply to an abandoned request
        if (h.messageSerial > expected) {
            record.expectedReplySerial = 0;
            return 0;
        }
        // If piece 2 was the last one stored, another piece 2 is a repeat and is ignored, piece 3
        // is taken, and piece 4 shows a gap: the reply is given up and its sender waits until its
        // time-out.
        if (h.chunkIndex < record.lastReplyIndex + 1) return 1;
        if (h.chunkIndex > record.lastReplyIndex + 1) {
            record.expectedReplySerial = 0;
            return 0;
        }
        if (!RoomFor(record.replyBuffer, frame)) {
            record.expectedReplySerial = 0;
            record.replyBuffer.Reset();
            return 0;
        }
        record.lastReplyIndex = h.chunkIndex;
        AppendSegment(record.replyBuffer, frame);
        complete = h.lastChunk != 0;
    }
    // Called after the buffer lock is released. OnReply takes the buffer lock and the reply lock
    // one after the other, never nested, so no lock order between the two has to be kept.
    if (complete) OnReply(record, h.messageSerial);
    return 1;
}

int COztSocket::DecodeMessage(CByteBuffer& buffer, ConnectionHead* head, RequestRecord* record) {
    if (!plat::ReadRecord(*head, buffer.GetData(), size_t(buffer.GetLength()))) return 0;
    buffer.Consume(int(ConnectionHead::kSize));
    // The layers are undone as their own headers say; only the key is the socket's.
    const KeyNow key = TakeKeyNow();
    COztTransform transform(key.Key(), key.keyBits, key.cipherFlags, key.compressFlags);
    return UnpackMessage(buffer, transform, m_maxChunk, record);
}

// Frees what a WM_OZT_REQUEST message carries. Both objects belong to the receiver once the post
// succeeded, and either argument may be 0.
void FreePostedRequest(plat::WPARAM head, plat::LPARAM record) {
    delete reinterpret_cast<ConnectionHead*>(head);
    auto* request = reinterpret_cast<RequestRecord*>(record);
    if (!request) return;
    FreeRequestData(request);
    delete request;
}

// Takes over both records whatever happens. An owner window is preferred to an owner thread, and
// with neither set the records are freed at once.
bool COztSocket::PostToOwner(ConnectionHead* head, RequestRecord* record) {
    bool posted = false;
    if (m_ownerWnd)
        posted = plat::PostMessage(m_ownerWnd, WM_OZT_REQUEST, plat::WPARAM(head),
                                   plat::LPARAM(record)) != 0;
    else if (m_ownerThread)
        posted = plat::PostThreadMessage(m_ownerThread, WM_OZT_REQUEST, plat::WPARAM(head),
                                         plat::LPARAM(record)) != 0;
    // The owner is gone: the records come back to us.
    if (!posted) FreePostedRequest(plat::WPARAM(head), plat::LPARAM(record));
    return posted;
}

// Decodes on the worker, so the owner receives a finished request and never touches the reassembly
// buffer. A message that does not decode is dropped without a connection error.
void COztSocket::PostRequest(ConnectionRecord& record) {
    auto* head = new ConnectionHead;
    auto* request = new RequestRecord;
    if (!DecodeMessage(record.reassembly, head, request)) {
        delete head;
        delete request;
        return;
    }
    PostToOwner(head, request);
}

// The order matters: the reply and its serial are stored before the event is raised, so a sender
// that wakes and calls TakeReply finds them. A stored reply that nobody collected is freed when
// this one replaces it.
void COztSocket::OnReply(ConnectionRecord& record, int32_t serial) {
    ConnectionHead head;
    RequestRecord reply;
    int decoded;
    {
        plat::CriticalSectionLock hold(record.replyBufferLock);
        decoded = DecodeMessage(record.replyBuffer, &head, &reply);
    }
    if (!decoded) return;  // the sender waits until its time-out
    {
        plat::CriticalSectionLock hold(record.replyLock);
        FreeRequestData(&record.reply);
        record.reply = reply;  // takes over the decoded data
        record.replySerial = serial;
    }
    {
        // Only the expectation this reply answers is cleared: a newer request keeps its own.
        plat::CriticalSectionLock hold(record.replyBufferLock);
        if (record.expectedReplySerial == serial) {
            record.expectedReplySerial = 0;
            record.lastReplyIndex = 0;
        }
    }
    SetReplyEvent(record, true);
}

// Connection events travel as ordinary requests with just a request id and no payload, so the
// owner handles them with the same message and frees them the same way. The connection id lets it
// recognise an event of an earlier connection.
void COztSocket::PostConnectionEvent(int32_t requestId) {
    if (!m_ownerWnd && !m_ownerThread) return;
    auto* head = new ConnectionHead;
    head->socket = int32_t(m_socket);
    head->connectionId = GetConnectionId();
    auto* request = new RequestRecord;
    request->head.requestId = requestId;
    PostToOwner(head, request);
}

void COztSocket::PostConnectionError() {
    PostConnectionEvent(NTF_SOCKET_ERROR);
}

void COztSocket::PostConnectionClosed() {
    PostConnectionEvent(NTF_SOCKET_CLOSED);
}

void COztSocket::OnWrite() {
    SetSignal(m_writable);
}

// The event stays set until it is cleared, so a greeting that came before this wait began is found
// at once. It is cleared afterwards, or the first request would take it for a reply.
int COztSocket::WaitGreeting(uint32_t waitMs, const char* host, uint16_t port) {
    RecordPtr record = host ? FindConnection(host, port) : nullptr;
    if (!record) record = GetFirstConnection();
    if (!record) return 0;
    uint64_t generation;
    {
        std::lock_guard<std::mutex> g(m_signalLock);
        generation = m_generation;
    }
    const bool greeted = WaitReplyOrStop(*record, waitMs, generation);
    SetReplyEvent(*record, false);
    return greeted ? 1 : 0;
}

void COztSocket::OnGreeting(ConnectionRecord& record) {
    SetReplyEvent(record, true);
}

// The leading :: selects the free function; without it the method would call itself.
int COztSocket::SplitChunks(CByteBuffer& in, CByteBuffer& out, int maxChunk) {
    return ::SplitChunks(in, out, maxChunk);
}

int COztSocket::JoinChunks(CByteBuffer& in, CByteBuffer& out, int maxPiece) {
    return ::JoinChunks(in, out, maxPiece);
}

// ---- sending ----

int COztSocket::SendRequest(const ConnectionHead& head, const RequestRecord& request,
                            RequestRecord* reply, int* timedOut, uint32_t timeoutMs,
                            int32_t cipherFlags, int32_t compressFlags, int crc, const char* host,
                            uint16_t port) {
    // Counted before the stop is tested, so that Close, which raises the stop first and reads the
    // count later, either waits for this call or has it refused.
    SenderCount counted(m_activeSenders);
    uint64_t generation;
    {
        std::lock_guard<std::mutex> g(m_signalLock);
        generation = m_generation;
        if (m_stop) return 0;
    }
    RecordPtr record = host ? FindConnection(host, port) : nullptr;
    // The shared pointer keeps the record and its locks alive to the end of this call, even if
    // Close empties the map meanwhile.
    if (!record) record = GetFirstConnection();
    if (!record || record->closing.load() > 0) return 0;
    if (timedOut) *timedOut = 0;
    const KeyNow key = TakeKeyNow();
    // A flag word of 0 selects the socket's own flags, so a caller cannot switch a layer off by
    // passing 0.
    COztTransform transform(key.Key(), key.keyBits, cipherFlags ? cipherFlags : key.cipherFlags,
                            compressFlags ? compressFlags : key.compressFlags);
    CByteBuffer chunks;
    if (!PackMessage(request, transform, m_maxChunk, chunks)) return 0;
    // Only a send that waits for its reply touches the reply event: a notification sent from
    // another thread meanwhile must not clear the wake-up of a reply that has come.
    const bool wantsReply = head.replyWanted == 1;
    if (wantsReply) SetReplyEvent(*record, false);
    int32_t serial = 0;
    if (!SendChunks(*record, chunks, head.replyWanted, crc, &serial)) return 0;
    if (!wantsReply) return 1;

    // The stored reply is looked for before every wait and after every wake, so a reply that
    // came while the event was being cleared is never missed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (TakeReply(*record, serial, reply)) return 1;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) break;
        if (!WaitReplyOrStop(*record, uint32_t(left), generation)) {
            if (TakeReply(*record, serial, reply)) return 1;
            break;
        }
        SetReplyEvent(*record, false);  // an earlier request's reply, or ours: look again
    }
    // Also reached when a close or a new connection ended the wait, so this value says that no
    // reply came while waiting, not that the full time has passed.
    if (timedOut) *timedOut = 1;
    return 0;
}

// Matches by serial, so a late reply to request 5 is not given to the sender of request 6. A match
// empties the slot even when the caller passes no place for the reply.
bool COztSocket::TakeReply(ConnectionRecord& record, int32_t serial, RequestRecord* reply) {
    plat::CriticalSectionLock hold(record.replyLock);
    if (record.replySerial != serial) return false;
    if (reply) CopyRequestRecord(reply, record.reply);
    FreeRequestData(&record.reply);
    record.replySerial = 0;
    return true;
}

int COztSocket::SendChunks(ConnectionRecord& record, CByteBuffer& chunkList, int32_t replyWanted,
                           int crc, int32_t* serial) {
    if (record.closing.load() > 0 || m_socket == plat::INVALID_SOCKET || m_socket == 0 ||
        !IsConnected())
        return 0;
    {
        std::lock_guard<std::mutex> g(m_signalLock);
        if (!m_ready || m_stop) return 0;  // the worker must be there to hear the answer
    }
    // One message at a time on the wire: the peer joins a message's pieces only when nothing
    // else comes between them.
    std::lock_guard<std::mutex> sending(m_sendLock);
    // Tested again because the wait for the send lock may have been long enough for a close to
    // begin.
    if (record.closing.load() > 0) return 0;
    // Drawn under the send lock, so messages reach the wire in the order of their numbers;
    // OnSegment relies on that when it treats a smaller serial as an old reply.
    const int32_t messageSerial = NextSerial(record.send.messageCounter);
    if (serial) *serial = messageSerial;
    // Set before the first byte leaves: a quick peer could otherwise answer while no reply is
    // expected, and OnSegment would refuse it.
    if (replyWanted == 1) SetExpectedReply(record, messageSerial);
    return SendMessageFrames(
        chunkList.GetData(), size_t(chunkList.GetLength()), messageSerial, replyWanted,
        crc != 0 || m_crcEveryFrame != 0, m_maxChunk, record.send,
        [this](const uint8_t* bytes, size_t n) { return size_t(SendSegment(bytes, int(n))); });
}

int COztSocket::SendSegment(const uint8_t* frame, int n) {
    return SendAll(frame, n);
}

// Sends bytes outside the chunk framing, with 4 bytes more than the payload; n = 0 sends those 4
// alone. The send lock keeps them from landing in the middle of a message.
int COztSocket::SendRaw(const void* bytes, int n) {
    if (n < 0) return 0;
    std::vector<uint8_t> message(size_t(n) + 4);
    BuildRawMessage(static_cast<const uint8_t*>(bytes), n, message.data());
    std::lock_guard<std::mutex> sending(m_sendLock);
    return SendAll(message.data(), int(message.size())) == int(message.size()) ? 1 : 0;
}

int COztSocket::ReceiveBytes(void* bytes, int n) {
    return plat::recv(m_socket, bytes, n, 0);
}

int COztSocket::SendBytes(const void* bytes, int n) {
    return plat::send(m_socket, bytes, n, 0);
}

int COztSocket::SendBuffer(CByteBuffer& buffer) {
    const int sent = SendAll(buffer.GetData(), buffer.GetLength());
    // Only what was really sent is removed, so after a short send the rest stays at the front of
    // the buffer for another try.
    buffer.Consume(sent);
    return sent;
}

// Answers how many bytes went out, fewer than n after an error, a stop or a second without room.
// It takes no send lock itself; SendChunks and SendRaw hold it around the call.
int COztSocket::SendAll(const uint8_t* bytes, int n) {
    uint64_t generation;
    {
        std::lock_guard<std::mutex> g(m_signalLock);
        generation = m_generation;
    }
    int sent = 0;
    while (sent < n) {
        const int r = SendBytes(bytes + sent, n - sent);
        if (r > 0) {
            sent += r;
            continue;
        }
        if (r == 0 || plat::WSAGetLastError() != plat::WSAEWOULDBLOCK) break;
        // Ask the worker to watch for room, then wait for it (or the stop) up to a second.
        m_wantWrite = true;
        if (plat::DWORD tid = m_workerThreadId.load())
            plat::PostThreadMessage(tid, plat::WM_NULL, 0, 0);
        // A m_writable left over from earlier does no more than cause another try: the send
        // reports a full socket again and the next round waits properly.
        if (!WaitWritableOrStop(1000, generation)) break;
    }
    return sent;
}

void COztSocket::SetExpectedReply(ConnectionRecord& record, int32_t serial) {
    plat::CriticalSectionLock hold(record.replyBufferLock);
    record.expectedReplySerial = serial;
    // Emptied together with the piece index, so pieces of an abandoned reply cannot become the
    // start of the new one.
    record.replyBuffer.Reset();
    record.lastReplyIndex = 0;
}

int32_t COztSocket::GetExpectedReply(ConnectionRecord& record) {
    plat::CriticalSectionLock hold(record.replyBufferLock);
    return record.expectedReplySerial;
}

// ---- signals ----

void COztSocket::SetSignal(bool& flag) {
    {
        // The flag changes under the lock the waiters test it with, so none can check it, miss the
        // change and then sleep. All are woken because stop, ready, writable and reply waiters
        // share one condition variable.
        std::lock_guard<std::mutex> g(m_signalLock);
        flag = true;
    }
    m_signal.notify_all();
}

void COztSocket::SetReplyEvent(ConnectionRecord& record, bool on) {
    {
        std::lock_guard<std::mutex> g(m_signalLock);
        record.replyEvent = on;
    }
    // Clearing wakes nobody, since no waiter waits for the event to be off.
    if (on) m_signal.notify_all();
}

// Leaves the event set for the caller to clear. A stop or a newer connection wins over a reply
// that is there as well, which is why SendRequest looks for the reply once more after a false
// answer.
bool COztSocket::WaitReplyOrStop(ConnectionRecord& record, uint32_t timeoutMs,
                                 uint64_t generation) {
    std::unique_lock<std::mutex> lock(m_signalLock);
    m_signal.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                      [&] { return m_stop || m_generation != generation || record.replyEvent; });
    return record.replyEvent && !m_stop && m_generation == generation;
}

bool COztSocket::WaitWritableOrStop(uint32_t timeoutMs, uint64_t generation) {
    std::unique_lock<std::mutex> lock(m_signalLock);
    m_signal.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                      [&] { return m_stop || m_generation != generation || m_writable; });
    if (m_stop || m_generation != generation || !m_writable) return false;
    m_writable = false;  // auto reset: one waiter goes on
    return true;
}

// Sleeps the full time when no stop comes, and answers true as soon as one does.
bool COztSocket::WaitStop(uint32_t timeoutMs) {
    std::unique_lock<std::mutex> lock(m_signalLock);
    return m_signal.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_stop; });
}

bool COztSocket::WaitReady(uint32_t timeoutMs) {
    std::unique_lock<std::mutex> lock(m_signalLock);
    // A stop also ends the wait, so that a failed worker is noticed early; the second test of
    // m_ready, still under the lock, turns a stop alone into false.
    return m_signal.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        return m_ready || m_stop;
    }) && m_ready;
}

// The network library's TCP connection: it connects (or takes over a connected socket), sends a
// greeting, and runs a worker thread that watches the socket, cuts received bytes into frames,
// reassembles messages and replies, decodes them and posts each finished message to its owner
// as WM_OZT_REQUEST with a heap ConnectionHead and RequestRecord. Callers send requests on
// their own threads and may wait for the matching reply.
#pragma once
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "net/byte_buffer.h"
#include "net/ozt_compressor.h"
#include "net/wire_format.h"
#include "platform/net.h"
#include "platform/sync.h"
#include "platform/window.h"

// Messages between the threads.
constexpr plat::UINT WM_OZT_REQUEST =
    2025;  // to the owner: wParam ConnectionHead*, lParam RequestRecord*
constexpr plat::UINT WM_OZT_SOCKET =
    11025;                                 // socket notifications: low word event, high word error
constexpr plat::UINT WM_OZT_WAKE = 11026;  // to the worker: answer by setting the ready event

constexpr const char* kSocketWindowClass = "Ozt Socket Window";

// The largest message or reply one connection reassembles: as much as the inflate side takes.
constexpr size_t kMaxReassembledMessage = kZlibMaxOutput;

// Frees the two records a WM_OZT_REQUEST carries, for a receiver that drops the message or a
// queue drained without handling it.
void FreePostedRequest(plat::WPARAM head, plat::LPARAM record);

// Registers the workers' hidden window class (once per process) and removes it.
bool RegisterSocketWindowClass();
void UnregisterSocketWindowClass();

// One connection of a socket. The worker alone uses the receive and reassembly state; the reply
// and the reply reassembly are shared with the senders under their own locks.
struct ConnectionRecord {
    std::atomic<int32_t> closing{0};  // above 0: sends are refused
    bool replyEvent = false;          // guarded by the socket's signal lock
    plat::CriticalSection replyLock;
    RequestRecord reply;      // the last decoded reply
    int32_t replySerial = 0;  // the request serial that reply answers
    CByteBuffer receiveBuffer;
    CByteBuffer reassembly;
    int32_t currentSerial = 0;
    int32_t lastChunkIndex = 0;
    bool framingBroken = false;  // a frame length that cannot be stepped over was read
    plat::CriticalSection replyBufferLock;
    CByteBuffer replyBuffer;
    int32_t expectedReplySerial = 0;
    int32_t lastReplyIndex = 0;
    FrameSendState send;  // message and piece counters

    ~ConnectionRecord() { FreeRequestData(&reply); }
};

class COztSocket {
public:
    COztSocket(const uint8_t* key, int keyBits, int32_t cipherFlags, int32_t compressFlags,
               int crcEveryFrame, int maxChunk);
    virtual ~COztSocket();
    COztSocket(const COztSocket&) = delete;
    COztSocket& operator=(const COztSocket&) = delete;

    // Connects to host and port within timeoutSeconds and starts; 1 or 0 (nothing posted).
    virtual int Connect(const char* host, uint16_t port, int timeoutSeconds, plat::HWND owner,
                        plat::DWORD ownerThread, int waitGreeting, const void* greeting,
                        int greetingLength, uint32_t greetingWaitMs, int socketKind);
    // Stops the worker, closes the socket and frees the connections. Safe at any time except on
    // the worker thread itself; waiting senders wake at once.
    virtual void Close();
    // Starts on a socket that is already connected; the socket then belongs to this object.
    virtual int Attach(plat::SOCKET socket, plat::HWND owner, plat::DWORD ownerThread,
                       int waitGreeting, const void* greeting, int greetingLength,
                       uint32_t greetingWaitMs, const char* host, uint16_t port,
                       int timeoutSeconds);
    // Sends one request. Only head.replyWanted is read. With replyWanted 1 it waits up to
    // timeoutMs for the reply, which goes into *reply with data of its own (the caller frees
    // it); a wait that ends without one sets *timedOut to 1. Flags of 0 take the defaults; crc 1
    // seals every frame of this message. A null host addresses the only connection.
    virtual int SendRequest(const ConnectionHead& head, const RequestRecord& request,
                            RequestRecord* reply, int* timedOut, uint32_t timeoutMs,
                            int32_t cipherFlags, int32_t compressFlags, int crc, const char* host,
                            uint16_t port);
    virtual plat::SOCKET GetSocket() const { return m_socket; }
    virtual int32_t GetConnectionId() const { return m_connectionId.load(); }
    virtual void SetConnectionId(int32_t id) { m_connectionId.exchange(id); }
    virtual int IsConnected();
    virtual int SetKey(const uint8_t* key, int keyBits, int32_t cipherFlags, int32_t compressFlags);
    virtual int Start(plat::SOCKET socket, plat::HWND owner, plat::DWORD ownerThread,
                      int waitGreeting, const void* greeting, int greetingLength,
                      uint32_t greetingWaitMs, const char* host, uint16_t port, int timeoutSeconds,
                      int alreadyConnected);

    // Hook before received bytes are buffered; nonzero when it has taken them.
    virtual int OnRawData(ConnectionRecord& record, const uint8_t* bytes, int n);

    int GetMaxChunk() const { return m_maxChunk; }
    const uint8_t* GetKey() const;
    int GetKeyBits() const;
    int32_t GetCipherFlags() const;
    int32_t GetCompressFlags() const;

protected:
    // Makes n bytes (at most kOwnKeySize) the socket's own copy of the key, switched in one step
    // with the flags, so that the worker and the senders never read a key half replaced.
    static constexpr size_t kOwnKeySize = 128;
    int SetOwnKey(const uint8_t* bytes, size_t n, int keyBits, int32_t cipherFlags,
                  int32_t compressFlags);

    using RecordPtr = std::shared_ptr<ConnectionRecord>;

    // Connection map.
    virtual void MarkConnectionsClosing();
    virtual void FreeConnections();
    virtual RecordPtr AddConnection(const char* host, uint16_t port);
    virtual RecordPtr FindConnection(const char* host, uint16_t port);
    virtual RecordPtr GetFirstConnection();
    virtual void SetConnection(const char* host, uint16_t port, RecordPtr record);

    // Socket set-up.
    virtual plat::SOCKET CreateSocket();
    virtual int ConnectSocket(const char* host, uint16_t port, int timeoutSeconds,
                              int alreadyConnected);
    virtual int BindSocket(const char* host, uint16_t port);
    virtual plat::HWND CreateNotifyWindow();
    virtual int WaitThreadReady();

    // The worker thread.
    virtual void Run();
    virtual FrameView CheckFrame(ConnectionRecord& record);
    // 1 when the piece was taken or ignored, 0 when it is refused (a connection error).
    virtual int OnSegment(ConnectionRecord& record, const FrameView& frame);
    virtual void PostRequest(ConnectionRecord& record);
    virtual void OnReply(ConnectionRecord& record, int32_t serial);
    virtual void PostConnectionError();
    virtual void PostConnectionClosed();
    virtual int OnRead();
    virtual void OnWrite();

    // Sending.
    virtual int SendChunks(ConnectionRecord& record, CByteBuffer& chunkList, int32_t replyWanted,
                           int crc, int32_t* serial);
    virtual int SendSegment(const uint8_t* frame, int n);
    virtual int SendRaw(const void* bytes, int n);
    virtual int ReceiveBytes(void* bytes, int n);
    virtual int SendBytes(const void* bytes, int n);
    virtual int ReadAll(ConnectionRecord& record);
    virtual int SendBuffer(CByteBuffer& buffer);
    virtual int GetReceiveSize() { return 4096; }
    virtual void SetExpectedReply(ConnectionRecord& record, int32_t serial);
    virtual int32_t GetExpectedReply(ConnectionRecord& record);
    virtual void AppendSegment(CByteBuffer& target, const FrameView& frame);
    virtual int WaitGreeting(uint32_t waitMs, const char* host, uint16_t port);
    virtual void OnGreeting(ConnectionRecord& record);
    virtual int SplitChunks(CByteBuffer& in, CByteBuffer& out, int maxChunk);
    virtual int JoinChunks(CByteBuffer& in, CByteBuffer& out, int maxPiece);

private:
    static std::string MapKey(const char* host, uint16_t port);
    // Decodes a reassembly buffer ([ConnectionHead][chunk list]) into a new record; 0 when it
    // does not decode.
    int DecodeMessage(CByteBuffer& buffer, ConnectionHead* head, RequestRecord* record);
    bool PostToOwner(ConnectionHead* head, RequestRecord* record);
    bool RoomFor(const CByteBuffer& target, const FrameView& frame);
    // Sends n bytes, waiting for room when the socket is full; answers the bytes sent.
    int SendAll(const uint8_t* bytes, int n);
    void PostConnectionEvent(int32_t requestId);
    void SetReplyEvent(ConnectionRecord& record, bool on);
    // Hands the stored reply to the request of that serial (a copy into *reply when given).
    bool TakeReply(ConnectionRecord& record, int32_t serial, RequestRecord* reply);
    // Waits until the reply event of record or the stop event is set, or the time passes:
    // 1 for the reply, 0 otherwise.
    bool WaitReplyOrStop(ConnectionRecord& record, uint32_t timeoutMs, uint64_t generation);
    // 1 when the socket became writable, 0 on stop or after timeoutMs.
    bool WaitWritableOrStop(uint32_t timeoutMs, uint64_t generation);
    bool WaitStop(uint32_t timeoutMs);
    bool WaitReady(uint32_t timeoutMs);
    void SetSignal(bool& flag);

    std::atomic<plat::SOCKET> m_socket{plat::INVALID_SOCKET};
    std::atomic<int32_t> m_connectionId{0};
    // The key and the flag words: a key passed to SetKey stays the caller's; SetOwnKey's bytes
    // are copied into m_ownKey. Read by the worker and the senders through KeyNow.
    struct KeyNow;
    KeyNow TakeKeyNow() const;
    mutable std::mutex m_keyLock;
    const uint8_t* m_key = nullptr;
    std::array<uint8_t, kOwnKeySize> m_ownKey{};
    int m_keyBits = 0;
    int32_t m_cipherFlags = 0;
    int32_t m_compressFlags = 0;
    int m_crcEveryFrame = 0;
    int m_maxChunk = 0;
    int m_waitGreeting = 0;
    plat::HWND m_ownerWnd = 0;
    plat::DWORD m_ownerThread = 0;
    std::thread m_worker;
    std::atomic<plat::DWORD> m_workerThreadId{0};
    std::atomic<plat::HWND> m_hwnd{0};
    std::atomic<bool> m_quit{false};       // the worker leaves its loop
    std::atomic<bool> m_wantWrite{false};  // a sender waits for the socket to take bytes

    // The stop (manual), writable (auto) and ready (manual) events and each record's reply
    // event share one lock and condition, so that a thread can wait for two of them at once.
    std::mutex m_signalLock;
    std::condition_variable m_signal;
    bool m_stop = false;
    bool m_writable = false;
    bool m_ready = false;
    uint64_t m_generation = 0;  // counts starts, so that a straggler never waits on a new run

    std::atomic<int64_t> m_bytesReceived{0};
    std::atomic<int32_t> m_readEvents{0};
    plat::CriticalSection m_mapLock;
    std::map<std::string, RecordPtr> m_connections;
    std::atomic<int32_t> m_activeSenders{0};
    std::mutex m_sendLock;  // one message's frames at a time
};

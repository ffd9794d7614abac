// The bytes the network library puts on a TCP connection: request bodies, segment headers and
// frames with their CRC-32, the checks with which frames are taken off a connection, and the
// per-connection sending of a message's pieces.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/record_io.h"

// Segment types.
constexpr int32_t SEG_DATA = 1;   // a piece of a request or notification
constexpr int32_t SEG_REPLY = 2;  // a piece of a reply

// Request ids the socket puts into the records that report a connection's end; never on the wire.
constexpr int32_t NTF_SOCKET_CLOSED = 1;
constexpr int32_t NTF_SOCKET_ERROR = 2;

constexpr int kRequestHeadSize = 24;
constexpr int kRequestBodyHeadSize = 28;  // RequestHead and dataLength
constexpr int kSegmentHeaderSize = 52;
constexpr int kFrameHeadSize = 60;       // frameLength, SegmentHeader, pieceLength
constexpr int kFramePieceOverhead = 56;  // N = piece length + 56
constexpr int kShortFrameLength = 24;    // the one accepted N below 57

// The wire's 32-bit words at raw offsets the caller has checked.
inline int32_t ReadLe32(const uint8_t* p) {
    return plat::GetLeI32(p);
}
inline void WriteLe32(uint8_t* p, int32_t value) {
    plat::SetLeI32(p, value);
}

struct RequestHead {
    static constexpr size_t kSize = kRequestHeadSize;
    int32_t reserved0 = 0;
    int32_t requestId = 0;  // a request's or notification's code; in a reply the result code
    int32_t reserved[4] = {};

    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.reserved0), v(r.requestId), v(r.reserved);
    }
};
static_assert(sizeof(RequestHead) == kRequestHeadSize);

// The head of a game message inside a game-data request or notification body (the client's and
// the stand-in server's): room, user, message code, 0, payload length; the payload follows it.
struct GameDataHead {
    static constexpr size_t kSize = 20;
    int32_t roomId = 0, userId = 0, messageCode = 0, zero = 0, length = 0;
    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.roomId), v(r.userId), v(r.messageCode), v(r.zero), v(r.length);
    }
};
static_assert(plat::RecordSize<GameDataHead>() == GameDataHead::kSize);

// A request, reply or notification in memory. The data block belongs to whoever holds the
// record; FreeRequestData releases it.
struct RequestRecord {
    RequestHead head;
    int32_t dataLength = 0;
    uint8_t* data = nullptr;  // dataLength bytes, null when the length is 0
};

// Frees the record's data and nulls the pointer; the record itself stays.
void FreeRequestData(RequestRecord* record);
// Gives target a copy of source with a data block of its own; returns the data length.
int32_t CopyRequestRecord(RequestRecord* target, const RequestRecord& source);

// Travels with every delivered RequestRecord; the sender reads only replyWanted.
struct ConnectionHead {
    static constexpr size_t kSize = 24;
    int32_t socket = 0;
    int32_t messageSerial = 0;
    int32_t replyWanted = 0;
    int32_t connectionId = 0;
    int32_t reserved[2] = {};

    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.socket), v(r.messageSerial), v(r.replyWanted), v(r.connectionId), v(r.reserved);
    }
};
static_assert(sizeof(ConnectionHead) == ConnectionHead::kSize);

struct SegmentHeader {
    int32_t type = 0;
    int32_t chunkSerial = 0;
    int32_t crcFlag = 0;
    int32_t crc = 0;
    int32_t reserved1 = 0;
    int32_t reserved2 = 0;
    int32_t messageSerial = 0;
    int32_t chunkIndex = 0;
    int32_t lastChunk = 0;
    int32_t reserved3 = 0;
    int32_t replyWanted = 0;
    int32_t reserved4 = 0;
    int32_t reserved5 = 0;

    static constexpr size_t kSize = kSegmentHeaderSize;
    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.type), v(r.chunkSerial), v(r.crcFlag), v(r.crc), v(r.reserved1), v(r.reserved2);
        v(r.messageSerial), v(r.chunkIndex), v(r.lastChunk), v(r.reserved3), v(r.replyWanted);
        v(r.reserved4), v(r.reserved5);
    }
};
static_assert(sizeof(SegmentHeader) == kSegmentHeaderSize);

void WriteSegmentHeader(const SegmentHeader& header, uint8_t* out);
// Reads the first `available` header bytes (at most 52); fields beyond them read as 0.
SegmentHeader ReadSegmentHeader(const uint8_t* in, size_t available = kSegmentHeaderSize);

// Writes the frame of one piece into out, which needs room for pieceLength + 60 bytes; with
// withCrc the frame is sealed with its CRC-32. Returns the frame's size on the wire.
size_t BuildFrame(const SegmentHeader& header, const uint8_t* piece, int32_t pieceLength,
                  bool withCrc, uint8_t* out);

// The 4-byte length and the bytes, without a segment header (the greeting).
size_t BuildRawMessage(const uint8_t* bytes, int32_t n, uint8_t* out);

enum class FrameStatus {
    NeedMore,  // not a whole frame yet
    Piece,     // a frame with a piece: hand it on, then drop `size` bytes
    Skip,      // a well-formed frame without a piece (N = 24): drop `size` bytes
    Bad,       // a bad frame: drop `size` bytes and report a connection error
    Broken,    // a length that cannot be stepped over: report an error, consume nothing
};

struct FrameView {
    FrameStatus status = FrameStatus::NeedMore;
    size_t size = 0;  // bytes the frame takes on the wire, N + 4
    SegmentHeader header;
    const uint8_t* piece = nullptr;
    int32_t pieceLength = 0;
};

// Checks the frame at the front of `available` buffered bytes: its length (24 or 57..maxChunk +
// 56), its CRC-32 when it carries one, its type, serial and index, and that its piece length is
// N - 56. A length above the largest frame is refused as soon as it is read, without waiting for
// (and buffering) that many bytes.
FrameView ReadFrame(const uint8_t* data, size_t available, int32_t maxChunk);

// Per-connection sending state: the counters from which each message and each piece takes its
// serial, and whether a frame went out only in part, which leaves the peer's reader in the middle
// of a frame: every later send on the connection then fails.
// Several threads may send on one connection, so the fields are atomic.
struct FrameSendState {
    std::atomic<int32_t> messageCounter{0};
    std::atomic<int32_t> pieceCounter{0};
    std::atomic<bool> broken{false};
};

// The next serial from a counter: incremented before use, so the first is 1; after the largest
// positive value it starts again at 1, as serials must be positive.
int32_t NextSerial(std::atomic<int32_t>& counter);

// Sends the bytes and answers how many went out.
using SendBytesFn = std::function<size_t(const uint8_t* bytes, size_t n)>;

// Sends the pieces of a chunk list ([4-byte length][piece]...) of one message as frames of type
// SEG_DATA with the message serial given. Answers 1 when every frame went out whole; a short send
// ends the message with 0 (pieces already sent stay sent) and, when part of a frame went out,
// marks the state broken.
int SendMessageFrames(const uint8_t* chunkList, size_t n, int32_t messageSerial,
                      int32_t replyWanted, bool withCrc, int32_t maxChunk, FrameSendState& state,
                      const SendBytesFn& send);

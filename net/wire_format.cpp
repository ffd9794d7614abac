// Frames on the wire: building and sealing them, checking them as they are read, and sending a
// message's pieces.
#include "net/wire_format.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "net/crc32.h"

namespace {

// Frame offsets of the two CRC fields (the segment header starts at 4).
constexpr size_t kCrcFlagOffset = 12;
constexpr size_t kCrcOffset = 16;

// The CRC-32 of a frame as if its crcFlag and crc fields were zero, without touching the bytes.
uint32_t FrameCrc(const uint8_t* frame, size_t size) {
    static const uint8_t zeros[8] = {};
    uint32_t crc = Crc32UpdateFast(0xFFFFFFFFu, frame, kCrcFlagOffset);
    crc = Crc32UpdateFast(crc, zeros, sizeof zeros);
    crc = Crc32UpdateFast(crc, frame + kCrcOffset + 4, size - kCrcOffset - 4);
    return ~crc;
}

}  // namespace

void FreeRequestData(RequestRecord* record) {
    if (record == nullptr) return;
    delete[] record->data;
    record->data = nullptr;
}

int32_t CopyRequestRecord(RequestRecord* target, const RequestRecord& source) {
    target->head = source.head;
    target->dataLength = source.dataLength;
    target->data = nullptr;
    if (source.dataLength > 0 && source.data != nullptr) {
        target->data = new uint8_t[size_t(source.dataLength)];
        std::memcpy(target->data, source.data, size_t(source.dataLength));
    } else {
        target->dataLength = 0;
    }
    return target->dataLength;
}

void WriteSegmentHeader(const SegmentHeader& h, uint8_t* out) {
    plat::WriteRecord(h, out, kSegmentHeaderSize);
}

SegmentHeader ReadSegmentHeader(const uint8_t* in, size_t available) {
    uint8_t bytes[kSegmentHeaderSize] = {};
    const size_t whole = std::min<size_t>(available, kSegmentHeaderSize) / 4 * 4;
    if (whole) std::memcpy(bytes, in, whole);
    SegmentHeader h;
    plat::ReadRecord(h, bytes, sizeof bytes);
    return h;
}

size_t BuildFrame(const SegmentHeader& header, const uint8_t* piece, int32_t pieceLength,
                  bool withCrc, uint8_t* out) {
    const size_t size = size_t(pieceLength) + kFrameHeadSize;
    SegmentHeader h = header;
    h.crcFlag = 0;
    h.crc = 0;
    WriteLe32(out, pieceLength + kFramePieceOverhead);
    WriteSegmentHeader(h, out + 4);
    WriteLe32(out + 4 + kSegmentHeaderSize, pieceLength);
    if (pieceLength > 0) std::memcpy(out + kFrameHeadSize, piece, size_t(pieceLength));
    if (withCrc) {
        uint32_t crc = Crc32Compute(out, size);
        WriteLe32(out + kCrcOffset, int32_t(crc));
        WriteLe32(out + kCrcFlagOffset, 1);
    }
    return size;
}

size_t BuildRawMessage(const uint8_t* bytes, int32_t n, uint8_t* out) {
    WriteLe32(out, n);
    if (n > 0) std::memcpy(out + 4, bytes, size_t(n));
    return size_t(n) + 4;
}

FrameView ReadFrame(const uint8_t* data, size_t available, int32_t maxChunk) {
    FrameView v;
    if (available <= 4) return v;
    const int32_t n = ReadLe32(data);
    const int64_t largest = int64_t{maxChunk} + kFramePieceOverhead;
    if (n <= 0 || n > largest) {
        v.status = FrameStatus::Broken;
        return v;
    }
    if (available < size_t(n) + 4) return v;
    v.size = size_t(n) + 4;
    v.status = FrameStatus::Bad;
    if (n != kShortFrameLength && n < kFramePieceOverhead + 1) return v;

    // Only the header bytes inside the frame are read: a 24-byte frame ends inside the header.
    v.header = ReadSegmentHeader(
        data + 4, size_t(n) < size_t(kSegmentHeaderSize) ? size_t(n) : size_t(kSegmentHeaderSize));
    // crcFlag is 0 or 1; any other value is a damaged flag that the CRC (computed with the flag
    // zeroed) could not notice.
    if (v.header.crcFlag != 0 && v.header.crcFlag != 1) return v;
    if (v.header.crcFlag != 0 && FrameCrc(data, v.size) != uint32_t(v.header.crc)) return v;
    if (v.header.type != SEG_DATA && v.header.type != SEG_REPLY) return v;
    if (n == kShortFrameLength) {
        // Carries no serial, index or piece; there is nothing in it to hand on.
        v.status = FrameStatus::Skip;
        return v;
    }
    if (v.header.messageSerial <= 0 || v.header.chunkIndex <= 0) return v;
    const int32_t pieceLength = ReadLe32(data + 4 + kSegmentHeaderSize);
    if (pieceLength != n - kFramePieceOverhead) return v;
    v.piece = data + kFrameHeadSize;
    v.pieceLength = pieceLength;
    v.status = FrameStatus::Piece;
    return v;
}

int32_t NextSerial(std::atomic<int32_t>& counter) {
    int32_t current = counter.load(std::memory_order_relaxed);
    int32_t next;
    do {
        next = current == INT_MAX || current < 0 ? 1 : current + 1;
    } while (!counter.compare_exchange_weak(current, next, std::memory_order_relaxed));
    return next;
}

int SendMessageFrames(const uint8_t* chunkList, size_t n, int32_t messageSerial,
                      int32_t replyWanted, bool withCrc, int32_t maxChunk, FrameSendState& state,
                      const SendBytesFn& send) {
    if (state.broken.load() || maxChunk < 1) return 0;
    // Count the pieces first: lastChunk must be known on each frame, and a chunk list that does
    // not parse sends nothing at all.
    int32_t pieces = 0;
    int32_t largest = 0;
    for (size_t at = 0; at < n;) {
        if (n - at < 4) return 0;
        const int32_t length = ReadLe32(chunkList + at);
        if (length <= 0 || length > maxChunk || size_t(length) > n - at - 4) return 0;
        at += 4 + size_t(length);
        ++pieces;
        if (length > largest) largest = length;
    }
    std::vector<uint8_t> frame(size_t(largest) + kFrameHeadSize);
    size_t at = 0;
    for (int32_t index = 1; index <= pieces; ++index) {
        const int32_t length = ReadLe32(chunkList + at);
        SegmentHeader h;
        h.type = SEG_DATA;
        h.chunkSerial = NextSerial(state.pieceCounter);
        h.messageSerial = messageSerial;
        h.chunkIndex = index;
        h.lastChunk = index == pieces ? 1 : 0;
        h.replyWanted = replyWanted;
        const size_t size = BuildFrame(h, chunkList + at + 4, length, withCrc, frame.data());
        at += 4 + size_t(length);
        const size_t sent = send(frame.data(), size);
        if (sent != size) {
            if (sent > 0) state.broken.store(true);
            return 0;
        }
    }
    return 1;
}

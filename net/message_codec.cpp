// Request bodies and whole messages, between records and chunk lists.
#include "net/message_codec.h"

#include <cstring>

#include "net/chunk_list.h"

// Turns request records into packed chunk lists and back. Packing writes the body, encodes it and
// then splits it; unpacking joins, decodes and parses, in exactly the reverse order. Each stage
// reports failure as 0, which stops the chain and becomes the result.
int WriteRequestBody(const RequestRecord& record, CByteBuffer& out) {
    out.Reset();
    if (record.dataLength < 0 || (record.dataLength > 0 && record.data == nullptr)) return 0;
    uint8_t head[kRequestBodyHeadSize];
    plat::WriteRecord(record.head, head, sizeof head);
    WriteLe32(head + kRequestHeadSize, record.dataLength);
    if (out.Append(head, sizeof head) != int(sizeof head)) return 0;
    // When this append fails, out already holds the head, so callers must go by the result and not
    // by the buffer's length.
    if (record.dataLength > 0 && out.Append(record.data, record.dataLength) != record.dataLength)
        return 0;
    return 1;
}

int ReadRequestBody(const uint8_t* bytes, int n, RequestRecord* out) {
    if (bytes == nullptr || n < kRequestBodyHeadSize) return 0;
    const int32_t dataLength = ReadLe32(bytes + kRequestHeadSize);
    // n is at least the head size here, so the subtraction cannot go negative. With the 28-byte
    // head and n = 38, a dataLength up to 10 passes.
    if (dataLength < 0 || dataLength > n - kRequestBodyHeadSize) return 0;
    RequestRecord r;
    plat::ReadRecord(r.head, bytes, size_t(n));
    r.dataLength = dataLength;
    if (dataLength > 0) {
        // The record needs its own copy, since UnpackMessage parses from a local buffer that is
        // gone when it returns.
        r.data = new uint8_t[size_t(dataLength)];
        std::memcpy(r.data, bytes + kRequestBodyHeadSize, size_t(dataLength));
    }
    *out = r;
    return 1;
}

int PackMessage(const RequestRecord& record, COztTransform& transform, int maxChunk,
                CByteBuffer& chunkList) {
    chunkList.Reset();
    CByteBuffer message;
    if (!WriteRequestBody(record, message)) return 0;
    if (!transform.Apply(message, XF_ENCODE)) return 0;
    return SplitChunks(message, chunkList, maxChunk);
}

int UnpackMessage(CByteBuffer& chunkList, COztTransform& transform, int maxChunk,
                  RequestRecord* out) {
    CByteBuffer message;
    if (JoinChunks(chunkList, message, maxChunk) == 0) return 0;
    if (!transform.Apply(message, XF_DECODE)) return 0;
    return ReadRequestBody(message.GetData(), message.GetLength(), out);
}

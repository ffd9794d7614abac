// SplitChunks and JoinChunks over byte buffers.
#include "net/chunk_list.h"

#include <exception>
#include <new>

#include "net/ozt_log.h"
#include "net/wire_format.h"

// Converts between one contiguous message and a list of length-prefixed pieces. Splitting writes a
// 4-byte length and then the bytes for each piece; joining walks the list, checks each length and
// appends only the content. Both empty out before they read in, so the two must be different
// buffers.
int SplitChunks(CByteBuffer& in, CByteBuffer& out, int maxChunk) {
    out.Reset();
    if (maxChunk < 1) return 0;
    const int total = in.GetLength();
    // Room for the prefixes as well: 10 bytes in pieces of 4 make 3 pieces and 10 + 12 = 22 bytes.
    out.Reserve(total + (total / maxChunk + 1) * 4);
    int pieces = 0;
    for (int at = 0; at < total; at += maxChunk) {
        const int n = total - at < maxChunk ? total - at : maxChunk;
        uint8_t length[4];
        WriteLe32(length, n);
        out.Append(length, 4);
        out.Append(in.GetData(at), n);
        ++pieces;
    }
    in.Reset();
    return pieces;
}

int JoinChunks(CByteBuffer& in, CByteBuffer& out, int maxPiece) {
    out.Reset();
    int pieces = 0;
    // Declared outside the try block so that the handler can log the last length read.
    long length = 0;
    try {
        const int total = in.GetLength();
        // The joined message is never longer than the list; growing once keeps the appends
        // from moving the content again for every piece.
        out.Reserve(total);
        int at = 0;
        // Five bytes are a length and at least one byte of content.
        while (total - at >= 5) {
            length = ReadLe32(in.GetData(at));
            at += 4;
            if (length > maxPiece) {
                OztLog("packet length error! len = %ld", length);
                in.Reset();
                out.Reset();
                return 0;
            }
            // at is already past the prefix, so total - at is what really follows. A length of
            // zero passes and counts as a piece.
            if (length < 0 || length > total - at) {
                in.Reset();
                out.Reset();
                return 0;
            }
            // A short append is thrown into the handler below, which empties both buffers.
            if (out.Append(in.GetData(at), int(length)) != int(length)) throw std::bad_alloc();
            at += int(length);
            ++pieces;
        }
    } catch (const std::exception&) {
        OztLog("packet decompose error! len = %ld", length);
        in.Reset();
        out.Reset();
        return 0;
    }
    in.Reset();
    return pieces;
}

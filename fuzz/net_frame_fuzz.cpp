// Feeds arbitrary bytes, as they would arrive on a connection, to the frame reader, joins the
// pieces of each message and decodes it through both layers.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "net/message_codec.h"
#include "net/wire_format.h"

namespace {

const uint8_t kKey[16] = {0x10, 0x21, 0x32, 0x43, 0x54, 0x65, 0x76, 0x87,
                          0x98, 0xA9, 0xBA, 0xCB, 0xDC, 0xED, 0xFE, 0x0F};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first byte picks the piece size the reader accepts; the rest is the stream, fed in
    // two reads so that frames straddle them.
    if (size < 2) return 0;
    const int32_t maxChunk = data[0] & 1 ? 4000 : 64;
    data += 1;
    size -= 1;
    COztTransform transform(kKey, 128, 0, 0);
    std::vector<uint8_t> buffered;
    CByteBuffer pieces;
    const size_t half = size / 2;
    for (int part = 0; part < 2; ++part) {
        const uint8_t* p = part ? data + half : data;
        buffered.insert(buffered.end(), p, p + (part ? size - half : half));
        for (;;) {
            FrameView v = ReadFrame(buffered.data(), buffered.size(), maxChunk);
            if (v.status == FrameStatus::NeedMore || v.status == FrameStatus::Broken) break;
            if (v.status == FrameStatus::Piece) {
                uint8_t len[4];
                WriteLe32(len, v.pieceLength);
                pieces.Append(len, 4);
                pieces.Append(v.piece, v.pieceLength);
                if (v.header.lastChunk) {
                    RequestRecord r;
                    if (UnpackMessage(pieces, transform, maxChunk, &r)) FreeRequestData(&r);
                    pieces.Reset();
                }
            }
            buffered.erase(buffered.begin(), buffered.begin() + std::ptrdiff_t(v.size));
        }
    }
    return 0;
}

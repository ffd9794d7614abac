// Frames on the wire: building, sealing and checking them, and sending a message's pieces.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "net/crc32.h"
#include "net/wire_format.h"

namespace {

// Longest piece the tests allow. The accepted lengths follow from it: a full piece gives N = 4000
// + 56 = 4056, so 4057 in LengthChecks and the 4001-byte piece in MalformedChunkListSendsNothing
// are each one too many. Change those numbers along with it.
constexpr int32_t kMaxChunk = 4000;

// Sizes the buffer for head and piece before calling BuildFrame, which writes through a bare
// pointer, then checks that the returned length fills it exactly. The mismatch check is an EXPECT,
// so the test carries on and still gets the buffer.
std::vector<uint8_t> Frame(const SegmentHeader& h, const std::vector<uint8_t>& piece, bool crc) {
    std::vector<uint8_t> out(piece.size() + kFrameHeadSize);
    size_t n = BuildFrame(h, piece.data(), int32_t(piece.size()), crc, out.data());
    EXPECT_EQ(n, out.size());
    return out;
}

// Gives a header that passes ReadFrame's checks with the default arguments. The flags are set to 1
// so that a field written to the wrong offset shows up against the zeros around it.
SegmentHeader DataHeader(int32_t serial = 1, int32_t index = 1) {
    SegmentHeader h;
    h.type = SEG_DATA;
    h.chunkSerial = 9;
    h.messageSerial = serial;
    h.chunkIndex = index;
    h.lastChunk = 1;
    h.replyWanted = 1;
    return h;
}

TEST(Frame, LayoutFieldByField) {
    std::vector<uint8_t> piece = {'a', 'b', 'c'};
    auto f = Frame(DataHeader(7, 2), piece, true);
    ASSERT_EQ(f.size(), 63u);
    // N does not count its own four bytes: the frame is 60 + 3 = 63 bytes long and N is 59.
    EXPECT_EQ(ReadLe32(&f[0]), 59);  // N = 3 + 56
    EXPECT_EQ(ReadLe32(&f[4]), SEG_DATA);
    EXPECT_EQ(ReadLe32(&f[8]), 9);   // chunkSerial
    EXPECT_EQ(ReadLe32(&f[12]), 1);  // crcFlag
    EXPECT_EQ(ReadLe32(&f[28]), 7);  // messageSerial
    EXPECT_EQ(ReadLe32(&f[32]), 2);  // chunkIndex
    EXPECT_EQ(ReadLe32(&f[36]), 1);  // lastChunk
    EXPECT_EQ(ReadLe32(&f[44]), 1);  // replyWanted
    EXPECT_EQ(ReadLe32(&f[56]), 3);  // pieceLength
    EXPECT_EQ(std::string(f.begin() + 60, f.end()), "abc");
    // These are the header words that no other check here reads, so a value straying into one of
    // them is caught.
    for (int off : {20, 24, 40, 48, 52}) EXPECT_EQ(ReadLe32(&f[off]), 0) << off;
    // The CRC covers the whole frame with both CRC fields zero.
    auto copy = f;
    // Eight bytes from offset 12 take in crcFlag and the CRC at 16. The copy is cleared rather
    // than f, because the stored CRC is still needed for the comparison.
    std::memset(&copy[12], 0, 8);
    EXPECT_EQ(uint32_t(ReadLe32(&f[16])), Crc32Compute(copy.data(), copy.size()));

    auto plain = Frame(DataHeader(7, 2), piece, false);
    EXPECT_EQ(ReadLe32(&plain[12]), 0);
    EXPECT_EQ(ReadLe32(&plain[16]), 0);
}

TEST(Frame, ReadsBackAndWaitsForWholeFrames) {
    std::vector<uint8_t> piece(100, 0x5A);
    auto f = Frame(DataHeader(3, 1), piece, true);
    // Tries each proper prefix, from no bytes at all to one short of the full 160, including those
    // too short to hold the length field.
    for (size_t have = 0; have < f.size(); ++have)
        ASSERT_EQ(ReadFrame(f.data(), have, kMaxChunk).status, FrameStatus::NeedMore) << have;
    auto v = ReadFrame(f.data(), f.size(), kMaxChunk);
    ASSERT_EQ(v.status, FrameStatus::Piece);
    EXPECT_EQ(v.size, f.size());
    EXPECT_EQ(v.pieceLength, 100);
    // The piece is a pointer into the caller's buffer, not a copy, so it can be used only while
    // that buffer stays alive and in place.
    EXPECT_EQ(v.piece, f.data() + 60);
    EXPECT_EQ(v.header.messageSerial, 3);
    EXPECT_EQ(v.header.replyWanted, 1);
}

TEST(Frame, AFlippedByteAnywhereIsRefused) {
    std::vector<uint8_t> piece = {1, 2, 3, 4, 5};
    auto f = Frame(DataHeader(), piece, true);
    for (size_t i = 0; i < f.size(); ++i) {
        // The lowest and highest bit of each byte lead to different outcomes in the length field.
        // N is 61 here: flipping 0x80 in byte 0 gives 189 and the frame waits for more, while
        // flipping 0x80 in byte 3 makes N negative.
        for (uint8_t bit : {0x01, 0x80}) {
            auto bad = f;
            bad[i] ^= bit;
            auto v = ReadFrame(bad.data(), bad.size(), kMaxChunk);
            // crcFlag 1 -> 0 turns the check off, and such a frame is taken unchecked.
            if (i == 12 && bit == 0x01) continue;
            // A flip in the length field either leaves the frame waiting for bytes that will not
            // come, or is refused; it is never taken.
            EXPECT_NE(v.status, FrameStatus::Piece) << "byte " << i << " bit " << int(bit);
        }
    }
    // Without a CRC the same frame is taken unchecked, even on a socket that seals every frame.
    auto plain = Frame(DataHeader(), piece, false);
    // Offset 62 is the third byte of the piece, which starts at 60. The header stays valid, so
    // only a CRC could have noticed the change.
    plain[62] ^= 0xFF;
    EXPECT_EQ(ReadFrame(plain.data(), plain.size(), kMaxChunk).status, FrameStatus::Piece);
}

TEST(Frame, LengthChecks) {
    struct Case {
        int32_t n;
        FrameStatus status;
    };
    // 57..maxChunk + 56 carry a piece; 24 is a short frame; others are refused; lengths that
    // cannot be stepped over leave the stream broken.
    const Case cases[] = {{0, FrameStatus::Broken},         {-1, FrameStatus::Broken},
                          {INT32_MIN, FrameStatus::Broken}, {23, FrameStatus::Bad},
                          {24, FrameStatus::Skip},          {25, FrameStatus::Bad},
                          {56, FrameStatus::Bad},           {57, FrameStatus::Piece},
                          {4056, FrameStatus::Piece},       {4057, FrameStatus::Broken},
                          {INT32_MAX, FrameStatus::Broken}};
    for (const auto& c : cases) {
        // Zeroed, so crcFlag is 0 and no CRC is needed. 5000 bytes hold the longest acceptable
        // frame, 4056 + 4 = 4060, so no case comes back as NeedMore for want of data.
        std::vector<uint8_t> buf(5000, 0);
        WriteLe32(&buf[0], c.n);
        WriteLe32(&buf[4], SEG_DATA);
        WriteLe32(&buf[28], 1);
        WriteLe32(&buf[32], 1);
        // Keeps pieceLength in agreement with N, so that the length alone decides the result.
        // Below 56 there is no room for a piece and the field stays 0.
        if (c.n >= 56) WriteLe32(&buf[56], c.n - 56);
        auto v = ReadFrame(buf.data(), buf.size(), kMaxChunk);
        EXPECT_EQ(v.status, c.status) << c.n;
        // Refused and skipped frames must still report their full size, N + 4, since the reader
        // needs it to step to the next frame. A broken stream has no next frame to find, so its
        // size is not checked.
        if (c.status != FrameStatus::Broken) {
            EXPECT_EQ(v.size, size_t(c.n) + 4) << c.n;
        }
    }
    // A huge length is refused from its first bytes, before its frame could arrive.
    uint8_t head[8] = {};
    // With only 8 bytes present, NeedMore would leave the reader waiting for about a gigabyte.
    WriteLe32(head, 1 << 30);
    EXPECT_EQ(ReadFrame(head, sizeof head, kMaxChunk).status, FrameStatus::Broken);
}

TEST(Frame, HeaderChecks) {
    struct Case {
        int32_t type, serial, index, pieceLength;
        FrameStatus status;
    };
    // The first two rows are valid; each later row spoils one field. The piece lengths 3, 5, -1
    // and 4000 fail because N = 60 leaves exactly 60 - 56 = 4 bytes; 4000 is within kMaxChunk and
    // is still refused.
    const Case cases[] = {
        {SEG_DATA, 1, 1, 4, FrameStatus::Piece}, {SEG_REPLY, 5, 2, 4, FrameStatus::Piece},
        {0, 1, 1, 4, FrameStatus::Bad},          {3, 1, 1, 4, FrameStatus::Bad},
        {SEG_DATA, 0, 1, 4, FrameStatus::Bad},   {SEG_DATA, -2, 1, 4, FrameStatus::Bad},
        {SEG_DATA, 1, 0, 4, FrameStatus::Bad},   {SEG_DATA, 1, -1, 4, FrameStatus::Bad},
        {SEG_DATA, 1, 1, 3, FrameStatus::Bad},   {SEG_DATA, 1, 1, 5, FrameStatus::Bad},
        {SEG_DATA, 1, 1, -1, FrameStatus::Bad},  {SEG_DATA, 1, 1, 4000, FrameStatus::Bad},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> buf(64, 0);
        WriteLe32(&buf[0], 60);
        WriteLe32(&buf[4], c.type);
        WriteLe32(&buf[28], c.serial);
        WriteLe32(&buf[32], c.index);
        WriteLe32(&buf[56], c.pieceLength);
        auto v = ReadFrame(buf.data(), buf.size(), kMaxChunk);
        EXPECT_EQ(v.status, c.status)
            << c.type << "/" << c.serial << "/" << c.index << "/" << c.pieceLength;
        // A bad header does not put the stream out of step: the length was sound, so the whole
        // frame can be passed over.
        EXPECT_EQ(v.size, 64u);
    }
}

TEST(Frame, ShortFrameReadsNothingPastItsEnd) {
    // 28 bytes in a buffer of exactly 28: type 1 is skipped, type 7 refused, and a CRC over the
    // short frame is checked like any other.
    for (int32_t type : {SEG_DATA, SEG_REPLY, 7}) {
        // messageSerial at 28 and pieceLength at 56 would lie beyond this buffer, so they must not
        // be read for a short frame. The exact size lets a memory checker catch such a read.
        std::vector<uint8_t> f(28, 0);
        WriteLe32(&f[0], 24);
        WriteLe32(&f[4], type);
        WriteLe32(&f[12], 1);
        // The CRC is taken over a copy with bytes 12 to 19 cleared, as for a full frame. The
        // temporary vector lives until the end of the whole expression, so its data pointer is
        // valid during the call.
        WriteLe32(&f[16], int32_t(Crc32Compute(
                              [&] {
                                  auto z = f;
                                  std::memset(&z[12], 0, 8);
                                  return z;
                              }()
                                  .data(),
                              28)));
        auto v = ReadFrame(f.data(), f.size(), kMaxChunk);
        EXPECT_EQ(v.status, type == 7 ? FrameStatus::Bad : FrameStatus::Skip) << type;
        EXPECT_EQ(v.size, 28u);
        // Changes the last byte the CRC covers, which turns the skipped types into refused ones;
        // type 7 was refused already.
        f[27] ^= 1;
        EXPECT_EQ(ReadFrame(f.data(), f.size(), kMaxChunk).status, FrameStatus::Bad);
    }
}

// A chunk list: [4-byte length][piece] for each piece.
std::vector<uint8_t> ChunkList(const std::vector<int>& lengths) {
    std::vector<uint8_t> out;
    // The first piece is filled with 1s, the second with 2s and so on, so a test can tell from one
    // byte which piece a frame carries.
    uint8_t fill = 1;
    for (int n : lengths) {
        uint8_t len[4];
        WriteLe32(len, n);
        out.insert(out.end(), len, len + 4);
        // The count is converted to size_t, so lengths must not be negative here. A list with a
        // negative length has to be written by hand, as MalformedChunkListSendsNothing does.
        out.insert(out.end(), size_t(n), fill++);
    }
    return out;
}

// Plays the part of the socket: it collects what is sent and can stop taking bytes at a chosen
// point.
struct Wire {
    std::vector<uint8_t> bytes;
    size_t limit = SIZE_MAX;  // bytes the next sends may still take
    SendBytesFn Sender() {
        // The function holds a pointer to this Wire, which must outlive it. Changes to limit
        // between sends take effect, and the limit is used up across calls: with 170 left, a
        // 160-byte send leaves 10 for the next.
        return [this](const uint8_t* p, size_t n) {
            size_t take = n < limit ? n : limit;
            limit -= take;
            bytes.insert(bytes.end(), p, p + take);
            return take;
        };
    }
};

TEST(SendFrames, PiecesGoOutInOrderWithSerials) {
    FrameSendState state;
    Wire wire;
    auto list = ChunkList({4000, 4000, 1});
    int32_t serial = NextSerial(state.messageCounter);
    EXPECT_EQ(serial, 1);
    ASSERT_EQ(SendMessageFrames(list.data(), list.size(), serial, 1, true, kMaxChunk, state,
                                wire.Sender()),
              1);
    // Three heads of 60 bytes and 4000 + 4000 + 1 bytes of pieces, 8181 in all. The 4-byte lengths
    // of the chunk list do not go out as such.
    ASSERT_EQ(wire.bytes.size(), 3 * 60 + 8001u);
    size_t at = 0;
    for (int32_t i = 1; i <= 3; ++i) {
        auto v = ReadFrame(wire.bytes.data() + at, wire.bytes.size() - at, kMaxChunk);
        ASSERT_EQ(v.status, FrameStatus::Piece);
        EXPECT_EQ(v.header.type, SEG_DATA);
        EXPECT_EQ(v.header.chunkSerial, i);
        EXPECT_EQ(v.header.messageSerial, 1);
        EXPECT_EQ(v.header.chunkIndex, i);
        EXPECT_EQ(v.header.lastChunk, i == 3 ? 1 : 0);
        EXPECT_EQ(v.header.replyWanted, 1);
        EXPECT_EQ(v.header.crcFlag, 1);
        EXPECT_EQ(v.pieceLength, i == 3 ? 1 : 4000);
        EXPECT_EQ(v.piece[0], uint8_t(i));
        at += v.size;
    }
    // The next message continues both counters.
    wire.bytes.clear();
    // The caller draws the message serial with NextSerial, while SendMessageFrames advances the
    // chunk serial in the state. After three frames this one gets chunk serial 4, though its
    // chunkIndex starts again at 1.
    auto one = ChunkList({10});
    ASSERT_EQ(SendMessageFrames(one.data(), one.size(), NextSerial(state.messageCounter), 0, false,
                                kMaxChunk, state, wire.Sender()),
              1);
    auto v = ReadFrame(wire.bytes.data(), wire.bytes.size(), kMaxChunk);
    EXPECT_EQ(v.header.messageSerial, 2);
    EXPECT_EQ(v.header.chunkSerial, 4);
    EXPECT_EQ(v.header.crcFlag, 0);
    EXPECT_EQ(v.header.lastChunk, 1);
}

TEST(SendFrames, AFramePartlySentBreaksTheConnection) {
    FrameSendState state;
    Wire wire;
    auto list = ChunkList({100, 100});
    wire.limit = 160 + 10;  // the first frame and part of the second
    EXPECT_EQ(
        SendMessageFrames(list.data(), list.size(), 1, 0, true, kMaxChunk, state, wire.Sender()),
        0);
    // The second frame stopped after 10 of its 160 bytes. Anything sent next would be read by the
    // peer as the rest of that frame, so the state has to refuse further sends.
    EXPECT_TRUE(state.broken);
    // With room on the wire again, only the broken flag can be what stops the second message.
    wire.limit = SIZE_MAX;
    size_t before = wire.bytes.size();
    EXPECT_EQ(
        SendMessageFrames(list.data(), list.size(), 2, 0, true, kMaxChunk, state, wire.Sender()),
        0);
    EXPECT_EQ(wire.bytes.size(), before);
}

TEST(SendFrames, AFrameNotSentAtAllFailsButKeepsTheStreamInStep) {
    FrameSendState state;
    Wire wire;
    auto list = ChunkList({100, 100});
    wire.limit = 160;  // exactly the first frame
    EXPECT_EQ(
        SendMessageFrames(list.data(), list.size(), 1, 0, true, kMaxChunk, state, wire.Sender()),
        0);
    // No byte of the second frame went out, so the stream ends on a frame boundary. The message is
    // lost, but the next one can still be read.
    EXPECT_FALSE(state.broken);
    wire.limit = SIZE_MAX;
    EXPECT_EQ(
        SendMessageFrames(list.data(), list.size(), 2, 0, true, kMaxChunk, state, wire.Sender()),
        1);
}

TEST(SendFrames, MalformedChunkListSendsNothing) {
    FrameSendState state;
    Wire wire;
    auto shortLast = ChunkList({10, 10});
    shortLast.pop_back();  // the last piece one byte short
    std::vector<uint8_t> negative(8, 0);
    WriteLe32(negative.data(), -5);
    // In order: a piece over the maximum, an empty piece, a negative length, and a last piece cut
    // short. The last list begins with a valid piece, so the whole list must be checked before the
    // first frame is sent.
    for (const auto& list : {ChunkList({4001}), ChunkList({0}), negative, shortLast}) {
        EXPECT_EQ(SendMessageFrames(list.data(), list.size(), 1, 0, true, kMaxChunk, state,
                                    wire.Sender()),
                  0);
    }
    auto stray = ChunkList({10});
    // One byte left over after the last piece is too little for another 4-byte length.
    stray.push_back(0);
    EXPECT_EQ(
        SendMessageFrames(stray.data(), stray.size(), 1, 0, true, kMaxChunk, state, wire.Sender()),
        0);
    auto fine = ChunkList({10});
    // The list is valid this time; the maximum piece size of 0 is what makes the call fail.
    EXPECT_EQ(SendMessageFrames(fine.data(), fine.size(), 1, 0, true, 0, state, wire.Sender()), 0);
    EXPECT_TRUE(wire.bytes.empty());
    EXPECT_FALSE(state.broken);
}

TEST(SendFrames, SerialsWrapToOne) {
    // The serial after INT32_MAX is 1, passing over zero and the negative numbers, which ReadFrame
    // refuses as message serials.
    std::atomic<int32_t> counter{INT32_MAX - 1};
    EXPECT_EQ(NextSerial(counter), INT32_MAX);
    EXPECT_EQ(NextSerial(counter), 1);
}

TEST(RawMessage, GreetingLayout) {
    const char greeting[] = "Hello! Game Channel.";
    uint8_t out[64];
    // 21 is the 20 characters and the closing zero byte. The raw message puts only a 4-byte length
    // before them, and that length does not count itself: 4 + 21 = 25.
    size_t n = BuildRawMessage(reinterpret_cast<const uint8_t*>(greeting), 21, out);
    ASSERT_EQ(n, 25u);
    EXPECT_EQ(ReadLe32(out), 21);
    EXPECT_EQ(std::memcmp(out + 4, greeting, 21), 0);
    EXPECT_EQ(out[24], 0);
}

TEST(RequestRecord, CopyAndFree) {
    uint8_t data[3] = {1, 2, 3};
    RequestRecord src;
    src.head.requestId = 42;
    src.dataLength = 3;
    src.data = data;
    RequestRecord copy;
    EXPECT_EQ(CopyRequestRecord(&copy, src), 3);
    // The copy has its own buffer, so it must be released with FreeRequestData, which also clears
    // the pointer.
    EXPECT_NE(copy.data, data);
    EXPECT_EQ(copy.head.requestId, 42);
    EXPECT_EQ(std::memcmp(copy.data, data, 3), 0);
    FreeRequestData(&copy);
    EXPECT_EQ(copy.data, nullptr);
    RequestRecord empty;
    // The copy was freed just above, so it holds no buffer when it is used as the target again. A
    // record without data gives length 0 and a null pointer.
    EXPECT_EQ(CopyRequestRecord(&copy, empty), 0);
    EXPECT_EQ(copy.data, nullptr);
}

}  // namespace

// The message transforms: the cipher and compress layers, chunk lists, whole messages through
// frames and back, and the block-wise file transform.
#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "net/chunk_list.h"
#include "net/crc32.h"
#include "net/message_codec.h"
#include "net/ozt_log.h"
#include "net/ozt_transform.h"
#include "net/wire_format.h"
#include "platform/fs.h"
#include "tests/temp_dir.h"

namespace {

// Sixteen bytes, matching the 128 bits passed beside it.
const uint8_t kKey[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

// The same seed gives the same bytes on every run, so a failure can be repeated.
std::vector<uint8_t> RandomBytes(size_t n, unsigned seed) {
    std::mt19937 g(seed);
    std::vector<uint8_t> v(n);
    for (auto& b : v) b = uint8_t(g());
    return v;
}

// An empty buffer gives an empty vector without its data pointer being used.
std::vector<uint8_t> Contents(const CByteBuffer& b) {
    return b.GetLength() ? std::vector<uint8_t>(b.GetData(), b.GetData() + b.GetLength())
                         : std::vector<uint8_t>();
}

// Resets first, so a buffer used before holds just the new bytes.
void Fill(CByteBuffer& b, const std::vector<uint8_t>& bytes) {
    b.Reset();
    b.Append(bytes.data(), int(bytes.size()));
}

TEST(Cipher, ReportsPaddedLengths) {
    COztCipher cipher;
    // The padded length is (n / 16 + 1) * 16, so 15 gives 16 while 16 already gives 32. A whole
    // number of blocks always gains one more.
    const int cases[][2] = {{0, 16}, {1, 16}, {15, 16}, {16, 32}, {17, 32}, {31, 32}, {32, 48}};
    for (const auto& c : cases) {
        int length = -1;
        // With neither input nor output given, the call only reports the length, so a caller can
        // size its buffer first.
        EXPECT_EQ(cipher.Crypt(kKey, 128, nullptr, c[0], nullptr, &length, XF_AES | XF_ENCODE), 1);
        EXPECT_EQ(length, c[1]) << c[0];
    }
}

TEST(Cipher, SixteenBytesGainAZeroBlock) {
    COztCipher cipher;
    auto plain = RandomBytes(16, 1);
    uint8_t sealed[32];
    int length = 0;
    ASSERT_EQ(cipher.Crypt(kKey, 128, plain.data(), 16, sealed, &length, XF_AES | XF_ENCODE), 1);
    ASSERT_EQ(length, 32);
    // Decoding reports its length by the same rule: 32 bytes in give 48, so the output buffer
    // needs 48 although the message had 16. The true length has to be kept elsewhere, which is
    // what the cipher layer's header does.
    uint8_t back[48];
    ASSERT_EQ(cipher.Crypt(kKey, 128, sealed, 32, back, &length, XF_AES | XF_DECODE), 1);
    EXPECT_EQ(length, 48);
    EXPECT_EQ(std::memcmp(back, plain.data(), 16), 0);
    // These sixteen bytes are the padding block. What lies in the last sixteen isn't part of the
    // promise.
    for (int i = 16; i < 32; ++i) EXPECT_EQ(back[i], 0);
}

TEST(Cipher, RefusesWithoutLayerBitDirectionOrUsableKey) {
    COztCipher cipher;
    uint8_t in[16] = {}, out[32];
    // Each row breaks one condition: no direction, no layer bit, the wrong layer bit, no key, a
    // key of zero bits, and 64 bits, which isn't an AES key size.
    const struct {
        const uint8_t* key;
        int bits, flags;
    } bad[] = {{kKey, 128, XF_ENCODE},           {kKey, 128, XF_AES},
               {kKey, 128, XF_ZLIB | XF_ENCODE}, {nullptr, 128, XF_AES | XF_ENCODE},
               {kKey, 0, XF_AES | XF_DECODE},    {kKey, 64, XF_AES | XF_ENCODE}};
    for (const auto& b : bad) {
        // The fill pattern and the odd length show that a refused call writes neither the output
        // nor the length.
        std::memset(out, 0x77, sizeof out);
        int length = 5;
        EXPECT_EQ(cipher.Crypt(b.key, b.bits, in, 16, out, &length, b.flags), 0);
        EXPECT_EQ(length, 5);
        for (uint8_t c : out) ASSERT_EQ(c, 0x77);
    }
    int length = 5;
    // A negative length is refused even when only the padded length is asked for.
    EXPECT_EQ(cipher.Crypt(kKey, 128, in, -1, nullptr, &length, XF_AES | XF_ENCODE), 0);
}

TEST(Compressor, SyncFlushedStreamWithoutEndRoundTrips) {
    COztCompressor zip;
    // Sizes around the 32 KiB input blocks and the 4 KiB output pieces.
    for (size_t n : {1u, 100u, 4096u, 32768u, 32769u, 100000u}) {
        auto data = RandomBytes(n, unsigned(n));
        for (size_t i = 0; i < n; i += 3) data[i] = 'a';  // something to compress
        std::vector<uint8_t> packed, back;
        ASSERT_EQ(zip.Zip(data.data(), int(n), packed, XF_ZLIB | XF_ENCODE), 1);
        // Ends with the empty stored block of a sync flush: no final block, no trailer.
        ASSERT_GE(packed.size(), 6u);
        EXPECT_EQ(std::vector<uint8_t>(packed.end() - 4, packed.end()),
                  (std::vector<uint8_t>{0, 0, 0xFF, 0xFF}));
        // Zeroing the structure leaves the allocator pointers null, which makes zlib use its own,
        // and gives inflateInit the empty input it expects.
        z_stream z{};
        inflateInit(&z);
        // The 16 spare bytes make sure that inflate doesn't stop for lack of room. Z_OK then
        // really means the stream has no final block.
        std::vector<uint8_t> sink(n + 16);
        z.next_in = packed.data();
        z.avail_in = uInt(packed.size());
        z.next_out = sink.data();
        z.avail_out = uInt(sink.size());
        EXPECT_EQ(inflate(&z, Z_SYNC_FLUSH), Z_OK) << "a finished stream would say Z_STREAM_END";
        inflateEnd(&z);
        ASSERT_EQ(zip.Zip(packed.data(), int(packed.size()), back, XF_ZLIB | XF_DECODE), 1);
        EXPECT_EQ(back, data) << n;
    }
}

TEST(Compressor, InflatesFinishedStreamsAndRefusesCorruptOnes) {
    COztCompressor zip;
    std::string text(5000, 'q');
    // compressBound gives the largest size possible. compress() then stores the real one in size,
    // and the vector is cut to it.
    uLongf size = compressBound(uLong(text.size()));
    std::vector<uint8_t> finished(size);
    ASSERT_EQ(compress(finished.data(), &size, reinterpret_cast<const Bytef*>(text.data()),
                       uLong(text.size())),
              Z_OK);
    finished.resize(size);
    std::vector<uint8_t> out;
    ASSERT_EQ(zip.Zip(finished.data(), int(finished.size()), out, XF_ZLIB | XF_DECODE), 1);
    EXPECT_EQ(std::string(out.begin(), out.end()), text);

    // A bad header, or garbage after a good first block, is refused rather than cut short.
    std::vector<uint8_t> before = {1, 2, 3};
    // Known content in out, to show below that a failed call leaves it as it was.
    out = before;
    // 0x78 0x9C passes zlib's header check, as 0x789C is 31 times 996. The 0xFF after it opens a
    // block of the reserved type 3, so the failure comes in the data.
    std::vector<uint8_t> junk = {0x78, 0x9C, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(zip.Zip(junk.data(), int(junk.size()), out, XF_ZLIB | XF_DECODE), 0);
    // Here the header itself fails: the low four bits of 0x12 name method 2, and zlib knows only
    // method 8.
    std::vector<uint8_t> header = {0x12, 0x34, 0x56};
    EXPECT_EQ(zip.Zip(header.data(), int(header.size()), out, XF_ZLIB | XF_DECODE), 0);
    EXPECT_EQ(out, before);
    // Without the layer bit or a direction nothing happens.
    EXPECT_EQ(zip.Zip(finished.data(), int(finished.size()), out, XF_DECODE), 0);
    EXPECT_EQ(zip.Zip(finished.data(), int(finished.size()), out, XF_ZLIB), 0);
    EXPECT_EQ(zip.Zip(nullptr, 0, out, XF_ZLIB | XF_ENCODE), 0);  // produces nothing
    EXPECT_EQ(out, before);
}

TEST(Compressor, RefusesAStreamThatInflatesBeyondTheBound) {
    // A sync-flushed stream of zeros: its blocks can be repeated after the 2-byte header, each
    // copy adding a MiB of zeros, so a small input inflates past the bound.
    std::vector<uint8_t> zeros(1 << 20, 0), packed;
    ASSERT_EQ(ZlibCompress(zeros.data(), int(zeros.size()), packed), 1);
    // Only the header is taken here, since a stream has just one. The blocks after it end on a
    // byte boundary and none is marked final, so copies can be joined end to end.
    std::vector<uint8_t> bomb(packed.begin(), packed.begin() + 2);
    // One copy more than whole MiBs fit in the bound, so the last copy is the one that goes past
    // it.
    const size_t copies = kZlibMaxOutput / zeros.size() + 1;
    for (size_t i = 0; i < copies; ++i) bomb.insert(bomb.end(), packed.begin() + 2, packed.end());
    std::vector<uint8_t> out;
    EXPECT_EQ(ZlibUncompress(bomb.data(), int(bomb.size()), out), 0);
    // Output produced before the bound was reached must not be handed out.
    EXPECT_TRUE(out.empty());
    // One copy fewer than the bound's worth is fine.
    bomb.resize(2 + (packed.size() - 2) * (copies - 1));
    ASSERT_EQ(ZlibUncompress(bomb.data(), int(bomb.size()), out), 1);
    // With one copy fewer the result is complete, which shows that the limit is on the output and
    // not on repeated blocks.
    EXPECT_EQ(out.size(), (copies - 1) * zeros.size());
}

class ChunkListTest : public TempDirTest {
protected:
    void SetUp() override {
        // The order matters: the base makes the temporary directory, then it becomes the program
        // directory, and only then is the log opened, so that Log() finds its file in m_dir.
        TempDirTest::SetUp();
        UseAsProgramDir();
        OztLogInit("Net", 0);
    }
    void TearDown() override {
        // The log is closed before the base class takes its directory down.
        OztLogDone();
        TempDirTest::TearDown();
    }
    // Looks the file up by pattern, as its full name isn't known here. Without a file the text is
    // empty, which a search simply doesn't match.
    std::string Log() {
        auto files = plat::ListDirectory(m_dir, "Net*.log");
        return files.empty() ? "" : ReadNative(files[0].name);
    }
    // Builds a chunk list: for each length a little-endian word, then that many bytes. {3, 2}
    // gives 4 + 3 + 4 + 2 = 13 bytes. A zero or negative length writes just the word, which lets a
    // test build broken lists.
    static std::vector<uint8_t> List(const std::vector<int>& lengths) {
        std::vector<uint8_t> out;
        for (int n : lengths) {
            uint8_t len[4];
            WriteLe32(len, n);
            out.insert(out.end(), len, len + 4);
            if (n > 0) out.insert(out.end(), size_t(n), uint8_t(n));
        }
        return out;
    }
};

TEST_F(ChunkListTest, SplitCutsIntoMaxChunkPieces) {
    // With a maximum of 4000, 8000 bytes fill two pieces exactly, and one byte more makes a third
    // piece of length 1. Nothing gives no pieces, and not one empty piece.
    const struct {
        int total, pieces, last;
    } cases[] = {{8000, 2, 4000}, {8001, 3, 1}, {4000, 1, 4000},
                 {4001, 2, 1},    {1, 1, 1},    {0, 0, 0}};
    for (const auto& c : cases) {
        CByteBuffer in, out;
        auto data = RandomBytes(size_t(c.total), 5);
        Fill(in, data);
        EXPECT_EQ(SplitChunks(in, out, 4000), c.pieces) << c.total;
        // Splitting consumes its input.
        EXPECT_EQ(in.GetLength(), 0);
        // Each piece costs a four-byte length word: 8001 bytes in three pieces take 8013.
        EXPECT_EQ(out.GetLength(), c.total + 4 * c.pieces);
        if (c.pieces > 0) {
            EXPECT_EQ(ReadLe32(out.GetData()), c.total < 4000 ? c.total : 4000);
            // The last length word lies just before the last piece's bytes: for 8001 it starts at
            // 8013 - 1 - 4 = 8008.
            EXPECT_EQ(ReadLe32(out.GetData(out.GetLength() - c.last - 4)), c.last);
        }
        CByteBuffer joined;
        EXPECT_EQ(JoinChunks(out, joined, 4000), c.pieces);
        EXPECT_EQ(Contents(joined), data);
    }
    CByteBuffer in, out;
    Fill(in, {1, 2, 3});
    // A maximum of zero could never use up the input, so it is refused with no pieces.
    EXPECT_EQ(SplitChunks(in, out, 0), 0);
}

TEST_F(ChunkListTest, JoinChecksEveryLength) {
    struct Case {
        std::vector<uint8_t> list;
        int pieces;
        bool logged;
    };
    auto stray = List({3, 2});
    // Four bytes remain after the good pieces. They aren't taken as the length 0x09090909, and the
    // two pieces still count.
    stray.insert(stray.end(), {9, 9, 9, 9});
    auto negative = List({3, -1});
    // The extra byte leaves five bytes after the first piece, so the -1 is read as a length and
    // not left over like the four stray bytes.
    negative.push_back(0);
    auto shortPiece = List({3, 10});
    // The second piece now promises 10 bytes and has 9.
    shortPiece.resize(shortPiece.size() - 1);
    const Case cases[] = {
        {List({10, 4000}), 2, false},
        {List({10, 4001}), 0, true},  // second piece one byte over the maximum
        {List({}), 0, false},
        {stray, 2, false},       // 4 stray bytes are left over
        {negative, 0, false},    // a negative length
        {shortPiece, 0, false},  // a length past the bytes present
        {List({0, 5}), 2, false},
    };
    for (const auto& c : cases) {
        CByteBuffer in, out;
        Fill(in, c.list);
        EXPECT_EQ(JoinChunks(in, out, 4000), c.pieces);
        // The input is emptied on refusal as well, so a broken list isn't met again.
        EXPECT_EQ(in.GetLength(), 0);
        if (c.pieces == 0) {
            // One bad length voids the whole list: the good pieces before it must not be left in
            // out.
            EXPECT_EQ(out.GetLength(), 0);
        }
    }
    // Of the refused lists, the one over the maximum leaves a line in the log, while the negative
    // length must leave none.
    EXPECT_NE(Log().find("packet length error! len = 4001"), std::string::npos) << Log();
    EXPECT_EQ(Log().find("len = -1"), std::string::npos);
}

// The record only points into the caller's vector, so the vector must outlive it, and
// FreeRequestData isn't for such a record. The non-const reference keeps a temporary from being
// passed.
RequestRecord Record(int32_t id, std::vector<uint8_t>& data) {
    RequestRecord r;
    r.head.requestId = id;
    r.dataLength = int32_t(data.size());
    r.data = data.empty() ? nullptr : data.data();
    return r;
}

TEST(Message, WorkedExampleWithBothLayersOff) {
    std::vector<uint8_t> data = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
    COztTransform transform(nullptr, 0, 0, 0);
    CByteBuffer chunks;
    ASSERT_EQ(PackMessage(Record(1001, data), transform, 4000, chunks), 1);
    // The 78 bytes are two layer headers of 20, the request head of 24, the data length of 4 and
    // the 10 data bytes. The 4 in front is the chunk's length word.
    ASSERT_EQ(chunks.GetLength(), 4 + 78);

    uint8_t frame[200];
    SegmentHeader h;
    h.type = SEG_DATA;
    h.chunkSerial = 1;
    h.messageSerial = 1;
    h.chunkIndex = 1;
    h.lastChunk = 1;
    // The frame header takes 60 bytes, so 60 + 78 = 138. The length word is not part of the piece,
    // hence GetData(4).
    ASSERT_EQ(BuildFrame(h, chunks.GetData(4), 78, true, frame), 138u);

    std::vector<uint8_t> expected;
    auto put = [&](int32_t v) {
        uint8_t b[4];
        WriteLe32(b, v);
        expected.insert(expected.end(), b, b + 4);
    };
    // The frame length doesn't count its own four bytes: 138 - 4 = 134.
    put(134);                                           // frameLength
    put(SEG_DATA), put(1), put(1), put(0);              // type, chunkSerial, crcFlag, crc (below)
    put(0), put(0), put(1), put(1), put(1);             // reserved, reserved, serial, index, last
    put(0), put(0), put(0), put(0);                     // reserved, replyWanted, reserved, reserved
    put(78);                                            // pieceLength
    put(0), put(58), put(0), put(0), put(58);           // cipher layer, off
    put(0), put(38), put(0), put(0), put(38);           // compress layer, off
    put(0), put(1001), put(0), put(0), put(0), put(0);  // RequestHead
    put(10);                                            // dataLength
    expected.insert(expected.end(), data.begin(), data.end());
    ASSERT_EQ(expected.size(), 138u);
    WriteLe32(&expected[12], 0);  // the CRC is computed with both CRC fields zero
    // The order matters: the sum is taken over the whole frame while the flag at 12 and the sum at
    // 16 are zero, and the flag is set to 1 only afterwards.
    WriteLe32(&expected[16], int32_t(Crc32Compute(expected.data(), expected.size())));
    WriteLe32(&expected[12], 1);
    EXPECT_EQ(std::vector<uint8_t>(frame, frame + 138), expected);
}

TEST(Message, WorkedExampleWithAesOn) {
    std::vector<uint8_t> data(10, 'x');
    COztTransform transform(kKey, 128, XF_AES, 0);
    CByteBuffer chunks;
    ASSERT_EQ(PackMessage(Record(7, data), transform, 4000, chunks), 1);
    // The compress layer and body are 58 bytes, which the cipher pads to 64. With its own 20-byte
    // header the message has 84, and the frame length is 60 + 84 - 4 = 140.
    ASSERT_EQ(chunks.GetLength(), 4 + 84);  // frame N = 140
    const uint8_t* layer = chunks.GetData(4);
    EXPECT_EQ(ReadLe32(layer), XF_AES);
    // The plain length is kept at 4 and the padded one at 16. Without the 58, the reader couldn't
    // tell the padding from the message.
    EXPECT_EQ(ReadLe32(layer + 4), 58);
    EXPECT_EQ(ReadLe32(layer + 16), 64);
    RequestRecord out;
    ASSERT_EQ(UnpackMessage(chunks, transform, 4000, &out), 1);
    EXPECT_EQ(out.head.requestId, 7);
    ASSERT_EQ(out.dataLength, 10);
    EXPECT_EQ(std::memcmp(out.data, data.data(), 10), 0);
    // Unlike the record that was sent, an unpacked one has data of its own, which has to be
    // released.
    FreeRequestData(&out);
}

TEST(Message, EveryLayerCombinationRoundTrips) {
    for (int32_t cipher : {0, XF_AES}) {
        for (int32_t compress : {0, XF_ZLIB}) {
            // Inner lengths on and off the block size, one and several pieces.
            for (size_t n : {0u, 4u, 20u, 3972u, 9000u}) {
                auto data = RandomBytes(n, unsigned(n + cipher + compress));
                COztTransform transform(kKey, 128, cipher, compress);
                CByteBuffer chunks;
                ASSERT_GT(PackMessage(Record(55, data), transform, 4000, chunks), 0);
                // The layers are undone as their headers say, whatever this side's defaults.
                COztTransform reader(kKey, 128, cipher ? 0 : XF_AES, compress ? 0 : XF_ZLIB);
                RequestRecord out;
                ASSERT_EQ(UnpackMessage(chunks, reader, 4000, &out), 1)
                    << cipher << "/" << compress << "/" << n;
                EXPECT_EQ(out.head.requestId, 55);
                ASSERT_EQ(out.dataLength, int32_t(n));
                // With no data the pointer may be null, so it isn't given to memcmp.
                if (n) {
                    EXPECT_EQ(std::memcmp(out.data, data.data(), n), 0);
                }
                FreeRequestData(&out);
            }
        }
    }
}

TEST(Message, CipherPayloadOfAMultipleOfSixteenKeepsPlainLength) {
    // A body of 28 + 8 = 36 bytes makes a compress layer of 56... pick data so that the inner
    // length is 64: 64 - 20 - 28 = 16 data bytes.
    std::vector<uint8_t> data(16, 3);
    COztTransform transform(kKey, 128, XF_AES, 0);
    CByteBuffer message;
    RequestRecord r = Record(9, data);
    ASSERT_EQ(WriteRequestBody(r, message), 1);
    ASSERT_EQ(transform.Apply(message, XF_ENCODE), 1);
    // The plain length is a whole number of blocks, so the cipher adds one: (64 / 16 + 1) * 16 =
    // 80.
    EXPECT_EQ(ReadLe32(message.GetData(4)), 64);
    EXPECT_EQ(ReadLe32(message.GetData(16)), 80);
    ASSERT_EQ(transform.Apply(message, XF_DECODE), 1);
    RequestRecord out;
    ASSERT_EQ(ReadRequestBody(message.GetData(), message.GetLength(), &out), 1);
    // Decoding leaves just the body, 24 + 4 + 16 = 44 bytes. Both headers and the padding are
    // gone.
    EXPECT_EQ(message.GetLength(), 44);
    FreeRequestData(&out);
}

TEST(Message, EncryptionAskedForWithoutKeyFails) {
    std::vector<uint8_t> data(10, 1);
    // The first round has the bit count but no key, the second a key of zero bits. Either one
    // makes the transform keyless.
    for (auto keyBits : {128, 0}) {
        COztTransform transform(keyBits ? nullptr : kKey, keyBits, XF_AES, 0);
        CByteBuffer chunks;
        EXPECT_EQ(PackMessage(Record(1, data), transform, 4000, chunks), 0);
        // Failure must leave nothing to send, least of all the message in plain form.
        EXPECT_EQ(chunks.GetLength(), 0);
    }
    // And a received message with its cipher on is never decrypted without a key.
    COztTransform sender(kKey, 128, XF_AES, 0);
    CByteBuffer chunks;
    ASSERT_EQ(PackMessage(Record(1, data), sender, 4000, chunks), 1);
    // The reader's own cipher default is off, yet the message must not be passed on as it stands:
    // its header says it is encrypted.
    COztTransform keyless(nullptr, 0, 0, 0);
    RequestRecord out;
    EXPECT_EQ(UnpackMessage(chunks, keyless, 4000, &out), 0);
}

// Builds a packed message by hand: cipher layer header and compress layer header, then body.
std::vector<uint8_t> Layers(int32_t cipherFlags, int32_t cipherPlain, int32_t cipherPayload,
                            int32_t compressFlags, int32_t compressPlain, int32_t compressPayload,
                            const std::vector<uint8_t>& body) {
    // Each layer header is 20 bytes, with flags at 0, plain length at 4 and payload length at 16.
    // The second starts at 20 and the body at 40. The words at 8 and 12 of each stay zero.
    std::vector<uint8_t> out(40 + body.size(), 0);
    std::copy(body.begin(), body.end(), out.begin() + 40);
    WriteLe32(&out[0], cipherFlags);
    WriteLe32(&out[4], cipherPlain);
    WriteLe32(&out[16], cipherPayload);
    WriteLe32(&out[20], compressFlags);
    WriteLe32(&out[24], compressPlain);
    WriteLe32(&out[36], compressPayload);
    return out;
}

TEST(Message, DecodeChecksEveryStoredLength) {
    // The smallest whole body: a request head of 24 bytes and a data length of zero.
    std::vector<uint8_t> body(28, 0);
    WriteLe32(&body[24], 0);
    COztTransform t(kKey, 128, 0, 0);
    struct Case {
        std::vector<uint8_t> bytes;
        int result;
    };
    std::vector<uint8_t> withData = body;
    WriteLe32(&withData[24], 4);
    withData.insert(withData.end(), {1, 2, 3, 4, 5});  // one byte past the data is ignored
    std::vector<uint8_t> overlong = body;
    // Promises one data byte where the body has already ended.
    WriteLe32(&overlong[24], 1);
    std::vector<uint8_t> negative = body;
    WriteLe32(&negative[24], -1);
    const Case cases[] = {
        {Layers(0, 0, 0, 0, 0, 0, body), 1},  // lengths of off layers are not used
        {Layers(0, 68, 68, 0, 28, 28, withData), 1},
        {Layers(0, 48, 48, 0, 28, 28, overlong), 0},
        {Layers(0, 48, 48, 0, 28, 28, negative), 0},
        {Layers(0, 48, 48, XF_ZLIB, 28, 27, body), 0},  // payload length disagrees
        {Layers(0, 48, 48, XF_ZLIB, 28, 28, body), 0},  // not a zlib stream
        {Layers(XF_AES, 48, 47, 0, 28, 28, body), 0},   // payload length disagrees
        {Layers(XF_AES, 48, 1000, 0, 28, 28, body), 0},
        {Layers(XF_ZLIB, 48, 48, 0, 28, 28, body), 0},  // the cipher layer's bit is wrong
        {std::vector<uint8_t>(body.begin(), body.begin() + 19), 0},
        {std::vector<uint8_t>(39, 0), 0},
        {Layers(0, 0, 0, 0, 0, 0, std::vector<uint8_t>(27, 0)), 0},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        CByteBuffer message;
        Fill(message, cases[i].bytes);
        int ok = t.Apply(message, XF_DECODE);
        RequestRecord out;
        // The lengths are checked in two places, the layers and the body. A refusal by either
        // counts, and the body is read only when the layers came through.
        if (ok) ok = ReadRequestBody(message.GetData(), message.GetLength(), &out);
        EXPECT_EQ(ok, cases[i].result) << "case " << i;
        if (ok) FreeRequestData(&out);
    }
    // A cipher plainLength past the payload, or negative.
    std::vector<uint8_t> inner = Layers(0, 0, 0, 0, 28, 28, body);
    // Without its cipher header, the message is 20 + 28 = 48 bytes, which encrypt to the 64 that
    // sealed holds.
    inner.erase(inner.begin(), inner.begin() + 20);
    COztCipher cipher;
    std::vector<uint8_t> sealed(64);
    int length = 0;
    cipher.Crypt(kKey, 128, inner.data(), int(inner.size()), sealed.data(), &length,
                 XF_AES | XF_ENCODE);
    // The plain length may be anything from 0 to the payload's 64, so 64 passes although 48 is the
    // true value. 65 and -1 would reach outside the decrypted bytes.
    for (int32_t plain : {int32_t(inner.size()), 64, 65, -1}) {
        std::vector<uint8_t> bytes(20, 0);
        WriteLe32(&bytes[0], XF_AES);
        WriteLe32(&bytes[4], plain);
        WriteLe32(&bytes[16], 64);
        bytes.insert(bytes.end(), sealed.begin(), sealed.end());
        CByteBuffer message;
        Fill(message, bytes);
        // CipherLayer is called alone, so the compress layer can't refuse the message and hide the
        // result.
        EXPECT_EQ(t.CipherLayer(message, XF_DECODE), plain >= 0 && plain <= 64 ? 1 : 0) << plain;
    }
}

TEST(Message, StoredDirectionBitsDoNotChooseTheDirection) {
    std::vector<uint8_t> data(5, 9);
    COztTransform t(kKey, 128, XF_AES, 0);
    CByteBuffer message;
    WriteRequestBody(Record(3, data), message);
    ASSERT_EQ(t.Apply(message, XF_ENCODE), 1);
    // The stored flags now also claim the encode direction. Decoding must follow the caller's
    // argument and take only the layer bit from the message.
    WriteLe32(message.GetData(), XF_AES | XF_ENCODE);
    ASSERT_EQ(t.Apply(message, XF_DECODE), 1);
    RequestRecord out;
    ASSERT_EQ(ReadRequestBody(message.GetData(), message.GetLength(), &out), 1);
    EXPECT_EQ(out.head.requestId, 3);
    FreeRequestData(&out);
    // Neither direction, or both at once, is refused.
    EXPECT_EQ(t.Apply(message, 0), 0);
    EXPECT_EQ(t.Apply(message, XF_ENCODE | XF_DECODE), 0);
}

// The receiving side in small: frames cut from a byte stream, pieces of one message joined.
struct Receiver {
    // Bytes received but not yet cut into a whole frame. They stay here between calls of Feed.
    std::vector<uint8_t> buffered;
    CByteBuffer pieces;
    int errors = 0;
    // Once set, the stream has lost its frame boundaries for good. Later bytes are still appended
    // but no longer read.
    bool broken = false;
    std::vector<RequestRecord> delivered;
    // Not owned, and has to be set before the first Feed, which uses it without a check.
    COztTransform* transform;

    void Feed(const uint8_t* p, size_t n) {
        buffered.insert(buffered.end(), p, p + n);
        // One frame per round, as a single call may bring several frames or just part of one. The
        // loop ends when more bytes are needed or the stream is broken.
        while (!broken) {
            FrameView v = ReadFrame(buffered.data(), buffered.size(), 4000);
            if (v.status == FrameStatus::NeedMore) return;
            if (v.status == FrameStatus::Broken) {
                ++errors;
                broken = true;
                return;
            }
            // A bad frame costs an error, but its size is known, so it is skipped below and
            // reading goes on with the next one.
            if (v.status == FrameStatus::Bad) ++errors;
            if (v.status == FrameStatus::Piece) {
                uint8_t len[4];
                WriteLe32(len, v.pieceLength);
                // Each piece gets its length word back, which rebuilds the chunk list that
                // UnpackMessage joins.
                pieces.Append(len, 4);
                pieces.Append(v.piece, v.pieceLength);
                if (v.header.lastChunk) {
                    RequestRecord r;
                    if (UnpackMessage(pieces, *transform, 4000, &r)) delivered.push_back(r);
                    // Emptied even when unpacking failed, so the pieces of one message can't mix
                    // with the next.
                    pieces.Reset();
                }
            }
            // The frame is removed last, because the piece is read from the received bytes and
            // must be copied out first.
            buffered.erase(buffered.begin(), buffered.begin() + std::ptrdiff_t(v.size));
        }
    }
    // The delivered records belong to the receiver, so their data must not be used after it is
    // gone.
    ~Receiver() {
        for (auto& r : delivered) FreeRequestData(&r);
    }
};

std::vector<uint8_t> SendOnWire(const std::vector<uint8_t>& data, COztTransform& transform) {
    // Record() needs a vector that isn't const, so the data is copied.
    std::vector<uint8_t> data2 = data;
    CByteBuffer chunks;
    // The message must need more than one piece, or the tests built on this wouldn't see a
    // multi-frame stream.
    EXPECT_GT(PackMessage(Record(77, data2), transform, 4000, chunks), 1);
    FrameSendState state;
    std::vector<uint8_t> wire;
    EXPECT_EQ(SendMessageFrames(chunks.GetData(), size_t(chunks.GetLength()),
                                NextSerial(state.messageCounter), 0, true, 4000, state,
                                [&](const uint8_t* p, size_t n) {
                                    wire.insert(wire.end(), p, p + n);
                                    // Returning n tells the sender that all the bytes were taken.
                                    return n;
                                }),
              1);
    return wire;
}

TEST(Message, MultiFrameMessageSplitAtEveryByteBoundary) {
    auto data = RandomBytes(8100, 11);
    COztTransform transform(kKey, 128, XF_AES, XF_ZLIB);
    auto wire = SendOnWire(data, transform);
    // Random bytes hardly shrink, so compression can't quietly reduce the message to one frame.
    ASSERT_GT(wire.size(), 8000u);
    // The first and the last cut make one of the two feeds empty, which must do no harm either.
    for (size_t cut = 0; cut <= wire.size(); ++cut) {
        Receiver rx;
        rx.transform = &transform;
        rx.Feed(wire.data(), cut);
        rx.Feed(wire.data() + cut, wire.size() - cut);
        // Assertions end the test at the first bad cut, which keeps thousands of further failures
        // out of the output.
        ASSERT_EQ(rx.delivered.size(), 1u) << cut;
        ASSERT_EQ(rx.errors, 0);
        ASSERT_EQ(rx.delivered[0].dataLength, 8100);
        ASSERT_EQ(std::memcmp(rx.delivered[0].data, data.data(), data.size()), 0);
    }
    // Byte by byte as well.
    Receiver rx;
    rx.transform = &transform;
    for (uint8_t b : wire) rx.Feed(&b, 1);
    EXPECT_EQ(rx.delivered.size(), 1u);
}

TEST(Message, AFlippedByteAnywhereOnTheWireIsNeverDelivered) {
    auto data = RandomBytes(5000, 12);
    // Both layers are off, so it is the framing alone that has to notice the damage.
    COztTransform transform(nullptr, 0, 0, 0);
    auto wire = SendOnWire(data, transform);
    // The first frame takes 60 + 4000 = 4060 bytes, where the second header begins. Steps of one
    // byte cover the areas of the two headers, and steps of seven sample the payload.
    for (size_t i = 0; i < wire.size(); i += i < 64 || (i >= 4060 && i < 4124) ? 1 : 7) {
        auto bad = wire;
        bad[i] ^= 0x10;
        Receiver rx;
        rx.transform = &transform;
        rx.Feed(bad.data(), bad.size());
        // Errors aren't counted here, since a changed length can leave the receiver waiting for
        // more bytes and not reporting anything.
        EXPECT_TRUE(rx.delivered.empty()) << "flip at " << i;
    }
}

class TransformFileTest : public TempDirTest {};

TEST_F(TransformFileTest, BlocksRoundTripThroughBothLayers) {
    // With blocks of 4096 this makes two full blocks and a last one of 1808.
    auto data = RandomBytes(10000, 13);
    // Zeros in every second place give the compress layer something to gain, so the sealed blocks
    // differ in length from the plain ones.
    for (size_t i = 0; i < data.size(); i += 2) data[i] = 0;
    WriteNative("plain.bin", std::string(data.begin(), data.end()));
    COztTransform t(kKey, 128, XF_AES, XF_ZLIB);
    ASSERT_EQ(t.TransformFile(m_dir + "plain.bin", m_dir + "sealed.bin", 4096, XF_ENCODE), 1);
    std::string sealed = ReadNative("sealed.bin");
    // A run of 64 plain bytes found in the sealed file would mean that a block went through
    // unchanged.
    EXPECT_EQ(sealed.find(std::string(data.begin(), data.begin() + 64)), std::string::npos);
    ASSERT_EQ(t.TransformFile(m_dir + "sealed.bin", m_dir + "back.bin", 4096, XF_DECODE), 1);
    EXPECT_EQ(ReadNative("back.bin"), std::string(data.begin(), data.end()));

    // A damaged record length, a missing source or a bad block size fail.
    sealed[0] = char(0x7F);
    sealed[3] = char(0x7F);
    WriteNative("bad.bin", sealed);
    EXPECT_EQ(t.TransformFile(m_dir + "bad.bin", m_dir + "x.bin", 4096, XF_DECODE), 0);
    EXPECT_EQ(t.TransformFile(m_dir + "none.bin", m_dir + "x.bin", 4096, XF_ENCODE), 0);
    EXPECT_EQ(t.TransformFile(m_dir + "plain.bin", m_dir + "x.bin", 0, XF_ENCODE), 0);
    EXPECT_EQ(t.TransformFile(m_dir + "plain.bin", m_dir + "x.bin", 4096, 3), 0);
}

}  // namespace

// The game channel: its greeting and frames on the wire, the key table read from keys.ini,
// key selection, and messages sealed with a key the channel does not have.
#include "net/game_channel_socket.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "net/ozt_log.h"
#include "net/ozt_transform.h"
#include "tests/net/fake_peer.h"
#include "tests/net/frame_peer.h"
#include "tests/temp_dir.h"

using testpeer::FramePeer;
using testpeer::ReadPiece;
using testpeer::TakePosted;

namespace {

// Block i is filled with the byte 0x10 * (i + 1) + position % 16.
std::array<uint8_t, kKeyBlockSize> TestBlock(int i) {
    std::array<uint8_t, kKeyBlockSize> b;
    // Block 0 holds 0x10 to 0x1f and block 2 holds 0x30 to 0x3f. No byte value occurs in two
    // blocks, so a comparison with the wrong block cannot pass.
    for (int k = 0; k < kKeyBlockSize; ++k) b[k] = uint8_t(0x10 * (i + 1) + k % 16);
    return b;
}

// Two lowercase digits per byte, high half first: 0x1f becomes "1f".
std::string Hex(const std::array<uint8_t, kKeyBlockSize>& b) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (uint8_t v : b) {
        s.push_back(digits[v >> 4]);
        s.push_back(digits[v & 15]);
    }
    return s;
}

// Loads a table of three good blocks before each test. The table belongs to no socket, so a test
// that loads another file changes what every later SetKey and SelectKey call sees, until the next
// SetUp loads it afresh.
class ChannelTest : public testpeer::ChannelFixture {
protected:
    void SetUp() override {
        ChannelFixture::SetUp();
        // The process id keeps test processes that run side by side from writing the same file.
        m_path = ::testing::TempDir() + "keys_" + std::to_string(::getpid()) + ".ini";
        std::ofstream f(m_path);
        f << "[GameChannel]\n";
        for (int i = 0; i < 3; ++i) f << "Block" << i << "=" << Hex(TestBlock(i)) << "\n";
        // Flushes the text to disk before the loader opens the file by its path.
        f.close();
        ASSERT_EQ(LoadGameChannelKeys(m_path), 3);
    }
    void TearDown() override { std::remove(m_path.c_str()); }

    // The request borrows the bytes of data, so it must not go to FreeRequestData. The code
    // travels as the request id, by which the tests recognise a message.
    int Send(CGameChannelSocket& socket, int32_t code, const std::string& data) {
        ConnectionHead head;
        RequestRecord request;
        request.head.requestId = code;
        request.dataLength = int32_t(data.size());
        request.data = reinterpret_cast<uint8_t*>(const_cast<char*>(data.data()));
        return socket.SendRequest(head, request, nullptr, nullptr, 0, 0, 0, 0, nullptr, 0);
    }

    std::string m_path;
};

TEST_F(ChannelTest, SettingsAndGreeting) {
    EXPECT_STREQ(GetGameChannelGreeting(), "Hello! Game Channel.");
    // The length leaves out the terminating zero; Open sends one byte more, and the peer therefore
    // expects 21.
    EXPECT_EQ(GetGameChannelGreetingLength(), 20);
    CGameChannelSocket socket(nullptr, 0, 0, 0);
    EXPECT_EQ(socket.GetMaxChunk(), 4000);
    EXPECT_EQ(socket.GetKey(), nullptr);
    EXPECT_EQ(socket.GetCipherFlags(), 0);
    EXPECT_EQ(socket.GetCompressFlags(), 0);
}

TEST_F(ChannelTest, EveryFrameCarriesACrcAndBothLayersAreOff) {
    CGameChannelSocket socket(nullptr, 0, 0, 0);
    Open(socket);
    ASSERT_EQ(Send(socket, 12, std::string(5000, 'q')), 1);  // two pieces
    for (int i = 0; i < 2; ++i) {
        ReadPiece piece;
        bool crcGood = false;
        ASSERT_TRUE(peer.ReadPieceFrame(&piece, &crcGood));
        EXPECT_EQ(piece.header.crcFlag, 1);
        EXPECT_TRUE(crcGood);
        EXPECT_EQ(piece.header.chunkIndex, i + 1);
        // The layer flags stand at the start of the packed message, so only the first piece has
        // them. That piece is filled to the 4000-byte limit and the second takes the rest.
        if (i == 0) {
            ASSERT_EQ(piece.piece.size(), 4000u);
            const auto* p = reinterpret_cast<const uint8_t*>(piece.piece.data());
            EXPECT_EQ(ReadLe32(p), 0);       // cipher layer flags
            EXPECT_EQ(ReadLe32(p + 20), 0);  // compress layer flags
        }
    }
}

TEST_F(ChannelTest, KeysComeFromTheTable) {
    CGameChannelSocket socket(nullptr, 0, 0, 0);
    // A null key means block 0 of the table, and the key length becomes 128 bits although 256 was
    // asked for.
    EXPECT_EQ(socket.SetKey(nullptr, 256, XF_AES, 0), 1);
    EXPECT_EQ(socket.GetKeyBits(), 128);
    ASSERT_NE(socket.GetKey(), nullptr);
    EXPECT_EQ(std::memcmp(socket.GetKey(), TestBlock(0).data(), kKeyBlockSize), 0);
    EXPECT_EQ(socket.GetCipherFlags(), XF_AES);

    EXPECT_EQ(socket.SelectKey(2, XF_AES, 0), 1);
    EXPECT_EQ(std::memcmp(socket.GetKey(), TestBlock(2).data(), kKeyBlockSize), 0);
    // Outside the table: refused, nothing changes.
    for (int index : {3, -1, 1 << 30}) {
        // Asks for flags that differ from the current ones, so a refusal that had already changed
        // part of the settings would show up below.
        EXPECT_EQ(socket.SelectKey(index, 0, XF_ZLIB), 0);
        EXPECT_EQ(std::memcmp(socket.GetKey(), TestBlock(2).data(), kKeyBlockSize), 0);
        EXPECT_EQ(socket.GetCipherFlags(), XF_AES);
        EXPECT_EQ(socket.GetCompressFlags(), 0);
    }
    const uint8_t own[16] = {1, 2, 3};
    EXPECT_EQ(socket.SetKey(own, 128, 0, 0), 1);
    // Compares addresses, not contents: the socket keeps the caller's pointer, so the array must
    // outlive its use as a key.
    EXPECT_EQ(socket.GetKey(), own);
}

TEST_F(ChannelTest, TableEndsAtTheFirstBadBlock) {
    std::ofstream f(m_path);
    // Dropping the first digit leaves Block1 one digit short. Block2 is well formed but comes
    // after the bad block, so the count is 1 and not 2.
    f << "[GameChannel]\nBlock0=" << Hex(TestBlock(0)) << "\nBlock1=" << Hex(TestBlock(1)).substr(1)
      << "\nBlock2=" << Hex(TestBlock(2)) << "\n";
    f.close();
    EXPECT_EQ(LoadGameChannelKeys(m_path), 1);
    // A file that cannot be found also empties the table, which is why block 0 is refused below.
    EXPECT_EQ(LoadGameChannelKeys(m_path + ".missing"), 0);
    CGameChannelSocket socket(nullptr, 0, 0, 0);
    EXPECT_EQ(socket.SetKey(nullptr, 128, XF_AES, 0), 0);
    EXPECT_EQ(socket.GetKey(), nullptr);
    EXPECT_EQ(socket.SelectKey(0, XF_AES, 0), 0);
}

TEST_F(ChannelTest, SealedMessagesTravelBothWays) {
    CGameChannelSocket socket(nullptr, 0, 0, 0);
    ASSERT_EQ(socket.SelectKey(2, XF_AES, 0), 1);
    Open(socket);
    ASSERT_EQ(Send(socket, 21, "secret body"), 1);
    // The peer gets its key from TestBlock and not from the socket, so reading the message proves
    // that block 2 sealed it.
    const auto key = TestBlock(2);
    std::vector<ReadPiece> pieces;
    RequestRecord request;
    ASSERT_TRUE(peer.ReadMessage(&pieces, &request, key.data()));
    // The cipher flags travel unsealed in the first four bytes. ReadMessage gives its transform no
    // flags of its own, so unpacking goes by these.
    EXPECT_EQ(ReadLe32(reinterpret_cast<const uint8_t*>(pieces[0].piece.data())), XF_AES);
    EXPECT_EQ(request.head.requestId, 21);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(request.data), size_t(request.dataLength)),
              "secret body");
    // Unpacking allocated the data, and unlike Posted a plain RequestRecord has to be freed by
    // hand.
    FreeRequestData(&request);

    ASSERT_TRUE(
        peer.SendAllFrames(peer.BuildFrames(SEG_DATA, 1, 2100, "sealed", XF_AES, key.data())));
    // Must run on the thread that called Open, because records are posted to that thread's queue.
    auto posted = TakePosted(1, 3000);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].record.head.requestId, 2100);
    EXPECT_EQ(posted[0].data(), "sealed");
}

TEST_F(ChannelTest, SealedMessageWithoutAKeyIsDropped) {
    CGameChannelSocket socket(nullptr, 0, 0, 0);
    Open(socket);
    const auto key = TestBlock(1);
    auto sealed = peer.BuildFrames(SEG_DATA, 1, 2200, "unreadable", XF_AES, key.data());
    auto plain = peer.BuildFrames(SEG_DATA, 2, 2201, "plain");
    // The sealed message goes first, so the arrival of the plain one shows that the drop leaves
    // the connection working. Both are short enough for a single frame.
    ASSERT_TRUE(peer.SendAllFrames({sealed[0], plain[0]}));
    // Asks for two records although one is expected: the call then waits out the whole second,
    // giving a wrongly accepted message time to appear.
    auto posted = TakePosted(2, 1000);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].record.head.requestId, 2201);
}

// Keys switched on another thread while sealed messages go out: each message is sealed whole
// with one of the two keys, never with a key half replaced.
TEST_F(ChannelTest, KeySwitchesNeverMeetAMessageHalfWay) {
    CGameChannelSocket socket(nullptr, 0, 0, 0);
    ASSERT_EQ(socket.SelectKey(1, XF_AES, 0), 1);
    Open(socket);
    std::atomic<bool> done{false};
    std::thread switching([&] {
        // Alternates between blocks 1 and 2 until the reader is done; block 1 was selected
        // beforehand, so no message goes out without a key.
        for (int i = 0; !done; ++i) socket.SelectKey(1 + i % 2, XF_AES, 0);
    });
    constexpr int kMessages = 200;
    const std::string body(3000, 'k');  // one piece, several cipher blocks
    // Sends from a thread of its own so that this one can read meanwhile, and about 600,000 bytes
    // do not pile up unread.
    std::thread sending([&] {
        for (int i = 0; i < kMessages; ++i) EXPECT_EQ(Send(socket, 3000 + i, body), 1);
    });
    int readable = 0;
    for (int i = 0; i < kMessages; ++i) {
        ReadPiece piece;
        ASSERT_TRUE(peer.ReadPieceFrame(&piece));
        for (int k : {1, 2}) {
            // Rebuilds the form UnpackMessage takes, a length followed by the piece, anew for each
            // key tried.
            CByteBuffer chunks;
            uint8_t length[4];
            WriteLe32(length, int32_t(piece.piece.size()));
            chunks.Append(length, 4);
            chunks.Append(piece.piece.data(), int(piece.piece.size()));
            const auto key = TestBlock(k);
            COztTransform transform(key.data(), 128, 0, 0);
            RequestRecord got;
            // Success alone is not enough: the request id and the whole body must match too. The
            // break after a match keeps a message from being counted twice.
            if (UnpackMessage(chunks, transform, kGameChannelMaxChunk, &got) == 1 &&
                got.head.requestId == 3000 + i &&
                std::string(reinterpret_cast<char*>(got.data), size_t(got.dataLength)) == body) {
                ++readable;
                FreeRequestData(&got);
                break;
            }
            FreeRequestData(&got);
        }
    }
    // Must come before the joins, since the switching thread loops until it sees this flag.
    done = true;
    sending.join();
    switching.join();
    EXPECT_EQ(readable, kMessages);
}

class ChannelKeyLogTest : public ProgramDirClockTest {
protected:
    void TearDown() override {
        // Ends the log before the base fixture undoes its own set-up.
        OztLogDone();
        ProgramDirClockTest::TearDown();
    }
};

TEST_F(ChannelKeyLogTest, AMissingKeyBlockIsReportedByItsSettingNeverByAKey) {
    WriteNative("keys.ini", "[GameChannel]\nBlock0=" + Hex(TestBlock(0)) + "\n");
    ASSERT_EQ(LoadGameChannelKeys(m_dir + "keys.ini"), 1);
    OztLogInit("Keys", 0);
    CGameChannelSocket socket(nullptr, 0, 0, 0);
    // Only Block0 is in the file, so index 1 is refused and reported, while the null key below
    // finds block 0 and succeeds.
    EXPECT_EQ(socket.SelectKey(1, XF_AES, 0), 0);
    EXPECT_EQ(socket.SetKey(nullptr, 128, XF_AES, 0), 1);
    const std::string log = ReadNative("Keys20161226.log");
    EXPECT_NE(log.find("Block1"), std::string::npos) << log;
    // The first 8 digits, "10111213", are enough to catch a key that was logged only in part.
    EXPECT_EQ(log.find(Hex(TestBlock(0)).substr(0, 8)), std::string::npos) << log;
    // Two calls but one line: the successful SetKey writes nothing.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
}

}  // namespace

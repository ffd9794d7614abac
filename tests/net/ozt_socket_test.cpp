// The socket against a stand-in server on 127.0.0.1: replies found by serial among
// notifications, lost and damaged pieces, a peer that closes, sends without a connection, a
// close that wakes a waiting sender, and restarts with new connection ids.
#include "net/ozt_socket.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "net/game_channel_socket.h"
#include "tests/net/fake_peer.h"
#include "tests/net/frame_peer.h"

using testpeer::FramePeer;
using testpeer::Posted;
using testpeer::ReadPiece;
using testpeer::TakePosted;
using Clock = std::chrono::steady_clock;

namespace {

// Runs the real socket against a scripted server in the same process. The fixture supplies the
// peer and opens the connection; a request that waits for its reply runs on another thread, so
// that the test thread can play the server meanwhile. Replies come back through SendRequest, while
// notifications, damage and closing reach the owner thread as posted messages that TakePosted
// collects. Reply data is released by the test with FreeRequestData.
class SocketTest : public testpeer::ChannelFixture {
protected:
    // Sends a request that wants a reply on a thread of its own.
    struct Outcome {
        int result = -1;
        // Starts at -1 so that a call that leaves the flag untouched can be told from one that
        // sets it to 0 or 1.
        int timedOut = -1;
        RequestRecord reply;
    };
    std::future<Outcome> SendAsync(COztSocket& socket, int32_t code, std::string data,
                                   uint32_t timeoutMs) {
        // The text is captured by value, because request.data points into it until SendRequest
        // returns, when the caller's string may be long gone. The socket is captured by reference
        // and has to outlive the call.
        return std::async(std::launch::async, [&socket, code, data, timeoutMs] {
            ConnectionHead head;
            head.replyWanted = 1;
            RequestRecord request;
            request.head.requestId = code;
            request.dataLength = int32_t(data.size());
            request.data = reinterpret_cast<uint8_t*>(const_cast<char*>(data.data()));
            Outcome o;
            o.result = socket.SendRequest(head, request, &o.reply, &o.timedOut, timeoutMs, 0, 0, 1,
                                          nullptr, 0);
            return o;
        });
    }

    // The length sets the end, so the bytes need no terminator; a record without data gives an
    // empty string.
    static std::string DataOf(const RequestRecord& r) {
        return r.data ? std::string(reinterpret_cast<const char*>(r.data), size_t(r.dataLength))
                      : std::string();
    }
};

TEST_F(SocketTest, ReplyIsFoundAmongNotificationPieces) {
    CGameChannelSocket socket(nullptr, 0, 0, 0);
    Open(socket);
    auto sent = SendAsync(socket, 1001, "login", 5000);
    std::vector<ReadPiece> pieces;
    RequestRecord request;
    ASSERT_TRUE(peer.ReadMessage(&pieces, &request));
    EXPECT_EQ(request.head.requestId, 1001);
    EXPECT_EQ(DataOf(request), "login");
    FreeRequestData(&request);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].header.type, SEG_DATA);
    EXPECT_EQ(pieces[0].header.messageSerial, 1);
    EXPECT_EQ(pieces[0].header.chunkSerial, 1);
    EXPECT_EQ(pieces[0].header.replyWanted, 1);

    // A three-piece reply with a two-piece notification between its pieces.
    const std::string big(9000, 'r'), note(5000, 'n');
    // Serial 1 is that of the request above, which is how the waiting sender recognises its
    // answer.
    auto reply = peer.BuildFrames(SEG_REPLY, 1, 0, big);
    auto notification = peer.BuildFrames(SEG_DATA, 7, 2004, note);
    ASSERT_EQ(reply.size(), 3u);
    ASSERT_EQ(notification.size(), 2u);
    ASSERT_TRUE(
        peer.SendAllFrames({reply[0], notification[0], reply[1], notification[1], reply[2]}));
    Outcome o = sent.get();
    EXPECT_EQ(o.result, 1);
    EXPECT_EQ(o.timedOut, 0);
    EXPECT_EQ(DataOf(o.reply), big);
    FreeRequestData(&o.reply);

    auto posted = TakePosted(1, 3000);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].record.head.requestId, 2004);
    EXPECT_EQ(posted[0].data(), note);
    EXPECT_EQ(posted[0].head->messageSerial, 7);
    // The head names the connection the message came from, so an owner can tell messages of an
    // earlier connection from those of the current one.
    EXPECT_EQ(posted[0].head->connectionId, socket.GetConnectionId());
    EXPECT_EQ(posted[0].head->socket, socket.GetSocket());
}

TEST_F(SocketTest, LostPieceDropsOnlyItsOwnMessage) {
    CGameChannelSocket socket(nullptr, 0, 0, 0);
    Open(socket);
    auto a = peer.BuildFrames(SEG_DATA, 1, 3001, std::string(9000, 'a'));  // 3 pieces
    auto b = peer.BuildFrames(SEG_DATA, 2, 3002, std::string(6000, 'b'));  // 2 pieces
    auto c = peer.BuildFrames(SEG_DATA, 3, 3003, "c");
    // a loses its second piece, b its last; c follows b's first piece at once.
    ASSERT_TRUE(peer.SendAllFrames({a[0], a[2], b[0], c[0]}));
    // Asking for two messages and getting one within the second shows that the lost pieces bring
    // neither a damaged message nor an error notification.
    auto posted = TakePosted(2, 1000);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].record.head.requestId, 3003);
    EXPECT_EQ(posted[0].data(), "c");
}

TEST_F(SocketTest, BadFrameIsDroppedAndTheNextOneStillArrives) {
    CGameChannelSocket socket(nullptr, 0, 0, 0);
    Open(socket);
    auto bad = peer.BuildFrames(SEG_DATA, 1, 4001, "damaged");
    // The flip leaves the length at the front of the frame intact, so the reader can step over the
    // bad frame to the next one, and the connection survives.
    bad[0][70] ^= 0x01;  // a byte of the piece: the CRC no longer holds
    auto good = peer.BuildFrames(SEG_DATA, 2, 4002, "fine");
    ASSERT_TRUE(peer.SendAllFrames({bad[0], good[0]}));
    // The good frame is read with the bad one; the error follows that read.
    auto posted = TakePosted(2, 3000);
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].record.head.requestId, 4002);
    EXPECT_EQ(posted[0].data(), "fine");
    EXPECT_EQ(posted[1].record.head.requestId, NTF_SOCKET_ERROR);
    EXPECT_EQ(posted[1].head->connectionId, socket.GetConnectionId());
    EXPECT_EQ(posted[1].record.dataLength, 0);
    EXPECT_EQ(socket.IsConnected(), 1);
}

TEST_F(SocketTest, LengthThatCannotBeSteppedOverIsReportedOnEveryRead) {
    CGameChannelSocket socket(nullptr, 0, 0, 0);
    Open(socket);
    // The first four bytes are the little-endian length 0x80000000, the lowest 32-bit signed
    // integer. Without a usable length the start of the next frame cannot be found.
    ASSERT_TRUE(peer.SendBytes(testpeer::Bytes({0, 0, 0, 0x80, 1})));  // N < 0
    auto first = TakePosted(1, 3000);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].record.head.requestId, NTF_SOCKET_ERROR);
    // A sound frame sent now sits behind the bad length and is not delivered; its arrival just
    // causes another report.
    ASSERT_TRUE(peer.SendAllFrames(peer.BuildFrames(SEG_DATA, 1, 5, "lost")));
    auto second = TakePosted(1, 3000);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].record.head.requestId, NTF_SOCKET_ERROR);
}

TEST_F(SocketTest, UnexpectedReplyIsAConnectionError) {
    CGameChannelSocket socket(nullptr, 0, 0, 0);
    Open(socket);
    // No request with serial 9 was sent. A reply to a request that has already timed out is
    // treated differently: it is ignored without an error.
    ASSERT_TRUE(peer.SendAllFrames(peer.BuildFrames(SEG_REPLY, 9, 0, "nobody asked")));
    auto posted = TakePosted(1, 3000);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].record.head.requestId, NTF_SOCKET_ERROR);
}

TEST_F(SocketTest, PeerThatClosesIsReported) {
    CGameChannelSocket socket(nullptr, 0, 0, 0);
    Open(socket);
    ASSERT_TRUE(peer.SendAllFrames(peer.BuildFrames(SEG_DATA, 1, 6001, "bye")));
    peer.CloseConnection();
    auto posted = TakePosted(2, 3000);
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].record.head.requestId, 6001);
    EXPECT_EQ(posted[1].record.head.requestId, NTF_SOCKET_CLOSED);
    EXPECT_EQ(posted[1].head->connectionId, socket.GetConnectionId());
    // A closing belongs to no message, so its serial is 0; the message sent before it is still
    // delivered first.
    EXPECT_EQ(posted[1].head->messageSerial, 0);
}

TEST_F(SocketTest, SendWithoutConnectionFailsWithoutTimeOut) {
    CGameChannelSocket socket(nullptr, 0, 0, 0);
    socket.Close();  // never started: harmless
    EXPECT_EQ(socket.GetSocket(), plat::INVALID_SOCKET);
    EXPECT_EQ(socket.GetConnectionId(), 0);
    Outcome o = SendAsync(socket, 1, "x", 1000).get();
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.timedOut, -1);  // untouched: nothing was tried

    Open(socket);
    socket.Close();
    socket.Close();
    o = SendAsync(socket, 1, "x", 1000).get();
    EXPECT_EQ(o.result, 0);
    // The connection is gone, so the failure must not be passed off as a time-out; the flag may be
    // untouched or cleared.
    EXPECT_NE(o.timedOut, 1);
}

TEST_F(SocketTest, ReplyThatDoesNotComeTimesOut) {
    CGameChannelSocket socket(nullptr, 0, 0, 0);
    Open(socket);
    const auto start = Clock::now();
    Outcome o = SendAsync(socket, 1, "x", 300).get();
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.timedOut, 1);
    // The bound is 20 ms under the time-out to allow for coarse timers, yet it still catches a
    // return without waiting.
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(280));
}

TEST_F(SocketTest, CloseWakesAWaitingSender) {
    CGameChannelSocket socket(nullptr, 0, 0, 0);
    Open(socket);
    // The 20-second limit lies far above the 2 seconds allowed below, so a return within that time
    // must come from the closing.
    auto sent = SendAsync(socket, 1, "x", 20000);
    std::vector<ReadPiece> pieces;
    RequestRecord request;
    ASSERT_TRUE(peer.ReadMessage(&pieces, &request));
    FreeRequestData(&request);
    const auto start = Clock::now();
    socket.Close();
    Outcome o = sent.get();
    EXPECT_EQ(o.result, 0);
    // A sender woken by the closing gets the same outcome as one whose time ran out.
    EXPECT_EQ(o.timedOut, 1);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(socket.GetConnectionId(), 0);
}

TEST_F(SocketTest, LateReplyNeverAnswersANewerRequest) {
    CGameChannelSocket socket(nullptr, 0, 0, 0);
    Open(socket);
    // Gives up on serial 1 after 200 ms, while its request is still in the peer's stream and has
    // to be read before the second.
    Outcome first = SendAsync(socket, 1, "first", 200).get();
    EXPECT_EQ(first.timedOut, 1);
    auto second = SendAsync(socket, 2, "second", 5000);
    std::vector<ReadPiece> pieces;
    RequestRecord request;
    ASSERT_TRUE(peer.ReadMessage(&pieces, &request));  // the first
    FreeRequestData(&request);
    ASSERT_TRUE(peer.ReadMessage(&pieces, &request));  // the second
    FreeRequestData(&request);
    // ReadMessage adds to the list it is given, so the entries are the two requests in order and
    // index 1 is the second.
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[1].header.messageSerial, 2);
    auto late = peer.BuildFrames(SEG_REPLY, 1, 0, "late");
    auto answer = peer.BuildFrames(SEG_REPLY, 2, 0, "answer");
    // Sending the late reply first shows that the match goes by serial: taking whichever reply
    // arrives first would return the wrong text.
    ASSERT_TRUE(peer.SendAllFrames({late[0], answer[0]}));
    Outcome o = second.get();
    EXPECT_EQ(o.result, 1);
    EXPECT_EQ(DataOf(o.reply), "answer");
    FreeRequestData(&o.reply);
    EXPECT_TRUE(TakePosted(1, 200).empty());  // the late reply is ignored, not an error
}

TEST_F(SocketTest, RestartGetsANewConnectionIdAndFreshSerials) {
    CGameChannelSocket socket(nullptr, 0, 0, 0);
    Open(socket);
    const int32_t firstId = socket.GetConnectionId();
    EXPECT_GT(firstId, 0);
    ConnectionHead head;
    RequestRecord request;
    request.head.requestId = 77;
    // No reply is asked for, so the reply and time-out outputs may be null and the call need not
    // wait for the peer.
    EXPECT_EQ(socket.SendRequest(head, request, nullptr, nullptr, 0, 0, 0, 1, nullptr, 0), 1);
    std::vector<ReadPiece> pieces;
    RequestRecord got;
    ASSERT_TRUE(peer.ReadMessage(&pieces, &got));

    socket.Close();
    Open(socket);
    // The id grows with the restart, so one from before cannot be mistaken for the new connection,
    // while the serials begin again at 1.
    EXPECT_GT(socket.GetConnectionId(), firstId);
    EXPECT_EQ(socket.SendRequest(head, request, nullptr, nullptr, 0, 0, 0, 1, nullptr, 0), 1);
    pieces.clear();
    ASSERT_TRUE(peer.ReadMessage(&pieces, &got));
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].header.messageSerial, 1);
    EXPECT_EQ(pieces[0].header.chunkSerial, 1);
    EXPECT_EQ(pieces[0].header.replyWanted, 0);
    EXPECT_EQ(got.head.requestId, 77);
}

TEST_F(SocketTest, RecordsForAnOwnerThatIsGoneAreFreed) {
    plat::DWORD gone = 0;
    std::thread([&] {
        plat::MSG msg;
        // PeekMessage makes the system create the thread's message queue. After the join the id
        // belongs to a thread that could once take messages but has ended, so records meant for it
        // have no taker.
        plat::PeekMessage(&msg, 0, 0, 0, plat::PM_NOREMOVE);
        gone = plat::GetCurrentThreadId();
    }).join();
    CGameChannelSocket socket(nullptr, 0, 0, 0);
    ASSERT_EQ(socket.Connect("127.0.0.1", peer.Port(), 5, 0, gone, 0, GetGameChannelGreeting(),
                             GetGameChannelGreetingLength() + 1, 10000, 0),
              1);
    ASSERT_TRUE(peer.Accept());
    peer.ReadRaw();
    ASSERT_TRUE(peer.SendAllFrames(peer.BuildFrames(SEG_DATA, 1, 8, std::string(100, 'z'))));
    peer.CloseConnection();
    // The leak checker of the sanitizer build sees whether the worker freed what it could not
    // post; here the socket must simply stay sound.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    socket.Close();
    EXPECT_TRUE(TakePosted(1, 100).empty());
}

TEST_F(SocketTest, StartFailsWhenNobodyListensOrTheWorkerCannotRun) {
    CGameChannelSocket socket(nullptr, 0, 0, 0);
    EXPECT_EQ(socket.Connect("127.0.0.1", testpeer::UnusedPort(), 2, 0, plat::GetCurrentThreadId(),
                             0, nullptr, 0, 0, 0),
              0);
    EXPECT_EQ(socket.GetConnectionId(), 0);

    // Without its window class the worker cannot start: the start must not report success.
    UnregisterSocketWindowClass();
    // The peer does listen on this port, so the missing window class is what stops the start; the
    // socket opened on the way must then be given up.
    EXPECT_EQ(socket.Connect("127.0.0.1", peer.Port(), 2, 0, plat::GetCurrentThreadId(), 0, nullptr,
                             0, 0, 0),
              0);
    EXPECT_EQ(socket.GetSocket(), plat::INVALID_SOCKET);
    EXPECT_TRUE(TakePosted(1, 100).empty());
    // The class is shared by the whole process, so it is registered again for the tests that
    // follow.
    RegisterSocketWindowClass();
}

}  // namespace

namespace {

// Senders on several threads: each message's pieces go out together, so that the peer can
// join them.
TEST_F(SocketTest, MessagesOfConcurrentSendersDoNotInterleave) {
    CGameChannelSocket socket(nullptr, 0, 0, 0);
    Open(socket);
    constexpr int kSenders = 4;
    std::vector<std::thread> senders;
    for (int t = 0; t < kSenders; ++t) {
        // t is captured by value because the loop changes it while the thread runs; the text lives
        // on the thread's own stack until SendRequest has returned.
        senders.emplace_back([&socket, t] {
            ConnectionHead head;
            RequestRecord request;
            request.head.requestId = 100 + t;
            std::string data(11000, char('a' + t));  // three pieces
            request.dataLength = int32_t(data.size());
            request.data = reinterpret_cast<uint8_t*>(data.data());
            EXPECT_EQ(socket.SendRequest(head, request, nullptr, nullptr, 0, 0, 0, 1, nullptr, 0),
                      1);
        });
    }
    std::vector<int32_t> seen;
    for (int m = 0; m < kSenders; ++m) {
        std::vector<ReadPiece> pieces;
        RequestRecord got;
        ASSERT_TRUE(peer.ReadMessage(&pieces, &got));
        ASSERT_EQ(pieces.size(), 3u);
        for (const ReadPiece& p : pieces)
            EXPECT_EQ(p.header.messageSerial, pieces[0].header.messageSerial);
        // The letter follows from the request id: 102 was sent by t = 2 and is filled with c. A
        // piece joined to the wrong message would break the run of equal letters.
        EXPECT_EQ(DataOf(got), std::string(11000, char('a' + got.head.requestId - 100)));
        seen.push_back(got.head.requestId);
        FreeRequestData(&got);
    }
    for (auto& t : senders) t.join();
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<int32_t>{100, 101, 102, 103}));
}

}  // namespace

namespace {

// A peer that answers every request wanting a reply at once and drops the rest, until the
// connection ends.
std::thread AnsweringPeer(FramePeer& peer, std::atomic<int>& answered) {
    return std::thread([&peer, &answered] {
        for (;;) {
            std::vector<ReadPiece> pieces;
            RequestRecord got;
            if (!peer.ReadMessage(&pieces, &got)) return;
            FreeRequestData(&got);
            if (pieces[0].header.replyWanted != 1) continue;
            if (!peer.SendAllFrames(
                    peer.BuildFrames(SEG_REPLY, pieces[0].header.messageSerial, 0, "ok")))
                return;
            ++answered;
        }
    });
}

// Notifications sent from another thread while a request waits must not hide its reply.
TEST_F(SocketTest, RequestsAreAnsweredWhileAnotherThreadSendsNotifications) {
    CGameChannelSocket socket(nullptr, 0, 0, 0);
    Open(socket);
    std::atomic<int> answered{0};
    std::thread answering = AnsweringPeer(peer, answered);
    std::atomic<bool> done{false};
    std::thread notifying([&] {
        ConnectionHead head;
        RequestRecord note;
        note.head.requestId = 2001;
        // About two thousand a second, as a busy table sends: enough that a send resets the
        // reply event between nearly every reply and its wake, few enough that the peer keeps up
        // on a loaded machine or under the sanitizers.
        while (!done) {
            socket.SendRequest(head, note, nullptr, nullptr, 0, 0, 0, 0, nullptr, 0);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    });
    constexpr int kRequests = 300;
    int late = 0;
    for (int i = 0; i < kRequests; ++i) {
        ConnectionHead head;
        head.replyWanted = 1;
        RequestRecord request;
        request.head.requestId = 1001;
        RequestRecord reply;
        int timedOut = -1;
        const int result =
            socket.SendRequest(head, request, &reply, &timedOut, 5000, 0, 0, 0, nullptr, 0);
        if (result != 1 || timedOut != 0) ++late;
        FreeRequestData(&reply);
        // At 5 seconds for each of 300 requests the waits could add up to 25 minutes; four
        // failures are proof enough.
        if (late > 3) break;  // a fault would make the rest of the run take minutes
    }
    // The order matters: the notifier stops before the socket closes, and the answering thread
    // leaves its loop when the connection ends, so joining it before Close would wait for ever.
    done = true;
    notifying.join();
    socket.Close();
    answering.join();
    EXPECT_EQ(late, 0);
    EXPECT_GE(answered.load(), kRequests - late);
}

}  // namespace

namespace {

// The frames of one message that never ends: pieces of 4000 bytes, none of them the last.
std::string EndlessMessageFrames(int32_t firstIndex, int count) {
    const std::string piece(4000, 'e');
    std::string bytes;
    std::vector<uint8_t> frame(piece.size() + kFrameHeadSize);
    for (int i = 0; i < count; ++i) {
        SegmentHeader h;
        h.type = SEG_DATA;
        h.messageSerial = 1;
        // Both numbers run on from firstIndex, so successive batches form one unbroken message and
        // no gap makes the reader drop it early.
        h.chunkSerial = firstIndex + i;
        h.chunkIndex = firstIndex + i;
        const size_t n = BuildFrame(h, reinterpret_cast<const uint8_t*>(piece.data()),
                                    int32_t(piece.size()), false, frame.data());
        bytes.append(reinterpret_cast<const char*>(frame.data()), n);
    }
    return bytes;
}

TEST_F(SocketTest, AMessageThatNeverEndsIsDroppedAtItsCapAndCloseReturns) {
    CGameChannelSocket socket(nullptr, 0, 0, 0);
    Open(socket);
    constexpr int kBatch = 1024;  // 4 MiB of frames
    // Whole division drops the remainder, so one extra batch makes up for it and one more goes
    // clearly past the cap: a cap of 10.5 batches would give 10 + 2 = 12.
    const int batches = int(kMaxReassembledMessage / (4000 * kBatch)) + 2;
    std::thread sending([this, batches] {
        for (int b = 0; b < batches; ++b)
            if (!peer.SendBytes(EndlessMessageFrames(1 + b * kBatch, kBatch))) return;
    });
    auto posted = TakePosted(1, 60000);
    socket.Close();  // waits for the worker, which must not be stuck in the message
    // Joined after Close, which breaks the connection and so frees a sender that is still blocked
    // in a send.
    sending.join();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].record.head.requestId, NTF_SOCKET_ERROR);
}

}  // namespace

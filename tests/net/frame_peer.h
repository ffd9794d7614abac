// A game-server stand-in for the socket tests on 127.0.0.1: it reads the greeting and framed
// messages and sends frames built piece by piece, so that tests can lose, reorder or damage
// pieces. Every read waits at most a few seconds.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "net/byte_buffer.h"
#include "net/game_channel_socket.h"
#include "net/message_codec.h"
#include "net/ozt_socket.h"
#include "net/ozt_transform.h"
#include "net/wire_format.h"
#include "platform/window.h"

namespace testpeer {

// One framed piece as the peer read it.
struct ReadPiece {
    SegmentHeader header;
    std::string piece;
};

class FramePeer {
public:
    explicit FramePeer(int maxChunk = 4000) : m_maxChunk(maxChunk) {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(m_listen, 4);
        socklen_t n = sizeof a;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &n);
        m_port = ntohs(a.sin_port);
    }
    ~FramePeer() {
        CloseConnection();
        ::close(m_listen);
    }
    uint16_t Port() const { return m_port; }

    bool Accept() {
        CloseConnection();
        pollfd p = {m_listen, POLLIN, 0};
        if (::poll(&p, 1, 5000) <= 0) return false;
        m_conn = ::accept(m_listen, nullptr, nullptr);
        if (m_conn < 0) return false;
        timeval tv = {5, 0};
        ::setsockopt(m_conn, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        int one = 1;
        ::setsockopt(m_conn, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        return true;
    }
    void CloseConnection() {
        if (m_conn >= 0) ::close(m_conn);
        m_conn = -1;
    }

    bool ReadExactly(void* out, size_t n) {
        auto* p = static_cast<uint8_t*>(out);
        for (size_t got = 0; got < n;) {
            ssize_t r = ::recv(m_conn, p + got, n - got, 0);
            if (r <= 0) return false;
            got += size_t(r);
        }
        return true;
    }
    // The raw message that opens the connection.
    std::string ReadRaw() {
        uint8_t length[4];
        if (!ReadExactly(length, 4)) return {};
        std::string s(size_t(ReadLe32(length)), '\0');
        if (!ReadExactly(s.data(), s.size())) return {};
        return s;
    }
    // One frame; its CRC (when it has one) must hold.
    bool ReadPieceFrame(ReadPiece* out, bool* crcGood = nullptr) {
        uint8_t length[4];
        if (!ReadExactly(length, 4)) return false;
        const int32_t n = ReadLe32(length);
        if (n < 57 || n > m_maxChunk + 56) return false;
        std::vector<uint8_t> frame(size_t(n) + 4);
        std::memcpy(frame.data(), length, 4);
        if (!ReadExactly(frame.data() + 4, size_t(n))) return false;
        FrameView v = ReadFrame(frame.data(), frame.size(), m_maxChunk);
        if (crcGood) *crcGood = v.status == FrameStatus::Piece;
        out->header = ReadSegmentHeader(frame.data() + 4);
        out->piece.assign(reinterpret_cast<const char*>(frame.data() + 60), size_t(n) - 56);
        return true;
    }
    // A whole message: its pieces and the decoded record (key for a cipher layer).
    bool ReadMessage(std::vector<ReadPiece>* pieces, RequestRecord* record,
                     const uint8_t* key = nullptr) {
        CByteBuffer chunks;
        for (int i = 0; i < 64; ++i) {
            ReadPiece p;
            if (!ReadPieceFrame(&p)) return false;
            uint8_t length[4];
            WriteLe32(length, int32_t(p.piece.size()));
            chunks.Append(length, 4);
            chunks.Append(p.piece.data(), int(p.piece.size()));
            pieces->push_back(p);
            if (p.header.lastChunk) {
                COztTransform transform(key, 128, 0, 0);
                return UnpackMessage(chunks, transform, m_maxChunk, record) == 1;
            }
        }
        return false;
    }

    // The frames of a message as bytes: request id, data, segment type and serial; with
    // cipher flags the message is sealed with key.
    std::vector<std::string> BuildFrames(int32_t type, int32_t serial, int32_t requestId,
                                         const std::string& data, int32_t cipherFlags = 0,
                                         const uint8_t* key = nullptr) {
        RequestRecord r;
        r.head.requestId = requestId;
        r.dataLength = int32_t(data.size());
        r.data =
            data.empty() ? nullptr : reinterpret_cast<uint8_t*>(const_cast<char*>(data.data()));
        COztTransform transform(key, 128, cipherFlags, 0);
        CByteBuffer chunks;
        PackMessage(r, transform, m_maxChunk, chunks);
        std::vector<std::string> frames;
        int count = 0;
        for (int at = 0; at < chunks.GetLength();) {
            at += 4 + ReadLe32(chunks.GetData(at));
            ++count;
        }
        int index = 0;
        for (int at = 0; at < chunks.GetLength();) {
            const int32_t length = ReadLe32(chunks.GetData(at));
            SegmentHeader h;
            h.type = type;
            h.chunkSerial = ++m_pieceSerial;
            h.messageSerial = serial;
            h.chunkIndex = ++index;
            h.lastChunk = index == count ? 1 : 0;
            std::string frame(size_t(length) + 60, '\0');
            BuildFrame(h, chunks.GetData(at + 4), length, true,
                       reinterpret_cast<uint8_t*>(frame.data()));
            frames.push_back(frame);
            at += 4 + length;
        }
        return frames;
    }
    bool SendBytes(const std::string& bytes) {
        return ::send(m_conn, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
    }
    bool SendAllFrames(const std::vector<std::string>& frames) {
        std::string all;
        for (const auto& f : frames) all += f;
        return SendBytes(all);
    }

private:
    int m_listen = -1;
    int m_conn = -1;
    uint16_t m_port = 0;
    int m_maxChunk;
    int32_t m_pieceSerial = 0;
};

// A record posted to the owner, freed when the test is done with it.
struct Posted {
    std::unique_ptr<ConnectionHead> head;
    RequestRecord record;
    std::string data() const {
        return record.data ? std::string(reinterpret_cast<const char*>(record.data),
                                         size_t(record.dataLength))
                           : std::string();
    }
    Posted() = default;
    Posted(Posted&& other) : head(std::move(other.head)), record(other.record) {
        other.record.data = nullptr;
    }
    ~Posted() { FreeRequestData(&record); }
};

// Takes WM_OZT_REQUEST records from the calling thread's queue until count have come or
// waitMs have passed.
inline std::vector<Posted> TakePosted(size_t count, uint32_t waitMs) {
    std::vector<Posted> got;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (got.size() < count) {
        plat::MSG msg;
        while (got.size() < count && plat::PeekMessage(&msg, 0, 0, 0, plat::PM_REMOVE)) {
            if (msg.message != WM_OZT_REQUEST) continue;
            Posted p;
            p.head.reset(reinterpret_cast<ConnectionHead*>(msg.wParam));
            std::unique_ptr<RequestRecord> record(reinterpret_cast<RequestRecord*>(msg.lParam));
            p.record = *record;
            got.push_back(std::move(p));
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              end - std::chrono::steady_clock::now())
                              .count();
        if (got.size() >= count || left <= 0) break;
        plat::MsgWaitForFds(nullptr, 0, uint32_t(left));
    }
    return got;
}

// Tests whose thread owns a game channel socket talking to a FramePeer.
class ChannelFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(RegisterSocketWindowClass());
        plat::MSG msg;  // this thread owns the sockets: its queue must exist before posts come
        plat::PeekMessage(&msg, 0, 0, 0, plat::PM_NOREMOVE);
    }
    // Connects with this thread as the owner and reads the greeting on the peer's side.
    void Open(CGameChannelSocket& socket) {
        ASSERT_EQ(
            socket.Connect("127.0.0.1", peer.Port(), 5, 0, plat::GetCurrentThreadId(), 0,
                           GetGameChannelGreeting(), GetGameChannelGreetingLength() + 1, 10000, 0),
            1);
        ASSERT_TRUE(peer.Accept());
        ASSERT_EQ(peer.ReadRaw(), std::string("Hello! Game Channel.", 21));
    }
    FramePeer peer;
};

}  // namespace testpeer

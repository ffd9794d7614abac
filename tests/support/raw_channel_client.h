// A client of the game channel made of the wire functions alone, for tests that need to see or
// spoil the bytes: it sends any greeting, builds request frames (sealed or clear, the CRC right
// or damaged) and reads reply and notification frames back with the flags of their cipher layer.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "net/byte_buffer.h"
#include "net/chunk_list.h"
#include "net/game_channel_socket.h"
#include "net/message_codec.h"
#include "net/ozt_transform.h"
#include "net/wire_format.h"

namespace testchannel {

struct Message {
    SegmentHeader header;     // of the last piece
    int32_t cipherFlags = 0;  // of the cipher layer
    int32_t requestId = 0;
    std::string data;
};

class RawClient {
public:
    RawClient() = default;
    ~RawClient() { Close(); }

    bool Connect(uint16_t port) {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port);
        if (::connect(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return false;
        int one = 1;
        ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        return true;
    }
    void Close() {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
    }
    bool SendBytes(const std::string& bytes) {
        return ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
    }
    // The greeting as the channel sends it: length 21, the text and its zero.
    bool SendGreeting() {
        return SendRaw(
            std::string(GetGameChannelGreeting(), size_t(GetGameChannelGreetingLength()) + 1));
    }
    bool SendRaw(const std::string& bytes) {
        std::string message(bytes.size() + 4, '\0');
        BuildRawMessage(reinterpret_cast<const uint8_t*>(bytes.data()), int32_t(bytes.size()),
                        reinterpret_cast<uint8_t*>(message.data()));
        return SendBytes(message);
    }
    // The frames of one request; a key with XF_AES seals it. damageCrc flips a bit of the CRC.
    std::string BuildRequest(int32_t code, const std::string& data, int32_t replyWanted,
                             const uint8_t* key = nullptr, int32_t cipherFlags = 0,
                             bool damageCrc = false) {
        RequestRecord r;
        r.head.requestId = code;
        r.dataLength = int32_t(data.size());
        r.data =
            data.empty() ? nullptr : reinterpret_cast<uint8_t*>(const_cast<char*>(data.data()));
        COztTransform transform(key, 128, cipherFlags, 0);
        CByteBuffer chunks;
        PackMessage(r, transform, kGameChannelMaxChunk, chunks);
        int count = 0;
        for (int at = 0; at < chunks.GetLength(); at += 4 + ReadLe32(chunks.GetData(at))) ++count;
        const int32_t serial = ++m_serial;
        std::string out;
        int index = 0;
        for (int at = 0; at < chunks.GetLength();) {
            const int32_t length = ReadLe32(chunks.GetData(at));
            SegmentHeader h;
            h.type = SEG_DATA;
            h.chunkSerial = ++m_pieces;
            h.messageSerial = serial;
            h.chunkIndex = ++index;
            h.lastChunk = index == count ? 1 : 0;
            h.replyWanted = replyWanted;
            std::string frame(size_t(length) + kFrameHeadSize, '\0');
            BuildFrame(h, chunks.GetData(at + 4), length, true,
                       reinterpret_cast<uint8_t*>(frame.data()));
            if (damageCrc) frame[16] = char(frame[16] ^ 1);
            out += frame;
            at += 4 + length;
        }
        return out;
    }
    int32_t LastSerial() const { return m_serial; }
    int Fd() const { return m_fd; }

    // Reads one whole message within timeoutMs; false when none comes or it does not decode.
    bool ReadMessage(Message* out, const uint8_t* key = nullptr, int timeoutMs = 5000) {
        CByteBuffer chunks;
        for (;;) {
            std::string length, rest;
            if (!ReadExactly(&length, 4, timeoutMs)) return false;
            const int32_t n = ReadLe32(reinterpret_cast<const uint8_t*>(length.data()));
            if (n < 57 || n > kGameChannelMaxChunk + 56) return false;
            if (!ReadExactly(&rest, size_t(n), timeoutMs)) return false;
            const std::string frame = length + rest;
            const FrameView v = ReadFrame(reinterpret_cast<const uint8_t*>(frame.data()),
                                          frame.size(), kGameChannelMaxChunk);
            if (v.status != FrameStatus::Piece) return false;
            uint8_t pieceLength[4];
            WriteLe32(pieceLength, v.pieceLength);
            chunks.Append(pieceLength, 4);
            chunks.Append(v.piece, v.pieceLength);
            out->header = v.header;
            if (v.header.lastChunk) break;
        }
        CByteBuffer message;
        if (JoinChunks(chunks, message, kGameChannelMaxChunk) == 0) return false;
        out->cipherFlags = ReadLe32(message.GetData());
        COztTransform transform(key, 128, 0, 0);
        if (!transform.Apply(message, XF_DECODE)) return false;
        RequestRecord r;
        if (!ReadRequestBody(message.GetData(), message.GetLength(), &r)) return false;
        out->requestId = r.head.requestId;
        out->data.assign(reinterpret_cast<const char*>(r.data), size_t(r.dataLength));
        FreeRequestData(&r);
        return true;
    }
    // True when the server closed the connection within timeoutMs.
    bool WaitClosed(int timeoutMs = 5000) {
        pollfd p = {m_fd, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0) return false;
        char byte;
        return ::recv(m_fd, &byte, 1, 0) <= 0;
    }

private:
    bool ReadExactly(std::string* out, size_t n, int timeoutMs) {
        out->resize(n);
        for (size_t got = 0; got < n;) {
            pollfd p = {m_fd, POLLIN, 0};
            if (::poll(&p, 1, timeoutMs) <= 0) return false;
            const ssize_t r = ::recv(m_fd, out->data() + got, n - got, 0);
            if (r <= 0) return false;
            got += size_t(r);
        }
        return true;
    }

    int m_fd = -1;
    int32_t m_serial = 0;
    int32_t m_pieces = 0;
};

}  // namespace testchannel

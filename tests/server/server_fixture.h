// The stand-in server on 127.0.0.1 with raw clients that see every byte: request bodies,
// sealed requests and their replies, and the notifications in between.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "net/game_channel_socket.h"
#include "net/ozt_cipher.h"
#include "tests/support/channel_keys.h"
#include "tests/support/raw_channel_client.h"
#include "tools/server/game_server.h"

using testchannel::Message;
using testchannel::RawClient;

namespace serverfixture {

inline std::string Words(std::initializer_list<int32_t> words) {
    std::string out(words.size() * 4, '\0');
    size_t at = 0;
    for (int32_t w : words) {
        WriteLe32(reinterpret_cast<uint8_t*>(out.data() + at), w);
        at += 4;
    }
    return out;
}

inline int32_t WordAt(const std::string& s, size_t offset) {
    return ReadLe32(reinterpret_cast<const uint8_t*>(s.data() + offset));
}

// An enter body of 108 bytes: user, table and chair where the client puts them.
inline std::string EnterBody(int32_t user, int32_t table, int32_t chair, int32_t lookOn = 0) {
    std::string body(108, '\0');
    auto put = [&](size_t at, int32_t v) {
        WriteLe32(reinterpret_cast<uint8_t*>(body.data() + at), v);
    };
    put(0, user);
    put(16, table);
    put(20, chair);
    put(56, lookOn);
    return body;
}

// A leave body of 96 bytes: the user who leaves and his table.
inline std::string LeaveBody(int32_t user, int32_t table, int32_t chair) {
    std::string body(96, '\0');
    WriteLe32(reinterpret_cast<uint8_t*>(body.data()), user);
    WriteLe32(reinterpret_cast<uint8_t*>(body.data() + 8), table);
    WriteLe32(reinterpret_cast<uint8_t*>(body.data() + 12), chair);
    return body;
}

class GameServerTest : public ::testing::Test {
protected:
    void SetUp() override { StartServer(GameServerOptions{}); }
    void StartServer(GameServerOptions options) {
        options.keepHistory = m_keepHistory;
        if (m_server) m_server->Stop();
        options.log = [this](const std::string& line) {
            std::lock_guard<std::mutex> hold(m_logLock);
            m_log.push_back(line);
        };
        m_server = std::make_unique<CGameServer>(options);
        ASSERT_TRUE(m_server->Start());
        ASSERT_TRUE(m_server->HasKey());
    }
    void TearDown() override {
        if (m_server) m_server->Stop();
    }

    // A client that has sent its greeting.
    std::unique_ptr<RawClient> Open() {
        auto client = std::make_unique<RawClient>();
        EXPECT_TRUE(client->Connect(m_server->GetPort()));
        EXPECT_TRUE(client->SendGreeting());
        return client;
    }
    // Sends a sealed request that waits and reads its reply.
    // Sends a sealed request that waits and reads its reply; notifications that arrive first
    // are kept for Next.
    Message Ask(RawClient& client, int32_t code, const std::string& body) {
        EXPECT_TRUE(client.SendBytes(client.BuildRequest(code, body, 1, Key(), XF_AES)));
        Message reply;
        while (client.ReadMessage(&reply, Key())) {
            if (reply.header.type == SEG_REPLY) return reply;
            m_pending[&client].push_back(reply);
        }
        ADD_FAILURE() << "no reply to " << code;
        return reply;
    }
    // Sends a sealed request that nobody waits for.
    void Tell(RawClient& client, int32_t code, const std::string& body) {
        EXPECT_TRUE(client.SendBytes(client.BuildRequest(code, body, 0, Key(), XF_AES)));
    }
    // The next notification of that code, the others before it skipped; false when none comes.
    bool Next(RawClient& client, int32_t code, Message* out, int timeoutMs = 5000) {
        std::vector<Message>& kept = m_pending[&client];
        for (auto it = kept.begin(); it != kept.end(); ++it) {
            if (it->requestId != code) continue;
            *out = *it;
            kept.erase(kept.begin(), it + 1);
            return true;
        }
        kept.clear();
        while (client.ReadMessage(out, Key(), timeoutMs))
            if (out->header.type == SEG_DATA && out->requestId == code) return true;
        return false;
    }
    // Every notification that arrives within timeoutMs of the last one.
    std::vector<Message> Drain(RawClient& client, int timeoutMs = 300) {
        std::vector<Message> out;
        out.swap(m_pending[&client]);
        Message m;
        while (client.ReadMessage(&m, Key(), timeoutMs)) out.push_back(m);
        return out;
    }
    const uint8_t* Key() const { return m_block.data(); }
    bool LogHas(const std::string& part) {
        std::lock_guard<std::mutex> hold(m_logLock);
        return std::any_of(m_log.begin(), m_log.end(),
                           [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }

    testkeys::KeyTable m_keys{3};
    std::array<uint8_t, kKeyBlockSize> m_block = testkeys::Block(2);
    bool m_keepHistory = true;  // the requests and the game logs kept for the checks
    std::unique_ptr<CGameServer> m_server;
    std::map<RawClient*, std::vector<Message>> m_pending;
    std::mutex m_logLock;
    std::vector<std::string> m_log;
};

}  // namespace serverfixture

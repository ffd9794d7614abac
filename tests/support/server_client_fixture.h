// A request client and an application of the test's kinds against the stand-in server on
// 127.0.0.1, sealed with a test key table. The application's `client` member points at the
// fixture's client; the server's replies can be watched with m_beforeReply.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "net/game_channel_socket.h"
#include "platform/window.h"
#include "tests/framework/app_fixture.h"
#include "tests/support/channel_keys.h"
#include "tools/server/game_server.h"

template <class Client, class App>
class ServerClientFixture : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_EQ(m_keys.Loaded(), 3);
        ASSERT_TRUE(RegisterSocketWindowClass());
        plat::MSG msg;  // the socket posts its notifications to this thread's queue
        plat::PeekMessage(&msg, 0, 0, 0, plat::PM_NOREMOVE);
        GameServerOptions options;
        options.log = [](const std::string&) {};
        options.keepHistory = true;
        options.beforeReply = [this](int32_t code) {
            if (m_beforeReply) m_beforeReply(code);
        };
        m_server = std::make_unique<CGameServer>(options);
        ASSERT_TRUE(m_server->Start());
        m_app = std::make_unique<App>();
        m_app->client = &m_client;
        ASSERT_EQ(m_client.InitCipherKey(), 1);
        m_client.SetNotifyThread(plat::GetCurrentThreadId());
    }
    void TearDown() override {
        m_client.Disconnect();
        m_server->Stop();
        // Notifications the server pushed (table news after an enter) wait in this thread's
        // queue with their records; nothing here reads them.
        plat::MSG msg;
        while (plat::PeekMessage(&msg))
            if (msg.message == WM_OZT_REQUEST) FreePostedRequest(msg.wParam, msg.lParam);
        m_app.reset();
        AppFixture::TearDown();
    }
    void Open() {
        int proxyFailed = 0;
        ASSERT_EQ(m_client.Connect("", "127.0.0.1", m_server->GetPort(), &proxyFailed), 1);
        EXPECT_EQ(proxyFailed, 0);
    }
    // The last request the server read, waiting for it to arrive.
    ReceivedRequest Last(size_t count) {
        EXPECT_TRUE(m_server->WaitForRequests(count, 5000));
        const auto all = m_server->GetRequests();
        return all.empty() ? ReceivedRequest{} : all.back();
    }

    testkeys::KeyTable m_keys{3};
    std::unique_ptr<CGameServer> m_server;
    std::unique_ptr<App> m_app;
    Client m_client;
    std::function<void(int32_t)> m_beforeReply;
    std::string m_text;
};

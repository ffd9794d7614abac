// Web controls on the scripted browser: a program folder whose keys.ini holds a test
// white-list key, a hall whose domain.dat lists "good.com" and "pay.good.com", a test app whose
// hall gives the sign "S1GN" for user 123456, and a top-level window to host the controls.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/web_fake.h"
#include "services/url_white_list.h"
#include "tests/framework/app_fixture.h"

inline constexpr char kTestWhiteListKey[] = "00112233445566778899aabbccddeeff";

class WebApp : public TestGameApp {
public:
    WebApp() { m_commandLine.userId = 123456; }
    std::string AppendUserSign(const std::string& url, int withSign) override {
        return withSign ? AppendUrlQuery(url, "uid=123456&sign=S1GN") : url;
    }
};

class WebFixture : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        WriteNative("keys.ini", std::string("[Web]\nWhiteListKey=") + kTestWhiteListKey + "\n");
        WriteList({"good.com", "pay.good.com"});
        m_app = std::make_unique<WebApp>();
        ASSERT_TRUE(
            m_host.CreateEx(0, nullptr, "host", plat::WS_POPUP, plat::RECT{0, 0, 600, 500}, 0, 0));
    }
    void TearDown() override {
        m_host.DestroyWindow();
        Pump();
        m_app.reset();
        AppFixture::TearDown();
    }
    void WriteList(const std::vector<std::string>& hosts) {
        MakeDir("hall/Share/advert");
        uint8_t key[16];
        ASSERT_TRUE(GetWhiteListKey(key));
        std::string bytes;
        for (const std::string& host : hosts) bytes += MakeWhiteListRecord(host, key);
        WriteNative("hall/Share/advert/domain.dat", bytes);
    }
    // A control of type T on the fake browser, created as a child of the host window.
    template <class T>
    std::unique_ptr<T> MakeControl(plat::FakeWebView** fake, plat::HWND parent = 0) {
        auto control = std::make_unique<T>();
        auto view = std::make_unique<plat::FakeWebView>();
        *fake = view.get();
        control->SetWebView(std::move(view));
        EXPECT_TRUE(
            control->Create(parent ? parent : m_host.m_hWnd, plat::RECT{4, 22, 458, 412}, 100000));
        return control;
    }
    static void Pump() {
        plat::MSG msg;
        while (plat::PeekMessage(&msg, 0, 0, 0, plat::PM_REMOVE)) plat::DispatchMessage(&msg);
    }

    std::unique_ptr<WebApp> m_app;
    plat::Window m_host;
};

// The web host backend against a stand-in host on the bus: its records reach the views, a
// foreign process's are dropped, an unanswered before-navigate is cancelled, and a host that is
// missing or exits leaves the null backend with one log line.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "platform/bus.h"
#include "platform/web_host.h"

namespace {

using namespace plat;
namespace fs = std::filesystem;

struct Recorder : WebEvents {
    std::vector<std::string> before, complete, errors;
    std::vector<int> statuses;
    void OnWebBeforeNavigate(const WebRequest& r, bool* cancel) override {
        before.push_back(r.url);
        *cancel = r.url.find("deny") != std::string::npos;
    }
    void OnWebNavigateError(const std::string& url, const std::string&, int status,
                            bool*) override {
        errors.push_back(url);
        statuses.push_back(status);
    }
    void OnWebDocumentComplete(const std::string& url) override { complete.push_back(url); }
};

bool PumpUntil(const std::function<bool()>& done, int ms = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        MSG msg;
        while (PeekMessage(&msg)) DispatchMessage(&msg);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

class WebHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/qsjpwebXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_root = tmpl;
        setenv("QSJP_BUS_DIR", (m_root + "/bus").c_str(), 1);
        setenv("DISPLAY", ":97", 1);  // the stand-in needs no screen, only the name of one
        unsetenv("QSJP_DISPLAY");
        ASSERT_TRUE(BusStart());
    }
    void TearDown() override {
        m_view.reset();
        InstallWebHostBackend({});  // ends the host
        SetWebViewMaker(nullptr);
        BusStop();
        fs::remove_all(m_root);
        unsetenv("QSJP_BUS_DIR");
    }
    void Install(std::string program) {
        WebHostOptions options;
        options.program = std::move(program);
        options.log = [this](const std::string& line) { m_log.push_back(line); };
        options.startTimeoutMs = 3000;
        InstallWebHostBackend(std::move(options));
        m_view = CreateWebView();
        m_view->SetEvents(&m_events);
    }
    void Go(const std::string& url) {
        WebRequest r;
        r.url = url;
        m_view->Navigate(r);
    }

    std::string m_root;
    Recorder m_events;
    std::vector<std::string> m_log;
    std::unique_ptr<WebView> m_view;
};

TEST_F(WebHostTest, HostRecordsReachTheViewAndAForeignProcessIsIgnored) {
    Install(QSJP_WEB_HOST_PEER);
    Go("http://a.test/");
    ASSERT_TRUE(PumpUntil([&] { return !m_events.complete.empty(); }));
    EXPECT_EQ(m_events.before, std::vector<std::string>{"http://a.test/"});
    EXPECT_TRUE(m_view->HasDocument());
    ASSERT_EQ(m_view->GetLinks().size(), 1u);
    EXPECT_EQ(m_view->GetLinks()[0].href, "http://a.test/#more");

    Go("http://deny.test/");
    ASSERT_TRUE(PumpUntil([&] { return !m_events.errors.empty(); }));
    EXPECT_EQ(m_events.statuses, std::vector<int>{1});  // the host was told to cancel
    EXPECT_EQ(m_events.complete.size(), 1u);

    // This process is not the host: its record is dropped however well formed.
    WebHostRecord forged;
    forged.kind = WebHostKind::DocumentComplete;
    forged.view = 1;
    forged.request.url = "http://forged/";
    LRESULT answer = -1;
    ASSERT_TRUE(SendWebHostRecord(WebHostClientWindow(), 0, forged, 1000, &answer));
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(m_events.complete.size(), 1u);
    EXPECT_EQ(m_view->GetDocumentUrl(), "http://a.test/");
    EXPECT_TRUE(m_log.empty());
    EXPECT_FALSE(WebHostUnavailable());
}

TEST_F(WebHostTest, HostThatExitsLeavesTheNullBackendForTheRestOfTheRun) {
    Install(QSJP_WEB_HOST_PEER);
    Go("exit:now");
    ASSERT_TRUE(PumpUntil([] { return WebHostUnavailable(); }));
    EXPECT_EQ(WebHostProcess(), 0);
    EXPECT_EQ(m_log.size(), 1u);

    // The old view and a new one: announced, then failing as the null backend does.
    auto later = CreateWebView();
    later->SetEvents(&m_events);
    m_events.before.clear();
    Go("http://b.test/");
    WebRequest r;
    r.url = "http://c.test/";
    later->Navigate(r);
    EXPECT_EQ(m_events.before, (std::vector<std::string>{"http://b.test/", "http://c.test/"}));
    EXPECT_EQ(m_events.statuses, (std::vector<int>{WEB_ERROR_NO_BACKEND, WEB_ERROR_NO_BACKEND}));
    EXPECT_FALSE(later->HasDocument());
    EXPECT_EQ(m_log.size(), 1u);
}

TEST_F(WebHostTest, WithoutAHostTheNullBackendTakesOverAtOnce) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::string program;
    };
    const Case cases[] = {
        {"headless", [] { setenv("QSJP_DISPLAY", "headless", 1); }, QSJP_WEB_HOST_PEER},
        {"no X display", [] { unsetenv("DISPLAY"); }, QSJP_WEB_HOST_PEER},
        {"no program", [] {}, m_root + "/missing/qsjp-web"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setenv("DISPLAY", ":97", 1);
        unsetenv("QSJP_DISPLAY");
        c.arrange();
        m_log.clear();
        m_events = Recorder();
        Install(c.program);
        Go("http://a.test/");
        EXPECT_TRUE(WebHostUnavailable());
        EXPECT_EQ(WebHostProcess(), 0);
        EXPECT_EQ(m_events.statuses, std::vector<int>{WEB_ERROR_NO_BACKEND});
        EXPECT_EQ(m_log.size(), 1u);
    }
}

// A host alive but stopped takes no records: the view's calls return at once, the first record
// that misses its deadline gives the host up with one log line (the host ended, though stopped),
// and the views go on as the null backend.
TEST_F(WebHostTest, AStoppedHostIsGivenUpAtTheFirstMissedDeadline) {
    Install(QSJP_WEB_HOST_PEER);
    Go("http://a.test/");
    ASSERT_TRUE(PumpUntil([&] { return m_view->HasDocument(); }));
    const pid_t host = WebHostProcess();
    ASSERT_GT(host, 0);
    ASSERT_EQ(kill(host, SIGSTOP), 0);
    for (int i = 0; i < 20; ++i) {
        Go("http://b.test/");
        m_view->Show(i % 2 == 0);
    }
    EXPECT_FALSE(WebHostUnavailable());  // nothing waited for the host so far
    ASSERT_TRUE(PumpUntil([] { return WebHostUnavailable(); }, 10000));
    EXPECT_EQ(WebHostProcess(), 0);
    EXPECT_EQ(kill(host, 0), -1);  // ended and reaped
    ASSERT_EQ(m_log.size(), 1u);
    EXPECT_NE(m_log[0].find("in time"), std::string::npos) << m_log[0];
    EXPECT_FALSE(m_view->HasDocument());
    m_events.statuses.clear();
    Go("http://c.test/");
    EXPECT_EQ(m_events.statuses, std::vector<int>{WEB_ERROR_NO_BACKEND});
    EXPECT_EQ(m_log.size(), 1u);
}

// A view made before a new install ends without starting the new backend's host.
TEST_F(WebHostTest, AnOldViewsEndStartsNoHost) {
    Install(QSJP_WEB_HOST_PEER);
    Go("http://a.test/");
    ASSERT_TRUE(PumpUntil([&] { return m_view->HasDocument(); }));
    WebHostOptions again;
    again.program = QSJP_WEB_HOST_PEER;
    again.log = [this](const std::string& line) { m_log.push_back(line); };
    InstallWebHostBackend(again);
    m_view.reset();
    EXPECT_EQ(WebHostProcess(), 0);
    EXPECT_EQ(WebHostClientWindow(), 0);
    EXPECT_TRUE(m_log.empty());
}

// A view reported gone loses its document and nothing else: the other view keeps its own and
// the view navigates again; the host reporting its own end is the null backend's cue.
TEST_F(WebHostTest, AViewGoneDropsItsDocumentAndTheHostsEndLeavesTheNullBackend) {
    Install(QSJP_WEB_HOST_PEER);
    auto other = CreateWebView();
    other->SetEvents(&m_events);
    Go("http://a.test/");
    WebRequest b;
    b.url = "http://b.test/";
    other->Navigate(b);
    ASSERT_TRUE(PumpUntil([&] { return m_events.complete.size() == 2; }));

    Go("gone:crashed");
    ASSERT_TRUE(PumpUntil([&] { return !m_view->HasDocument(); }));
    EXPECT_TRUE(m_view->GetLinks().empty());
    EXPECT_EQ(m_view->GetDocumentUrl(), "");
    EXPECT_TRUE(other->HasDocument());
    EXPECT_EQ(other->GetDocumentUrl(), "http://b.test/");
    EXPECT_FALSE(WebHostUnavailable());

    Go("http://c.test/");
    ASSERT_TRUE(PumpUntil([&] { return m_view->HasDocument(); }));
    EXPECT_EQ(m_view->GetDocumentUrl(), "http://c.test/");
    EXPECT_TRUE(m_log.empty());

    Go("end:now");
    ASSERT_TRUE(PumpUntil([] { return WebHostUnavailable(); }));
    EXPECT_FALSE(other->HasDocument());
    EXPECT_EQ(m_log.size(), 1u);
}

// The host's window is kept on the screen rectangle of the view's area: placed in the window's
// client coordinates, it follows when the window or its top-level window moves, and is not sent
// again while nothing moves. Without an X11 display the parent window is 0.
TEST_F(WebHostTest, ThePlaceFollowsTheViewsWindowOnTheScreen) {
    Window top, child;
    ASSERT_TRUE(top.CreateEx(0, nullptr, "top", WS_POPUP, RECT{100, 50, 500, 350}, 0, 0));
    ASSERT_TRUE(child.CreateEx(0, nullptr, "", WS_CHILD, RECT{10, 20, 210, 120}, top.m_hWnd, 1));
    Install(QSJP_WEB_HOST_PEER);
    auto placedAt = [&](const std::string& where) {
        return PumpUntil(
            [&] { return !m_events.errors.empty() && m_events.errors.back() == "place:" + where; });
    };
    m_view->Place(child.m_hWnd, RECT{0, 0, 200, 100});
    EXPECT_TRUE(placedAt("110,70,310,170/0"));
    MoveWindow(top.m_hWnd, 300, 60, 400, 300, false);
    EXPECT_TRUE(placedAt("310,80,510,180/0"));
    MoveWindow(child.m_hWnd, 30, 40, 200, 100, false);
    EXPECT_TRUE(placedAt("330,100,530,200/0"));
    const size_t sent = m_events.errors.size();
    PumpUntil([] { return false; }, 400);
    EXPECT_EQ(m_events.errors.size(), sent);
    EXPECT_EQ(m_events.statuses.back(), 2);
    m_view.reset();
    child.DestroyWindow();
    top.DestroyWindow();
}

// The host's side: the client's answer counts only when it comes within the time.
TEST_F(WebHostTest, AnUnansweredBeforeNavigateIsCancelled) {
    struct Client : Window {
        int delayMs = 0;
        LRESULT WindowProc(UINT m, WPARAM wp, LPARAM lp) override {
            if (m != WM_COPYDATA) return Window::WindowProc(m, wp, lp);
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
            return kWebHostGo;
        }
    };
    for (int delay : {0, int(kWebHostAnswerMs) + 500}) {
        SCOPED_TRACE(delay);
        std::atomic<HWND> client{0};
        std::atomic<bool> quit{false};
        std::thread owner([&] {
            Client w;
            w.delayMs = delay;
            w.CreateEx(0, nullptr, "client", WS_POPUP, RECT{0, 0, 1, 1}, 0, 0);
            client = w.m_hWnd;
            while (!quit) {
                MSG msg;
                while (PeekMessage(&msg)) DispatchMessage(&msg);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
        while (!client) std::this_thread::yield();
        WebHostRecord ask;
        ask.kind = WebHostKind::BeforeNavigate;
        ask.request.url = "http://a.test/";
        EXPECT_EQ(AskWebHostBeforeNavigate(client, 0, ask), delay == 0);
        quit = true;
        owner.join();
    }
}

}  // namespace

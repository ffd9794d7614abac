// What the frame window needs of the platform: WM_GETMINMAXINFO before a top-level window is
// made, sized or maximised; the icon resource as a PNG given with WM_SETICON; the texts the
// headless display saw; and the HTTP GET against a small server on 127.0.0.1.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "platform/display.h"
#include "platform/fs.h"
#include "platform/http.h"
#include "platform/window.h"
#include "tests/support/image_fixtures.h"
#include "tests/temp_dir.h"

namespace {

using namespace plat;

// Bounds the size with its tracking sizes and maximises to 300 x 200 at (5, 6).
class BoundedWindow : public Window {
public:
    // Answers the size query itself and leaves every other message to the base class.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_GETMINMAXINFO) {
            // The count lets a test tell whether a call asked for the limits at all.
            ++asked;
            auto* mmi = reinterpret_cast<MINMAXINFO*>(lParam);
            mmi->ptMaxSize = POINT{300, 200};
            mmi->ptMaxPosition = POINT{5, 6};
            mmi->ptMinTrackSize = POINT{100, 50};
            mmi->ptMaxTrackSize = POINT{400, 300};
            return 0;
        }
        return Window::WindowProc(message, wParam, lParam);
    }
    int asked = 0;
};

RECT RectOf(HWND h) {
    RECT r{};
    GetWindowRect(h, &r);
    return r;
}

TEST(MinMaxInfo, TopLevelSizesStayWithinTheTrackingSizesAndMaximiseToTheMaximisedSize) {
    const std::string cls = RegisterWndClass(0);
    BoundedWindow w;
    // Each side is bounded by itself: the width 1000 comes down to 400 and the height 10 goes up
    // to 50.
    ASSERT_TRUE(w.CreateEx(0, cls.c_str(), "b", WS_POPUP, RECT{0, 0, 1000, 10}, 0, 0));
    EXPECT_GE(w.asked, 1);  // asked before it was made
    EXPECT_EQ(RectOf(w.m_hWnd), (RECT{0, 0, 400, 50}));
    // The position is kept and only the size is bounded: 20 becomes 100 and 900 becomes 300, so
    // the right edge is 10 + 100 and the bottom 10 + 300.
    MoveWindow(w.m_hWnd, 10, 10, 20, 900, false);
    EXPECT_EQ(RectOf(w.m_hWnd), (RECT{10, 10, 110, 310}));
    const int before = w.asked;
    MoveWindow(w.m_hWnd, 30, 30, 100, 300, false);  // the same size: not asked again
    EXPECT_EQ(w.asked, before);
    // The right edge is 5 + 300 and the bottom 6 + 200, whatever size and place the window had
    // before.
    ShowWindow(w.m_hWnd, SW_SHOWMAXIMIZED);
    EXPECT_EQ(RectOf(w.m_hWnd), (RECT{5, 6, 305, 206}));

    // Made maximised from the start, the window takes the maximised place, and the 50 x 50 asked
    // for has no effect.
    BoundedWindow maximised;
    ASSERT_TRUE(
        maximised.CreateEx(0, cls.c_str(), "m", WS_POPUP | WS_MAXIMIZE, RECT{0, 0, 50, 50}, 0, 0));
    EXPECT_EQ(RectOf(maximised.m_hWnd), (RECT{5, 6, 305, 206}));

    // A child is placed as asked.
    BoundedWindow child;
    ASSERT_TRUE(child.CreateEx(0, cls.c_str(), "c", WS_CHILD, RECT{0, 0, 1000, 10}, w.m_hWnd, 1));
    EXPECT_EQ(child.asked, 0);
    // The width 1000 and height 10 stay outside the limits that bound a top-level window. The
    // parent stands at (5, 6) by now, yet the rectangle comes back without that offset.
    EXPECT_EQ(RectOf(child.m_hWnd), (RECT{0, 0, 1000, 10}));
}

class FrameSupportTest : public TempDirTest {
protected:
    void SetUp() override {
        // The base class goes first, as UseAsProgramDir needs the folder it makes.
        TempDirTest::SetUp();
        UseAsProgramDir();
        m_display = GetHeadlessDisplay();
        ASSERT_NE(m_display, nullptr);
        // The display is shared by the tests of the process, so what earlier ones left in it is
        // dropped.
        m_display->Reset();
    }
    HeadlessDisplay* m_display = nullptr;
};

TEST_F(FrameSupportTest, TheIconResourceIsThePngOfItsIdAndBecomesTheWindowsIcon) {
    // The same id loads further down once its file exists, so a failed load must not be
    // remembered.
    EXPECT_EQ(LoadIcon(0, 128), 0);  // not there yet
    // One row of two pixels, each red, green, blue, alpha.
    const std::vector<uint8_t> png =
        image_fixtures::WritePng(2, 1, PNG_COLOR_TYPE_RGBA, {{1, 2, 3, 255, 5, 6, 7, 128}});
    // The id is the file name: 128 is read from res/icon/128.png below the program folder.
    CreateDirectoryTree(m_dir + "res/icon");
    WriteNative("res/icon/128.png", std::string(png.begin(), png.end()));
    const HICON icon = LoadIcon(0, 128);
    ASSERT_NE(icon, 0);
    CursorPicture picture;
    ASSERT_TRUE(GetCursorPicture(icon, &picture));
    EXPECT_EQ(picture.width, 2);
    // Only red and blue change places. The second pixel keeps 7, 6, 5 beside its alpha of 128, so
    // colours are not multiplied by alpha.
    EXPECT_EQ(picture.pixels, (std::vector<uint8_t>{3, 2, 1, 255, 7, 6, 5, 128}));  // blue first

    Window w;
    ASSERT_TRUE(w.CreateEx(0, RegisterWndClass(0).c_str(), "i", WS_POPUP, RECT{0, 0, 8, 8}, 0, 0));
    SendMessage(w.m_hWnd, WM_SETICON, ICON_BIG, LPARAM(icon));
    EXPECT_EQ(m_display->WindowIcon(w.m_hWnd), icon);
}

TEST_F(FrameSupportTest, TheHeadlessDisplayKeepsEveryNewTextOfAWindow) {
    Window w;
    ASSERT_TRUE(w.CreateEx(0, RegisterWndClass(0).c_str(), "", WS_POPUP, RECT{0, 0, 8, 8}, 0, 0));
    // Of the steps from here on, only the first "a" and the "b" are new texts. The repeated "a",
    // the move and the empty text add nothing to the list.
    SetWindowText(w.m_hWnd, "a");
    SetWindowText(w.m_hWnd, "a");
    MoveWindow(w.m_hWnd, 1, 1, 8, 8, false);
    SetWindowText(w.m_hWnd, "");
    SetWindowText(w.m_hWnd, "b");
    // The list is read after the window is gone, so it must not depend on the window still
    // existing.
    w.DestroyWindow();
    EXPECT_EQ(m_display->TextsShown(), (std::vector<std::string>{"a", "b"}));
}

// One connection at a time: answers every request with the status line and body given.
class TinyHttpServer {
public:
    TinyHttpServer(std::string status, std::string body)
        : m_status(std::move(status)), m_body(std::move(body)) {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        // The zeroed address leaves the port at 0, which lets the system pick a free one;
        // getsockname then reads back which. Tests running side by side thus do not collide.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(m_fd, 4);
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &n);
        m_port = ntohs(a.sin_port);
        // The thread comes last: it uses the listening socket, and the port must be known first. A
        // client that connects before the first accept waits in the queue of listen.
        m_thread = std::thread([this] { Serve(); });
    }
    // The shutdown wakes the accept that the thread is blocked in, and Serve then returns. Joining
    // first would wait for ever.
    ~TinyHttpServer() {
        ::shutdown(m_fd, SHUT_RDWR);
        ::close(m_fd);
        m_thread.join();
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
    }
    std::string LastRequest() {
        // The server's thread writes the request, so it is copied out under the lock.
        std::lock_guard<std::mutex> hold(m_lock);
        return m_request;
    }

private:
    void Serve() {
        for (;;) {
            const int c = ::accept(m_fd, nullptr, nullptr);
            if (c < 0) return;
            std::string request;
            char buf[2048];
            // The head may arrive in several reads, so they are gathered until the blank line that
            // ends it. A GET has no body to read after that.
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = ::read(c, buf, sizeof buf);
                // The client closed the connection or the read failed; what came so far is still
                // stored and answered.
                if (n <= 0) break;
                request.append(buf, size_t(n));
            }
            {
                // Stored before the reply is sent, so a client that has its answer finds its own
                // request in LastRequest.
                std::lock_guard<std::mutex> hold(m_lock);
                m_request = request;
            }
            const std::string reply = "HTTP/1.1 " + m_status +
                                      "\r\nContent-Length: " + std::to_string(m_body.size()) +
                                      "\r\nConnection: close\r\n\r\n" + m_body;
            (void)!::write(c, reply.data(), reply.size());
            ::close(c);
        }
    }
    std::string m_status, m_body;
    int m_fd = -1;
    int m_port = 0;
    std::thread m_thread;
    std::mutex m_lock;
    std::string m_request;
};

TEST(HttpGet, AFoundPageArrivesWholeAndAnythingElseFails) {
    // Large enough to arrive in several pieces, which keep must join in order.
    const std::string big(100000, 'n');
    TinyHttpServer ok("200 OK", "<notify>" + big);
    std::string got;
    auto keep = [&](const char* p, size_t n) {
        got.append(p, n);
        return true;
    };
    EXPECT_EQ(HttpGet(ok.Url("//notify/game/7.txt"), keep), 1);
    EXPECT_EQ(got, "<notify>" + big);
    // rfind with position 0 matches only at the start of the request. The double slash must reach
    // the server as it was given.
    EXPECT_EQ(ok.LastRequest().rfind("GET //notify/game/7.txt HTTP/1.1\r\n", 0), 0u);

    // The caller stops it; the transfer fails.
    int pieces = 0;
    // The first piece raises the count to 1, and 1 < 1 is false, so the transfer is stopped right
    // there.
    EXPECT_EQ(HttpGet(ok.Url("/a"), [&](const char*, size_t) { return ++pieces < 1; }), 0);

    TinyHttpServer missing("404 Not Found", "<notify>not here");
    got.clear();
    EXPECT_EQ(HttpGet(missing.Url("/a"), keep), 0);
    EXPECT_TRUE(got.empty());  // a page that was not found hands nothing on

    // A scheme other than HTTP is refused.
    EXPECT_EQ(HttpGet("ftp://127.0.0.1/a", keep), 0);
    // The flag is set before the call, so the transfer fails though the server would answer.
    std::atomic<bool> cancel{true};
    EXPECT_EQ(HttpGet(ok.Url("/a"), keep, &cancel), 0);
}

}  // namespace

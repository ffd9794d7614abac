// The headless display's control socket: served only when QSJP_HEADLESS_CONTROL names it, in the
// private bus folder, to peers of this user only; input becomes the window's messages, the
// frame comes back byte for byte, queries run on the thread that registered them.
#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/bus.h"
#include "platform/display.h"
#include "platform/headless_control.h"
#include "platform/window.h"
#include "tests/support/headless_control_client.h"
#include "tests/temp_dir.h"

namespace plat {
namespace {

class Recorder : public Window {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_MOUSEMOVE || message == WM_LBUTTONDOWN || message == WM_LBUTTONUP ||
            message == WM_RBUTTONDOWN || message == WM_RBUTTONUP || message == WM_KEYDOWN ||
            message == WM_KEYUP || message == WM_CHAR)
            got.push_back({message, wParam, lParam});
        return Window::WindowProc(message, wParam, lParam);
    }
    struct Got {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    std::vector<Got> got;
};

class HeadlessControlTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        m_display = GetHeadlessDisplay();
        ASSERT_NE(m_display, nullptr);
        m_display->Reset();
        ::setenv("QSJP_BUS_DIR", (m_native + "/bus").c_str(), 1);
        ::setenv("QSJP_HEADLESS_CONTROL", "control", 1);
    }
    void TearDown() override {
        StopHeadlessControl();
        if (m_window.m_hWnd) m_window.DestroyWindow();
        ::unsetenv("QSJP_HEADLESS_CONTROL");
        ::unsetenv("QSJP_BUS_DIR");
        TempDirTest::TearDown();
    }
    // Runs the peer on a thread of its own while this thread handles its messages (queries
    // run here).
    template <class Peer>
    void WithPeer(Peer peer) {
        std::atomic<bool> done{false};
        std::thread t([&] {
            peer();
            done = true;
        });
        while (!done) {
            MSG msg;
            while (PeekMessage(&msg)) DispatchMessage(&msg);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        t.join();
        MSG msg;
        while (PeekMessage(&msg)) DispatchMessage(&msg);
    }
    std::string Path() { return HeadlessControlPath("control"); }

    HeadlessDisplay* m_display = nullptr;
    Recorder m_window;
};

TEST_F(HeadlessControlTest, ServesInputFramesAndQueriesInThePrivateFolder) {
    ASSERT_TRUE(StartHeadlessControl(m_display));
    struct stat folder, socket;
    ASSERT_EQ(::stat((m_native + "/bus").c_str(), &folder), 0);
    ASSERT_EQ(::lstat(Path().c_str(), &socket), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    EXPECT_TRUE(S_ISSOCK(socket.st_mode));
    EXPECT_EQ(socket.st_mode & 0777, 0600u);

    ASSERT_TRUE(m_window.CreateEx(0, RegisterWndClass(0).c_str(), "t", WS_POPUP | WS_VISIBLE,
                                  RECT{0, 0, 4, 3}, 0, 0));
    const uint32_t pixels[12] = {0x00102030, 0x00405060, 0x00708090, 0x00A0B0C0, 1,         2, 3,
                                 4,          0x00FFFFFF, 0x00000000, 0x00ABCDEF, 0x00123456};
    ASSERT_TRUE(PresentWindow(m_window.m_hWnd, pixels, 4, 3, 16));
    const DWORD mainThread = GetCurrentThreadId();
    DWORD ranOn = 0;
    SetHeadlessQuery("echo", [&](const std::string& arg, std::string* answer) {
        ranOn = GetCurrentThreadId();
        if (arg == "fail") {
            *answer = "asked to\nfail";
            return false;
        }
        *answer = "<" + arg + ">";
        return true;
    });

    HeadlessControlClient::Frame frame;
    std::vector<HeadlessControlClient::Answer> answers;
    WithPeer([&] {
        HeadlessControlClient c;
        ASSERT_TRUE(c.Connect(Path(), 2000));
        EXPECT_TRUE(c.GetFrame(&frame));
        for (const char* line : {"windows", "click 2 1", "type \xe4\xb8\xad", "key 13", "echo a b",
                                 "echo fail", "nothing here", "click 2", "down sideways 1 1",
                                 "window 99999999", "", "down right 3 2", "up right 3 2"})
            answers.push_back(c.Request(line));
    });
    EXPECT_EQ(frame.hwnd, uint32_t(m_window.m_hWnd));
    EXPECT_EQ(frame.width, 4);
    EXPECT_EQ(frame.height, 3);
    EXPECT_EQ(frame.presents, 1);
    EXPECT_EQ(frame.pixels, std::vector<uint32_t>(pixels, pixels + 12));
    ASSERT_EQ(answers.size(), 13u);
    EXPECT_EQ(answers[0].bytes, std::to_string(m_window.m_hWnd) + " 4 3 1\n");
    for (int i = 1; i <= 3; ++i) EXPECT_TRUE(answers[size_t(i)].ok) << i;
    EXPECT_TRUE(answers[4].ok);
    EXPECT_EQ(answers[4].bytes, "<a b>");
    EXPECT_EQ(ranOn, mainThread);
    EXPECT_FALSE(answers[5].ok);
    EXPECT_EQ(answers[5].error, "asked to fail");
    EXPECT_EQ(answers[6].error, "unknown request nothing");
    EXPECT_EQ(answers[7].error, "usage");
    EXPECT_EQ(answers[8].error, "usage");
    EXPECT_EQ(answers[9].error, "no window");
    EXPECT_EQ(answers[10].error, "empty request");

    // The click at its point, the typed character as its two GBK bytes, the key down, its
    // character and up.
    std::vector<UINT> messages;
    for (const Recorder::Got& g : m_window.got) messages.push_back(g.message);
    // A press or a release moves the pointer to its point first, as a real one is there: what
    // lies under the point gets it.
    EXPECT_EQ(messages, (std::vector<UINT>{WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_CHAR,
                                           WM_CHAR, WM_KEYDOWN, WM_CHAR, WM_KEYUP, WM_MOUSEMOVE,
                                           WM_RBUTTONDOWN, WM_MOUSEMOVE, WM_RBUTTONUP}));
    for (size_t i : {8u, 9u, 11u}) EXPECT_EQ(m_window.got[i].lParam, LPARAM(3 | 2 << 16)) << i;
    EXPECT_EQ(m_window.got[1].lParam, LPARAM(2 | 1 << 16));
    EXPECT_EQ(m_window.got[3].wParam, WPARAM(0xD6));
    EXPECT_EQ(m_window.got[4].wParam, WPARAM(0xD0));
    EXPECT_EQ(m_window.got[5].wParam, WPARAM(13));

    // A removed query is not run, and neither is one of a thread that cleared its own.
    SetHeadlessQuery("echo", nullptr);
    SetHeadlessQuery("other", [](const std::string&, std::string* a) { return *a = "x", true; });
    ClearHeadlessQueries();
    WithPeer([&] {
        HeadlessControlClient c;
        ASSERT_TRUE(c.Connect(Path(), 2000));
        EXPECT_EQ(c.Request("echo a").error, "unknown request echo");
        EXPECT_EQ(c.Request("other").error, "unknown request other");
    });

    StopHeadlessControl();
    EXPECT_NE(::access(Path().c_str(), F_OK), 0);
}

TEST_F(HeadlessControlTest, AnOverlongRequestEndsTheConnection) {
    ASSERT_TRUE(StartHeadlessControl(m_display));
    HeadlessControlClient c;
    ASSERT_TRUE(c.Connect(Path(), 2000));
    const HeadlessControlClient::Answer a = c.Request("type " + std::string(9000, 'x'));
    EXPECT_EQ(a.error, "request too long");
    EXPECT_FALSE(c.Request("windows").ok);
    EXPECT_FALSE(c.Connected());
}

TEST_F(HeadlessControlTest, NoSocketWithoutTheVariableOrWithAPathForAName) {
    ::unsetenv("QSJP_HEADLESS_CONTROL");
    EXPECT_FALSE(StartHeadlessControl(m_display));
    EXPECT_FALSE(HeadlessControlServing());
    EXPECT_NE(::access((m_native + "/bus").c_str(), F_OK), 0);  // not even the folder

    for (const char* name : {"../outside", "a/b", "..", "."}) {
        ::setenv("QSJP_HEADLESS_CONTROL", name, 1);
        EXPECT_FALSE(StartHeadlessControl(m_display)) << name;
        EXPECT_EQ(HeadlessControlPath(name), "") << name;
    }
    EXPECT_NE(::access((m_native + "/outside").c_str(), F_OK), 0);

    // Something else in the socket's place stays as it is.
    ::setenv("QSJP_HEADLESS_CONTROL", "control", 1);
    ASSERT_TRUE(PreparePrivateFolder(m_native + "/bus"));
    WriteNative("bus/control", "mine");
    EXPECT_FALSE(StartHeadlessControl(m_display));
    EXPECT_EQ(ReadNative("bus/control"), "mine");
}

// The peer: another user who can still reach the socket (root's right to pass any file
// permission is kept), so only the check of who is speaking stands in its way. Exit 0: closed
// unanswered; 1: answered; 3: could not connect at all.
[[noreturn]] void PeerOfAnotherUser(const std::string& path) {
    const uid_t nobody = 65534;
    if (::prctl(PR_SET_KEEPCAPS, 1) != 0 || ::setresgid(nobody, nobody, nobody) != 0 ||
        ::setresuid(nobody, nobody, nobody) != 0)
        ::_exit(4);
    __user_cap_header_struct head{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (::syscall(SYS_capget, &head, data) != 0) ::_exit(4);
    data[0].effective |= (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
    if (::syscall(SYS_capset, &head, data) != 0) ::_exit(4);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size());
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) ::_exit(3);
    // The server may close before this write: a closed connection, not a broken-pipe signal.
    if (::send(fd, "windows\n", 8, MSG_NOSIGNAL) != 8) ::_exit(0);
    char buf[64];
    ::_exit(::read(fd, buf, sizeof buf) > 0 ? 1 : 0);
}

TEST_F(HeadlessControlTest, APeerOfAnotherUserIsClosedUnanswered) {
    if (::geteuid() != 0) GTEST_SKIP() << "a peer of another user needs root to be made";
    ASSERT_TRUE(StartHeadlessControl(m_display));
    const std::string path = Path();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) PeerOfAnotherUser(path);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);

    // This user's peer is still served.
    HeadlessControlClient c;
    ASSERT_TRUE(c.Connect(path, 2000));
    EXPECT_TRUE(c.Request("windows").ok);
}

}  // namespace
}  // namespace plat

// The bus between processes: records and posts both ways with a second process, time-outs,
// records that name a window their sender does not own, windows of a process that died, and
// the private folder.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/bus.h"
#include "platform/bus_wire.h"
#include "platform/window.h"

extern char** environ;

namespace {

using namespace plat;
namespace fs = std::filesystem;
using Ms = std::chrono::milliseconds;

// Our side: takes records and the peer's answering post, and remembers who sent them.
class Mine : public Window {
public:
    bool AcceptsRemoteMessage(UINT m) const override {
        return m == WM_COPYDATA || m == WM_USER + 2;
    }
    LRESULT WindowProc(UINT m, WPARAM wp, LPARAM lp) override {
        if (m == WM_COPYDATA) {
            auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lp);
            records.emplace_back(static_cast<const char*>(cds->lpData), cds->cbData);
            senders.push_back(GetMessageSenderProcessId());
            froms.push_back(HWND(wp));
            return 77;
        }
        if (m == WM_USER + 2) {
            postedWParam = wp;
            postedLParam = lp;
            return 0;
        }
        return Default();
    }
    std::vector<std::string> records;
    std::vector<pid_t> senders;
    std::vector<HWND> froms;
    WPARAM postedWParam = 0;
    LPARAM postedLParam = 0;
};

struct Peer {
    pid_t pid = -1;
    int out = -1;
    std::string buffered;
};

class BusTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/qsjpbusXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_root = tmpl;
        m_dir = m_root + "/bus";
        setenv("QSJP_BUS_DIR", m_dir.c_str(), 1);
        ASSERT_TRUE(BusStart());
        ASSERT_TRUE(m_mine.CreateEx(0, nullptr, "mine", WS_POPUP, RECT{0, 0, 10, 10}, 0, 0));
    }
    void TearDown() override {
        m_mine.DestroyWindow();
        BusStop();
        for (Peer& p : m_peers) {
            if (p.pid > 0) {
                kill(p.pid, SIGKILL);
                waitpid(p.pid, nullptr, 0);
            }
            if (p.out >= 0) close(p.out);
        }
        fs::remove_all(m_root);
        unsetenv("QSJP_BUS_DIR");
    }

    Peer& Spawn(std::vector<std::string> args) {
        int pipeFds[2];
        EXPECT_EQ(pipe2(pipeFds, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
        std::vector<char*> argv{const_cast<char*>(QSJP_BUS_PEER)};
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        Peer p;
        EXPECT_EQ(posix_spawn(&p.pid, QSJP_BUS_PEER, &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        close(pipeFds[1]);
        p.out = pipeFds[0];
        m_peers.push_back(p);
        return m_peers.back();
    }

    // Handles this thread's messages until the peer prints a line (empty after the time).
    static std::string PumpUntilLine(Peer& p, int timeoutMs = 10000) {
        auto end = std::chrono::steady_clock::now() + Ms(timeoutMs);
        for (;;) {
            size_t nl = p.buffered.find('\n');
            if (nl != std::string::npos) {
                std::string line = p.buffered.substr(0, nl);
                p.buffered.erase(0, nl + 1);
                return line;
            }
            Pump();
            auto left = std::chrono::duration_cast<Ms>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0) return "";
            pollfd fd{p.out, POLLIN, 0};
            if (MsgWaitForFds(&fd, 1, uint32_t(left.count())) == WAIT_OBJECT_0) {
                char buf[256];
                ssize_t n = read(p.out, buf, sizeof buf);
                if (n <= 0) return "";
                p.buffered.append(buf, size_t(n));
            }
        }
    }

    static void Pump() {
        MSG msg;
        while (PeekMessage(&msg)) DispatchMessage(&msg);
    }

    static bool PumpUntil(const std::function<bool()>& cond) {
        auto end = std::chrono::steady_clock::now() + Ms(5000);
        while (!cond()) {
            if (std::chrono::steady_clock::now() > end) return false;
            MsgWaitForFds(nullptr, 0, 10);
            Pump();
        }
        return true;
    }

    HWND StartServer(Peer** out = nullptr) {
        Peer& p = Spawn({"serve"});
        if (out) *out = &p;
        std::string line = PumpUntilLine(p);
        EXPECT_EQ(line.rfind("ready ", 0), 0u) << line;
        return line.size() > 6 ? HWND(strtoul(line.c_str() + 6, nullptr, 10)) : 0;
    }

    static LRESULT SendRecord(HWND to, HWND from, uintptr_t kind, std::string bytes, UINT timeoutMs,
                              DWORD_PTR* answer) {
        COPYDATASTRUCT cds{kind, uint32_t(bytes.size()), bytes.data()};
        return SendMessageTimeout(to, WM_COPYDATA, from, LPARAM(&cds), SMTO_NORMAL, timeoutMs,
                                  answer);
    }

    // A raw connection to the bus socket of process pid, as another process's bus makes it.
    int ConnectTo(pid_t pid) const {
        std::string sock;
        for (auto& e : fs::directory_iterator(m_dir)) {
            const std::string name = e.path().filename();
            if (name.rfind("p" + std::to_string(pid) + "-", 0) == 0 &&
                e.path().extension() == ".sock")
                sock = e.path();
        }
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        snprintf(addr.sun_path, sizeof addr.sun_path, "%s", sock.c_str());
        if (sock.empty() || connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            close(fd);
            return -1;
        }
        return fd;
    }

    std::string m_root, m_dir;
    Mine m_mine;
    std::deque<Peer> m_peers;  // references to its peers stay valid
};

TEST_F(BusTest, TwoProcessesExchangeRecordsAndPosts) {
    Peer* peer = nullptr;
    const HWND other = StartServer(&peer);
    ASSERT_NE(other, 0u);
    EXPECT_NE(other, m_mine.m_hWnd);
    EXPECT_TRUE(IsWindow(other));
    EXPECT_EQ(FindWindow("qsjpbuspeer"), other);
    EXPECT_EQ(FindWindow("QsjpBusPeer", "another title"), 0u);
    pid_t owner = 0;
    EXPECT_EQ(GetWindowThreadProcessId(other, &owner), 0u);
    EXPECT_EQ(owner, peer->pid);

    // The peer sends a record back while we wait for its answer; we handle it meanwhile.
    DWORD_PTR answer = 0;
    ASSERT_TRUE(SendRecord(other, m_mine.m_hWnd, 1, std::string("hel\0lo", 6), 5000, &answer));
    EXPECT_EQ(answer, 6u * 1000 + 77);
    ASSERT_EQ(m_mine.records.size(), 1u);
    EXPECT_EQ(m_mine.records[0], std::string("ol\0leh", 6));
    EXPECT_EQ(m_mine.senders[0], peer->pid);
    EXPECT_EQ(m_mine.froms[0], other);

    // Posts both ways; the peer saw that the post came from us.
    EXPECT_TRUE(PostMessage(other, WM_USER + 1, m_mine.m_hWnd, 41));
    ASSERT_TRUE(PumpUntil([&] { return m_mine.postedLParam == 42; }));
    EXPECT_EQ(pid_t(m_mine.postedWParam), getpid());
    EXPECT_FALSE(PostMessage(other, WM_USER + 5, 0, 0));  // not a message it takes from outside
    EXPECT_FALSE(PostMessage(other, WM_COPYDATA, 0, 0));  // records are sent, never posted

    // Bytes that are no request get a refusal, and the peer goes on.
    int fd = ConnectTo(peer->pid);
    ASSERT_GE(fd, 0);
    std::string junk(48, '\x7f');
    ASSERT_EQ(write(fd, junk.data(), junk.size()), 48);
    char reply[16];
    EXPECT_EQ(read(fd, reply, sizeof reply), 16);
    EXPECT_EQ(reply[4], 3);  // a bad request
    close(fd);
    EXPECT_TRUE(SendRecord(other, 0, 9, "x", 5000, &answer));

    EXPECT_TRUE(SendRecord(other, 0, 3, "", 5000, &answer));  // ends the peer
    int status = -1;
    EXPECT_EQ(waitpid(peer->pid, &status, 0), peer->pid);
    peer->pid = -1;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(IsWindow(other));
}

TEST_F(BusTest, ASendTimesOutWhileTheReceiverIsBusy) {
    const HWND other = StartServer();
    ASSERT_NE(other, 0u);
    DWORD_PTR answer = 99;
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(SendRecord(other, m_mine.m_hWnd, 2, "busy", 300, &answer));
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, Ms(300));
    EXPECT_LT(took, Ms(1400));  // did not wait for the receiver
    // The receiver gets to the next record once it is done with the first.
    EXPECT_TRUE(SendRecord(other, m_mine.m_hWnd, 1, "ab", 5000, &answer));
    EXPECT_EQ(answer, 2u * 1000 + 77);
}

TEST_F(BusTest, ConnectionsThatSendNothingWholeHoldUpNoRecord) {
    // Ten connections that never write and one that stops halfway through its request's head,
    // as stuck processes of the same user leave them, then a record with a 5 s time-out.
    std::vector<int> idle;
    for (int i = 0; i < 11; ++i) {
        idle.push_back(ConnectTo(getpid()));
        ASSERT_GE(idle.back(), 0);
    }
    ASSERT_EQ(write(idle.back(), "QSBJ\x01\x00", 6), 6);
    const std::string mine = std::to_string(m_mine.m_hWnd);
    Peer& sender = Spawn({"send", mine, "own", "9"});
    EXPECT_EQ(PumpUntilLine(sender), "sent 1 77");
    EXPECT_EQ(m_mine.records, std::vector<std::string>{"probe"});

    // Each is closed once its time for a whole request has passed.
    for (int fd : idle) {
        pollfd p{fd, POLLIN, 0};
        EXPECT_EQ(poll(&p, 1, 10000), 1);
        char c;
        EXPECT_EQ(read(fd, &c, 1), 0);
        close(fd);
    }
}

TEST_F(BusTest, ARecordNamingAWindowItsSenderDoesNotOwnIsRefused) {
    const std::string mine = std::to_string(m_mine.m_hWnd);
    // The probe claims our window as the one its record comes from.
    Peer& liar = Spawn({"send", mine, mine, "9"});
    EXPECT_EQ(PumpUntilLine(liar), "sent 0 0");
    EXPECT_TRUE(m_mine.records.empty());

    Peer& honest = Spawn({"send", mine, "own", "9"});
    EXPECT_EQ(PumpUntilLine(honest), "sent 1 77");
    ASSERT_EQ(m_mine.records.size(), 1u);
    EXPECT_EQ(m_mine.records[0], "probe");
    EXPECT_EQ(m_mine.senders[0], honest.pid);
    EXPECT_NE(m_mine.froms[0], 0u);
    EXPECT_NE(m_mine.froms[0], m_mine.m_hWnd);

    // Nor may we name the receiver's own window.
    const HWND other = StartServer();
    DWORD_PTR answer = 0;
    EXPECT_FALSE(SendRecord(other, other, 9, "x", 5000, &answer));
    EXPECT_TRUE(SendRecord(other, m_mine.m_hWnd, 9, "x", 5000, &answer));
}

TEST_F(BusTest, AWindowIsGoneOnceItsProcessHasDied) {
    Peer* peer = nullptr;
    const HWND other = StartServer(&peer);
    ASSERT_TRUE(IsWindow(other));
    char name[16];
    snprintf(name, sizeof name, "w%08x", other);
    ASSERT_TRUE(fs::exists(m_dir + "/" + name));

    kill(peer->pid, SIGKILL);  // no chance to leave the bus
    waitpid(peer->pid, nullptr, 0);
    peer->pid = -1;
    EXPECT_FALSE(IsWindow(other));
    EXPECT_FALSE(fs::exists(m_dir + "/" + name));  // its file went with it
    EXPECT_EQ(FindWindow("QsjpBusPeer"), 0u);
    EXPECT_FALSE(PostMessage(other, WM_USER + 1, 0, 0));
    DWORD_PTR answer = 0;
    EXPECT_FALSE(SendRecord(other, m_mine.m_hWnd, 1, "x", 5000, &answer));

    // A later process cleans up after one that died, and its handles are new.
    const HWND next = StartServer();
    EXPECT_NE(next, other);
    EXPECT_EQ(FindWindow("QsjpBusPeer"), next);
}

TEST(BusFolder, IsPrivateToItsUser) {
    char tmpl[] = "/tmp/qsjpbusXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string root = tmpl;
    const std::string open = root + "/open";
    ASSERT_EQ(mkdir(open.c_str(), 0777), 0);
    chmod(open.c_str(), 0777);
    setenv("QSJP_BUS_DIR", open.c_str(), 1);
    ASSERT_TRUE(BusStart());
    EXPECT_EQ(BusDirectory(), open);
    struct stat st;
    ASSERT_EQ(stat(open.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    BusStop();
    EXPECT_FALSE(BusIsRunning());

    // A link is not taken for the folder.
    const std::string link = root + "/link";
    ASSERT_EQ(symlink(open.c_str(), link.c_str()), 0);
    setenv("QSJP_BUS_DIR", link.c_str(), 1);
    EXPECT_FALSE(BusStart());
    unsetenv("QSJP_BUS_DIR");
    fs::remove_all(root);
}

}  // namespace

namespace {

using namespace plat::bus_wire;

TEST(BusWire, RequestHeadsAreCheckedFieldByField) {
    Request good;
    good.kind = kKindSend;
    good.target = 0x01000040;
    good.message = plat::WM_COPYDATA;
    good.wParam = 0x01000041;
    good.dwData = 14;
    good.data = "probe";
    const std::string bytes = EncodeRequest(good);
    ASSERT_EQ(bytes.size(), kRequestSize + 5);
    Request r;
    uint32_t len = 0;
    ASSERT_TRUE(DecodeRequestHead(reinterpret_cast<const unsigned char*>(bytes.data()), &r, &len));
    EXPECT_EQ(len, 5u);
    EXPECT_EQ(r.target, good.target);
    EXPECT_EQ(r.wParam, good.wParam);
    EXPECT_EQ(r.dwData, 14u);

    struct Case {
        const char* what;
        size_t offset;
        std::string patch;
    } bad[] = {
        {"magic", 0, "XXXX"},
        {"version", 4, std::string("\x02\x00", 2)},
        {"kind", 6, std::string("\x03\x00", 2)},
        {"data on another message", 12, std::string("\x00\x04\x00\x00", 4)},
        {"too long", 40, std::string("\x01\x00\x40\x00", 4)},
        {"reserved", 44, std::string("\x01\x00\x00\x00", 4)},
    };
    for (const Case& c : bad) {
        std::string b = bytes;
        b.replace(c.offset, c.patch.size(), c.patch);
        EXPECT_FALSE(DecodeRequestHead(reinterpret_cast<const unsigned char*>(b.data()), &r, &len))
            << c.what;
    }
    Request post = good;
    post.kind = kKindPost;
    const std::string p = EncodeRequest(post);
    EXPECT_FALSE(DecodeRequestHead(reinterpret_cast<const unsigned char*>(p.data()), &r, &len));
}

TEST(BusWire, WindowFilesAreTakenOnlyInTheirExactForm) {
    const std::string good = "QSJPW1|1234|0123456789abcdef|80000000|d3ceb5e3|6869\n";
    auto w = ParseWindowFile(good);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->owner.pid, 1234);
    EXPECT_EQ(w->owner.nonce, 0x0123456789abcdefull);
    EXPECT_EQ(w->style, 0x80000000u);
    EXPECT_EQ(w->className, "\xd3\xce\xb5\xe3");
    EXPECT_EQ(w->title, "hi");
    EXPECT_EQ(FormatWindowFile(*w), good);
    for (const char* text : {
             "QSJPW1|1234|0123456789abcdef|80000000|d3ceb5e3|6869",     // no line end
             "QSJPW1|1234|0123456789abcdef|80000000|d3ceb5e3\n",        // a field short
             "QSJPW1|1234|0123456789abcdef|80000000|d3ceb5e3|68|69\n",  // one too many
             "QSJPW1|0|0123456789abcdef|80000000|d3ceb5e3|6869\n",      // no process
             "QSJPW1|12a4|0123456789abcdef|80000000|d3ceb5e3|6869\n",   // not a number
             "QSJPW1|1234|0123456789abcde|80000000|d3ceb5e3|6869\n",    // short nonce
             "QSJPW1|1234|0123456789abcdef|80000000|D3CEB5E3|6869\n",   // not our hex
             "QSJPW1|1234|0123456789abcdef|80000000|d3ceb5e|6869\n",    // odd hex
             "QSJPW2|1234|0123456789abcdef|80000000|d3ceb5e3|6869\n",   // another format
         })
        EXPECT_FALSE(ParseWindowFile(text)) << text;
}

}  // namespace

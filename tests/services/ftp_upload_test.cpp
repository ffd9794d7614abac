// The FTP upload against a small FTP peer on 127.0.0.1 run by the test: the stored bytes, the
// commands the client spoke (binary type, PORT, the remote path), the job posted back to the
// window once, a refused login, texts too long for their fields and a host that is not one.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/http.h"
#include "platform/window.h"
#include "services/ftp_upload.h"
#include "tests/temp_dir.h"

namespace {

// One control connection at a time: USER, PASS (only `password` logs in), TYPE, PORT (the data
// connection to the client), STOR (reads the file), QUIT; anything else answers 502.
class FtpPeer {
public:
    explicit FtpPeer(std::string password) : m_password(std::move(password)) {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        ::listen(m_listen, 4);
        m_thread = std::thread([this] { Serve(); });
    }
    ~FtpPeer() {
        ::shutdown(m_listen, SHUT_RDWR);
        ::close(m_listen);
        m_thread.join();
    }
    std::string Host() const { return "127.0.0.1:" + std::to_string(m_port); }
    std::vector<std::string> Commands() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_commands;
    }
    std::string Stored(const std::string& path) {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto& f : m_files)
            if (f.first == path) return f.second;
        return "<none>";
    }

private:
    void Serve() {
        for (;;) {
            const int c = ::accept(m_listen, nullptr, nullptr);
            if (c < 0) return;
            Session(c);
            ::close(c);
        }
    }
    static void Say(int c, const std::string& line) {
        const std::string text = line + "\r\n";
        (void)!::write(c, text.data(), text.size());
    }
    void Session(int c) {
        Say(c, "220 ready");
        std::string buffer, user;
        sockaddr_in data{};
        char chunk[512];
        for (;;) {
            const size_t eol = buffer.find("\r\n");
            if (eol == std::string::npos) {
                const ssize_t n = ::read(c, chunk, sizeof chunk);
                if (n <= 0) return;
                buffer.append(chunk, size_t(n));
                continue;
            }
            const std::string line = buffer.substr(0, eol);
            buffer.erase(0, eol + 2);
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_commands.push_back(line.rfind("PASS ", 0) == 0 ? "PASS ***" : line);
            }
            const std::string verb = line.substr(0, line.find(' '));
            const std::string arg = line.size() > verb.size() ? line.substr(verb.size() + 1) : "";
            if (verb == "USER") {
                Say(c, "331 password");
            } else if (verb == "PASS") {
                Say(c, arg == m_password ? "230 in" : "530 refused");
            } else if (verb == "PWD") {
                Say(c, "257 \"/\"");
            } else if (verb == "TYPE") {
                Say(c, "200 type");
            } else if (verb == "PORT") {
                unsigned h[4], p[2];
                if (std::sscanf(arg.c_str(), "%u,%u,%u,%u,%u,%u", &h[0], &h[1], &h[2], &h[3],
                                &p[0], &p[1]) != 6) {
                    Say(c, "501 port");
                    continue;
                }
                data.sin_family = AF_INET;
                data.sin_addr.s_addr = htonl(h[0] << 24 | h[1] << 16 | h[2] << 8 | h[3]);
                data.sin_port = htons(uint16_t(p[0] << 8 | p[1]));
                Say(c, "200 port");
            } else if (verb == "STOR") {
                Say(c, "150 sending");
                const int d = ::socket(AF_INET, SOCK_STREAM, 0);
                if (::connect(d, reinterpret_cast<sockaddr*>(&data), sizeof data) != 0) {
                    ::close(d);
                    Say(c, "425 no data connection");
                    continue;
                }
                std::string body;
                ssize_t n;
                while ((n = ::read(d, chunk, sizeof chunk)) > 0) body.append(chunk, size_t(n));
                ::close(d);
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_files.emplace_back(arg, body);
                }
                Say(c, "226 stored");
            } else if (verb == "QUIT") {
                Say(c, "221 bye");
                return;
            } else {
                Say(c, "502 no");
            }
        }
    }

    std::string m_password;
    int m_listen = -1;
    int m_port = 0;
    std::thread m_thread;
    std::mutex m_mutex;
    std::vector<std::string> m_commands;
    std::vector<std::pair<std::string, std::string>> m_files;
};

constexpr plat::UINT WM_UPLOADED = plat::WM_APP + 7;

// A window that keeps what the upload thread posts to it.
class UploadWindow : public plat::Window {
public:
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM w, plat::LPARAM l) override {
        if (message != WM_UPLOADED) return Window::WindowProc(message, w, l);
        jobs.emplace_back(reinterpret_cast<FtpUploadJob*>(w));
        results.push_back(int(l));
        return 0;
    }
    // Pumps the thread's messages until a job came back or ten seconds passed.
    bool WaitForJob() {
        for (int i = 0; i < 2000 && jobs.empty(); ++i) {
            plat::MSG msg;
            while (plat::PeekMessage(&msg, 0, 0, 0, plat::PM_REMOVE)) plat::DispatchMessage(&msg);
            if (jobs.empty()) plat::Sleep(5);
        }
        return !jobs.empty();
    }
    std::vector<std::unique_ptr<FtpUploadJob>> jobs;
    std::vector<int> results;
};

class FtpUploadTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        ASSERT_TRUE(m_window.CreateEx(0, nullptr, "up", 0, plat::RECT{0, 0, 1, 1}, 0, 0));
        m_local = m_dir + "game.kqrep";
        std::FILE* f = std::fopen(m_local.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(m_body.data(), 1, m_body.size(), f);
        std::fclose(f);
    }
    UploadWindow m_window;
    std::string m_local;
    const std::string m_body = std::string("\x00\x01\r\n\xff\x1a binary", 14) + std::string(70000, 'z');
};

TEST_F(FtpUploadTest, StoresTheFileAndPostsTheJobOnce) {
    FtpPeer peer("secret");
    ASSERT_EQ(StartFtpUpload(m_local.c_str(), peer.Host().c_str(), "/replays/", "game 1.kqrep",
                             "player", "secret", m_window.GetSafeHwnd(), WM_UPLOADED),
              1);
    ASSERT_TRUE(m_window.WaitForJob());
    plat::Sleep(50);
    plat::MSG msg;
    while (plat::PeekMessage(&msg, 0, 0, 0, plat::PM_REMOVE)) plat::DispatchMessage(&msg);
    ASSERT_EQ(m_window.jobs.size(), 1u);
    EXPECT_EQ(m_window.results[0], 1);
    const FtpUploadJob& job = *m_window.jobs[0];
    EXPECT_EQ(job.done, 1);
    EXPECT_STREQ(job.remoteName, "game 1.kqrep");
    EXPECT_EQ(job.password[0], 0);  // wiped before it came back
    EXPECT_EQ(job.user[0], 0);
    EXPECT_EQ(peer.Stored("/replays/game 1.kqrep"), m_body);
    bool binary = false, active = false;
    for (const std::string& c : peer.Commands()) {
        binary |= c == "TYPE I";
        active |= c.rfind("PORT 127,0,0,1,", 0) == 0;
        EXPECT_EQ(c.find("secret"), std::string::npos);
    }
    EXPECT_TRUE(binary);
    EXPECT_TRUE(active);
}

TEST_F(FtpUploadTest, RefusedLoginPostsZero) {
    FtpPeer peer("secret");
    ASSERT_EQ(StartFtpUpload(m_local.c_str(), peer.Host().c_str(), "/", "a.kqrep", "player",
                             "wrong", m_window.GetSafeHwnd(), WM_UPLOADED),
              1);
    ASSERT_TRUE(m_window.WaitForJob());
    EXPECT_EQ(m_window.results[0], 0);
    EXPECT_EQ(peer.Stored("/a.kqrep"), "<none>");
}

TEST_F(FtpUploadTest, TextsTooLongOrHostsThatAreNotHostsStartNothing) {
    const std::string longName(260, 'n'), longUser(32, 'u');
    EXPECT_EQ(StartFtpUpload(m_local.c_str(), "127.0.0.1", "/", longName.c_str(), "u", "p",
                             m_window.GetSafeHwnd(), WM_UPLOADED),
              0);
    EXPECT_EQ(StartFtpUpload(m_local.c_str(), "127.0.0.1", "/", "a", longUser.c_str(), "p",
                             m_window.GetSafeHwnd(), WM_UPLOADED),
              0);
    for (const char* host : {"", "user@evil.test", "a.test/x", "a.test:", "a.test:1234567",
                             "a b", "[::1"})
        EXPECT_FALSE(plat::IsPlainFtpHost(host)) << host;
    for (const char* host : {"files.test", "127.0.0.1", "127.0.0.1:2121", "[::1]:21", "a-b.c"})
        EXPECT_TRUE(plat::IsPlainFtpHost(host)) << host;
    EXPECT_EQ(plat::FtpPutFile("user@evil.test", 21, "u", "p", m_local, "/a"), 0);
    EXPECT_EQ(plat::FtpPutFile("127.0.0.1:1", 21, "u", "p", m_dir + "missing", "/a"), 0);
}

TEST_F(FtpUploadTest, WithoutAWindowTheThreadKeepsAndFreesTheJob) {
    FtpPeer peer("secret");
    ASSERT_EQ(StartFtpUpload(m_local.c_str(), peer.Host().c_str(), "/", "b.kqrep", "player",
                             "secret", 0, WM_UPLOADED),
              1);
    for (int i = 0; i < 2000 && peer.Stored("/b.kqrep") == "<none>"; ++i) plat::Sleep(5);
    EXPECT_EQ(peer.Stored("/b.kqrep"), m_body);
    plat::Sleep(200);  // the thread says QUIT and frees the job before the peer goes
}

}  // namespace

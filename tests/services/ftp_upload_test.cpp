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
#include "tests/services/ftp_peer.h"
#include "tests/temp_dir.h"

namespace {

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
    const std::string m_body =
        std::string("\x00\x01\r\n\xff\x1a binary", 14) + std::string(70000, 'z');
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
    for (const char* host :
         {"", "user@evil.test", "a.test/x", "a.test:", "a.test:1234567", "a b", "[::1"})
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

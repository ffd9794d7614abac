// The whole road with real processes: qsjp-server on 127.0.0.1, qsjp-hall starting the smoke
// client on the headless display, all three on one keys.ini. The client connects, enters the
// table and quits when the hall reports the other player gone; it ends on its own when the hall
// dies; a newer server or no server ends the start with a report; a record forged by a third
// process changes nothing. Every wait is bounded.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "framework/hall_crypt.h"
#include "framework/hall_protocol.h"
#include "net/net_helpers.h"
#include "platform/bus.h"
#include "platform/fs.h"
#include "platform/text.h"
#include "platform/window.h"
#include "tests/support/channel_keys.h"
#include "tests/support/child_process.h"
#include "tests/temp_dir.h"

namespace {

using e2e::Child;
using e2e::Clock;
using e2e::kWaitMs;
constexpr char kHallKey[] = "00112233445566778899aabbccddeeff";

struct Request {
    int32_t code;
    size_t length;
    bool sealed;
};

class SmokeTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        // The client is the hall's child; once the hall is gone it becomes ours, so its end
        // can be seen here.
        ::prctl(PR_SET_CHILD_SUBREAPER, 1);
        std::ostringstream keys;
        keys << "[Hall]\nKey=" << kHallKey << "\n[GameChannel]\n";
        for (int i = 0; i < 3; ++i)
            keys << "Block" << i << "=" << testkeys::Hex(testkeys::Block(i)) << "\n";
        WriteNative("keys.ini", keys.str());
        ::setenv("QSJP_PROGRAM_DIR", m_native.c_str(), 1);
        ::setenv("QSJP_SYSTEM_DIR", (m_native + "/system").c_str(), 1);
    }
    void TearDown() override {
        if (HasFailure()) {
            for (const std::string& line : m_server->Lines())
                std::printf("server| %s\n", line.c_str());
            for (const std::string& line : m_hall->Lines()) std::printf("hall| %s\n", line.c_str());
        }
        ::unsetenv("QSJP_PROGRAM_DIR");
        ::unsetenv("QSJP_SYSTEM_DIR");
        TempDirTest::TearDown();
    }
    // The server's port; "" for the script means none.
    int StartServer(const std::string& script = "") {
        std::vector<std::string> args = {QSJP_SERVER, "--port", "0", "--keys",
                                         m_native + "/keys.ini"};
        if (!script.empty()) {
            WriteNative("script.txt", script);
            args.insert(args.end(), {"--script", m_native + "/script.txt"});
        }
        EXPECT_TRUE(m_server->Start(args));
        std::smatch m;
        const std::string line = m_server->WaitLine("listening on 127\\.0\\.0\\.1:[0-9]+");
        const std::regex port(":([0-9]+)");
        return std::regex_search(line, m, port) ? std::stoi(m[1]) : 0;
    }
    void StartHall(int port) {
        m_started = Clock::now();
        ASSERT_TRUE(
            m_hall->Start({QSJP_HALL, "--client", QSJP_SMOKE_CLIENT, "--port", std::to_string(port),
                           "--game-id", "77", "--user", "10001", "--table", "3", "--chair", "0",
                           "--player", U("20002:乙:1"), "--title", U("争先牌")}));
    }
    // The requests the server read, in order, from its log.
    std::vector<Request> Requests() {
        std::vector<Request> out;
        const std::regex re("request ([0-9]+) length ([0-9]+).* (sealed|clear)");
        for (const std::string& line : m_server->Lines()) {
            std::smatch m;
            if (std::regex_search(line, m, re))
                out.push_back({std::stoi(m[1]), size_t(std::stoul(m[2])), m[3] == "sealed"});
        }
        return out;
    }
    std::vector<int32_t> Codes() {
        std::vector<int32_t> codes;
        for (const Request& r : Requests()) codes.push_back(r.code);
        return codes;
    }
    // The hall's reports: their words.
    std::vector<std::vector<int64_t>> Reports() {
        std::vector<std::vector<int64_t>> out;
        for (const std::string& line : m_hall->Lines()) {
            const size_t at = line.find("hall: record 2 from ");
            if (at == std::string::npos) continue;
            std::istringstream in(line.substr(line.find(" words") + 6));
            std::vector<int64_t> words;
            for (int64_t w; in >> w;) words.push_back(w);
            out.push_back(words);
        }
        return out;
    }
    // Texts in this file are GBK; the programs talk UTF-8 on their command lines and outputs.
    static std::string U(const std::string& gbk) { return plat::GbkToUtf8(gbk); }
    bool ClientSaid(const std::string& text) {
        for (const std::string& line : m_hall->Lines())
            if (line == "client: " + U(text)) return true;
        return false;
    }
    bool ClientSaidSomething(const std::string& part) {
        for (const std::string& line : m_hall->Lines())
            if (line.rfind("client: ", 0) == 0 && line.find(U(part)) != std::string::npos)
                return true;
        return false;
    }
    uint32_t MainWindow() {
        std::smatch m;
        const std::string line = m_hall->WaitLine("^client: main [0-9]+");
        const std::regex re("main ([0-9]+)");
        return std::regex_search(line, m, re) ? uint32_t(std::stoul(m[1])) : 0;
    }
    std::string SeatedLine() { return m_server->WaitLine("request 200110 length [0-9]+ .*-> "); }

    std::unique_ptr<Child> m_server = std::make_unique<Child>();
    std::unique_ptr<Child> m_hall = std::make_unique<Child>();
    Clock::time_point m_started;
};

TEST_F(SmokeTest, TheClientEntersTheTableAndQuitsCleanlyWhenTheOtherPlayerLeaves) {
    StartHall(StartServer());
    ASSERT_FALSE(SeatedLine().empty());
    const auto seated = Clock::now();
    std::printf("start to seated: %lld ms\n",
                (long long)std::chrono::duration_cast<std::chrono::milliseconds>(seated - m_started)
                    .count());
    const uint32_t main = MainWindow();
    ASSERT_NE(main, 0u);
    const std::string size = m_hall->WaitLine("^client: main ");
    std::smatch m;
    ASSERT_TRUE(
        std::regex_search(size, m, std::regex("size ([0-9]+) ([0-9]+) work ([0-9]+) ([0-9]+)")));
    EXPECT_EQ(m[1], m[3]);
    EXPECT_EQ(m[2], m[4]);

    m_hall->Write("quit-player 20002 1");
    ASSERT_FALSE(m_hall->WaitLine("^hall: client exited 0$").empty());
    EXPECT_EQ(m_hall->Wait(kWaitMs), 0);

    EXPECT_EQ(Codes(), (std::vector<int32_t>{201001, 201308, 200110, 201120, 201130, 201125}));
    for (const Request& r : Requests()) {
        EXPECT_TRUE(r.sealed) << r.code;
        if (r.code == 200110) {
            EXPECT_EQ(r.length, 108u);
        }
    }
    const auto reports = Reports();
    ASSERT_EQ(reports.size(), 1u);
    ASSERT_GE(reports[0].size(), 10u);
    EXPECT_EQ(reports[0][0], int64_t(main));  // the main window's handle
    EXPECT_EQ(reports[0][1], 10001);
    EXPECT_TRUE(ClientSaid("text 正在连接游戏服务器......"));
    EXPECT_TRUE(ClientSaidSomething("已经退出,游戏结束。"));
    EXPECT_TRUE(ClientSaid("exit 0"));
}

TEST_F(SmokeTest, TheClientEndsSoonAfterTheHallDiesWithoutAReport) {
    StartHall(StartServer());
    ASSERT_FALSE(SeatedLine().empty());
    const std::string started = m_hall->WaitLine("^hall: started client [0-9]+");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(started, m, std::regex("client ([0-9]+)")));
    const pid_t client = pid_t(std::stol(m[1]));
    ::kill(m_hall->Pid(), SIGKILL);
    ASSERT_NE(m_hall->Wait(2000), -1);
    // The watch looks once a second; the bound leaves room for a loaded machine and a sanitizer.
    EXPECT_EQ(Child::WaitPid(client, 8000), 0);
    // It left without the close rules: no check and no leave went to the server.
    const std::vector<int32_t> codes = Codes();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 201130), 0);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 201125), 0);
}

// Started with a valid command line while no hall runs, on a bus of its own whose first handle is
// the one the command line names: the client's own first window then gets that handle, and the
// hall watch must still see that no other process owns it, and end the client.
TEST_F(SmokeTest, AClientWithoutItsHallEndsThoughItsOwnWindowHasTheHallsHandle) {
    const int port = StartServer();
    const std::string bus = m_native + "/bus";
    ASSERT_EQ(::mkdir(bus.c_str(), 0700), 0);
    const std::string line = "\"77|127.0.0.1|0|16777216|0|10001|3|0|0|0|" + U("争先牌") + "|" +
                             std::to_string(port) + "|0|0|0\"";
    Child client;
    ASSERT_TRUE(client.Start({QSJP_SMOKE_CLIENT, line}, {"QSJP_BUS_DIR=" + bus}));
    const std::string main = client.WaitLine("^client: main [0-9]+");
    ASSERT_FALSE(main.empty());
    // The watch looks once a second; the bound leaves room for a loaded machine and a sanitizer.
    EXPECT_NE(client.Wait(8000), -1) << "the client kept running without its hall";
}

TEST_F(SmokeTest, ANewerServerOrNoServerEndsTheStartWithAReport) {
    struct Case {
        const char* name;
        bool server;
        const char* text;
        int64_t wantedMajor;
    };
    const Case cases[] = {
        {"server 5.0", true, "您的游戏程序太旧了,必须下载新的程序才能玩游戏。", 5},
        {"no server", false, "无法连接游戏服务器，请稍后再试。", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int port = 0;
        if (c.server) {
            port = StartServer("201001 10 words 5 0\n");
        } else {
            // A port nobody listens on: a listening socket closed again.
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            socklen_t n = sizeof a;
            ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
            port = ntohs(a.sin_port);
            ::close(fd);
        }
        m_hall = std::make_unique<Child>();
        StartHall(port);
        ASSERT_FALSE(m_hall->WaitLine("^hall: client exited").empty());
        EXPECT_TRUE(ClientSaid(std::string("text ") + c.text));
        const auto reports = Reports();
        ASSERT_EQ(reports.size(), 1u);
        ASSERT_GE(reports[0].size(), 10u);
        EXPECT_EQ(reports[0][0], 0);  // no main window yet
        EXPECT_EQ(reports[0][4], c.wantedMajor);
        m_hall->Wait(kWaitMs);
        m_server = std::make_unique<Child>();
    }
}

TEST_F(SmokeTest, AnEnterRecordForgedByAThirdProcessChangesNothing) {
    StartHall(StartServer());
    ASSERT_FALSE(SeatedLine().empty());
    const uint32_t main = MainWindow();
    ASSERT_NE(main, 0u);

    ASSERT_TRUE(plat::BusStart());
    plat::Window forger;
    ASSERT_TRUE(forger.CreateEx(0, plat::RegisterWndClass(0).c_str(), "forger", plat::WS_POPUP,
                                plat::RECT{0, 0, 1, 1}, 0, 0));
    WriteNative("forger_keys.ini", std::string("[Hall]\nKey=") + kHallKey + "\n");
    ASSERT_EQ(LoadHallKey(m_dir + "forger_keys.ini"), 1);
    std::vector<uint8_t> record(944, 0);  // a well-formed size, whole blocks, the right key
    ASSERT_EQ(EncryptHallData(uint32_t(record.size()), record.data(), record.data()), 1);
    plat::COPYDATASTRUCT cds{COPYDATA_ENTER, uint32_t(record.size()), record.data()};
    plat::DWORD_PTR answer = 0;
    plat::SendMessageTimeout(main, plat::WM_COPYDATA, forger.m_hWnd, plat::LPARAM(&cds),
                             plat::SMTO_NORMAL, 5000, &answer);
    // Had it been taken, the client would have shown its failure and closed.
    EXPECT_TRUE(m_hall->WaitLine("^hall: client exited", 1500).empty());
    std::string log;
    for (const plat::DirEntry& e : plat::ListDirectory(m_dir, "Game*.log")) {
        std::string text;
        plat::ReadFileBytes(m_dir + e.name, text);
        log += text;
    }
    EXPECT_NE(log.find("hall record 1 of 944 bytes refused"), std::string::npos);
    const std::vector<int32_t> codes = Codes();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 200110), 1);

    m_hall->Write("quit-player 20002 1");
    EXPECT_FALSE(m_hall->WaitLine("^hall: client exited 0$").empty());
    forger.DestroyWindow();
    plat::BusStop();
    LoadHallKey("");
}

}  // namespace

// Chat between two game clients at one table, with real processes: qsjp-server on 127.0.0.1 and,
// for each of two players, a qsjp-hall starting the game's client on the headless display with
// its control socket. A line typed into one client's input bar and sent with Enter reaches the
// other seat's chat box under the sender's name, and comes back to the sender's own.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "platform/display.h"
#include "platform/headless_control.h"
#include "platform/text.h"
#include "tests/support/channel_keys.h"
#include "tests/support/child_process.h"
#include "tests/support/headless_control_client.h"
#include "tests/temp_dir.h"

namespace {

using e2e::Child;
using e2e::Clock;
using e2e::kWaitMs;

// Texts in this file are GBK; the programs take and answer UTF-8.
std::string U(const std::string& gbk) {
    return plat::GbkToUtf8(gbk);
}

class ChatTest : public TempDirTest {
protected:
    struct Player {
        std::string dir;      // its program folder (the hall's and the client's)
        std::string control;  // the client's control socket, a name in the bus folder
        std::unique_ptr<Child> hall = std::make_unique<Child>();
        HeadlessControlClient client;
    };

    void SetUp() override {
        TempDirTest::SetUp();
        std::string keys = "[Hall]\nKey=00112233445566778899aabbccddeeff\n[GameChannel]\n";
        for (int i = 0; i < 3; ++i)
            keys += "Block" + std::to_string(i) + "=" + testkeys::Hex(testkeys::Block(i)) + "\n";
        m_keys = keys;
        WriteNative("keys.ini", keys);
    }
    void TearDown() override {
        if (HasFailure()) {
            for (const std::string& line : m_server->Lines())
                std::printf("server| %s\n", line.c_str());
            for (Player& p : m_players)
                for (const std::string& line : p.hall->Lines())
                    std::printf("hall %s| %s\n", p.control.c_str(), line.c_str());
        }
        for (Player& p : m_players) p.hall->CloseInput();  // the halls quit their clients
        for (Player& p : m_players) p.hall->Wait(kWaitMs);
        TempDirTest::TearDown();
    }

    int StartServer() {
        EXPECT_TRUE(m_server->Start({QSJP_SERVER, "--port", "0", "--keys", m_dir + "keys.ini"}));
        std::smatch m;
        const std::string line = m_server->WaitLine("listening on 127\\.0\\.0\\.1:[0-9]+");
        return std::regex_search(line, m, std::regex(":([0-9]+)")) ? std::stoi(m[1]) : 0;
    }
    // A program folder of the player's own (keys, the built packs and program files), his hall
    // starting the client at the chair of table 1, in a room whose enter request carries the
    // player's brief, so that the server tells the table his name.
    void StartPlayer(Player& p, int port, int user, const std::string& name, int chair) {
        p.dir = m_dir + "p" + std::to_string(chair);
        ASSERT_EQ(::mkdir(p.dir.c_str(), 0700), 0);
        WriteNative("p" + std::to_string(chair) + "/keys.ini", m_keys);
        for (const char* sub : {"skins", "res"})
            ASSERT_EQ(::symlink((std::string(QSJP_APP_DIR) + "/" + sub).c_str(),
                                (p.dir + "/" + sub).c_str()),
                      0);
        p.control = "e2e-chat-" + std::to_string(::getpid()) + "-" + std::to_string(chair);
        ASSERT_TRUE(p.hall->Start(
            {QSJP_HALL, "--client", QSJP_CLIENT, "--server", "127.0.0.1", "--port",
             std::to_string(port), "--user", std::to_string(user), "--name", U(name), "--table",
             "1", "--chair", std::to_string(chair), "--room-options", "64", "--title", U("争先牌")},
            {"QSJP_PROGRAM_DIR=" + p.dir, "QSJP_SYSTEM_DIR=" + p.dir + "/system",
             "QSJP_DISPLAY=headless", "QSJP_HEADLESS_CONTROL=" + p.control}));
        ASSERT_TRUE(p.client.Connect(plat::HeadlessControlPath(p.control), kWaitMs));
    }
    // Whether the server has seated that many clients (each an enter answered with its success).
    bool WaitSeated(int count) {
        const std::regex seated("request 200110 .*-> 210200 ");
        const auto end = Clock::now() + std::chrono::milliseconds(kWaitMs);
        do {
            int n = 0;
            for (const std::string& line : m_server->Lines()) n += std::regex_search(line, seated);
            if (n >= count) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } while (Clock::now() < end);
        return false;
    }
    // The chat box's text once it holds `part`, or what it holds when the time is up.
    static std::string WaitChat(Player& p, const std::string& part) {
        const auto end = Clock::now() + std::chrono::milliseconds(kWaitMs);
        std::string chat;
        do {
            chat = p.client.Chat();
            if (chat.find(part) != std::string::npos) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        } while (Clock::now() < end);
        return chat;
    }
    // The input bar's object, once the client shows it.
    static bool WaitInputBar(Player& p, HeadlessControlClient::Object* bar) {
        const auto end = Clock::now() + std::chrono::milliseconds(kWaitMs);
        do {
            if (p.client.FindObject("InputBar", bar) && bar->visible) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        } while (Clock::now() < end);
        return false;
    }

    std::string m_keys;
    std::unique_ptr<Child> m_server = std::make_unique<Child>();
    Player m_players[2];
};

TEST_F(ChatTest, ALineTypedInOneClientReachesTheOtherSeatsChat) {
    const int port = StartServer();
    ASSERT_NE(port, 0);
    Player& sender = m_players[0];
    Player& other = m_players[1];
    StartPlayer(sender, port, 10001, "甲", 0);
    ASSERT_TRUE(WaitSeated(1));
    StartPlayer(other, port, 10002, "乙", 1);
    ASSERT_TRUE(WaitSeated(2));
    // The sender's client knows the other player is seated before anything is said.
    EXPECT_NE(WaitChat(sender, U("乙进入")).find(U("乙进入")), std::string::npos);

    // Into the input box (32 px below the bar's top, 10 px in), typed, sent with Enter.
    HeadlessControlClient::Object bar;
    ASSERT_TRUE(WaitInputBar(sender, &bar));
    ASSERT_TRUE(sender.client.Click(bar.left + 40, bar.top + 44));
    ASSERT_TRUE(sender.client.Type(U("大家好 hello")));
    ASSERT_TRUE(sender.client.Key(plat::VK_RETURN));

    const std::string line = U("甲说: 大家好 hello");
    EXPECT_NE(WaitChat(other, line).find(line), std::string::npos) << other.client.Chat();
    EXPECT_NE(WaitChat(sender, line).find(line), std::string::npos) << sender.client.Chat();
    // One line each: the sender's own comes only as the server's echo.
    const std::string chat = sender.client.Chat();
    EXPECT_EQ(chat.find(line), chat.rfind(line));
    // One chat request went to the server.
    int requests = 0;
    for (const std::string& l : m_server->Lines()) requests += l.find("request 201211 ") != l.npos;
    EXPECT_EQ(requests, 1);
    // Both clients end cleanly when their halls quit them.
    for (Player& p : m_players) {
        p.hall->CloseInput();
        EXPECT_FALSE(p.hall->WaitLine("^hall: client exited 0$").empty()) << p.control;
    }
}

}  // namespace

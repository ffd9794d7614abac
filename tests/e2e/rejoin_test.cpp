// The same user twice, with real processes: mid-game the player's client stops (its socket stays
// open, as with a frozen program or a network the server has not seen fail yet) and the hall
// starts the game's client again for the same table and chair. The new client must get the
// running game (its hand on the table) and finish it; the old connection is closed by the
// server, and its close leaves the seat alone.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <regex>
#include <string>
#include <thread>

#include "platform/headless_control.h"
#include "platform/text.h"
#include "tests/support/e2e_driver.h"
#include "tests/temp_dir.h"

namespace {

class RejoinTest : public TempDirTest {};

bool WaitUntil(int ms, const std::function<bool()>& done) {
    const auto end = e2e::Clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (e2e::Clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    return true;
}

TEST_F(RejoinTest, AClientStartedAgainMidGameTakesTheSeatWithTheRunningGame) {
    E2eDriver driver(m_native + "/first");
    E2eOptions options;
    options.thinkMs = 150;  // slow enough for the game to be running when the second comes
    driver.Start(options);
    ASSERT_FALSE(HasFatalFailure());
    e2e::Child& server = driver.Server();
    std::smatch m;
    const std::string listening = server.WaitLine("listening on 127\\.0\\.0\\.1:[0-9]+");
    ASSERT_TRUE(std::regex_search(listening, m, std::regex(":([0-9]+)")));
    const std::string port = m[1];

    // The game starts, then the first client freezes with its connection open.
    HeadlessControlClient::Object start;
    ASSERT_TRUE(WaitUntil(e2e::kWaitMs, [&] {
        return driver.Control().FindObject("btn_StartGame", &start) && start.visible &&
               start.enabled;
    }));
    driver.Control().Click(start.CentreX(), start.CentreY());
    ASSERT_FALSE(server.WaitLine("^table 1: begin chair").empty()) << "the game did not begin";
    ASSERT_EQ(::kill(driver.ClientPid(), SIGSTOP), 0);

    // The hall starts the client again: same user, table and chair, a program folder of its own.
    const std::string dir = m_native + "/second";
    ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0);
    ASSERT_EQ(std::system(("cp '" + driver.ProgramDir() + "keys.ini' '" + dir + "/'").c_str()), 0);
    for (const char* tree : {"skins", "res"})
        ASSERT_EQ(
            ::symlink((std::string(QSJP_APP_DIR) + "/" + tree).c_str(), (dir + "/" + tree).c_str()),
            0);
    ASSERT_EQ(::symlink(QSJP_HALL_SHARE, (dir + "/Share").c_str()), 0);
    const std::string control = "e2e-rejoin-" + std::to_string(::getpid());
    const size_t before = server.LineCount();
    e2e::Child hall;
    ASSERT_TRUE(
        hall.Start({QSJP_HALL, "--client", QSJP_CLIENT, "--server", "127.0.0.1", "--port", port,
                    "--user", std::to_string(options.userId), "--name", options.name, "--table",
                    "1", "--chair", std::to_string(driver.OwnChair()), "--room-options", "64",
                    "--title", "\xe4\xba\x89\xe5\x85\x88\xe7\x89\x8c"},
                   {"QSJP_PROGRAM_DIR=" + dir + "/", "QSJP_SYSTEM_DIR=" + dir + "/system",
                    "QSJP_HEADLESS_CONTROL=" + control}));
    HeadlessControlClient again;
    ASSERT_TRUE(again.Connect(plat::HeadlessControlPath(control), e2e::kWaitMs));

    // The enter gets the game's state, and the frozen connection is closed for it.
    EXPECT_FALSE(server.WaitLine("request 200110 .*-> 210210 ", e2e::kWaitMs, before).empty())
        << "the new enter did not get the running game";
    EXPECT_FALSE(server.WaitLine("replaced by connection", e2e::kWaitMs, before).empty())
        << "the old connection was not closed";
    // The new client shows the hand it holds in the running game.
    std::vector<HeadlessControlClient::Card> hand;
    EXPECT_TRUE(WaitUntil(e2e::kWaitMs, [&] {
        hand = again.Hand();
        return !hand.empty() && hand.front().faceUp && hand.front().visible;
    })) << "no hand shown after the re-entry";

    // It finishes the game on auto-play; the seat was never given up nor dropped.
    HeadlessControlClient::Object autoPlay;
    ASSERT_TRUE(WaitUntil(e2e::kWaitMs, [&] {
        return again.FindObject("btn_AutoPlay", &autoPlay) && autoPlay.visible;
    })) << "no auto-play button";
    again.Click(autoPlay.CentreX(), autoPlay.CentreY());
    EXPECT_FALSE(server.WaitLine("^table 1: result ", 120000, before).empty())
        << "the game did not end";
    const std::string chair = std::to_string(driver.OwnChair());
    for (const std::string& line : server.Lines(before)) {
        EXPECT_EQ(line.find("drop chair " + chair), std::string::npos) << line;
        EXPECT_EQ(line.find("leave chair " + chair), std::string::npos) << line;
    }
    EXPECT_TRUE(WaitUntil(e2e::kWaitMs, [&] {
        return again.Chat().find(plat::GbkToUtf8("===本局结束===")) != std::string::npos;
    })) << "the new client saw no end of the game";

    ::kill(driver.ClientPid(), SIGKILL);
    again.Close();
    hall.CloseInput();
    EXPECT_FALSE(hall.WaitLine("^hall: client exited").empty());
}

}  // namespace

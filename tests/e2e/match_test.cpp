// A whole match through the game's own client in match mode: the hall starts it with the match
// enter record, the player signs up with the sign-up button, waits out the countdown, sees the
// begin, plays each round's game on auto-play at a table of the server's match room (the other
// tables bots only, slower, so his table finishes first and shows the tables still playing),
// and ends at the result dialog with his place. Each match screen is checked in the presented
// frame and written to build/screens/match/ (NN-NAME.png, with a contact sheet); the withdrawal's
// to build/screens/match-withdraw/.
#include <gtest/gtest.h>

#include <regex>

#include "platform/text.h"
#include "tests/screens/screen_shots.h"
#include "tests/support/e2e_driver.h"
#include "tests/temp_dir.h"

namespace {

constexpr int kStepMs = 20000;

using Object = HeadlessControlClient::Object;
using Frame = HeadlessControlClient::Frame;

std::string U(const char* gbk) {
    return plat::GbkToUtf8(gbk);
}

// How many pixels of the object's rectangle differ between two frames.
int Changed(const Frame& a, const Frame& b, const Object& o) {
    int n = 0;
    for (int y = std::max(0, o.top); y < std::min({o.bottom, a.height, b.height}); ++y)
        for (int x = std::max(0, o.left); x < std::min({o.right, a.width, b.width}); ++x)
            n += a.pixels[size_t(y) * size_t(a.width) + size_t(x)] !=
                 b.pixels[size_t(y) * size_t(b.width) + size_t(x)];
    return n;
}

class MatchTest : public TempDirTest {
protected:
    bool Shown(const std::string& name, Object* out = nullptr) {
        Object o;
        const bool shown = m_driver->Control().FindObject(name, &o) && o.visible;
        if (out) *out = o;
        return shown;
    }
    bool WaitShown(const std::string& name, Object* out = nullptr, int ms = kStepMs) {
        return m_driver->WaitFor(ms, [&] { return Shown(name, out); });
    }
    // The presented frame, kept as the next screen of the match. The scene's change reaches
    // the frame with the next paint: it is given a moment first.
    Frame Take(const std::string& name) {
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        Frame frame;
        EXPECT_TRUE(m_driver->Control().GetFrame(&frame)) << name;
        EXPECT_TRUE(m_shots->Take(name, frame)) << name;
        return frame;
    }

    std::unique_ptr<E2eDriver> m_driver;
    // build/screens/<folder>/, one folder a test.
    void ShotsInto(const std::string& folder) {
        m_shots = std::make_unique<ScreenShots>(std::string(QSJP_SCREENS_DIR) + "/" + folder);
    }
    std::unique_ptr<ScreenShots> m_shots;
};

TEST_F(MatchTest, AMatchFromTheSignUpToTheResultDialog) {
    ShotsInto("match");
    m_driver = std::make_unique<E2eDriver>(m_native);
    E2eOptions options;
    options.match = true;
    options.serverKeys =
        "[Match]\nEntrants=9\nAdvance=3\nFee=100\nFeeKind=1\nStartSeconds=6\nReadyWaitMs=5000\n"
        "ArrangeMs=2500\nRoundPauseMs=2000\nPrizes=500,300,100\nSilver=10000\n"
        "BotTableThinkMs=400\nNames=10001:" +
        options.name + "\n";
    m_driver->Start(options);
    ASSERT_FALSE(HasFatalFailure());
    e2e::Child& server = m_driver->Server();
    HeadlessControlClient& control = m_driver->Control();

    // Not signed up: the sign-up button with the fee beside it.
    Object signUp, fee;
    ASSERT_TRUE(WaitShown("btn_signup", &signUp)) << "no sign-up button";
    EXPECT_TRUE(Shown("MatchFee", &fee)) << "no fee line";
    // The server starts a match's games: the table offers no start.
    EXPECT_FALSE(Shown("btn_StartGame")) << "a start button before any seat";
    EXPECT_GT(fee.left, signUp.right - 1) << "the fee stands right of the button";
    const Frame offered = Take("sign-up");

    // Signed up: the fee is paid, the countdown runs, the chat welcomes the player.
    control.Click(signUp.CentreX(), signUp.CentreY());
    EXPECT_FALSE(server.WaitLine("request 201231 ", kStepMs).empty()) << "no sign-up sent";
    Object countdown;
    ASSERT_TRUE(WaitShown("MatchCountdown", &countdown)) << "no countdown";
    EXPECT_FALSE(Shown("btn_signup"));
    EXPECT_NE(control.Chat().find(U("欢迎加入比赛")), std::string::npos) << control.Chat();
    const Frame waiting = Take("waiting-countdown");
    EXPECT_GT(Changed(offered, waiting, signUp), signUp.Width() * signUp.Height() / 4)
        << "the sign-up button is still drawn";
    EXPECT_GT(Changed(offered, waiting, countdown), 100) << "the countdown is not drawn";
    // A second of the countdown later, its line reads otherwise.
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    Frame later;
    ASSERT_TRUE(control.GetFrame(&later));
    EXPECT_GT(Changed(waiting, later, countdown), 0) << "the countdown does not tick";

    // The begin: the centre animation, then the rounds.
    EXPECT_FALSE(server.WaitLine("match: begin with 1 people and 8 bots", kStepMs).empty());
    ASSERT_TRUE(WaitShown("MatchCenterAnimation")) << "no begin animation";
    Take("begin");
    EXPECT_FALSE(server.WaitLine("request 201221 ", kStepMs).empty()) << "no ready after it";

    bool sawRest = false;
    // The last game's result box as it was drawn before the match's result came.
    Object gameOk;
    Frame boxedFrame;
    bool boxed = false;
    int round = 0;
    size_t from = 0;
    while (!Shown("MatchResultDlg")) {
        const std::string seated = server.WaitLine("match: round [0-9]+ on", 60000, from);
        ASSERT_FALSE(seated.empty()) << "no round seated, none ended the match";
        from = server.LineCount();
        ++round;
        ASSERT_TRUE(WaitShown("MatchRound")) << "no title of round " << round;
        EXPECT_FALSE(Shown("btn_StartGame")) << "a start button at round " << round;
        Take("round-" + std::to_string(round));
        // The deal, then the game on auto-play.
        Object autoPlay;
        ASSERT_TRUE(m_driver->WaitFor(kStepMs,
                                      [&] {
                                          return control.FindObject("btn_AutoPlay", &autoPlay) &&
                                                 autoPlay.visible && control.Hand().size() == 16;
                                      }))
            << "round " << round << ": no hand";
        control.Click(autoPlay.CentreX(), autoPlay.CentreY());
        // His table done first: the tables still playing over the waiting picture, until the
        // round ends (a new round's seating or his result). The game's own result box is left
        // open, as a player may: the next table or the match's result puts it away.
        const bool more = m_driver->WaitFor(60000, [&] {
            if (!Shown("MatchResultDlg") && Shown(U("确定按钮"), &gameOk))
                boxed = control.GetFrame(&boxedFrame);
            if (!sawRest && Shown("MatchRestTables")) {
                Take("advance-tables-playing");
                sawRest = true;
            }
            return Shown("MatchResultDlg") ||
                   !server.WaitLine("match: round [0-9]+ on", 1, from).empty();
        });
        ASSERT_TRUE(more) << "round " << round << " did not end";
    }
    EXPECT_TRUE(sawRest) << "the tables still playing were never shown";
    Object dialog;
    ASSERT_TRUE(WaitShown("MatchResultDlg", &dialog));
    const Frame result = Take("result");
    EXPECT_GT(Changed(waiting, result, dialog), dialog.Width() * dialog.Height() / 4)
        << "the result dialog is not drawn";
    // The match's result is what he sees and answers: the last game's box is put away, its
    // button no longer drawn over the dialog and the dimmed table.
    ASSERT_TRUE(boxed) << "the last game's result box was never shown";
    EXPECT_FALSE(Shown(U("确定按钮"))) << "the game's result box stays over the match's result";
    EXPECT_GT(Changed(boxedFrame, result, gameOk), gameOk.Width() * gameOk.Height() / 2)
        << "the game's result button is still drawn";
    std::smatch m;
    const std::string placed = server.WaitLine("match: place [0-9]+ user 10001 ", kStepMs);
    ASSERT_TRUE(std::regex_search(placed, m, std::regex("place ([0-9]+) ")));
    const int place = std::stoi(m[1]);
    EXPECT_EQ(round, place <= 3 ? 2 : 1) << "the first three play the final";
    EXPECT_TRUE(m_shots->WriteSheet("contact-sheet.png"));

    // Its close button ends the client.
    Object close;
    ASSERT_TRUE(WaitShown("btn_redcrossEx", &close));
    control.Click(close.CentreX(), close.CentreY());
    EXPECT_FALSE(m_driver->Hall().WaitLine("client exited 0", kStepMs).empty())
        << "the client did not close";
    m_driver->CheckEngineLogs();
}

// Withdrawing with the button while more than a minute is left: the fee comes back, the
// client shows the withdrawn picture and offers the sign-up again, and the countdown waits.
TEST_F(MatchTest, TheWithdrawButtonGivesTheFeeBackAndOffersTheSignUpAgain) {
    ShotsInto("match-withdraw");
    m_driver = std::make_unique<E2eDriver>(m_native);
    E2eOptions options;
    options.match = true;
    options.serverKeys = "[Match]\nEntrants=9\nAdvance=3\nFee=100\nStartSeconds=75\nSilver=10000\n";
    m_driver->Start(options);
    ASSERT_FALSE(HasFatalFailure());
    e2e::Child& server = m_driver->Server();
    HeadlessControlClient& control = m_driver->Control();
    Object signUp, withdraw;
    ASSERT_TRUE(WaitShown("btn_signup", &signUp));
    control.Click(signUp.CentreX(), signUp.CentreY());
    ASSERT_TRUE(WaitShown("btn_giveup", &withdraw)) << "no withdraw button";
    EXPECT_LT(withdraw.CentreX(), signUp.CentreX()) << "the withdraw button stands at the left";
    const Frame signedUp = Take("withdraw-offered");
    control.Click(withdraw.CentreX(), withdraw.CentreY());
    EXPECT_FALSE(server.WaitLine("request 201232 ", kStepMs).empty()) << "no withdrawal sent";
    // Logged in again: withdrawn, the sign-up offered with its fee.
    EXPECT_FALSE(server.WaitLine("request 201220 .* -> 210537 ", kStepMs).empty());
    Object again, fee;
    ASSERT_TRUE(WaitShown("btn_signup", &again)) << "the sign-up is not offered again";
    EXPECT_TRUE(Shown("MatchFee", &fee));
    EXPECT_FALSE(Shown("btn_giveup"));
    EXPECT_FALSE(Shown("MatchCountdown")) << "the countdown runs on after the withdrawal";
    const Frame withdrawn = Take("withdrawn");
    EXPECT_GT(Changed(signedUp, withdrawn, again), again.Width() * again.Height() / 4)
        << "the sign-up button is not drawn again";
    m_driver->StopHall();
    m_driver->CheckEngineLogs();
}

}  // namespace

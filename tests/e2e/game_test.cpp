// Whole games against the stand-in server's two bots, played through the game's own client as a
// user plays them: a few per run (QSJP_E2E_GAMES for more), every third one on auto-play. Each
// game is checked by the server's game log and by what the client shows (e2e_driver.h); at the
// end the client must go with the hall, and nothing the engine asked for may be missing.
#include <gtest/gtest.h>

#include "tests/support/e2e_driver.h"
#include "tests/temp_dir.h"

namespace {

class GamesTest : public TempDirTest {};

TEST_F(GamesTest, WholeGamesPlayedAsAUserDoesAddUp) {
    E2eDriver driver(m_native);
    driver.Start(E2eOptions{});
    ASSERT_FALSE(HasFatalFailure());
    const int games = E2eDriver::GamesToPlay(3);
    for (int game = 1; game <= games; ++game) {
        driver.PlayGame(game,
                        game % 3 == 0 ? E2eDriver::Play::kAutoPlay : E2eDriver::Play::kByHand);
        ASSERT_FALSE(HasFatalFailure());
    }
    driver.StopHall();
    driver.CheckEngineLogs();
}

// The same in a silver room with the safe box: every game stakes the base deposit, and each
// chair's row shows the silver the settlement moved.
TEST_F(GamesTest, WholeGamesInASilverRoomSettleTheSilver) {
    E2eDriver driver(m_native);
    driver.Start(E2eOptions::SilverRoom());
    ASSERT_FALSE(HasFatalFailure());
    const int games = E2eDriver::GamesToPlay(2);
    for (int game = 1; game <= games; ++game) {
        driver.PlayGame(game, E2eDriver::Play::kByHand);
        ASSERT_FALSE(HasFatalFailure());
    }
    driver.StopHall();
    driver.CheckEngineLogs();
}

}  // namespace

// The model run of the table view (tests/game/qsjp_table_model.h) on fixed seeds, seated and as a
// spectator; the fuzz target qsjp_table_model runs it longer on the fuzzer's inputs.
#include <gtest/gtest.h>

#include <random>

#include "tests/game/qsjp_table_model.h"

namespace {

void RunSeeded(QsjpTableModel& model, uint32_t seed, int steps, bool spectator) {
    std::mt19937 random(seed);
    model.Run([&] { return uint32_t(random()); },
              [](const std::string& what) { ADD_FAILURE() << what; }, steps, spectator);
}

TEST_F(QsjpTableModel, SeatedRoundsAgreeWithTheRules) {
    RunSeeded(*this, 36, 600, false);
}

TEST_F(QsjpTableModel, WatchedRoundsAgreeWithTheRules) {
    RunSeeded(*this, 63, 300, true);
}

}  // namespace

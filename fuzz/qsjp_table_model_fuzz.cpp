// The table view's model run (tests/game/qsjp_table_model.h) on the fuzzer's inputs: the first
// byte says seated or watching, each later byte is one choice of the run (the step, the card,
// the deal's random numbers); past the input's end the choices go on from a generator seeded by
// the input, for 200 steps in all (a fresh table costs more than a step, so each input runs
// long). A disagreement with the rules aborts with what differed and
// the last steps, so the saved input replays it from a fresh table.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/game/qsjp_table_model.h"

namespace {

class FuzzRun : public QsjpTableModel {
public:
    void TestBody() override {}
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("QSJP_DISPLAY", "headless", 1);
    setenv("QSJP_AUDIO", "null", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    uint32_t seed = 0x63;
    for (size_t i = 0; i < size; ++i) seed = seed * 31 + data[i];
    size_t at = 1;
    FuzzRun run;
    run.Run(
        [&]() -> uint32_t {
            if (at < size) return data[at++];
            seed = seed * 1103515245u + 12345u;
            return seed >> 8;
        },
        [](const std::string& what) {
            std::fprintf(stderr, "table model: %s\n", what.c_str());
            std::abort();
        },
        200, data[0] & 1);
    return 0;
}

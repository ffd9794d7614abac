// The stand-in server's table under any sequence of requests with any bodies: a person at chair
// 0, a spectator of that chair, bots in the other chairs, on a fake clock the input moves. Also
// the operator's command lines and script text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "tools/server/server_script.h"
#include "tools/server/server_table.h"

namespace {

// Builds one table with a seated person and a watcher, then plays the input as a list of steps
// against it. Each step's operation byte picks a table call and its body supplies the arguments,
// so the table's state carries over from step to step while bodies do not. There are no checks on
// results here; a run fails by crashing or by tripping a check inside the called code.
constexpr int32_t kPerson = 5;
constexpr int32_t kWatcher = 6;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Installed before the table is made, so that a time read during construction already comes
    // from this clock.
    plat::FakeClock clock{1000};
    clock.Install();
    ServerTableOptions options;
    options.thinkMs = 0;
    // The callback drops whatever the table sends, since nothing here reads it.
    CServerTable table(1, options, [](int32_t, int32_t, const std::vector<uint8_t>&) {});
    PlayerBrief brief{};
    brief.userId = kPerson;
    table.Sit(brief, 0);
    std::vector<uint8_t> state;
    table.AddWatcher(kWatcher, 0, &state);

    // Steps: an operation byte, a length byte, then that many body bytes.
    size_t at = 0;
    // Two bytes must be left for a step, which also keeps size - at - 2 from wrapping below zero.
    while (at + 2 <= size) {
        const uint8_t op = data[at];
        // A length beyond the input is cut to what is left: with size 10, at 4 and a length byte
        // of 200, the body has 4 bytes and the loop ends after it.
        const size_t n = std::min<size_t>(data[at + 1], size - at - 2);
        const std::vector<uint8_t> body(data + at + 2, data + at + 2 + n);
        at += 2 + n;
        // Little-endian first four body bytes; a shorter body leaves 0.
        int32_t word = 0;
        if (body.size() >= 4)
            word = int32_t(body[0] | body[1] << 8 | body[2] << 16 | body[3] << 24);
        switch (op % 14) {
            case 0:
                table.OnReady(kPerson);
                break;
            case 1:
                table.OnGameData(kPerson, GD_DEAL_FINISHED, body);
                break;
            case 2:
                table.OnGameData(kPerson, word, body);
                break;
            case 3:
                table.OnPlay(kPerson, body);
                break;
            case 4:
                table.OnPass(kPerson, body);
                break;
            case 5:
                table.OnAskLookCard(kWatcher, body);
                break;
            case 6:
                table.OnSetLookCard(kPerson, body);
                break;
            case 7:
                table.Relay(kPerson, word, body);
                table.OnCallPlayer(word & 1 ? kWatcher : kPerson, body);
                break;
            case 8:
                // The cast to unsigned keeps the remainder within 0 to 29999 for a negative word
                // too, so the clock moves forward.
                clock.Advance(uint32_t(word) % 30000u);
                table.Tick();
                break;
            case 9:
                table.Drop(kPerson);
                break;
            case 10: {
                bool wasAway = false;
                table.Rejoin(kPerson, &state, &wasAway);
                table.SendReturned(kPerson);
                break;
            }
            case 11:
                table.Leave(kPerson);
                break;
            case 12:
                // Chairs 0 to 3, so a person who left can come back to another chair.
                table.Sit(brief, word & 3);
                break;
            default: {
                // The script is local to the step and is not handed to the table; this case
                // exercises the parsers alone.
                const std::string text(body.begin(), body.end());
                int32_t user = 0, code = 0;
                std::vector<uint8_t> pushed;
                ParsePushLine(text, &user, &code, &pushed, nullptr);
                ServerScript script;
                script.Parse(text, nullptr);
                break;
            }
        }
    }
    return 0;
}

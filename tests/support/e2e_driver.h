// Whole games with real processes: qsjp-server on 127.0.0.1 (bots in the empty chairs), qsjp-hall
// in the test's folder, and the game's client (app/qsjp) that the hall starts on the headless
// display with its control socket (platform/headless_control.h). The driver plays as a user
// does — the start button, cards clicked, the hint, the throw button, or the auto-play button —
// and checks each game by what the server wrote and what the client showed:
//
//     E2eDriver driver(m_native);
//     driver.Start(E2eOptions{});
//     driver.PlayGame(1, E2eDriver::Play::kByHand);
//     driver.PlayGame(2, E2eDriver::Play::kAutoPlay);
//     driver.StopHall();           // the client must be gone within 2 s of the hall
//     driver.CheckEngineLogs();    // no picture or sound was missing
//
// Failures are gtest failures; a fatal one ends the step (check HasFatalFailure()).
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/headless_control_client.h"

struct E2eOptions {
    uint32_t seed = 1;
    uint32_t thinkMs = 30;  // the bots' delay before each move
    int userId = 10001;
    std::string name = "\xe4\xb8\x9c\xe6\x96\xb9";  // UTF-8, as the hall takes it
    // The room: option 64 sends the whole player record on entering; a silver room (flag 4)
    // with option 1 << 24 has the safe box.
    int32_t roomFlags = 0;
    int32_t roomOptions = 64;
    std::string safeBoxPassword;  // the server's protection password; none when empty
    // The server's base deposit: above 0 every game stakes silver (the room should then be a
    // silver room, flag 4); the player brings the hall's silver.
    int32_t baseSilver = 0;
    int32_t minSilver = 0;  // the silver a chair needs to start (with a base deposit)
    // The silver room's daily subsidy ([Room] WelfareAmount, WelfareLine, WelfareDailyLimit of
    // the server; none with an amount of 0), and the safe boxes' opening balance (-1: the
    // server's own).
    int32_t welfareAmount = 0, welfareLine = 0, welfareDailyLimit = 0;
    int32_t safeBoxBalance = -1;

    // A silver room with the safe box whose games stake a base deposit of 1.
    static E2eOptions SilverRoom() {
        E2eOptions o;
        o.roomFlags = 4;
        o.roomOptions = 64 | (1 << 24);
        o.baseSilver = 1;
        return o;
    }
    // A match room: the client starts in match mode ([Test] IsMatch), the hall sends the match
    // enter record, and the server's keys.ini gets these lines ([Match] ...). Start then
    // returns once the control socket is there, before any seat.
    bool match = false;
    std::string serverKeys;
};

// One finished game as the server's log tells it.
struct E2eGameLog {
    std::vector<int32_t> dealt[3];   // by chair
    std::vector<int32_t> played[3];  // every card of every play, by chair
    std::vector<int32_t> left[3];    // in the result
    int32_t score[3] = {};
    int64_t silver[3] = {};
    int clientPlays = 0;  // plays the client sent (221080)
};

class E2eDriver {
public:
    enum class Play { kByHand, kAutoPlay };

    // dir: a fresh folder of the test's own; the program, hall and system folders go into it.
    explicit E2eDriver(std::string dir);
    ~E2eDriver();

    // Server, hall and client; connected to the client's control socket and seated (the start
    // button shown).
    void Start(const E2eOptions& options);
    // One game from the start button to the closed result box, with the game's checks. number
    // counts the games of this client, from 1.
    void PlayGame(int number, Play play);
    // Kills the hall; the client must end within 2 s.
    void StopHall();
    // No "does not exists!" line (a picture or a sound asked for and not there) in the run log.
    void CheckEngineLogs();

    // Polls done until it holds (true) or ms passed or the control socket closed (false).
    bool WaitFor(int ms, const std::function<bool()>& done);

    HeadlessControlClient& Control() { return m_control; }
    e2e::Child& Server() { return *m_server; }
    e2e::Child& Hall() { return *m_hall; }
    pid_t ClientPid() const { return m_client; }
    int OwnChair() const { return m_chair; }
    // The chair's silver in a room that stakes it, as the results moved it; AddSilver counts in
    // silver that came otherwise (a subsidy).
    int64_t Silver(int chair) const { return m_silver[chair]; }
    void AddSilver(int chair, int64_t amount) { m_silver[chair] += amount; }
    // The program folder (the client's logs and temp\ are there), with a '/'.
    const std::string& ProgramDir() const { return m_programDir; }
    // How many games the run should play: QSJP_E2E_GAMES, else the default.
    static int GamesToPlay(int byDefault);
    // With QSJP_E2E_FRAMES naming a folder, the client's frame goes there as NAME.ppm (to look
    // at a run afterwards); false when it could not be written.
    bool SaveFrame(const std::string& name);
    // Called where a game passes a screen worth keeping (the deal, the result box) with its
    // name, besides SaveFrame.
    void OnScreen(std::function<void(const std::string& name)> hook) {
        m_onScreen = std::move(hook);
    }

private:
    void WriteKeys();
    size_t ServerLinesNow() { return m_server->LineCount(); }
    // The table log's lines ("table N: ...", the prefix dropped) from that line on.
    std::vector<std::string> TableLines(size_t from);
    bool ReadGame(size_t from, E2eGameLog* out, bool* finished);
    void TakeOwnTurn(size_t gameStart);
    void CheckResultRows(const E2eGameLog& game, const std::string& chat);

    std::string m_dir;
    std::string m_programDir;
    std::string m_controlName;
    E2eOptions m_options;
    std::unique_ptr<e2e::Child> m_server = std::make_unique<e2e::Child>();
    std::unique_ptr<e2e::Child> m_hall = std::make_unique<e2e::Child>();
    HeadlessControlClient m_control;
    pid_t m_client = -1;
    int m_chair = -1;
    // Each chair's silver in a room that stakes it: the hall's 10000 for the player, the bots'
    // 100000, moved by every result.
    int64_t m_silver[3] = {};
    std::function<void(const std::string&)> m_onScreen;
};

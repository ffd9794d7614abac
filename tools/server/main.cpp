// qsjp-server: the stand-in game server on 127.0.0.1.
//   qsjp-server [--port N] [--keys keys.ini] [--chairs 3] [--script file] [--think ms]
//               [--seed N] [--tables N] [--bot-tables N] [--quiet]
// --port 0 (the default) takes any free port; the port is printed on the first line. --think is
// the bots' delay before each move, --seed the seed of their characters, deals and leads.
// --tables is the room's number of tables (0 to N - 1, 100 by default); --bot-tables N seats
// three bots at tables 0 to N - 1 that play for ever (load tests watch them); --quiet writes
// only the connections' closes and refusals, not a line per request and move. Lines
// on stdin of the form "push USER CODE hex 0a0b..." send that notification at once. It runs
// until SIGINT or SIGTERM. [SafeBox] of the keys file sets the users' protection password
// (Password, 8 to 16 digits; none when empty), the opening balance (Balance) and the silver a
// deposit must leave in the game (KeepInGame). [Room] makes it a silver room: BaseSilver, the
// base deposit of each game (0, the default: a score room), and MinSilver, the silver each chair
// needs to start; a silver room gives the daily subsidy of WelfareAmount silver (0, the default:
// none) to a player whose game silver and safe box together are below WelfareLine (MinSilver by
// default), WelfareDailyLimit times a day at most (3 by default). [Match] makes it a match
// room: Entrants (0, the default: none; a multiple of 3), Advance (how many go on from each
// round but the last, e.g. "6,3"), Fee and FeeKind (1 silver, 2 tokens), StartSeconds (from
// the first sign-up), ReadyWaitMs, ArrangeMs, RoundPauseMs, Prizes (silver by rank, e.g.
// "500,300,100"), Silver and Tokens (what a person has before his first sign-up),
// PointsNeeded, BotTableThinkMs (the bots' think delay at the tables without people) and
// Names ("ID:NAME,..." in UTF-8).
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "net/game_channel_socket.h"
#include "platform/ini.h"
#include "platform/text.h"
#include "tools/server/game_server.h"

namespace {

// "a,b,c" as numbers; false when one is not.
bool ParseList(const std::string& text, std::vector<int32_t>* out) {
    out->clear();
    size_t from = 0;
    while (from <= text.size() && !text.empty()) {
        const size_t comma = std::min(text.find(',', from), text.size());
        char* end = nullptr;
        const std::string part = text.substr(from, comma - from);
        const long v = std::strtol(part.c_str(), &end, 10);
        if (part.empty() || *end != '\0' || v < 0 || v > 100000000) return false;
        out->push_back(int32_t(v));
        from = comma + 1;
    }
    return true;
}

// The match room of the keys file; false with the reason when a setting does not read.
bool LoadMatchSettings(const std::string& keys, MatchSettings* m, std::string* error) {
    const char* file = keys.c_str();
    auto number = [&](const char* key, int fallback) {
        return std::max(0, plat::GetPrivateProfileInt("Match", key, fallback, file));
    };
    m->entrants = number("Entrants", 0);
    if (m->entrants == 0) return true;
    if (m->entrants % 3 != 0 || m->entrants > 300) {
        *error = "[Match] Entrants is a multiple of 3 up to 300";
        return false;
    }
    m->fee = number("Fee", m->fee);
    m->feeKind = number("FeeKind", m->feeKind) == 2 ? 2 : 1;
    m->startSeconds = uint32_t(number("StartSeconds", int(m->startSeconds)));
    m->readyWaitMs = uint32_t(number("ReadyWaitMs", int(m->readyWaitMs)));
    m->arrangeMs = uint32_t(number("ArrangeMs", int(m->arrangeMs)));
    m->roundPauseMs = uint32_t(number("RoundPauseMs", int(m->roundPauseMs)));
    m->openingSilver = number("Silver", m->openingSilver);
    m->openingTokens = number("Tokens", m->openingTokens);
    m->pointsNeeded = number("PointsNeeded", m->pointsNeeded);
    m->botTableThinkMs = uint32_t(number("BotTableThinkMs", 0));
    const std::string advance = plat::GetPrivateProfileString("Match", "Advance", "", keys);
    if (!advance.empty() && !ParseList(advance, &m->advance)) {
        *error = "[Match] Advance is a list of numbers";
        return false;
    }
    int32_t players = m->entrants;
    for (int32_t going : m->advance) {
        if (going < 3 || going % 3 != 0 || going >= players) {
            *error = "[Match] Advance falls by multiples of 3 from Entrants to 3";
            return false;
        }
        players = going;
    }
    if (players != 3) {
        *error = "[Match] Advance must end at 3 (the last round is one table)";
        return false;
    }
    const std::string prizes = plat::GetPrivateProfileString("Match", "Prizes", "", keys);
    if (!prizes.empty() && !ParseList(prizes, &m->prizes)) {
        *error = "[Match] Prizes is a list of numbers";
        return false;
    }
    const std::string names = plat::GetPrivateProfileString("Match", "Names", "", keys);
    for (size_t from = 0; from < names.size();) {
        const size_t comma = std::min(names.find(',', from), names.size());
        const std::string entry = names.substr(from, comma - from);
        const size_t colon = entry.find(':');
        const long id = colon == std::string::npos ? 0 : std::strtol(entry.c_str(), nullptr, 10);
        if (id <= 0 || id >= CServerMatch::kFirstBotId) {
            *error = "[Match] Names is ID:NAME,...";
            return false;
        }
        m->names[int32_t(id)] = plat::Utf8ToGbk(entry.substr(colon + 1));
        from = comma + 1;
    }
    return true;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: qsjp-server [--port N] [--keys keys.ini] [--chairs 1..8] "
                 "[--script file] [--think ms] [--seed N] [--tables N] [--bot-tables N] "
                 "[--quiet]\n");
    return 2;
}

// The safe-box settings of the keys file; false (with the reason) when the password is no
// 8 to 16 digits. The password is never printed.
bool LoadSafeBoxSettings(const std::string& keys, SafeBoxSettings* out, std::string* error) {
    const std::string password = plat::GetPrivateProfileString("SafeBox", "Password", "", keys);
    const bool digits = password.find_first_not_of("0123456789") == std::string::npos;
    if (!password.empty() && (!digits || password.size() < 8 || password.size() > 16)) {
        *error = "[SafeBox] Password must be 8 to 16 digits";
        return false;
    }
    out->password = password;
    out->balance = plat::GetPrivateProfileInt("SafeBox", "Balance", out->balance, keys.c_str());
    out->keepInGame =
        plat::GetPrivateProfileInt("SafeBox", "KeepInGame", out->keepInGame, keys.c_str());
    return true;
}

bool ParseNumber(const char* text, long low, long high, long* out) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < low || v > high) return false;
    *out = v;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    GameServerOptions options;
    std::string keys, script;
    bool quiet = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--quiet") {
            quiet = true;
            continue;
        }
        if (i + 1 >= argc) return Usage();
        const char* value = argv[++i];
        long n = 0;
        if (arg == "--port" && ParseNumber(value, 0, 65535, &n)) {
            options.port = uint16_t(n);
        } else if (arg == "--chairs" && ParseNumber(value, 1, 8, &n)) {
            options.chairs = int(n);
        } else if (arg == "--think" && ParseNumber(value, 0, 60000, &n)) {
            options.table.thinkMs = uint32_t(n);
        } else if (arg == "--seed" && ParseNumber(value, 0, 2147483647, &n)) {
            options.table.seed = uint32_t(n);
        } else if (arg == "--tables" && ParseNumber(value, 1, 100000, &n)) {
            options.tables = int(n);
        } else if (arg == "--bot-tables" && ParseNumber(value, 0, 100000, &n)) {
            options.botTables = int(n);
        } else if (arg == "--keys") {
            keys = value;
        } else if (arg == "--script") {
            script = value;
        } else {
            return Usage();
        }
    }

    // The signals are taken by sigwait below, so every thread started after this blocks them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    if (!keys.empty() && LoadGameChannelKeys(keys) == 0)
        std::fprintf(stderr, "qsjp-server: no key block in [GameChannel] of %s\n", keys.c_str());
    std::string settingsError;
    if (!keys.empty() && !LoadSafeBoxSettings(keys, &options.safeBox, &settingsError)) {
        std::fprintf(stderr, "qsjp-server: %s: %s\n", keys.c_str(), settingsError.c_str());
        return 1;
    }
    if (!keys.empty() && !LoadMatchSettings(keys, &options.match, &settingsError)) {
        std::fprintf(stderr, "qsjp-server: %s: %s\n", keys.c_str(), settingsError.c_str());
        return 1;
    }
    if (!keys.empty()) {
        options.table.baseSilver =
            std::max(0, int(plat::GetPrivateProfileInt("Room", "BaseSilver", 0, keys.c_str())));
        options.table.minSilver =
            std::max(0, int(plat::GetPrivateProfileInt("Room", "MinSilver", 0, keys.c_str())));
        WelfareSettings& welfare = options.welfare;
        welfare.amount = plat::GetPrivateProfileInt("Room", "WelfareAmount", 0, keys.c_str());
        welfare.line = plat::GetPrivateProfileInt("Room", "WelfareLine", options.table.minSilver,
                                                  keys.c_str());
        welfare.dailyLimit = plat::GetPrivateProfileInt("Room", "WelfareDailyLimit",
                                                        welfare.dailyLimit, keys.c_str());
    }
    if (quiet) {
        options.table.log = [](const std::string&) {};
        options.log = [](const std::string& line) {
            if (line.find(": request ") != std::string::npos) return;
            std::fprintf(stdout, "%s\n", line.c_str());
            std::fflush(stdout);
        };
    }
    CGameServer server(options);
    if (!script.empty()) {
        ServerScript parsed;
        std::string error;
        if (!parsed.LoadFile(script, &error)) {
            std::fprintf(stderr, "qsjp-server: %s: %s\n", script.c_str(), error.c_str());
            return 1;
        }
        server.SetScript(parsed);
    }
    if (!server.Start()) {
        std::fprintf(stderr, "qsjp-server: cannot listen on 127.0.0.1:%u: %s\n",
                     unsigned(options.port), std::strerror(errno));
        return 1;
    }
    std::printf("qsjp-server listening on 127.0.0.1:%u%s\n", unsigned(server.GetPort()),
                server.HasKey() ? "" : " (no channel key: sealed messages are dropped)");
    std::fflush(stdout);
    // The operator's commands; the thread ends with stdin and is left to the process's end.
    std::thread([&server] {
        std::string line;
        while (std::getline(std::cin, line)) {
            if (line.empty()) continue;
            std::string error;
            if (!server.RunCommand(line, &error))
                std::fprintf(stderr, "qsjp-server: %s\n", error.c_str());
        }
    }).detach();
    int signal = 0;
    sigwait(&stopSignals, &signal);
    server.Stop();
    // The command thread may still wait on stdin: leave without running destructors under it.
    std::fflush(stdout);
    std::_Exit(0);
}

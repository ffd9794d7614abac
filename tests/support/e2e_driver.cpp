// The e2e driver: processes, the user's moves through the control socket, and the game checks.
#include "tests/support/e2e_driver.h"

#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <sstream>

#include "platform/headless_control.h"
#include "platform/text.h"

namespace {

using SteadyClock = std::chrono::steady_clock;
constexpr int kStepMs = 15000;   // any one step of a game: a button to come, an answer
constexpr int kGameMs = 120000;  // a whole game
constexpr int kPollMs = 30;

std::string Hex(size_t bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    std::ifstream random("/dev/urandom", std::ios::binary);
    for (size_t i = 0; i < bytes; ++i) {
        const int b = random.get() & 0xFF;
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

std::vector<int32_t> Ids(const std::string& list) {
    std::vector<int32_t> out;
    std::istringstream in(list);
    for (std::string id; std::getline(in, id, ',');)
        if (!id.empty()) out.push_back(std::stoi(id));
    return out;
}

// "0:a,b 1:c 2:" → the three lists (words after `key`, up to the next word without a colon).
bool ChairLists(const std::string& line, const std::string& key, std::vector<int32_t> out[3]) {
    const size_t at = line.find(" " + key + " ");
    if (at == std::string::npos) return false;
    std::istringstream in(line.substr(at + key.size() + 2));
    for (int c = 0; c < 3; ++c) {
        std::string word;
        if (!(in >> word) || word.rfind(std::to_string(c) + ":", 0) != 0) return false;
        out[c] = Ids(word.substr(2));
    }
    return true;
}

// Literals here are GBK (the program's texts); the control socket speaks UTF-8.
std::string U(const std::string& gbk) {
    return plat::GbkToUtf8(gbk);
}

}  // namespace

E2eDriver::E2eDriver(std::string dir) : m_dir(std::move(dir)) {
    if (m_dir.empty() || m_dir.back() != '/') m_dir += '/';
    m_programDir = m_dir + "program/";
    static int runs = 0;
    m_controlName = "e2e-" + std::to_string(::getpid()) + "-" + std::to_string(++runs);
}

E2eDriver::~E2eDriver() {
    m_control.Close();
    if (::testing::Test::HasFailure()) {
        for (const std::string& line : m_server->Lines()) std::printf("server| %s\n", line.c_str());
        for (const std::string& line : m_hall->Lines()) std::printf("hall| %s\n", line.c_str());
    }
    m_hall.reset();  // killed if still running
    if (m_client > 0 && e2e::Child::WaitPid(m_client, 0) == -1) {
        ::kill(m_client, SIGKILL);
        e2e::Child::WaitPid(m_client, 2000);
    }
    m_server.reset();
    ::unsetenv("QSJP_HEADLESS_CONTROL");
}

int E2eDriver::GamesToPlay(int byDefault) {
    const char* games = std::getenv("QSJP_E2E_GAMES");
    const int n = games ? std::atoi(games) : 0;
    return n > 0 ? n : byDefault;
}

bool E2eDriver::SaveFrame(const std::string& name) {
    if (m_onScreen) m_onScreen(name);
    const char* folder = std::getenv("QSJP_E2E_FRAMES");
    HeadlessControlClient::Frame frame;
    if (!folder || !*folder || !m_control.GetFrame(&frame)) return false;
    std::ofstream out(std::string(folder) + "/" + name + ".ppm", std::ios::binary);
    out << "P6\n" << frame.width << " " << frame.height << "\n255\n";
    for (uint32_t p : frame.pixels) {
        const char rgb[3] = {char(p >> 16), char(p >> 8), char(p)};
        out.write(rgb, 3);
    }
    return bool(out);
}

void E2eDriver::WriteKeys() {
    std::ofstream keys(m_programDir + "keys.ini");
    keys << "[Hall]\nKey=" << Hex(16) << "\n[GameChannel]\n";
    for (int i = 0; i < 4; ++i) keys << "Block" << i << "=" << Hex(128) << "\n";
    keys << "[SafeBox]\nPassword=" << m_options.safeBoxPassword << "\n";
    if (m_options.safeBoxBalance >= 0) keys << "Balance=" << m_options.safeBoxBalance << "\n";
    if (m_options.baseSilver > 0)
        keys << "[Room]\nBaseSilver=" << m_options.baseSilver
             << "\nMinSilver=" << m_options.minSilver << "\n";
    if (m_options.baseSilver > 0 && m_options.welfareAmount > 0)
        keys << "WelfareAmount=" << m_options.welfareAmount
             << "\nWelfareLine=" << m_options.welfareLine
             << "\nWelfareDailyLimit=" << m_options.welfareDailyLimit << "\n";
    keys << m_options.serverKeys;
}

bool E2eDriver::WaitFor(int ms, const std::function<bool()>& done) {
    const auto end = SteadyClock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        if (done()) return true;
        if (SteadyClock::now() >= end || !m_control.Connected()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    }
}

void E2eDriver::Start(const E2eOptions& options) {
    m_options = options;
    // The client is the hall's child; once the hall is gone it becomes ours, so its end can be
    // seen here.
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    // The program folder: the built art (read only, shared), the hall's character pictures
    // (the hall takes the program folder for its own), a key table of this run.
    ASSERT_EQ(std::system(("mkdir -p '" + m_programDir + "' '" + m_dir + "system'").c_str()), 0);
    for (const char* tree : {"skins", "res"})
        ASSERT_EQ(::symlink((std::string(QSJP_APP_DIR) + "/" + tree).c_str(),
                            (m_programDir + tree).c_str()),
                  0);
    ASSERT_EQ(::symlink(QSJP_HALL_SHARE, (m_programDir + "Share").c_str()), 0);
    WriteKeys();
    if (options.match) std::ofstream(m_programDir + "qsjp.ini") << "[Test]\nIsMatch=1\n";
    ::setenv("QSJP_PROGRAM_DIR", m_programDir.c_str(), 1);
    ::setenv("QSJP_SYSTEM_DIR", (m_dir + "system").c_str(), 1);
    ::setenv("QSJP_DISPLAY", "headless", 1);
    // Sounds go through the mixer to SDL's silent device, so every sound asked for is looked up
    // (the null backend has no music module at all).
    ::unsetenv("QSJP_AUDIO");
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    ::setenv("QSJP_HEADLESS_CONTROL", m_controlName.c_str(), 1);

    ASSERT_TRUE(
        m_server->Start({QSJP_SERVER, "--port", "0", "--keys", m_programDir + "keys.ini", "--think",
                         std::to_string(options.thinkMs), "--seed", std::to_string(options.seed)}));
    std::smatch m;
    const std::string listening = m_server->WaitLine("listening on 127\\.0\\.0\\.1:[0-9]+");
    ASSERT_TRUE(std::regex_search(listening, m, std::regex(":([0-9]+)")));
    const std::string port = m[1];

    // The room of the options; table 1, chair 0 asked for.
    std::vector<std::string> hall = {QSJP_HALL,
                                     "--client",
                                     QSJP_CLIENT,
                                     "--server",
                                     "127.0.0.1",
                                     "--port",
                                     port,
                                     "--user",
                                     std::to_string(options.userId),
                                     "--name",
                                     options.name,
                                     "--table",
                                     "1",
                                     "--chair",
                                     "0",
                                     "--room-flags",
                                     std::to_string(options.roomFlags),
                                     "--room-options",
                                     std::to_string(options.roomOptions),
                                     "--title",
                                     "\xe4\xba\x89\xe5\x85\x88\xe7\x89\x8c"};
    if (options.match) hall.push_back("--match");
    ASSERT_TRUE(m_hall->Start(hall));
    const std::string started = m_hall->WaitLine("^hall: started client [0-9]+");
    ASSERT_TRUE(std::regex_search(started, m, std::regex("client ([0-9]+)"))) << "no client";
    m_client = pid_t(std::stol(m[1]));
    ASSERT_TRUE(m_control.Connect(plat::HeadlessControlPath(m_controlName), kStepMs))
        << "no control socket";
    if (options.match) return;  // seated by the match's rounds
    const std::string sat =
        m_server->WaitLine("sit chair [0-9]+ user " + std::to_string(options.userId));
    ASSERT_TRUE(std::regex_search(sat, m, std::regex("sit chair ([0-9]+)"))) << "not seated";
    m_chair = std::stoi(m[1]);
    for (int c = 0; c < 3; ++c) m_silver[c] = c == m_chair ? 10000 : 100000;
}

std::vector<std::string> E2eDriver::TableLines(size_t from) {
    static const std::regex table("^table [0-9]+: (.*)$");
    std::vector<std::string> out;
    std::smatch m;
    for (const std::string& line : m_server->Lines(from))
        if (std::regex_match(line, m, table)) out.push_back(m[1]);
    return out;
}

// The game that began at or after that server line: false when its lines do not read.
bool E2eDriver::ReadGame(size_t from, E2eGameLog* out, bool* finished) {
    *out = E2eGameLog{};
    *finished = false;
    bool dealt = false;
    for (const std::string& line : m_server->Lines(from))
        if (line.find("request 221080 ") != std::string::npos) ++out->clientPlays;
    for (const std::string& line : TableLines(from)) {
        if (line.rfind("deal ", 0) == 0) {
            if (dealt) return false;  // a second game
            dealt = true;
            for (int c = 0; c < 3; ++c) {
                const size_t at = line.find("| " + std::to_string(c) + ":");
                if (at == std::string::npos) return false;
                const size_t end = line.find(' ', at + 2);
                out->dealt[c] = Ids(line.substr(
                    at + 4, end == std::string::npos ? std::string::npos : end - at - 4));
            }
        } else if (dealt && line.rfind("play chair ", 0) == 0) {
            int chair = -1, type = 0;
            char cards[400] = {};
            if (std::sscanf(line.c_str(), "play chair %d type %d cards %399s", &chair, &type,
                            cards) != 3 ||
                chair < 0 || chair > 2)
                return false;
            for (int32_t id : Ids(cards)) out->played[chair].push_back(id);
        } else if (dealt && line.rfind("result ", 0) == 0) {
            std::vector<int32_t> score[3], silver[3];
            std::istringstream in(line.substr(line.find("winner")));
            std::string word;
            in >> word >> word;  // "winner W"
            for (int c = 0; c < 3; ++c) {
                if (!(in >> word) || word.size() < 3) return false;
                out->score[c] = std::stoi(word.substr(2));
            }
            if (!ChairLists(line, "silver", silver) || !ChairLists(line, "left", out->left))
                return false;
            for (int c = 0; c < 3; ++c) out->silver[c] = silver[c].empty() ? 0 : silver[c][0];
            *finished = true;
            return true;
        }
    }
    return dealt;
}

// The own turn as a user takes it: on a free lead the leftmost card, otherwise the hint; then
// the throw button. With nothing to beat the hint, the client passes by itself.
void E2eDriver::TakeOwnTurn(size_t gameStart) {
    const auto ownMoves = [&] {
        int n = 0;
        const std::string play = "play chair " + std::to_string(m_chair) + " ";
        const std::string pass = "pass chair " + std::to_string(m_chair) + " ";
        for (const std::string& line : TableLines(gameStart))
            if (line.rfind(play, 0) == 0 || line.rfind(pass, 0) == 0 ||
                line.rfind("result", 0) == 0)
                ++n;
        return n;
    };
    const int before = ownMoves();
    // A click can come while the hand is still being laid out after the deal (a sort moves the
    // cards under the pointer), so the turn is tried again until the move reaches the server.
    bool freeLead = false, raised = false;
    const auto end = SteadyClock::now() + std::chrono::milliseconds(kStepMs);
    while (SteadyClock::now() < end) {
        HeadlessControlClient::Object hint, thrown;
        freeLead = !(m_control.FindObject("btnReMaind", &hint) && hint.visible);
        if (freeLead) {
            const std::vector<HeadlessControlClient::Card> hand = m_control.Hand();
            ASSERT_FALSE(hand.empty());
            // The left edge of the leftmost card shows whatever lies right of it.
            const HeadlessControlClient::Card& card = hand.front();
            if (!card.raised) m_control.Click(card.left + 6, (card.top + card.bottom) / 2);
        } else {
            m_control.Click(hint.CentreX(), hint.CentreY());
        }
        raised = WaitFor(1500, [&] {
            for (const HeadlessControlClient::Card& c : m_control.Hand())
                if (c.raised) return true;
            return false;
        });
        if (raised && WaitFor(1500, [&] {
                return m_control.FindObject("btnThrow", &thrown) && thrown.visible &&
                       thrown.enabled;
            }))
            m_control.Click(thrown.CentreX(), thrown.CentreY());
        if (WaitFor(2000, [&] { return ownMoves() > before; })) return;
        // The turn may have ended meanwhile (the client passed by itself, or its clock ran
        // out): then there is nothing left to take.
        HeadlessControlClient::Object again;
        if (!(m_control.FindObject("btnThrow", &again) && again.visible)) break;
    }
    ASSERT_TRUE(WaitFor(kStepMs, [&] { return ownMoves() > before; }))
        << (freeLead ? "a free lead"
            : raised ? "a hint"
                     : "nothing to beat")
        << " was not played";
}

void E2eDriver::PlayGame(int number, Play play) {
    SCOPED_TRACE("game " + std::to_string(number));
    const size_t gameStart = ServerLinesNow();
    const std::string roundLine = U("【第") + std::to_string(number) + U("局】");

    HeadlessControlClient::Object start;
    ASSERT_TRUE(WaitFor(kStepMs, [&] {
        return m_control.FindObject("btn_StartGame", &start) && start.visible && start.enabled;
    })) << "no start button";
    m_control.Click(start.CentreX(), start.CentreY());

    // The deal: the server's hands, then the client's own, 16 face up, on the table with three
    // named boards; the round's line in the chat.
    E2eGameLog game;
    bool finished = false;
    ASSERT_TRUE(WaitFor(kStepMs, [&] {
        return ReadGame(gameStart, &game, &finished) && !game.dealt[0].empty();
    })) << "no deal";
    std::set<int32_t> all;
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(game.dealt[c].size(), 16u) << "chair " << c;
        all.insert(game.dealt[c].begin(), game.dealt[c].end());
    }
    EXPECT_EQ(all.size(), 48u) << "48 distinct cards dealt";
    std::vector<HeadlessControlClient::Card> hand;
    EXPECT_TRUE(WaitFor(kStepMs,
                        [&] {
                            hand = m_control.Hand();
                            return hand.size() == 16 &&
                                   std::all_of(hand.begin(), hand.end(),
                                               [](auto& c) { return c.faceUp && c.visible; });
                        }))
        << "the own 16 cards are not all face up (" << hand.size() << " in hand)";
    std::vector<int32_t> shown;
    for (const auto& c : hand) shown.push_back(c.id);
    std::sort(shown.begin(), shown.end());
    std::vector<int32_t> own = game.dealt[m_chair];
    std::sort(own.begin(), own.end());
    EXPECT_EQ(shown, own) << "the hand shown is not the hand dealt";
    for (int seat = 0; seat < 3; ++seat)
        EXPECT_TRUE(m_control.ObjectVisible(U("玩家姓名板") + std::to_string(seat)))
            << "board of seat " << seat;
    EXPECT_NE(m_control.Chat().find(roundLine), std::string::npos) << "no round line";
    SaveFrame("game" + std::to_string(number) + "-dealt");

    if (play == Play::kAutoPlay) {
        HeadlessControlClient::Object autoPlay;
        ASSERT_TRUE(WaitFor(kStepMs, [&] {
            return m_control.FindObject("btn_AutoPlay", &autoPlay) && autoPlay.visible;
        }));
        m_control.Click(autoPlay.CentreX(), autoPlay.CentreY());
        EXPECT_FALSE(
            m_server->WaitLine("auto-play on chair " + std::to_string(m_chair), kStepMs, gameStart)
                .empty())
            << "auto-play not asked";
    }

    const auto end = SteadyClock::now() + std::chrono::milliseconds(kGameMs);
    while (ReadGame(gameStart, &game, &finished) && !finished) {
        ASSERT_LT(SteadyClock::now(), end) << "the game did not end";
        HeadlessControlClient::Object thrown;
        if (play == Play::kByHand && m_control.FindObject("btnThrow", &thrown) && thrown.visible) {
            TakeOwnTurn(gameStart);
            if (::testing::Test::HasFatalFailure()) return;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
        }
        ASSERT_TRUE(m_control.Connected()) << "the control socket closed";
    }
    ASSERT_TRUE(finished) << "the game log does not read";

    // Every card dealt was played once or is left in the result; nothing is won or lost in
    // sum, neither score nor silver (the stand-in's room takes no fee).
    std::multiset<int32_t> accounted;
    int32_t scoreSum = 0;
    int64_t silverSum = 0;
    for (int c = 0; c < 3; ++c) {
        std::multiset<int32_t> dealtToChair(game.dealt[c].begin(), game.dealt[c].end());
        for (int32_t id : game.played[c]) EXPECT_TRUE(dealtToChair.count(id)) << "chair " << c;
        accounted.insert(game.played[c].begin(), game.played[c].end());
        accounted.insert(game.left[c].begin(), game.left[c].end());
        scoreSum += game.score[c];
        silverSum += game.silver[c];
    }
    EXPECT_EQ(accounted, std::multiset<int32_t>(all.begin(), all.end()))
        << "cards not played once or left";
    EXPECT_EQ(scoreSum, 0);
    EXPECT_EQ(silverSum, 0);
    // No chair loses more silver than it has (the settlement caps the loss and takes the
    // shortfall back from the winners).
    if (m_options.baseSilver > 0)
        for (int c = 0; c < 3; ++c) {
            m_silver[c] += game.silver[c];
            EXPECT_GE(m_silver[c], 0) << "chair " << c << " lost more than it had";
        }
    if (play == Play::kByHand) {
        EXPECT_GT(game.clientPlays, 0) << "no play came from the client";
    }

    // The chat's summary: the end line after this game's round line, and one row per chair
    // with the result's amount. The chat keeps its last lines only, so the game is found by
    // its own round number, not by counting end lines.
    std::string chat;
    EXPECT_TRUE(WaitFor(kStepMs, [&] {
        chat = m_control.Chat();
        const size_t round = chat.rfind(roundLine);
        return round != std::string::npos &&
               chat.find(U("===本局结束==="), round) != std::string::npos;
    })) << "no end line after the round line in the chat";
    CheckResultRows(game, chat);

    // The result box closed as a user closes it, when it is there.
    HeadlessControlClient::Object ok;
    if (WaitFor(2000, [&] { return m_control.FindObject(U("确定按钮"), &ok) && ok.visible; })) {
        SaveFrame("game" + std::to_string(number) + "-result");
        m_control.Click(ok.CentreX(), ok.CentreY());
    }
}

void E2eDriver::CheckResultRows(const E2eGameLog& game, const std::string& chat) {
    const size_t at = chat.rfind(U("===本局结束==="));
    if (at == std::string::npos) return;
    static const std::regex row("^\\s*\\[(.*)\\]\\s*([+-]?[0-9]+) (" + U("分") + "|" + U("两") +
                                ")\\s*$");
    std::istringstream in(chat.substr(at));
    std::vector<std::pair<int64_t, std::string>> rows;
    std::vector<std::string> names;
    std::smatch m;
    for (std::string line; std::getline(in, line);)
        if (std::regex_match(line, m, row)) {
            rows.emplace_back(std::stoll(m[2]), m[3]);
            names.push_back(m[1]);
        }
    ASSERT_EQ(rows.size(), 3u) << chat.substr(at);
    EXPECT_EQ(names[size_t(m_chair)], m_options.name) << "the own row";
    for (int c = 0; c < 3; ++c) {
        // A room that stakes silver shows the silver, the settled amount the server logged.
        if (m_options.baseSilver > 0) EXPECT_EQ(rows[size_t(c)].second, U("两")) << "chair " << c;
        const int64_t want = rows[size_t(c)].second == U("两") ? game.silver[c] : game.score[c];
        EXPECT_EQ(rows[size_t(c)].first, want) << "row of chair " << c;
    }
}

void E2eDriver::StopHall() {
    m_control.Close();
    ::kill(m_hall->Pid(), SIGKILL);
    ASSERT_NE(m_hall->Wait(2000), -1);
    const auto killed = SteadyClock::now();
    EXPECT_NE(e2e::Child::WaitPid(m_client, 2000), -1) << "the client outlived the hall";
    EXPECT_LT(SteadyClock::now() - killed, std::chrono::milliseconds(2000));
    m_client = -1;
}

void E2eDriver::CheckEngineLogs() {
    std::ifstream log(m_programDir + "GameRun.log", std::ios::binary);
    ASSERT_TRUE(log.is_open()) << "no run log";
    std::set<std::string> missing;
    for (std::string line; std::getline(log, line);) {
        if (line.find("does not exists!") == std::string::npos) continue;
        const size_t what = std::min(line.find("res \""), line.find("sound \""));
        missing.insert(U(what == std::string::npos ? line : line.substr(what)));
    }
    std::string list;
    for (const std::string& line : missing) list += "\n  " + line;
    EXPECT_TRUE(missing.empty()) << "missing in the run log:" << list;
}

// The stand-in server under load: qsjp-server as its own process on 127.0.0.1 with bots-only
// tables (--bot-tables), one raw client watching each table and asking a version check every
// 100 ms. For 10, 100 and 1,000 tables, each without and then with one peer that watches table 0
// and never reads, it prints: games per second (the results the watchers saw), the version
// check's reply latency p50 and p99 over every watcher, the server's CPU (cores busy, from
// /proc) and its resident memory after the warm-up, half-way and at the end; "gap ms" is the
// longest any watcher went without a message (a question still open at the end counts with its
// age in the latencies). "closed" counts
// the watchers the server closed (0 expected); "stuck dropped" whether it dropped the peer that
// never reads (only once that peer's queue overflows). Targets (printed, no gate):
// 1,000 tables with p99 under 20 ms, memory flat over the run, and the non-reading peer
// changing no other table's figures.
//
//   bench_server_load [--server PATH] [--seconds S] [--think MS] [--tables 10,100,1000]
//                     [--seated]
//
// --seated plays each table with a person in chair 0 on auto-play instead of --bot-tables (the
// client readies, reports the deal and turns auto-play on every game), so that a server without
// bots-only tables can be measured the same way.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/channel_keys.h"
#include "tests/support/raw_channel_client.h"
#include "tools/server/server_records.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using testchannel::RawClient;

constexpr int kAskEveryMs = 100;
constexpr int kWarmUpMs = 3000;
constexpr int kFirstUser = 100000;
constexpr int kClientThreads = 4;

std::string Words(std::initializer_list<int32_t> words) {
    std::string out;
    for (int32_t w : words) {
        char b[4];
        WriteLe32(reinterpret_cast<uint8_t*>(b), w);
        out.append(b, 4);
    }
    return out;
}

std::string EnterBody(int32_t user, int32_t table, int32_t chair, bool lookOn) {
    std::string body(108, '\0');
    WriteLe32(reinterpret_cast<uint8_t*>(body.data()), user);
    WriteLe32(reinterpret_cast<uint8_t*>(body.data() + 16), table);
    WriteLe32(reinterpret_cast<uint8_t*>(body.data() + 20), chair);
    WriteLe32(reinterpret_cast<uint8_t*>(body.data() + 56), lookOn ? 1 : 0);
    return body;
}

std::string GameData(int32_t user, int32_t code) {
    return Words({1, user, code, 0, 0});
}

// The server as a child process, its standard output read for the port.
struct ServerProcess {
    pid_t pid = -1;
    uint16_t port = 0;
    int out = -1;

    bool Start(const std::vector<std::string>& args) {
        int pipeFds[2];
        if (::pipe2(pipeFds, O_CLOEXEC) != 0) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeFds[1]);
        out = pipeFds[0];
        if (rc != 0) return false;
        std::string seen;
        char c;
        while (::read(out, &c, 1) == 1) {
            if (c != '\n') {
                seen += c;
                continue;
            }
            std::smatch m;
            if (std::regex_search(seen, m, std::regex("listening on 127\\.0\\.0\\.1:([0-9]+)"))) {
                port = uint16_t(std::stoi(m[1]));
                // The rest of its output is drained so that the server never blocks on it.
                std::thread([fd = out] {
                    char block[4096];
                    while (::read(fd, block, sizeof block) > 0) {
                    }
                    ::close(fd);
                }).detach();
                return true;
            }
            seen.clear();
        }
        return false;
    }
    void Stop() {
        if (pid <= 0) return;
        ::kill(pid, SIGTERM);
        int status;
        ::waitpid(pid, &status, 0);
        pid = -1;
    }
    // User and system CPU in seconds.
    double CpuSeconds() const {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), {});
        std::istringstream in(text.substr(text.rfind(')') + 2));
        std::string field;
        double ticks = 0;
        for (int i = 3; i <= 15 && in >> field; ++i)
            if (i == 14 || i == 15) ticks += std::stod(field);
        return ticks / double(::sysconf(_SC_CLK_TCK));
    }
    long ResidentKb() const {
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
        return 0;
    }
};

// One watcher (or seated person): its socket, the bytes it has not parsed yet, the time of
// its open question.
struct Client {
    RawClient builder;  // builds the frames; its own socket is unused
    int fd = -1;
    int32_t user = 0, table = 0;
    std::vector<uint8_t> input;
    std::vector<uint8_t> chunks;
    int32_t askedSerial = 0;
    Clock::time_point askedAt;
    Clock::time_point nextAsk;
    Clock::time_point lastMessage;
    int longestGapMs = 0;  // between two messages while measuring
    bool entered = false;
};

struct Tally {
    std::vector<uint32_t> latencyUs;
    long games = 0;
    long dropped = 0;  // connections the server closed
};

bool SendAll(int fd, const std::string& bytes) {
    size_t at = 0;
    while (at < bytes.size()) {
        const ssize_t r = ::send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
        if (r < 0 && (errno == EAGAIN || errno == EINTR)) {
            std::this_thread::yield();
            continue;
        }
        if (r <= 0) return false;
        at += size_t(r);
    }
    return true;
}

int Connect(uint16_t port, int receiveBuffer = 0) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (receiveBuffer > 0)
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

std::string Greeting() {
    const std::string text(GetGameChannelGreeting(), size_t(GetGameChannelGreetingLength()) + 1);
    std::string message(text.size() + 4, '\0');
    BuildRawMessage(reinterpret_cast<const uint8_t*>(text.data()), int32_t(text.size()),
                    reinterpret_cast<uint8_t*>(message.data()));
    return message;
}

// A whole message's request id (the layers are off: the watchers speak in the clear).
bool MessageCode(std::vector<uint8_t>& chunks, int32_t* code) {
    CByteBuffer in, message;
    in.Append(chunks.data(), int(chunks.size()));
    if (JoinChunks(in, message, kGameChannelMaxChunk) == 0) return false;
    COztTransform transform(nullptr, 128, 0, 0);
    if (!transform.Apply(message, XF_DECODE)) return false;
    RequestRecord r;
    if (!ReadRequestBody(message.GetData(), message.GetLength(), &r)) return false;
    *code = r.head.requestId;
    FreeRequestData(&r);
    return true;
}

// What a seated person does with a notification: ready after a result, the deal reported and
// auto-play on after a deal.
void Answer(Client& c, int32_t code, bool seated) {
    if (!seated) return;
    if (code == SRV_NTF_GAME_RESULT)
        SendAll(c.fd, c.builder.BuildRequest(SRV_REQ_START_GAME,
                                             Words({c.user, 1, c.table, 0, 0, 0, 0, 0}), 0));
    if (code == SRV_NTF_ROUND_INFO) {
        SendAll(c.fd,
                c.builder.BuildRequest(SRV_REQ_GAME_DATA, GameData(c.user, GD_DEAL_FINISHED), 0));
        SendAll(c.fd,
                c.builder.BuildRequest(SRV_REQ_GAME_DATA, GameData(c.user, GD_AUTO_PLAY_ON), 0));
    }
}

// Reads what arrived; false when the server closed the connection.
bool Take(Client& c, Tally& tally, bool measuring, bool seated) {
    for (;;) {
        uint8_t block[16384];
        const ssize_t r = ::recv(c.fd, block, sizeof block, 0);
        if (r < 0 && (errno == EAGAIN || errno == EINTR)) break;
        if (r <= 0) return false;
        c.input.insert(c.input.end(), block, block + r);
    }
    size_t at = 0;
    for (;;) {
        const FrameView f =
            ReadFrame(c.input.data() + at, c.input.size() - at, kGameChannelMaxChunk);
        if (f.status == FrameStatus::NeedMore) break;
        if (f.status != FrameStatus::Piece && f.status != FrameStatus::Skip) return false;
        at += f.size;
        if (f.status == FrameStatus::Skip) continue;
        uint8_t length[4];
        WriteLe32(length, f.pieceLength);
        c.chunks.insert(c.chunks.end(), length, length + 4);
        c.chunks.insert(c.chunks.end(), f.piece, f.piece + f.pieceLength);
        if (!f.header.lastChunk) continue;
        const Clock::time_point now = Clock::now();
        if (measuring)
            c.longestGapMs = std::max(
                c.longestGapMs,
                int(std::chrono::duration_cast<std::chrono::milliseconds>(now - c.lastMessage)
                        .count()));
        c.lastMessage = now;
        if (f.header.type == SEG_REPLY) {
            if (f.header.messageSerial == c.askedSerial && c.askedSerial != 0) {
                if (measuring)
                    tally.latencyUs.push_back(
                        uint32_t(std::chrono::duration_cast<std::chrono::microseconds>(
                                     Clock::now() - c.askedAt)
                                     .count()));
                c.askedSerial = 0;
            }
            c.entered = true;
        } else {
            int32_t code = 0;
            if (MessageCode(c.chunks, &code)) {
                if (code == SRV_NTF_GAME_RESULT && measuring) ++tally.games;
                Answer(c, code, seated);
            }
        }
        c.chunks.clear();
    }
    c.input.erase(c.input.begin(), c.input.begin() + long(at));
    return true;
}

struct Figures {
    double gamesPerSecond = 0;
    double p50Ms = 0, p99Ms = 0, maxMs = 0;
    int longestGapMs = 0;  // the longest any table went without a message
    double cores = 0;
    long rssStartKb = 0, rssMidKb = 0, rssEndKb = 0;
    long dropped = 0;
    bool stuckDropped = false;
    size_t answers = 0;
};

Figures Run(const std::string& serverPath, const std::string& keys, int tables, bool stuck,
            int seconds, int thinkMs, bool seated) {
    Figures fig;
    ServerProcess server;
    std::vector<std::string> args = {
        serverPath, "--port", "0", "--keys", keys, "--think", std::to_string(thinkMs)};
    if (!seated) {
        args.insert(args.end(), {"--bot-tables", std::to_string(tables), "--tables",
                                 std::to_string(tables), "--quiet"});
    }
    if (!server.Start(args)) {
        std::fprintf(stderr, "bench_server_load: %s did not start\n", serverPath.c_str());
        std::exit(1);
    }
    std::vector<std::unique_ptr<Client>> clients;
    for (int t = 0; t < tables; ++t) {
        auto c = std::make_unique<Client>();
        c->fd = Connect(server.port);
        if (c->fd < 0) {
            std::fprintf(stderr, "bench_server_load: connect %d failed\n", t);
            std::exit(1);
        }
        c->user = kFirstUser + t;
        c->table = t;
        SendAll(c->fd, Greeting());
        SendAll(c->fd, c->builder.BuildRequest(200110, EnterBody(c->user, t, 0, !seated), 1));
        if (seated)
            SendAll(c->fd, c->builder.BuildRequest(SRV_REQ_START_GAME,
                                                   Words({c->user, 1, t, 0, 0, 0, 0, 0}), 0));
        ::fcntl(c->fd, F_SETFL, O_NONBLOCK);
        clients.push_back(std::move(c));
    }
    // The peer that never reads: it watches table 0 with a small receive buffer and asks for
    // the notice texts (a 2 KB notification each) every millisecond, so that what the server
    // owes it piles up within a second or two.
    int stuckFd = -1;
    std::atomic<bool> stopAsking{false};
    std::thread asker;
    if (stuck) {
        stuckFd = Connect(server.port, 4096);
        SendAll(stuckFd, Greeting());
        asker = std::thread([&] {
            RawClient builder;
            SendAll(stuckFd,
                    builder.BuildRequest(200110, EnterBody(kFirstUser - 1, 0, 0, true), 0));
            std::string notices(2072, '\0');
            WriteLe32(reinterpret_cast<uint8_t*>(notices.data()), kFirstUser - 1);
            const std::string ask = builder.BuildRequest(400010, notices, 0);
            while (!stopAsking.load()) {
                if (::send(stuckFd, ask.data(), ask.size(), MSG_NOSIGNAL | MSG_DONTWAIT) < 0 &&
                    errno != EAGAIN)
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }

    std::atomic<bool> measuring{false}, done{false};
    std::vector<Tally> tallies(kClientThreads);
    std::vector<std::thread> threads;
    for (int k = 0; k < kClientThreads; ++k)
        threads.emplace_back([&, k] {
            const int ep = ::epoll_create1(EPOLL_CLOEXEC);
            std::vector<Client*> mine;
            for (size_t i = size_t(k); i < clients.size(); i += kClientThreads) {
                Client* c = clients[i].get();
                epoll_event e = {};
                e.events = EPOLLIN;
                e.data.ptr = c;
                ::epoll_ctl(ep, EPOLL_CTL_ADD, c->fd, &e);
                // The questions are spread over the interval.
                c->nextAsk = Clock::now() + std::chrono::milliseconds(int(i * 7919) % kAskEveryMs);
                mine.push_back(c);
            }
            Tally& tally = tallies[size_t(k)];
            epoll_event events[256];
            bool wasMeasuring = false;
            while (!done.load()) {
                if (measuring.load() != wasMeasuring) {
                    wasMeasuring = !wasMeasuring;
                    const Clock::time_point now = Clock::now();
                    for (Client* c : mine) {
                        if (wasMeasuring) c->lastMessage = now;
                        // A question still open when the measuring ends counts with its age.
                        if (!wasMeasuring && c->askedSerial != 0)
                            tally.latencyUs.push_back(
                                uint32_t(std::chrono::duration_cast<std::chrono::microseconds>(
                                             now - c->askedAt)
                                             .count()));
                        if (!wasMeasuring)
                            c->longestGapMs =
                                std::max(c->longestGapMs,
                                         int(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                 now - c->lastMessage)
                                                 .count()));
                    }
                }
                const int n = ::epoll_wait(ep, events, 256, 2);
                for (int i = 0; i < n; ++i) {
                    Client* c = static_cast<Client*>(events[i].data.ptr);
                    if (!Take(*c, tally, measuring.load(), seated)) {
                        ::epoll_ctl(ep, EPOLL_CTL_DEL, c->fd, nullptr);
                        ++tally.dropped;
                    }
                }
                const auto now = Clock::now();
                for (Client* c : mine) {
                    if (!c->entered || c->askedSerial != 0 || now < c->nextAsk) continue;
                    SendAll(c->fd, c->builder.BuildRequest(201001, "", 1));
                    c->askedSerial = c->builder.LastSerial();
                    c->askedAt = now;
                    c->nextAsk = now + std::chrono::milliseconds(kAskEveryMs);
                }
            }
            ::close(ep);
        });

    std::this_thread::sleep_for(std::chrono::milliseconds(kWarmUpMs));
    fig.rssStartKb = server.ResidentKb();
    const double cpuStart = server.CpuSeconds();
    const auto start = Clock::now();
    measuring = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(seconds * 500));
    fig.rssMidKb = server.ResidentKb();
    std::this_thread::sleep_for(std::chrono::milliseconds(seconds * 500));
    measuring = false;
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    fig.cores = (server.CpuSeconds() - cpuStart) / elapsed;
    fig.rssEndKb = server.ResidentKb();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the threads see the end
    done = true;
    stopAsking = true;
    for (std::thread& t : threads) t.join();
    if (asker.joinable()) asker.join();
    if (stuck) {
        char byte;
        // Dropped by the server: its bytes then end (what it holds is read away first).
        ::fcntl(stuckFd, F_SETFL, O_NONBLOCK);
        ssize_t r;
        while ((r = ::recv(stuckFd, &byte, 1, 0)) > 0) {
        }
        fig.stuckDropped = r == 0;
        ::close(stuckFd);
    }
    std::vector<uint32_t> all;
    long games = 0;
    for (const Tally& t : tallies) {
        all.insert(all.end(), t.latencyUs.begin(), t.latencyUs.end());
        games += t.games;
        fig.dropped += t.dropped;
    }
    for (const auto& c : clients) fig.longestGapMs = std::max(fig.longestGapMs, c->longestGapMs);
    std::sort(all.begin(), all.end());
    fig.answers = all.size();
    if (!all.empty()) {
        fig.p50Ms = all[all.size() / 2] / 1000.0;
        fig.p99Ms = all[std::min(all.size() - 1, all.size() * 99 / 100)] / 1000.0;
        fig.maxMs = all.back() / 1000.0;
    }
    fig.gamesPerSecond = double(games) / elapsed;
    for (auto& c : clients) ::close(c->fd);
    server.Stop();
    return fig;
}

}  // namespace

int main(int argc, char** argv) {
    std::string serverPath = QSJP_SERVER;
    int seconds = 5, thinkMs = 50;
    bool seated = false;
    std::vector<int> sizes = {10, 100, 1000};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (arg == "--seated") {
            seated = true;
        } else if (arg == "--server" && value) {
            serverPath = value, ++i;
        } else if (arg == "--seconds" && value) {
            seconds = std::max(1, std::atoi(value)), ++i;
        } else if (arg == "--think" && value) {
            thinkMs = std::max(0, std::atoi(value)), ++i;
        } else if (arg == "--tables" && value) {
            sizes.clear();
            std::istringstream in(value);
            for (std::string n; std::getline(in, n, ',');)
                sizes.push_back(std::max(1, std::stoi(n)));
            ++i;
        } else {
            std::fprintf(stderr,
                         "usage: bench_server_load [--server PATH] [--seconds S] [--think MS] "
                         "[--tables 10,100,1000] [--seated]\n");
            return 2;
        }
    }
    ::signal(SIGPIPE, SIG_IGN);
    testkeys::KeyTable keys(3);
    std::printf(
        "qsjp-server under load: %s tables, bots think %d ms, one watcher per table asking "
        "every %d ms, %d s measured after %d ms\n",
        seated ? "seated auto-play" : "bots-only", thinkMs, kAskEveryMs, seconds, kWarmUpMs);
    std::printf("%7s %6s %9s %8s %8s %8s %8s %6s %8s %8s %8s %7s %s\n", "tables", "stuck",
                "games/s", "p50 ms", "p99 ms", "max ms", "gap ms", "cores", "rss0 MB", "rssM MB",
                "rss1 MB", "closed", "stuck dropped");
    for (int tables : sizes) {
        Figures alone;
        for (bool stuck : {false, true}) {
            const Figures f = Run(serverPath, keys.Path(), tables, stuck, seconds, thinkMs, seated);
            if (!stuck) alone = f;
            std::printf("%7d %6s %9.1f %8.2f %8.2f %8.2f %8d %6.2f %8.1f %8.1f %8.1f %7ld %s\n",
                        tables, stuck ? "one" : "none", f.gamesPerSecond, f.p50Ms, f.p99Ms, f.maxMs,
                        f.longestGapMs, f.cores, f.rssStartKb / 1024.0, f.rssMidKb / 1024.0,
                        f.rssEndKb / 1024.0, f.dropped,
                        stuck ? (f.stuckDropped ? "yes" : "no") : "-");
            if (stuck && alone.p99Ms > 0)
                std::printf("%7s with a stuck peer / without: games %.2f, p99 %.2f\n", "",
                            f.gamesPerSecond / std::max(alone.gamesPerSecond, 1e-9),
                            f.p99Ms / alone.p99Ms);
            std::fflush(stdout);
        }
    }
    std::printf(
        "targets: 1000 tables p99 < 20 ms; rss flat; a stuck peer changes no other "
        "table's figures\n");
    return 0;
}

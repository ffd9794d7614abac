// How long a record over the bus takes to be answered while other processes hold connections to
// the receiver open without writing (a stuck or stopped peer of the same user). The receiver is
// this process: its window runs on a thread of its own, and the record is written by hand to its
// socket, as another process's bus would. No peer library does this; the figure to read is how
// the time grows with the number of idle connections (it should not).
#include <benchmark/benchmark.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/bus.h"
#include "platform/bus_wire.h"
#include "platform/window.h"

namespace {

using namespace plat;
namespace fs = std::filesystem;

class Receiver : public Window {
public:
    bool AcceptsRemoteMessage(UINT m) const override { return m == WM_COPYDATA; }
    LRESULT WindowProc(UINT m, WPARAM, LPARAM) override { return m == WM_COPYDATA ? 1 : Default(); }
};

// The bus of this process with one window on its own thread, for the whole program.
struct Setup {
    Setup() {
        char tmpl[] = "/tmp/qsjpbusbenchXXXXXX";
        if (!mkdtemp(tmpl)) std::abort();
        root = tmpl;
        setenv("QSJP_BUS_DIR", (root + "/bus").c_str(), 1);
        if (!BusStart()) std::abort();
        thread = std::thread([this] {
            Receiver w;
            if (!w.CreateEx(0, nullptr, "receiver", WS_POPUP, RECT{0, 0, 10, 10}, 0, 0))
                std::abort();
            threadId = GetCurrentThreadId();
            target = w.m_hWnd;
            RunMessageLoop();
            w.DestroyWindow();
        });
        while (!target) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        for (auto& e : fs::directory_iterator(root + "/bus"))
            if (e.path().extension() == ".sock") socketPath = e.path();
    }
    ~Setup() {
        PostThreadMessage(threadId, WM_QUIT, 0, 0);
        thread.join();
        BusStop();
        fs::remove_all(root);
    }
    int Connect() const {
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        snprintf(addr.sun_path, sizeof addr.sun_path, "%s", socketPath.c_str());
        if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
            std::abort();
        return fd;
    }

    std::string root, socketPath;
    std::thread thread;
    DWORD threadId = 0;
    volatile HWND target = 0;
};

Setup& TheSetup() {
    static Setup setup;
    return setup;
}

// A record answered behind state.range(0) idle connections made just before it.
void BM_RecordBehindIdlePeers(benchmark::State& state) {
    Setup& s = TheSetup();
    bus_wire::Request r;
    r.kind = bus_wire::kKindSend;
    r.target = s.target;
    r.message = WM_COPYDATA;
    r.dwData = 1;
    r.data = "a record";
    const std::string request = bus_wire::EncodeRequest(r);
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<int> idle;
        for (int i = 0; i < state.range(0); ++i) idle.push_back(s.Connect());
        state.ResumeTiming();
        int fd = s.Connect();
        bool ok = write(fd, request.data(), request.size()) == ssize_t(request.size());
        pollfd p{fd, POLLIN, 0};
        char reply[bus_wire::kReplySize];
        ok =
            ok && poll(&p, 1, 60000) == 1 && read(fd, reply, sizeof reply) == ssize_t(sizeof reply);
        close(fd);
        state.PauseTiming();
        for (int f : idle) close(f);
        if (!ok) state.SkipWithError("no answer");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RecordBehindIdlePeers)
    ->Arg(0)
    ->Arg(1)
    ->Arg(10)
    ->Iterations(5)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

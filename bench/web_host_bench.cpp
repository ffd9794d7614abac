// How long a page action (navigate, show, place: three records to the web host) holds up the
// client's UI thread while the web host is alive but stopped (SIGSTOP), against a running host.
// The host is the stand-in of the backend's tests; each iteration starts one, loads a page on it,
// stops it (or not) and times the action alone.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/bus.h"
#include "platform/web_host.h"

namespace {

using namespace plat;
namespace fs = std::filesystem;

struct Quiet : WebEvents {
    void OnWebBeforeNavigate(const WebRequest&, bool*) override {}
    void OnWebNavigateError(const std::string&, const std::string&, int, bool*) override {}
    void OnWebDocumentComplete(const std::string&) override {}
};

bool PumpUntil(const std::function<bool()>& done, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        MSG msg;
        while (PeekMessage(&msg)) DispatchMessage(&msg);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

void PageAction(benchmark::State& state) {
    const bool stopped = state.range(0) != 0;
    char tmpl[] = "/tmp/qsjpwebbenchXXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    const std::string root = tmpl;
    setenv("QSJP_BUS_DIR", (root + "/bus").c_str(), 1);
    setenv("DISPLAY", ":97", 1);  // the stand-in needs only the name of a display
    unsetenv("QSJP_DISPLAY");
    if (!BusStart()) std::abort();
    Window owner;
    owner.CreateEx(0, nullptr, "owner", WS_POPUP, RECT{0, 0, 400, 300}, 0, 0);
    Quiet events;
    int lines = 0;
    for (auto _ : state) {
        WebHostOptions options;
        options.program = QSJP_WEB_HOST_PEER;
        options.log = [&lines](const std::string&) { ++lines; };
        InstallWebHostBackend(std::move(options));
        auto view = CreateWebView();
        view->SetEvents(&events);
        WebRequest first;
        first.url = "http://a.test/";
        view->Navigate(first);
        if (!PumpUntil([&] { return view->HasDocument(); }, 5000)) std::abort();
        const pid_t host = WebHostProcess();
        if (stopped) kill(host, SIGSTOP);

        const auto start = std::chrono::steady_clock::now();
        WebRequest next;
        next.url = "http://b.test/";
        view->Navigate(next);
        view->Show(true);
        view->Place(owner.m_hWnd, RECT{10, 10, 210, 110});
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());

        if (stopped) kill(host, SIGCONT);
        view.reset();
        InstallWebHostBackend({});
    }
    state.counters["log_lines"] = lines;
    SetWebViewMaker(nullptr);
    owner.DestroyWindow();
    BusStop();
    fs::remove_all(root);
}
BENCHMARK(PageAction)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("stopped")
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

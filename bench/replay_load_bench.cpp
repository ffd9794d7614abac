// Loading a replay file as the replay board opens one, for a recording of 1, 10 and 100 games
// at a table (a game: the deal, some 50 plays with their notices, the result), against zlib
// inflating the same body alone, the floor of any load of a compressed file. Prints the median
// load times, the ratio to the inflate and the time per game, which stays flat when the load
// is linear in the recording.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/median_reporter.h"
#include "engine/engine_util.h"
#include "framework/game_app.h"
#include "services/replay_recording.h"

namespace {

class BenchApp : public CGameApp {
public:
    BenchApp() : CGameApp("qsjp", 21686, 4, 4) {
        m_commandLine.userId = 1001;
        m_chairNo = 1;
        m_tableNo = 12;
        PlayerTable& players = GetPlayerTable();
        for (int chair = 0; chair < 3; ++chair) {
            players.seats[chair].userId = 1000 + chair;
            plat::SetFieldText(players.seats[chair].name, "玩家" + std::to_string(chair));
        }
        players.stateHead.playerCount = 3;
    }
    int GetPlayerCount() override { return 3; }
    void ShowMessageBox2(const std::string&, int, int, const std::string&) override {}
};

BenchApp& TheApp() {
    static BenchApp app;
    return app;
}

// A recording made as the table records it, written out as SaveFile writes a file (the header,
// then the body compressed) without going through the replays folder.
class BenchRecording : public ReplayRecordingV1 {
public:
    std::vector<uint8_t> File(int games) {
        TheApp();
        BeginRecord();
        RecordTable();
        std::vector<uint8_t> data(200);
        for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7 + 3);
        for (int g = 0; g < games; ++g) {
            RecordPacket(1001, data.data(), 180);  // the deal
            for (int play = 0; play < 50; ++play) RecordPacket(1010 + play % 4, data.data(), 24);
            RecordPacket(1030, data.data(), 120);  // the result
        }
        ReplayHeaderInfo info = GetHeader();
        info.bodySize = m_buffer.GetSize() - int(HeaderSize());
        WriteHeaderInfo(info);
        uint32_t packed = 0;
        std::unique_ptr<uint8_t[]> body =
            ZlibCompressBlock(packed, m_buffer.GetAt(int(HeaderSize())), uint32_t(info.bodySize));
        std::vector<uint8_t> file(m_buffer.GetAt(0), m_buffer.GetAt(0) + HeaderSize());
        if (body) file.insert(file.end(), body.get(), body.get() + packed);
        m_bodySize = size_t(info.bodySize);
        m_recording = 0;
        m_buffer.Reset();
        return file;
    }
    size_t m_bodySize = 0;
};

struct ReplayFile {
    std::vector<uint8_t> bytes;
    size_t headerSize = 0;
    size_t bodySize = 0;
};

const ReplayFile& FileOf(int games) {
    static std::map<int, ReplayFile> files;
    ReplayFile& f = files[games];
    if (f.bytes.empty()) {
        BenchRecording rec;
        f.bytes = rec.File(games);
        f.headerSize = rec.HeaderSize();
        f.bodySize = rec.m_bodySize;
    }
    return f;
}

void BM_ReplayLoad(benchmark::State& state) {
    const ReplayFile& file = FileOf(int(state.range(0)));
    ReplayRecordingV1 rec;
    for (auto _ : state) {
        if (rec.LoadData(file.bytes.data(), file.bytes.size()) != 1) {
            state.SkipWithError("the file did not load");
            break;
        }
        benchmark::DoNotOptimize(rec.GetBuffer().GetSize());
    }
    state.counters["packets"] = rec.GetHeader().packetCount;
    state.counters["bytes"] = double(file.bytes.size());
}

void BM_ReplayLoad_Inflate(benchmark::State& state) {
    const ReplayFile& file = FileOf(int(state.range(0)));
    std::vector<uint8_t> body(file.bodySize);
    for (auto _ : state) {
        uLongf length = uLongf(body.size());
        uncompress(body.data(), &length, file.bytes.data() + file.headerSize,
                   uLong(file.bytes.size() - file.headerSize));
        benchmark::DoNotOptimize(body.data());
    }
}

void Games(benchmark::internal::Benchmark* b) {
    for (int n : {1, 10, 100}) b->Arg(n);
    Repeat(b);
    b->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_ReplayLoad)->Apply(Games);
BENCHMARK(BM_ReplayLoad_Inflate)->Apply(Games);

}  // namespace

int main(int argc, char** argv) {
    // The engine's error log of a refused file goes to a folder of its own.
    static char dir[] = "/tmp/qsjp_replay_bench_XXXXXX";
    if (mkdtemp(dir)) setenv("QSJP_PROGRAM_DIR", dir, 0);
    setenv("QSJP_SYSTEM_DIR", "/nonexistent/qsjp-replay-bench", 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%-36s %13s %13s %7s\n", "", "ours", "inflate", "ratio");
    for (int n : {1, 10, 100}) {
        const std::string arg = "/" + std::to_string(n);
        reporter.PrintRatio(("replay load, " + std::to_string(n) + " games / inflate").c_str(),
                            "BM_ReplayLoad" + arg, "BM_ReplayLoad_Inflate" + arg, 0);
    }
    const double one = reporter.Ns("BM_ReplayLoad/1"), hundred = reporter.Ns("BM_ReplayLoad/100");
    if (one > 0 && hundred > 0)
        std::printf("per game: 1 game %.1f us, 100 games %.1f us (growth: %s)\n", one / 1e3,
                    hundred / 100 / 1e3,
                    hundred / 100 <= one ? "linear or better" : "above linear");
    benchmark::Shutdown();
    return 0;
}

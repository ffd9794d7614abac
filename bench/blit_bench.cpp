// The blitters against pixman's equivalent operations and memcpy of the same bytes, on a full-HD
// and a 64 x 64 target, in MPix/s; the table at the end gives the ratios.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/blit.h"
#include "engine/entity_flags.h"
#include "engine/picture_record.h"

namespace {

// Runs each blit operation on each target twice, once through DrawPicture and once through pixman,
// and adds one memcpy per target. main walks kSizes and kOps once to register and again to print,
// and RatioReporter keeps the rates in between, keyed by benchmark name, so the strings built in
// the two loops must match exactly. Both sides take their source from MakePixels with the same
// size and kind, and pixman's is premultiplied afterwards. The destination is filled once before
// the timed loop, and each iteration draws over the result of the one before.
struct Size {
    const char* name;
    int w, h;
};
constexpr Size kSizes[] = {{"fullhd", 1920, 1080}, {"64x64", 64, 64}};

// A sprite-like picture: a quarter transparent, a quarter opaque, the rest partly transparent.
// kind 0: that mix; kind 1: only 0 and 255 (a keyed picture); kind 2: all opaque.
std::vector<uint32_t> MakePixels(int w, int h, int kind) {
    // The seed depends only on size and kind, so both sides of a pair get identical pixels: 1920 x
    // 1080 of kind 0 seeds with 1920 * 31 + 1080 + 0 = 60600.
    std::mt19937 rng(uint32_t(w * 31 + h + kind));
    std::vector<uint32_t> px(size_t(w) * h);
    for (auto& p : px) {
        const uint32_t colour = rng() & 0xffffff;
        // Values 2 and 3 both lead to 1 + rng() % 254, which lies in 1..254, so a partly
        // transparent pixel never lands on 0 or 255. In kind 1 the same values become 255, which
        // gives one quarter transparent and three quarters opaque.
        const uint32_t r = rng() % 4;
        uint32_t a = r == 0 ? 0 : r == 1 ? 255 : 1 + rng() % 254;
        if (kind == 1) a = r == 0 ? 0 : 255;
        if (kind == 2) a = 255;
        p = colour | a << 24;
    }
    return px;
}

// The same pixels premultiplied, as pixman wants them.
std::vector<uint32_t> Premultiply(const std::vector<uint32_t>& px) {
    std::vector<uint32_t> out(px.size());
    for (size_t i = 0; i < px.size(); ++i) {
        const uint32_t a = px[i] >> 24;
        uint32_t p = a << 24;
        // The division truncates: a channel of 200 at alpha 128 becomes 25600 / 255 = 100. No
        // channel can end up above its alpha, as premultiplied data requires.
        for (int shift = 0; shift < 24; shift += 8)
            p |= (((px[i] >> shift) & 0xff) * a / 255) << shift;
        out[i] = p;
    }
    return out;
}

// Ties the pixel block of a one-frame picture to a scope. byteSize is set first because both the
// allocation and the copy use it, and the destructor gives the block back through
// FreePictureRecord.
struct OwnedRecord {
    PictureRecord r;
    OwnedRecord(int w, int h, const std::vector<uint32_t>& px, uint32_t flags) {
        // The record holds its sides in 16 bits, so a source must stay below 65536 pixels each
        // way.
        r.width = uint16_t(w);
        r.height = uint16_t(h);
        r.frameCount = 1;
        r.flags = flags;
        r.colorKey = kNoColorKey;
        r.byteSize = uint32_t(px.size() * 4);
        r.pixels = NewPictureBytes(r.byteSize);
        std::memcpy(r.pixels, px.data(), r.byteSize);
    }
    ~OwnedRecord() { FreePictureRecord(&r); }
};

void SetRate(benchmark::State& state, int pixels) {
    // The counter is given the total of megapixels and kIsRate divides it by the time. The
    // iteration count is final only after the timed loop, so callers do this last.
    state.counters["MPix/s"] = benchmark::Counter(double(pixels) * double(state.iterations()) / 1e6,
                                                  benchmark::Counter::kIsRate);
}

enum class Op { Over, Copy, Keyed, Nearest, Bilinear };

// Source size for an operation on a target: the scaled operations enlarge a half-size picture.
void SourceSize(Op op, const Size& size, int* w, int* h) {
    // Both targets halve exactly, to 960 x 540 and 32 x 32. An odd side would round down and the
    // enlargement would no longer be exactly two.
    const bool scaled = op == Op::Nearest || op == Op::Bilinear;
    *w = scaled ? size.w / 2 : size.w;
    *h = scaled ? size.h / 2 : size.h;
}

int PixelKind(Op op) {
    return op == Op::Over ? 0 : op == Op::Keyed ? 1 : 2;
}

void Ours(benchmark::State& state, Op op, Size size) {
    int sw, sh;
    SourceSize(op, size, &sw, &sh);
    const uint32_t flags = op == Op::Over    ? uint32_t(PICF_ALPHA)
                           : op == Op::Keyed ? uint32_t(PICF_COLORKEY)
                                             : 0u;
    OwnedRecord pic(sw, sh, MakePixels(sw, sh, PixelKind(op)), flags);
    std::vector<uint32_t> dest(size_t(size.w) * size.h, 0xff336699u);
    DrawTarget target{dest.data(), size.w, size.h, 4, kNoColorKey};
    for (auto _ : state) {
        DrawRecord rec;
        // Rounding up changes nothing for the even sides used here: 1920 gives 960 and 64 gives
        // 32.
        rec.centreX = rec.worldX = (size.w + 1) / 2;
        rec.centreY = rec.worldY = (size.h + 1) / 2;
        rec.width = size.w;
        rec.height = size.h;
        // Nearest and Copy both pass 0 here; what sets them apart is the source size given to
        // DrawPicture.
        rec.flags = op == Op::Bilinear ? uint32_t(OBJF_SMOOTH_SCALE) : 0u;
        DrawPicture(target, rec, pic.r, 0, 0, sw, sh, 1.0, kNoMatte);
        benchmark::DoNotOptimize(dest.data());
        benchmark::ClobberMemory();
    }
    // Counts destination pixels, so the scaled operations are rated by what they write and not by
    // the quarter as many pixels they read.
    SetRate(state, size.w * size.h);
}

void Pixman(benchmark::State& state, Op op, Size size) {
    int sw, sh;
    SourceSize(op, size, &sw, &sh);
    std::vector<uint32_t> src = Premultiply(MakePixels(sw, sh, PixelKind(op)));
    std::vector<uint32_t> dest(size_t(size.w) * size.h, 0xff336699u);
    // The image only borrows the vector's memory, with the stride in bytes, so src and dest have
    // to outlive the unref calls below.
    pixman_image_t* s = pixman_image_create_bits(PIXMAN_a8r8g8b8, sw, sh, src.data(), sw * 4);
    pixman_image_t* d =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, size.w, size.h, dest.data(), size.w * 4);
    if (op == Op::Nearest || op == Op::Bilinear) {
        pixman_transform_t t;
        // A pixman transform maps destination coordinates to source ones, so enlarging by two
        // needs a scale of 960 / 1920 = 0.5.
        pixman_transform_init_scale(&t, pixman_double_to_fixed(double(sw) / size.w),
                                    pixman_double_to_fixed(double(sh) / size.h));
        pixman_image_set_transform(s, &t);
        pixman_image_set_filter(
            s, op == Op::Nearest ? PIXMAN_FILTER_NEAREST : PIXMAN_FILTER_BILINEAR, nullptr, 0);
    }
    // With alpha limited to 0 and 255, OVER either keeps the destination pixel or replaces it,
    // which is the effect of a colour key.
    const pixman_op_t pop = (op == Op::Over || op == Op::Keyed) ? PIXMAN_OP_OVER : PIXMAN_OP_SRC;
    for (auto _ : state) {
        pixman_image_composite32(pop, s, nullptr, d, 0, 0, 0, 0, 0, 0, size.w, size.h);
        benchmark::DoNotOptimize(dest.data());
        benchmark::ClobberMemory();
    }
    pixman_image_unref(s);
    pixman_image_unref(d);
    SetRate(state, size.w * size.h);
}

void Memcpy(benchmark::State& state, Size size) {
    std::vector<uint32_t> src = MakePixels(size.w, size.h, 2);
    std::vector<uint32_t> dest(src.size());
    for (auto _ : state) {
        std::memcpy(dest.data(), src.data(), src.size() * 4);
        benchmark::DoNotOptimize(dest.data());
        benchmark::ClobberMemory();
    }
    SetRate(state, size.w * size.h);
}

struct OpName {
    Op op;
    const char* name;
    const char* peer;
};
constexpr OpName kOps[] = {
    {Op::Over, "alpha_over", "pixman over_8888_8888"},
    {Op::Copy, "opaque_copy", "pixman src_8888_8888"},
    {Op::Keyed, "keyed", "pixman over_8888_8888, alpha 0/255"},
    {Op::Nearest, "nearest_x2", "pixman src_8888_8888 nearest"},
    {Op::Bilinear, "bilinear_x2", "pixman src_8888_8888 bilinear"},
};

// Keeps each run's rate so that the ratios can be printed after the usual table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> rates;
    // A median is assigned and a single run is emplaced, so a median replaces a stored value while
    // a single run never does.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            auto it = run.counters.find("MPix/s");
            if (it == run.counters.end()) continue;
            // The median of the repetitions when there are several, else the one run.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                rates[run.run_name.function_name] = it->second.value;
            else if (run.run_type == Run::RT_Iteration)
                rates.emplace(run.run_name.function_name, it->second.value);
        }
    }
};

// The machine is shared: each figure is the median of several short runs.
void Repeat(benchmark::internal::Benchmark* b) {
    // With 22 benchmarks, seven repetitions of about 0.1 s come to some 15 s of timed work.
    b->MinTime(0.1)->Repetitions(7)->ReportAggregatesOnly(true);
}

}  // namespace

int main(int argc, char** argv) {
    for (const Size& size : kSizes) {
        for (const OpName& op : kOps) {
            const std::string base = std::string(op.name) + "/" + size.name;
            Repeat(benchmark::RegisterBenchmark((base + "/qsjp").c_str(), Ours, op.op, size));
            Repeat(benchmark::RegisterBenchmark((base + "/pixman").c_str(), Pixman, op.op, size));
        }
        Repeat(benchmark::RegisterBenchmark((std::string("memcpy/") + size.name).c_str(), Memcpy,
                                            size));
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\n%-22s %-8s %10s %10s %10s %12s %12s\n", "operation", "target", "qsjp", "pixman",
                "memcpy", "qsjp/pixman", "qsjp/memcpy");
    for (const Size& size : kSizes) {
        // Indexing the map with an absent name yields 0, for example when a filter left that
        // benchmark out; the checks below rely on this.
        const double ceiling = reporter.rates[std::string("memcpy/") + size.name];
        for (const OpName& op : kOps) {
            const std::string base = std::string(op.name) + "/" + size.name;
            const double ours = reporter.rates[base + "/qsjp"];
            const double peer = reporter.rates[base + "/pixman"];
            // A row needs both rates. Without the memcpy rate it is still printed, with 0.00 as
            // its last ratio.
            if (ours == 0 || peer == 0) continue;
            std::printf("%-22s %-8s %10.0f %10.0f %10.0f %12.2f %12.2f   (%s)\n", op.name,
                        size.name, ours, peer, ceiling, ours / peer, ceiling ? ours / ceiling : 0.0,
                        op.peer);
        }
    }
    std::printf("rates in MPix/s; memcpy copies the target's bytes once\n");
    benchmark::Shutdown();
    return 0;
}

// One full-HD frame of a card table through the software paint module: a felt background, three
// player boards, 48 cards, buttons and text canvases, rendered whole and after one card moves
// (only its two dirty rectangles), against memcpy of one full frame as the ceiling. Each is run
// as the module draws now (in areas: bands, disjoint rectangles, items cut to them) and as it
// drew before (every item whole), and the card move also cold: right after a full redraw, as a
// player's first move after the table was drawn. Prints the median frame times, frames per
// second, bytes written per frame and the ratios to memcpy.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/engine_messages.h"
#include "engine/game_core.h"
#include "engine/gdi_paint_module.h"
#include "engine/object_module.h"
#include "engine/picture_handle.h"
#include "engine/resource_module.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr size_t kFrameBytes = size_t(kWidth) * kHeight * 4;

// kind 0: opaque with transparent corners (cards, boards); 1: keyed (buttons); 2: text-like,
// mostly transparent with anti-aliased strokes; 3: opaque (the felt).
std::vector<uint32_t> MakePixels(int w, int h, int kind, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint32_t> px(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t colour = rng() & 0xffffff;
            uint32_t a = 255;
            const int cx = std::min(x, w - 1 - x), cy = std::min(y, h - 1 - y);
            if (kind == 0 && cx + cy < 6) a = cx + cy < 3 ? 0 : 128;
            if (kind == 1 && cx + cy < 8) a = 0;
            if (kind == 2) a = rng() % 4 == 0 ? 1 + rng() % 255 : 0;
            px[size_t(y) * w + x] = colour | a << 24;
        }
    return px;
}

struct Item {
    std::unique_ptr<PictureHandle> handle;
    EntityState state;
};

plat::RECT BoxOf(const EntityState& s) {
    const int w = int(s.width), h = int(s.height);
    const int left = int(s.x) - (w + 1) / 2, top = int(s.y) - (h + 1) / 2;
    return plat::RECT{left, top, left + w, top + h};
}

bool Overlaps(const plat::RECT& a, const plat::RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

int64_t Area(plat::RECT r) {
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    r.right = std::min(r.right, kWidth);
    r.bottom = std::min(r.bottom, kHeight);
    return r.right > r.left && r.bottom > r.top ? int64_t(r.right - r.left) * (r.bottom - r.top)
                                                : 0;
}

// The engine of one table: the paint module loaded on a core, the pictures in its cache, the
// felt painted into the background and the objects in drawing order.
class Table {
public:
    Table() {
        m_core.LoadModule(new ResourceModule, true, false);
        m_paint = new GdiPaintModule(32);
        m_core.LoadModule(m_paint, true, false);
        m_paint->Resize(kWidth, kHeight);
        AddPicture("felt", kWidth, kHeight, 3);
        AddPicture("board", 360, 220, 0);
        AddPicture("card", 105, 150, 0);
        AddPicture("button", 120, 44, 1);
        AddPicture("text", 300, 28, 2);
        PictureView felt;
        m_paint->GetPictureView(&felt, "felt", 0);
        m_paint->PaintPicture(&felt, 0, 0, kWidth, kHeight, 0);

        const int boards[3][2] = {{220, 200}, {1700, 200}, {960, 960}};
        for (const auto& b : boards) Add("board", b[0], b[1]);
        for (int i = 0; i < 17; ++i) Add("card", 560 + i * 50, 880);                 // the own hand
        for (int i = 0; i < 17; ++i) Add("card", 120 + (i % 2) * 30, 360 + i * 14);  // left
        for (int i = 0; i < 14; ++i) Add("card", 760 + i * 30, 480);  // the last play
        for (int i = 0; i < 8; ++i) Add("button", 600 + i * 130, 740);
        for (int i = 0; i < 6; ++i) Add("text", 330 + (i % 3) * 630, 60 + (i / 3) * 60);
        m_moved = 3 + 8;  // a card of the hand
    }
    ~Table() { m_core.UnloadAllModules(); }

    void UseWholeDraws(bool on) { m_paint->UseWholeDraws(on); }

    // Everything: one rectangle the size of the view and every object.
    int64_t RenderAll() {
        std::vector<const Item*> all;
        for (const Item& it : m_items) all.push_back(&it);
        const plat::RECT whole{0, 0, kWidth, kHeight};
        Render({whole}, all);
        return Written({whole}, all, 1);  // the finished frame becomes the front, uncopied
    }
    // The card steps sideways and back: its old and new boxes are dirty, and the objects that
    // overlap them are drawn again, as the object module hands them over.
    int64_t MoveCard() {
        Item& card = m_items[m_moved];
        const plat::RECT before = BoxOf(card.state);
        card.state.x += m_step;
        m_step = -m_step;
        const plat::RECT after = BoxOf(card.state);
        std::vector<const Item*> touched;
        for (const Item& it : m_items) {
            const plat::RECT box = BoxOf(it.state);
            if (Overlaps(box, before) || Overlaps(box, after)) touched.push_back(&it);
        }
        Render({before, after}, touched);
        return Written({before, after}, touched, 2);
    }

private:
    void AddPicture(const char* name, int w, int h, int kind) {
        const std::vector<uint32_t> px = MakePixels(w, h, kind, uint32_t(w * 7 + h));
        PictureRecord r;
        r.width = uint16_t(w);
        r.height = uint16_t(h);
        r.frameCount = 1;
        r.flags = kind == 3 ? 0u : kind == 1 ? uint32_t(PICF_COLORKEY) : uint32_t(PICF_ALPHA);
        r.colorKey = kNoColorKey;
        r.byteSize = uint32_t(px.size() * 4);
        r.pixels = NewPictureBytes(r.byteSize);
        std::memcpy(r.pixels, px.data(), r.byteSize);
        PictureView v;
        v.record = &r;
        m_paint->AddPicture(&v, name);
        FreePictureRecord(&r);
    }
    void Add(const char* name, int x, int y) {
        PictureView v;
        m_paint->GetPictureView(&v, name, 0);
        Item it;
        it.handle = std::make_unique<PictureHandle>();
        it.handle->SetView(&v);
        it.state.x = x;
        it.state.y = y;
        it.state.width = v.width;
        it.state.height = v.height;
        it.state.alpha = 1;
        it.state.visible = 1;
        m_items.push_back(std::move(it));
    }
    void Render(const std::vector<plat::RECT>& rects, const std::vector<const Item*>& items) {
        auto* list = new RenderList;
        list->viewX = kWidth / 2;
        list->viewY = kHeight / 2;
        list->itemPool = &m_pool;
        list->rectCount = int32_t(rects.size());
        list->rects = new plat::RECT[rects.size()];
        std::copy(rects.begin(), rects.end(), list->rects);
        DrawItem** tail = &list->firstItem;
        for (const Item* it : items) {
            auto* item = new (m_pool.Alloc(int((sizeof(DrawItem) + 7) / 8 * 8))) DrawItem;
            item->state = it->state;
            item->picture = it->handle.get();
            item->next = nullptr;
            *tail = item;
            tail = &item->next;
        }
        m_core.SendMessage(MOD_PAINT, MSG_PAINT_RENDER, reinterpret_cast<intptr_t>(list));
    }
    // Bytes stored into the compose and front buffers: each rectangle restored (and copied out,
    // in a partial frame), and each object's box drawn.
    static int64_t Written(const std::vector<plat::RECT>& rects,
                           const std::vector<const Item*>& items, int copies) {
        int64_t pixels = 0;
        for (const plat::RECT& r : rects) pixels += copies * Area(r);
        for (const Item* it : items) pixels += Area(BoxOf(it->state));
        return pixels * 4;
    }

    GameCore m_core;
    GdiPaintModule* m_paint = nullptr;
    MemoryPool m_pool{64, 64};
    std::vector<Item> m_items;
    size_t m_moved = 0;
    double m_step = 12;
};

Table& TheTable() {
    static Table table;
    return table;
}

void SetCounters(benchmark::State& state, int64_t bytes) {
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["MB/frame"] = double(bytes) / 1e6;
}

// The argument: 0 draws in areas, 1 draws every item whole (the peer: the module before areas).
void FullRedraw(benchmark::State& state) {
    Table& table = TheTable();
    table.UseWholeDraws(state.range(0) != 0);
    int64_t bytes = 0;
    for (auto _ : state) bytes = table.RenderAll();
    SetCounters(state, bytes);
}

void CardMove(benchmark::State& state) {
    Table& table = TheTable();
    table.UseWholeDraws(state.range(0) != 0);
    table.RenderAll();
    int64_t bytes = 0;
    for (auto _ : state) bytes = table.MoveCard();
    SetCounters(state, bytes);
}

// Only the move is timed, each right after a full redraw has passed every byte of the frame
// through the caches.
void CardMoveCold(benchmark::State& state) {
    Table& table = TheTable();
    table.UseWholeDraws(state.range(0) != 0);
    int64_t bytes = 0;
    for (auto _ : state) {
        table.RenderAll();
        const auto start = std::chrono::steady_clock::now();
        bytes = table.MoveCard();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    SetCounters(state, bytes);
}

void MemcpyFrame(benchmark::State& state) {
    std::vector<uint32_t> from(kFrameBytes / 4, 0x12345678), to(kFrameBytes / 4);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), kFrameBytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    SetCounters(state, int64_t(kFrameBytes));
}

// One memcpy of a frame and one full redraw in turn, each timed: the machine is shared, and a
// ratio taken within one iteration sees both under the same load. Reports the median ratio.
void RedrawOverMemcpy(benchmark::State& state) {
    Table& table = TheTable();
    table.UseWholeDraws(state.range(0) != 0);
    std::vector<uint32_t> from(kFrameBytes / 4, 0x12345678), to(kFrameBytes / 4);
    std::vector<double> ratios;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        std::memcpy(to.data(), from.data(), kFrameBytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
        const auto t1 = Clock::now();
        table.RenderAll();
        const auto t2 = Clock::now();
        const double copy = std::chrono::duration<double>(t1 - t0).count();
        const double redraw = std::chrono::duration<double>(t2 - t1).count();
        if (copy > 0) ratios.push_back(redraw / copy);
        state.SetIterationTime(redraw);
    }
    std::sort(ratios.begin(), ratios.end());
    state.counters["x_memcpy"] = ratios.empty() ? 0.0 : ratios[ratios.size() / 2];
}

// Keeps each run's time per frame and bytes so that the comparison can be printed at the end.
class FrameReporter : public benchmark::ConsoleReporter {
public:
    struct Figures {
        double ms = 0;
        double mb = 0;
        double overMemcpy = 0;  // the paired ratio, where measured
    };
    std::map<std::string, Figures> figures;
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (!median && run.run_type != Run::RT_Iteration) continue;
            auto mb = run.counters.find("MB/frame");
            auto paired = run.counters.find("x_memcpy");
            Figures f{
                run.GetAdjustedRealTime() * 1e3 / benchmark::GetTimeUnitMultiplier(run.time_unit),
                mb == run.counters.end() ? 0.0 : mb->second.value,
                paired == run.counters.end() ? 0.0 : paired->second.value};
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
            if (median)
                figures[name] = f;
            else
                figures.emplace(name, f);
        }
    }
};

// The machine is shared: each figure is the median of several short runs.
void Repeat(benchmark::internal::Benchmark* b) {
    b->MinTime(0.2)->Repetitions(7)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
}

}  // namespace

int main(int argc, char** argv) {
    for (int whole : {0, 1}) {
        Repeat(benchmark::RegisterBenchmark("paint/full_redraw", FullRedraw)->Arg(whole));
        Repeat(benchmark::RegisterBenchmark("paint/card_move", CardMove)->Arg(whole));
        Repeat(benchmark::RegisterBenchmark("paint/card_move_cold", CardMoveCold)
                   ->Arg(whole)
                   ->UseManualTime());
        Repeat(benchmark::RegisterBenchmark("paint/redraw_over_memcpy", RedrawOverMemcpy)
                   ->Arg(whole)
                   ->UseManualTime());
    }
    Repeat(benchmark::RegisterBenchmark("memcpy/frame", MemcpyFrame));
    benchmark::Initialize(&argc, argv);
    TheTable();  // the table is built before any timing starts
    FrameReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const FrameReporter::Figures ceiling = reporter.figures["memcpy/frame"];
    std::printf("\nmedians; /0 draws in areas (now), /1 every item whole (before)\n");
    std::printf("%-24s %10s %10s %10s %12s %12s\n", "frame", "ms", "fps", "MB", "ms/memcpy",
                "GB/s");
    for (const char* name :
         {"paint/full_redraw/0", "paint/full_redraw/1", "paint/card_move/0", "paint/card_move/1",
          "paint/card_move_cold/0", "paint/card_move_cold/1", "memcpy/frame"}) {
        const FrameReporter::Figures f = reporter.figures[name];
        if (f.ms <= 0) continue;
        std::printf("%-24s %10.3f %10.0f %10.2f %12.3f %12.2f\n", name, f.ms, 1e3 / f.ms, f.mb,
                    ceiling.ms > 0 ? f.ms / ceiling.ms : 0.0, f.mb / f.ms);
    }
    const double full = reporter.figures["paint/full_redraw/0"].ms;
    const double cold = reporter.figures["paint/card_move_cold/0"].ms;
    if (full > 0 && ceiling.ms > 0)
        std::printf("whole redraw %.2f x one frame's memcpy, separate medians\n",
                    full / ceiling.ms);
    for (const char* name : {"paint/redraw_over_memcpy/0", "paint/redraw_over_memcpy/1"}) {
        const double paired = reporter.figures[name].overMemcpy;
        if (paired > 0)
            std::printf("%s: whole redraw %.2f x the memcpy beside it (target 2.00: %s)\n", name,
                        paired, paired <= 2.0 ? "met" : "missed");
    }
    if (cold > 0)
        std::printf("cold card move %.3f ms (target 0.100: %s)\n", cold,
                    cold <= 0.1 ? "met" : "missed");
    std::printf("1920 x 1080, 48 cards, 3 boards, 8 buttons, 6 text canvases\n");
    benchmark::Shutdown();
    return 0;
}

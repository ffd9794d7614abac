// The views whose redraw a player waits on, in the real glyphs: the chat view (appending a line,
// a full redraw, a cached redraw and a wheel step at 100 and 1,000 lines), the user list (its
// reload and its redraw at 10, 67 and 1,000 rows) and long rich text (a redraw and a scroll step
// at 100 to 50,000 lines). Each prints its median against its target; rich text prints its
// growth, the figure at each length over the figure at 100 lines, which stays near 1 when the
// cost does not follow the document.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/median_reporter.h"
#include "engine/engine_messages.h"
#include "engine/engine_object.h"
#include "engine/game_core.h"
#include "engine/gdi_paint_module.h"
#include "engine/object_module.h"
#include "engine/picture_record.h"
#include "engine/resource_module.h"
#include "engine_ui/rich_text.h"
#include "framework/game_app.h"
#include "framework/game_server_client.h"
#include "platform/display.h"
#include "side_panel/chat_text_view.h"
#include "side_panel/user_list_bar.h"
#include "side_panel/user_list_block.h"
#include "tests/support/user_list_fixture.h"

namespace {

// The engine of the side panel: objects, resources and the software paint module, with the
// pictures the user list asks for and a panel named as the side panel's.
class Engine {
public:
    Engine() {
        m_core.LoadDefaultSettings();
        m_objects = new ObjectModule;
        m_core.LoadModule(m_objects, true, false);
        m_objects->SetViewCenter(600, 400);
        m_objects->SetViewSize(1200, 800);
        m_core.LoadModule(new ResourceModule, true, false);
        m_paint = new GdiPaintModule(32);
        m_core.LoadModule(m_paint, true, true);
        m_paint->Resize(1200, 800);
        for (const user_list_fixture::PictureSpec& p : user_list_fixture::kPictures)
            AddPicture(p.name, p.width, p.height, p.frames);
        auto* panel = new EngineObject;
        m_objects->AddObject(panel, nullptr);
        panel->SetName("SubSystem");
        panel->Resize(300, 700);
        panel->MoveTo(1050, 350);
    }
    ~Engine() { m_core.UnloadAllModules(); }

    template <class T>
    T* Add() {
        auto* object = new T;
        m_objects->AddObject(object, nullptr);
        return object;
    }
    void Remove(EntityBase* object) { m_objects->RemoveObject(object->GetId()); }

private:
    // An opaque picture of stacked frames, frame k a shade of its own.
    void AddPicture(const char* name, int w, int h, int frames) {
        std::vector<uint32_t> px;
        for (int k = 0; k < frames; ++k)
            px.insert(px.end(), size_t(w) * h, 0xff000000u | uint32_t(0x203040 * (k + 1)));
        PictureRecord r;
        r.width = uint16_t(w);
        r.height = uint16_t(h);
        r.frameCount = uint16_t(frames);
        r.flags = PICF_ALPHA;
        r.colorKey = kNoColorKey;
        r.byteSize = uint32_t(px.size() * 4);
        r.pixels = NewPictureBytes(r.byteSize);
        std::memcpy(r.pixels, px.data(), r.byteSize);
        PictureView v;
        v.record = &r;
        v.width = w;
        v.height = h;
        m_paint->AddPicture(&v, name);
        FreePictureRecord(&r);
    }

    GameCore m_core;
    ObjectModule* m_objects = nullptr;
    GdiPaintModule* m_paint = nullptr;
};

// Requests go nowhere.
class BenchClient : public CGameServerClient {
public:
    int SendRequest(std::string&, int32_t, const void*, int32_t, int32_t& result,
                    std::vector<uint8_t>*, int) override {
        result = 10;
        return 1;
    }
};

class BenchApp : public CGameApp {
public:
    BenchApp() : CGameApp("qsjp", 21686, 4, 4) {
        m_commandLine.userId = 11;
        m_chairNo = 0;
        m_tableNo = 7;
    }
    int GetPlayerCount() override { return 3; }
    CGameServerClient* GetGameClient() override { return &client; }
    void ShowChatLine(const std::string&) override {}
    BenchClient client;
};

Engine& TheEngine() {
    static Engine engine;
    return engine;
}

BenchApp& TheApp() {
    static BenchApp app;
    return app;
}

// A chat line as the chat box writes it: the speaker in colour, then what was said, mixed
// double- and single-byte text, wrapping to two lines in the view.
std::string ChatLine(int n) {
    return "<c=255>玩家" + std::to_string(n % 37) + "<>: 这一把打得真不错，下一把继续 ok " +
           std::to_string(n) + "\n";
}

// ---- the chat view ----

constexpr int kChatWidth = 280;
constexpr int kChatHeight = 240;

CChatTextView* MakeChat(int lines) {
    auto* view = TheEngine().Add<CChatTextView>();
    view->Create(kChatWidth, kChatHeight, 1039, 512);
    view->ResetStyle();
    view->SetMaxLines(1000);
    for (int i = 0; i < lines; ++i) view->AppendText(ChatLine(i).c_str());
    view->Redraw(false);
    return view;
}

// Appending a line to a full chat (its line cap drops the oldest) and drawing it, as the delayed
// redraw does.
void BM_ChatAppend(benchmark::State& state) {
    CChatTextView* view = MakeChat(int(state.range(0)));
    int n = 0;
    for (auto _ : state) {
        view->AppendText(ChatLine(n++).c_str());
        view->Redraw(true);
    }
    TheEngine().Remove(view);
}

void BM_ChatFullRedraw(benchmark::State& state) {
    CChatTextView* view = MakeChat(int(state.range(0)));
    for (auto _ : state) view->Redraw(false);
    TheEngine().Remove(view);
}

void BM_ChatCachedRedraw(benchmark::State& state) {
    CChatTextView* view = MakeChat(int(state.range(0)));
    for (auto _ : state) view->Redraw(true);
    TheEngine().Remove(view);
}

// One wheel notch up or down (alternating near the end) with the redraw it asks for.
void BM_ChatWheelStep(benchmark::State& state) {
    CChatTextView* view = MakeChat(int(state.range(0)));
    bool up = true;
    for (auto _ : state) {
        if (up)
            view->LineUp();
        else
            view->LineDown();
        view->Redraw(true);
        up = !up;
    }
    TheEngine().Remove(view);
}

// ---- the user list ----

// The game's columns (560 wide in all) over a bar of the side panel's size.
CUserListBar* MakeUserList() {
    BenchApp& app = TheApp();
    (void)app;
    auto* bar = TheEngine().Add<CUserListBar>();
    user_list_fixture::SetUpUserListBar(bar);
    return bar;
}

PlayerRecord Player(int32_t userId, int chair, bool lookOn) {
    PlayerRecord p{};
    p.userId = userId;
    plat::SetFieldText(p.name, "用户" + std::to_string(userId));
    plat::SetFieldText(p.levelName, "牌坛高手");
    p.chair = chair;
    p.tableNo = 7;
    p.score = 100 + userId;
    p.silver = 1000 * userId;
    p.lookOn = lookOn ? 1 : 0;
    return p;
}

// The player table of the rows: three seats, then spectators (the table holds 64 at most).
void FillTable(int rows) {
    PlayerTable& table = TheApp().GetPlayerTable();
    table = PlayerTable{};
    const int seats = std::min(rows, 3);
    for (int c = 0; c < seats; ++c) table.seats[c] = Player(11 + c, c, false);
    table.seatedCount = seats;
    for (int i = 0; i < rows - seats && i < kMaxLookOns; ++i)
        table.lookOns[table.lookOnCount++] = Player(100 + i, i % 3, true);
}

// What the bar's reload does for the rows, past the player table's 67: the rows again from the
// records, the block sized to them and every row drawn.
void ReloadRows(CUserListBar* bar, int rows) {
    CUserListBlock* block = bar->GetBlock();
    block->Clear();
    for (int i = 0; i < rows; ++i) {
        UserListRecord record{};
        record.player = Player(i < 3 ? 11 + i : 100 + i, i % 3, i >= 3);
        record.parity = i % 2 + 1;
        block->AddRecord(record);
    }
    block->Resize(user_list_fixture::kColumnsWidth, rows * block->GetRowHeight());
    block->RedrawAll();
}

void Reload(CUserListBar* bar, int rows) {
    if (rows <= 3 + kMaxLookOns)
        bar->Reload();
    else
        ReloadRows(bar, rows);
}

// 10 and 67 rows come from the player table through the bar's reload; 1,000 rows, more than a
// table holds, through the same steps on the block. The rows are reloaded once before: the
// figure is a reload of as many rows (the records changed), without the canvas's new size.
void BM_UserListReload(benchmark::State& state) {
    const int rows = int(state.range(0));
    FillTable(rows);
    CUserListBar* bar = MakeUserList();
    Reload(bar, rows);
    for (auto _ : state) Reload(bar, rows);
    state.counters["rows"] = bar->GetBlock()->GetRowCount();
    TheEngine().Remove(bar);
}

void BM_UserListRedraw(benchmark::State& state) {
    const int rows = int(state.range(0));
    FillTable(rows);
    CUserListBar* bar = MakeUserList();
    Reload(bar, rows);
    for (auto _ : state) bar->GetBlock()->RedrawAll();
    TheEngine().Remove(bar);
}

// ---- long rich text ----

constexpr int kTextWidth = 400;
constexpr int kTextHeight = 300;

RichText* MakeText(int lines) {
    auto* view = TheEngine().Add<RichText>();
    view->Create(kTextWidth, kTextHeight, RTV_SCROLLBAR | RTV_AUTOSCROLL, 0);
    view->SetMaxLines(lines + 10);
    // Appended in large pieces: the layout of the whole is not what is measured.
    std::string piece;
    for (int i = 0; i < lines; ++i) {
        piece += "第" + std::to_string(i) + "行 一段不长的说明文字\n";
        if (piece.size() > 64 * 1024 || i + 1 == lines) {
            view->AppendMarkup(piece.c_str());
            view->FlushRuns();
            piece.clear();
        }
    }
    view->ScrollToEnd();
    // The middle of the document, where a scan from its start costs the most for its place.
    view->SetScrollOffset(view->GetContentTop() + view->GetContentHeight() / 2);
    view->Redraw(false);
    return view;
}

std::map<int, RichText*>& Texts() {
    static std::map<int, RichText*> texts;
    return texts;
}

RichText* Text(int lines) {
    RichText*& view = Texts()[lines];
    if (!view) view = MakeText(lines);
    return view;
}

void BM_RichTextRedraw(benchmark::State& state) {
    RichText* view = Text(int(state.range(0)));
    for (auto _ : state) view->Redraw(false);
    state.counters["lines"] = view->GetLineCount();
}

// A wheel step down and back up, each with its cached redraw: the figure is one step's.
void BM_RichTextScroll(benchmark::State& state) {
    RichText* view = Text(int(state.range(0)));
    for (auto _ : state) {
        view->ScrollDown();
        view->Redraw(true);
        view->ScrollUp();
        view->Redraw(true);
    }
    state.SetItemsProcessed(state.iterations() * 2);
}

void Lines(benchmark::internal::Benchmark* b, std::initializer_list<int> counts) {
    for (int n : counts) b->Arg(n);
    Repeat(b, 5, 0.1);
    b->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_ChatAppend)->Apply([](auto* b) { Lines(b, {100, 1000}); });
BENCHMARK(BM_ChatFullRedraw)->Apply([](auto* b) { Lines(b, {100, 1000}); });
BENCHMARK(BM_ChatCachedRedraw)->Apply([](auto* b) { Lines(b, {100, 1000}); });
BENCHMARK(BM_ChatWheelStep)->Apply([](auto* b) { Lines(b, {100, 1000}); });
BENCHMARK(BM_UserListReload)->Apply([](auto* b) { Lines(b, {10, 67, 1000}); });
BENCHMARK(BM_UserListRedraw)->Apply([](auto* b) { Lines(b, {10, 67, 1000}); });
BENCHMARK(BM_RichTextRedraw)->Apply([](auto* b) { Lines(b, {100, 1000, 10000, 50000}); });
BENCHMARK(BM_RichTextScroll)->Apply([](auto* b) { Lines(b, {100, 1000, 10000, 50000}); });

void Target(const char* label, double ms, double targetMs) {
    if (ms <= 0) return;
    std::printf("%-40s %10.3f ms  (target %.1f ms: %s)\n", label, ms, targetMs,
                ms <= targetMs ? "met" : "missed");
}

// The figure at each length over the figure at 100 lines; "flat" while it stays within 2x
// (the longer documents' runs lie further apart in memory).
void Growth(const MedianReporter& r, const char* label, const std::string& name) {
    const double base = r.Ns(name + "/100");
    if (base <= 0) return;
    std::printf("%-24s", label);
    bool flat = true;
    for (int n : {1000, 10000, 50000}) {
        const double ns = r.Ns(name + "/" + std::to_string(n));
        if (ns <= 0) continue;
        std::printf("  %d: %.2fx", n, ns / base);
        flat = flat && ns / base <= 2.0;
    }
    std::printf("  (target: flat, %s)\n", flat ? "met" : "missed");
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QSJP_DISPLAY", "headless", 0);
    setenv("QSJP_AUDIO", "null", 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto ms = [&](const char* name) { return reporter.Ns(name) / 1e6; };
    std::printf("\n");
    Target("chat 1,000 lines: full redraw", ms("BM_ChatFullRedraw/1000"), 10);
    Target("chat 1,000 lines: wheel step", ms("BM_ChatWheelStep/1000"), 2);
    Target("user list 67 rows: reload", ms("BM_UserListReload/67"), 5);
    Target("user list 67 rows: redraw", ms("BM_UserListRedraw/67"), 5);
    // A thousand rows within ten times the 67 rows' target; their ratio to the 67 rows' figure
    // shows the growth (15 times the rows).
    Target("user list 1,000 rows: reload", ms("BM_UserListReload/1000"), 10 * 5);
    Target("user list 1,000 rows: redraw", ms("BM_UserListRedraw/1000"), 10 * 5);
    for (const char* name : {"BM_UserListReload", "BM_UserListRedraw"}) {
        const double few = ms((std::string(name) + "/67").c_str());
        const double many = ms((std::string(name) + "/1000").c_str());
        if (few > 0 && many > 0)
            std::printf("%-40s %10.2fx for 14.9x the rows\n",
                        (std::string(name + 3) + " 1,000 / 67 rows").c_str(), many / few);
    }
    Growth(reporter, "rich text redraw", "BM_RichTextRedraw");
    Growth(reporter, "rich text scroll step", "BM_RichTextScroll");
    // The views go with the engine before the statics do.
    for (auto& [lines, view] : Texts()) TheEngine().Remove(view);
    Texts().clear();
    benchmark::Shutdown();
    return 0;
}

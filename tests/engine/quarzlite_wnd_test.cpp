// The engine window on the headless display: the five loads in order with their flags, a paint
// module whose load fails, resizes, the frame timer, painting through a paint double, and the
// forwarding of window messages to the input module.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/gdi_paint_module.h"
#include "engine/input_module.h"
#include "engine/object_module.h"
#include "engine/quarzlite_wnd.h"
#include "engine/rect_panel.h"
#include "engine/resource_module.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "tests/engine/object_fixture.h"
#include "tests/engine/service_fixture.h"

namespace {

using namespace plat;

std::vector<int>* g_loads = nullptr;  // ids in the order their Init ran

// Paints a gradient of its surface size when the window asks it to present.
class PaintDouble : public GdiPaintModule {
public:
    explicit PaintDouble(bool fail) : m_fail(fail) {}
    int Init() override {
        g_loads->push_back(GetID());
        return m_fail ? 0 : 1;
    }
    int OnMessage(int32_t code, intptr_t param, intptr_t) override {
        if (code == MSG_PAINT_RENDER) FreeRenderList(reinterpret_cast<RenderList*>(param));
        if (code != MSG_PAINT_PRESENT) return 0;
        ++presents;
        std::vector<uint32_t> pixels(size_t(m_width) * size_t(m_height));
        for (int y = 0; y < m_height; ++y)
            for (int x = 0; x < m_width; ++x)
                pixels[size_t(y) * m_width + x] =
                    uint32_t((x & 0xFF) << 16 | (y & 0xFF) << 8 | 0x40);
        PresentWindow(GetCore()->GetWindow(), pixels.data(), m_width, m_height, m_width * 4);
        return RESULT_OK;
    }
    void Resize(int width, int height) override {
        m_width = width;
        m_height = height;
        resizes.push_back({width, height});
    }
    std::vector<std::pair<int, int>> resizes;
    int presents = 0;

private:
    bool m_fail;
    int m_width = 0;
    int m_height = 0;
};

// The music module's place in the load order.
class MusicDouble : public EngineModule {
public:
    int Init() override {
        g_loads->push_back(GetID());
        return 1;
    }
    int Run() override {
        ++frames;
        if (showBox) {
            ++depth;
            maxDepth = std::max(maxDepth, depth);
            plat::MessageBox(0, "box", "inside a frame", plat::MB_OK);
            --depth;
        }
        return EngineModule::Run();
    }
    int GetID() const override { return MOD_MUSIC; }
    const char* GetName() const override { return "MusicModule"; }
    int OnMessage(int32_t, intptr_t, intptr_t) override { return RESULT_OK; }
    int frames = 0;
    bool showBox = false;
    int depth = 0;
    int maxDepth = 0;
};

template <class Base>
class Recorded : public Base {
public:
    int Init() override {
        g_loads->push_back(Base::GetID());
        return Base::Init();
    }
};

class TestWnd : public CQuarzliteWnd {
public:
    bool failPaint = false;
    PaintDouble* paint = nullptr;
    MusicDouble* music = nullptr;

protected:
    EngineModule* CreateModule(int id) override {
        switch (id) {
            case MOD_RESOURCE:
                return new Recorded<ResourceModule>;
            case MOD_OBJECT:
                return new Recorded<ObjectModule>;
            case MOD_PAINT:
                return paint = new PaintDouble(failPaint);
            case MOD_MUSIC:
                return music = new MusicDouble;
            case MOD_INPUT:
                return new Recorded<InputModule>;
            default:
                return nullptr;
        }
    }
};

class EngineWindowTest : public ::testing::Test {
protected:
    EngineWindowTest() { g_loads = &m_loads; }
    ~EngineWindowTest() override { g_loads = nullptr; }

    void Open(TestWnd& w, RECT rect = RECT{100, 50, 740, 530}) {
        ASSERT_TRUE(w.Create("engine", WS_POPUP | WS_VISIBLE, 0, rect, 0));
    }
    void Pump() {
        MSG msg;
        while (PeekMessage(&msg)) DispatchMessage(&msg);
    }
    ObjectModule* Objects(TestWnd& w) {
        return dynamic_cast<ObjectModule*>(w.GetCore().GetModule(MOD_OBJECT));
    }
    InputModule* Input(TestWnd& w) {
        return dynamic_cast<InputModule*>(w.GetCore().GetModule(MOD_INPUT));
    }

    ObjectTestClock m_clock;
    std::vector<int> m_loads;
};

TEST_F(EngineWindowTest, FiveModulesLoadInOrderWithTheirFlags) {
    TestWnd w;
    Open(w);
    auto* scene = new RecordingEntity;
    EXPECT_NE(w.StartEngine(scene, nullptr), 0u);
    EXPECT_EQ(m_loads,
              (std::vector<int>{MOD_RESOURCE, MOD_OBJECT, MOD_PAINT, MOD_MUSIC, MOD_INPUT}));
    const std::vector<std::pair<int, int>> flags = {
        {MOD_RESOURCE, 1}, {MOD_OBJECT, 0}, {MOD_PAINT, 1}, {MOD_MUSIC, 0}, {MOD_INPUT, 1}};
    for (auto [id, isProtected] : flags) {
        EngineModule* m = w.GetCore().GetModule(id);
        ASSERT_NE(m, nullptr) << id;
        EXPECT_EQ(m->IsProtected(), isProtected) << id;
        EXPECT_TRUE(m->GetFlags() & MODF_ENABLED) << id;
    }
    EXPECT_EQ(w.GetCore().GetWindow(), w.m_hWnd);
    // The scene is added and the view is the client area, centred.
    EXPECT_EQ(w.GetScene(), scene);
    EXPECT_GT(scene->GetId(), 0);
    EXPECT_EQ(w.paint->resizes, (std::vector<std::pair<int, int>>{{640, 480}}));
    RECT view;
    Objects(w)->GetViewRect(&view);
    EXPECT_EQ(view, (RECT{0, 0, 640, 480}));
    // A given resource module is the one loaded.
    TestWnd second;
    Open(second);
    auto* resources = new ResourceModule;
    second.StartEngine(nullptr, resources);
    EXPECT_EQ(second.GetCore().GetModule(MOD_RESOURCE), resources);
}

TEST_F(EngineWindowTest, FailedPaintLoadIsNeverTouchedAfterwards) {
    TestWnd w;
    w.failPaint = true;
    Open(w);
    auto* scene = new RecordingEntity;
    EXPECT_NE(w.StartEngine(scene, nullptr), 0u);  // the paint double is destroyed by now
    EXPECT_EQ(w.GetCore().GetModule(MOD_PAINT), nullptr);
    EXPECT_NE(Input(w), nullptr);
    EXPECT_EQ(w.GetScene(), nullptr);  // without both modules the scene is not added
    delete scene;
    w.paint = nullptr;
    SendMessage(w.m_hWnd, WM_PAINT, 0, 0);  // forwards find no paint module
    HeadlessDisplay::Frame f;
    EXPECT_FALSE(GetHeadlessDisplay()->LastFrame(w.m_hWnd, &f));
}

TEST_F(EngineWindowTest, OnlyARealResizeReachesTheEngine) {
    TestWnd w;
    Open(w);
    w.StartEngine(new RecordingEntity, nullptr);
    w.paint->resizes.clear();
    HeadlessDisplay* display = GetHeadlessDisplay();
    display->Minimize(w.m_hWnd);  // size 0: kept
    display->Restore(w.m_hWnd);   // back to the size it had: nothing to do
    SendMessage(w.m_hWnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(0, 300));
    EXPECT_TRUE(w.paint->resizes.empty());
    EXPECT_EQ(w.GetViewWidth(), 640);
    display->Resize(w.m_hWnd, 800, 402);
    EXPECT_EQ(w.paint->resizes, (std::vector<std::pair<int, int>>{{800, 402}}));
    EXPECT_EQ(w.GetViewHeight(), 402);
    RECT view;
    Objects(w)->GetViewRect(&view);
    EXPECT_EQ(view, (RECT{0, 0, 800, 402}));  // centred on (400, 201)
}

TEST_F(EngineWindowTest, FrameTimerRunsTheCoreAndIdsGrowPerWindow) {
    TestWnd a, b;
    Open(a);
    Open(b);
    const UINT_PTR first = a.StartEngine(new RecordingEntity, nullptr);
    const UINT_PTR second = b.StartEngine(new RecordingEntity, nullptr);
    EXPECT_GE(first, 19840323u);
    EXPECT_EQ(second, first + 1);
    Pump();
    const int before = a.music->frames;
    for (int i = 0; i < 10; ++i) {
        m_clock.Advance(5);
        Pump();
    }
    // One frame each 5 ms; the music module runs when more than 10 ms have passed.
    EXPECT_EQ(a.music->frames - before, 3);

    // A box shown inside a frame runs no frame inside it.
    a.music->showBox = true;
    for (int i = 0; i < 6; ++i) {
        m_clock.Advance(5);
        Pump();
    }
    EXPECT_EQ(a.music->maxDepth, 1);

    a.DestroyWindow();  // modules unloaded, timer gone
    EXPECT_EQ(a.GetCore().ModuleCount(), 0);
    EXPECT_EQ(a.GetScene(), nullptr);
    EXPECT_FALSE(KillTimer(0, first));
}

TEST_F(EngineWindowTest, AStillEngineSleepsUntilAnActionIsDueAndInputWakesItAtOnce) {
    TestWnd w;
    Open(w);
    auto* scene = new RecordingService;
    w.StartEngine(scene, nullptr);
    GameCore& core = w.GetCore();
    // Time passes in steps of 5 ms, each pumping the window's messages; answers the engine time
    // at which `until` first held, or 0.
    auto pass = [&](int ms, const std::function<bool()>& until = nullptr) -> uint32_t {
        for (int t = 0; t < ms; t += 5) {
            m_clock.Advance(5);
            Pump();
            if (until && until()) return core.Now();
        }
        return 0;
    };
    // The start's work is drawn and the still pointer's hover raised; with nothing due the
    // frames stop.
    pass(800);
    int frames = w.music->frames;
    pass(2000);
    EXPECT_EQ(w.music->frames, frames);

    // A delay fires when due, though no frame runs in between.
    EventRecord done;
    MakeEventRecord(&done, scene->GetId(), 4242, 0, 0);
    const uint32_t posted = core.Now();
    scene->ActionDelay(1000, &done);
    pass(400);
    frames = w.music->frames;
    const uint32_t fired = pass(1000, [&] { return !scene->done.empty(); });
    ASSERT_NE(fired, 0u);
    EXPECT_GE(fired - posted, 1000u);
    EXPECT_LE(fired - posted, 1020u);
    EXPECT_EQ(w.music->frames, frames + 1);  // the one frame that stepped it

    // Input wakes the engine for its next frame.
    pass(300);
    frames = w.music->frames;
    GetHeadlessDisplay()->MouseMove(w.m_hWnd, 30, 40);
    Pump();
    pass(5);
    EXPECT_EQ(w.music->frames, frames + 1);
    InputState s;
    Input(w)->GetInputState(&s);
    EXPECT_EQ(s.x, 30);
}

TEST_F(EngineWindowTest, PaintPresentsWhatThePaintModuleDrew) {
    TestWnd w;
    Open(w);
    w.StartEngine(new RecordingEntity, nullptr);
    InvalidateRect(w.m_hWnd, nullptr, 0);
    Pump();
    EXPECT_GE(w.paint->presents, 1);
    HeadlessDisplay::Frame f;
    ASSERT_TRUE(GetHeadlessDisplay()->LastFrame(w.m_hWnd, &f));
    EXPECT_EQ(f.width, 640);
    EXPECT_EQ(f.height, 480);
    EXPECT_EQ(f.Pixel(3, 2), 0x030240u);
    EXPECT_EQ(f.Pixel(639, 479), uint32_t((639 & 0xFF) << 16 | (479 & 0xFF) << 8 | 0x40));
}

TEST_F(EngineWindowTest, WheelPositionMatchesAMoveAtTheSameSpot) {
    TestWnd w;
    Open(w);
    w.StartEngine(new RecordingEntity, nullptr);
    HeadlessDisplay* display = GetHeadlessDisplay();
    display->MouseMove(w.m_hWnd, 30, 40);
    Pump();
    InputState moved;
    Input(w)->GetInputState(&moved);
    display->MouseMove(w.m_hWnd, 10, 10);
    Pump();
    // The wheel message carries the screen position; the window makes it a client one.
    SendMessage(w.m_hWnd, WM_MOUSEWHEEL, WPARAM(uint16_t(-120)) << 16, MAKELPARAM(130, 90));
    InputState wheeled;
    Input(w)->GetInputState(&wheeled);
    EXPECT_EQ(wheeled.x, moved.x);
    EXPECT_EQ(wheeled.y, moved.y);
    EXPECT_EQ(moved.x, 30);
}

TEST_F(EngineWindowTest, ButtonsTakeFocusAndCaptureAndInputReachesTheModule) {
    TestWnd w;
    Open(w);
    // Before the engine starts every forward finds no module.
    EXPECT_EQ(SendMessage(w.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5)), 0);
    EXPECT_EQ(GetCapture(), 0u);
    w.StartEngine(new RecordingEntity, nullptr);
    HeadlessDisplay* display = GetHeadlessDisplay();
    display->MouseDown(w.m_hWnd, MouseButton::kLeft, 20, 30);
    Pump();
    EXPECT_EQ(GetCapture(), w.m_hWnd);
    EXPECT_EQ(GetFocus(), w.m_hWnd);
    InputState s;
    Input(w)->GetInputState(&s);
    EXPECT_EQ(s.flags & INPUT_LBUTTON, INPUT_LBUTTON);
    display->MouseUp(w.m_hWnd, MouseButton::kLeft, 20, 30);
    display->KeyDown(w.m_hWnd, 'Q');
    Pump();
    EXPECT_EQ(GetCapture(), 0u);
    Input(w)->GetInputState(&s);
    EXPECT_EQ(s.flags & INPUT_LBUTTON, 0u);
    EXPECT_EQ(s.lastKeyDown, 'Q');
    EXPECT_EQ(s.repeatCount, 1);
    display->Focus(w.m_hWnd, false);
    Pump();
    Input(w)->GetInputState(&s);
    EXPECT_EQ(s.lastKeyDown, 0);  // the focus loss zeroed the state
    display->KeyUp(w.m_hWnd, 'Q');
    Pump();
}

// A click that closes what lay under the pointer and a second click there, both in one batch
// of window messages (no frame between them): the second press goes to what the first one
// uncovered, not to the closed cover, whose events had not yet been delivered when it came.
TEST_F(EngineWindowTest, APressGoesToWhatTheClicksBeforeItLeftUnderThePointer) {
    TestWnd w;
    Open(w);
    w.StartEngine(new RecordingEntity, nullptr);
    ObjectModule* objects = Objects(w);
    const auto add = [&](double z) {
        auto* e = new RecordingEntity;
        objects->AddObject(e, nullptr);
        e->MoveTo(100, 100);
        e->SetSize(60, 40);
        e->SetZ(z);
        e->Enable(true);
        for (int code : {EVT_LBUTTONDOWN, EVT_CLICK}) e->ListenEvent(code);
        e->Show();
        e->Invalidate();
        return e;
    };
    RecordingEntity* button = add(1);
    RecordingEntity* cover = add(2);  // a dialog over the button, closed by its click
    cover->onEvent = [&](const EventRecord& e) {
        if (e.code == EVT_CLICK) {
            cover->Hide();
            cover->Invalidate();
        }
    };
    for (int i = 0; i < 3; ++i) {
        m_clock.Advance(20);
        Pump();
    }
    HeadlessDisplay* display = GetHeadlessDisplay();
    for (int click = 0; click < 2; ++click) {
        display->MouseMove(w.m_hWnd, 100, 100);
        display->MouseDown(w.m_hWnd, MouseButton::kLeft, 100, 100);
        display->MouseUp(w.m_hWnd, MouseButton::kLeft, 100, 100);
    }
    for (int i = 0; i < 3; ++i) {
        m_clock.Advance(20);
        Pump();
    }
    const auto clicks = [](const RecordingEntity* e) {
        return std::count_if(e->events.begin(), e->events.end(),
                             [](const EventRecord& r) { return r.code == EVT_CLICK; });
    };
    EXPECT_FALSE(cover->IsVisible());
    EXPECT_EQ(clicks(cover), 1);
    EXPECT_EQ(clicks(button), 1) << "the second click reached the button";
}

}  // namespace

namespace {

class ScenePanelDouble : public RectPanel {
public:
    int layouts = 0;
    std::vector<uintptr_t> records;
    void Layout() override { ++layouts; }
    void OnCopyData(const COPYDATASTRUCT* cds) override { records.push_back(cds->dwData); }
};

TEST_F(EngineWindowTest, TheScenePanelIsLaidOutAndTakesTheRecords) {
    TestWnd w;
    Open(w);
    auto* scene = new ScenePanelDouble;
    w.StartEngine(scene, nullptr);
    EXPECT_EQ(scene->layouts, 1);
    GetHeadlessDisplay()->Resize(w.m_hWnd, 800, 402);
    EXPECT_EQ(scene->layouts, 2);
    char bytes[4] = {1, 2, 3, 4};
    COPYDATASTRUCT cds{11, sizeof bytes, bytes};
    SendMessage(w.m_hWnd, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds));
    EXPECT_EQ(scene->records, (std::vector<uintptr_t>{11}));
}

}  // namespace

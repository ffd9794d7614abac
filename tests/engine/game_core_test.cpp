// The engine core: loading, the frame and its intervals, message routing, core operations,
// protected modules, the ring's overflow, settings and the engine clock.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/engine_messages.h"
#include "engine/game_core.h"
#include "engine/message_ring.h"
#include "engine/object_module.h"
#include "engine/perf_clock.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "tests/temp_dir.h"

namespace {

// What happened to the test modules, kept outside them so that it survives their destruction.
struct Journal {
    std::vector<std::string> events;
    void Add(const std::string& e) { events.push_back(e); }
    int Count(const std::string& e) const {
        int n = 0;
        for (const std::string& x : events) n += x == e;
        return n;
    }
};

class TestModule : public EngineModule {
public:
    TestModule(Journal& journal, int id, const char* name = "TestModule")
        : m_journal(journal), m_id(id), m_name(name) {}
    ~TestModule() override { m_journal.Add(Tag("destroyed")); }

    int Init() override {
        m_journal.Add(Tag("init"));
        return m_initResult;
    }
    int Release() override {
        m_journal.Add(Tag("release"));
        return 1;
    }
    int Run() override {
        ++runs;
        DispatchMessages();
        if (onRun) onRun(*this);
        if (throwOnRun) throw std::runtime_error("module fault");
        return 1;
    }
    int GetID() const override { return m_id; }
    const char* GetName() const override { return m_name; }
    int OnMessage(int32_t code, intptr_t param, intptr_t extra) override {
        handled.push_back(ModuleMessage{m_id, code, param, extra});
        return answer;
    }
    int GetQueueLimit() const override { return queueLimit; }
    void ReleaseMessage(const ModuleMessage& message) override {
        m_journal.Add(Tag("released"));
        released.push_back(message);
        if (message.code == kHeapCode) delete reinterpret_cast<int*>(message.param);
    }
    void SkipInit() { SetSkipInit(true); }

    static constexpr int32_t kHeapCode = 4242;  // messages whose param is a heap int

    int m_initResult = 1;
    int answer = RESULT_OK;
    int queueLimit = 8192;
    bool throwOnRun = false;
    int runs = 0;
    std::function<void(TestModule&)> onRun;
    std::vector<ModuleMessage> handled;
    std::vector<ModuleMessage> released;

private:
    std::string Tag(const char* what) const { return std::to_string(m_id) + " " + what; }

    Journal& m_journal;
    int m_id;
    const char* m_name;
};

// Records the error notices; answering RESULT_OK makes the senders skip their fallbacks.
class ErrorSink : public EngineModule {
public:
    int GetID() const override { return MOD_ERROR_SINK; }
    const char* GetName() const override { return "ErrorSink"; }
    int OnMessage(int32_t code, intptr_t param, intptr_t) override {
        int value = int(param);
        if (code != MSG_NOTE_QUEUE_OVERFLOW && param) value = *reinterpret_cast<int*>(param);
        notices.push_back({code, value});
        return RESULT_OK;
    }
    std::vector<std::pair<int, int>> notices;  // code, module id
};

// Installed before the core is built, so that the engine clock starts on it.
struct InstalledClock : plat::FakeClock {
    InstalledClock() : plat::FakeClock(5000) { Install(); }
};

// Records the message boxes shown while it lives; onShow runs inside the box, like the nested
// message loop of a real one.
struct BoxRecorder {
    BoxRecorder() {
        plat::SetMessageBoxHandler([this](const plat::MessageBoxCall& call) {
            calls.push_back(call);
            if (onShow) onShow();
            return plat::IDOK;
        });
    }
    ~BoxRecorder() { plat::SetMessageBoxHandler({}); }
    std::vector<plat::MessageBoxCall> calls;
    std::function<void()> onShow;
};

// The texts of a log's lines, without their date and time.
std::vector<std::string> LogTexts(const std::string& content, size_t prefix) {
    std::vector<std::string> texts;
    size_t at = 0;
    while (at < content.size()) {
        size_t end = content.find("\r\n", at);
        if (end == std::string::npos) end = content.size();
        std::string line = content.substr(at, end - at);
        texts.push_back(line.size() > prefix ? line.substr(prefix) : line);
        at = end + 2;
    }
    return texts;
}

class GameCoreTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        UseAsProgramDir();
    }
    // "yyyy/mm/dd     hh:mm:ss      text": the fake clock's day is 2016-12-26.
    std::vector<std::string> ErrorLog() {
        std::string content = ReadNative("Game20161226.log");
        if (content == "<missing>") return {};
        return LogTexts(content, 29);
    }

    // Loads an enabled test module and answers it.
    TestModule* Add(int id, bool protect = false) {
        auto* m = new TestModule(m_journal, id);
        EXPECT_EQ(m_core.LoadModule(m, true, protect), RESULT_OK);
        return m;
    }
    ErrorSink* AddSink() {
        auto* sink = new ErrorSink;
        EXPECT_EQ(m_core.LoadModule(sink, true, false), RESULT_OK);
        return sink;
    }
    // Advances the clock by ms and runs one frame.
    void Frame(uint32_t ms = 11) {
        m_clock.Advance(ms);
        m_core.Run();
    }

    InstalledClock m_clock;
    BoxRecorder m_boxes;
    Journal m_journal;
    GameCore m_core;
};

TEST(MessageRing, GrowsByDoublingAndKeepsOrderAcrossTheWrap) {
    MessageRing ring;
    EXPECT_EQ(ring.Capacity(), 16);
    int next = 0, expect = 0;
    for (int i = 0; i < 10; ++i) ring.Push({1, next++, 0, 0});
    ModuleMessage m;
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(ring.Pop(&m));
        EXPECT_EQ(m.code, expect++);
    }
    for (int i = 0; i < 13; ++i) ring.Push({1, next++, 0, 0});  // wraps, then grows
    EXPECT_EQ(ring.Count(), 15);
    EXPECT_EQ(ring.Capacity(), 16);
    ring.Push({1, next++, 0, 0});  // count 15 = capacity - 1: doubles first
    EXPECT_EQ(ring.Capacity(), 32);
    while (ring.Pop(&m)) EXPECT_EQ(m.code, expect++);
    EXPECT_EQ(expect, next);
    ring.Clear();
    EXPECT_TRUE(ring.IsEmpty());
    EXPECT_EQ(ring.Capacity(), 32);
}

TEST_F(GameCoreTest, ModuleRunsOnlyWhenMoreThanItsIntervalHasPassed) {
    TestModule* m = Add(1001);
    Frame(11);
    ASSERT_EQ(m->runs, 1);
    const uint32_t t = m->GetLastRunTime();
    EXPECT_EQ(t, m_core.Now());
    Frame(10);
    EXPECT_EQ(m->runs, 1);  // t + 10
    Frame(1);
    EXPECT_EQ(m->runs, 2);  // t + 11
    EXPECT_EQ(m->GetLastRunTime(), t + 11);

    m->SetInterval(100);
    Frame(100);
    EXPECT_EQ(m->runs, 2);
    Frame(1);
    EXPECT_EQ(m->runs, 3);

    // The difference is unsigned, so a run just before the wrap is followed on time after it.
    TestModule* w = Add(1002);
    w->Tick(0xFFFFFFF8u);
    EXPECT_EQ(w->runs, 1);
    EXPECT_EQ(w->Tick(2), 1);  // 10 ms later
    EXPECT_EQ(w->runs, 1);
    w->Tick(3);
    EXPECT_EQ(w->runs, 2);
    w->Disable();
    EXPECT_EQ(w->Tick(1000), 0);
    EXPECT_EQ(w->runs, 2);
}

TEST_F(GameCoreTest, DuplicateIdKeepsTheFirstModuleAndDestroysTheSecond) {
    TestModule* first = Add(1003);
    auto* second = new TestModule(m_journal, 1003);
    EXPECT_EQ(m_core.LoadModule(second, true, false), QUARZLITE_RETURN_MODULE_CRASH);
    EXPECT_EQ(m_core.GetModule(1003), first);
    EXPECT_EQ(m_core.ModuleCount(), 1);
    EXPECT_EQ(m_journal.Count("1003 destroyed"), 1);
    EXPECT_EQ(m_journal.Count("1003 init"), 1);  // the second was never initialised
    EXPECT_EQ(ErrorLog(),
              std::vector<std::string>{"GameCore::LoadModule---->QUARZLITE_RETURN_MODULE_CRASH"});

    ErrorSink* sink = AddSink();
    EXPECT_EQ(m_core.LoadModule(new TestModule(m_journal, 1003), true, false),
              QUARZLITE_RETURN_MODULE_CRASH);
    ASSERT_EQ(sink->notices.size(), 1u);
    EXPECT_EQ(sink->notices[0], std::make_pair(int(MSG_NOTE_DUPLICATE_MODULE), 1003));
    EXPECT_EQ(ErrorLog().size(), 1u);  // answered: no log line
}

TEST_F(GameCoreTest, FailedInitDestroysWithoutRelease) {
    auto* m = new TestModule(m_journal, 1004, "MusicModule");
    m->m_initResult = 0;
    EXPECT_EQ(m_core.LoadModule(m, true, true), QUARZLITE_RETURN_MODULE_INITIAL_FAILD);
    EXPECT_EQ(m_core.GetModule(1004), nullptr);
    EXPECT_EQ(m_journal.events, (std::vector<std::string>{"1004 init", "1004 destroyed"}));
    EXPECT_EQ(ErrorLog(), (std::vector<std::string>{
                              "GameCore::LoadModule---->QUARZLITE_RETURN_MODULE_INITIAL_FAILD",
                              "ErrorModuleMusicModule"}));

    ErrorSink* sink = AddSink();
    m = new TestModule(m_journal, 1004);
    m->m_initResult = 0;
    EXPECT_EQ(m_core.LoadModule(m, true, true), QUARZLITE_RETURN_MODULE_INITIAL_FAILD);
    EXPECT_EQ(ErrorLog().size(), 2u);
    ASSERT_EQ(sink->notices.size(), 1u);
    EXPECT_EQ(sink->notices[0], std::make_pair(int(MSG_NOTE_INIT_FAILED), 1004));

    // A module that asks to skip Init loads although its Init would fail.
    auto* skip = new TestModule(m_journal, 1004);
    skip->m_initResult = 0;
    skip->SkipInit();
    EXPECT_EQ(m_core.LoadModule(skip, false, false), RESULT_OK);
    EXPECT_EQ(m_journal.Count("1004 init"), 2);  // the two failed loads only
}

TEST_F(GameCoreTest, LoadSetsFlagsAndUnloadReleases) {
    auto* m = new TestModule(m_journal, 1005);
    m->SetProtected(true);
    EXPECT_EQ(m_core.LoadModule(m, false, false), RESULT_OK);
    EXPECT_EQ(m->GetFlags(), 0u);  // protect = false clears the bit, enable = false sets nothing
    EXPECT_EQ(m->GetRefCount(), 1);
    EXPECT_EQ(m->GetCore(), &m_core);
    EXPECT_EQ(m_core.UnloadModule(1006), ERR_MODULE_NOT_FOUND);
    EXPECT_EQ(m_core.UnloadModule(1005), RESULT_OK);
    EXPECT_EQ(m_journal.events,
              (std::vector<std::string>{"1005 init", "1005 release", "1005 destroyed"}));
    EXPECT_EQ(m_core.UnloadModule(1005), ERR_MODULE_NOT_FOUND);

    Add(1);
    Add(2);
    Add(3);
    m_core.UnloadAllModules();
    EXPECT_EQ(m_core.ModuleCount(), 0);
    EXPECT_EQ(m_journal.Count("1 destroyed") + m_journal.Count("2 destroyed") +
                  m_journal.Count("3 destroyed"),
              3);
}

TEST_F(GameCoreTest, SendAnswersTrueOnlyForResultOk) {
    TestModule* m = Add(1005);
    EXPECT_TRUE(m_core.SendMessage(1005, MSG_INPUT_ENABLE, 7, 8));
    m->answer = 1;  // the input module answers 1 to everything
    EXPECT_FALSE(m_core.SendMessage(1005, MSG_INPUT_ENABLE, 0));
    EXPECT_EQ(m->handled.size(), 2u);
    EXPECT_EQ(m->handled[0].param, 7);
    EXPECT_EQ(m->handled[0].extra, 8);
    EXPECT_FALSE(m_core.SendMessage(1009, 1, 0));
    EXPECT_TRUE(m_core.SendMessage(MOD_CORE, 12345, 0));  // unknown core operation: ignored
    // Parameters are pointer-sized.
    int value = 0;
    m_core.SendMessage(1005, 1, reinterpret_cast<intptr_t>(&value), -1);
    EXPECT_EQ(reinterpret_cast<int*>(m->handled.back().param), &value);
    EXPECT_EQ(m->handled.back().extra, -1);
}

TEST_F(GameCoreTest, PostsReachLaterModulesThisFrameAndEarlierOnesNextFrame) {
    TestModule* early = Add(1002);
    TestModule* late = Add(1005);
    int frame = 0;
    early->onRun = [&](TestModule& self) { self.PostMessage(1005, 100 + frame, 0); };
    late->onRun = [&](TestModule& self) { self.PostMessage(1002, 200 + frame, 0); };

    frame = 1;
    Frame();
    ASSERT_EQ(late->handled.size(), 1u);  // collected just before its own run
    EXPECT_EQ(late->handled[0].code, 101);
    EXPECT_EQ(early->handled.size(), 0u);
    EXPECT_EQ(m_core.PostedCount(), 1u);  // the post to the earlier module waits in the list

    frame = 2;
    Frame();
    ASSERT_EQ(early->handled.size(), 1u);
    EXPECT_EQ(early->handled[0].code, 201);
    ASSERT_EQ(late->handled.size(), 2u);
    EXPECT_EQ(late->handled[1].code, 102);

    // A target whose interval has not passed keeps its messages, in order, until it runs.
    early->onRun = nullptr;
    late->onRun = nullptr;
    late->handled.clear();
    late->SetInterval(1000);
    m_core.PostMessage(1005, 1, 0);
    m_core.PostMessage(1005, 2, 0);
    Frame();
    m_core.PostMessage(1005, 3, 0);
    Frame();
    EXPECT_TRUE(late->handled.empty());
    EXPECT_EQ(late->QueuedMessageCount(), 3);
    Frame(1000);
    ASSERT_EQ(late->handled.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(late->handled[size_t(i)].code, i + 1);

    // A post to an id nobody has waits until a module with it is loaded.
    m_core.PostMessage(1007, 9, 0);
    Frame();
    EXPECT_EQ(m_core.PostedCount(), 1u);
    TestModule* newcomer = Add(1007);
    Frame();
    Frame();
    ASSERT_EQ(newcomer->handled.size(), 1u);
    EXPECT_EQ(newcomer->handled[0].code, 9);
}

TEST_F(GameCoreTest, MessagesToAnIdNobodyLoadsAreDroppedOnceTheirWaitIsOver) {
    auto* objects = new ObjectModule;
    ASSERT_EQ(m_core.LoadModule(objects, true, false), RESULT_OK);
    TestModule* slow = Add(1005);
    slow->SetInterval(100000);    // collects every frame, handles only much later
    objects->NextGroup(nullptr);  // each a notice to the error sink, which is not loaded
    objects->EndGroup();
    m_core.PostMessage(1005, 7, 0);
    Frame();
    EXPECT_EQ(m_core.PostedCount(), 2u);  // the notices wait for a while
    for (uint32_t i = 0; i < GameCore::kUnclaimedFrames; ++i) Frame();
    EXPECT_EQ(m_core.PostedCount(), 0u);
    EXPECT_EQ(slow->QueuedMessageCount(), 1);  // what a loaded module collected stays its own
}

TEST_F(GameCoreTest, CoreOperationsRunAtTheEndOfTheFrame) {
    TestModule* a = Add(1001);
    TestModule* b = Add(1002);
    static const int kIdA = 1001;
    // Posted by the first module: the second still runs this frame, the first is off next frame.
    a->onRun = [&](TestModule& self) {
        self.PostMessage(MOD_CORE, MSG_CORE_DISABLE_MODULE, reinterpret_cast<intptr_t>(&kIdA));
        EXPECT_EQ(self.GetFlags() & MODF_ENABLED, uint32_t(MODF_ENABLED));
    };
    Frame();
    EXPECT_EQ(a->runs, 1);
    EXPECT_EQ(b->runs, 1);
    EXPECT_EQ(a->GetFlags() & MODF_ENABLED, 0u);
    EXPECT_EQ(m_core.PostedCount(), 0u);
    a->onRun = nullptr;
    Frame();
    EXPECT_EQ(a->runs, 1);

    // Loading through the core leaves the module disabled and protected until it is enabled.
    auto* c = new TestModule(m_journal, 1003);
    m_core.PostMessage(MOD_CORE, MSG_CORE_LOAD_MODULE, reinterpret_cast<intptr_t>(c));
    Frame();
    ASSERT_EQ(m_core.GetModule(1003), c);
    EXPECT_EQ(c->GetFlags(), uint32_t(MODF_PROTECTED));
    Frame();
    EXPECT_EQ(c->runs, 0);
    static const int kIdC = 1003;
    EXPECT_TRUE(
        m_core.SendMessage(MOD_CORE, MSG_CORE_ENABLE_MODULE, reinterpret_cast<intptr_t>(&kIdC)));
    Frame();
    EXPECT_EQ(c->runs, 1);

    m_core.PostMessage(MOD_CORE, MSG_CORE_UNLOAD_MODULE, reinterpret_cast<intptr_t>(&kIdC));
    Frame();
    EXPECT_EQ(m_core.GetModule(1003), nullptr);
    EXPECT_EQ(m_journal.Count("1003 release"), 1);
}

TEST_F(GameCoreTest, ThrowingProtectedModuleIsDisabledOnceAndTheFrameGoesOn) {
    TestModule* bad = Add(1003, /*protect=*/true);
    TestModule* next = Add(1005);
    bad->throwOnRun = true;
    bad->queueLimit = 3;
    m_core.Start(42);
    Frame();
    EXPECT_EQ(bad->runs, 1);
    EXPECT_EQ(next->runs, 1);
    EXPECT_EQ(bad->GetFlags() & MODF_ENABLED, 0u);
    EXPECT_EQ(m_core.GetModule(1003), bad);  // stays loaded
    ASSERT_EQ(m_boxes.calls.size(), 1u);
    EXPECT_EQ(m_boxes.calls[0].text, "模块:<TestModule>因故障关闭!");
    EXPECT_EQ(m_boxes.calls[0].owner, 42);
    EXPECT_EQ(m_boxes.calls[0].type, plat::MB_OK);
    EXPECT_FALSE(m_boxes.calls[0].caption.empty());
    EXPECT_EQ(ErrorLog(), std::vector<std::string>{"模块:<TestModule>因故障关闭!"});
    Frame();
    EXPECT_EQ(m_boxes.calls.size(), 1u);  // disabled: reported once
    EXPECT_EQ(ErrorLog().size(), 1u);

    // Messages still reach its ring, until they pass the limit and the ring is emptied.
    ErrorSink* sink = AddSink();
    for (int i = 0; i < 5; ++i) {
        m_core.PostMessage(1003, i, 0);
        Frame();
    }
    EXPECT_EQ(bad->runs, 1);
    ASSERT_EQ(sink->notices.size(), 1u);
    EXPECT_EQ(sink->notices[0], std::make_pair(int(MSG_NOTE_QUEUE_OVERFLOW), 1003));
    EXPECT_EQ(bad->released.size(), 4u);  // 0..3 were dropped, 4 was queued after the drop
    EXPECT_EQ(bad->QueuedMessageCount(), 1);

    // Re-enabled, it faults again and is reported to the sink this time.
    bad->Enable();
    Frame();
    EXPECT_EQ(bad->runs, 2);
    ASSERT_EQ(sink->notices.size(), 2u);
    EXPECT_EQ(sink->notices[1], std::make_pair(int(MSG_NOTE_ERROR), 1003));
}

TEST_F(GameCoreTest, FaultBoxDoesNotLetAFrameRunInsideIt) {
    TestModule* bad = Add(1003, /*protect=*/true);
    TestModule* next = Add(1005);
    bad->throwOnRun = true;
    int nestedRuns = -1;
    m_boxes.onShow = [&] {
        // The box's message loop delivers the frame timer: that frame must not run.
        m_clock.Advance(50);
        m_core.Run();
        nestedRuns = next->runs;
    };
    Frame();
    EXPECT_EQ(nestedRuns, 0);
    EXPECT_EQ(next->runs, 1);
    Frame();
    EXPECT_EQ(next->runs, 2);  // frames after the box run as usual
    EXPECT_EQ(m_boxes.calls.size(), 1u);
}

TEST_F(GameCoreTest, UnguardedModuleFaultLeavesTheCoreUsable) {
    TestModule* bad = Add(1002);
    bad->throwOnRun = true;
    m_clock.Advance(11);
    EXPECT_THROW(m_core.Run(), std::runtime_error);
    bad->throwOnRun = false;
    Frame();
    EXPECT_EQ(bad->runs, 2);  // the next frame runs: the frame mark and the lock were released
}

TEST_F(GameCoreTest, OverflowFreesTheHeapRecordsOfDroppedMessages) {
    TestModule* m = Add(1002);
    m->queueLimit = 2;
    m->SetInterval(100000);
    for (int i = 0; i < 4; ++i)
        m_core.PostMessage(1002, TestModule::kHeapCode, reinterpret_cast<intptr_t>(new int(i)));
    Frame();  // collects 4: the limit is checked before the collect
    EXPECT_TRUE(m->released.empty());
    Frame();  // 4 > 2: dropped and freed
    ASSERT_EQ(m->released.size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(m->released[size_t(i)].code, TestModule::kHeapCode);
    EXPECT_EQ(m->QueuedMessageCount(), 0);
    EXPECT_TRUE(m->handled.empty());
    // Leak detection under the sanitizer build would catch a record left behind.
}

TEST(GameCoreLifetime, UndeliveredMessagesAreReleasedWithTheCore) {
    InstalledClock clock;
    Journal journal;
    {
        GameCore core;
        auto* m = new TestModule(journal, 1001);
        core.LoadModule(m, true, false);
        m->SetInterval(100000);
        core.PostMessage(1001, TestModule::kHeapCode, reinterpret_cast<intptr_t>(new int(1)));
        clock.Advance(1);
        core.Run();  // now in the module's ring
        core.PostMessage(1001, TestModule::kHeapCode, reinterpret_cast<intptr_t>(new int(2)));
        core.PostMessage(1999, 1, 0);  // nobody's: nothing to free
        EXPECT_EQ(journal.Count("1001 released"), 0);
    }
    EXPECT_EQ(journal.Count("1001 released"), 2);
    EXPECT_EQ(journal.Count("1001 release"), 1);
    EXPECT_EQ(journal.Count("1001 destroyed"), 1);
}

TEST_F(GameCoreTest, ModuleMayUnloadItselfDuringTheFrame) {
    TestModule* a = Add(1001);
    TestModule* b = Add(1002);
    static const int kIdA = 1001;
    a->onRun = [&](TestModule& self) {
        EXPECT_TRUE(
            self.SendMessage(MOD_CORE, MSG_CORE_UNLOAD_MODULE, reinterpret_cast<intptr_t>(&kIdA)));
        EXPECT_EQ(m_journal.Count("1001 destroyed"), 0);  // not under its own run
        self.runs += 100;                                 // still alive here
    };
    Frame();
    EXPECT_EQ(m_journal.Count("1001 release"), 1);
    EXPECT_EQ(m_journal.Count("1001 destroyed"), 1);
    EXPECT_EQ(m_core.GetModule(1001), nullptr);
    EXPECT_EQ(b->runs, 1);
    (void)a;
}

TEST_F(GameCoreTest, DefaultSettingsAndTheirTables) {
    EXPECT_EQ(m_core.GetIntSetting(CFG_FONT_SIZE_XLARGE), -1);  // before Start
    m_core.Start(77);
    EXPECT_EQ(m_core.GetWindow(), 77u);
    // "yyyy/mm/dd     hh:mm:ss     text"
    EXPECT_EQ(LogTexts(ReadNative("GameRun.log"), 28),
              (std::vector<std::string>{"GameCore Start", "QuarzliteVesion:1.000000",
                                        "QuarzliteLastBulid:<Jul 11 2016>,<12:58:52>"}));
    struct {
        int key, value;
    } ints[] = {{3, 22},        {4, 16},     {5, 14},  {6, 12},        {7, 40},
                {8, 0xFFFFFF},  {9, 0x8000}, {10, 0},  {11, 0xFF0080}, {16, 0},
                {17, 19840388}, {12, -1},    {18, -1}, {2, -1}};
    for (auto& c : ints) EXPECT_EQ(m_core.GetIntSetting(c.key), c.value) << c.key;
    EXPECT_STREQ(m_core.GetStringSetting(CFG_SCROLLBAR_VERT_BACK), "ScrollBar_VertBack");
    EXPECT_STREQ(m_core.GetStringSetting(27), "ScrollBar_HorzBack");
    EXPECT_STREQ(m_core.GetStringSetting(31), "ScrollBar_HorzRightBtn");
    EXPECT_EQ(m_core.GetStringSetting(32), nullptr);
    EXPECT_EQ(m_core.GetStringSetting(21), nullptr);

    m_core.SetIntSetting(50007, 28);
    m_core.SetIntSetting(3, 30);
    EXPECT_EQ(m_core.GetIntSetting(50007), 28);
    EXPECT_EQ(m_core.GetIntSetting(3), 30);
    std::string name = "Other";
    m_core.SetStringSetting(27, name.c_str());
    name[0] = 'X';  // the core keeps its own copy
    EXPECT_STREQ(m_core.GetStringSetting(27), "Other");
}

TEST(PerfClock, CounterWithTickFallback) {
    plat::FakeClock clock(1000);
    clock.Install();
    clock.Advance(5);  // the counter stands at 5000 us when the engine clock starts
    PerfClock engine;
    // The remembered value starts as the raw counter (5000), so the first reading is the tick's.
    clock.Advance(7);
    EXPECT_EQ(engine.GetTime(), 7);
    clock.Advance(3);
    EXPECT_EQ(engine.GetTime(), 10);  // from the counter from now on
}

TEST(PerfClock, TickFallbackAcrossTheWrap) {
    plat::FakeClock clock(0xFFFFFFF0u);
    clock.Install();
    clock.Advance(5);
    PerfClock engine;  // tick at start 0xFFFFFFF5
    clock.Advance(0x20);
    // The first reading falls back to the tick, which wrapped: (0x15 - 0xFFFFFFF5) - 1.
    EXPECT_EQ(engine.GetTime(), 0x1F);
}

TEST_F(GameCoreTest, LockIsReentrantAndFramesTakeIt) {
    m_core.Lock();
    m_core.Lock();
    TestModule* m = Add(1001);
    Frame();  // same thread: the frame enters the lock again
    EXPECT_EQ(m->runs, 1);
    m_core.Unlock();
    m_core.Unlock();
}

}  // namespace

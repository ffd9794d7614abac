// The object module: ids and draw order, view and hit tests, dirty rectangles, the render list,
// event delivery, removal during a call, and the action scheduler with its groups.
#include <gtest/gtest.h>

#include "engine/canvas_entity.h"
#include "engine/object_module.h"
#include "engine/picture_entity.h"
#include "tests/engine/object_fixture.h"

namespace {

// Stands in for the paint module: keeps what each render list held, then frees it.
class PaintRecorder : public EngineModule {
public:
    int GetID() const override { return MOD_PAINT; }
    const char* GetName() const override { return "PaintModule"; }
    int OnMessage(int32_t code, intptr_t param, intptr_t) override {
        if (code != MSG_PAINT_RENDER) return 0;
        auto* list = reinterpret_cast<RenderList*>(param);
        Frame f;
        f.rects.assign(list->rects, list->rects + list->rectCount);
        for (DrawItem* i = list->firstItem; i; i = i->next) f.items.push_back(i->state);
        frames.push_back(f);
        FreeRenderList(list);
        return 0;
    }
    struct Frame {
        std::vector<plat::RECT> rects;
        std::vector<EntityState> items;
    };
    std::vector<Frame> frames;
};

TEST_F(ObjectTest, IdsDepthAndDrawOrder) {
    RecordingEntity* a = Add(100, 100);
    RecordingEntity* b = Add(100, 100);
    EXPECT_EQ(a->GetId(), 1);
    EXPECT_EQ(a->GetZ(), -9999.0);
    EXPECT_EQ(b->GetId(), 2);
    EXPECT_EQ(b->GetZ(), -9998.0);
    EXPECT_EQ(m_objects->GetDrawIndex(1), -1);
    EXPECT_EQ(m_objects->GetDrawIndex(2), 0);
    EXPECT_EQ(m_objects->AddObject(a, nullptr), 0);  // added once only
    EXPECT_EQ(m_objects->GetEntityCount(), 2);
    EXPECT_EQ(a->GetId(), 1);

    // Equal level and z: drawn in id order, and the hit test keeps the first one met.
    b->SetZ(-9999.0);
    b->Invalidate();
    a->Enable(true);
    b->Enable(true);
    EXPECT_EQ(m_objects->GetDrawIndex(1), -1);
    EXPECT_EQ(m_objects->HitTest(100, 100), a);
    b->SetZ(0);
    b->Invalidate();
    EXPECT_EQ(m_objects->HitTest(100, 100), b);
    a->SetLevel(5);  // a higher level wins over any z
    a->Invalidate();
    EXPECT_EQ(m_objects->HitTest(100, 100), a);
    EXPECT_EQ(m_objects->GetDrawIndex(1), 0);
    EXPECT_EQ(m_objects->CheckDrawOrder(), 1);
    // A z changed without Invalidate leaves the list out of order until the object is updated.
    b->SetLevel(9);
    EXPECT_EQ(m_objects->CheckDrawOrder(), 0);
    b->Invalidate();
    EXPECT_EQ(m_objects->CheckDrawOrder(), 1);

    // Transparent and disabled objects are passed through; level 0 needs z above the floor.
    a->AddFlags(OBJF_HIT_TRANSPARENT);
    b->Enable(false);
    EXPECT_EQ(m_objects->HitTest(100, 100), nullptr);
}

TEST_F(ObjectTest, ObjectsOutsideTheViewAreNeitherDrawnNorHit) {
    RecordingEntity* far = Add(1000, 1000);
    far->Enable(true);
    EXPECT_EQ(m_objects->GetDrawIndex(far->GetId()), -1);
    EXPECT_EQ(m_objects->HitTest(600, 700), nullptr);
    m_objects->SetViewCenter(800, 800);  // view (400, 500) .. (1200, 1100)
    EXPECT_EQ(m_objects->HitTest(600, 500), far);
    EXPECT_EQ(m_objects->CheckDrawOrder(), 1);
}

TEST_F(ObjectTest, FindFocusAndLookups) {
    RecordingEntity* panel = Add(100, 100);
    RecordingEntity* button = Add(100, 100);
    panel->AddChild(button, 0);
    panel->SetName("panel");
    button->SetName("btn");
    panel->SetFocusable(true);
    EXPECT_EQ(m_objects->FindObject("btn"), button);
    EXPECT_EQ(m_objects->FindObject("BTN"), nullptr);
    EXPECT_EQ(m_objects->GetFocusTarget(button->GetId()), panel->GetId());
    EXPECT_EQ(m_objects->GetFocusTarget(999), 0);
    EXPECT_EQ(m_objects->GetObjectById(999), nullptr);
}

TEST_F(ObjectTest, DirtyRectanglesMerge) {
    struct Step {
        plat::RECT add;
        std::vector<plat::RECT> after;
    };
    const std::vector<Step> steps = {
        {{-50, -50, 10, 10}, {{0, 0, 10, 10}}},                        // clipped to the view
        {{2, 2, 5, 5}, {{0, 0, 10, 10}}},                              // inside: nothing
        {{700, 0, 710, 10}, {{0, 0, 710, 10}}},                        // same row: union
        {{0, 100, 50, 150}, {{0, 0, 710, 10}, {0, 100, 50, 150}}},     // apart: appended
        {{0, 100, 50, 200}, {{0, 0, 710, 10}, {0, 100, 50, 200}}},     // covers a stored one
        {{900, 900, 950, 950}, {{0, 0, 710, 10}, {0, 100, 50, 200}}},  // outside the view
        {{0, 400, 50, 450}, {{0, 0, 710, 10}, {0, 100, 50, 450}}},     // same columns: union
    };
    Frame();  // draw what the fixture made dirty
    ASSERT_TRUE(m_objects->GetDirtyRects().empty());
    for (const Step& s : steps) {
        m_objects->AddDirtyRect(s.add);
        EXPECT_EQ(m_objects->GetDirtyRects(), s.after) << s.add.left << "," << s.add.top;
    }
}

TEST_F(ObjectTest, RenderListCarriesTheTouchedPicturesOnly) {
    auto* paint = new PaintRecorder;
    m_core.LoadModule(paint, true, false);
    RecordingEntity* a = Add(100, 100);
    RecordingEntity* b = Add(500, 400);
    RecordingEntity* noPicture = Add(100, 100);
    noPicture->withPicture = false;
    Frame();
    ASSERT_EQ(paint->frames.size(), 1u);
    EXPECT_EQ(paint->frames[0].items.size(), 2u);

    a->MoveBy(10, 0);
    a->Invalidate();
    Frame();
    ASSERT_EQ(paint->frames.size(), 2u);
    const auto& f = paint->frames[1];
    EXPECT_EQ(f.rects, (std::vector<plat::RECT>{{90, 90, 120, 110}}));  // old and new box, one row
    ASSERT_EQ(f.items.size(), 1u);
    EXPECT_EQ(f.items[0].x, 110);
    Frame();
    EXPECT_EQ(paint->frames.size(), 2u);  // nothing dirty: nothing sent
    (void)b;

    // Full redraw: the whole view, every drawn picture.
    m_objects->SetFullRedraw(true);
    m_objects->AddDirtyRect({0, 0, 1, 1});
    Frame();
    ASSERT_EQ(paint->frames.size(), 3u);
    EXPECT_EQ(paint->frames[2].rects, (std::vector<plat::RECT>{{0, 0, 800, 600}}));
    EXPECT_EQ(paint->frames[2].items.size(), 2u);
}

TEST_F(ObjectTest, RenderListWithoutPaintModuleIsFreed) {
    Add(100, 100);
    Frame();  // leak detection in the sanitizer build catches a list left behind
    EXPECT_TRUE(m_objects->GetDirtyRects().empty());
}

class MinimisedObjects : public ObjectModule {
public:
    bool minimised = true;

protected:
    bool IsMainWindowMinimised() override { return minimised; }
};

TEST(ObjectModuleMinimised, DirtyListCollapsesPastItsBound) {
    ObjectTestClock clock;
    GameCore core;
    auto* objects = new MinimisedObjects;
    core.LoadModule(objects, true, false);
    objects->SetViewSize(800, 600);  // centre 0: (-400, -300) .. (400, 300)
    for (int i = 0; i < 1000; ++i)
        objects->AddDirtyRect({-400 + (i % 40) * 20, -300 + (i / 40) * 12, -390 + (i % 40) * 20,
                               -295 + (i / 40) * 12});
    objects->Redraw();  // minimised: kept
    EXPECT_LE(objects->GetDirtyRects().size(), ObjectModule::kMaxDirtyRects);
    EXPECT_FALSE(objects->GetDirtyRects().empty());
    for (int i = 0; i < 2000; ++i)
        objects->AddDirtyRect({-400 + i % 700, -300, -399 + i % 700, -299 + i % 5});
    EXPECT_LE(objects->GetDirtyRects().size(), ObjectModule::kMaxDirtyRects);
    objects->minimised = false;
    objects->Redraw();
    EXPECT_TRUE(objects->GetDirtyRects().empty());
}

TEST_F(ObjectTest, PostedEventsArriveNextFrameAndDropForRemovedTargets) {
    RecordingEntity* a = Add(100, 100);
    RecordingEntity* b = Add(100, 100);
    EventRecord toB{b->GetId(), 4242, 1, 2};
    EXPECT_EQ(a->PostEvent(&toB), 1);
    EXPECT_TRUE(b->events.empty());
    Frame();
    ASSERT_EQ(b->events.size(), 1u);
    EXPECT_EQ(b->events[0].param2, 2);

    a->PostEvent(&toB);
    m_objects->RemoveObject(b->GetId());
    Frame();  // dropped: the target is gone (the sanitizer build would see a stale call)
    EventRecord none{0, 4242, 0, 0};
    EXPECT_EQ(a->PostEvent(&none), 0);
}

TEST_F(ObjectTest, HeapEventOfTheFreeMessageIsReleasedAfterDelivery) {
    RecordingEntity* a = Add(100, 100);
    static int released = 0;
    released = 0;
    EventReleaseRoutine routine = [](intptr_t, EventRecord* r, intptr_t) {
        ++released;
        delete r;
    };
    m_core.PostMessage(MOD_OBJECT, MSG_SEND_EVENT_FREE,
                       reinterpret_cast<intptr_t>(new EventRecord{a->GetId(), 77, 0, 0}),
                       reinterpret_cast<intptr_t>(routine));
    m_core.PostMessage(MOD_OBJECT, MSG_SEND_EVENT_FREE,
                       reinterpret_cast<intptr_t>(new EventRecord{a->GetId(), 78, 0, 0}), 0);
    Frame();
    ASSERT_EQ(a->events.size(), 2u);
    EXPECT_EQ(released, 1);
}

TEST_F(ObjectTest, ObjectRemovedInsideItsOwnHandlerGoesAfterTheHandler) {
    RecordingEntity* a = Add(100, 100);
    const int id = a->GetId();
    bool stillThere = false;
    a->onEvent = [&](const EventRecord&) {
        m_objects->RemoveObject(id);
        EXPECT_EQ(m_objects->GetObjectById(id), nullptr);  // out of the module at once
        a->SetAlpha(0.5);                                  // the object itself is still alive here
        stillThere = a->GetAlpha() == 0.5;
    };
    EventRecord r{id, 1234, 0, 0};
    m_objects->SendEvent(&r);
    EXPECT_TRUE(stillThere);
    EXPECT_EQ(m_objects->GetEntityCount(), 0);
}

// Step functions of the scheduler tests: each records (target id, elapsed) and finishes when
// its parameter block's first int says so.
struct StepLog {
    std::vector<std::pair<int, uint32_t>> steps;
};
StepLog* g_log = nullptr;

int RecordStep(EntityBase*, void* parameters, GameCore*, uint32_t elapsed) {
    int* p = static_cast<int*>(parameters);
    g_log->steps.push_back({p[1], elapsed});
    return p[0];
}

class SchedulerTest : public ObjectTest {
protected:
    SchedulerTest() { g_log = &m_log; }
    ~SchedulerTest() override { g_log = nullptr; }

    // An action with tag `tag`, finishing at its first step when finishNow is set.
    ActionNode* Make(int tag, uint32_t period = 30, bool finishNow = false,
                     EntityBase* target = nullptr, int doneTarget = 0) {
        ActionNode* a = m_objects->NewAction();
        a->period = period;
        a->step = RecordStep;
        a->target = target;
        int* p = reinterpret_cast<int*>(a->parameters);
        p[0] = finishNow;
        p[1] = tag;
        if (doneTarget) a->completion = EventRecord{doneTarget, 555, tag, 0};
        return a;
    }
    void Post(int32_t code, void* param) {
        m_core.PostMessage(MOD_OBJECT, code, reinterpret_cast<intptr_t>(param));
    }
    static void Finish(ActionNode* a) { reinterpret_cast<int*>(a->parameters)[0] = 1; }
    std::vector<int> Tags() const {
        std::vector<int> t;
        for (auto& s : m_log.steps) t.push_back(s.first);
        return t;
    }

    StepLog m_log;
};

TEST_F(SchedulerTest, ActionStepsAtOnceThenEveryPeriod) {
    ActionNode* a = Make(1, 30);
    const ActionHandle first = a->handle;
    EXPECT_EQ(first.counter, 1u);
    Post(MSG_ADD_ACTION, a);
    Frame();
    ASSERT_EQ(m_log.steps.size(), 1u);
    EXPECT_EQ(m_log.steps[0].second, 0u);  // elapsed 0 at the first step
    Frame(20);
    EXPECT_EQ(m_log.steps.size(), 1u);
    Frame(11);  // 31 ms after the first step
    ASSERT_EQ(m_log.steps.size(), 2u);
    EXPECT_EQ(m_log.steps[1].second, 31u);
    EXPECT_EQ(m_objects->GetActionCount(), 1);

    // Stopped by its full handle: it ends on the next loop without stepping.
    m_core.PostMessage(MOD_OBJECT, MSG_STOP_ACTION, ActionHandleParam(first));
    Frame(100);
    EXPECT_EQ(m_log.steps.size(), 2u);
    EXPECT_EQ(m_objects->GetActionCount(), 0);
}

TEST_F(SchedulerTest, CompletionGoesToHandlerAndDoneOrOnlyDoneWhenStopped) {
    RecordingEntity* e = Add(100, 100);
    Post(MSG_ADD_ACTION, Make(1, 30, true, e, e->GetId()));
    ActionNode* stopped = Make(2, 30, false, e, e->GetId());
    stopped->stopped = 1;
    Post(MSG_ADD_ACTION, stopped);
    Frame();
    ASSERT_EQ(e->events.size(), 1u);  // the one that finished
    EXPECT_EQ(e->events[0].param1, 1);
    ASSERT_EQ(e->done.size(), 2u);
    EXPECT_EQ(e->done[0].param1, 1);
    EXPECT_EQ(e->done[1].param1, 2);
    EXPECT_EQ(Tags(), std::vector<int>{1});

    // Removing the target stops its actions; their completion finds no object.
    ActionNode* running = Make(3, 30, false, e, e->GetId());
    Post(MSG_ADD_ACTION, running);
    Frame();
    m_objects->RemoveObject(e->GetId());
    EXPECT_EQ(m_objects->GetActionCount(), 0);
    Frame(100);
    EXPECT_EQ(Tags(), (std::vector<int>{1, 3}));
}

TEST_F(SchedulerTest, NextGroupWaitsForEveryActionOfThePreviousGroup) {
    ActionNode* a1 = Make(1);
    ActionNode* a2 = Make(2);
    Post(MSG_BEGIN_GROUP, m_objects->NewGroup());
    Post(MSG_ADD_ACTION, a1);
    Post(MSG_ADD_ACTION, a2);
    Post(MSG_NEXT_GROUP, m_objects->NewGroup());
    Post(MSG_ADD_ACTION, Make(3, 30, true));
    m_core.PostMessage(MOD_OBJECT, MSG_END_GROUP, 0);
    Frame();
    EXPECT_EQ(Tags(), (std::vector<int>{1, 2}));
    Finish(a1);
    Frame(31);
    EXPECT_EQ(Tags(), (std::vector<int>{1, 2, 1, 2}));
    a2->stopped = 1;  // stopping counts as finishing
    Frame(31);
    Frame(31);
    EXPECT_EQ(Tags(), (std::vector<int>{1, 2, 1, 2, 3}));
    EXPECT_EQ(m_objects->GetActionCount(), 0);
}

TEST_F(SchedulerTest, ActionAddedAfterThePreviousGroupFinishedStartsAtOnce) {
    Post(MSG_BEGIN_GROUP, m_objects->NewGroup());
    Post(MSG_ADD_ACTION, Make(1, 30, true));
    Post(MSG_NEXT_GROUP, m_objects->NewGroup());
    Frame();  // the first group finishes while the second is still open
    EXPECT_EQ(Tags(), std::vector<int>{1});
    Post(MSG_ADD_ACTION, Make(2, 30, true));  // nothing left to wait for
    m_core.PostMessage(MOD_OBJECT, MSG_END_GROUP, 0);
    Frame();
    EXPECT_EQ(Tags(), (std::vector<int>{1, 2}));
    EXPECT_EQ(m_objects->GetActionCount(), 0);
}

TEST_F(SchedulerTest, EmptyGroupIsDroppedAndGroupErrorsAreIgnored) {
    // A group inside a group: ending the inner one empty leaves the outer count as it was.
    ActionGroup* outer = m_objects->NewGroup();
    m_objects->BeginGroup(outer);
    m_objects->AddAction(Make(1));
    EXPECT_EQ(outer->pending, 1);
    m_objects->BeginGroup(m_objects->NewGroup());
    EXPECT_EQ(outer->pending, 2);
    m_objects->EndGroup();
    EXPECT_EQ(outer->pending, 1);
    m_objects->EndGroup();

    m_objects->EndGroup();  // none open: notice posted to nobody
    m_objects->NextGroup(m_objects->NewGroup());
    EXPECT_EQ(m_core.PostedCount(), 2u);
    Frame();
    EXPECT_EQ(Tags(), std::vector<int>{1});
}

TEST_F(SchedulerTest, StopGroupStopsItsChildrenAndSuccessors) {
    ActionGroup* head = m_objects->NewGroup();
    m_objects->BeginGroup(head);
    m_objects->AddAction(Make(1));
    m_objects->BeginGroup(m_objects->NewGroup());
    m_objects->AddAction(Make(2));
    m_objects->EndGroup();
    m_objects->NextGroup(m_objects->NewGroup());
    m_objects->AddAction(Make(3));
    m_objects->EndGroup();
    m_objects->AddAction(Make(4));  // outside any group
    EXPECT_EQ(m_objects->GetActionCount(), 4);
    m_objects->StopGroup(head);
    EXPECT_EQ(m_objects->GetActionCount(), 1);
    Frame();
    EXPECT_EQ(Tags(), std::vector<int>{4});
}

TEST_F(SchedulerTest, ObjectRemovedByItsOwnActionGoesAfterTheStep) {
    RecordingEntity* e = Add(100, 100);
    static ObjectModule* s_objects;
    s_objects = m_objects;
    ActionNode* a = m_objects->NewAction();
    a->period = 30;
    a->target = e;
    a->step = [](EntityBase* target, void*, GameCore*, uint32_t) {
        s_objects->RemoveObject(target->GetId());
        target->SetAlpha(0.25);  // still alive inside the step
        return 0;
    };
    Post(MSG_ADD_ACTION, a);
    Frame();
    EXPECT_EQ(m_objects->GetEntityCount(), 0);
    EXPECT_EQ(m_objects->GetActionCount(), 0);  // stopped by the removal
    Frame(100);
}

TEST_F(ObjectTest, OverflowReturnsPooledAndHeapRecords) {
    // Messages dropped undelivered give their blocks back (checked by the sanitizer build).
    m_objects->ReleaseMessage(ModuleMessage{MOD_OBJECT, MSG_SEND_EVENT_FREE,
                                            reinterpret_cast<intptr_t>(new EventRecord), 0});
    m_objects->ReleaseMessage(ModuleMessage{MOD_OBJECT, MSG_ADD_ACTION,
                                            reinterpret_cast<intptr_t>(m_objects->NewAction()), 0});
    EventRecord r{1, 2, 0, 0};
    m_objects->PostEvent(&r);
    EXPECT_EQ(m_core.PostedCount(), 1u);
}

}  // namespace

namespace {

// Stands in for the stock maker: entities sized as asked, with no picture or pixels behind them.
class MakerDouble : public EntityMaker {
public:
    PictureEntity* MakePicture(const PictureView* view) override {
        auto* e = new PictureEntity;
        e->SetSize(view ? view->width : 0, view ? view->height : 0);
        return e;
    }
    CanvasEntity* MakeCanvas(int width, int height, uint32_t, FontRenderer* renderer) override {
        renderers.push_back(renderer);
        auto* e = new CanvasEntity;
        e->SetSize(width, height);
        return e;
    }
    std::vector<FontRenderer*> renderers;
};

TEST_F(ObjectTest, CreateCallsAddWhatTheMakerMakes) {
    CanvasEntity* stock = m_objects->CreateCanvas(10, 10, 0xFF00FF, nullptr);
    ASSERT_NE(stock, nullptr) << "the engine's own entities by default";
    EXPECT_EQ(stock->GetCanvasWidth(), 10);
    m_objects->SetEntityMaker(nullptr);
    EXPECT_EQ(m_objects->CreateCanvas(10, 10, 0xFF00FF, nullptr), nullptr);
    auto maker = std::make_unique<MakerDouble>();
    MakerDouble* made = maker.get();
    m_objects->SetEntityMaker(std::move(maker));
    PictureView view;
    view.width = 71;
    view.height = 96;
    EntityBase* picture = m_objects->CreatePicture(&view, nullptr);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetId(), 2);
    EXPECT_EQ(picture->GetWidth(), 71);
    EntityBase* canvas = m_objects->CreateCanvas(30, 20, 0xFF00FF, picture);
    EXPECT_EQ(canvas->GetId(), 3);
    EXPECT_EQ(canvas->GetHeight(), 20);
    EXPECT_EQ(canvas->IsVisible(), 0);
    m_objects->CreateCanvas(5, 5, 0, nullptr);
    // Every canvas shares the module's one renderer.
    ASSERT_EQ(made->renderers.size(), 2u);
    EXPECT_EQ(made->renderers[0], m_objects->GetFontRenderer());
    EXPECT_EQ(made->renderers[1], made->renderers[0]);
}

}  // namespace

namespace {

// Stands in for the input module: collects the records handed back to it.
class InputRecorder : public EngineModule {
public:
    int GetID() const override { return MOD_INPUT; }
    const char* GetName() const override { return "InputModule"; }
    int OnMessage(int32_t code, intptr_t param, intptr_t) override {
        if (code == MSG_INPUT_RELEASE_EVENT) returned.push_back(param);
        return 1;
    }
    std::vector<intptr_t> returned;
};

TEST_F(ObjectTest, InputEventsAreDeliveredThenHandedBackToTheInputModule) {
    auto* input = new InputRecorder;
    m_core.LoadModule(input, true, false);
    RecordingEntity* e = Add(100, 100);
    e->ListenEvent(EVT_CLICK);
    EXPECT_TRUE(e->IsEnabled());
    EventRecord click{e->GetId(), EVT_CLICK, 0, 1234};
    m_core.PostMessage(MOD_OBJECT, MSG_INPUT_EVENT, reinterpret_cast<intptr_t>(&click));
    // The object module delivers it and posts it back; the input module, later in load order,
    // takes it back in the same frame.
    Frame();
    ASSERT_EQ(e->events.size(), 1u);
    EXPECT_EQ(e->events[0].param2, 1234);
    ASSERT_EQ(input->returned.size(), 1u);
    EXPECT_EQ(input->returned[0], reinterpret_cast<intptr_t>(&click));
}

}  // namespace

namespace {

TEST_F(ObjectTest, MessagesNamingAnObjectAlreadyRemovedTouchNothing) {
    RecordingEntity* e = Add(100, 100);
    const intptr_t stale = reinterpret_cast<intptr_t>(e);
    m_objects->RemoveObject(e->GetId());
    // Both look the pointer up instead of calling into it (the sanitizer build would see a call).
    m_core.PostMessage(MOD_OBJECT, MSG_REMOVE_OBJECT, stale);
    m_core.PostMessage(MOD_OBJECT, MSG_UPDATE_OBJECT, stale);
    Frame();
    EXPECT_EQ(m_objects->GetEntityCount(), 0);
}

}  // namespace

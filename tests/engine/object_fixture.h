// A core with a loaded object module on the fake clock, a view of 800 x 600 at the origin, and
// helpers that add shown entities; shared by the entity and object module tests.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/engine_messages.h"
#include "engine/entity_base.h"
#include "engine/game_core.h"
#include "engine/object_module.h"
#include "engine/picture_handle.h"
#include "platform/clock.h"

// Installed before the core is built, so that the engine clock starts on it.
struct ObjectTestClock : plat::FakeClock {
    ObjectTestClock() : plat::FakeClock(1000) { Install(); }
};

// An entity that shows a picture and records what reaches it.
class RecordingEntity : public EntityBase {
public:
    int OnEvent(EventRecord* event) override {
        events.push_back(*event);
        if (onEvent) onEvent(*event);
        return EntityBase::OnEvent(event);
    }
    int OnActionDone(EventRecord* event) override {
        done.push_back(*event);
        return 1;
    }
    PictureHandle* GetPicture() const override { return withPicture ? &picture : nullptr; }

    std::vector<EventRecord> events;
    std::vector<EventRecord> done;
    std::function<void(const EventRecord&)> onEvent;
    bool withPicture = true;
    mutable PictureHandle picture;
};

class ObjectTest : public ::testing::Test {
protected:
    ObjectTest() {
        m_objects = new ObjectModule;
        EXPECT_EQ(m_core.LoadModule(m_objects, true, false), RESULT_OK);
        m_objects->SetViewCenter(400, 300);
        m_objects->SetViewSize(800, 600);  // (0, 0, 800, 600)
    }

    RecordingEntity* Add(double x, double y, double w = 20, double h = 20, bool show = true) {
        auto* e = new RecordingEntity;
        m_objects->AddObject(e, nullptr);
        e->MoveTo(x, y);
        e->SetSize(w, h);
        if (show) e->Show();
        e->Invalidate();
        return e;
    }
    void Frame(uint32_t ms = 11) {
        m_clock.Advance(ms);
        m_core.Run();
    }

    ObjectTestClock m_clock;
    GameCore m_core;
    ObjectModule* m_objects = nullptr;
};

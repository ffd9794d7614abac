// A service object that records the records and completion records reaching it, shared by the
// engine object and tween action tests.
#pragma once
#include <functional>
#include <vector>

#include "engine/engine_object.h"

class RecordingService : public EngineObject {
public:
    int OnEvent(EventRecord* event) override {
        events.push_back(*event);
        if (onEvent) onEvent(*event);
        return EngineObject::OnEvent(event);
    }
    int OnActionDone(EventRecord* event) override {
        done.push_back(*event);
        return 1;
    }
    std::vector<EventRecord> events;
    std::vector<EventRecord> done;
    std::function<void(const EventRecord&)> onEvent;
};

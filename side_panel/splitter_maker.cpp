// The maker of the frame scene's splitter bar.
#include "side_panel/splitter_maker.h"

#include <memory>

#include "framework/scene_makers.h"
#include "side_panel/splitter_bar.h"

namespace {

// Adapts the splitter bar to the framework's maker interface: it creates a bar inside the owner,
// then reads, sets or redraws it through a base pointer. Null or another entity type reads as not
// collapsed and is ignored by the setters.
class SplitterBarMaker : public SplitterMaker {
public:
    EntityBase* MakeSplitter(EngineObject* owner) override {
        auto* bar = new CSplitterBar;
        owner->AddObject(bar);
        return bar;
    }
    bool IsCollapsed(EntityBase* splitter) override {
        auto* bar = dynamic_cast<CSplitterBar*>(splitter);
        return bar && bar->IsCollapsed();
    }
    void SetCollapsed(EntityBase* splitter, bool collapsed) override {
        // Only stores the flag; drawing waits for a Redraw call.
        if (auto* bar = dynamic_cast<CSplitterBar*>(splitter)) bar->SetCollapsed(collapsed ? 1 : 0);
    }
    void Redraw(EntityBase* splitter) override {
        if (auto* bar = dynamic_cast<CSplitterBar*>(splitter)) bar->Redraw();
    }
};

}  // namespace

void InstallSceneSplitter() {
    InstallSplitterMaker(std::make_unique<SplitterBarMaker>());
}

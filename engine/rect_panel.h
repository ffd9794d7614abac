// An object with a layout rectangle whose setter calls a layout hook: the base of the large
// screens, which override the hook to place their parts inside the rectangle.
#pragma once
#include "engine/engine_object.h"
#include "platform/window.h"

class RectPanel : public EngineObject {
public:
    RectPanel() = default;

    int GetType() const override { return 1; }

    virtual void Layout() {}
    virtual void UpdateLayout() {}
    // Records that the engine window received; no panel here takes any.
    virtual void OnCopyData(const plat::COPYDATASTRUCT*) {}
    // Stores the rectangle, then lays the panel out again.
    virtual void SetRect(const plat::RECT* rect);
    virtual plat::RECT* GetRect(plat::RECT* out) const;

private:
    plat::RECT m_rect{};
};

// Where a screen found by name lies: a RectPanel's layout rectangle (the large screens keep
// their place there, their entity geometry stays empty), any other object's own edges.
plat::RECT ScreenRectOf(const EntityBase* object);

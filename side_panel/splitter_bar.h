// The splitter bar between the table and the side panel ("SplitterBar"): a strip of
// "左右分隔条_bg" with an arrow on it; pressing the arrow collapses the side panel ("箭头左"
// then shows) or restores it to the frame scene's side-panel width ("箭头右"), and lays the
// scene out again. The frame scene makes, places and sizes it through its splitter maker.
#pragma once
#include "engine/attachable_object.h"

class CanvasEntity;

class CSplitterBar : public AttachableObject {
public:
    CSplitterBar() = default;

    int OnCreate() override;
    int OnEvent(EventRecord* event) override;

    // The body takes the bar's size; the arrow is centred on it.
    virtual void Layout();
    virtual void Redraw();
    virtual void SetCollapsed(int collapsed) { m_collapsed = collapsed; }
    virtual int IsCollapsed() { return m_collapsed; }
    virtual int IsExpanded() { return !m_collapsed; }

    CanvasEntity* GetBodyCanvas() const { return m_body; }
    CanvasEntity* GetArrow() const { return m_arrow; }

private:
    // "箭头左" while collapsed, else "箭头右".
    const char* ArrowPicture() const { return m_collapsed ? "箭头左" : "箭头右"; }
    void DrawArrow(int frame);
    // Collapses or restores the side panel of the scene "GameFrame" and lays it out again.
    void Toggle();

    CanvasEntity* m_body = nullptr;
    CanvasEntity* m_arrow = nullptr;
    int m_collapsed = 0;
};

// The progress and seek bar: a fraction 0..1 shown as the left part of a fill picture over a back
// picture (the body), an optional knob on the fill's right end whose frames loop while the bar is
// shown, a line of centred text, and a walk toward a target in fixed steps on a timer. With the
// knob and dragging enabled it is a seek bar: a knob drag sends EVT_SCROLL to the owner as it
// goes, and letting the knob go or pressing on the bar sends EVT_PROGRESS_CHANGED with the new
// fraction.
//     auto* bar = new ProgressBar;
//     AddObject(bar);
//     bar->Create(back, fill, 0.0);
//     bar->SetKnobPicture(knob, GetId());
//     bar->EnableDrag(1);
//     bar->AnimateTo(0.5, 0.1, 50, &done);
#pragma once
#include <cstdint>

#include "engine/attachable_object.h"
#include "engine/event_record.h"
#include "engine/picture_record.h"

class CanvasEntity;
class PictureEntity;

// The bar's own commands, bound with the bar as target.
enum : int32_t {
    CMD_PROGRESS_KNOB_DRAG = 80000001,
    CMD_PROGRESS_TICK = 80000002,  // first parameter: the animation's generation
    CMD_PROGRESS_KNOB_RELEASE = 80000003,
    CMD_PROGRESS_PRESS = 80000004,
};

class ProgressBar : public AttachableObject {
public:
    ProgressBar() = default;

    // With a knob, shown starts its frame loop and hidden stops it.
    void Show() override;
    void Hide() override;
    int OnEvent(EventRecord* event) override;

    virtual void Create(PictureView back, PictureView fill, double fraction);
    virtual void SetKnobPicture(PictureView knob, int ownerId);
    // Ignored while the knob is dragged; above 1 shows 1. Drops the done message of a walk.
    virtual void SetFraction(double fraction);
    // Walks toward the target by |step| (0: 0.01) every `period` ms, then sends `done`; a new
    // walk replaces one still going.
    virtual void AnimateTo(double target, double step, int period, const EventRecord* done);
    virtual void Redraw();
    virtual CanvasEntity* GetTextCanvas();
    // Centred text; a size of 0 keeps the canvas's own, any other applies to this drawing only.
    virtual void SetText(const char* text, uint32_t color, int size);
    virtual void EnableDrag(int enable);
    virtual double GetValue() const { return m_fraction; }
    virtual void CreateTextCanvas();

    CanvasEntity* GetFillCanvas() const { return m_fill; }
    PictureEntity* GetKnob() const { return m_knob; }
    bool IsDragging() const { return m_dragging != 0; }

private:
    void StartKnobLoop();
    // Left edge, width and centre line of the fill; a bar without a fill canvas has a fill of
    // width 0 on the back picture's centre.
    double FillLeft();
    double FillWidth();
    double FillY();
    // The fraction at x, clamped to the fill; 0 for a fill of no width.
    double FractionAt(double x);
    void SendToOwner(int32_t code, const void* data);
    void Tick(intptr_t generation);

    PictureView m_fillView;
    CanvasEntity* m_text = nullptr;
    CanvasEntity* m_fill = nullptr;
    PictureEntity* m_knob = nullptr;
    EventRecord m_done;
    uint64_t m_generation = 0;
    int m_owner = 0;
    int m_dragging = 0;
    double m_fraction = 0;
    double m_target = 0;
    double m_step = 0.01;
    int m_period = 100;
};

// The progress bar's fill, knob, text, walk and seeking.
#include "engine_ui/progress_bar.h"

#include <algorithm>
#include <cmath>

#include "engine/canvas_entity.h"
#include "engine/engine_messages.h"
#include "engine/picture_entity.h"
#include "engine_ui/control_input.h"

// The fill is a canvas laid over the back picture, and its view is kept because Redraw cuts the
// visible part from it each time. SetFraction comes last, as it draws into that canvas.
void ProgressBar::Create(PictureView back, PictureView fill, double fraction) {
    EntityBase* body = CreatePicture(&back);
    if (body) Attach(body, LINK_PART);
    m_fillView = fill;
    m_fill = CreateCanvas(fill.width, fill.height, 0xff00ff);
    if (m_fill && body) {
        m_fill->MoveTo(body->GetX(), body->GetY());
        m_fill->SetZ(body->GetZAbove());
        body->AddChild(m_fill, LINK_PART);
    }
    SetFraction(fraction);
}

void ProgressBar::StartKnobLoop() {
    StopActions(m_knob->GetId());  // one loop, however often the bar is shown
    ActionAnimate(m_knob, 0, -1, 0, 0, nullptr);
}

void ProgressBar::Show() {
    AttachableObject::Show();
    if (m_knob) StartKnobLoop();
}

// The knob's animation runs while the bar is shown: Hide stops it and Show starts it again.
void ProgressBar::Hide() {
    AttachableObject::Hide();
    if (m_knob) StopActions(m_knob->GetId());
}

// A second call swaps the picture on the existing knob and may name another owner. The bar needs
// its body by now, so Create must come first. `ownerId` is where SendToOwner sends the scroll and
// change events.
void ProgressBar::SetKnobPicture(PictureView knob, int ownerId) {
    if (!m_knob) {
        m_knob = CreatePicture(&knob);
        if (!m_knob) return;
    } else {
        m_knob->SetPicture(&knob, true);
    }
    if (m_fill) m_knob->SetZ(m_fill->GetZ() + 0.01);
    if (IsVisible()) {
        m_knob->Show();
        StartKnobLoop();
    }
    m_knob->Invalidate();
    GetBody()->AddChild(m_knob, LINK_PART);
    m_owner = ownerId;
    Redraw();
}

// While the knob is held, values from outside are ignored so that they do not pull it from the
// pointer. Otherwise the completion of a walk is forgotten too. The upper limit is applied here
// and the lower one in Redraw: -0.2 ends as 0.
void ProgressBar::SetFraction(double fraction) {
    if (m_dragging) return;
    m_fraction = std::min(fraction, 1.0);
    Redraw();
    m_done = EventRecord{};
}

double ProgressBar::FillLeft() {
    if (m_fill) return m_fill->GetLeft();
    return GetBody()->GetX();
}

double ProgressBar::FillWidth() {
    return m_fill ? m_fill->GetWidth() : 0;
}

double ProgressBar::FillY() {
    if (m_fill) return m_fill->GetY();
    return GetBody()->GetY();
}

// With the fill's left at 100 and a width of 200, x = 150 gives 0.25. Points beyond either end
// count as that end, so 350 gives 1.
double ProgressBar::FractionAt(double x) {
    const double left = FillLeft(), width = FillWidth();
    // A skin without the fill picture has no width to divide by.
    if (!(width > 0)) return 0;
    return (std::clamp(x, left, left + width) - left) / width;
}

// Brings the fraction into 0 to 1 before anything is drawn, so callers may store a value that
// overshoots. The fill is cut off, not squeezed: the view is narrowed and drawn at the same width.
// A fill 200 wide at 0.333 shows 66 pixels, and the knob is centred on that edge.
void ProgressBar::Redraw() {
    m_fraction = std::clamp(m_fraction, 0.0, 1.0);
    const int w = int(m_fillView.width * m_fraction);
    if (m_fill) {
        m_fill->Clear();
        // A width of 0 must not reach the canvas, which would take it as the picture's own size.
        if (w > 0) {
            PictureView part = m_fillView;
            part.width = w;
            m_fill->DrawPicture(&part, 0, 0, w, m_fill->GetCanvasHeight(), 0, 1.0);
        }
        m_fill->Invalidate();
    }
    if (m_knob) {
        m_knob->MoveTo(FillLeft() + w, FillY());
        m_knob->Invalidate();
    }
}

// Starts a walk of timed ticks from the current fraction. The completion is copied, so `done` need
// not outlive the call.
void ProgressBar::AnimateTo(double target, double step, int period, const EventRecord* done) {
    m_done = done ? *done : EventRecord{};
    m_step = std::fabs(step);
    // A step of 0 would never bring the fraction to the target.
    if (m_step == 0) m_step = 0.01;
    m_target = target;
    m_period = period;
    // Makes the tick still waiting from an earlier walk stale: if that one carries 5, the new walk
    // starts at 105 and Tick drops the old one.
    m_generation += 100;
    EventRecord tick;
    MakeEventRecord(&tick, GetId(), CMD_PROGRESS_TICK, intptr_t(uint32_t(m_generation)), 0);
    ActionTimeout(period, &tick);
}

void ProgressBar::Tick(intptr_t generation) {
    // Ticks of a walk that a newer one replaced carry an older generation.
    if (uint32_t(generation) != uint32_t(m_generation)) return;
    // Within one step the fraction snaps to the target, which stops it swinging around it. From
    // 0.5 to 0.75 by 0.1 the ticks show 0.6, 0.7 and 0.75, and the third sends the completion.
    if (std::fabs(m_fraction - m_target) < m_step) {
        m_fraction = m_target;
        Redraw();
        // Copied and cleared before sending, so that a receiver who starts another walk does not
        // have its new completion wiped.
        const EventRecord done = m_done;
        m_done = EventRecord{};
        SendEvent(&done);
        return;
    }
    m_fraction += m_fraction < m_target ? m_step : -m_step;
    Redraw();
    // Each tick has its own generation, so one that has been handled is not accepted twice.
    m_generation += 1;
    EventRecord tick;
    MakeEventRecord(&tick, GetId(), CMD_PROGRESS_TICK, intptr_t(uint32_t(m_generation)), 0);
    ActionTimeout(m_period, &tick);
}

// Made on first use; without a fill canvas there is nothing to size it by and the result is null.
CanvasEntity* ProgressBar::GetTextCanvas() {
    if (!m_text) CreateTextCanvas();
    return m_text;
}

void ProgressBar::CreateTextCanvas() {
    if (m_text || !m_fill) return;
    m_text = CreateCanvas(m_fill->GetCanvasWidth(), m_fill->GetCanvasHeight(), 0xff00ff);
    if (!m_text) return;
    m_text->Resize(m_fill->GetWidth(), m_fill->GetHeight());
    m_text->SetZ(m_fill->GetZAbove());
    m_text->MoveTo(GetX(), GetY());
    int size = GetIntSetting(CFG_FONT_SIZE_NORMAL);
    // The font is held to two thirds of the bar's height: a bar 18 high gets at most size 12, even
    // if the setting is larger.
    const double twoThirds = m_text->GetHeight() * 2 / 3;
    if (twoThirds < size) size = int(twoThirds);
    m_text->SetFont(size, 400, "宋体");
    // The text may first be asked for when the bar is already on screen, so the new canvas takes
    // over the fill's visibility.
    if (m_fill->IsVisible()) m_text->Show();
    m_fill->AddChild(m_text, LINK_PART);
}

// A size other than 0 holds for this text alone: the old size is read first and put back after
// drawing. A null text leaves the present one standing.
void ProgressBar::SetText(const char* text, uint32_t color, int size) {
    CanvasEntity* canvas = GetTextCanvas();
    if (!canvas || !text) return;
    FontStyle style;
    canvas->GetFontStyle(&style);
    if (size != 0) canvas->SetFont(size, 400, "宋体");
    canvas->SetPen(color, 1.0);
    canvas->Clear();
    canvas->DrawTextCentred(int(canvas->GetWidth() / 2), int(canvas->GetHeight() / 2), text);
    canvas->SetFont(style.size, 400, "宋体");
    canvas->Invalidate();
}

// Routes mouse input on the parts to the bar's own id, as commands that OnEvent handles. It does
// nothing before SetKnobPicture has made a knob. A press is bound on both fill and body, so either
// can be clicked to seek.
void ProgressBar::EnableDrag(int enable) {
    if (!m_knob) return;
    // The knob lets go on the button's release wherever the pointer is: a click would come
    // only over the knob, and a release beside it would leave the bar dragging for good.
    const struct {
        EntityBase* object;
        int input;
        int32_t command;
    } bindings[] = {
        {m_knob, EVT_DRAG, CMD_PROGRESS_KNOB_DRAG},
        {m_knob, EVT_LBUTTONUP, CMD_PROGRESS_KNOB_RELEASE},
        {m_fill, EVT_LBUTTONDOWN, CMD_PROGRESS_PRESS},
        {GetBody(), EVT_LBUTTONDOWN, CMD_PROGRESS_PRESS},
    };
    for (const auto& b : bindings) {
        if (!b.object) continue;
        if (enable)
            b.object->BindEventTo(b.input, GetId(), b.command, 0, 0);
        else
            b.object->UnbindEvent(b.input);
    }
}

// Only the address of the data travels. For a scroll it is a local array in OnEvent, so a receiver
// must read it during the call and not keep the pointer.
void ProgressBar::SendToOwner(int32_t code, const void* data) {
    EventRecord event;
    MakeEventRecord(&event, m_owner, code, reinterpret_cast<intptr_t>(data), 0);
    SendEvent(&event);
}

int ProgressBar::OnEvent(EventRecord* event) {
    if (!event) return 1;
    const InputState* input = EventInputState(event);
    switch (event->code) {
        case CMD_PROGRESS_KNOB_DRAG: {
            if (!input || !m_knob) return 1;
            // From here until the release SetFraction has no effect.
            m_dragging = 1;
            const double left = FillLeft(), width = FillWidth();
            // With left 100, width 200, the knob at 150 and dx 30, x is 180, the fraction 0.4 and
            // the scroll data {80, 0, 200}. The clamp keeps the reported offset within the bar.
            const double x = std::clamp(m_knob->GetX() + input->dx, left, left + width);
            m_fraction = FractionAt(x);
            Redraw();
            const double scroll[3] = {x - left, 0.0, width};
            SendToOwner(EVT_SCROLL, scroll);
            return 1;
        }
        case CMD_PROGRESS_TICK:
            Tick(event->param1);
            return 1;
        case CMD_PROGRESS_KNOB_RELEASE:
            // Cleared before the owner hears of the change, so that it can call SetFraction in
            // reply.
            m_dragging = 0;
            SendToOwner(EVT_PROGRESS_CHANGED, &m_fraction);
            return 1;
        // Jumps straight to the pressed point and reports it, without starting a drag.
        case CMD_PROGRESS_PRESS:
            if (!input) return 1;
            m_fraction = FractionAt(input->x);
            Redraw();
            SendToOwner(EVT_PROGRESS_CHANGED, &m_fraction);
            return 1;
        default:
            AttachableObject::OnEvent(event);
            return 1;
    }
}

// The tooltip's fit, placement and fade.
#include "engine_ui/tip_box.h"

#include <cstring>

#include "engine/canvas_entity.h"

namespace {

// Runs the tooltip from binding to fade. AttachTo draws the text on the canvas body and binds an
// object's pointer enter and leave to this tip's show and hide events. OnEvent turns these into
// PlaceNear with Popup, or into Hide. Drawing and showing are separate, so an enter moves and
// fades the finished picture without laying out the text again. OnCreate must have attached the
// canvas first, as the drawing methods return early without one.
constexpr int kMargin = 3;

}  // namespace

int TipBox::OnCreate() {
    auto* canvas = CreateCanvas(10, 10, 0xffffff);
    if (!canvas) return 1;
    canvas->SetTopmost();
    canvas->SetFont(12, 400, "宋体");
    canvas->SetPen(0x000000, 1.0);
    Attach(canvas, LINK_PART);
    return 1;
}

CanvasEntity* TipBox::GetCanvas() {
    return dynamic_cast<CanvasEntity*>(GetBody());
}

int TipBox::FitText(const char* text, int maxWidth) {
    CanvasEntity* canvas = GetCanvas();
    if (!canvas || !text) return 0;
    FontStyle style;
    canvas->GetFontStyle(&style);
    // The width is estimated from the byte count, half the font size per byte: 10 bytes at size 12
    // give 60, so the box becomes 66 wide with both margins. A text estimated wider than maxWidth
    // gets maxWidth, and the height is then measured for that width.
    int w = int(std::strlen(text)) * style.size / 2;
    if (w >= maxWidth) w = maxWidth;
    const int h = canvas->GetTextHeight(text, w) + 2 * kMargin;
    w += 2 * kMargin;
    canvas->SetCanvasSize(w, h);
    canvas->Resize(w, h);
    canvas->SetMargins(kMargin, kMargin);
    return kMargin;
}

void TipBox::DrawBackground() {
    CanvasEntity* canvas = GetCanvas();
    if (!canvas) return;
    canvas->Clear();
    canvas->DrawBorder(0x00E7BFC8, 1);
}

void TipBox::SetText(const char* text, int maxWidth) {
    CanvasEntity* canvas = GetCanvas();
    if (!canvas || !text) return;
    const int margin = FitText(text, maxWidth);
    // Comes after FitText so that the border follows the new size, and before the text because it
    // clears the canvas.
    DrawBackground();
    canvas->DrawTextAt(margin, margin, text);
    canvas->Invalidate();
}

void TipBox::AttachTo(EntityBase* object, const char* text, int maxWidth) {
    if (!object) return;
    SetText(text, maxWidth);
    // The object's address travels as the event's first parameter and OnEvent casts it back for
    // PlaceNear, so the object must still exist whenever this event arrives.
    object->BindEventTo(EVT_MOUSEENTER, GetId(), EVT_SHOW, reinterpret_cast<intptr_t>(object), 0);
    object->BindEventTo(EVT_MOUSELEAVE, GetId(), EVT_HIDE, 0, 0);
}

void TipBox::PlaceNear(EntityBase* object) {
    if (!object) return;
    const double w = GetWidth(), h = GetHeight();
    int x = int(object->GetX() + w / 2);
    int y = int(object->GetTop() - h / 2);
    const int viewWidth = GetViewWidth();
    // x and y are the tip's centre. In a view 800 wide, a tip 100 wide with x at 840 would end at
    // 890, so x becomes 750. The left edge is checked last and wins when the tip is wider than the
    // view.
    if (viewWidth < x + w / 2) x = int(viewWidth - w / 2);
    if (x - w / 2 < 0) x = int(w / 2);
    if (y - h / 2 < 0) y = int(h / 2);
    BringToFront();
    MoveTo(x, y);
    Invalidate();
}

void TipBox::Popup(double step, bool hideAfterwards) {
    StopActions(GetId());
    if (!IsVisible()) {
        SetAlpha(0);
        AttachableObject::Show();
    }
    BeginGroup();
    ActionFadeTo(this, step, 1.0, 0, nullptr);
    if (hideAfterwards) {
        // The hide goes into the next group so that it waits for the fade instead of running
        // beside it.
        NextGroup();
        ActionShow(this, false, nullptr);
    }
    EndGroup();
}

void TipBox::Hide() {
    // Ends a fade still under way, so that it cannot go on working on the hidden tip.
    StopActions(GetId());
    AttachableObject::Hide();
    Invalidate();
}

int TipBox::OnEvent(EventRecord* event) {
    if (!event) return 1;
    switch (event->code) {
        case EVT_SHOW:
            PlaceNear(reinterpret_cast<EntityBase*>(event->param1));
            // Steps of 0.2 take a hidden tip to full opacity in five steps.
            Popup(0.2, false);
            return 1;
        case EVT_HIDE:
            Hide();
            return 1;
        default:
            return AttachableObject::OnEvent(event);
    }
}

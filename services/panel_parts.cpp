// The panels' body canvas and command buttons.
#include "services/panel_parts.h"

#include "engine/attachable_object.h"
#include "engine/canvas_entity.h"
#include "engine/picture_record.h"
#include "engine_ui/picture_button.h"

// Builds and repaints a panel's body from a named picture and makes buttons that report to their
// owner; the button helper sets only the depth, so its callers do the placing.
CanvasEntity* MakePanelBody(AttachableObject* panel, const char* picture, int defaultWidth,
                            int defaultHeight, double z) {
    PictureView frame;
    panel->GetRes(&frame, picture, 0);
    // Width and height fall back separately. A picture without a record still gives a canvas,
    // which is then left undrawn.
    const int w = frame.width > 0 ? frame.width : defaultWidth;
    const int h = frame.height > 0 ? frame.height : defaultHeight;
    auto* body = panel->CreateCanvas(w, h, 0xff00ff);
    if (!body) return nullptr;
    if (frame.record) body->DrawPicture(&frame, 0, 0, w, h, 0, 1.0);
    panel->Attach(body, LINK_PART);
    panel->SetTopmost();
    panel->SetDraggable(true);
    body->SetZ(z);
    return body;
}

void RedrawPanelBody(EngineObject* panel, CanvasEntity* body, const char* picture) {
    if (!body) return;
    PictureView frame;
    panel->GetRes(&frame, picture, 0);
    // Clearing happens even when the picture has no record, so text drawn on the body earlier goes
    // in either case.
    body->Clear();
    if (frame.record)
        body->DrawPicture(&frame, 0, 0, body->GetCanvasWidth(), body->GetCanvasHeight(), 0, 1.0);
}

PictureButton* MakePanelButton(EngineObject* owner, const char* picture, int32_t code, double z) {
    PictureView v;
    owner->GetRes(&v, picture, 0);
    auto* button = new PictureButton;
    owner->AddObject(button);
    EventRecord click{owner->GetId(), code, 0, 0};
    button->Create(&v, &click, 0, 0);
    button->SetZ(z);
    return button;
}

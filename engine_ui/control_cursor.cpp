// The shared cursor operations of the controls.
#include "engine_ui/control_cursor.h"

#include <cstdint>

#include "engine/engine_object.h"
#include "engine/event_record.h"
#include "platform/display.h"

namespace {

// Sends a cursor look to the application's cursor object or, failing that, sets the system cursor.
// The object is looked up by name on each call, so one added later is used from the next call on.
// A null control is ignored.
void ShowCursorLook(EngineObject* control, int32_t code, int systemCursor) {
    if (!control) return;
    if (EntityBase* cursor = control->FindObject("object_cursor")) {
        EventRecord event;
        MakeEventRecord(&event, cursor->GetId(), code, 0, 0);
        control->SendEvent(&event);
        return;
    }
    control->SetCursor(plat::LoadCursor(0, systemCursor));
}

}  // namespace

void ShowHandCursor(EngineObject* control) {
    ShowCursorLook(control, EVT_CURSOR_HAND, plat::IDC_HAND);
}

void ShowArrowCursor(EngineObject* control) {
    ShowCursorLook(control, EVT_CURSOR_ARROW, plat::IDC_ARROW);
}

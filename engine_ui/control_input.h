// The input state an input event raised through a binding carries in its second parameter.
#pragma once
#include "engine/event_record.h"
#include "engine/input_state.h"

// Null when the record carries none.
inline const InputState* EventInputState(const EventRecord* event) {
    return event ? reinterpret_cast<const InputState*>(event->param2) : nullptr;
}

// The pointer codes a button binds on its body, handed to its operations: enter, leave, press,
// and the click, which releases the button when it lands on it while it is enabled. False for
// any other code.
template <class Button>
bool HandleButtonPointer(Button& button, const EventRecord* event) {
    switch (event->code) {
        case EVT_MOUSEENTER:
            button.OnMouseEnter();
            return true;
        case EVT_MOUSELEAVE:
            button.OnMouseLeave();
            return true;
        case EVT_LBUTTONDOWN:
            button.OnMouseDown();
            return true;
        case EVT_CLICK: {
            const InputState* input = EventInputState(event);
            if (input && button.HitTest(input->x, input->y) && button.IsEnabled())
                button.OnMouseUp();
            return true;
        }
        default:
            return false;
    }
}

// The amount item's states and pointer events.
#include "services/charge_amount_item.h"

#include "engine/event_record.h"

// Turns pointer events into picture frames: OnCreate binds enter and leave to the item itself and
// a left press to the owner, OnEvent moves m_state between normal and hover, and ShowState shows
// it.
int CChargeAmountItem::OnCreate() {
    BindEventTo(EVT_MOUSEENTER, GetId(), EVT_MOUSEENTER, 0, 0);
    BindEventTo(EVT_MOUSELEAVE, GetId(), EVT_MOUSELEAVE, 0, 0);
    if (m_ownerId != 0)
        BindEventTo(EVT_LBUTTONDOWN, m_ownerId, CMD_CHARGE_SELECT_AMOUNT, m_index, 0);
    ShowState();
    return 1;
}

int CChargeAmountItem::OnEvent(EventRecord* event) {
    if (!event) return 1;
    switch (event->code) {
        case EVT_MOUSEENTER:
        case EVT_MOUSELEAVE:
            // The selected item keeps its look under the pointer.
            if (m_state == kSelected) return 1;
            m_state = event->code == EVT_MOUSEENTER ? kHover : kNormal;
            ShowState();
            return 1;
        default:
            return PictureEntity::OnEvent(event);
    }
}

void CChargeAmountItem::ShowState() {
    // The state's value is the frame number, so the picture's frames must stand in the order of
    // State.
    SetFrame(m_state);
    Invalidate();
}

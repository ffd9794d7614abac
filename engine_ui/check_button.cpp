// The check button's toggle and its posted messages.
#include "engine_ui/check_button.h"

#include "engine/picture_entity.h"

// Wraps a picture whose presses are bound back to this object, where OnEvent turns them into
// Toggle. Toggle and SetCheck both go through ShowState, which changes the frame and posts the
// stored message. Create must succeed before a state can be shown; until then SetCheck only stores
// it and Toggle does nothing.
int CheckButton::Create(const PictureView* view, int initial) {
    m_picture = CreatePicture(view);
    m_state = initial;
    if (!m_picture) return m_state;
    m_picture->SetTopmost();
    m_picture->Enable(true);
    m_picture->Invalidate();
    Attach(m_picture, LINK_PART);
    m_picture->BindEventTo(EVT_LBUTTONDOWN, GetId(), EVT_LBUTTONDOWN, 0, 0);
    // The frame is set directly, not through ShowState, so creation posts no message.
    m_picture->SetFrame(initial);
    m_picture->Invalidate();
    return m_state;
}

void CheckButton::ShowState(int frame, const EventRecord& message) {
    m_picture->SetFrame(frame);
    m_picture->Invalidate();
    if (message.targetId != 0 && message.code != 0) PostEvent(&message);
}

void CheckButton::SetCheck(int state) {
    m_state = state;
    if (!m_picture) return;
    if (state != 0)
        ShowState(1, m_on);
    else
        ShowState(0, m_off);
}

void CheckButton::SetOnMessage(const EventRecord* message) {
    if (message) m_on = *message;
}

void CheckButton::SetOffMessage(const EventRecord* message) {
    if (message) m_off = *message;
}

void CheckButton::Toggle() {
    if (!m_picture) return;
    if (m_state == 1) {
        ShowState(0, m_off);
        m_state = 0;
    } else if (m_state == 0) {
        ShowState(1, m_on);
        m_state = 1;
    }
}

int CheckButton::OnEvent(EventRecord* event) {
    if (event && event->code == EVT_LBUTTONDOWN) {
        Toggle();
        return 1;
    }
    return AttachableObject::OnEvent(event);
}

// The check button: a picture whose frame 0 is unchecked and frame 1 checked, toggled by a press,
// posting its on message when it becomes checked and its off message when it becomes unchecked.
// Construct, add, then Create once; the picture is the body. A state other than 0 or 1 (set with
// SetCheck) shows the checked frame and makes presses do nothing.
#pragma once

#include "engine/attachable_object.h"
#include "engine/event_record.h"
#include "engine/picture_record.h"

class PictureEntity;

class CheckButton : public AttachableObject {
public:
    CheckButton() = default;

    int GetType() const override { return 6; }
    int OnEvent(EventRecord* event) override;

    // Answers the state.
    virtual int Create(const PictureView* view, int initial);
    virtual int GetCheck() const { return m_state; }
    // Stores the state and posts the matching message, also when it did not change.
    virtual void SetCheck(int state);
    virtual void SetOnMessage(const EventRecord* message);
    virtual void SetOffMessage(const EventRecord* message);
    virtual void Toggle();

    PictureEntity* GetPictureEntity() const { return m_picture; }

private:
    // The frame for the state, the body invalidated, and the message posted when it has a
    // target and a code.
    void ShowState(int frame, const EventRecord& message);

    int m_state = 0;
    EventRecord m_on;
    EventRecord m_off;
    PictureEntity* m_picture = nullptr;
};

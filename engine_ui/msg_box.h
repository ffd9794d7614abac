// The engine's message box: a frame canvas its creator paints, an optional OK button "确定" and
// Cancel button "取消", and an optional countdown after which the box cancels itself. A choice
// posts the creator's message for that button, then the box fades out and removes itself; the
// first answer (a button or the countdown running out) is the only one, so presses during the
// fade post nothing. The frame drags the whole box. The box neither draws text nor places its
// buttons: EngineObject::ShowMessageBox does both once InstallMessageBoxes has given the object
// module this box's maker.
#pragma once
#include <cstdint>

#include "engine/attachable_object.h"
#include "engine/event_record.h"
#include "engine/object_module.h"

class CanvasEntity;
class ObjectModule;
class TextButton;

class MsgBox : public AttachableObject {
public:
    MsgBox() = default;

    int OnEvent(EventRecord* event) override;

    // Null records give no button; a countdown below 1 none, above 99 runs from 99. Answers the
    // frame canvas (null when it cannot be made).
    virtual CanvasEntity* Create(int width, int height, const EventRecord* ok,
                                 const EventRecord* cancel, int seconds);
    virtual CanvasEntity* GetFrameCanvas() const { return m_frame; }
    virtual TextButton* GetOkButton() const { return m_ok; }
    virtual TextButton* GetCancelButton() const { return m_cancel; }
    virtual void* GetSpare() const { return m_spare; }
    virtual CanvasEntity* GetCountdownCanvas() const { return m_countdown; }
    // White digits of the seconds left on the countdown canvas.
    virtual void DrawCountdown();
    // Stops the countdown and any fade still running, fades out in ten steps and removes the
    // box.
    virtual void Close();

    int GetSecondsLeft() const { return m_secondsLeft; }

private:
    TextButton* AddButton(const char* caption, int32_t code, uint32_t background);
    // Posts the message once, for the first answer only, and closes. False when answered before.
    bool Answer(const EventRecord& message);

    CanvasEntity* m_frame = nullptr;
    TextButton* m_ok = nullptr;
    TextButton* m_cancel = nullptr;
    void* m_spare = nullptr;
    CanvasEntity* m_countdown = nullptr;
    int m_secondsLeft = 0;
    EventRecord m_okMessage;
    EventRecord m_cancelMessage;
    ActionHandle m_tick;
    bool m_answered = false;
};

// Gives the object module the maker of these boxes, so that the engine's message box and system
// details services build on them.
void InstallMessageBoxes(ObjectModule* objects);

// The input module: turns the engine window's mouse, key, focus and cursor messages into input
// events raised on engine objects through their bindings, and keeps the hover, the keyboard
// focus among objects, double clicks, the modal object and the cursor.
#pragma once
#include <cstdint>

#include "engine/engine_messages.h"
#include "engine/engine_module.h"
#include "engine/event_record.h"
#include "engine/input_state.h"
#include "engine/memory_pool.h"
#include "platform/display.h"

class EntityBase;
class ObjectModule;

// Bits of InputState::flags.
enum : uint32_t {
    INPUT_LBUTTON = 0x10,
    INPUT_RBUTTON = 0x20,
    INPUT_HOVER_RAISED = 0x10000,
    INPUT_MBUTTON = 0x80000,
    INPUT_KEY_HELD = 0x100000,
};

class InputModule : public EngineModule {
public:
    InputModule();
    ~InputModule() override;

    int Init() override;
    int Release() override;
    int Run() override;
    // Work is due when the still pointer's hover time runs out; input itself reaches the module
    // through the window, which wakes the engine.
    int64_t WorkDueIn(uint32_t now) const override;
    int GetID() const override { return MOD_INPUT; }
    const char* GetName() const override { return "InputModule"; }
    int OnMessage(int32_t code, intptr_t param, intptr_t extra) override;
    int GetQueueLimit() const override { return 1024; }
    void ReleaseMessage(const ModuleMessage& message) override;

    // Window messages; positions are client coordinates.
    virtual int OnMouseMove(int x, int y, uint32_t flags);
    virtual int OnMouseWheel(int x, int y, int delta, uint32_t flags);
    virtual int OnLButtonDown(int x, int y, uint32_t flags);
    virtual int OnLButtonUp(int x, int y, uint32_t flags);
    virtual int OnLButtonDblClk(int x, int y, uint32_t flags);
    virtual int OnRButtonDown(int x, int y, uint32_t flags);
    virtual int OnRButtonUp(int x, int y, uint32_t flags);
    virtual int OnMButtonDown(int x, int y, uint32_t flags);
    virtual int OnMButtonUp(int x, int y, uint32_t flags);
    virtual int OnKeyDown(int key, int repeat, uint32_t flags);
    virtual int OnKeyUp(int key, int repeat, uint32_t flags);
    virtual int OnChar(int code, int repeat, uint32_t flags);
    virtual int OnKillFocus();
    // The window has the keyboard again: the object that held the focus when the window lost
    // it takes it back, when it is still shown and nothing else took the focus since.
    virtual int OnSetFocus();

    // Whether the object says yes to its own hit test at the view position.
    virtual int IsOver(int x, int y, int id);
    // Whether the object may take input while a modal object is set.
    virtual int IsInputAllowed(int id);
    virtual void UpdateHover(int x, int y);
    // Makes the client point a view point (in place) and stores it.
    virtual void UpdatePosition(plat::POINT* point);
    virtual void ReleaseEvent(EventRecord* event);
    virtual void RefreshHover();
    virtual void ClearHover();
    virtual void UpdateCursor();
    virtual void SetHoverTime(uint32_t ms) { m_hoverThreshold = ms; }
    virtual void SetModalObject(int id) { m_modalId = id; }
    virtual int SetInputListener(int id);
    // The previous focused id, or 0 when nothing changed.
    virtual int SetFocus(int id);
    virtual void SetCursor(plat::HCURSOR cursor);
    virtual void ShowCursor(bool show);
    virtual void BindListenerEvent(int code, const EventRecord* record);
    virtual void UnbindListenerEvent(int code);
    // 1 when something was queued for delivery.
    virtual int RaiseEvent(int32_t code, int id);

    void GetInputState(InputState* out) const { *out = m_state; }
    int GetInputListener() const { return m_listenerId; }
    int GetModalObject() const { return m_modalId; }
    bool IsInputEnabled() const { return m_inputEnabled; }

private:
    ObjectModule* Objects() const;
    EntityBase* Object(int id) const;
    // The event on the listener, then on the object.
    void RaiseBoth(int32_t code, int id);
    bool Usable(EntityBase* object, bool needEnabled) const;
    // A button handler's first step: the position and the flag bits; false while input is off.
    bool ButtonStep(int x, int y, uint32_t set, uint32_t clear);
    // The release of a button: up and mouse-up, and the click when it ends over its object.
    void ReleaseEvents(int32_t upCode, int32_t clickCode);

    InputState m_state;
    uint8_t m_pendingLead = 0;
    MemoryPool* m_statePool = nullptr;
    MemoryPool* m_eventPool = nullptr;
    int m_listenerId = 0;
    int m_modalId = 0;
    uint32_t m_hoverThreshold = 500;
    uint32_t m_redrawsSeen = 0;  // the object module's redraw count at the last run
    uint32_t m_hoverTime = 0;
    uint32_t m_doubleClickTime = 500;
    uint32_t m_lastClickTime = 0;
    int m_lastClickX = 0;
    int m_lastClickY = 0;
    bool m_hasPreviousRun = false;
    uint32_t m_previousRun = 0;
    plat::HCURSOR m_cursor = 0;
    bool m_cursorShown = true;
    bool m_inside = false;
    bool m_activated = false;
    int m_focusBeforeLoss = 0;  // the focus the window's last loss of the keyboard took away
    bool m_inputEnabled = true;
};

// Input events for engine objects. Events never go to an object directly: a record is queued
// to the object module for each of the object's bindings of the code, with a copy of the input
// state, and both blocks come back here once the object module has delivered them.
#include "engine/input_module.h"

#include "engine/entity_base.h"
#include "engine/game_core.h"
#include "engine/object_module.h"

namespace {
constexpr int kPoolItems = 64;
// The middle button is left out, so holding it neither freezes the hover in UpdateHover nor stops
// ButtonStep from looking again at what lies under the pointer.
constexpr uint32_t kButtonFlags = INPUT_LBUTTON | INPUT_RBUTTON;
}  // namespace

InputModule::InputModule() {
    m_cursor = plat::LoadCursor(0, plat::IDC_ARROW);
}

// Release sets both pointers to null, so after it these deletes do nothing; without it the pools
// are freed here.
InputModule::~InputModule() {
    delete m_statePool;
    delete m_eventPool;
}

// Pools that exist already are kept when this runs again, since queued records may still point
// into them.
int InputModule::Init() {
    if (!m_statePool) m_statePool = new MemoryPool(int(sizeof(InputState)), kPoolItems);
    if (!m_eventPool) m_eventPool = new MemoryPool(int(sizeof(EventRecord)), kPoolItems);
    m_state.pool = m_statePool;
    SetInterval(100);
    return 1;
}

// The pointers must end up null: RaiseEvent then returns 0 until Init runs again, and ReleaseEvent
// leaves a late record unread, whose memory went with the pool.
int InputModule::Release() {
    for (MemoryPool* pool : {m_statePool, m_eventPool}) {
        if (!pool) continue;
        pool->Reset();
        pool->Destroy();
    }
    delete m_statePool;
    delete m_eventPool;
    m_statePool = m_eventPool = nullptr;
    m_state.pool = nullptr;
    return 1;
}

// Switching input off stops the mouse and key handlers but keeps the hover, focus and button flags
// as they stood; OnKillFocus and OnSetFocus do not look at the switch.
int InputModule::OnMessage(int32_t code, intptr_t param, intptr_t) {
    switch (code) {
        case MSG_INPUT_RELEASE_EVENT:
            ReleaseEvent(reinterpret_cast<EventRecord*>(param));
            break;
        case MSG_INPUT_ENABLE:
            m_inputEnabled = true;
            break;
        case MSG_INPUT_DISABLE:
            m_inputEnabled = false;
            break;
        default:
            break;
    }
    return 1;
}

void InputModule::ReleaseMessage(const ModuleMessage& message) {
    // A record that never reached this module's queue still belongs to its pools.
    if (message.code == MSG_INPUT_RELEASE_EVENT)
        ReleaseEvent(reinterpret_cast<EventRecord*>(message.param));
}

// The state block goes first, because its address is read from the record that is freed after it.
void InputModule::ReleaseEvent(EventRecord* event) {
    if (!event) return;
    // A binding's own second parameter is no block of the state pool, which ignores it.
    if (m_statePool && event->param2) m_statePool->Free(reinterpret_cast<void*>(event->param2));
    if (m_eventPool) m_eventPool->Free(event);
}

ObjectModule* InputModule::Objects() const {
    return static_cast<ObjectModule*>(GetModule(MOD_OBJECT));
}

EntityBase* InputModule::Object(int id) const {
    ObjectModule* objects = Objects();
    return (id && objects) ? objects->GetObjectById(id) : nullptr;
}

// Run asks for an enabled object when it checks the hover; the focus and modal checks pass false,
// so an object that is merely disabled keeps its focus or its modal hold.
bool InputModule::Usable(EntityBase* object, bool needEnabled) const {
    return object && object->IsVisible() && object->IsDrawable() &&
           (!needEnabled || object->IsEnabled());
}

// Codes outside the input range post one record to the object itself, with no bindings looked up
// and no state attached, and return 1. Input codes post one record per binding: with two bindings
// of EVT_CLICK, two records go out. The result then tells whether the object binds the code at
// all, which OnLButtonDown relies on.
int InputModule::RaiseEvent(int32_t code, int id) {
    ObjectModule* objects = Objects();
    if (!id || !objects || !m_eventPool || !m_statePool) return 0;
    EntityBase* object = objects->GetObjectById(id);
    if (!object) return 0;
    if (code < EVT_INPUT_FIRST || code > EVT_INPUT_LAST) {
        auto* record = static_cast<EventRecord*>(m_eventPool->Alloc(int(sizeof(EventRecord))));
        if (!record) return 0;
        MakeEventRecord(record, id, code, 0, 0);
        PostMessage(MOD_OBJECT, MSG_INPUT_EVENT, reinterpret_cast<intptr_t>(record));
        return 1;
    }
    int position = 0;
    bool any = false;
    while (const EventRecord* binding = object->NextEventBinding(code, &position)) {
        // Set before the allocation, so a bound code returns 1 even if the pool has no record to
        // give.
        any = true;
        auto* record = static_cast<EventRecord*>(m_eventPool->Alloc(int(sizeof(EventRecord))));
        if (!record) break;
        intptr_t second = binding->param2;
        if (!second) {
            auto* copy = static_cast<InputState*>(m_statePool->Alloc(int(sizeof(InputState))));
            // The record is delivered later, when m_state may have moved on, so the receiver gets
            // the state as it was at the raise. If no block is available, the record still goes
            // out with a second parameter of 0.
            if (copy) *copy = m_state;
            second = reinterpret_cast<intptr_t>(copy);
        }
        // The binding chooses the receiver and the code, and both may differ from the object and
        // the code raised here.
        MakeEventRecord(record, binding->targetId, binding->code, binding->param1, second);
        PostMessage(MOD_OBJECT, MSG_INPUT_EVENT, reinterpret_cast<intptr_t>(record));
    }
    return any ? 1 : 0;
}

// The listener's records are posted first. Either id may be 0, which RaiseEvent ignores.
void InputModule::RaiseBoth(int32_t code, int id) {
    RaiseEvent(code, m_listenerId);
    RaiseEvent(code, id);
}

int InputModule::IsOver(int x, int y, int id) {
    EntityBase* object = Object(id);
    return object && object->HitTest(x, y) ? 1 : 0;
}

// UpdateHover asks this before it takes a new object as hovered. As button events go to the
// hovered object, that is how a modal object holds them back from objects it does not contain. A
// modal object found missing or hidden is forgotten, so showing it again does not restore the
// hold.
int InputModule::IsInputAllowed(int id) {
    if (!m_modalId) return 1;
    ObjectModule* objects = Objects();
    if (!objects) return 0;
    EntityBase* modal = objects->GetObjectById(m_modalId);
    if (Usable(modal, false)) return modal->Contains(id) ? 1 : 0;
    m_modalId = 0;  // the modal object went away or was hidden
    return 1;
}

// The previous id is returned so that a caller can put it back.
int InputModule::SetInputListener(int id) {
    const int previous = m_listenerId;
    m_listenerId = id;
    return previous;
}

// Turns the client point into view coordinates in place, so callers go on with the converted
// point. With view.left 100 and a last x of 45, client x 150 becomes 50 and dx is 5.
void InputModule::UpdatePosition(plat::POINT* point) {
    if (ObjectModule* objects = Objects()) {
        plat::RECT view;
        objects->GetViewRect(&view);
        point->x -= view.left;
        point->y -= view.top;
    }
    // Any mouse event starts the hover wait again, even a button or wheel event at the same spot.
    m_hoverTime = 0;
    m_state.dx = point->x - m_state.x;
    m_state.dy = point->y - m_state.y;
    m_state.x = point->x;
    m_state.y = point->y;
    // A hover ends only on real movement. The flag is cleared after the raise, so the state copies
    // sent with EVT_HOVEREND still carry it.
    if ((m_state.dx || m_state.dy) && (m_state.flags & INPUT_HOVER_RAISED)) {
        RaiseBoth(EVT_HOVEREND, m_state.hoveredId);
        m_state.flags &= ~uint32_t(INPUT_HOVER_RAISED);
    }
}

// Expects view coordinates, as UpdatePosition leaves them. Leave is raised while hoveredId still
// names the old object, and enter once it names the new one, so each state copy matches its event.
void InputModule::UpdateHover(int x, int y) {
    ObjectModule* objects = Objects();
    if (!objects) return;
    EntityBase* target = objects->HitTest(x, y);
    // With nothing under the pointer the hover ends even while a button is held, as the button
    // test comes further down.
    if (!target) {
        if (m_state.hoveredId) {
            RaiseEvent(EVT_MOUSELEAVE, m_state.hoveredId);
            m_state.hoveredId = 0;
        }
        return;
    }
    const int id = target->GetId();
    if (id == m_state.hoveredId) {
        RaiseEvent(EVT_MOUSEMOVE, id);
        return;
    }
    if (m_state.flags & kButtonFlags) return;  // the hover stays while dragging
    // Moving onto another object forgets the last click, so presses on two objects do not pair
    // into a double click.
    m_lastClickTime = 0;
    RaiseEvent(EVT_MOUSELEAVE, m_state.hoveredId);
    if (!IsInputAllowed(id)) return;
    m_state.hoveredId = id;
    RaiseEvent(EVT_MOUSEENTER, id);
    RaiseEvent(EVT_MOUSEMOVE, id);
}

// While a button is held and the pointer moves, no hit test is made: the object hovered at the
// press keeps getting the drag events, even with the pointer outside it. The left button wins if
// both are held. A call without movement goes to UpdateHover, which RefreshHover depends on.
int InputModule::OnMouseMove(int x, int y, uint32_t) {
    if (!m_inputEnabled) return 0;
    plat::POINT p{x, y};
    UpdatePosition(&p);
    const bool moved = m_state.dx || m_state.dy;
    if ((m_state.flags & INPUT_LBUTTON) && moved) {
        RaiseBoth(EVT_DRAG, m_state.hoveredId);
    } else if ((m_state.flags & INPUT_RBUTTON) && moved) {
        RaiseBoth(EVT_RDRAG, m_state.hoveredId);
    } else {
        RaiseEvent(EVT_MOUSEMOVE, m_listenerId);
        UpdateHover(p.x, p.y);
    }
    return 1;
}

// The wheel goes to the focused object, not the one under the pointer.
int InputModule::OnMouseWheel(int x, int y, int delta, uint32_t) {
    if (!m_inputEnabled) return 0;
    plat::POINT p{x, y};
    UpdatePosition(&p);
    if (delta < 0)
        RaiseBoth(EVT_WHEELDOWN, m_state.focusedId);
    else if (delta > 0)
        RaiseBoth(EVT_WHEELUP, m_state.focusedId);
    return 1;
}

// The common first step of the button handlers; on false they raise no button event. The flags
// change last, because UpdateHover will not switch objects once a button flag is set, and the
// events raised afterwards then carry the new button state.
bool InputModule::ButtonStep(int x, int y, uint32_t set, uint32_t clear) {
    if (!m_inputEnabled) return false;
    plat::POINT p{x, y};
    UpdatePosition(&p);
    // A press goes to what lies under the pointer now: what it last moved onto may have been
    // hidden or moved away since (a dialog closed by the click before).
    if ((set & kButtonFlags) && !(m_state.flags & kButtonFlags)) {
        ObjectModule* objects = Objects();
        EntityBase* under = objects ? objects->HitTest(p.x, p.y) : nullptr;
        if ((under ? under->GetId() : 0) != m_state.hoveredId) UpdateHover(p.x, p.y);
    }
    m_state.flags |= set;
    m_state.flags &= ~clear;
    return true;
}

// The hovered object gets the up code wherever the pointer is, but the click and EVT_MOUSEUP only
// if the pointer is still over it: press, drag off and release gives no click. The listener gets
// both up events regardless.
void InputModule::ReleaseEvents(int32_t upCode, int32_t clickCode) {
    RaiseEvent(upCode, m_listenerId);
    RaiseEvent(EVT_MOUSEUP, m_listenerId);
    RaiseEvent(upCode, m_state.hoveredId);
    if (IsOver(m_state.x, m_state.y, m_state.hoveredId)) {
        RaiseEvent(clickCode, m_state.hoveredId);
        RaiseEvent(EVT_MOUSEUP, m_state.hoveredId);
    }
}

int InputModule::OnLButtonDown(int x, int y, uint32_t) {
    // OnKillFocus clears m_activated, so the first press after a focus loss raises this again. It
    // comes before ButtonStep, so it happens with input disabled too.
    if (!m_activated) {
        RaiseBoth(EVT_ACTIVATE, m_state.hoveredId);
        m_activated = true;
    }
    if (!ButtonStep(x, y, INPUT_LBUTTON, INPUT_HOVER_RAISED)) return 0;
    // Double clicks are timed by the module's run clock, so in steps of its runs. A last click
    // time of 0 means there was none.
    const uint32_t now = GetLastRunTime();
    // The second press must land on the very same position. With a limit of 500, presses at 1000
    // and 1300 make a double click.
    if (m_lastClickTime && now - m_lastClickTime < m_doubleClickTime && m_state.x == m_lastClickX &&
        m_state.y == m_lastClickY) {
        // Without this a third quick press would count as another double click; now it starts a
        // new pair.
        m_lastClickTime = 0;
        // An object that binds no double click gets a second press.
        for (int id : {m_listenerId, m_state.hoveredId})
            if (!RaiseEvent(EVT_LBUTTONDBLCLK, id)) RaiseEvent(EVT_LBUTTONDOWN, id);
    } else {
        m_lastClickTime = now;
        m_lastClickX = m_state.x;
        m_lastClickY = m_state.y;
        RaiseBoth(EVT_LBUTTONDOWN, m_state.hoveredId);
    }
    // Focus follows the press, so the press events are posted before the focus events they lead
    // to.
    SetFocus(m_state.hoveredId);
    return 1;
}

int InputModule::OnLButtonUp(int x, int y, uint32_t) {
    if (!ButtonStep(x, y, 0, INPUT_LBUTTON | INPUT_HOVER_RAISED)) return 0;
    ReleaseEvents(EVT_LBUTTONUP, EVT_CLICK);
    // Must follow ReleaseEvents: the hover may have stayed on the dragged object, and updating it
    // earlier would send the release to whatever lies under the pointer now.
    UpdateHover(m_state.x, m_state.y);
    return 1;
}

// Raises both codes to each id whatever they bind, unlike the timed double click in OnLButtonDown.
// The left button is marked as up, so movement after it is no drag.
int InputModule::OnLButtonDblClk(int x, int y, uint32_t) {
    if (!ButtonStep(x, y, 0, INPUT_LBUTTON | INPUT_HOVER_RAISED)) return 0;
    for (int id : {m_listenerId, m_state.hoveredId}) {
        RaiseEvent(EVT_LBUTTONDBLCLK, id);
        RaiseEvent(EVT_LBUTTONDOWN, id);
    }
    return 1;
}

int InputModule::OnRButtonDown(int x, int y, uint32_t) {
    if (!ButtonStep(x, y, INPUT_RBUTTON, INPUT_HOVER_RAISED)) return 0;
    RaiseBoth(EVT_RBUTTONDOWN, m_state.hoveredId);
    return 1;
}

int InputModule::OnRButtonUp(int x, int y, uint32_t) {
    if (!ButtonStep(x, y, 0, INPUT_RBUTTON | INPUT_HOVER_RAISED)) return 0;
    ReleaseEvents(EVT_RBUTTONUP, EVT_RCLICK);
    return 1;
}

// Press and release raise the same code; INPUT_MBUTTON in the state copy tells them apart, set
// here and already cleared in OnMButtonUp.
int InputModule::OnMButtonDown(int x, int y, uint32_t) {
    if (!ButtonStep(x, y, INPUT_MBUTTON, INPUT_HOVER_RAISED)) return 0;
    RaiseBoth(EVT_MBUTTON, m_state.hoveredId);
    return 1;
}

int InputModule::OnMButtonUp(int x, int y, uint32_t) {
    if (!ButtonStep(x, y, 0, INPUT_MBUTTON | INPUT_HOVER_RAISED)) return 0;
    RaiseBoth(EVT_MBUTTON, m_state.hoveredId);
    return 1;
}

int InputModule::OnKeyDown(int key, int repeat, uint32_t flags) {
    if (!m_inputEnabled) return 0;
    m_state.keyFlags = int32_t(flags);
    m_state.flags |= INPUT_KEY_HELD;
    // A key is kept as last down or last up, not both: pressing the key that was last released
    // clears that record, and OnKeyUp does the reverse.
    if (m_state.lastKeyUp == key) m_state.lastKeyUp = 0;
    m_state.lastKeyDown = key;
    m_state.repeatCount = repeat;
    RaiseBoth(EVT_KEYDOWN, m_state.focusedId);
    return 1;
}

int InputModule::OnKeyUp(int key, int repeat, uint32_t flags) {
    if (!m_inputEnabled) return 0;
    m_state.keyFlags = int32_t(flags);
    m_state.flags &= ~uint32_t(INPUT_KEY_HELD);
    if (m_state.lastKeyDown == key) m_state.lastKeyDown = 0;
    m_state.lastKeyUp = key;
    m_state.repeatCount = repeat;
    RaiseBoth(EVT_KEYUP, m_state.focusedId);
    return 1;
}

int InputModule::OnChar(int code, int, uint32_t) {
    if (!m_inputEnabled) return 0;
    const auto byte = uint8_t(code);
    // Tested before the ranges below, since a trail byte may itself be above 126 or look like
    // plain text. Bytes 0xC4 and 0xE3 arrive as two calls and raise one EVT_CHAR; 65 alone gives
    // {65, 0}.
    if (m_pendingLead) {
        m_state.character[0] = char(m_pendingLead);
        m_state.character[1] = char(byte);
        m_pendingLead = 0;
    } else if (byte > 126) {
        m_pendingLead = byte;  // the trail byte comes in the next message
        return 1;
    } else if (byte < 32) {
        return 1;
    } else {
        m_state.character[0] = char(byte);
        m_state.character[1] = 0;
    }
    RaiseBoth(EVT_CHAR, m_state.focusedId);
    return 1;
}

// Returns the id that had the focus, or 0 if nothing changed. Any call drops the focus remembered
// by OnKillFocus, even one that changes nothing, so OnSetFocus does not override a later choice.
int InputModule::SetFocus(int id) {
    m_focusBeforeLoss = 0;
    ObjectModule* objects = Objects();
    const int target = objects ? objects->GetFocusTarget(id) : 0;
    if (target == m_state.focusedId) return 0;
    const int previous = m_state.focusedId;
    if (EntityBase* old = Object(previous)) {
        old->RemoveFlags(OBJF_FOCUSED);
        RaiseEvent(EVT_KILLFOCUS, previous);
    }
    if (EntityBase* now = Object(target)) {
        now->AddFlags(OBJF_FOCUSED);
        RaiseEvent(EVT_SETFOCUS, target);
    }
    // Set last, so the state copies of both focus events still name the old object.
    m_state.focusedId = target;
    return previous;
}

int InputModule::OnKillFocus() {
    // Both ids are saved first, because ClearHover, SetFocus and the reset below wipe them.
    const int held = m_state.focusedId;
    const int hovered = m_state.hoveredId;
    RaiseBoth(EVT_DEACTIVATE, hovered);
    // A held button is let go without a click, as its real release may go to another window.
    if (m_state.flags & INPUT_LBUTTON) RaiseEvent(EVT_LBUTTONUP, hovered);
    if (m_state.flags & INPUT_RBUTTON) RaiseEvent(EVT_RBUTTONUP, hovered);
    RaiseEvent(EVT_MOUSELEAVE, hovered);
    ClearHover();
    SetFocus(0);
    while (plat::ShowCursor(1) < 0) {
    }
    m_cursorShown = true;
    m_state = InputState{};
    m_activated = false;
    // Must come after SetFocus, which clears it.
    m_focusBeforeLoss = held;
    return 0;
}

// Gives the focus back only if no object has taken it meanwhile and the old one is still visible
// and drawable. The remembered id is used up either way.
int InputModule::OnSetFocus() {
    const int held = m_focusBeforeLoss;
    m_focusBeforeLoss = 0;
    ObjectModule* objects = Objects();
    if (!held || m_state.focusedId || !objects || !Usable(objects->GetObjectById(held), false))
        return 0;
    SetFocus(held);
    return 1;
}

void InputModule::RefreshHover() {
    // The stored position is in view coordinates; the handler takes client ones.
    plat::POINT p{m_state.x, m_state.y};
    if (ObjectModule* objects = Objects()) {
        plat::RECT view;
        objects->GetViewRect(&view);
        p.x += view.left;
        p.y += view.top;
    }
    // UpdatePosition takes the view offset off again: a stored x of 50 with view.left 100 goes in
    // as 150 and comes back as 50. With dx and dy at 0, a held button causes no drag event. The
    // hover wait restarts, and nothing happens while input is disabled.
    OnMouseMove(p.x, p.y, 0);
}

void InputModule::ClearHover() {
    RaiseEvent(EVT_MOUSELEAVE, m_state.hoveredId);
    m_state.hoveredId = 0;
}

void InputModule::UpdateCursor() {
    if (!m_cursorShown) return;
    ObjectModule* objects = Objects();
    if (EntityBase* cursor = objects ? objects->FindObject("object_cursor") : nullptr) {
        // This event is handled within the call instead of being queued, so its record can live on
        // the stack and must not reach ReleaseEvent.
        EventRecord event;
        MakeEventRecord(&event, cursor->GetId(), EVT_CURSOR_UPDATE, 0, 0);
        cursor->OnEvent(&event);
        return;
    }
    plat::SetCursor(m_cursor);
}

// A different cursor also brings a hidden one back; setting the same one again leaves it hidden.
void InputModule::SetCursor(plat::HCURSOR cursor) {
    if (cursor != m_cursor) {
        m_cursor = cursor;
        ShowCursor(true);
    }
    UpdateCursor();
}

// The platform keeps a display count and shows the cursor while it is 0 or more, so one call may
// not be enough: from -2, showing takes two. The early return keeps repeated requests from pushing
// the count further.
void InputModule::ShowCursor(bool show) {
    if (show == m_cursorShown) return;
    m_cursorShown = show;
    if (show) {
        while (plat::ShowCursor(1) < 0) {
        }
    } else {
        while (plat::ShowCursor(0) >= 0) {
        }
    }
}

// The binding belongs to the object that is listener now and stays on it when SetInputListener
// names another.
void InputModule::BindListenerEvent(int code, const EventRecord* record) {
    if (EntityBase* listener = Object(m_listenerId)) listener->BindEvent(code, record);
}

void InputModule::UnbindListenerEvent(int code) {
    if (EntityBase* listener = Object(m_listenerId)) listener->UnbindEvent(code);
}

int64_t InputModule::WorkDueIn(uint32_t now) const {
    const int64_t base = EngineModule::WorkDueIn(now);
    if (base == 0) return 0;
    // What moved, came or went under a still pointer is looked for at the next run.
    const ObjectModule* objects = Objects();
    if (objects && objects->GetRedrawCount() != m_redrawsSeen) return 0;
    // Before the first run no time is being counted, and a raised hover is not raised again, so
    // the hover adds no deadline.
    if (!m_hasPreviousRun || (m_state.flags & INPUT_HOVER_RAISED)) return base;
    // With a threshold of 500, 200 counted and 100 since the last run, 200 are left. The inner
    // cast keeps the elapsed time right when the clock wraps, and the signed 64-bit sum lets an
    // overdue hover go negative and end as 0.
    const int64_t left =
        int64_t(m_hoverThreshold) - int64_t(m_hoverTime) - int64_t(uint32_t(now - m_previousRun));
    return std::max<int64_t>(left, 0);
}

int InputModule::Run() {
    DispatchMessages();
    const uint32_t now = GetLastRunTime();
    // The first run has no earlier time to measure from and just records its own.
    if (m_hasPreviousRun) {
        m_hoverTime += now - m_previousRun;
        // The flag makes this happen once per rest. With a threshold of 500 and runs 100 apart,
        // the fifth addition raises it; movement or a button event clears the flag.
        if (m_hoverTime >= m_hoverThreshold && !(m_state.flags & INPUT_HOVER_RAISED)) {
            RaiseBoth(EVT_HOVER, m_state.hoveredId);
            m_state.flags |= INPUT_HOVER_RAISED;
        }
    }
    m_hasPreviousRun = true;
    m_previousRun = now;

    if (ObjectModule* objects = Objects()) {
        // Read before the checks below, so a redraw they cause still counts as new in WorkDueIn.
        m_redrawsSeen = objects->GetRedrawCount();
        // Objects that moved, appeared or vanished under a still cursor get their enter and
        // leave events here.
        if (!(m_state.flags & INPUT_LBUTTON)) {
            EntityBase* target = objects->HitTest(m_state.x, m_state.y);
            const bool live = Usable(target, true);
            if (m_state.hoveredId) {
                // Also true when the hovered object is covered by another or has been disabled.
                if (!(live && target->GetId() == m_state.hoveredId)) RefreshHover();
            } else if (live) {
                RefreshHover();
            }
        }
        if (m_state.focusedId && !Usable(objects->GetObjectById(m_state.focusedId), false))
            SetFocus(0);
    }

    plat::POINT cursor;
    plat::RECT window;
    if (plat::GetCursorPos(&cursor) && GetCore() &&
        plat::GetWindowRect(GetCore()->GetWindow(), &window)) {
        const bool inside = cursor.x >= window.left && cursor.x < window.right &&
                            cursor.y >= window.top && cursor.y < window.bottom;
        // m_inside remembers the last answer, so each crossing raises its event once. Entering
        // tells the listener alone; leaving also tells the hovered object.
        if (inside && !m_inside) {
            if (m_cursorShown) UpdateCursor();
            RaiseEvent(EVT_WINDOWENTER, m_listenerId);
            m_inside = true;
        } else if (!inside && m_inside) {
            RaiseBoth(EVT_WINDOWLEAVE, m_state.hoveredId);
            m_inside = false;
        }
    }
    return 1;
}

// The input module's rules: events follow bindings and arrive with the next object frame;
// double clicks, drags, characters, focus, hover, modal objects, focus loss and the window
// enter and leave.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/input_module.h"
#include "platform/display.h"
#include "platform/window.h"
#include "tests/engine/object_fixture.h"

namespace {

class InputTest : public ObjectTest {
protected:
    InputTest() {
        // Tests pass 101 to Frame wherever the input module's own timed work has to happen, such
        // as hover, the focus check or reading the cursor position. The On... calls raise their
        // events without waiting for such a run.
        m_input = new InputModule;
        EXPECT_EQ(m_core.LoadModule(m_input, true, true), RESULT_OK);
        Frame(101);  // the input module has run once: its clock is known
    }

    // An entity that binds the given input codes to itself.
    RecordingEntity* Listening(double x, double y, std::vector<int> codes, double size = 20) {
        RecordingEntity* e = Add(x, y, size, size);
        for (int code : codes) e->ListenEvent(code);
        e->Enable(true);
        e->Invalidate();
        return e;
    }
    // Delivers what was raised: the object module runs, then the blocks come back.
    std::vector<int> Codes(RecordingEntity* e) {
        // Both frames deliver to all entities, not just to e. After Codes(a), what b received in
        // those frames stays in b->events until Codes(b) is called, so the order of two such calls
        // loses nothing. The clear below makes each call return what is new since the last one.
        Frame();
        Frame();
        std::vector<int> codes;
        for (const EventRecord& r : e->events) codes.push_back(r.code);
        e->events.clear();
        return codes;
    }

    InputModule* m_input = nullptr;
};

// EVT_MOUSEMOVE and EVT_LBUTTONDBLCLK are left out on purpose: plain moves do not show up in the
// expected lists, and a quick second press on such an entity arrives as EVT_LBUTTONDOWN.
const std::vector<int> kMouse = {EVT_MOUSEENTER, EVT_MOUSELEAVE, EVT_LBUTTONDOWN,
                                 EVT_LBUTTONUP,  EVT_CLICK,      EVT_MOUSEUP};
// A drag delivered under a code of its own, so that the entity's own drag handling stays out.
constexpr int kDragSeen = 50001;

TEST_F(InputTest, SecondQuickPressIsADoubleClickOrASecondPressWhenUnbound) {
    struct Case {
        bool bindsDouble;
        // This comes on top of the two frames that Codes runs between the presses, so 0 still
        // means that a little engine time passes.
        uint32_t waitMs;  // engine time between the presses
        std::vector<int> expected;
    };
    // With no extra wait a bound double click replaces the second press, and an unbound one falls
    // back to a second EVT_LBUTTONDOWN. After 600 ms the second press is a plain one even though
    // the double click is bound.
    const std::vector<Case> cases = {
        {true, 0, {EVT_LBUTTONDOWN, EVT_LBUTTONDBLCLK}},
        {false, 0, {EVT_LBUTTONDOWN, EVT_LBUTTONDOWN}},
        {true, 600, {EVT_LBUTTONDOWN, EVT_LBUTTONDOWN}},
    };
    for (const Case& c : cases) {
        std::vector<int> codes = {EVT_LBUTTONDOWN};
        if (c.bindsDouble) codes.push_back(EVT_LBUTTONDBLCLK);
        RecordingEntity* e = Listening(100, 100, codes);
        m_input->OnMouseMove(100, 100, 0);
        m_input->OnLButtonDown(100, 100, 0);
        m_input->OnLButtonUp(100, 100, 0);
        Codes(e);  // the first press
        if (c.waitMs) Frame(c.waitMs);
        m_input->OnLButtonDown(100, 100, 0);
        m_input->OnLButtonUp(100, 100, 0);
        // The first press was already drained by the Codes call above, so its code is put in by
        // hand and the loop appends what the second press raised.
        std::vector<int> got = {EVT_LBUTTONDOWN};
        for (int code : Codes(e)) got.push_back(code);
        EXPECT_EQ(got, c.expected) << c.bindsDouble << " " << c.waitMs;
        m_objects->RemoveObject(e->GetId());
        // Moving away takes the pointer off the spot where the next case puts its new entity, so
        // that case starts with a real arrival.
        m_input->OnMouseMove(500, 500, 0);
        Frame(600);  // no double click reaches into the next case
    }
}

// The pointer goes from 100 over bare ground at 150 to 200, where b lies. While the button is down
// each of the two moves is a drag for a, and b hears nothing until the release.
TEST_F(InputTest, DragKeepsItsObjectHoveredUntilTheButtonIsReleased) {
    RecordingEntity* a = Listening(100, 100, kMouse);
    RecordingEntity* b = Listening(200, 100, kMouse);
    a->BindEventTo(EVT_DRAG, a->GetId(), kDragSeen, 0, 0);
    b->BindEventTo(EVT_DRAG, b->GetId(), kDragSeen, 0, 0);
    m_input->OnMouseMove(100, 100, 0);
    m_input->OnLButtonDown(100, 100, 0);
    m_input->OnMouseMove(150, 100, 0);
    m_input->OnKeyDown('A', 1, 0);  // a key going up leaves the button held
    m_input->OnKeyUp('A', 1, 0);
    m_input->OnMouseMove(200, 100, 0);
    EXPECT_EQ(Codes(a), (std::vector<int>{EVT_MOUSEENTER, EVT_LBUTTONDOWN, kDragSeen, kDragSeen}));
    EXPECT_EQ(Codes(b), std::vector<int>{});
    InputState s;
    m_input->GetInputState(&s);
    // The pointer is over b by now, but the held button keeps a as the hovered object.
    EXPECT_EQ(s.hoveredId, a->GetId());
    // The state holds the step since the previous move, 200 - 150 = 50, and not the 100 travelled
    // since the press.
    EXPECT_EQ(s.dx, 50);

    m_input->OnLButtonUp(200, 100, 0);  // released over b: no click for a
    // The release goes to the object that was pressed, and the hover changes hands after it. So a
    // gets its EVT_LBUTTONUP before EVT_MOUSELEAVE, and b gets a mere EVT_MOUSEENTER.
    EXPECT_EQ(Codes(a), (std::vector<int>{EVT_LBUTTONUP, EVT_MOUSELEAVE}));
    EXPECT_EQ(Codes(b), std::vector<int>{EVT_MOUSEENTER});
    m_input->OnLButtonDown(200, 100, 0);
    m_input->OnLButtonUp(200, 100, 0);
    // This is the full order of a click whose press and release fall on the same object: down, up,
    // click, then EVT_MOUSEUP.
    EXPECT_EQ(Codes(b), (std::vector<int>{EVT_LBUTTONDOWN, EVT_LBUTTONUP, EVT_CLICK, EVT_MOUSEUP}));
}

TEST_F(InputTest, APressUnderAStillPointerGoesToWhatLiesThereNow) {
    RecordingEntity* below = Listening(100, 100, kMouse, 40);
    RecordingEntity* cover = Listening(100, 100, kMouse, 40);
    // Both entities cover the same area, so the higher z decides which of them the pointer hits.
    cover->SetZ(1);
    m_input->OnMouseMove(100, 100, 0);
    EXPECT_EQ(Codes(cover), std::vector<int>{EVT_MOUSEENTER});
    // The cover goes with the pointer still; the press comes before the module runs again.
    cover->Hide();
    cover->Invalidate();
    // No OnMouseMove precedes this press, so the press itself has to look up what lies under the
    // pointer. A stale hover would send it to the hidden cover. The expected lists show the hover
    // moving first: leave for cover, enter for below, and then the press.
    m_input->OnLButtonDown(100, 100, 0);
    m_input->OnLButtonUp(100, 100, 0);
    EXPECT_EQ(Codes(cover), std::vector<int>{EVT_MOUSELEAVE});
    EXPECT_EQ(Codes(below), (std::vector<int>{EVT_MOUSEENTER, EVT_LBUTTONDOWN, EVT_LBUTTONUP,
                                              EVT_CLICK, EVT_MOUSEUP}));
}

TEST_F(InputTest, CharactersJoinGbkBytesAndSkipControlCodes) {
    struct Case {
        std::vector<int> bytes;
        int events;
        char first, second;
    };
    // The bytes 0xB0 0xA1 arrive in two OnChar calls but make one event with both bytes in
    // character. A single-byte character such as 'a' leaves the second byte 0.
    const std::vector<Case> cases = {
        {{0xB0, 0xA1}, 1, char(0xB0), char(0xA1)},
        {{0x1B}, 0, 0, 0},
        {{'a'}, 1, 'a', 0},
        {{0xD6}, 0, 0, 0},  // a lead byte alone waits for its trail byte
    };
    for (const Case& c : cases) {
        RecordingEntity* e = Listening(100, 100, {EVT_CHAR});
        // Characters go to the focused object, and SetFocus settles on a focusable one, so this
        // has to come before the SetFocus call.
        e->SetFocusable(true);
        m_input->SetFocus(e->GetId());
        std::vector<InputState> seen;
        e->onEvent = [&](const EventRecord& r) {
            // For a plain binding param2 is the address of an InputState that later returns to its
            // pool. The state is therefore copied inside the callback and the pointer is not kept.
            seen.push_back(*reinterpret_cast<const InputState*>(r.param2));
        };
        for (int b : c.bytes) m_input->OnChar(b, 1, 0);
        Codes(e);
        // An assert and not an expect, because the checks below index seen[0], which does not
        // exist when no event came.
        ASSERT_EQ(int(seen.size()), c.events) << c.bytes[0];
        if (c.events) {
            EXPECT_EQ(seen[0].character[0], c.first);
            EXPECT_EQ(seen[0].character[1], c.second);
        }
        m_input->OnChar(' ', 1, 0);  // completes a pending lead byte before the next case
        m_objects->RemoveObject(e->GetId());
        Frame();
    }
}

TEST_F(InputTest, FocusGoesToTheFocusableAncestorOnce) {
    RecordingEntity* panel = Listening(100, 100, {EVT_SETFOCUS, EVT_KILLFOCUS}, 100);
    RecordingEntity* child = Listening(100, 100, {EVT_SETFOCUS});
    RecordingEntity* other = Listening(300, 300, {EVT_SETFOCUS});
    panel->AddChild(child, 0);
    panel->SetFocusable(true);
    other->SetFocusable(true);
    // SetFocus returns the id of the object that held the focus before, here 0 for none. The child
    // is not focusable, so its parent panel takes the focus.
    EXPECT_EQ(m_input->SetFocus(child->GetId()), 0);
    InputState s;
    m_input->GetInputState(&s);
    EXPECT_EQ(s.focusedId, panel->GetId());
    EXPECT_TRUE(panel->HasFocus());
    EXPECT_EQ(Codes(panel), std::vector<int>{EVT_SETFOCUS});
    // The return value is 0 here too, although panel already holds the focus: an unchanged focus
    // does not report its holder.
    EXPECT_EQ(m_input->SetFocus(panel->GetId()), 0);  // no change, nothing raised
    EXPECT_EQ(Codes(panel), std::vector<int>{});
    // Now the focus really moves, so the old holder's id comes back, and the two objects get one
    // event each.
    EXPECT_EQ(m_input->SetFocus(other->GetId()), panel->GetId());
    EXPECT_FALSE(panel->HasFocus());
    EXPECT_EQ(Codes(panel), std::vector<int>{EVT_KILLFOCUS});
    EXPECT_EQ(Codes(other), std::vector<int>{EVT_SETFOCUS});
    other->Hide();  // a focused object that is no longer shown loses the focus at the next run
    Frame(101);
    m_input->GetInputState(&s);
    EXPECT_EQ(s.focusedId, 0);
}

TEST_F(InputTest, HoverAfterItsTimeOnceThenHoverEndOnMovement) {
    RecordingEntity* e = Listening(100, 100, {EVT_HOVER, EVT_HOVEREND});
    m_input->OnMouseMove(100, 100, 0);
    // Time is fed in steps of 101 so that the module runs at each step. Four steps make 404 ms,
    // which is too short for the default hover time, and the fifth brings the hover.
    for (int i = 0; i < 4; ++i) Frame(101);
    EXPECT_EQ(Codes(e), std::vector<int>{});  // 404 ms
    Frame(101);
    EXPECT_EQ(Codes(e), std::vector<int>{EVT_HOVER});
    // Another 606 ms of rest is longer than the hover time that just passed, yet it raises no
    // second EVT_HOVER.
    for (int i = 0; i < 6; ++i) Frame(101);
    EXPECT_EQ(Codes(e), std::vector<int>{});  // once only
    // One pixel is enough to end the hover, although the pointer is still over e, and it starts
    // the timing afresh.
    m_input->OnMouseMove(101, 100, 0);
    EXPECT_EQ(Codes(e), std::vector<int>{EVT_HOVEREND});
    m_input->SetHoverTime(200);
    // Two steps make 202 ms, enough for the new time of 200 but far below what the default needed.
    Frame(101);
    Frame(101);
    EXPECT_EQ(Codes(e), std::vector<int>{EVT_HOVER});
}

TEST_F(InputTest, ModalObjectKeepsTheHoverOutsideIt) {
    RecordingEntity* a = Listening(100, 100, kMouse);
    RecordingEntity* b = Listening(200, 100, kMouse);
    RecordingEntity* modal = Listening(400, 400, kMouse, 50);
    RecordingEntity* inside = Listening(400, 400, kMouse);
    modal->AddChild(inside, 0);
    m_input->OnMouseMove(100, 100, 0);
    Codes(a);
    // The pointer rests on a when the modal object is set. The next move takes the hover from a,
    // but b does not get it, because b lies outside the modal object.
    m_input->SetModalObject(modal->GetId());
    m_input->OnMouseMove(200, 100, 0);
    EXPECT_EQ(Codes(a), std::vector<int>{EVT_MOUSELEAVE});
    EXPECT_EQ(Codes(b), std::vector<int>{});
    // The children of the modal object count as part of it.
    EXPECT_EQ(m_input->IsInputAllowed(inside->GetId()), 1);
    EXPECT_EQ(m_input->IsInputAllowed(b->GetId()), 0);
    modal->Hide();  // a hidden modal object is forgotten
    // No frame runs after Hide, so IsInputAllowed itself has to notice that the modal object is no
    // longer shown.
    EXPECT_EQ(m_input->IsInputAllowed(b->GetId()), 1);
    EXPECT_EQ(m_input->GetModalObject(), 0);
}

TEST_F(InputTest, ListenerHearsFirstAndDisabledInputRaisesNothing) {
    // The listener stands far from the pointer, so the mouse events it records reach it as the
    // listener and not because the pointer hit it.
    RecordingEntity* listener = Listening(700, 500, {EVT_MOUSEMOVE, EVT_ACTIVATE, EVT_KEYDOWN});
    RecordingEntity* e = Listening(100, 100, {EVT_MOUSEMOVE, EVT_ACTIVATE});
    EXPECT_EQ(m_input->SetInputListener(listener->GetId()), 0);
    m_core.SendMessage(MOD_INPUT, MSG_INPUT_DISABLE, 0);
    EXPECT_EQ(m_input->OnMouseMove(100, 100, 0), 0);
    EXPECT_EQ(m_input->OnKeyDown('A', 1, 0), 0);
    m_input->OnLButtonDown(100, 100, 0);  // activation still happens
    // Move and key were dropped while input was disabled. The activation went to the listener
    // alone: e binds EVT_ACTIVATE too, but its list further down does not contain it.
    EXPECT_EQ(Codes(listener), std::vector<int>{EVT_ACTIVATE});
    m_core.SendMessage(MOD_INPUT, MSG_INPUT_ENABLE, 0);
    m_input->OnMouseMove(100, 100, 0);
    m_input->OnKeyDown('A', 1, 0);
    EXPECT_EQ(Codes(listener), (std::vector<int>{EVT_MOUSEMOVE, EVT_KEYDOWN}));
    EXPECT_EQ(Codes(e), std::vector<int>{EVT_MOUSEMOVE});
}

TEST_F(InputTest, FocusLossReleasesButtonsAndZeroesTheState) {
    RecordingEntity* e = Listening(
        100, 100, {EVT_DEACTIVATE, EVT_LBUTTONUP, EVT_MOUSELEAVE, EVT_KILLFOCUS, EVT_ACTIVATE});
    e->SetFocusable(true);
    m_input->OnMouseMove(100, 100, 0);
    m_input->OnLButtonDown(100, 100, 0);
    // Hiding the cursor first gives OnKillFocus something to restore, which the ShowCursor check
    // below relies on.
    m_input->ShowCursor(false);
    Codes(e);
    EXPECT_EQ(m_input->OnKillFocus(), 0);
    // The order and the number of events are both fixed here, including two EVT_MOUSELEAVE. The
    // closing EVT_KILLFOCUS shows that the press had given e the focus, since the test never calls
    // SetFocus.
    EXPECT_EQ(Codes(e), (std::vector<int>{EVT_DEACTIVATE, EVT_LBUTTONUP, EVT_MOUSELEAVE,
                                          EVT_MOUSELEAVE, EVT_KILLFOCUS}));
    InputState s;
    m_input->GetInputState(&s);
    EXPECT_EQ(s.flags, 0u);
    EXPECT_EQ(s.hoveredId, 0);
    EXPECT_EQ(s.focusedId, 0);
    // ShowCursor returns its counter after the change, so subtracting 1 gives the count that
    // OnKillFocus left. A count of 0 or more means visible. The call below puts the counter back.
    EXPECT_GE(plat::ShowCursor(1) - 1, 0);  // the system cursor shows again
    plat::ShowCursor(0);
    m_input->OnMouseMove(100, 100, 0);
    m_input->OnLButtonDown(100, 100, 0);  // the next press activates again
    EXPECT_EQ(Codes(e), std::vector<int>{EVT_ACTIVATE});
}

TEST_F(InputTest, TheWindowGettingTheKeyboardBackGivesTheFocusBackToWhatHeldIt) {
    RecordingEntity* edit = Listening(100, 100, {EVT_KILLFOCUS, EVT_SETFOCUS, EVT_CHAR});
    RecordingEntity* other = Listening(300, 100, {EVT_SETFOCUS});
    edit->SetFocusable(true);
    other->SetFocusable(true);
    auto focused = [this] {
        InputState s;
        m_input->GetInputState(&s);
        return s.focusedId;
    };
    // The focus returns to edit if nothing happened meanwhile. It stays at 0 if edit can no longer
    // be seen, and a focus set during the absence wins over the remembered one.
    struct Case {
        const char* name;
        std::function<void()> between;  // what happens while the window has no keyboard
        int focus;                      // afterwards
    } cases[] = {
        {"nothing", [] {}, edit->GetId()},
        {"the edit hidden", [&] { edit->Hide(); }, 0},
        {"another object focused", [&] { m_input->SetFocus(other->GetId()); }, other->GetId()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        edit->Show();
        // Clearing the focus first makes the next call a real change in each case, whatever the
        // previous case left focused.
        m_input->SetFocus(0);
        m_input->SetFocus(edit->GetId());
        Codes(edit);
        m_input->OnKillFocus();
        EXPECT_EQ(focused(), 0);
        c.between();
        m_input->OnSetFocus();
        EXPECT_EQ(focused(), c.focus);
        // Only the first return of the keyboard gives it back.
        m_input->OnKillFocus();
        // At this second loss nothing is focused any more, so the OnSetFocus that follows has
        // nothing to give back.
        m_input->OnKillFocus();
        m_input->OnSetFocus();
        EXPECT_EQ(focused(), 0);
    }
    // Typed characters reach the edit again once the keyboard is back.
    edit->Show();
    m_input->SetFocus(edit->GetId());
    m_input->OnKillFocus();
    m_input->OnSetFocus();
    Codes(edit);
    m_input->OnChar('7', 1, 0);
    EXPECT_EQ(Codes(edit), std::vector<int>{EVT_CHAR});
}

TEST_F(InputTest, EventRecordsAndStatesGoBackToTheirPools) {
    RecordingEntity* e = Listening(100, 100, {EVT_MOUSEMOVE});
    e->BindEventTo(EVT_MOUSEMOVE, e->GetId(), EVT_CLICK, 7, 99);  // its own second parameter
    const int64_t before = MemoryPool::GetUsedBytes();
    // The y value runs from 100 to 104 and differs from one call to the next, so each call is a
    // real move, and all of them stay inside e.
    for (int i = 0; i < 200; ++i) m_input->OnMouseMove(100, 100 + (i % 5), 0);
    EXPECT_GT(MemoryPool::GetUsedBytes(), before);
    std::vector<EventRecord> got;
    e->onEvent = [&](const EventRecord& r) { got.push_back(r); };
    Codes(e);
    Frame(101);  // the input module takes its blocks back when it runs
    // Each of the 200 moves meets two bindings, the plain one and the one that sends EVT_CLICK,
    // which makes 400 records. The plain one comes first, so got[1] is the first EVT_CLICK.
    EXPECT_EQ(got.size(), 400u);
    EXPECT_EQ(got[1].code, EVT_CLICK);
    // This binding brings its own number, so param2 is 99 here and not the address of an
    // InputState.
    EXPECT_EQ(got[1].param2, 99);
    // The count must be exactly the old one: a single block not given back would show.
    EXPECT_EQ(MemoryPool::GetUsedBytes(), before);
}

TEST_F(InputTest, CursorEntersAndLeavesTheWindow) {
    plat::Window window;
    ASSERT_TRUE(
        window.CreateEx(0, nullptr, "w", plat::WS_POPUP, plat::RECT{100, 100, 300, 300}, 0, 0));
    m_core.Start(window.m_hWnd);
    RecordingEntity* listener = Listening(700, 500, {EVT_WINDOWENTER, EVT_WINDOWLEAVE});
    m_input->SetInputListener(listener->GetId());
    // No OnMouseMove is called in this test. The module reads the cursor position when it runs.
    // The window spans 100 to 300 on both axes, so 150 is inside and the later 350 is past its
    // right edge.
    plat::SetCursorPos(150, 150);
    Frame(101);
    Frame(101);
    EXPECT_EQ(Codes(listener), std::vector<int>{EVT_WINDOWENTER});
    plat::SetCursorPos(350, 150);
    Frame(101);
    EXPECT_EQ(Codes(listener), std::vector<int>{EVT_WINDOWLEAVE});
}

TEST_F(InputTest, SoftwareCursorObjectIsAskedToUpdate) {
    RecordingEntity* cursor = Listening(10, 10, {});
    // The object is found by this name; it binds no codes at all.
    cursor->SetName("object_cursor");
    m_input->UpdateCursor();
    ASSERT_EQ(cursor->events.size(), 1u);  // at once, not through a binding
    EXPECT_EQ(cursor->events[0].code, EVT_CURSOR_UPDATE);
    m_objects->RemoveObject(cursor->GetId());
    m_input->SetCursor(plat::LoadCursor(0, plat::IDC_HAND));
    EXPECT_EQ(plat::GetCursor(), plat::IDC_HAND);
    // The cursor shape is shared by the whole process, so the arrow is put back for later tests.
    m_input->SetCursor(plat::LoadCursor(0, plat::IDC_ARROW));
}

}  // namespace

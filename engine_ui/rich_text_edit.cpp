// The rich text view under the pointer and the keys: hit tests, mouse selection with scrolling at
// the edges, word and character selection, the inverting selection canvas, copy and paste, the
// blinking caret with the input method's position, caret movement, and deleting, hiding and
// showing runs.
#include <algorithm>

#include "engine/canvas_entity.h"
#include "engine/game_core.h"
#include "engine_ui/inline_object.h"
#include "engine_ui/rich_text.h"
#include "platform/display.h"

// ---- hit tests ----

double RichText::LineExtra(const TextRun* run) const {
    return m_lineSpacing >= 0 ? m_lineSpacing * (run->Bottom() - run->lineTop) : -m_lineSpacing;
}

// The gap under a line counts as part of that line, so a point between two lines still hits the
// upper one. The bottom can be fractional: 15 high at spacing 0.5 ends at 22.5, and row 22 is
// inside.
bool RichText::InHitBox(const TextRun* run, int y) const {
    return y >= run->lineTop && y < run->Bottom() + LineExtra(run);
}

TextRun* RichText::FindRunAtPoint(int x, int y) const {
    for (TextRun* r = m_head; r; r = r->next)
        if (!(r->flags & RUN_HIDDEN) && x >= r->x && x < r->Right() && InHitBox(r, y)) return r;
    return nullptr;
}

// Returns the run the caret would stand before. The left half of a run gives the run itself, the
// right half gives the next one, so a click lands on the nearer edge. nullptr means both "after
// the last run" and "nothing hit"; UpdateCaret and SetSelection take it as the end of the text.
TextRun* RichText::FindCaretRunAt(int x, int y) const {
    for (TextRun* r = m_head; r; r = r->next) {
        if (r->flags & RUN_HIDDEN) continue;
        const int half = r->x + r->width / 2;
        if (InHitBox(r, y) && x >= r->x && x < half) return r;
        if (InHitBox(r, y) && x >= half && x < r->Right()) return r->next;
        // Right of a line that ends in a line feed: the line feed.
        if (!SingleLine() && (r->flags & RUN_NEWLINE) && r->Bottom() > y) return r;
    }
    return nullptr;
}

// Returns the run where a selection stops, which is itself not selected. nullptr selects to the
// end of the text.
TextRun* RichText::FindSelectionEnd(int x, int y) const {
    for (TextRun* r = m_head; r; r = r->next) {
        if (r->flags & RUN_HIDDEN) continue;
        const int half = r->x + r->width / 2;
        if (InHitBox(r, y) && x >= r->x && x < half) return r;
        if (InHitBox(r, y) && x >= half && x < r->Right()) return r->next;
        // The point is right of the line's end. With the next line at lineTop 20 and y 10, the
        // runs inside the line fail this test and the last one passes, so the end becomes the
        // first run of the next line and the whole line, line feed included, is selected.
        if (r->next && y < r->next->lineTop) return r->next;
    }
    return nullptr;
}

TextRun* RichText::LastRunOfLine(TextRun* run) const {
    if (!run) return nullptr;
    while (run->next && run->next->lineTop == run->lineTop) run = run->next;
    return run;
}

// Walks from the head, so it costs a pass over the text. The head gives nullptr; nullptr or a run
// that is not in the list gives the last run.
TextRun* RichText::FindPrevRun(const TextRun* run) const {
    TextRun* before = nullptr;
    for (TextRun* r = m_head; r && r != run; r = r->next) before = r;
    return before;
}

int RichText::IndexOf(const TextRun* run) const {
    if (!run) return -1;
    int i = 0;
    for (const TextRun* r = m_head; r; r = r->next, ++i)
        if (r == run) return i;
    return -1;
}

// A negative index, or one past the end, gives nullptr. Hidden runs are counted, as in IndexOf.
TextRun* RichText::RunAtIndex(int index) const {
    if (index < 0) return nullptr;
    TextRun* r = m_head;
    for (; r && index > 0; --index) r = r->next;
    return r;
}

// ---- selection ----

void RichText::EnableSelection(bool on) {
    if (!m_textCanvas) return;
    if (on) {
        for (int code : {EVT_LBUTTONDOWN, EVT_LBUTTONUP, EVT_DRAG, EVT_LBUTTONDBLCLK})
            m_textCanvas->BindEventTo(code, GetId(), code, 0, 0);
        ListenEvent(EVT_KEYDOWN);
        m_flags |= RTV_SELECTABLE;
        return;
    }
    // Button down and up stay bound here; OnMouseDrag and OnDoubleClick also test RTV_SELECTABLE
    // themselves.
    for (int code : {EVT_DRAG, EVT_LBUTTONDBLCLK}) m_textCanvas->UnbindEvent(code);
    UnbindEvent(EVT_KEYDOWN);
    m_flags &= ~RTV_SELECTABLE;
}

void RichText::SetSelection(TextRun* from, TextRun* to) {
    // The list order decides which end is the start.
    if (from && to && IndexOf(to) < IndexOf(from)) std::swap(from, to);
    // A null end stands for the position after the last run, so it can only be the later end:
    // (null, r) becomes r up to the end. With both null, DrawSelection returns at once and the old
    // selection stays.
    if (!from) std::swap(from, to);
    DrawSelection(from, to);
}

// Hit tests both stored content points again on each call, so the result follows the present
// layout. It does nothing unless m_dragging is set, which is why OnDoubleClick sets it for a
// moment.
void RichText::UpdateSelection() {
    if (!m_dragging) return;
    SetSelection(FindCaretRunAt(m_anchor.x, m_anchor.y),
                 FindSelectionEnd(m_current.x, m_current.y));
}

// Stores and paints the half-open range from..to, where a null end runs to the last run. The caret
// is hidden, as a selection and a caret are not shown together. The ends are stored before the
// canvas test, so copy and delete work without a selection canvas.
TextRun* RichText::DrawSelection(TextRun* from, TextRun* to) {
    if (!from) return nullptr;
    HideCaret();
    m_selStart = from;
    m_selEnd = to;
    if (!m_selectionCanvas) return from;
    m_selectionCanvas->Show();
    m_selectionCanvas->Clear();
    m_selectionCanvas->Invalidate();
    for (TextRun* r = from; r && r != to; r = r->next) {
        if (r->flags & RUN_HIDDEN) continue;
        // Runs are kept in content coordinates, so the scroll offset comes off here. The right and
        // bottom edges are exclusive in the hit tests, hence the -1. The line gap is included so
        // that the bands of neighbouring lines meet.
        m_selectionCanvas->DrawRect(r->x - m_scrollX, r->lineTop - m_scrollY,
                                    r->Right() - m_scrollX - 1,
                                    int(r->Bottom() + LineExtra(r)) - m_scrollY - 1, true);
    }
    return from;
}

int RichText::ClearSelection() {
    if (m_selectionCanvas) {
        m_selectionCanvas->Clear();
        m_selectionCanvas->Hide();
        m_selectionCanvas->Invalidate();
    }
    // Callers that want to put the caret at an old end must read it before this, and must call
    // UpdateCaret after, as the caret stays hidden.
    m_selStart = m_selEnd = nullptr;
    m_dragging = 0;
    return 1;
}

void RichText::SelectAll() {
    if (!m_head) return;
    m_anchor = plat::POINT{m_head->x, m_head->y};
    m_current = plat::POINT{m_last->Right(), m_last->y};
    DrawSelection(m_head, nullptr);
}

// One pass over the list, remembering where the current word began and whether the clicked run was
// in it. In "ab cd" with a click on d, the space drops the word that began at a, c starts a new
// one, and the text ends with holds set, so c up to the end is drawn. The anchor and current
// points move along with each word.
TextRun* RichText::SelectWordAt(int x, int y) {
    TextRun* clicked = FindRunAtPoint(x, y);
    TextRun* wordStart = nullptr;
    bool holds = false;
    for (TextRun* r = m_head; r; r = r->next) {
        // The code of an object run is an object id, so it must not be compared with a space: an
        // object with id 32 would split the word.
        const bool separator =
            (r->flags & RUN_NEWLINE) || (!(r->flags & RUN_OBJECT) && r->code == ' ');
        if (separator) {
            if (holds && wordStart) {
                DrawSelection(wordStart, r);
                return wordStart;
            }
            wordStart = nullptr;
            continue;
        }
        if (!wordStart) {
            wordStart = r;
            m_anchor = plat::POINT{r->x, r->y};
        }
        m_current = plat::POINT{r->Right(), r->y};
        holds = holds || r == clicked;
    }
    if (holds && wordStart) DrawSelection(wordStart, nullptr);
    return wordStart;
}

std::string RichText::SelectedText() const {
    std::string out;
    if (!m_selStart) return out;
    for (const TextRun* r = m_selStart; r && r != m_selEnd; r = r->next) out += RunText(r);
    return out;
}

void RichText::CopySelection() {
    // Masked text must not reach the clipboard in the clear, and a selection still being dragged
    // is not final.
    if ((m_flags & RTV_MASKED) || m_dragging || !m_selStart) return;
    const std::string text = SelectedText();
    if (!text.empty()) plat::SetClipboardText(text);
}

void RichText::PasteClipboard() {
    const std::string text = plat::GetClipboardText();
    if (!text.empty()) AppendText(text.c_str());
}

// ---- pointer ----

void RichText::OnMouseDrag(int x, int y) {
    if (!(m_flags & RTV_SELECTABLE) || !m_dragging) return;
    const plat::RECT r = GetViewRect();
    // Above the view the point goes to the left end of the top row, below it to the right end of
    // the bottom row, so leaving the view takes whole lines in. The clamped point then lands
    // exactly on an edge row, which the scroll tests below compare for.
    if (y < r.top) {
        x = r.right > r.left ? r.left : r.right - 1;
        y = r.top;
    } else if (y >= r.bottom) {
        x = r.right - 1;
        y = r.bottom - 1;
    } else {
        x = std::clamp(x, int(r.left), int(r.right) - 1);
    }
    plat::POINT p{x, y};
    ClientToContent(&p);
    if (p.y == m_scrollY) {
        ScrollUp();
        // The scroll has moved m_scrollY, so the point is put back on the edge row; otherwise the
        // selection would end at the row that was there before.
        p.y = m_scrollY;
    } else if (p.y == m_scrollY + m_viewHeight - 1) {
        ScrollDown();
        p.y = m_scrollY + m_viewHeight - 1;
    }
    const int step = std::max(1, GetFontSize() / 2);
    if (p.x == m_scrollX && m_scrollX > 0) {
        m_scrollX = std::max(0, m_scrollX - step);
        RequestRedraw();
    } else if (p.x == m_scrollX + m_viewWidth - 1 && m_scrollX + m_viewWidth < m_contentWidth) {
        // Stops at the right end of the content: width 500 in a view of 200, at 295 with a step of
        // 8, gives 300 and not 303.
        m_scrollX = std::min(m_contentWidth - m_viewWidth, m_scrollX + step);
        RequestRedraw();
    }
    m_current = p;
    UpdateSelection();
}

void RichText::OnMouseUp(int, int) {
    m_dragging = 0;
}

void RichText::OnDoubleClick(int x, int y) {
    if (!(m_flags & RTV_SELECTABLE)) return;
    plat::POINT p{x, y};
    ClientToContent(&p);
    if (m_dragging) ClearSelection();
    TextRun* run = FindRunAtPoint(p.x, p.y);
    if (!run) return;
    // UpdateSelection works only during a drag, so one is pretended until the end of this method.
    m_dragging = 1;
    if (run->flags & RUN_DOUBLE) {
        // One Chinese character.
        TextRun* anchorRun = FindCaretRunAt(m_anchor.x, m_anchor.y);
        // The anchor gives the run itself when the press was on its left half and the next run
        // when it was on the right half. For a run at x 40 and 16 wide, 43 gives the run and 52
        // the next one; both must end the selection at the next run.
        TextRun* end = anchorRun == run ? run->next : anchorRun;
        if (end)
            m_current = plat::POINT{end->x, end->y};
        else
            m_current = plat::POINT{run->Right(), run->y};
        m_anchor = plat::POINT{run->x, run->y};
        UpdateSelection();
    } else {
        SelectWordAt(p.x, p.y);
    }
    m_dragging = 0;
}

void RichText::OnKeyDown(int key, int) {
    if (m_dragging) return;
    // A negative key state means the key is held down.
    if (key == 'C' && plat::GetKeyState(plat::VK_CONTROL) < 0) CopySelection();
}

// ---- caret ----

void RichText::CreateCaret() {
    if (m_caretCanvas || !m_selectionCanvas) return;
    auto* caret = CreateCanvas(1, 10, 0x000000);
    if (!caret) return;
    m_caretCanvas = caret;
    // Just above the selection canvas, so the selection does not cover the caret.
    caret->SetZ(m_selectionCanvas->GetZ() + 0.01);
    const plat::RECT clip = GetViewRect();
    caret->SetClipRect(clip.left, clip.top, clip.right, clip.bottom);
    m_selectionCanvas->AddChild(
        caret, LINK_OWNED | LINK_ANGLE | LINK_INVALIDATE | LINK_CLIP | LINK_Z | LINK_MOVE);
}

bool RichText::CaretShown() const {
    return m_caretCanvas && m_caretCanvas->IsVisible();
}

void RichText::SetCaretColor(uint32_t color) {
    // The caret canvas is only ever cleared with its back colour: the same colour shows no change.
    if (!m_caretCanvas || m_caretCanvas->GetBackColor() == color) return;
    m_caretCanvas->SetBackColor(color);
    m_caretCanvas->Clear();
    m_caretCanvas->Invalidate();
}

// Puts the caret before the run, or after the last run for nullptr. The position is stored even
// when there is no caret canvas, but then 0 is returned and nothing is drawn. The caret is sized,
// shown and its blinking restarted on each call.
int RichText::UpdateCaret(TextRun* run) {
    m_caretRun = run;
    if (!m_caretCanvas || !m_textCanvas) return 0;
    const int left = int(m_textCanvas->GetLeft()), top = int(m_textCanvas->GetTop());
    int h = 0, bottom = 0, x = 0;
    const TextRun* last = m_last;
    if (run) {
        h = run->Bottom() - run->lineTop;
        bottom = top + run->Bottom() - m_scrollY;
        x = left + run->x - m_scrollX;
    } else if (!last) {
        // With no text there is no run to measure, so the height comes from the view or the font.
        h = SingleLine() ? m_viewHeight : GetFontSize();
        bottom = top + h;
        x = left + 1;
    } else if (!(last->flags & RUN_NEWLINE) || SingleLine()) {
        h = last->Bottom() - last->lineTop;
        bottom = top + last->Bottom() - m_scrollY;
        x = left + last->x + last->width - m_scrollX;
    } else {
        h = last->Bottom() - last->lineTop;
        // The new line has no run yet, so it is taken to be as high as the line feed: at y 40 and
        // height 20 its bottom is at 80.
        bottom = top + last->y + 2 * last->height - m_scrollY;  // the start of the next line
        x = left + 1;
    }
    h = std::max(1, h);
    m_caretCanvas->SetCanvasSize(1, h);
    // Naming the base class bypasses any override of Resize.
    m_caretCanvas->EntityBase::Resize(1, h);
    m_caretCanvas->Clear();
    m_caretCanvas->Show();
    // The caret is placed by the middle of its height: a bottom of 100 and a height of 16 give 92.
    m_caretCanvas->MoveTo(x + 1, bottom - h / 2.0);
    m_caretCanvas->Invalidate();
    // The old blink is stopped first, or each caret move would add another one to it.
    StopActions(m_caretCanvas->GetId());
    ActionBlink(m_caretCanvas, 1.0, -1, 500, 1.0, 0.0, nullptr);
    if (GameCore* core = GetCore())
        plat::ImmSetCompositionPos(core->GetWindow(), plat::POINT{x, bottom - h});
    return 1;
}

void RichText::HideCaret() {
    if (!m_caretCanvas) return;
    StopActions(m_caretCanvas->GetId());
    m_caretCanvas->Hide();
    m_caretCanvas->Invalidate();
}

void RichText::CaretLeft() {
    if (m_dragging) return;
    if (m_selStart) {
        // Read before ClearSelection, which sets both ends to nullptr. The key only folds the
        // selection to its start and moves no further.
        TextRun* start = m_selStart;
        ClearSelection();
        UpdateCaret(start);
        return;
    }
    if (!CaretShown() || m_caretRun == m_head || !m_head) return;
    // A null caret run is the end of the text, so the run before it is the last one.
    TextRun* target = m_caretRun ? FindPrevRun(m_caretRun) : m_last;
    if (!target) return;
    m_caretRun = target;
    if (target->x < m_scrollX) {
        m_scrollX = target->x;
        RequestRedraw();
    } else if (target->y < m_scrollY) {
        ScrollUp();
    }
    UpdateCaret(target);
}

void RichText::CaretRight() {
    if (m_dragging) return;
    if (m_selStart) {
        TextRun* end = m_selEnd;
        ClearSelection();
        UpdateCaret(end);
        return;
    }
    if (!CaretShown() || !m_caretRun) return;
    TextRun* target = m_caretRun->next;
    if (!target) {
        ScrollToEnd();
        UpdateCaret(nullptr);
        return;
    }
    m_caretRun = target;
    if (SingleLine()) {
        if (target->x + target->width + 2 > m_scrollX + m_viewWidth) {
            m_scrollX = target->x + target->width - m_viewWidth - 1;
            m_scrollX = std::max(0, m_scrollX);
            RequestRedraw();
        }
    } else if (target->Bottom() > m_scrollY + m_viewHeight) {
        ScrollDown();
    }
    UpdateCaret(target);
}

void RichText::CaretUp() {
    if (m_dragging || !m_head) return;
    // Unlike in CaretLeft, there is no return after folding the selection: the caret then goes up
    // a line from its start.
    if (m_selStart) {
        TextRun* start = m_selStart;
        ClearSelection();
        UpdateCaret(start);
    }
    if (!CaretShown()) return;
    int targetX = 0, y = 0;
    if (m_caretRun) {
        if (m_caretRun->lineTop == m_contentTop) return;  // the first line
        // The upper line is found by stepping y up a pixel at a time until FindRunAt answers with
        // a different run than for the caret's own line, or the top of the content is reached.
        const TextRun* here = FindRunAt(m_caretRun->lineTop);
        y = m_caretRun->lineTop;
        while (y > m_contentTop && FindRunAt(y) == here) --y;
        targetX = m_caretRun->x;
    } else {
        // From the end: the last line, at its right edge (its start after a line feed).
        y = m_last->lineTop;
        targetX = (m_last->flags & RUN_NEWLINE) ? 0 : m_last->Right();
        if (m_last->flags & RUN_NEWLINE) y = m_last->lineTop;
    }
    TextRun* lineRun = FindRunAt(y);
    TextRun* target =
        lineRun ? FindCaretRunAt(targetX, (lineRun->lineTop + lineRun->Bottom()) / 2) : nullptr;
    // A point on the right half of a line's last run gives the first run of the line below. That
    // would leave the caret where it came from, so the last run of the wanted line is used.
    if (target && lineRun && target->lineTop != lineRun->lineTop) target = nullptr;
    if (!target && lineRun) target = LastRunOfLine(lineRun);
    if (!target) return;
    if (target->lineTop < m_scrollY) ScrollUp();
    UpdateCaret(target);
}

void RichText::CaretDown() {
    if (m_dragging || !m_head) return;
    if (m_selStart) {
        // When the selection reached the end of the text this is nullptr, and the test below then
        // stops the move: there is no line further down.
        TextRun* end = m_selEnd;
        ClearSelection();
        UpdateCaret(end);
    }
    if (!CaretShown() || !m_caretRun) return;
    TextRun* next = m_caretRun->next;
    while (next && next->lineTop == m_caretRun->lineTop) next = next->next;
    if (!next) {
        ScrollToEnd();
        UpdateCaret(nullptr);
        return;
    }
    // Asked at the middle of the line: the gap below the line above reaches into its top row.
    TextRun* target = FindCaretRunAt(m_caretRun->x, (next->lineTop + next->Bottom()) / 2);
    if (!target || target->lineTop != next->lineTop) target = LastRunOfLine(next);
    if (target->Bottom() > m_scrollY + m_viewHeight) ScrollDown();
    UpdateCaret(target);
}

// ---- run editing ----

void RichText::DeleteRuns(TextRun* from, TextRun* to) {
    // Removes from..to without to itself; a null to cuts to the end. Equal ends mean that one run.
    // A to that is not null must stand after from in the list.
    if (!from) return;
    if (from == to) to = from->next;
    TextRun* cut = DetachFrom(from);
    if (!cut) return;
    bool selectionCut = false;
    for (TextRun* r = cut; r && r != to;) {
        TextRun* next = r->next;
        // Noted while the runs are still there, because the selection ends are bare pointers and
        // must not keep pointing at a removed run.
        selectionCut = selectionCut || r == m_selStart || r == m_selEnd;
        RemoveObjectRun(r);
        r = next;
    }
    // The rest closes up; the caret stands where the cut was.
    AttachRuns(to);
    m_caretRun = to;
    // A selection that lost an end goes; one that kept both is drawn where its runs now stand.
    if (selectionCut) ClearSelection();
    ApplyLimit();
    if (m_selStart) DrawSelection(m_selStart, m_selEnd);
}

bool RichText::DeleteSelection() {
    // The result tells the caller whether there was a selection to delete. DeleteForward then
    // takes its selection branch.
    if (!m_selStart || !(m_flags & RTV_CARET)) return false;
    DeleteForward();
    return true;
}

void RichText::DeleteForward() {
    if (!m_head) return;
    if (m_selStart) {
        // The ends are passed by value, so it does no harm that DeleteRuns clears the members on
        // the way. It leaves m_caretRun at the first run after the cut, where UpdateCaret shows
        // the caret again.
        DeleteRuns(m_selStart, m_selEnd);
        ClearSelection();
        UpdateCaret(m_caretRun);
    } else if (CaretShown() && m_caretRun) {
        DeleteRuns(m_caretRun, m_caretRun->next);
        UpdateCaret(m_caretRun);
    }
    RecountLines();
    RequestRedraw();
}

void RichText::DeleteBackward() {
    if (m_selStart) {
        DeleteRuns(m_selStart, m_selEnd);
        ClearSelection();
        UpdateCaret(m_caretRun);
    } else if (CaretShown() && m_head && m_caretRun != m_head) {
        TextRun* before = m_caretRun ? FindPrevRun(m_caretRun) : m_last;
        if (before) {
            // Scrolls back by the width that goes away, so the text before the caret stays in
            // view.
            if (m_scrollX > 0) m_scrollX = std::max(0, m_scrollX - before->width);
            // Read before the cut, since before is gone afterwards.
            TextRun* after = before->next;
            DeleteRuns(before, after);
            UpdateCaret(after);
        }
    }
    RecountLines();
    RequestRedraw();
}

void RichText::DeleteRun(TextRun* run) {
    if (run) DeleteRuns(run, run->next);
}

void RichText::DeleteRunAt(int index) {
    if (index < 0 || index >= m_runCount) return;
    DeleteRun(RunAtIndex(index));
}

void RichText::RemoveObject(int objectId, bool deleteObject) {
    TextRun* run = m_head;
    while (run && !((run->flags & RUN_OBJECT) && run->code == uint32_t(objectId))) run = run->next;
    if (!run) return;
    // With deleteObject false the run forgets its object before it is cut, so the object outlives
    // the run.
    if (!deleteObject) {
        run->code = 0;
        m_objectMap.erase(run);
    }
    DeleteRuns(run, run->next);
}

void RichText::HideRunAt(int index) {
    TextRun* run = RunAtIndex(index);
    if (!run) return;
    // The run stays in the list and keeps its index; hit tests and selection drawing pass over it.
    run->flags |= RUN_HIDDEN;
    ResetLineIndex();
    if (run->flags & RUN_OBJECT)
        if (auto* object = dynamic_cast<InlineObject*>(GetObjectById(int(run->code))))
            object->Hide();
}

void RichText::ShowRunAt(int index) {
    if (TextRun* run = RunAtIndex(index)) run->flags &= ~RUN_HIDDEN;
    ResetLineIndex();
}

void RichText::ShowAllRuns() {
    for (TextRun* r = m_head; r; r = r->next) r->flags &= ~RUN_HIDDEN;
    ResetLineIndex();
}

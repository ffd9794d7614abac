// The rich text view on screen: keeping the end in view, scroll offsets and steps, the scroll
// bars, the coalesced redraw with its frame cache, inline objects placed by the redraw, and the
// view's events with the link hover and clicks.
#include <algorithm>
#include <cstring>

#include "engine/canvas_entity.h"
#include "engine/engine_messages.h"
#include "engine/input_state.h"
#include "engine_ui/control_cursor.h"
#include "engine_ui/inline_object.h"
#include "engine_ui/link_object.h"
#include "engine_ui/rich_text.h"
#include "engine_ui/scroll_bar.h"

// ---- keeping the end in view ----

int RichText::EnsureVisible() {
    // With automatic height the view takes the height of its content, as long as the engine view
    // has more room left than the content needs. Otherwise control falls through to the scrolling
    // below, so a text too tall to fit is scrolled instead.
    if (m_flags & RTV_AUTOHEIGHT) {
        plat::RECT engineView;
        EngineObject::GetViewRect(&engineView);
        const int room = (engineView.bottom - engineView.top) - int(GetHeight());
        if (room > m_contentHeight && m_viewHeight != m_contentHeight && m_contentHeight > 0) {
            // Text area, body and background each get the new height, then the view moves back by
            // the shift of its top edge. If shrinking from 100 to 60 moves the top from 150 to
            // 170, MoveBy gets -20.
            const double top = GetTop();
            Resize(m_viewWidth, m_contentHeight);
            EntityBase* body = GetBody();
            body->EntityBase::Resize(m_viewWidth, m_contentHeight);
            m_backCanvas->SetCanvasSize(m_viewWidth, m_contentHeight);
            DrawBackground();
            MoveBy(0, top - GetTop());
            Invalidate();
            return 1;
        }
    }
    if (!(m_flags & RTV_AUTOSCROLL)) return 0;
    if (!SingleLine()) {
        if (m_caretRun) {
            const TextRun* r = m_caretRun;
            // The caret's line is left alone while it lies inside the view. With m_scrollY 100 and
            // a view of 50, a run with lineTop 140 and height 12 ends at 152, past 150, so its
            // line goes to the top of the view, or as near as the clamp in SetScrollOffset allows.
            if (r->lineTop < m_scrollY || r->lineTop + r->height >= m_scrollY + m_viewHeight)
                SetScrollOffset(r->lineTop);
        } else {
            ScrollToEnd();
        }
        return 1;
    }
    const int end = m_caretRun ? m_caretRun->x + m_caretRun->width : m_contentWidth;
    if (end - m_scrollX >= m_viewWidth) {
        // Two pixels stay free after the end: with end 310, m_scrollX 0 and a width of 300 the
        // offset becomes 12. It is set directly because SetScrollOffset would clamp it to 10 for a
        // content width of 310.
        m_scrollX = end + 2 - m_viewWidth;
        RequestRedraw();
    }
    return 1;
}

// ---- scrolling ----

void RichText::SetScrollOffset(int offset) {
    // The size tests come before the clamps because std::clamp needs its lower bound not to exceed
    // the upper one. Offsets are content coordinates: with m_contentTop 40, a content height of
    // 500 and a view of 200 the vertical offset stays within 40 to 340.
    if (SingleLine()) {
        m_scrollX =
            m_contentWidth < m_viewWidth ? 0 : std::clamp(offset, 0, m_contentWidth - m_viewWidth);
    } else if (m_contentHeight < m_viewHeight) {
        m_scrollY = m_contentTop;
    } else {
        m_scrollY = std::clamp(offset, m_contentTop, m_contentTop + m_contentHeight - m_viewHeight);
    }
    RequestRedraw();
    // RequestRedraw may just schedule the drawing, so the selection is placed for the new offset
    // at once.
    if (m_selStart) DrawSelection(m_selStart, m_selEnd);
}

void RichText::ScrollUp() {
    if (SingleLine()) {
        // A single line pages by a whole view width, and the clamp in SetScrollOffset stops it at
        // the left edge.
        if (m_scrollX > 0) SetScrollOffset(m_scrollX - m_viewWidth);
        return;
    }
    if (m_scrollY <= m_contentTop) return;
    const TextRun* first = FindRunAt(m_scrollY);
    // The step is three times the height of the first line in view, measured from the line's top
    // to its bottom so that smaller runs in it don't shorten it. A line from 100 to 116 gives a
    // step of 48. The canvas font size stands in when no run is found.
    const int line = first ? first->Bottom() - first->lineTop : GetScrollStep();
    SetScrollOffset(std::max(m_contentTop, m_scrollY - 3 * line));
}

void RichText::ScrollDown() {
    if (SingleLine()) {
        if (m_contentWidth >= m_viewWidth) SetScrollOffset(m_scrollX + m_viewWidth);
        return;
    }
    if (m_contentHeight < m_viewHeight) return;
    const TextRun* first = FindRunAt(m_scrollY);
    const int line = first ? first->Bottom() - first->lineTop : GetScrollStep();
    SetScrollOffset(m_scrollY + 3 * line);
}

void RichText::ScrollToEnd() {
    if (SingleLine()) {
        if (m_contentWidth < m_viewWidth) return;
        m_scrollX = m_contentWidth - m_viewWidth;
    } else {
        // Content shorter than the view has no end to scroll to, so the offset stays as it is.
        if (m_contentHeight < m_viewHeight) return;
        m_scrollY = m_contentTop + m_contentHeight - m_viewHeight;
    }
    RequestRedraw();
}

void RichText::ScrollToTop() {
    if (m_scrollY == m_contentTop) return;
    m_scrollY = m_contentTop;
    RequestRedraw();
}

int RichText::GetScrollStep() const {
    if (!m_textCanvas) return 0;
    FontStyle style;
    m_textCanvas->GetFontStyle(&style);
    return style.size;
}

// ---- scroll bars ----

ScrollBar* RichText::AttachScrollBar() {
    const bool horizontal = SingleLine();
    // The reference makes the assignment further down fill the member for this direction. A second
    // call returns the bar already there, and without a background or an object module the result
    // is null.
    ScrollBar*& bar = horizontal ? m_hBar : m_vBar;
    if (bar || !m_backCanvas || !GetObjectModule()) return bar;
    const int first = horizontal ? CFG_SCROLLBAR_HORZ_BACK : CFG_SCROLLBAR_VERT_BACK;
    PictureView pictures[5];
    // The five settings must have consecutive numbers, in the order track, thumb, pattern, then
    // the up or left button and the down or right button. The track picture also sets the bar's
    // thickness, with 1 as the least.
    for (int i = 0; i < 5; ++i) {
        const char* name = GetStringSetting(first + i);
        GetRes(&pictures[i], name ? name : "", 0);
    }
    const int thickness = horizontal ? pictures[0].height : pictures[0].width;
    bar = new ScrollBar;
    GetObjectModule()->AddObject(bar, nullptr);
    bar->Create(GetId(), horizontal ? 100 : std::max(1, thickness),
                horizontal ? std::max(1, thickness) : 100, horizontal ? 0 : 1, 0);
    // It follows the background but keeps its own size: the view gives it its thickness and
    // the text's height (RichText::Resize). Sized with the background, it would take the whole
    // size of whatever sizes the view, its track, thumb and buttons stretched over it all.
    m_backCanvas->AddChild(
        bar, LINK_OWNED | LINK_ANGLE | LINK_INVALIDATE | LINK_HIDE_RESTORE | LINK_Z | LINK_MOVE);
    bar->SetTrackInfo(pictures[0]);
    bar->SetThumbInfo(pictures[1]);
    bar->SetPattern(pictures[2]);
    if (horizontal) {
        bar->CreateLeftButton(pictures[3]);
        bar->CreateRightButton(pictures[4]);
    } else {
        bar->CreateUpButton(pictures[3]);
        bar->CreateDownButton(pictures[4]);
    }
    // The bar starts hidden, in step with its shown flag, until UpdateScrollBar finds content
    // larger than the view.
    bar->Hide();
    return bar;
}

int RichText::UpdateScrollBar() {
    if (!(m_flags & RTV_SCROLLBAR) || !m_backCanvas) return 0;
    if (m_vBar) {
        double page = m_viewHeight;
        const double range = m_contentHeight;
        if (m_viewHeight >= m_contentHeight) {
            if (m_vBarShown) {
                // The shown flag changes before Resize so that the layout is made for the bar's
                // new state. Resize gets m_width and m_height, which include the bars; m_viewWidth
                // would lose the bar's share of the width.
                m_vBarShown = false;
                m_vBar->Hide();
                m_vBar->Invalidate();
                Resize(m_width, m_height);  // the text takes the bar's width back
            }
            // When the whole text fits, page and range are equal and the bar has nothing to
            // scroll.
            page = range;
        } else if (!m_vBarShown) {
            m_vBarShown = true;
            m_vBar->SetZ(m_backCanvas->GetZ() + 0.2);
            m_vBar->Show();
            m_vBar->Invalidate();
            Resize(m_width, m_height);  // the text wraps in the narrower area
        }
        // The bar counts from 0 while m_scrollY counts from m_contentTop, so the top is subtracted
        // here and added again in EVT_SCROLL. With a top of 400 and an offset of 450 the bar gets
        // 50.
        m_vBar->SetScrollInfo(m_scrollY - m_contentTop, page, range, GetScrollStep());
    }
    if (m_hBar) {
        double page = m_viewWidth;
        const double range = m_contentWidth;
        if (m_viewWidth >= m_contentWidth) {
            if (m_hBarShown) {
                m_hBarShown = false;
                m_hBar->Hide();
                m_hBar->Invalidate();
                Resize(m_width, m_height);
            }
            page = range;
        } else if (!m_hBarShown) {
            m_hBarShown = true;
            m_hBar->SetZ(m_backCanvas->GetZ() + 0.2);
            m_hBar->Show();
            m_hBar->Invalidate();
            Resize(m_width, m_height);
        }
        m_hBar->SetScrollInfo(m_scrollX, page, range, GetScrollStep());
    }
    return 1;
}

// ---- redraw ----

void RichText::RequestRedraw() {
    // Requests made while a redraw is waiting are merged into it: ten changes in a row cost one
    // drawing. Redraw clears the flag.
    if (m_redrawPending) return;
    if (m_flags & RTV_IMMEDIATE) {
        Redraw(true);
        return;
    }
    EventRecord done;
    // The 1 comes back as param1 in OnEvent, where it allows Redraw to use the cache.
    MakeEventRecord(&done, GetId(), CMD_RICHTEXT_REDRAW, 1, 0);
    // Without an object module no delay can run: the view draws now rather than never.
    if (!ActionDelay(5, &done).counter) {
        Redraw(true);
        return;
    }
    // Set once the delay is known to exist. Set earlier, a failed delay would leave the flag
    // standing with no event to clear it, and later requests would be dropped.
    m_redrawPending = 1;
}

plat::RECT RichText::GetViewRect() const {
    if (!m_textCanvas) return plat::RECT{};
    const int cx = int(m_textCanvas->GetX()), cy = int(m_textCanvas->GetY());
    // The canvas position is its centre, so half the size goes to each side. Halves are rounded
    // up: a width of 301 gives 151 on both sides, one pixel more than the view.
    const int hw = (m_viewWidth + 1) / 2, hh = (m_viewHeight + 1) / 2;
    return plat::RECT{cx - hw, cy - hh, cx + hw, cy + hh};
}

void RichText::UpdateObjectClip() {
    if (!m_textCanvas) return;
    const plat::RECT r = GetViewRect();
    m_textCanvas->SetClipRect(r.left, r.top, r.right, r.bottom);
    ClipObjects();
}

void RichText::ClipObjects() {
    const plat::RECT r = GetViewRect();
    // Objects are held by id and looked up at each use, so one that has gone since the last redraw
    // is skipped.
    for (int id : m_drawn)
        if (EntityBase* object = GetObjectById(id))
            object->SetClipRect(r.left, r.top, r.right, r.bottom);
}

int RichText::HideDrawnObjects() {
    if (!m_textCanvas) return 0;
    // This wipes the text pixels as well as the objects, so a caller that wants to keep the frame
    // must copy it first. Objects still in view are shown and attached again by DrawRun; the
    // others stay hidden and detached.
    m_textCanvas->Clear();
    m_textCanvas->Invalidate();
    for (int id : m_drawn) {
        EntityBase* object = GetObjectById(id);
        if (!object) continue;
        object->Hide();
        m_textCanvas->RemoveChild(id);
    }
    m_drawn.clear();
    return 1;
}

void RichText::Redraw(bool useCache) {
    // Cleared before anything else, even when there is no canvas, so that a request made during
    // the drawing can schedule the next one.
    m_redrawPending = 0;
    if (!m_textCanvas) return;
    // In a view with a caret, runs can be inserted or deleted before the last drawn run, where
    // DrawRun would still take the old pixels for current ones.
    if (m_flags & RTV_CARET) useCache = false;
    m_lastRedraw = GetTime();
    if (CaretShown()) UpdateCaret(m_caretRun);
    const int w = m_viewWidth, h = m_viewHeight;
    // The old frame helps just when it overlaps the new one, that is when the scroll moved by less
    // than the view's height. The large starting value of m_cachedTop keeps the first redraw from
    // using it.
    const bool cacheable = useCache && std::abs(m_scrollY - m_cachedTop) < h &&
                           m_cache.size() >= size_t(w) * size_t(h);
    // The copy must come before HideDrawnObjects, which clears the canvas these pixels are read
    // from.
    if (cacheable) std::memcpy(m_cache.data(), m_textCanvas->GetBits(), size_t(w) * size_t(h) * 4);
    HideDrawnObjects();
    TextRun* run = FindRunAt(m_scrollY);
    if (!run) return;
    // The bound is the last run of the previous redraw, by line and place: every run drawn now
    // is tested against it, and only then does it move (runs of one line differ in y by their
    // heights, so a bound moved run by run, or held as a y, took new runs for drawn ones).
    const TextRun* last = nullptr;
    for (; run && run->y < m_scrollY + h; run = run->next) {
        // A run outside the view sideways is not drawn but still becomes the last run, since the
        // bound follows the list and not what was visible.
        if (run->x + run->width >= m_scrollX && run->x < m_scrollX + w) DrawRun(run, cacheable);
        last = run;
    }
    if (last) {
        m_boundX = last->x;
        m_boundY = last->lineTop;
    }
    Invalidate();
    // DrawRun compares with the previous frame's offset, so the new one is stored after the loop.
    // UpdateScrollBar comes last because it may resize the view, which should find this frame's
    // state complete.
    m_cachedTop = m_scrollY;
    if (m_selStart) DrawSelection(m_selStart, m_selEnd);
    UpdateScrollBar();
}

void RichText::DrawRun(const TextRun* run, bool useCache) {
    if (run->flags & (RUN_HIDDEN | RUN_NODRAW)) return;
    if (run->flags & RUN_OBJECT) {
        EntityBase* object = GetObjectById(int(run->code));
        if (!object) return;
        // MoveTo takes the object's centre, so half the run's size is added, rounded up. With the
        // canvas at 50, run x 20, no scroll and width 15 the centre is at 50 + 20 + 8 = 78.
        const double x = m_textCanvas->GetLeft() + run->x - m_scrollX + (run->width + 1) / 2;
        const double y = m_textCanvas->GetTop() + run->y - m_scrollY + (run->height + 1) / 2;
        const plat::RECT clip = GetViewRect();
        object->SetClipRect(clip.left, clip.top, clip.right, clip.bottom);
        // A hidden view can be redrawn too, and its objects must not appear on screen without it.
        if (IsVisible()) object->Show();
        object->SetZ(m_textCanvas->GetZ() + 0.001);
        object->MoveTo(x, y);
        object->Invalidate();
        m_textCanvas->AddChild(object, LINK_FOLLOW | LINK_OWNED);
        // The id is noted so that the next HideDrawnObjects can hide the object and undo the link
        // made here.
        m_drawn.push_back(object->GetId());
        return;
    }
    const int w = m_viewWidth, h = m_viewHeight;
    uint32_t* bits = m_textCanvas->GetBits();
    // A run is copied from the old frame if it stood at or before the last run drawn then and lies
    // inside both frames. With m_cachedTop 100, m_scrollY 148 and a height of 200, a run at y 160
    // moves from row 60 to row 12. Runs appended since fail the bound test, as the old frame has
    // no pixels for them, and are drawn as text, like those cut by an edge.
    if (useCache && (run->lineTop < m_boundY || (run->lineTop == m_boundY && run->x <= m_boundX)) &&
        m_cachedTop <= run->y && run->y + run->height < m_cachedTop + h && m_scrollY <= run->y &&
        run->y + run->height < m_scrollY + h) {
        // Wholly visible before and now: its pixels move with the scroll.
        const int left = std::max(0, run->x - m_scrollX);
        const int right = std::min(w, run->x - m_scrollX + int(run->width));
        for (int row = 0; row < run->height && left < right; ++row) {
            const uint32_t* from = &m_cache[size_t(run->y - m_cachedTop + row) * w + left];
            std::copy(from, from + (right - left),
                      &bits[size_t(run->y - m_scrollY + row) * w + left]);
        }
        // The pixels were written straight into the buffer, so the picture has to be told that it
        // changed.
        m_textCanvas->GetPicture()->MarkChanged();
        return;
    }
    m_textCanvas->SetItalic(run->flags & RUN_ITALIC);
    m_textCanvas->SetFont(run->height, (run->flags & RUN_BOLD) ? 700 : 400,
                          run->font ? run->font : "");
    m_textCanvas->SetUnderline(run->flags & RUN_UNDERLINE);
    m_textCanvas->SetPen(run->color, 1.0);
    // The low byte of the code is the first byte of the character: 0xECBA becomes BA EC. The third
    // element stays 0 and ends the string.
    char text[3] = {char(run->code & 0xFF), 0, 0};
    if (run->flags & RUN_DOUBLE) text[1] = char(run->code >> 8);
    // A two-byte character gets two asterisks, which fill its cell of twice the one-byte width.
    if (m_flags & RTV_MASKED) text[0] = '*', text[1] = (run->flags & RUN_DOUBLE) ? '*' : 0;
    if (text[0] == '\n') return;
    m_textCanvas->DrawTextAt(run->x - m_scrollX, run->y - m_scrollY, text);
}

// ---- hit tests ----

void RichText::ClientToContent(plat::POINT* point) const {
    if (!m_textCanvas) return;
    // Example: with the canvas at left 50 and top 20 and m_scrollY 400, the point 70, 30 becomes
    // 20, 410.
    point->x = point->x - int(m_textCanvas->GetLeft()) + m_scrollX;
    point->y = point->y - int(m_textCanvas->GetTop()) + m_scrollY;
}

void RichText::ResetLineIndex() {
    // Both go together: with m_indexEnd left standing, the next search would start behind it and
    // miss the lines before it.
    m_lineIndex.clear();
    m_indexEnd = nullptr;
}

void RichText::ExtendLineIndex() const {
    TextRun* r = m_indexEnd ? m_indexEnd->next : m_head;
    for (; r; r = r->next) {
        // Hidden runs move the end of the index on, so they are not visited again, but they don't
        // open a line.
        m_indexEnd = r;
        if (r->flags & RUN_HIDDEN) continue;
        if (m_lineIndex.empty() || m_lineIndex.back()->lineTop != r->lineTop)
            m_lineIndex.push_back(r);
    }
}

TextRun* RichText::FindRunAt(int y) const {
    ExtendLineIndex();
    // The first line whose bottom is below y. Runs of one line share their bottom, except on a
    // single line, where a run taller than the view's height sits higher; so the search goes
    // on through the runs from the line before, which holds a line's runs at most.
    const auto line =
        std::partition_point(m_lineIndex.begin(), m_lineIndex.end(),
                             [y](const TextRun* first) { return first->Bottom() <= y; });
    // Tested before the iterator is used, as an empty index has no line to read. If no line
    // reaches below y, the scan starts at the last line and ends with null.
    if (m_lineIndex.empty()) return nullptr;
    TextRun* from = line == m_lineIndex.begin() ? *line : *(line - 1);
    // The comparison is strict, so a y equal to a line's bottom belongs to the next line. With
    // bottoms at 16, 32 and 48, y 32 finds the third line and the scan starts at the second.
    for (TextRun* r = from; r; r = r->next)
        if (!(r->flags & RUN_HIDDEN) && r->Bottom() > y) return r;
    return nullptr;
}

LinkObject* RichText::FindLinkObject(const TextRun* run) const {
    const TextRun* start = nullptr;
    bool passed = false;
    for (const TextRun* r = m_head; r; r = r->next) {
        // The start is noted before the end is tested, so a link of a single run works. The run
        // passed in must carry RUN_LINK, as the callers check: for a run between links the walk
        // would go on to the next link and answer that one.
        if (r->flags & RUN_LINK_START) start = r;
        if (r == run) passed = true;
        if (passed && (r->flags & RUN_LINK_END))
            return start ? dynamic_cast<LinkObject*>(Lookup(ObjectOf(start))) : nullptr;
    }
    return nullptr;
}

void RichText::OpenLinkRun(const TextRun* run) {
    std::string text;
    bool holds = false;
    // Neighbouring RUN_URL_TEXT runs are joined into one address, and a run without the flag ends
    // the stretch. The loop takes one more turn with a null run to close a stretch at the end of
    // the list. The given run is compared but not followed, so one that is not in the list opens
    // nothing.
    for (const TextRun* r = m_head;; r = r->next) {
        if (r && (r->flags & RUN_URL_TEXT)) {
            text += RunText(r);
            holds = holds || r == run;
            continue;
        }
        if (holds) {
            OpenUrl(text.c_str());
            return;
        }
        if (!r) return;
        text.clear();
    }
}

// ---- pointer ----

void RichText::ShowHandCursor() {
    ::ShowHandCursor(this);
}

void RichText::ShowArrowCursor() {
    ::ShowArrowCursor(this);
}

void RichText::OnMouseMove(int x, int y) {
    plat::POINT p{x, y};
    ClientToContent(&p);
    const TextRun* run = FindRunAtPoint(p.x, p.y);
    if (run && (run->flags & RUN_LINK)) {
        if (LinkObject* link = FindLinkObject(run)) {
            if (link != m_hoveredLink) {
                // The old link is left before the new one is entered, and m_hoveredLink makes both
                // happen once per change while OnMouseOver comes with each move.
                if (m_hoveredLink) m_hoveredLink->OnMouseLeave(x, y);
                link->OnMouseEnter(x, y);
                m_hoveredLink = link;
            }
            link->OnMouseOver(x, y);
            return;
        }
    }
    if (run && (run->flags & RUN_URL_TEXT))
        ShowHandCursor();
    else
        ShowArrowCursor();
    if (m_hoveredLink) {
        m_hoveredLink->OnMouseLeave(x, y);
        m_hoveredLink = nullptr;
    }
}

void RichText::OnMouseDown(int x, int y) {
    SetFocus(GetId());
    plat::POINT p{x, y};
    ClientToContent(&p);
    TextRun* run = FindCaretRunAt(p.x, p.y);
    if (run && (run->flags & RUN_URL_TEXT)) {
        OpenLinkRun(run);
    } else if (run && (run->flags & RUN_LINK)) {
        if (LinkObject* link = FindLinkObject(run)) link->OnClick(x, y);
    }
    // Links above answer clicks in any view; caret and selection need RTV_SELECTABLE.
    if (!(m_flags & RTV_SELECTABLE)) return;
    if (m_selStart) ClearSelection();
    UpdateCaret(run);
    // The anchor is kept in content coordinates, so scrolling during a drag doesn't shift it
    // against the text.
    m_anchor = m_current = p;
    m_dragging = 1;
}

void RichText::OnKillFocus() {
    // Without a caret run, EnsureVisible goes back to following the end of the text.
    m_caretRun = nullptr;
    HideCaret();
    ClearSelection();
    if (m_flags & RTV_HIDE_ON_BLUR) {
        Hide();
        Invalidate();
    }
}

// ---- events ----

int RichText::OnEvent(EventRecord* event) {
    const auto* input = reinterpret_cast<const InputState*>(event->param2);
    const int x = input ? input->x : 0, y = input ? input->y : 0;
    switch (event->code) {
        case EVT_MOUSEMOVE:
            OnMouseMove(x, y);
            return 1;
        case EVT_LBUTTONDOWN:
            OnMouseDown(x, y);
            return 1;
        case EVT_LBUTTONUP:
            OnMouseUp(x, y);
            return 1;
        case EVT_DRAG:
            // A drag counts as handled even without selection, so it doesn't reach the base class.
            if (m_flags & RTV_SELECTABLE) OnMouseDrag(x, y);
            return 1;
        case EVT_LBUTTONDBLCLK:
            OnDoubleClick(x, y);
            return 1;
        case EVT_WHEELUP:
        case EVT_SCROLL_UP:
            LineUp();
            return 1;
        case EVT_WHEELDOWN:
        case EVT_SCROLL_DOWN:
            LineDown();
            return 1;
        case EVT_KEYDOWN:
            OnKeyDown(input ? input->lastKeyDown : 0, input ? input->keyFlags : 0);
            return 1;
        case EVT_KILLFOCUS:
            OnKillFocus();
            return 1;
        case EVT_SCROLL:
            // param1 points to a double holding the bar's position from 0; its fraction is cut off
            // and m_contentTop added. A null pointer leaves the offset unchanged.
            if (event->param1)
                SetScrollOffset(m_contentTop +
                                int(*reinterpret_cast<const double*>(event->param1)));
            return 1;
        case EVT_NOTICE:
        case CMD_RICHTEXT_APPEND_FREE:
            // Both codes hand over a char[] block that the view frees, so the sender must not use
            // it afterwards.
            AppendAndFree(reinterpret_cast<char*>(event->param1));
            return 1;
        case CMD_RICHTEXT_REDRAW:
            Redraw(event->param1 != 0);
            return 1;
        case CMD_RICHTEXT_COPY:
            CopySelection();
            return 1;
        case CMD_RICHTEXT_POINT:
            OnPointCommand(int(event->param1), int(event->param2));
            return 1;
        case CMD_RICHTEXT_CLEAR:
            Clear();
            return 1;
        case CMD_RICHTEXT_OPEN_LINK_RUN:
            OpenLinkRun(reinterpret_cast<const TextRun*>(event->param1));
            return 1;
        case CMD_RICHTEXT_OPEN_URL:
            OpenUrl(reinterpret_cast<const char*>(event->param1));
            return 1;
        default:
            return AttachableObject::OnEvent(event);
    }
}

// The scroll panel's items: hover, the drag with its image and marker, and the reorder.
#include "engine_ui/object_list_view.h"

#include <algorithm>

#include "engine/canvas_entity.h"
#include "engine/input_state.h"
#include "engine_ui/badge_button.h"
#include "engine_ui/scroll_bar.h"

namespace {

// The drag image and marker follow the text canvas (moves, depth, clip) and go with it.
constexpr uint32_t kOverlayLink =
    LINK_OWNED | LINK_ANGLE | LINK_INVALIDATE | LINK_SIZE | LINK_CLIP | LINK_Z | LINK_MOVE;
constexpr uint32_t kBarLink =
    LINK_OWNED | LINK_ANGLE | LINK_INVALIDATE | LINK_SIZE | LINK_HIDE_RESTORE | LINK_Z | LINK_MOVE;
constexpr uint32_t kMarkerColor = 0x00E0D11F;

}  // namespace

// The base view comes first, because the drag image and the marker hang on its text canvas. If it
// fails, nothing more is made and the answer is 0; a missing image or marker is tolerated, and the
// methods that show or hide them test for null.
int ObjectListView::Create(int width, int height, int horizontal) {
    const uint32_t flags =
        RTV_SCROLLBAR | RTV_IMMEDIATE | (horizontal ? uint32_t(RTV_HORIZONTAL) : 0u);
    if (!RichText::Create(width, height, flags, 512)) return 0;
    const plat::RECT clip = GetViewRect();
    m_dragImage = CreateCanvas(60, 90, 0xff00ff);
    if (m_dragImage) {
        m_dragImage->SetClipRect(clip.left, clip.top, clip.right, clip.bottom);
        m_textCanvas->AddChild(m_dragImage, kOverlayLink);
    }
    SetLetterSpacing(10);
    m_marker = CreateCanvas(4, 15, 0xff00ff);
    if (m_marker) m_textCanvas->AddChild(m_marker, kOverlayLink);
    SetTopmost();
    return 1;
}

ScrollBar* ObjectListView::AttachScrollBar() {
    const bool horizontal = SingleLine();
    // A reference to the member itself, so that the assignment further down stores the new bar in
    // m_hBar or m_vBar. A later call for the same direction finds it there and makes no second
    // bar.
    ScrollBar*& bar = horizontal ? m_hBar : m_vBar;
    if (bar || !m_backCanvas || !GetObjectModule()) return bar;
    // The order of the names is what the calls below rely on: track, thumb, pattern, then the two
    // end buttons. Entries 3 and 4 are right and left for a horizontal bar but up and down for a
    // vertical one.
    const char* names[5];
    if (horizontal) {
        const char* h[] = {"ScrollBar_HorzBack", "ScrollBar_HorzBtn", "ScrollBar_HorzPattern",
                           "ScrollBar_HorzRightBtn", "ScrollBar_HorzLeftBtn"};
        std::copy(h, h + 5, names);
    } else {
        const char* v[] = {"ScrollBar_VertBack", "ScrollBar_VertBtn", "ScrollBar_VertPattern",
                           "ScrollBar_VertUpBtn", "ScrollBar_VertDownBtn"};
        std::copy(v, v + 5, names);
    }
    PictureView pictures[5];
    for (int i = 0; i < 5; ++i) GetRes(&pictures[i], names[i], 0);
    // As thick as the thumb picture (a canvas needs at least one pixel).
    const int thickness = std::max(1, horizontal ? pictures[1].height : pictures[1].width);
    bar = new ScrollBar;
    GetObjectModule()->AddObject(bar, nullptr);
    bar->Create(GetId(), horizontal ? 100 : thickness, horizontal ? thickness : 100,
                horizontal ? 0 : 1, 0);
    m_backCanvas->AddChild(bar, kBarLink);
    bar->SetTrackInfo(pictures[0]);
    bar->SetThumbInfo(pictures[1]);
    bar->SetPattern(pictures[2]);
    if (horizontal) {
        bar->CreateRightButton(pictures[3]);
        bar->CreateLeftButton(pictures[4]);
    } else {
        bar->CreateUpButton(pictures[3]);
        bar->CreateDownButton(pictures[4]);
    }
    bar->Hide();  // shown once the content overflows
    return bar;
}

void ObjectListView::DeleteRuns(TextRun* from, TextRun* to) {
    RichText::DeleteRuns(from, to);
    Relayout();
}

// Drops the pointers to runs, so it must be called before those runs are deleted. The active item
// is left alone; callers that delete it clear m_active themselves.
void ObjectListView::ForgetDrag() {
    m_dragRun = nullptr;
    m_dropTarget = nullptr;
    m_dropAtEnd = false;
    HideMarker();
    HideDragImage();
}

// The active item and the drag are forgotten before the base deletes the runs, or m_dragRun and
// m_dropTarget would point at freed runs.
int ObjectListView::Clear() {
    m_active = nullptr;
    ForgetDrag();
    return RichText::Clear();
}

// An object run carries the id of its object in code. The answer is null for a text run, for an id
// that is no longer found and for an object that is not a badge button.
BadgeButton* ObjectListView::ItemOf(const TextRun* run) const {
    if (!run || !(run->flags & RUN_OBJECT)) return nullptr;
    return dynamic_cast<BadgeButton*>(Lookup(int(run->code)));
}

// Walks the runs from the head comparing ids, so the cost grows with the number of items.
TextRun* ObjectListView::FindItemRun(const BadgeButton* item) const {
    if (!item) return nullptr;
    for (TextRun* r = m_head; r; r = r->next)
        if ((r->flags & RUN_OBJECT) && int(r->code) == item->GetId()) return r;
    return nullptr;
}

BadgeButton* ObjectListView::GetFirstItem() const {
    return ItemOf(m_head);
}

// Null means the last item, an item that is not in the panel, or a following run that holds no
// badge button; a loop from GetFirstItem ends at any of these.
BadgeButton* ObjectListView::GetNextItem(const BadgeButton* item) const {
    const TextRun* run = FindItemRun(item);
    return run ? ItemOf(run->next) : nullptr;
}

void ObjectListView::RemoveItem(BadgeButton* item) {
    TextRun* run = FindItemRun(item);
    if (!run) return;
    if (m_active == item) m_active = nullptr;
    // Must come before DeleteRuns, since the drag may still point at the run about to be deleted.
    // A drag that involves neither this run as source nor as target goes on.
    if (m_dragRun == run || m_dropTarget == run) ForgetDrag();
    DeleteRuns(run, run);
}

void ObjectListView::AddItem(BadgeButton* item, int relayout) {
    if (!item) return;
    const int codes[][2] = {{EVT_MOUSEENTER, MSG_LIST_ITEM_ENTER},
                            {EVT_MOUSELEAVE, MSG_LIST_ITEM_LEAVE},
                            {EVT_DRAG, MSG_LIST_ITEM_DRAG},
                            {EVT_LBUTTONUP, MSG_LIST_ITEM_RELEASE}};
    // The item's id travels as the first parameter, which is how OnEvent finds out which item the
    // event came from.
    for (const auto& c : codes) item->BindEventTo(c[0], GetId(), c[1], item->GetId(), 0);
    AppendObject(item);
    if (relayout) Relayout();
}

void ObjectListView::Relayout() {
    RichText::Relayout();
    RequestRedraw();
}

void ObjectListView::ResetHover() {
    RichText::Relayout();
    Redraw(true);
    // Ends a hover as if the pointer had left, which also abandons a drag in progress. With no
    // active item the call does nothing.
    OnItemLeave(m_active, nullptr);
}

void ObjectListView::OnItemEnter(BadgeButton* item) {
    m_active = item;
    if (item) item->SetState(BGF_HIGHLIGHT);
}

void ObjectListView::HideMarker() {
    if (!m_marker) return;
    m_marker->Hide();
    m_marker->Invalidate();
}

void ObjectListView::HideDragImage() {
    if (!m_dragImage) return;
    m_dragImage->Hide();
    m_dragImage->Invalidate();
}

void ObjectListView::OnItemLeave(BadgeButton* item, const InputState*) {
    // Only the active item's leave counts; one from another item must not end the current hover or
    // drag.
    if (!item || item != m_active) return;
    if (m_dragRun) {
        // The drag is abandoned: everything goes back to where it was.
        RichText::Relayout();
        RequestRedraw();
        m_dragRun = nullptr;
        m_active = nullptr;
    }
    HideMarker();
    m_dropTarget = nullptr;
    m_dropAtEnd = false;
    HideDragImage();
    item->SetState(0);
}

void ObjectListView::ShowMarker(double x, double y, int h) {
    if (!m_marker) return;
    m_marker->MoveTo(x, y);
    // The canvas is kept at least one pixel high even when h is 0. Since one marker serves every
    // position, it is resized and cleared before the border is drawn anew.
    m_marker->SetCanvasSize(4, std::max(1, h));
    m_marker->Resize(4, h);
    m_marker->Clear();
    m_marker->DrawDottedBorder(kMarkerColor);
    // Just below the drag image, so that the image covers the marker where they overlap.
    if (m_dragImage) m_marker->SetZ(m_dragImage->GetZ() - 0.001);
    m_marker->Show();
    m_marker->Invalidate();
}

void ObjectListView::MarkEnd() {
    const TextRun* last = m_last;
    int h = 0;
    if (last) {
        h = last->height;
    } else {
        const double size = GetFontSize();
        // With no item to measure, the height comes from the font. A positive spacing is a share
        // of the size, a negative one a fixed addition: size 20 gives 30 with spacing 0.5 and 24
        // with spacing -4.
        h = int(m_lineSpacing > 0 ? size * (1 + m_lineSpacing) : size - m_lineSpacing);
    }
    // Run positions are in content coordinates; taking the scroll offset from the canvas corner
    // turns them into the marker's. With the corner at 100, a scroll of 30 and an end at 250, the
    // marker stands at 320.
    const double left = m_textCanvas->GetLeft() - m_scrollX,
                 top = m_textCanvas->GetTop() - m_scrollY;
    if (last)
        ShowMarker(left + m_endX, top + last->y + last->height / 2, h);
    else
        ShowMarker(left, top, h);
    m_dropTarget = nullptr;
    m_dropAtEnd = true;
}

void ObjectListView::OnItemDrag(BadgeButton* item, const InputState* input) {
    if (!item || !input || !m_textCanvas) return;
    // The first drag event starts the drag: it finds the item's run and paints the drag image
    // once. Later events only move the image and look for a new landing place.
    if (!m_dragRun) {
        m_dragRun = FindItemRun(item);
        if (!m_dragRun) return;
        if (m_active) m_active->DrawInto(m_dragImage);
        if (m_dragImage) {
            m_dragImage->Show();
            m_dragImage->Invalidate();
        }
    }
    if (m_dragImage) {
        m_dragImage->MoveTo(input->x, input->y);
        m_dragImage->Invalidate();
    }
    plat::POINT p{input->x, input->y};
    ClientToContent(&p);
    TextRun* r = FindRunAtPoint(p.x, p.y);
    if (r) {
        // Compares the middle of the run under the pointer with the left edge of the dragged item,
        // taken as centred on the pointer. For a run at 100, 60 wide, the middle is 130: an item
        // 60 wide with the pointer at 150 has its edge at 120 and lands before the run; at 165 the
        // edge is 135 and it lands before the next one.
        if (r->x + r->width / 2 < p.x - int(item->GetWidth()) / 2) {
            r = r->next;
            if (!r) return MarkEnd();
        }
        EntityBase* object = ItemOf(r);
        if (!object) return;
        ShowMarker(object->GetLeft(), object->GetY(), int(object->GetHeight()));
        m_dropTarget = r;
        m_dropAtEnd = false;
        return;
    }
    const TextRun* last = m_last;
    // With no run under the pointer, the end is meant when the pointer is below the last run or to
    // the right of it on its line. Elsewhere, such as right of an earlier and shorter row, there
    // is no target, and a release there moves nothing.
    if (!last || p.y > last->y + last->height ||
        (p.y >= last->lineTop && p.x > last->x + last->width))
        return MarkEnd();
    m_dropTarget = nullptr;
    m_dropAtEnd = false;
}

void ObjectListView::OnItemRelease(const InputState* input) {
    if (!m_dragRun || !m_active || !input) return;
    m_active->SetState(0);
    m_active->SetZ(GetContentDepth());
    m_active->Invalidate();
    plat::POINT p{input->x, input->y};
    ClientToContent(&p);
    const TextRun* r = FindRunAtPoint(p.x, p.y);
    // A drop at the end is accepted as it stands. A drop before a run also needs the pointer to be
    // over a run at the release, and neither that run nor the target may be the dragged one.
    const bool accepted =
        m_dropAtEnd || (m_dropTarget && m_dropTarget != m_dragRun && r && r != m_dragRun);
    if (accepted) {
        // The dragged run is cut out and the rest closes up behind it.
        TextRun* dragged = DetachFrom(m_dragRun);
        TextRun* rest = dragged ? dragged->next : nullptr;
        // Cuts the dragged run loose from its followers; otherwise attaching it later would bring
        // them along a second time.
        if (dragged) dragged->next = nullptr;
        AttachRuns(rest);
        if (m_dropAtEnd) {
            AttachRuns(dragged);
        } else {
            // The runs are relinked, not deleted, so m_dropTarget is still valid here. Dragging B
            // before D in A B C D: the list is A C D by now, D is detached, B is attached and then
            // D, which gives A C B D.
            TextRun* from = DetachFrom(m_dropTarget);
            AttachRuns(dragged);
            AttachRuns(from);
        }
        Redraw(true);
        // The item may no longer lie under the pointer after the move, so the hover is dropped and
        // worked out afresh.
        m_active = nullptr;
        HideMarker();
        RefreshHover();
    } else {
        RichText::Relayout();
        Redraw(true);
        // The highlight was taken off above, before it was known whether the drop counts; the item
        // stays where it was and gets it back.
        OnItemEnter(m_active);
        HideMarker();
    }
    HideDragImage();
    m_dropTarget = nullptr;
    m_dropAtEnd = false;
    m_dragRun = nullptr;
    Relayout();
}

int ObjectListView::OnEvent(EventRecord* event) {
    if (!event) return 1;
    const auto* input = reinterpret_cast<const InputState*>(event->param2);
    // Looked up by id at each event, so an event from an item that has gone meanwhile gives null
    // and is ignored. The release needs no lookup, as it works on m_dragRun and m_active.
    auto item = [&] { return dynamic_cast<BadgeButton*>(GetObjectById(int(event->param1))); };
    switch (event->code) {
        case MSG_LIST_ITEM_ENTER:
            if (BadgeButton* b = item()) OnItemEnter(b);
            return 1;
        case MSG_LIST_ITEM_LEAVE:
            if (BadgeButton* b = item()) OnItemLeave(b, input);
            return 1;
        case MSG_LIST_ITEM_DRAG:
            if (BadgeButton* b = item()) OnItemDrag(b, input);
            return 1;
        case MSG_LIST_ITEM_RELEASE:
            OnItemRelease(input);
            return 1;
        default:
            return RichText::OnEvent(event);
    }
}

// The scroll bar's geometry, looks and the positions a drag or a track click gives.
#include "engine_ui/scroll_bar.h"

#include <algorithm>

#include "engine/canvas_entity.h"
#include "engine/picture_entity.h"
#include "engine_ui/control_input.h"
#include "engine_ui/picture_button.h"

namespace {

// Extent, start, end and centre of an entity along a bar's direction.
double Along(const EntityBase* e, bool vertical) {
    // A missing entity counts as length 0, so callers can add or subtract buttons that were never
    // made. Start and End have no such test and need a real entity.
    return e ? (vertical ? e->GetHeight() : e->GetWidth()) : 0;
}
double Start(const EntityBase* e, bool vertical) {
    return vertical ? e->GetTop() : e->GetLeft();
}
double End(const EntityBase* e, bool vertical) {
    return vertical ? e->GetBottom() : e->GetRight();
}

}  // namespace

void ScrollBar::Create(int ownerId, int width, int height, int vertical, int spare) {
    m_owner = ownerId;
    m_vertical = vertical;
    m_spare = spare;
    // Both canvases begin at the full size; the thumb gets its proper length from the first
    // SetScrollInfo with a total other than 0.
    m_thumb = CreateCanvas(width, height, 0xff00ff);
    m_track = CreateCanvas(width, height, 0xff00ff);
    if (!m_thumb || !m_track) return;
    m_thumb->SetBackColor(0x808080);
    // The order must match the CMD_SCROLLBAR_THUMB_ values, since the command is ENTER + i:
    // EVT_CLICK at index 3 becomes 80000005, CMD_SCROLLBAR_THUMB_UP.
    const int thumbInputs[] = {EVT_MOUSEENTER, EVT_MOUSELEAVE, EVT_LBUTTONDOWN, EVT_CLICK,
                               EVT_DRAG};
    for (int i = 0; i < 5; ++i)
        m_thumb->BindEventTo(thumbInputs[i], GetId(), CMD_SCROLLBAR_THUMB_ENTER + i, 0, 0);
    m_track->SetBackColor(0x808040);
    m_track->BindEventTo(EVT_LBUTTONDOWN, GetId(), CMD_SCROLLBAR_TRACK_CLICK, 0, 0);
    Attach(m_track, LINK_PART);
    m_thumb->SetZ(m_track->GetZ() + 0.1);
    m_track->AddChild(m_thumb, LINK_PART_NOSCALE);
    Redraw();
}

void ScrollBar::SetPattern(PictureView view) {
    // A later call only swaps the picture; position, depth and the link to the thumb stay as the
    // first call made them.
    if (m_grip) {
        m_grip->SetPicture(&view, true);
        m_grip->Invalidate();
        return;
    }
    if (!m_thumb) return;
    m_grip = CreatePicture(&view);
    if (!m_grip) return;
    m_grip->MoveTo(m_thumb->GetX(), m_thumb->GetY());
    m_grip->SetZ(m_thumb->GetZ() + 0.5);
    if (m_thumb->IsVisible()) m_grip->Show();
    m_grip->Invalidate();
    m_thumb->AddChild(m_grip, LINK_FOLLOW | LINK_OWNED);
}

void ScrollBar::CreateButton(PictureButton** slot, int32_t code, const PictureView& view) {
    // A filled slot is left alone, so a second call does not change the arrow's picture. Without a
    // track there is nothing to hang the arrow on.
    if (*slot || !m_track) return;
    auto* button = new PictureButton;
    *slot = button;
    AddObject(button);
    EventRecord click;
    // The click is addressed to the owner, not to the bar, so pressing an arrow does not change
    // m_position here.
    MakeEventRecord(&click, m_owner, code, 0, 0);
    button->Create(&view, &click, 0, OBJF_ALPHA_HITTEST);
    button->SetZ(m_track->GetZ() + 0.1);
    m_track->AddChild(button, LINK_PART_NOSCALE);
    // Puts the new arrow at its end of the track. This works before there is content too, because
    // SetScrollInfo places the arrows before it looks at the total.
    SetScrollInfo(m_position, m_page, m_total, -1.0);
}

// Up and left share m_first, down and right share m_second, so the layout code only has to know
// the start and the end of the bar.
void ScrollBar::CreateUpButton(PictureView view) {
    if (IsVertical()) CreateButton(&m_first, EVT_SCROLL_UP, view);
}

void ScrollBar::CreateDownButton(PictureView view) {
    if (IsVertical()) CreateButton(&m_second, EVT_SCROLL_DOWN, view);
}

void ScrollBar::CreateLeftButton(PictureView view) {
    if (!IsVertical()) CreateButton(&m_first, EVT_SCROLL_LEFT, view);
}

void ScrollBar::CreateRightButton(PictureView view) {
    if (!IsVertical()) CreateButton(&m_second, EVT_SCROLL_RIGHT, view);
}

void ScrollBar::SetTrackInfo(PictureView view) {
    if (!m_track) return;
    // Goes back to the colour the canvas was created with, in place of the plain one from Create,
    // before the picture is painted.
    m_track->SetBackColor(0xff00ff);
    m_trackView = view;
    Redraw();
}

void ScrollBar::SetThumbInfo(PictureView view) {
    if (!m_thumb) return;
    // Only the width comes from the picture; the height is kept. If the width changes, the thumb's
    // box no longer matches m_laidOut and the next SetScrollInfo lays out again.
    const double h = m_thumb->GetHeight();
    m_thumb->SetCanvasSize(view.width, int(h));
    m_thumb->Resize(view.width, h);
    m_thumb->SetBackColor(0xff00ff);
    m_thumbView = view;
    Redraw();
}

int ScrollBar::GetTotalLength() {
    const bool v = IsVertical();
    int length = int(Along(m_track, v));
    length = int(length + Along(m_first, v));
    return int(length + Along(m_second, v));
}

int ScrollBar::GetThumbLength() {
    return int(Along(m_thumb, IsVertical()));
}

void ScrollBar::SetLineStep(double step) {
    if (step > 0) m_lineStep = step;
}

void ScrollBar::SetScrollInfo(double position, double page, double total, double lineStep) {
    // Stored before any test, so the getters and NotifyOwner have the numbers even when no layout
    // follows.
    m_position = position;
    m_page = page;
    m_total = total;
    if (!m_track || !m_thumb) return;
    // An owner that answers EVT_SCROLL by passing the same numbers back causes no second repaint.
    // The boxes are compared as well, so a moved or resized track still gets a new layout.
    if (m_laidOut && *m_laidOut == LayoutOf(position, page, total)) {
        SetLineStep(lineStep);
        if (total - page <= 0) m_position = 0;
        return;
    }
    const bool v = IsVertical();
    const double x = m_track->GetX(), y = m_track->GetY();
    // `c` is a centre along the bar; the other coordinate is taken from the track, which keeps the
    // thumb and arrows in line with it.
    auto moveAlong = [&](EntityBase* e, double c) {
        if (!e) return;
        if (v)
            e->MoveTo(x, c);
        else
            e->MoveTo(c, y);
        e->Invalidate();
    };
    const double start = Start(m_track, v), end = End(m_track, v);
    // The arrows hang outside the ends whatever the numbers, also before there is content.
    moveAlong(m_first, start - Along(m_first, v) / 2);
    // With a track from 20 to 180 and arrows 16 long, the centres are 12 and 188, so the arrows
    // cover 4 to 20 and 180 to 196.
    moveAlong(m_second, end + Along(m_second, v) / 2);
    // Returns before SetLineStep and before m_laidOut is stored: a line step given with a total of
    // 0 is not taken, and such a call is not skipped the next time.
    if (total == 0) return;
    SetLineStep(lineStep);

    const double length = Along(m_track, v);
    const double range = total - page;
    if (range <= 0) m_position = position = 0;
    // With a track of 200, a page of 100 and a total of 400 the thumb is 50 long. A page of 5 in
    // 1000 would give 1, so the minimum of 15 applies.
    const double t = range > 0 ? std::max(length * page / total, m_minThumb)
                               : std::max(length, m_minThumb);  // fills the track
    if (v) {
        m_thumb->SetCanvasSize(int(m_thumb->GetWidth()), int(t));
        m_thumb->Resize(m_thumb->GetWidth(), t);
    } else {
        m_thumb->SetCanvasSize(int(t), int(m_thumb->GetHeight()));
        m_thumb->Resize(t, m_thumb->GetHeight());
    }
    Redraw();
    // The thumb's start travels length - t while the position travels range. In the example above,
    // position 150 of 300 gives start + 75 + 25, the middle of the track.
    double c = start + (range > 0 ? (length - t) * position / range : 0) + t / 2;
    // Scrollable content keeps the thumb at least 1 inside the track's start; the end test comes
    // last and wins if both apply. Only the thumb is limited here: m_position keeps a value
    // outside the range as it was given.
    if (range > 0 && c - t / 2 < start + 1) c = start + t / 2 + 1;
    if (c + t / 2 > end) c = end - t / 2;
    moveAlong(m_thumb, c);
    // Taken after the moves, so that it holds the boxes as this layout left them; taken earlier,
    // the comparison above would not match.
    m_laidOut = LayoutOf(position, page, total);
}

ScrollBar::Layout ScrollBar::LayoutOf(double position, double page, double total) const {
    Layout out{position, page, total, m_minThumb, {}, {}, {}, {}};
    auto box = [](const EntityBase* e, double* b) {
        if (!e) return;
        b[0] = e->GetX();
        b[1] = e->GetY();
        b[2] = e->GetWidth();
        b[3] = e->GetHeight();
    };
    box(m_track, out.track);
    box(m_thumb, out.thumb);
    box(m_first, out.first);
    box(m_second, out.second);
    return out;
}

void ScrollBar::NotifyOwner() {
    // The record lives on this stack frame, so the owner must copy the numbers it wants to keep
    // and not the pointer.
    ScrollInfo info{m_position, m_page, m_total};
    EventRecord event;
    MakeEventRecord(&event, m_owner, EVT_SCROLL, reinterpret_cast<intptr_t>(&info), 0);
    SendEvent(&event);
}

void ScrollBar::Redraw() {
    auto paint = [this](CanvasEntity* canvas, const PictureView& view) {
        if (!canvas) return;
        canvas->Clear();
        // Without a picture the canvas gets a plain one-pixel black border, and the thumb's frame
        // number then makes no difference.
        if (!view.record)
            canvas->DrawBorder(0x000000, 1);
        else if (IsVertical())
            canvas->StretchPictureV(view);
        else
            canvas->StretchPictureH(view);
        canvas->Invalidate();
    };
    paint(m_track, m_trackView);
    paint(m_thumb, m_thumbView);
}

void ScrollBar::Resize(double w, double h) {
    if (!m_track) return;
    const bool v = IsVertical();
    int length = int(v ? h : w);
    // A bar of 200 with two arrows of 16 leaves 168 for the track. If nothing is left, the old
    // size stays.
    length = int(length - Along(m_first, v));
    length = int(length - Along(m_second, v));
    if (length <= 0) return;
    if (v) {
        m_track->SetCanvasSize(int(w), length);
        m_track->Resize(w, length);
    } else {
        m_track->SetCanvasSize(length, int(h));
        m_track->Resize(length, h);
    }
    m_track->Invalidate();
    // The track's new box differs from the stored one, so this fits the thumb and arrows to it;
    // -1.0 keeps the line step.
    SetScrollInfo(m_position, m_page, m_total, -1.0);
}

void ScrollBar::SetThumbLook(int frame) {
    m_thumbView.frame = frame;
    Redraw();
}

double ScrollBar::TrackLength() const {
    return Along(m_track, IsVertical());
}

double ScrollBar::TrackStart() const {
    return Start(m_track, IsVertical());
}

bool ScrollBar::DragPosition(const EventRecord* event, double* out) {
    const InputState* input = EventInputState(event);
    if (!input || !m_thumb) return false;
    const bool v = IsVertical();
    const double pointer = v ? input->y : input->x;
    // A pointer beyond either end of the track leaves the position alone and the owner hears
    // nothing.
    if (pointer < TrackStart() || pointer > End(m_track, v)) return false;
    // Content that fits has nowhere to scroll: every drag gives 0.
    const double range = std::max(m_total - m_page, 0.0);
    // The thumb's would-be offset times the range, divided by the free room below. With a range of
    // 300, room 150, the thumb 50 from the start and a movement of 25, this is 75 * 300 / 150 =
    // 150.
    const double moved = (Start(m_thumb, v) + (v ? input->dy : input->dx) - TrackStart()) * range;
    const double room = TrackLength() - Along(m_thumb, v);
    // A thumb as long as the track (or longer) has nowhere to go: the drag's direction decides
    // between the two ends rather than a division by zero.
    double p = room > 0 ? moved / room : (moved > 0 ? range : 0);
    if (p < 0) p = 0;
    if (p > range) p = range;
    *out = p;
    return true;
}

bool ScrollBar::ClickPosition(const EventRecord* event, double* out) {
    const InputState* input = EventInputState(event);
    const double length = TrackLength();
    // A missing track also has length 0, so this returns before TrackStart would use it.
    if (!input || length <= 0) return false;
    const double pointer = IsVertical() ? input->y : input->x;
    // The clicked point becomes the start of the page, in whole units. With a track of 200, a
    // total of 400 and a page of 100, a click at 120 gives 240; one at 180 gives 360, cut to 300.
    double p = int((pointer - TrackStart()) * m_total / length);
    p = std::max(p, 0.0);
    p = std::min(p, std::max(double(int(m_total - m_page)), 0.0));
    *out = p;
    return true;
}

int ScrollBar::OnEvent(EventRecord* event) {
    if (!event) return 1;
    double p = 0;
    switch (event->code) {
        case CMD_SCROLLBAR_THUMB_ENTER:
        // A release shows the same look as entering: frame 1, with 0 for idle and 2 for pressed.
        case CMD_SCROLLBAR_THUMB_UP:
            SetThumbLook(1);
            return 1;
        case CMD_SCROLLBAR_THUMB_LEAVE:
            SetThumbLook(0);
            return 1;
        case CMD_SCROLLBAR_THUMB_DOWN:
            SetThumbLook(2);
            return 1;
        case CMD_SCROLLBAR_THUMB_DRAG:
        case CMD_SCROLLBAR_TRACK_CLICK: {
            const bool moved = event->code == CMD_SCROLLBAR_THUMB_DRAG ? DragPosition(event, &p)
                                                                       : ClickPosition(event, &p);
            if (moved) {
                // The new position is stored first because NotifyOwner sends the members, not `p`.
                SetScrollInfo(p, m_page, m_total, -1.0);
                NotifyOwner();
            }
            return 1;
        }
        default:
            return AttachableObject::OnEvent(event);
    }
}

// The user list's frame: columns, header, scroll bars, layout, reloading and scrolling.
#include "side_panel/user_list_bar.h"

#include <algorithm>

#include "engine/canvas_entity.h"
#include "engine/engine_messages.h"
#include "engine_ui/picture_button.h"
#include "framework/command_codes.h"
#include "framework/game_app.h"
#include "side_panel/list_scroll_bar.h"

namespace {

// Assembles a scrolling table from a block of rows, a header canvas, two scroll bars and two
// corner canvases. Columns come first, then Create builds the parts once and Layout places them,
// draws the header and has Reload fill the rows from the player table. The parts share the column
// list and m_totalWidth, which sets the width of both header and block. Scrolling goes through the
// bars: a step sets a bar's position and notifies the owner, and EVT_SCROLL makes OnScroll move
// block and header behind fixed clip rectangles.
constexpr uint32_t kKeyColor = 0xff00ff;
constexpr const char* kHeaderPicture = "SystemUserListBar";
// The parts show, hide, redraw and go with the bar.
constexpr uint32_t kPartLink = LINK_OWNED | LINK_INVALIDATE | LINK_SHOW | LINK_HIDE;
constexpr int kHorizontalStep = 10;

// Places an entity by its top-left corner.
void PlaceTopLeft(EntityBase* e, double left, double top) {
    // MoveTo takes the centre: a 100 by 20 entity wanted at (10, 5) goes to (60, 15).
    e->MoveTo(left + e->GetWidth() / 2, top + e->GetHeight() / 2);
}

// The arrow's size along the bar's own axis, or 0 for a bar without arrows, which then starts
// flush with its end.
double ArrowLength(const ScrollBar* bar) {
    const EntityBase* arrow = bar->GetFirstButton();
    if (!arrow) return 0;
    return bar->IsVertical() ? arrow->GetHeight() : arrow->GetWidth();
}

CanvasEntity* MakeCanvas(EngineObject* owner, int w, int h) {
    // At least one pixel each way, since a bar without columns has a total width of 0.
    auto* canvas = owner->CreateCanvas(std::max(1, w), std::max(1, h), kKeyColor);
    if (canvas) canvas->SetColorKey(kKeyColor);
    return canvas;
}

void SizeCanvas(CanvasEntity* canvas, int w, int h) {
    w = std::max(1, w);
    h = std::max(1, h);
    // Canvas and entity get the same size, so the drawing isn't scaled on screen.
    canvas->SetCanvasSize(w, h);
    canvas->Resize(w, h);
}

}  // namespace

int CUserListBar::OnCreate() {
    SetName("UserListBar");
    return 1;
}

// Keeps the count and total width in step with the list; a column pushed past this method would be
// missing from both and the header would come out too narrow.
void CUserListBar::AddColumnRecord(const UserListColumn& column) {
    m_columns.push_back(column);
    ++m_columnCount;
    m_totalWidth += column.width;
}

void CUserListBar::AddColumn(int kind, int width, const char* title, int, int, int) {
    UserListColumn column;
    column.kind = kind;
    column.width = width;
    // Only the pointer is kept, so the title text has to live as long as the bar. The last three
    // parameters are unused.
    column.title = title;
    AddColumnRecord(column);
}

int CUserListBar::HeaderHeight() {
    PictureView view;
    GetRes(&view, kHeaderPicture, 0);
    // The skin's picture decides; without it the canvas height counts, which Create sets to 20.
    if (view.record) return view.height;
    return m_header ? m_header->GetCanvasHeight() : 0;
}

int CUserListBar::RowHeight() {
    return m_block ? m_block->GetRowHeight() : 0;
}

CListScrollBar* CUserListBar::MakeScrollBar(int vertical) {
    // The five pictures are read from consecutive settings in the order track, thumb, pattern,
    // first arrow, second arrow, so those settings must stay adjacent and in that order.
    const int first = vertical ? CFG_SCROLLBAR_VERT_BACK : CFG_SCROLLBAR_HORZ_BACK;
    PictureView art[5];
    for (int i = 0; i < 5; ++i) {
        const char* name = GetStringSetting(first + i);
        GetRes(&art[i], name ? name : "", 0);
    }
    const int thickness = std::max(1, vertical ? art[0].width : art[0].height);
    auto* bar = new CListScrollBar;
    GetObjectModule()->AddObject(bar, nullptr);
    // The length of 100 is provisional; PlaceParts resizes the bar to the real one. Only the
    // thickness, taken from the track picture, lasts.
    bar->Create(GetId(), vertical ? thickness : 100, vertical ? 100 : thickness, vertical, 0);
    bar->SetTrackInfo(art[0]);
    bar->SetThumbInfo(art[1]);
    bar->SetPattern(art[2]);
    if (vertical) {
        bar->CreateUpButton(art[3]);
        bar->CreateDownButton(art[4]);
    } else {
        bar->CreateLeftButton(art[3]);
        bar->CreateRightButton(art[4]);
    }
    bar->SetZ(GetZ() + 0.006);
    // The bar hangs on the row block and not on this object, so the block has to exist before
    // either bar is made.
    m_block->AddChild(bar, 0x180021);
    bar->Show();
    return bar;
}

int CUserListBar::Create() {
    // A second call answers 0 and leaves the existing parts alone.
    if (!GetObjectModule() || m_block) return 0;
    const double z = GetZ();
    // Read from the picture directly because RowHeight asks the block, which doesn't exist yet.
    const int rowHeight = [&] {
        PictureView view;
        GetRes(&view, "UserListBlock", 0);
        return view.record ? view.height : 0;
    }();
    m_block = new CUserListBlock;
    GetObjectModule()->AddObject(m_block, nullptr);
    m_block->Create(m_totalWidth, CountRows() * rowHeight);
    m_block->SetColumns(&m_columns);
    m_block->BuildMenu();
    m_block->SetZ(z + 0.005);
    AddChild(m_block, kPartLink);
    m_block->Show();

    PictureView head;
    GetRes(&head, kHeaderPicture, 0);
    m_header = MakeCanvas(this, m_totalWidth, head.record ? head.height : 20);
    if (m_header) {
        m_header->SetZ(z + 0.005);
        m_header->SetFocusable(true);
        // Wheel events over the header are sent to this bar as row steps. The block gets the same
        // bindings below, so the wheel works over both.
        m_header->BindEventTo(EVT_WHEELUP, GetId(), EVT_SCROLL_UP, 0, 0);
        m_header->BindEventTo(EVT_WHEELDOWN, GetId(), EVT_SCROLL_DOWN, 0, 0);
        AddChild(m_header, kPartLink);
        m_header->Show();
    }

    m_hBar = MakeScrollBar(0);
    m_vBar = MakeScrollBar(1);

    m_topCorner = MakeCanvas(this, 1, 1);
    m_bottomCorner = MakeCanvas(this, 1, 1);
    for (CanvasEntity* corner : {m_topCorner, m_bottomCorner}) {
        if (!corner) continue;
        corner->SetZ(z + 0.001);
        AddChild(corner, kPartLink);
        corner->Show();
    }
    m_block->BindEventTo(EVT_WHEELUP, GetId(), EVT_SCROLL_UP, 0, 0);
    m_block->BindEventTo(EVT_WHEELDOWN, GetId(), EVT_SCROLL_DOWN, 0, 0);
    return Layout();
}

int CUserListBar::Layout() {
    // The corners are not required here; PlaceParts and DrawHeader test them one by one.
    if (!m_block || !m_header || !m_hBar || !m_vBar) return 0;
    const double width = GetWidth();
    if (width < 0) return 0;
    const int vw = int(m_vBar->GetWidth());
    // Stretches the table to fill a wide bar: 300 wide with a 16-pixel scroll bar and 250 of
    // columns gives 284. It never shrinks again, so a bar made narrower later scrolls sideways.
    // The block takes the new width in Reload.
    if (int(width) - vw > m_totalWidth) {
        m_totalWidth = int(width) - vw;
        SizeCanvas(m_header, m_totalWidth, m_header->GetCanvasHeight());
    }
    PlaceParts();
    DrawHeader();
    Reload();
    return 1;
}

void CUserListBar::PlaceParts() {
    const double left = GetLeft(), top = GetTop(), right = GetRight(), bottom = GetBottom();
    const int hh = HeaderHeight(), vw = int(m_vBar->GetWidth()), hb = int(m_hBar->GetHeight());
    const int w = int(GetWidth()), h = int(GetHeight());
    m_header->SetClipRect(int(left), int(top), int(left) + w, int(top) + hh);
    PlaceTopLeft(m_header, left, top);
    if (m_topCorner) {
        SizeCanvas(m_topCorner, vw, hh);
        PlaceTopLeft(m_topCorner, right - vw, top);
    }
    // Keeps scrolled rows out of the header and the scroll bars. In a 300 by 200 bar with a
    // 20-pixel header and 16-pixel bars, rows show in an area 284 by 164.
    m_block->SetClipRect(int(left), int(top) + hh, int(right) - vw, int(bottom) - hb);
    PlaceTopLeft(m_block, left, top + hh);
    // Each bar's length holds its arrows, which hang outside the ends of its track.
    m_hBar->Resize(std::max(1, w - vw), hb);
    PlaceTopLeft(m_hBar, left + ArrowLength(m_hBar), bottom - hb);
    m_vBar->Resize(vw, std::max(1, h - hh - hb));
    PlaceTopLeft(m_vBar, right - vw, top + hh + ArrowLength(m_vBar));
    if (m_bottomCorner) {
        SizeCanvas(m_bottomCorner, vw, hb);
        PlaceTopLeft(m_bottomCorner, right - vw, bottom - hb);
    }
    // Header and block were just put back at their unscrolled places. Setting each bar to its
    // current position again notifies the owner, so the scroll offset is applied anew.
    SetBarRange(m_hBar, m_hBar->GetPosition());
    SetBarRange(m_vBar, m_vBar->GetPosition());
}

void CUserListBar::SetBarRange(CListScrollBar* bar, double position) {
    // The range is the whole block along the bar's axis, so the block must have its final size
    // before this is called.
    const double range = bar->IsVertical() ? m_block->GetHeight() : m_block->GetWidth();
    bar->SetScrollInfo(position, bar->GetTotalLength(), range, -1.0);
    bar->NotifyOwner();
}

void CUserListBar::DrawHeader() {
    if (!m_header) return;
    CGameApp* app = GetGameApp();
    m_header->Clear();
    m_header->SetPen(app ? app->GetPlayerViewHeaderColor() : 0, 1.0);
    m_header->SetFont(12, 400, "宋体");
    PictureView head, divide;
    GetRes(&head, kHeaderPicture, 0);
    if (head.record)
        m_header->DrawPicture(&head, 0, 0, m_header->GetCanvasWidth(), m_header->GetCanvasHeight(),
                              0, 1.0);
    GetRes(&divide, "SystemDivide", 0);
    int x = 0;
    for (size_t i = 0; i < m_columns.size(); ++i) {
        const char* title = m_columns[i].title ? m_columns[i].title : "";
        // The first column has no divider. With widths 60 and 80 the next dividers stand at 60 and
        // 140 and their titles at 64 and 144.
        if (i == 0) {
            m_header->DrawTextAt(x + 3, 3, title);
        } else {
            if (divide.record)
                m_header->DrawPicture(&divide, x, 2, divide.width, divide.height, 0, 1.0);
            m_header->DrawTextAt(x + 4, 3, title);
        }
        x += m_columns[i].width;
    }
    m_header->Invalidate();
    if (m_topCorner) {
        // The corner above the vertical bar takes the header picture too, so the header band runs
        // on to the right edge.
        m_topCorner->Clear();
        if (head.record)
            m_topCorner->DrawPicture(&head, 0, 0, m_topCorner->GetCanvasWidth(),
                                     m_topCorner->GetCanvasHeight(), 0, 1.0);
        m_topCorner->Invalidate();
    }
    if (m_bottomCorner) {
        PictureView corner;
        GetRes(&corner, "滚动角", 0);
        m_bottomCorner->Clear();
        if (corner.record && corner.height > 0)
            m_bottomCorner->DrawPicture(&corner, 0, 0, m_bottomCorner->GetCanvasWidth(),
                                        m_bottomCorner->GetCanvasHeight(), 0, 1.0);
        m_bottomCorner->Invalidate();
    }
}

int CUserListBar::CountRows() {
    CGameApp* app = GetGameApp();
    if (!app) return 0;
    const PlayerTable& table = app->GetPlayerTable();
    int users = 0;
    for (int chair = 0; chair < kMaxSeats; ++chair) users += app->IsChairTaken(chair) ? 1 : 0;
    for (const PlayerRecord& p : table.lookOns) users += p.userId != 0 ? 1 : 0;
    // Leaves at least three rows beyond the player count: five users with a count of 4 give 7
    // rows. This only sizes the new block; Reload sets the height from the rows it adds.
    return std::max(users, app->GetPlayerCount() + 3);
}

void CUserListBar::Reload() {
    CGameApp* app = GetGameApp();
    if (!m_block || !app) return;
    m_block->Clear();
    int i = 0;
    auto add = [&](const PlayerRecord* player) {
        UserListRecord record{};
        // A null player leaves the record zeroed, which makes a filler row.
        if (player) record.player = *player;
        // Alternates 1, 2, 1, 2 down the list, filler rows included.
        record.parity = i % 2 + 1;
        m_block->AddRecord(record);
        ++i;
    };
    const PlayerTable& table = app->GetPlayerTable();
    // A room that hides its players shows a seated user only his own seat.
    const bool ownSeatOnly = app->IsPlayerListHidden() && !app->IsLookOn();
    for (int chair = 0; chair < kMaxSeats; ++chair) {
        if (!app->IsChairTaken(chair)) continue;
        if (ownSeatOnly && chair != app->GetChairNo()) continue;
        add(&table.seats[chair]);
    }
    for (const PlayerRecord& p : table.lookOns)
        if (p.userId != 0) add(&p);
    while (i < app->GetPlayerCount() + 3) add(nullptr);
    // Must precede PlaceParts, which takes the scroll ranges from the block. When Layout placed
    // the parts before calling Reload, the block still had its old height, so they are placed
    // again here.
    m_block->Resize(m_totalWidth, i * RowHeight());
    if (m_header && m_hBar && m_vBar) PlaceParts();
    m_block->RedrawAll();
}

void CUserListBar::OnScroll(const ScrollInfo* info, int vertical) {
    if (!info || !m_block || !m_header) return;
    if (vertical) {
        // The header stays put and the rows slide under it: position 36 with 18-pixel rows lifts
        // the block by two rows.
        PlaceTopLeft(m_block, m_block->GetLeft(), m_header->GetBottom() - info->position);
    } else {
        // Header and block get the same left edge, so titles stay over their columns.
        const double left = GetLeft() - info->position;
        PlaceTopLeft(m_header, left, m_header->GetTop());
        PlaceTopLeft(m_block, left, m_block->GetTop());
    }
    m_block->Invalidate();
    m_header->Invalidate();
}

void CUserListBar::ScrollRowUp() {
    if (!m_vBar || !m_block) return;
    const int now = m_vBar->GetPosition();
    // Stops at the top: from position 10 a row of 18 goes to 0. At 0 already, nothing changes and
    // nobody is notified.
    const int next = std::clamp(now - RowHeight(), 0, m_vBar->GetMaxPosition());
    if (next != now) SetBarRange(m_vBar, next);
}

void CUserListBar::ScrollRowDown() {
    if (!m_vBar || !m_block) return;
    const int now = m_vBar->GetPosition();
    // Stops at the far end: from 150 with a row of 18 and a maximum of 160 the bar goes to 160,
    // not 168.
    const int next = std::clamp(now + RowHeight(), 0, m_vBar->GetMaxPosition());
    if (next != now) SetBarRange(m_vBar, next);
}

void CUserListBar::ScrollLeftStep() {
    if (!m_hBar || !m_block) return;
    const int now = m_hBar->GetPosition();
    // Ten pixels a step, cut off at 0, so position 4 goes to 0.
    const int next = std::max(0, now - kHorizontalStep);
    if (next != now) SetBarRange(m_hBar, next);
}

void CUserListBar::ScrollRightStep() {
    if (!m_hBar || !m_block) return;
    // Runs even at the maximum, where it just applies the same position again.
    SetBarRange(m_hBar,
                std::min(m_hBar->GetPosition() + kHorizontalStep, m_hBar->GetMaxPosition()));
}

int CUserListBar::OnEvent(EventRecord* event) {
    switch (event->code) {
        case EVT_SCROLL:
            // The first parameter carries the address of the scroll data, which is read only
            // during this call; the second is non-zero for the vertical bar.
            OnScroll(reinterpret_cast<const ScrollInfo*>(event->param1), int(event->param2));
            return 1;
        // The right arrow's event steps back towards the first column, the left arrow's on.
        case EVT_SCROLL_RIGHT:
            ScrollLeftStep();
            return 1;
        case EVT_SCROLL_LEFT:
            ScrollRightStep();
            return 1;
        case EVT_SCROLL_UP:
            ScrollRowUp();
            return 1;
        case EVT_SCROLL_DOWN:
            ScrollRowDown();
            return 1;
        case CMD_USERLIST_RELOAD:
            Reload();
            return 1;
        case CMD_USERLIST_RESET_LOOK_PERMITS:
            // The event still goes on to the base class afterwards, unlike the reload above, which
            // ends here.
            if (m_block) m_block->ResetLookPermits();
            return AttachableObject::OnEvent(event);
        default:
            return AttachableObject::OnEvent(event);
    }
}

// Entity geometry, child links, hit tests, bindings and the default event handling.
#include "engine/entity_base.h"

#include <algorithm>
#include <cmath>

#include "engine/engine_messages.h"
#include "engine/entity_geometry.h"
#include "engine/game_core.h"
#include "engine/input_state.h"
#include "engine/object_module.h"
#include "engine/picture_handle.h"
#include "platform/display.h"

namespace {

// Without a window the origin stays at (0, 0), so a caller's client coordinates then pass
// unchanged as screen coordinates.
plat::POINT ClientOriginOnScreen(plat::HWND window) {
    plat::POINT origin{0, 0};
    if (window) plat::ClientToScreen(window, &origin);
    return origin;
}

}  // namespace

// A new entity starts far outside any ordinary view until it is placed. Children linked with
// LINK_MOVE before that first placement travel the whole way too: moving the parent from -100000
// to x 50 shifts them by 100050.
EntityBase::EntityBase() {
    m_state.x = -100000.0;
    m_state.y = -100000.0;
    m_state.alpha = 1.0;
}

// Leaves the old parent's list first, then releases the children. Those linked with LINK_OWNED are
// also handed to the object module for removal, which needs this entity to be registered; the
// others merely lose their parent.
EntityBase::~EntityBase() {
    m_bindings.clear();
    m_name.clear();
    SetParent(nullptr);
    // The list is emptied before the walk, so calls that come back here while children are
    // released find no links and cannot disturb the iteration.
    std::vector<ChildLink> children;
    children.swap(m_children);
    for (const ChildLink& link : children) {
        link.child->ClearParent();
        if ((link.link & LINK_OWNED) && IsRegistered())
            m_core->SendMessage(MOD_OBJECT, MSG_REMOVE_OBJECT,
                                reinterpret_cast<intptr_t>(link.child));
    }
}

// The object module is looked up once and kept. It ends up null without a core, or when the module
// in that slot is absent or of another type.
void EntityBase::Register(GameCore* core, int id) {
    m_core = core;
    m_objectModule = core ? dynamic_cast<ObjectModule*>(core->GetModule(MOD_OBJECT)) : nullptr;
    m_id = id;
}

void EntityBase::AddObject(EntityBase* object) {
    if (IsRegistered() && object) m_objectModule->AddObject(object, this);
}

// Counted from the place and depth the object answers: a wrapper answers them from its body,
// so the body lands where it is asked to be.
void EntityBase::MoveTo(double x, double y) {
    // Working by the difference lets linked children keep their relative place: from (10, 10) to
    // (30, 15), each moves by (20, 5).
    MoveBy(x - GetX(), y - GetY());
}

// Changes the place without asking for a redraw; callers follow it with Invalidate. The clip
// rectangle travels along only when clipping is on and OBJF_CLIP_MOVES is set too.
void EntityBase::MoveBy(double dx, double dy) {
    m_state.x += dx;
    m_state.y += dy;
    if ((m_state.flags & OBJF_CLIP_MOVES) && (m_state.flags & OBJF_CLIP)) {
        plat::RECT& c = m_state.clip;
        c.left = TruncToInt(c.left + dx);
        c.right = TruncToInt(c.right + dx);
        c.top = TruncToInt(c.top + dy);
        c.bottom = TruncToInt(c.bottom + dy);
    }
    // Indexing with a fresh size check on each turn, here and in the similar loops below, stays
    // valid if a child's call changes m_children, where an iterator could dangle.
    for (size_t i = 0; i < m_children.size(); ++i)
        if (m_children[i].link & LINK_MOVE) m_children[i].child->MoveBy(dx, dy);
}

// Children with LINK_SIZE take the same absolute size, whereas Resize scales LINK_SCALE children
// in proportion.
void EntityBase::SetSize(double w, double h) {
    m_state.width = w;
    m_state.height = h;
    for (size_t i = 0; i < m_children.size(); ++i)
        if (m_children[i].link & LINK_SIZE) m_children[i].child->SetSize(w, h);
}

void EntityBase::SetZ(double z) {
    MoveZ(z - GetZ());
}

// Children receive the full dz even when this entity was stopped at kMaxEntityZ; each one applies
// the cap to itself.
void EntityBase::MoveZ(double dz) {
    m_state.z = std::min(m_state.z + dz, kMaxEntityZ);
    for (size_t i = 0; i < m_children.size(); ++i)
        if (m_children[i].link & LINK_Z) m_children[i].child->MoveZ(dz);
}

// Goes one above the highest z of its own level, so the order between levels does not change.
// LINK_Z children rise by the same difference.
int EntityBase::BringToFront() {
    if (!IsRegistered()) return 0;
    SetZ(m_objectModule->GetMaxZ(GetLevel()) + 1);
    return 1;
}

void EntityBase::Show() {
    const bool changed = !m_state.visible;
    m_state.visible = 1;
    // Its area comes onto the screen here, whoever showed it: no caller has to invalidate.
    if (changed && IsRegistered()) m_objectModule->UpdateObject(this);
    // Children are visited even if this entity was already visible. LINK_SHOW shows a child
    // regardless; LINK_HIDE_RESTORE shows only one that Hide marked, so a child that was hidden on
    // its own account stays hidden.
    for (size_t i = 0; i < m_children.size(); ++i) {
        ChildLink& link = m_children[i];
        if (link.link & LINK_SHOW) {
            link.child->Show();
        } else if ((link.link & LINK_HIDE_RESTORE) && (link.link & LINK_WAS_VISIBLE)) {
            link.link &= ~uint32_t(LINK_WAS_VISIBLE);
            link.child->Show();
        }
    }
}

void EntityBase::Hide() {
    const bool changed = m_state.visible != 0;
    m_state.visible = 0;
    // Its area leaves the screen here, and it leaves the draw list (so no hit finds it).
    if (changed && IsRegistered()) m_objectModule->UpdateObject(this);
    for (size_t i = 0; i < m_children.size(); ++i) {
        ChildLink& link = m_children[i];
        if (link.link & LINK_HIDE) {
            link.child->Hide();
        } else if ((link.link & LINK_HIDE_RESTORE) && link.child->IsVisible()) {
            // The mark is set before the child is hidden, while the reference into m_children is
            // surely valid. A second Hide finds the child invisible and leaves the mark alone, so
            // the next Show still restores it.
            link.link |= LINK_WAS_VISIBLE;
            link.child->Hide();
        }
    }
}

// Linked children take this very value; it is not multiplied with their own alpha.
void EntityBase::SetAlpha(double a) {
    m_state.alpha = a;
    for (size_t i = 0; i < m_children.size(); ++i)
        if (m_children[i].link & LINK_ALPHA) m_children[i].child->SetAlpha(a);
}

void EntityBase::SetAngle(double degrees) {
    Rotate(degrees - m_state.angle);
}

// The angle is summed and never wrapped, so a full turn reads 360, not 0, and HitTest then takes
// its rotated path. Linked children circle this entity's position as well as turning themselves.
void EntityBase::Rotate(double d) {
    m_state.angle += d;
    for (size_t i = 0; i < m_children.size(); ++i)
        if (m_children[i].link & LINK_ANGLE)
            m_children[i].child->RotateAround(m_state.x, m_state.y, d);
}

// Positive angles turn counterclockwise on screen, because y is flipped for the calculation. A
// point 10 right of the centre turned by 90 has u = 10 and v = 0, and lands at (cx, cy - 10),
// straight above it.
void EntityBase::RotateAround(double cx, double cy, double d) {
    if (d == 0) return;
    const double a = d * kDegreesToRadians;
    const double u = m_state.x - cx;
    const double v = cy - m_state.y;  // upward positive
    const double nx = cx + u * std::cos(a) - v * std::sin(a);
    const double ny = cy - (v * std::cos(a) + u * std::sin(a));
    // Moving comes first, so a child linked for both move and angle is carried along and then
    // turned about the new position, which keeps the group rigid.
    MoveTo(nx, ny);
    Rotate(d);
}

// Only sizes change; neither this entity nor its children move.
void EntityBase::Scale(double sx, double sy) {
    m_state.width *= sx;
    m_state.height *= sy;
    for (size_t i = 0; i < m_children.size(); ++i)
        if (m_children[i].link & LINK_SCALE) m_children[i].child->Scale(sx, sy);
}

void EntityBase::Resize(double w, double h) {
    if (!(w >= 0)) w = 0;  // negative or NaN
    if (!(h >= 0)) h = 0;
    const double oldW = m_state.width, oldH = m_state.height;
    for (size_t i = 0; i < m_children.size(); ++i) {
        if (!(m_children[i].link & LINK_SCALE)) continue;
        // Going from 100 x 50 to 200 x 75 scales children by 2 and 1.5. With a zero old side there
        // is no ratio to pass on, so children take the new size itself.
        if (oldW != 0 && oldH != 0)
            m_children[i].child->Scale(w / oldW, h / oldH);
        else
            m_children[i].child->Resize(w, h);
    }
    m_state.width = w;
    m_state.height = h;
}

// Left and top belong to the area, right and bottom do not, as HitTest reads it: a clip of (0, 0,
// 10, 10) accepts 0 to 9 on both axes.
void EntityBase::SetClipRect(int left, int top, int right, int bottom) {
    m_state.clip = plat::RECT{left, top, right, bottom};
    AddFlags(OBJF_CLIP);
    for (size_t i = 0; i < m_children.size(); ++i)
        if (m_children[i].link & LINK_CLIP)
            m_children[i].child->SetClipRect(left, top, right, bottom);
}

void EntityBase::SetDrawable(bool drawable) {
    if (drawable == IsDrawable()) return;
    if (drawable)
        RemoveFlags(OBJF_NODRAW);
    else
        AddFlags(OBJF_NODRAW);
    Invalidate();
}

// Replaces the whole state at once: no child is updated, no cap on z or level is applied and no
// redraw is requested.
void EntityBase::SetState(const EntityState* state) {
    if (state) m_state = *state;
}

// Only the new owner is told; a previous one hears nothing. An entity may own itself, and then no
// callback is made.
void EntityBase::SetOwner(EntityBase* owner) {
    m_owner = owner;
    if (owner && owner != this) owner->OnOwned(this);
}

ChildLink* EntityBase::FindLink(const EntityBase* child) {
    for (ChildLink& link : m_children)
        if (link.child == child) return &link;
    return nullptr;
}

// The pointer leads into m_children and is good only until that list changes. Unregistered
// children share id 0, so asking for 0 yields the first of them.
ChildLink* EntityBase::FindLinkById(int id) {
    for (ChildLink& link : m_children)
        if (link.child->GetId() == id) return &link;
    return nullptr;
}

const ChildLink* EntityBase::FindLinkById(int id) const {
    for (const ChildLink& link : m_children)
        if (link.child->GetId() == id) return &link;
    return nullptr;
}

// Clears only the parent's side; the child's own parent pointer is the caller's business.
void EntityBase::DropLink(const EntityBase* child) {
    auto it = std::find_if(m_children.begin(), m_children.end(),
                           [child](const ChildLink& l) { return l.child == child; });
    if (it != m_children.end()) m_children.erase(it);
}

const ChildLink* EntityBase::ChildAt(int index) const {
    if (index < 0 || index >= int(m_children.size())) return nullptr;
    return &m_children[size_t(index)];
}

// Answers the new number of children, so 1 for the first, and 0 when nothing was added. Adding a
// present child again replaces its link mask, including a pending LINK_WAS_VISIBLE mark.
int EntityBase::AddChild(EntityBase* child, uint32_t link) {
    if (!child || child == this) return 0;
    // A registered child is known by its id; an unregistered one (id 0) by itself.
    ChildLink* existing = child->GetId() != 0 ? FindLinkById(child->GetId()) : FindLink(child);
    if (existing) {
        existing->link = link;
        return 0;
    }
    // This takes the child off a former parent's list before it is entered here, so it is never
    // listed under both.
    child->SetParent(this);
    if ((m_state.flags & OBJF_TOPMOST) && m_state.level == kTopmostLevel) child->SetTopmost();
    m_children.push_back(ChildLink{child, link});
    return int(m_children.size());
}

// A result of 0 can mean no such child or a child without any link flags; HasChild tells the two
// apart.
uint32_t EntityBase::GetChildLink(int id) const {
    const ChildLink* link = FindLinkById(id);
    return link ? link->link : 0;
}

void EntityBase::SetChildLink(int id, uint32_t link) {
    if (ChildLink* l = FindLinkById(id)) l->link = link;
}

void EntityBase::RemoveChild(int id) {
    ChildLink* link = FindLinkById(id);
    if (!link) return;
    // The pointer is copied out because DropLink erases the element that link refers to. The child
    // is only detached, even with LINK_OWNED.
    EntityBase* child = link->child;
    child->ClearParent();
    DropLink(child);
}

bool EntityBase::HasChild(int id) const {
    return FindLinkById(id) != nullptr;
}

// The entity counts as containing itself. The recursion keeps no record of visited nodes, so the
// child links must form a tree without cycles.
bool EntityBase::Contains(int id) const {
    if (m_id == id) return true;
    for (const ChildLink& link : m_children)
        if (link.child->Contains(id)) return true;
    return false;
}

void EntityBase::RemoveAllChildren() {
    std::vector<ChildLink> children;
    children.swap(m_children);
    for (const ChildLink& link : children) link.child->ClearParent();
}

// Updates the child's side only; entering it in the new parent's list is done by AddChild.
void EntityBase::SetParent(EntityBase* parent) {
    // The old parent lets go of this very object (by id it could pick another unregistered one).
    if (m_parent && m_parent != parent) m_parent->DropLink(this);
    m_parent = parent;
}

// Linked children share one mutable record, so a later child sees what an earlier one changed.
// This entity's own OnEvent is not called.
void EntityBase::BroadcastEvent(EventRecord* event) {
    for (size_t i = 0; i < m_children.size(); ++i)
        if (m_children[i].link & LINK_EVENTS) m_children[i].child->OnEvent(event);
}

// A null or empty name is ignored, so this cannot take away a name already given.
void EntityBase::SetName(const char* name) {
    if (!name || !*name) return;
    m_name = name;
    m_hasName = true;
}

void EntityBase::Enable(bool on) {
    if (on)
        AddFlags(OBJF_ENABLED);
    else
        RemoveFlags(OBJF_ENABLED);
    for (size_t i = 0; i < m_children.size(); ++i)
        if (m_children[i].link & LINK_ENABLE) m_children[i].child->Enable(on);
}

void EntityBase::SetDraggable(bool on) {
    if (on) {
        // The id is stored in the bindings now, so the entity must be registered first. The button
        // events reach OnEvent for the cursor confinement, and the drag arrives there as
        // EVT_DRAGMOVE.
        BindEventTo(EVT_LBUTTONDOWN, m_id, EVT_LBUTTONDOWN, 0, 0);
        BindEventTo(EVT_LBUTTONUP, m_id, EVT_LBUTTONUP, 0, 0);
        BindEventTo(EVT_DRAG, m_id, EVT_DRAGMOVE, 0, 0);
    } else {
        // Removes every binding for EVT_DRAG, whatever its target, and leaves the two button
        // bindings in place.
        UnbindEvent(EVT_DRAG);
    }
}

void EntityBase::SetFocusable(bool on) {
    // The object's own flag, as IsFocusable reads it: a wrapper hands AddFlags to its body,
    // which made the body focusable and left the wrapper (a menu, a picker) never focused, so it
    // never heard that the focus left it.
    if (on)
        m_state.flags |= OBJF_FOCUSABLE;
    else
        m_state.flags &= ~uint32_t(OBJF_FOCUSABLE);
}

void EntityBase::SetLevel(uint32_t level) {
    m_state.level = std::min(level, kMaxEntityLevel);
}

// Reaches all descendants whatever their link flags, and writes the level directly, past the cap
// in SetLevel.
void EntityBase::SetTopmost() {
    m_state.level = kTopmostLevel;
    AddFlags(OBJF_TOPMOST);
    for (size_t i = 0; i < m_children.size(); ++i) m_children[i].child->SetTopmost();
}

void EntityBase::Invalidate() {
    if (IsRegistered()) m_objectModule->UpdateObject(this);
    for (size_t i = 0; i < m_children.size(); ++i)
        if (m_children[i].link & LINK_INVALIDATE) m_children[i].child->Invalidate();
}

int EntityBase::OnEvent(EventRecord* event) {
    if (!event) return 1;
    const uint32_t clipCursor = OBJF_CLIP | OBJF_CLIP_CURSOR;
    switch (event->code) {
        case EVT_LBUTTONDOWN:
            if ((m_state.flags & clipCursor) == clipCursor) {
                // The current confinement is saved so that the button release can put it back.
                plat::GetClipCursor(&m_savedCursorClip);
                const plat::POINT origin = ClientOriginOnScreen(m_core ? m_core->GetWindow() : 0);
                const plat::RECT& c = m_state.clip;
                // The clip is in client coordinates while ClipCursor expects screen ones: left 10
                // in a window whose client area starts at 300 becomes 310.
                const plat::RECT confined{c.left + origin.x, c.top + origin.y, c.right + origin.x,
                                          c.bottom + origin.y};
                plat::ClipCursor(&confined);
            }
            break;
        case EVT_LBUTTONUP:
            if ((m_state.flags & clipCursor) == clipCursor) plat::ClipCursor(&m_savedCursorClip);
            break;
        case EVT_DRAG:
        case EVT_DRAGMOVE:
            // param2 carries the address of an InputState, which must stay alive during this call;
            // 0 means there is no movement to apply.
            if (event->param2) {
                const auto* input = reinterpret_cast<const InputState*>(event->param2);
                MoveBy(input->dx, input->dy);
                Invalidate();
            }
            break;
        case EVT_SHOW:
            Show();
            // Show reports only a change of this entity's own visibility; Invalidate also
            // refreshes it when already visible and reaches the LINK_INVALIDATE children.
            Invalidate();
            break;
        case EVT_HIDE:
            Hide();
            Invalidate();
            break;
        // param1 must be 0 or a block allocated with new char[], since the receiver takes
        // ownership here.
        case EVT_NOTICE:
        case EVT_NOTICE2:
            // The block is freed once: a record handed on to further receivers (a broadcast,
            // the completion record of an action) arrives without it.
            delete[] reinterpret_cast<char*>(event->param1);
            event->param1 = 0;
            break;
        default:
            break;
    }
    return 1;
}

// Tests run from cheap to costly: clip rectangle, box, then the picture's own pixel test when
// OBJF_ALPHA_HITTEST is set. With that flag and no picture nothing is hit, even inside the box.
bool EntityBase::HitTest(int x, int y) {
    if (m_state.flags & OBJF_CLIP) {
        const plat::RECT& c = m_state.clip;
        if (x < c.left || x >= c.right || y < c.top || y >= c.bottom) return false;
    }
    const double X = m_state.x, Y = m_state.y, w = m_state.width, h = m_state.height;
    const bool alpha = m_state.flags & OBJF_ALPHA_HITTEST;
    PictureHandle* picture = alpha ? GetPicture() : nullptr;
    if (alpha && !picture) return false;

    if (m_state.angle == 0) {
        // Half the size is rounded up in whole numbers: at x 100 a width of 51 gives 52 / 2 = 26,
        // so the box covers 74 to 124.
        const double left = TruncToInt(X - double((TruncToInt(w) + 1) / 2));
        const double top = TruncToInt(Y - double((TruncToInt(h) + 1) / 2));
        const bool inside = left <= x && x < left + w && top <= y && y < top + h;
        if (!alpha || !inside) return inside;
    }
    // Turn the point back by the angle about the integer centre, into the box's own frame.
    const int cx = TruncToInt(X), cy = TruncToInt(Y);
    int rx = x, ry = y;
    if (m_state.angle != 0) {
        const double a = m_state.angle * kDegreesToRadians;
        // Undoes the turn made by RotateAround. At 90 degrees a point 10 above the centre has p =
        // 0 and q = 10 and comes back as 10 to the right of it, where it lay before the turn.
        const double p = double(x) - cx, q = double(cy) - y;
        rx = TruncToInt(double(cx) + RoundToInt(p * std::cos(a) + q * std::sin(a)));
        ry = TruncToInt(double(cy) - RoundToInt(q * std::cos(a) - p * std::sin(a)));
    }
    const double u = (rx - X) + (w + 1) / 2;
    const double v = (ry - Y) + (h + 1) / 2;
    if (!alpha) return 0 <= u && u < w && 0 <= v && v <= h;

    const int frameW = picture->GetWidth(), frameH = picture->GetHeight();
    if (frameW == 0 || frameH == 0) return false;
    // Box offsets are scaled back to frame pixels: a 64 pixel wide frame shown 128 wide gives sx =
    // 2, so offset 50 asks for pixel 25. The zero checks keep both divisions defined.
    const double sx = w / frameW, sy = h / frameH;
    if (sx == 0 || sy == 0) return false;
    return picture->HitTest(TruncToInt(u / sx), TruncToInt(v / sy));
}

// True for a container as soon as any descendant has the focus, whatever the link flags.
bool EntityBase::HasFocus() const {
    if (m_state.flags & OBJF_FOCUSED) return true;
    for (const ChildLink& link : m_children)
        if (link.child->HasFocus()) return true;
    return false;
}

int EntityBase::SendEvent(const EventRecord* event) {
    if (!IsRegistered() || !event || event->targetId == 0 || event->code == 0) return 0;
    // Handlers may alter the record, as OnEvent does when it clears param1, so they get a copy.
    // The caller's record then still holds the old pointer and must not be used to reach a block
    // that was freed. The 1 returned means handed over, not handled.
    EventRecord copy = *event;
    m_objectModule->SendEvent(&copy);
    return 1;
}

int EntityBase::PostEvent(const EventRecord* event) {
    if (!IsRegistered() || !event || event->targetId == 0 || event->code == 0) return 0;
    return m_objectModule->PostEvent(event);
}

void EntityBase::BindEvent(int inputCode, const EventRecord* event) {
    if (!event) return;
    // Input code, target and event code identify a binding. Repeating one with other parameters
    // changes nothing; it has to be unbound first.
    for (const EventBinding& b : m_bindings)
        if (b.inputCode == inputCode && b.event.targetId == event->targetId &&
            b.event.code == event->code)
            return;
    m_bindings.push_back(EventBinding{inputCode, *event});
    // Other codes need no pointer or key handling, so they neither enable the entity nor pass to
    // children. LINK_HANDLERS children store the same record, so their input goes to the original
    // target.
    if (!IsInputEventCode(inputCode)) return;
    Enable(true);
    Invalidate();
    for (size_t i = 0; i < m_children.size(); ++i)
        if (m_children[i].link & LINK_HANDLERS) m_children[i].child->BindEvent(inputCode, event);
}

void EntityBase::ListenEvent(int code) {
    BindEventTo(code, m_id, code, 0, 0);
}

void EntityBase::BindEventTo(int inputCode, int targetId, int code, intptr_t param1,
                             intptr_t param2) {
    // A local record is enough because BindEvent stores a copy.
    EventRecord record;
    MakeEventRecord(&record, targetId, code, param1, param2);
    BindEvent(inputCode, &record);
}

// Drops all bindings of the code at once, but leaves the entity enabled and its children's
// bindings untouched.
void EntityBase::UnbindEvent(int inputCode) {
    m_bindings.erase(
        std::remove_if(m_bindings.begin(), m_bindings.end(),
                       [inputCode](const EventBinding& b) { return b.inputCode == inputCode; }),
        m_bindings.end());
}

// The earliest binding wins. The pointer is good only until a binding is added or removed.
const EventRecord* EntityBase::FindEventBinding(int inputCode) const {
    for (const EventBinding& b : m_bindings)
        if (b.inputCode == inputCode) return &b.event;
    return nullptr;
}

// Start with *position at 0 and call until null. With matches at indexes 0 and 2, the calls leave
// it at 1 and then 3, and the third answers null without changing it. A null position yields the
// first match each time.
const EventRecord* EntityBase::NextEventBinding(int inputCode, int* position) const {
    int start = position ? std::max(*position, 0) : 0;
    for (int i = start; i < int(m_bindings.size()); ++i)
        if (m_bindings[size_t(i)].inputCode == inputCode) {
            if (position) *position = i + 1;
            return &m_bindings[size_t(i)].event;
        }
    return nullptr;
}

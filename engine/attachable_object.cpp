// Forwarding of a wrapper's operations to its body.
#include "engine/attachable_object.h"

// Searches the wrapper's own child list by pointer, not by id, because unregistered bodies all
// share id 0. If the body is no longer in that list the result is 0, and the queries that depend
// on link bits go back to the wrapper's own values.
uint32_t AttachableObject::BodyLink() const {
    if (!m_body) return 0;
    for (int i = 0; i < ChildCount(); ++i)
        if (ChildAt(i)->child == m_body) return ChildAt(i)->link;
    return 0;
}

int AttachableObject::AddChild(EntityBase* child, uint32_t link) {
    return m_body ? m_body->AddChild(child, link) : EngineObject::AddChild(child, link);
}

// Ids among the body's children win; the wrapper's own list is asked only when the body has no
// such child.
uint32_t AttachableObject::GetChildLink(int id) const {
    if (m_body && m_body->HasChild(id)) return m_body->GetChildLink(id);
    return EngineObject::GetChildLink(id);
}

void AttachableObject::SetChildLink(int id, uint32_t link) {
    if (m_body)
        m_body->SetChildLink(id, link);
    else
        EngineObject::SetChildLink(id, link);
}

void AttachableObject::RemoveChild(int id) {
    if (m_body)
        m_body->RemoveChild(id);
    else
        EngineObject::RemoveChild(id);
}

// With a body this empties the body's child list, not the wrapper's. To drop the body itself, call
// Attach with a null body.
void AttachableObject::RemoveAllChildren() {
    if (m_body)
        m_body->RemoveAllChildren();
    else
        EngineObject::RemoveAllChildren();
}

// The wrapper's own enabled state is not touched while a body is attached, so it shows again once
// the body is gone.
void AttachableObject::Enable(bool on) {
    if (m_body)
        m_body->Enable(on);
    else
        EngineObject::Enable(on);
}

void AttachableObject::SetDraggable(bool on) {
    if (m_body)
        m_body->SetDraggable(on);
    else
        EngineObject::SetDraggable(on);
}

void AttachableObject::SetFlags(uint32_t flags) {
    if (m_body)
        m_body->SetFlags(flags);
    else
        EngineObject::SetFlags(flags);
}

void AttachableObject::AddFlags(uint32_t flags) {
    if (m_body)
        m_body->AddFlags(flags);
    else
        EngineObject::AddFlags(flags);
}

void AttachableObject::RemoveFlags(uint32_t flags) {
    if (m_body)
        m_body->RemoveFlags(flags);
    else
        EngineObject::RemoveFlags(flags);
}

void AttachableObject::SetLevel(uint32_t level) {
    if (m_body)
        m_body->SetLevel(level);
    else
        EngineObject::SetLevel(level);
}

void AttachableObject::SetTopmost() {
    if (m_body)
        m_body->SetTopmost();
    else
        EngineObject::SetTopmost();
}

// BodyLinked needs all the given bits: a body linked with LINK_MOVE but not LINK_SIZE leaves the
// test to the wrapper's own box.
bool AttachableObject::HitTest(int x, int y) {
    return BodyLinked(LINK_SIZE | LINK_MOVE) ? m_body->HitTest(x, y) : EngineObject::HitTest(x, y);
}

int AttachableObject::IsVisible() const {
    return BodyLinked(LINK_SHOW | LINK_HIDE) ? m_body->IsVisible() : EngineObject::IsVisible();
}

bool AttachableObject::IsEnabled() const {
    return m_body ? m_body->IsEnabled() : EngineObject::IsEnabled();
}

bool AttachableObject::HasFocus() const {
    return m_body ? m_body->HasFocus() : EngineObject::HasFocus();
}

double AttachableObject::GetX() const {
    return BodyLinked(LINK_MOVE) ? m_body->GetX() : EngineObject::GetX();
}

double AttachableObject::GetY() const {
    return BodyLinked(LINK_MOVE) ? m_body->GetY() : EngineObject::GetY();
}

double AttachableObject::GetZ() const {
    return BodyLinked(LINK_Z) ? m_body->GetZ() : EngineObject::GetZ();
}

double AttachableObject::GetZAbove() const {
    return BodyLinked(LINK_Z) ? m_body->GetZAbove() : EngineObject::GetZAbove();
}

double AttachableObject::GetWidth() const {
    return BodyLinked(LINK_SIZE) ? m_body->GetWidth() : EngineObject::GetWidth();
}

double AttachableObject::GetHeight() const {
    return BodyLinked(LINK_SIZE) ? m_body->GetHeight() : EngineObject::GetHeight();
}

double AttachableObject::GetAlpha() const {
    return BodyLinked(LINK_ALPHA) ? m_body->GetAlpha() : EngineObject::GetAlpha();
}

double AttachableObject::GetAngle() const {
    return BodyLinked(LINK_ANGLE) ? m_body->GetAngle() : EngineObject::GetAngle();
}

void AttachableObject::GetClipRect(plat::RECT* out) const {
    if (BodyLinked(LINK_CLIP))
        m_body->GetClipRect(out);
    else
        EngineObject::GetClipRect(out);
}

// Depends on having a body, not on its link bits, to match SetFlags, AddFlags and RemoveFlags.
uint32_t AttachableObject::GetFlags() const {
    return m_body ? m_body->GetFlags() : EngineObject::GetFlags();
}

uint32_t AttachableObject::GetLevel() const {
    return m_body ? m_body->GetLevel() : EngineObject::GetLevel();
}

// Left and top follow the body under scale and move; right and bottom under size and move.
double AttachableObject::GetLeft() const {
    return BodyLinked(LINK_SCALE | LINK_MOVE) ? m_body->GetLeft() : EngineObject::GetLeft();
}

// Opposite edges can come from different objects: a link with LINK_SIZE and LINK_MOVE but no
// LINK_SCALE takes the right edge from the body and the left from the wrapper.
double AttachableObject::GetRight() const {
    return BodyLinked(LINK_SIZE | LINK_MOVE) ? m_body->GetRight() : EngineObject::GetRight();
}

double AttachableObject::GetTop() const {
    return BodyLinked(LINK_SCALE | LINK_MOVE) ? m_body->GetTop() : EngineObject::GetTop();
}

double AttachableObject::GetBottom() const {
    return BodyLinked(LINK_SIZE | LINK_MOVE) ? m_body->GetBottom() : EngineObject::GetBottom();
}

int AttachableObject::Attach(EntityBase* body, uint32_t link) {
    if (m_body) {
        // m_body is cleared before SetParent so that calls coming back into the wrapper are not
        // forwarded to the departing body. A body that has since moved to another parent is left
        // there.
        EntityBase* old = m_body;
        m_body = nullptr;
        // The wrapper's own removal, matched by object: unregistered bodies all have id 0.
        if (old->GetParent() == this) old->SetParent(nullptr);
    }
    // The old body is already detached here, so a null body serves as a plain detach. The wrapper
    // as its own body would make every forwarder call itself without end.
    if (!body || body == this) return 0;
    // The wrapper's own child list; an already linked body only takes the new bits.
    EngineObject::AddChild(body, link | LINK_HANDLERS);
    // Set on the wrapper itself; GetFlags will not show it afterwards, since it then answers with
    // the body's flags.
    EngineObject::AddFlags(OBJF_HIT_TRANSPARENT);
    // Set last, so that calls made while linking still reach the wrapper's own state.
    m_body = body;
    Invalidate();
    return 1;
}

// The state change goes to the body if there is one, but the event carries the wrapper's id and
// goes to the wrapper's handler. It is sent even if the state was already the requested one.
int AttachableObject::EnableWithEvent(bool enable) {
    Enable(enable);
    Invalidate();
    EventRecord event;
    MakeEventRecord(&event, GetId(), enable ? EVT_ENABLED : EVT_DISABLED, 0, 0);
    return OnEvent(&event);
}

// Never null: a result equal to the wrapper means that no body is attached.
EntityBase* AttachableObject::GetBody() {
    return m_body ? m_body : this;
}

// The layout rectangle of a panel.
#include "engine/rect_panel.h"

#include "engine/entity_geometry.h"

void RectPanel::SetRect(const plat::RECT* rect) {
    // A null rectangle changes nothing and runs no layout.
    if (!rect) return;
    m_rect = *rect;
    // Runs only after the store, because m_rect is private and an overriding Layout can read the
    // new rectangle only through GetRect.
    Layout();
}

plat::RECT* RectPanel::GetRect(plat::RECT* out) const {
    if (out) *out = m_rect;
    return out;
}

plat::RECT ScreenRectOf(const EntityBase* object) {
    plat::RECT r{};
    if (!object) return r;
    if (const auto* panel = dynamic_cast<const RectPanel*>(object)) return *panel->GetRect(&r);
    return plat::RECT{TruncToInt(object->GetLeft()), TruncToInt(object->GetTop()),
                      TruncToInt(object->GetRight()), TruncToInt(object->GetBottom())};
}

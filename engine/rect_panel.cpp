// The layout rectangle of a panel.
#include "engine/rect_panel.h"

void RectPanel::SetRect(const plat::RECT* rect) {
    if (!rect) return;
    m_rect = *rect;
    Layout();
}

plat::RECT* RectPanel::GetRect(plat::RECT* out) const {
    if (out) *out = m_rect;
    return out;
}

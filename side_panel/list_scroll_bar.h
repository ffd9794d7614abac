// The scroll bar of the side panel's lists (the user list's two, the advert bar's score
// history): the engine scroll bar, whose EVT_SCROLL also says which bar moved (param2 = 1 for
// the vertical one, 0 for the horizontal one) so that one owner can serve both, and whose
// numbers come back as whole rows or pixels.
//     auto* bar = new CListScrollBar;
//     AddObject(bar);
//     bar->Create(GetId(), 16, 200, 1, 0);
//     bar->SetScrollInfo(top, rowsShown, rowCount, 1.0);
//     ... OnEvent: EVT_SCROLL: auto* info = reinterpret_cast<ScrollInfo*>(event->param1);
// The ScrollInfo lives until the owner's handler returns.
#pragma once
#include "engine_ui/scroll_bar.h"

class CListScrollBar : public ScrollBar {
public:
    CListScrollBar() = default;

    void NotifyOwner() override;
    // range - page and the position, truncated; 0 when everything fits.
    virtual int GetMaxPosition();
    virtual int GetPosition();
};

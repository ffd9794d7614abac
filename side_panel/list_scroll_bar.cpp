// The list scroll bar's notification with its direction and its whole-number answers.
#include "side_panel/list_scroll_bar.h"

void CListScrollBar::NotifyOwner() {
    ScrollInfo info{ScrollBar::GetPosition(), GetPage(), GetTotal()};
    EventRecord event;
    MakeEventRecord(&event, GetOwnerId(), EVT_SCROLL, reinterpret_cast<intptr_t>(&info),
                    IsVertical() ? 1 : 0);
    SendEvent(&event);
}

int CListScrollBar::GetMaxPosition() {
    const double max = GetTotal() - GetPage();
    return max > 0 ? int(max) : 0;
}

int CListScrollBar::GetPosition() {
    return int(ScrollBar::GetPosition());
}

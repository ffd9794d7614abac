// The pop-up menu's items and layout.
#include "engine_ui/popup_menu.h"

#include "engine/canvas_entity.h"
#include "engine_ui/menu_item.h"

namespace {

// The links of an item to its menu: hidden, shown, moved, deepened and invalidated with it.
constexpr uint32_t kItemLink = LINK_HIDE | LINK_SHOW | LINK_MOVE | LINK_Z | LINK_INVALIDATE;

}  // namespace

void PopupMenu::Create(int itemWidth, int itemHeight, int fontSize, uint32_t background) {
    m_itemWidth = itemWidth;
    m_itemHeight = itemHeight;
    m_fontSize = fontSize;
    EntityBase* body = CreateCanvas(itemWidth, itemHeight, background);
    if (body) Attach(body, LINK_PART);
    SetFocusable(true);
    // Losing the focus sends the menu its own hide event. It must be focusable to have a focus to
    // lose.
    BindEventTo(EVT_KILLFOCUS, GetId(), EVT_HIDE, 0, 0);
    SetTopmost();
}

// Items take the size and font stored by Create, so Create has to come first.
MenuItem* PopupMenu::AddItem(const char* caption, const EventRecord* click, uint32_t textColor,
                             int) {
    auto* item = new MenuItem;
    AddObject(item);
    item->Create(caption, m_itemWidth, m_itemHeight, m_fontSize, 0xffffff, 0x000000, click);
    // Slightly above the menu's own depth, so that the item lies over the box.
    item->SetZ(GetZ() + 0.01);
    item->SetTextColor(textColor);
    AddChild(item, kItemLink);
    if (!m_first) {
        m_first = item;
    } else {
        // New items go to the tail, which keeps the indexes of GetItem in the order of adding.
        MenuItem* last = m_first;
        while (last->GetNext()) last = last->GetNext();
        last->SetNext(item);
    }
    Layout();
    return item;
}

// `position` carries the search from one binding to the next. The first match settles an item, and
// the outer loop goes on, since several items may share a target and code.
void PopupMenu::EnableItem(int targetId, int code, bool enable) {
    for (MenuItem* item = m_first; item; item = item->GetNext()) {
        int position = 0;
        while (const EventRecord* binding = item->NextEventBinding(EVT_CLICK, &position)) {
            if (binding->targetId == targetId && binding->code == code) {
                item->EnableWithEvent(enable);
                break;
            }
        }
    }
}

// Sizes the box for the item count, then stacks the items from the top. Three items of 100 by 24
// with margin 2 make a box of 104 by 76. With no items or no canvas body the menu hides instead.
void PopupMenu::Layout() {
    auto* body = dynamic_cast<CanvasEntity*>(GetBody());
    if (!m_first || !body) {
        Hide();
        return;
    }
    int n = 0;
    for (MenuItem* item = m_first; item; item = item->GetNext()) ++n;
    const int w = m_itemWidth + 2 * m_margin, h = n * m_itemHeight + 2 * m_margin;
    body->SetCanvasSize(w, h);
    body->Resize(w, h);
    body->Clear();
    body->DrawBorder(0x000000, 1);
    // Items are placed by their centres. For a box at left 0 and top 0 with the sizes above, x is
    // 52 and y runs 14, 38, 62. Left and top are read after the resize, as they depend on the
    // box's size.
    const int x = int(body->GetLeft() + (m_itemWidth + 1) / 2 + m_margin);
    int y = int(body->GetTop() + (m_itemHeight + 1) / 2 + m_margin);
    for (MenuItem* item = m_first; item; item = item->GetNext()) {
        item->MoveTo(x, y);
        item->Invalidate();
        y += m_itemHeight;
    }
}

// An item that is not in the list leaves the list as it was. The remaining items keep their places
// until Layout runs again.
void PopupMenu::UnlinkItem(MenuItem* item) {
    if (!item) return;
    if (m_first == item) {
        m_first = item->GetNext();
    } else {
        MenuItem* before = m_first;
        while (before && before->GetNext() != item) before = before->GetNext();
        if (!before) return;
        before->SetNext(item->GetNext());
    }
    // Clears the link so that the removed item no longer leads into the menu's list.
    item->SetNext(nullptr);
}

// A negative index skips the loop and is turned to null by the last test; one past the end runs
// out of items and gives null too.
MenuItem* PopupMenu::GetItem(int index) const {
    MenuItem* item = m_first;
    for (int i = 0; item && i < index; ++i) item = item->GetNext();
    return index >= 0 ? item : nullptr;
}

MenuItem* PopupMenu::FindItem(const char* text) const {
    if (!text) return nullptr;
    for (MenuItem* item = m_first; item; item = item->GetNext())
        if (item->GetText() == text) return item;
    return nullptr;
}

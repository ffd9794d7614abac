// The side panel's pop-up menu: items, layout and the settings passed to every item.
#include "side_panel/pop_menu.h"

#include "engine/canvas_entity.h"
#include "engine/input_state.h"
#include "platform/display.h"
#include "side_panel/pop_menu_item.h"

namespace {

// The items follow the menu's moves, depth, showing and hiding.
constexpr uint32_t kItemLink = 0x198020;

}  // namespace

// Keeps the items as a chain starting at m_first and stacks them in one bordered canvas. Create
// comes first, because it stores the sizes that AddItem gives to each item and makes the body that
// Layout draws on. Every AddItem appends to the chain and lays out again, so the box grows with
// it. The colour, inset and centring setters walk the items present at that moment, so they have
// no effect on items added later.
void CPopMenu::Create(int width, int itemHeight, int fontSize, uint32_t keyColor) {
    m_width = width;
    m_itemHeight = itemHeight;
    m_fontSize = fontSize;
    if (EntityBase* body = CreateCanvas(width, itemHeight, keyColor)) Attach(body, LINK_PART);
    SetFocusable(true);
    // Losing the focus is turned into a hide event sent to this same menu, which is why OnEvent
    // has no case for it.
    BindEventTo(EVT_KILLFOCUS, GetId(), EVT_HIDE, 0, 0);
    ListenEvent(EVT_KEYDOWN);
    SetTopmost();
}

int CPopMenu::OnEvent(EventRecord* event) {
    if (event && event->code == EVT_KEYDOWN) {
        const auto* input = reinterpret_cast<const InputState*>(event->param2);
        if (input && input->lastKeyDown == plat::VK_ESCAPE) Hide();
        // Other keys are answered with 1 as well, so no key-down reaches the base handler.
        return 1;
    }
    return AttachableObject::OnEvent(event);
}

CPopMenuItem* CPopMenu::AddItem(const char* text, const EventRecord* click, uint32_t textColor, int,
                                int bold) {
    auto* item = new CPopMenuItem;
    AddObject(item);
    item->Create(text, m_width, m_itemHeight, m_fontSize, 0xFFFFFF, 0, click);
    // Slightly above the menu's own depth, so the items are not covered by the body.
    item->SetZ(GetZ() + 0.01);
    item->SetTextColor(textColor);
    item->SetBold(bold);
    AddChild(item, kItemLink);
    if (!m_first) {
        m_first = item;
    } else {
        CPopMenuItem* last = m_first;
        while (last->GetNext()) last = last->GetNext();
        last->SetNext(item);
    }
    Layout();
    return item;
}

int CPopMenu::AddSeparator() {
    if (!m_first) return 0;
    CPopMenuItem* last = m_first;
    while (last->GetNext()) last = last->GetNext();
    // The line belongs to the item that is last now; items added later come below it.
    last->SetSeparator(1);
    return 1;
}

void CPopMenu::EnableCommand(int targetId, int code, bool enable) {
    for (CPopMenuItem* item = m_first; item; item = item->GetNext()) {
        // NextEventBinding keeps its place in position, so an item with several click bindings is
        // searched until one matches. The break leaves only this inner loop, and later items with
        // the same command are switched too.
        int position = 0;
        while (const EventRecord* binding = item->NextEventBinding(EVT_CLICK, &position)) {
            if (binding->targetId == targetId && binding->code == code) {
                item->EnableWithEvent(enable);
                break;
            }
        }
    }
}

int CPopMenu::GetItemCount() const {
    int n = 0;
    for (CPopMenuItem* item = m_first; item; item = item->GetNext()) ++n;
    return n;
}

void CPopMenu::Layout() {
    auto* body = dynamic_cast<CanvasEntity*>(GetBody());
    if (!m_first || !body) {
        Hide();
        return;
    }
    // Three items of 120 by 22 with a margin of 2 give a box of 124 by 70.
    const int w = m_width + 2 * m_margin, h = GetItemCount() * m_itemHeight + 2 * m_margin;
    body->SetCanvasSize(w, h);
    body->Resize(w, h);
    body->Clear();
    body->DrawBorder(0x000000, 1);
    // Items are placed by their centres: with those sizes x is 62 from the left, and y is 13, 35
    // and 57 from the top.
    const double x = body->GetLeft() + (m_width + 1) / 2 + m_margin;
    double y = body->GetTop() + (m_itemHeight + 1) / 2 + m_margin;
    for (CPopMenuItem* item = m_first; item; item = item->GetNext()) {
        item->MoveTo(x, y);
        item->Invalidate();
        y += m_itemHeight;
    }
}

CPopMenuItem* CPopMenu::GetItem(int index) {
    if (index < 0) return nullptr;
    CPopMenuItem* item = m_first;
    for (int i = 0; item && i < index; ++i) item = item->GetNext();
    return item;
}

CPopMenuItem* CPopMenu::FindItem(const char* text) {
    if (!text) return nullptr;
    for (CPopMenuItem* item = m_first; item; item = item->GetNext())
        if (item->GetText() == text) return item;  // byte for byte: GBK pairs compare whole
    return nullptr;
}

void CPopMenu::SetItemBackColors(uint32_t normal, uint32_t hover, uint32_t pressed) {
    for (CPopMenuItem* item = m_first; item; item = item->GetNext())
        item->SetBackColors(normal, hover, pressed);
}

// Layout clears the canvas and draws a black border, so a colour set here lasts until the next
// AddItem.
void CPopMenu::DrawFrame(uint32_t color) {
    if (auto* body = dynamic_cast<CanvasEntity*>(GetBody())) {
        body->DrawBorder(color, 1);
        body->Invalidate();
    }
}

void CPopMenu::SetSeparatorColors(uint32_t dark, uint32_t light) {
    for (CPopMenuItem* item = m_first; item; item = item->GetNext())
        item->SetSeparatorColors(dark, light);
}

void CPopMenu::SetSeparatorInset(int inset) {
    for (CPopMenuItem* item = m_first; item; item = item->GetNext()) item->SetSeparatorInset(inset);
}

void CPopMenu::CentreTexts() {
    for (CPopMenuItem* item = m_first; item; item = item->GetNext()) {
        // A two-byte character counts as one full font size. Four of them at size 12 make 48, so
        // in a width of 120 the text starts at 36. A caption as wide as the menu gives 0 or less,
        // which SetTextX ignores.
        const double textWidth = m_fontSize * double(item->GetText().size()) * 0.5;
        item->SetTextX(int((m_width - textWidth) * 0.5));
    }
}

// The combo box: its parts, the three-part background, the history and its list.
#include "side_panel/skin_combo_box.h"

#include <algorithm>

#include "engine/canvas_entity.h"
#include "engine/picture_record.h"
#include "engine_ui/menu_item.h"
#include "engine_ui/picture_button.h"
#include "side_panel/input_box.h"
#include "side_panel/rich_text_line.h"
#include "side_panel/skin_combo_item.h"

// Builds an edit and a drop button over a drawn background and keeps a short history that fills a
// pop-up list. The button and the list items send their event records to the box's own id, so
// clicks return through OnEvent, which toggles the list or copies the chosen text into the edit.
// Items point at strings owned by the history, so an item has to go before its string does. The
// list is made by the first AddItem, and until then toggling does nothing.
int CSkinComboBox::OnCreate() {
    PictureView v;
    GetRes(&v, "InputBoxBkg", 0);
    if (!input_skin::MakeCanvases(this, v.width, v.height, &m_background)) return 1;
    m_edit = input_skin::MakeEdit(this, v.width - 20, v.height - 4);
    PictureView arrow;
    GetRes(&arrow, "btnQuickChat", 0);
    m_button = new PictureButton;
    AddObject(m_button);
    EventRecord toggle;
    MakeEventRecord(&toggle, GetId(), CMD_COMBO_TOGGLE_LIST, 0, 0);
    m_button->Create(&arrow, &toggle, 0, 0);
    m_button->SetSound(1, "SndTouchButton");
    m_button->SetSound(2, "SndHitButton");
    m_button->SetZ(GetZ() + 0.2);
    if (EntityBase* body = GetBody()) body->AddChild(m_button, LINK_FOLLOW);
    Layout();
    return 1;
}

void CSkinComboBox::Layout() {
    auto* body = dynamic_cast<CanvasEntity*>(GetBody());
    if (!body || !m_background) return;
    PictureView v;
    GetRes(&v, "InputBoxBkg", 0);
    // A width of 0 falls back to the picture's, and both sizes are kept at 1 or more so that a
    // missing picture still gives a valid canvas.
    const int h = std::max(v.height, 1), w = std::max(m_width > 0 ? m_width : v.width, 1);
    for (CanvasEntity* c : {body, m_background}) {
        c->SetCanvasSize(w, h);
        c->Resize(w, h);
    }
    m_background->Clear();
    if (v.record) {
        // The ends keep their shape and only the middle stretches. A picture 100 wide on a box of
        // 160 gives halves of 50 at 0 and 110, with the gap of 60 filled from the middle.
        const int half = v.width / 2;
        input_skin::DrawPart(m_background, v, 0, 0, half, h, 0, 0, half, h);
        input_skin::DrawPart(m_background, v, v.width - half, 0, half, h, w - half, 0, half, h);
        if (w > v.width)  // a 2-pixel column of the middle stretched between the halves
            input_skin::DrawPart(m_background, v, half - 1, 0, 2, h, half, 0, w - 2 * half, h);
    }
    m_background->MoveTo(body->GetX(), body->GetY());
    m_background->Invalidate();
    const double buttonWidth = m_button ? m_button->GetWidth() : 0;
    const double left = body->GetLeft(), right = body->GetRight();
    if (m_edit) {
        // MoveTo takes centres, hence the halves. With a box of 160 and a button of 20, the room
        // is 140, the edit is 136 wide and its centre lies 73 from the left edge.
        const double room = w - buttonWidth;
        m_edit->Resize(int(room) - 4, h - 4);
        m_edit->MoveTo(left + room / 2 + 3, body->GetY());
        m_edit->Show();
    }
    if (m_button) {
        m_button->MoveTo(right - buttonWidth / 2, body->GetY());
        m_button->Show();
    }
}

void CSkinComboBox::SetWidth(int width) {
    m_width = width;
    Layout();
}

// Adds to what the edit already holds; call Clear first to replace it.
void CSkinComboBox::SetText(const char* text) {
    if (!m_edit) return;
    m_edit->AppendText(text);
    m_edit->SetFocus();
}

void CSkinComboBox::Clear() {
    if (m_edit) m_edit->Clear();
}

void CSkinComboBox::SetFocus() {
    if (m_edit) m_edit->SetFocus();
}

std::string CSkinComboBox::GetText() {
    return m_edit ? m_edit->PlainText() : std::string();
}

void CSkinComboBox::SetMaxLength(int bytes) {
    if (m_edit) m_edit->SetMaxLength(bytes);
}

void CSkinComboBox::AddItem(const char* text) {
    if (!text) return;
    if (!m_list) {
        m_list = new CSkinComboItem;
        AddObject(m_list);
        const int width = int(GetBody() ? GetBody()->GetWidth() : m_width);
        m_list->Create(width - 2, 20, 12, 0x2E7412);
        m_list->SetTopmost();
        m_list->SetFocusable(true);
        m_list->SetZ(95000);
    }
    // The item is removed while its string is still alive, because its record points there and
    // RemoveItem needs the caption. With duplicates, the first match is the oldest item, the same
    // one that leaves the history.
    if (m_history.size() >= kHistory) {
        m_list->RemoveItem(m_history.front().c_str());
        m_history.pop_front();
    }
    m_history.push_back(text);
    EventRecord chosen;
    // The record points at the history's copy, not at the caller's text, which may be gone by the
    // time the item is clicked.
    MakeEventRecord(&chosen, GetId(), CMD_COMBO_ITEM_CHOSEN,
                    reinterpret_cast<intptr_t>(m_history.back().c_str()),
                    reinterpret_cast<intptr_t>(m_list));
    m_list->AddItem(text, &chosen, 0xA40755, 0);
}

void CSkinComboBox::ToggleList() {
    if (!m_list) return;
    if (m_list->IsVisible()) {
        m_list->Hide();
        return;
    }
    EntityBase* body = GetBody();
    EngineObject::SetFocus(m_list->GetId());
    // Half the list's width and height turn its centre into a position right-aligned with the box
    // and directly below it.
    if (body)
        m_list->MoveTo(body->GetRight() - m_list->GetWidth() / 2,
                       body->GetBottom() + m_list->GetHeight() / 2);
    m_list->Layout();
    m_list->Show();
    m_list->Invalidate();
}

int CSkinComboBox::OnEvent(EventRecord* event) {
    if (!event) return 1;
    if (event->code == CMD_COMBO_TOGGLE_LIST) {
        ToggleList();
    } else if (event->code == CMD_COMBO_ITEM_CHOSEN) {
        // SetText appends, so without this Clear the chosen text would be added to the old one.
        Clear();
        SetText(reinterpret_cast<const char*>(event->param1));
        if (m_list) m_list->Hide();
    }
    return AttachableObject::OnEvent(event);
}

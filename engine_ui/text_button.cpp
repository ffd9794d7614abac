// The text button's looks and events.
#include "engine_ui/text_button.h"

#include "engine/canvas_entity.h"
#include "engine_ui/control_cursor.h"
#include "engine_ui/control_input.h"
#include "engine_ui/invert_rgb.h"

CanvasEntity* TextButton::Create(const char* caption, int width, int height, int fontSize,
                                 uint32_t background, uint32_t border, const EventRecord* click) {
    m_caption = caption ? caption : "";
    m_fontSize = fontSize;
    m_background = background;
    m_border = border;
    m_canvas = CreateCanvas(width, height, background);
    // Without a canvas the button stays unbound and the click message is not taken; the later
    // drawing calls then do nothing.
    if (!m_canvas) return nullptr;
    m_canvas->DrawBorder(border, 1);
    m_canvas->SetTopmost();
    m_canvas->Enable(true);
    m_canvas->Invalidate();
    Attach(m_canvas, LINK_PART);
    // The canvas receives the pointer, so each event is sent on to this button under its own code,
    // where OnEvent picks it up.
    for (int code : {EVT_MOUSEENTER, EVT_MOUSELEAVE, EVT_LBUTTONDOWN, EVT_CLICK})
        m_canvas->BindEventTo(code, GetId(), code, 0, 0);
    SetClickMessage(click);
    DrawState(0);
    return m_canvas;
}

void TextButton::OnMouseEnter() {
    // A disabled button ignores the pointer, so it keeps look 3 and the cursor stays as it was.
    if (!IsEnabled()) return;
    DrawState(1);
    if (m_handCursor) ShowHandCursor();
}

void TextButton::OnMouseLeave() {
    if (!IsEnabled()) return;
    DrawState(0);
    if (m_handCursor) ShowArrowCursor();
}

void TextButton::OnMouseDown() {
    if (IsEnabled()) DrawState(2);
}

void TextButton::OnMouseUp() {
    DrawState(1);
    // A code of 0 means there is nothing to send. The look is drawn first, so no member is touched
    // once the receiver has run.
    if (m_click.code != 0) SendEvent(&m_click);
}

void TextButton::DrawState(int look) {
    CanvasEntity* c = m_canvas;
    if (!c) return;
    const uint32_t inverted = InvertRgb(m_border);
    const char* caption = m_caption.c_str();
    c->Clear();
    // The order of calls decides what is darkened: look 2 tints before the border, which keeps its
    // full inverted colour, while look 3 tints last and dims the border too. An unknown look
    // leaves the canvas cleared.
    switch (look) {
        case 0:
            c->DrawBorder(m_border, 1);
            c->DrawTextFitted(caption, m_fontSize, 0, 0);
            break;
        case 1:
            c->DrawBorder(inverted, 1);
            c->DrawTextFitted(caption, m_fontSize, 0, 0);
            break;
        case 2:
            c->DrawTextFitted(caption, m_fontSize, 0, 0);
            c->Tint(0x000000, 0.5);
            c->DrawBorder(inverted, 1);
            break;
        case 3:
            c->DrawTextFitted(caption, m_fontSize, 0, 0);
            c->DrawBorder(m_border, 1);
            c->Tint(0x000000, 0.2);
            break;
        default:
            break;
    }
    c->Invalidate();
}

void TextButton::SetClickMessage(const EventRecord* click) {
    // Null keeps the earlier message; to silence the button, pass a record whose code is 0.
    if (click) m_click = *click;
}

bool TextButton::HitTest(int x, int y) {
    return m_canvas && m_canvas->HitTest(x, y);
}

void TextButton::SetTextColor(uint32_t color) {
    if (!m_canvas) return;
    // The pen has to be set before the redraw that uses it. The button goes back to look 0,
    // whatever look it had.
    m_canvas->SetPen(color, 1.0);
    DrawState(0);
}

void TextButton::SetText(const char* text) {
    m_caption = text ? text : "";
    DrawState(0);
}

void TextButton::ShowHandCursor() {
    ::ShowHandCursor(this);
}

void TextButton::ShowArrowCursor() {
    ::ShowArrowCursor(this);
}

int TextButton::OnEvent(EventRecord* event) {
    if (!event) return 1;
    // Pointer events are offered to the shared button handling first; what it takes is answered
    // with 0 and does not reach the switch.
    if (HandleButtonPointer(*this, event)) return 0;
    switch (event->code) {
        case EVT_ENABLED: {
            if (!m_canvas) return 0;
            InputState state;
            GetInputState(&state);
            // The pointer may already rest on the canvas when the button is enabled, so the look
            // follows the hovered id instead of waiting for an enter event.
            DrawState(state.hoveredId == m_canvas->GetId() ? 1 : 0);
            m_canvas->Enable(true);
            m_canvas->Invalidate();
            return 0;
        }
        case EVT_DISABLED:
            if (!m_canvas) return 0;
            m_canvas->Enable(false);
            DrawState(3);
            return 0;
        default:
            return AttachableObject::OnEvent(event);
    }
}

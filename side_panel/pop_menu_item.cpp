// The pop-up menu item's looks.
#include "side_panel/pop_menu_item.h"

#include "engine/canvas_entity.h"

// Paints an item from its stored colours, caption, separator and icon. Each look sets up
// background, alpha and pen and then shares the drawing of caption, line and icon, except the
// inverted press, which returns early. The setters store their value and repaint at once with look
// 0, whatever look the item had before.
void CPopMenuItem::DrawState(int look) {
    CanvasEntity* c = GetCanvas();
    if (!c) return;
    const int fs = GetFontSize(), w = c->GetCanvasWidth(), h = c->GetCanvasHeight();
    switch (look) {
        case 1:
            // No font is chosen for this look, so the one set by the last normal or disabled
            // drawing stays, bold included.
            c->SetBackColor(m_hoverBack);
            c->Clear();
            c->SetAlpha(1.0);
            c->SetPen(m_textColor, 1.0);
            break;
        case 2:
            c->SetAlpha(1.0);
            if (!m_pressedBack) {  // the look under the pointer, inverted
                // Inverting works on the pixels already there, so the caption must not be drawn
                // again over them.
                c->InvertRect(0, 0, w, h);
                c->Invalidate();
                return;
            }
            c->SetBackColor(m_pressedBack);
            c->Clear();
            c->SetPen(0xFFFFFF, 1.0);
            break;
        case 3:
            c->Clear();
            // A disabled item has the plain weight even when it is set bold.
            c->SetFont(fs, 400, "宋体");
            c->SetAlpha(0.3);
            c->SetPen(m_textColor, 1.0);
            break;
        default:
            c->SetBackColor(m_normalBack);
            c->Clear();
            c->SetAlpha(1.0);
            c->SetPen(m_textColor, 1.0);
            c->SetFont(fs, m_bold ? 600 : 400, "宋体");
            break;
    }
    // Centres the text by font size: height 22 and size 12 give a top of 5.
    c->DrawTextAt(m_textX, h / 2 - fs / 2, Caption().c_str());
    if (m_separator) {
        c->SetPen(m_separatorDark, 1.0);
        // The two lines take the canvas's last two pixel rows, 20 and 21 at a height of 22.
        c->DrawLine(m_separatorInset, h - 2, w - m_separatorInset, h - 2);
        c->SetPen(m_separatorLight, 1.0);
        c->DrawLine(m_separatorInset, h - 1, w - m_separatorInset, h - 1);
        c->SetPen(m_textColor, 1.0);
    }
    if (m_icon.record) {
        const int size = GetIconSize();
        // The icon is centred in the strip left of the caption: with the text at 40 and a size of
        // 16 it starts at x 12.
        c->DrawPicture(&m_icon, (m_textX - size) / 2, (h - size) / 2, size, size, 0, 1.0);
    }
    c->Invalidate();
}

void CPopMenuItem::SetTextColor(uint32_t color) {
    m_textColor = color;
    if (CanvasEntity* c = GetCanvas()) c->SetPen(color, 1.0);
    DrawState(0);
}

void CPopMenuItem::SetIcon(const PictureView& icon) {
    m_icon = icon;
    DrawState(0);
}

void CPopMenuItem::SetSeparator(int on) {
    m_separator = on;
    DrawState(0);
}

void CPopMenuItem::SetTextX(int x) {
    // A rejected value keeps the previous position, so the caption cannot be moved onto or past
    // the left edge.
    if (x <= 0) return;
    m_textX = x;
    DrawState(0);
}

void CPopMenuItem::SetBold(int bold) {
    m_bold = bold;
    DrawState(0);
}

void CPopMenuItem::SetBackColors(uint32_t normal, uint32_t hover, uint32_t pressed) {
    m_normalBack = normal;
    m_hoverBack = hover;
    m_pressedBack = pressed;
    DrawState(0);
}

void CPopMenuItem::SetSeparatorColors(uint32_t dark, uint32_t light) {
    m_separatorDark = dark;
    m_separatorLight = light;
    DrawState(0);
}

void CPopMenuItem::SetSeparatorInset(int inset) {
    m_separatorInset = inset;
    DrawState(0);
}

int CPopMenuItem::GetIconSize() {
    // The result serves as both width and height, so every icon is drawn square.
    return m_icon.height >= 1 && m_icon.height <= 23 ? m_icon.height : 24;
}

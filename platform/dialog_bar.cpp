// The dialog bar stand-in: a child window and its controls made from a template.
#include "platform/dialog_bar.h"

namespace plat {

// Builds the bar as a child window across the parent's client width, then its controls inside it,
// with the template's dialog units turned into pixels. The template's own width is not used.
bool DialogBar::Create(HWND parent, const DialogTemplate& dialog, uint32_t barStyle, UINT id) {
    if (!IsWindow(parent) || !Window::FromHandle(parent)) return false;
    RECT client{};
    GetClientRect(parent, &client);
    const RECT bar{0, 0, client.right - client.left, DialogUnitsToPixelsY(dialog.cy)};
    if (!CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, bar, parent, id)) return false;
    for (size_t i = 0; i < dialog.itemCount; ++i) {
        const DialogItem& item = dialog.items[i];
        const HWND control = CreateWindowEx(
            0, nullptr, item.text, WS_CHILD | item.style, DialogUnitsToPixelsX(item.x),
            DialogUnitsToPixelsY(item.y), DialogUnitsToPixelsX(item.cx),
            DialogUnitsToPixelsY(item.cy), m_hWnd, item.id);
        if (!control) {
            // Takes down the bar with the controls made so far, so a failed Create leaves no
            // window.
            DestroyWindow();
            return false;
        }
    }
    // Stored only once the whole bar exists.
    m_barStyle = barStyle;
    return true;
}

}  // namespace plat

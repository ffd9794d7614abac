// The web view as a dialog's child control.
#include "services/html_ctrl.h"

bool CHtmlCtrl::CreateFromStatic(plat::UINT id, plat::HWND parent) {
    const plat::HWND placeholder = plat::GetDlgItem(parent, int(id));
    if (!placeholder) return false;
    plat::RECT rect{};
    plat::GetWindowRect(placeholder, &rect);  // a child's rectangle is in its parent's client area
    plat::DestroyWindow(placeholder);
    return Create(parent, rect, id, plat::WS_CHILD | plat::WS_VISIBLE);
}

plat::LRESULT CHtmlCtrl::WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    switch (message) {
        case plat::WM_MOUSEACTIVATE:
            return Default();
        default:
            return CFixHtmlView::WindowProc(message, wParam, lParam);
    }
}

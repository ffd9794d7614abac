// The lockable splitter window.
#include "framework/frame_splitter_wnd.h"

using namespace plat;

// Keeps the drag state of the splitter: a press on the unlocked window starts a drag and captures
// the mouse, and a release or a lost capture ends it.
void CFrameSplitterWnd::OnLButtonDown(int, int) {
    m_dragging = true;
    SetCapture(m_hWnd);
}

LRESULT CFrameSplitterWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_LBUTTONDOWN:
            if (!m_locked) OnLButtonDown(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            return 0;
        case WM_LBUTTONUP:
        case WM_CAPTURECHANGED:
            if (m_dragging) {
                // Cleared before ReleaseCapture, so that a WM_CAPTURECHANGED caused by the release
                // finds no drag left to end.
                m_dragging = false;
                if (message == WM_LBUTTONUP) ReleaseCapture();
            }
            return 0;
        default:
            return Window::WindowProc(message, wParam, lParam);
    }
}

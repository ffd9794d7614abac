// The web dialogs' painting, dragging and closing.
#include "services/skin_dialog.h"

#include "platform/display.h"
#include "platform/font.h"

namespace {

// WindowProc drives the dialog: WM_PAINT runs Render, which prepares the frame, lets the derived
// class paint it and puts the close button on top, while mouse messages go to OnMouse for the
// button and the drag. The derived class supplies the drag band and the painting. It also has to
// call InitTitleFont before DrawTitle, because the constructor selects no font.
constexpr int kTitleSize = 13;

}  // namespace

CSkinDialog::~CSkinDialog() {
    DestroyWindow();
}

void CSkinDialog::Close() {
    if (!m_hWnd) return;
    plat::ShowWindow(m_hWnd, plat::SW_HIDE);
    DestroyWindow();
}

void CSkinDialog::InitTitleFont() {
    m_font.Init();
    m_font.SelectFont(kTitleSize, plat::FW_NORMAL, "宋体", 0, 0);
    FontStyle style;
    m_font.GetStyle(&style);
    style.color = 0;  // black
    style.alpha = 255;
    m_font.SetStyle(&style);
}

void CSkinDialog::DrawTitle(uint32_t* frame, int width, int height, int x, int y,
                            const std::string& text) {
    if (!text.empty()) m_font.DrawText(frame, width, height, x, y, text.c_str());
}

void CSkinDialog::Render() {
    if (!m_hWnd || !plat::IsWindowVisible(m_hWnd)) return;
    plat::RECT client{};
    plat::GetClientRect(m_hWnd, &client);
    // A client rectangle starts at 0, 0, so right and bottom are its size.
    const int width = client.right, height = client.bottom;
    if (width <= 0 || height <= 0) return;
    // Each pass starts from opaque black, so pixels that Paint leaves out do not keep the previous
    // picture.
    m_frame.assign(size_t(width) * size_t(height), 0xFF000000u);
    Paint(m_frame.data(), width, height);
    m_close.Draw(m_frame.data(), width, height);
    plat::PresentWindow(m_hWnd, m_frame.data(), width, height, width * 4);
}

void CSkinDialog::MoveCentred(const plat::RECT& on, int width, int height) {
    // On a rectangle from 100 to 900, a dialog 300 wide starts at 100 + (800 - 300) / 2 = 350. One
    // wider than the rectangle sticks out on both sides.
    const int x = on.left + (on.right - on.left - width) / 2;
    const int y = on.top + (on.bottom - on.top - height) / 2;
    plat::MoveWindow(m_hWnd, x, y, width, height, true);
}

void CSkinDialog::OnMouse(plat::UINT message, plat::LPARAM lParam) {
    const plat::POINT client{plat::GET_X_LPARAM(lParam), plat::GET_Y_LPARAM(lParam)};
    // During a drag the button is passed over, so a release above it still ends the drag.
    if (!m_dragging && m_close.OnParentMouse(message, client)) return;
    plat::POINT screen = client;
    // The drag is measured in screen coordinates, because client coordinates shift with the window
    // being moved.
    plat::ClientToScreen(m_hWnd, &screen);
    switch (message) {
        case plat::WM_LBUTTONDOWN:
            if (plat::SendMessage(m_hWnd, plat::WM_NCHITTEST, 0,
                                  plat::MAKELPARAM(screen.x, screen.y)) != plat::HTCAPTION)
                return;
            m_dragging = true;
            m_dragFrom = screen;
            plat::GetWindowRect(m_hWnd, &m_dragStart);
            // The capture keeps moves and the release coming when the pointer leaves the window;
            // without it a drag could stay stuck on.
            plat::SetCapture(m_hWnd);
            return;
        case plat::WM_MOUSEMOVE:
            if (!m_dragging) return;
            // The position comes from the start rectangle plus the whole way since the press, so
            // no error adds up. A window at left 200, pressed at 500 and dragged to 530, goes to
            // 230.
            plat::MoveWindow(m_hWnd, m_dragStart.left + screen.x - m_dragFrom.x,
                             m_dragStart.top + screen.y - m_dragFrom.y,
                             m_dragStart.right - m_dragStart.left,
                             m_dragStart.bottom - m_dragStart.top, true);
            return;
        case plat::WM_LBUTTONUP:
            if (!m_dragging) return;
            m_dragging = false;
            plat::ReleaseCapture();
            return;
        default:
            return;
    }
}

plat::LRESULT CSkinDialog::WindowProc(plat::UINT message, plat::WPARAM wParam,
                                      plat::LPARAM lParam) {
    switch (message) {
        case plat::WM_NCHITTEST: {
            plat::POINT point{plat::GET_X_LPARAM(lParam), plat::GET_Y_LPARAM(lParam)};
            plat::ScreenToClient(m_hWnd, &point);
            return IsInDragBand(point) ? plat::HTCAPTION : plat::HTCLIENT;
        }
        case plat::WM_LBUTTONDOWN:
        case plat::WM_LBUTTONUP:
        case plat::WM_MOUSEMOVE:
            OnMouse(message, lParam);
            return 0;
        case plat::WM_COMMAND:
            // An id of 0 means no close command is set; without this check a command with low word
            // 0 would close the dialog.
            if (m_closeId && plat::LOWORD(wParam) == GetCloseCommand()) {
                Close();
                return 0;
            }
            return Default();
        case plat::WM_SIZE: {
            const plat::LRESULT result = Default();
            OnSize();
            return result;
        }
        case plat::WM_PAINT: {
            plat::PAINTSTRUCT ps;
            // BeginPaint validates the update region even when Render returns early; otherwise
            // WM_PAINT would keep coming.
            plat::BeginPaint(m_hWnd, &ps);
            Render();
            plat::EndPaint(m_hWnd, &ps);
            return 0;
        }
        default:
            return Window::WindowProc(message, wParam, lParam);
    }
}

void ShowAndRedraw(plat::HWND window) {
    // The window has to be visible first, since Render skips a hidden one. The invalidation then
    // gives UpdateWindow something to paint at once.
    plat::ShowWindow(window, plat::SW_SHOW);
    plat::InvalidateRect(window, nullptr, 1);
    plat::UpdateWindow(window);
}

// The close button's pictures, clicks and drawing.
#include "services/charge_close_button.h"

#include <algorithm>

namespace {

// Draws a push button into its dialog's frame buffer and turns the dialog's mouse messages into
// clicks. A press over the button sets m_pressed; the next release clears it and, if it falls
// inside, sends WM_COMMAND to the parent. Draw takes the quarter of the loaded bitmap chosen by
// m_pressed, or paints a face and cross itself without one. Create must run first, since the
// rectangle and visibility come from m_hWnd.
constexpr uint32_t kFace = 0xFFD4D0C8u, kFaceDark = 0xFF808080u, kCross = 0xFF000000u;

bool Inside(const plat::RECT& r, const plat::POINT& p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

}  // namespace

bool CChargeCloseButton::Create(plat::HWND parent, const plat::RECT& rect, int id) {
    return CreateEx(0, nullptr, "", plat::WS_CHILD | plat::WS_VISIBLE, rect, parent,
                    plat::UINT(id));
}

bool CChargeCloseButton::LoadBitmaps(const std::string& path) {
    // A picture narrower than 4 pixels has no whole quarter; clearing it makes Draw fall back to
    // the plain face.
    if (!m_bitmaps.Load(path) || m_bitmaps.width < 4) {
        m_bitmaps.Clear();
        return false;
    }
    const plat::RECT r = Rect();
    // An 80 by 20 picture gives a 20 by 20 button, its left top corner unchanged.
    plat::MoveWindow(m_hWnd, r.left, r.top, m_bitmaps.width / 4, m_bitmaps.height, true);
    return true;
}

plat::RECT CChargeCloseButton::Rect() const {
    plat::RECT r{};
    plat::GetWindowRect(m_hWnd, &r);  // in the dialog's client area
    return r;
}

bool CChargeCloseButton::OnParentMouse(plat::UINT message, const plat::POINT& point) {
    if (!m_hWnd || !plat::IsWindowVisible(m_hWnd)) return false;
    const bool inside = Inside(Rect(), point);
    switch (message) {
        case plat::WM_LBUTTONDOWN:
            if (!inside) return false;
            m_pressed = true;
            plat::InvalidateRect(plat::GetParent(m_hWnd), nullptr, 0);
            return true;
        case plat::WM_LBUTTONUP: {
            if (!m_pressed) return false;
            m_pressed = false;
            const plat::HWND parent = plat::GetParent(m_hWnd);
            plat::InvalidateRect(parent, nullptr, 0);
            // A release outside still ends the press but sends nothing, so dragging off the button
            // cancels the click.
            if (inside)
                plat::SendMessage(parent, plat::WM_COMMAND,
                                  plat::WPARAM(plat::GetDlgCtrlID(m_hWnd) & 0xFFFF),
                                  plat::LPARAM(m_hWnd));
            return true;
        }
        default:
            return m_pressed;
    }
}

void CChargeCloseButton::Draw(uint32_t* frame, int frameWidth, int frameHeight) const {
    if (!m_hWnd || !plat::IsWindowVisible(m_hWnd)) return;
    const plat::RECT r = Rect();
    if (!m_bitmaps.IsEmpty()) {
        const int quarter = m_bitmaps.width / 4;
        const int state = m_pressed ? 1 : 0;  // normal or selected
        const plat::RECT src{state * quarter, 0, (state + 1) * quarter, m_bitmaps.height};
        m_bitmaps.StretchTo(frame, frameWidth, frameHeight, r, &src);
        return;
    }
    const int w = r.right - r.left, h = r.bottom - r.top;
    for (int y = std::max<int>(r.top, 0); y < std::min<int>(r.bottom, frameHeight); ++y)
        for (int x = std::max<int>(r.left, 0); x < std::min<int>(r.right, frameWidth); ++x) {
            const int cx = x - r.left, cy = y - r.top;
            const bool edge = cx == 0 || cy == 0 || cx == w - 1 || cy == h - 1;
            const int m = std::min(w, h);
            const int dx = cx - (w - m) / 2, dy = cy - (h - m) / 2;
            // The diagonals stay 4 pixels clear of the centred square's sides: a 20 by 16 button
            // has m 16, so the square starts at column 2 and dx runs from 4 to 11.
            const bool cross = dx > 3 && dx < m - 4 && (dx == dy || dx == m - 1 - dy);
            frame[size_t(y) * frameWidth + x] = cross ? kCross : edge ? kFaceDark : kFace;
        }
}

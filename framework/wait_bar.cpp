// The wait dialog's bar: band colours, rotation and drawing.
#include "framework/wait_bar.h"

#include <algorithm>

namespace {

// Keeps six band colours, shifts them by one place per timer tick and paints them as rectangles
// into a frame owned by the caller. Setting the colours builds a gradient outward from the main
// band; a tick then rotates the array and calls the redraw callback, through which the owner can
// draw the bar again. Colours are held with red in the lowest byte and turned into frame pixels
// only when painting. The window must be created before the timer is started, as the timer belongs
// to it.
int Channel(COLORREF c, int channel) {
    return int((c >> (8 * channel)) & 0xFF);
}

// One step from a channel toward the second colour's, stopping there.
int StepToward(int value, int step, int second) {
    // The step is signed and is subtracted: it is positive when the second colour is lower in this
    // channel, so the value always moves toward it.
    const int moved = value - step;
    if (step > 0 && moved < second) return second;
    if (step < 0 && moved > second) return second;
    return moved;
}

COLORREF StepColor(COLORREF from, const int step[3], COLORREF second) {
    return RGB(StepToward(Channel(from, 0), step[0], Channel(second, 0)),
               StepToward(Channel(from, 1), step[1], Channel(second, 1)),
               StepToward(Channel(from, 2), step[2], Channel(second, 2)));
}

}  // namespace

// Red and blue change places: RGB(46, 70, 26) is stored as 0x001A462E and becomes 0xFF2E461A.
uint32_t ColorToPixel(COLORREF c) {
    return 0xFF000000u | uint32_t(Channel(c, 0)) << 16 | uint32_t(Channel(c, 1)) << 8 |
           uint32_t(Channel(c, 2));
}

namespace {

// Right and bottom are exclusive, so neighbouring bands can share an edge value without
// overlapping.
void Fill(uint32_t* frame, int width, int height, int left, int top, int right, int bottom,
          uint32_t pixel) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, width);
    bottom = std::min(bottom, height);
    for (int y = top; y < bottom; ++y)
        std::fill(frame + y * width + left, frame + y * width + right, pixel);
}

}  // namespace

bool CWaitBar::Create(plat::HWND parent, const plat::RECT& rect, plat::UINT id) {
    return CreateEx(0, nullptr, "", plat::WS_CHILD | plat::WS_VISIBLE, rect, parent, id);
}

// Rebuilds all the bands, so a rotation in progress starts over with the main colour at its home
// band.
void CWaitBar::SetColors(COLORREF main, COLORREF second) {
    m_main = main;
    m_second = second;
    // From 46 to 115 the step is (46 - 115) / 3 = -23, so red runs 46, 69, 92, 115 from band 3
    // down to band 0.
    for (int c = 0; c < 3; ++c) m_step[c] = (Channel(main, c) - Channel(second, c)) / 3;
    m_bands[m_mainBand] = main;
    // Each band is derived from its neighbour nearer the main one, so both loops must run outward.
    for (int i = m_mainBand - 1; i >= 0; --i)
        m_bands[i] = StepColor(m_bands[i + 1], m_step, second);
    for (int i = m_mainBand + 1; i < kBands; ++i)
        m_bands[i] = StepColor(m_bands[i - 1], m_step, second);
}

void CWaitBar::Start(plat::UINT periodMs) {
    plat::KillTimer(m_hWnd, kTimerId);
    // A timer that could not be set leaves the bar marked as not running.
    m_running = plat::SetTimer(m_hWnd, kTimerId, periodMs) != 0;
}

void CWaitBar::Stop() {
    plat::KillTimer(m_hWnd, kTimerId);
    m_running = false;
}

void CWaitBar::Rotate() {
    // The last colour wraps to the front: bands 0 1 2 3 4 5 become 5 0 1 2 3 4. Six ticks bring
    // the first picture back.
    if (m_direction)
        std::rotate(m_bands, m_bands + kBands - 1, m_bands + kBands);
    else
        std::rotate(m_bands, m_bands + 1, m_bands + kBands);
}

void CWaitBar::Draw(uint32_t* frame, int width, int height) const {
    plat::RECT at;
    if (!plat::GetWindowRect(m_hWnd, &at)) return;
    const int w = at.right - at.left, h = at.bottom - at.top;
    Fill(frame, width, height, at.left, at.top, at.right, at.bottom, ColorToPixel(m_second));
    const int length = m_layout ? w : h;
    const int band = length / kBands;
    for (int i = 0; i < kBands; ++i) {
        // The last band takes what the division leaves over: a length of 296 gives five bands of
        // 49 and a last one of 51.
        const int from = band * i, to = i == kBands - 1 ? length : band * (i + 1);
        if (m_layout)
            Fill(frame, width, height, at.left + from, at.top, at.left + to, at.bottom,
                 ColorToPixel(m_bands[i]));
        else
            Fill(frame, width, height, at.left, at.top + from, at.right, at.top + to,
                 ColorToPixel(m_bands[i]));
    }
}

plat::LRESULT CWaitBar::WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    if (message == plat::WM_TIMER && wParam == kTimerId) {
        Rotate();
        // The callback runs after the rotation, so it draws the new colours. Calling an empty
        // std::function would throw, hence the test.
        if (m_redraw) m_redraw();
        return 0;
    }
    if (message == plat::WM_PAINT) {
        // The dialog draws the bar into its own frame.
        plat::PAINTSTRUCT ps;
        // The pair marks the area as painted; without it the system would keep sending WM_PAINT.
        plat::BeginPaint(m_hWnd, &ps);
        plat::EndPaint(m_hWnd, &ps);
        return 0;
    }
    return Window::WindowProc(message, wParam, lParam);
}

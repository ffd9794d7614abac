// CWaitBar: the wait dialog's animated bar. Six bands of colour run from the second colour up
// to the main colour (band 3) and back; each tick of timer 1 moves every colour one band on, so
// the bright band seems to travel along the bar. The bar is a child window of the dialog for
// its id and timer; it draws into the dialog's frame (Draw), and a tick asks the dialog to
// present again at once.
//
//   bar.Create(dialog, rect, 1008); bar.SetRedraw([&] { dialog.Render(); });
//   bar.SetColors(RGB(46, 70, 26), RGB(115, 148, 66)); bar.Start(200);
#pragma once
#include <cstdint>
#include <functional>

#include "framework/common_utils.h"
#include "platform/window.h"

// A colour as a pixel of the frames the dialog presents: opaque, 0xFFRRGGBB.
uint32_t ColorToPixel(COLORREF c);

class CWaitBar : public plat::Window {
public:
    static constexpr int kBands = 6;
    static constexpr plat::UINT_PTR kTimerId = 1;

    bool Create(plat::HWND parent, const plat::RECT& rect, plat::UINT id);
    // The band colours: band 3 the main colour, the others one step (a third of the distance
    // per channel, truncated) further toward the second colour each, never past it.
    void SetColors(COLORREF main, COLORREF second);
    // Timer 1 with this period, restarted; Stop kills it.
    void Start(plat::UINT periodMs);
    void Stop();
    bool IsRunning() const { return m_running; }
    // Called after each tick has moved the colours.
    void SetRedraw(std::function<void()> redraw) { m_redraw = std::move(redraw); }

    COLORREF GetBandColor(int band) const { return m_bands[band]; }
    int GetStep(int channel) const { return m_step[channel]; }
    // Draws the bar at its place in the parent's frame: ColorToPixel words, width words a row.
    void Draw(uint32_t* frame, int width, int height) const;

    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;

private:
    void Rotate();

    COLORREF m_bands[kBands] = {};
    COLORREF m_main = 0;
    COLORREF m_second = RGB(255, 255, 255);
    int m_layout = 1;     // 1: bands side by side across the width; 0: stacked down the height
    int m_direction = 1;  // 1: colours move one band to the right per tick
    int m_mainBand = 3;
    int m_step[3] = {};  // red, green, blue
    bool m_running = false;
    std::function<void()> m_redraw;
};

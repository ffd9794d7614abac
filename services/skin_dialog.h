// CSkinDialog: what the web dialogs share as pop-up windows that paint themselves: a title
// font (宋体, 13 px, weight 400), a close button whose command hides the dialog and destroys
// its window, dragging by the band where WM_NCHITTEST answers HTCAPTION, and a software frame
// that Paint fills and Render presents.
//
// Input reaches the top-level window only, so the dialog hands mouse messages to its close
// button first, as the window system would; a press in the drag band then moves the window
// until the button is released, and other mouse messages are swallowed.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/font_renderer.h"
#include "services/charge_close_button.h"

class CSkinDialog : public plat::Window {
public:
    CSkinDialog() = default;
    ~CSkinDialog() override;

    // Hides the dialog and destroys its window; the object stays and may be opened again.
    void Close();
    CChargeCloseButton& GetCloseButton() { return m_close; }
    // The command id that closes the dialog, as WM_COMMAND's low 16 bits carry it.
    int GetCloseCommand() const { return m_closeId & 0xFFFF; }

    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;

protected:
    // The drag band of the client area.
    virtual bool IsInDragBand(const plat::POINT& client) const = 0;
    // Fills the frame of the client area's size.
    virtual void Paint(uint32_t* frame, int width, int height) = 0;
    virtual void OnSize() {}

    void InitTitleFont();
    // Black text at (x, y) of the frame on a transparent background.
    void DrawTitle(uint32_t* frame, int width, int height, int x, int y, const std::string& text);
    void Render();
    // Centres the window on the rectangle (screen coordinates) at the size.
    void MoveCentred(const plat::RECT& on, int width, int height);

    CChargeCloseButton m_close;
    int m_closeId = 0;

private:
    void OnMouse(plat::UINT message, plat::LPARAM lParam);

    FontRenderer m_font;
    std::vector<uint32_t> m_frame;
    bool m_dragging = false;
    plat::POINT m_dragFrom{};  // the press in screen coordinates
    plat::RECT m_dragStart{};  // the window's rectangle then
};

// Shows the window and paints it at once (the openers of the QR and prize dialogs).
void ShowAndRedraw(plat::HWND window);

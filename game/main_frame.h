// CMainFrame: the game's main window, the framework's CGameFrameWnd with a dialog bar made
// from template 141 (zero height, the one button "IDC_TOP" that nothing acts on). The window
// is created only when the bar is: WM_CREATE answers -1 when either the framework window or
// the bar fails, so the main window is not made.
#pragma once
#include <memory>

#include "framework/game_frame_wnd.h"
#include "platform/dialog_bar.h"

inline constexpr plat::UINT IDD_DIALOG_BAR = 141;
inline constexpr plat::UINT IDC_TOP = 1046;

class CMainFrame : public CGameFrameWnd {
public:
    // The window object as the application makes its main window.
    static std::unique_ptr<CGameFrameWnd> CreateObject();

    // The dialog bar member.
    plat::Window* GetDialogBar() override { return &m_dialogBar; }

    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;

protected:
    // After the framework window's WM_CREATE: -1 passed back, else 0 with the bar made, -1
    // without it.
    plat::LRESULT OnCreate(plat::WPARAM wParam, plat::LPARAM lParam);
    // The bar from template 141 as a child of this window; false when it cannot be made.
    virtual bool CreateDialogBar();

private:
    plat::DialogBar m_dialogBar;
};

// The game's main window and its dialog bar.
#include "game/main_frame.h"

#include <iterator>

namespace {

// Builds the main window in two steps: WindowProc takes WM_CREATE out of the message stream for
// OnCreate, which lets the framework window handle its creation first and then makes the dialog
// bar from these constant tables. Other messages go to the base class unchanged.
const plat::DialogItem kDialogBarItems[] = {
    {IDC_TOP, "IDC_TOP", plat::WS_VISIBLE | plat::WS_TABSTOP, 0, 0, 6, 6},
};
const plat::DialogTemplate kDialogBar = {100, 0, kDialogBarItems, std::size(kDialogBarItems)};

}  // namespace

std::unique_ptr<CGameFrameWnd> CMainFrame::CreateObject() {
    return std::make_unique<CMainFrame>();
}

plat::LRESULT CMainFrame::WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    if (message == plat::WM_CREATE) return OnCreate(wParam, lParam);
    return CGameFrameWnd::WindowProc(message, wParam, lParam);
}

plat::LRESULT CMainFrame::OnCreate(plat::WPARAM wParam, plat::LPARAM lParam) {
    // The bar is a child of this window, so a -1 from the framework ends the step before a bar is
    // tried.
    if (CGameFrameWnd::WindowProc(plat::WM_CREATE, wParam, lParam) == -1) return -1;
    return CreateDialogBar() ? 0 : -1;
}

bool CMainFrame::CreateDialogBar() {
    return m_dialogBar.Create(m_hWnd, kDialogBar,
                              plat::CBRS_TOP | plat::CBRS_TOOLTIPS | plat::CBRS_FLYBY,
                              IDD_DIALOG_BAR);
}

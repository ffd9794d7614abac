// The web page dialog.
#include "services/web_page_dlg.h"

#include "framework/common_utils.h"
#include "platform/display.h"
#include "platform/win_app.h"

// Shows a given page in a pop-up: SetSize and Open store what OnInitDialog uses to lay out the
// frame, centre the window and navigate, so a size must be set before Open.
CWebPageDlg::CWebPageDlg() {
    m_style = plat::WS_POPUP;
    m_cx = 187;
    m_cy = 97;
}

// A value of 0 or less keeps the size of the previous opening.
void CWebPageDlg::SetSize(int width, int height) {
    if (width > 0) m_width = width;
    if (height > 0) m_height = height;
}

bool CWebPageDlg::Open(const std::string& title, const std::string& url, const std::string& query) {
    if (url.empty()) return false;
    m_frameTitle = title;
    m_url = url;
    m_query = query;
    Create();
    return true;
}

void CWebPageDlg::OnInitDialog() {
    CNoTemplateDlg2::OnInitDialog();
    // The default 454 by 400 gives a close button at 428 and a page rectangle of 4, 22, 458, 412.
    InitChargeFrame(m_web, m_width - 26, plat::RECT{4, 22, m_width + 4, m_height + 12});

    // Centred on the scene: the main window, or the work area before there is one.
    plat::RECT scene{};
    const plat::HWND main = plat::AfxGetMainWnd() ? plat::AfxGetMainWnd()->GetSafeHwnd() : 0;
    if (!main || !plat::GetWindowRect(main, &scene))
        plat::SystemParametersInfo(plat::SPI_GETWORKAREA, 0, &scene, 0);
    MoveCentred(scene, m_width + 8, m_height + 16);

    m_web.NavigateUrl(m_query.empty() ? m_url : m_url + "?" + m_query);
    plat::UpdateWindow(m_hWnd);
}

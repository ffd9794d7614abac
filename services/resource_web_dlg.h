// CResourceWebDlg: the base of the QR charge and prize-exchange dialogs, pop-ups made from a
// resource record (a placeholder static and a close button). Building one calls the skin
// library (2, then 1); OnInitDialog places the dialog by the main window's size, calls the skin
// library (3) with "skins\skin1\skin.ini" and loads the four frame pictures. The opener shows
// the dialog (ShowAndRedraw) and posts WM_POST_INIT with a heap copy of the address (PostUrl):
// the web control is then made from the placeholder with the hall's white list as its filter
// and link handling on, navigated and placed. A memberclose link from the page closes the
// dialog.
#pragma once
#include <memory>
#include <string>

#include "framework/bmp_picture.h"
#include "framework/game_frame_wnd.h"  // WM_POST_INIT
#include "services/dialog_template.h"
#include "services/hall_link_html_ctrl.h"
#include "services/skin_dialog.h"

// Where a resource dialog puts things, in pixels of its client area.
struct ResourceWebLayout {
    const DialogResource* resource;
    const char* framePrefix;  // "QRcharge_" or "ExchAct_" before Top.bmp, Bottom.bmp, ...
    int offsetX, offsetY;     // from the main window's centre
    int width, height;
    plat::RECT web;    // the web control
    plat::RECT close;  // the close button
    plat::RECT top, bottom, left, right;
    int dragBand;  // 0: the whole client area
    const char* text;
    int textX, textY;
};

class CResourceWebDlg : public CSkinDialog {
public:
    // The control's type is the dialog's: the QR view or the link control.
    CResourceWebDlg(const ResourceWebLayout& layout, std::unique_ptr<CLinkHtmlCtrl> web);
    // Creates the pop-up from the resource, hidden, and initialises it.
    bool Create();
    // Posts WM_POST_INIT with a heap copy of the address; the copy is freed when the post fails
    // or the window is destroyed before it took the address.
    static bool PostUrl(plat::HWND dialog, const std::string& url);
    CLinkHtmlCtrl& GetWebControl() { return *m_web; }

    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;

protected:
    void OnInitDialog();
    void OnPostInit(const std::string& url);
    void OnSize() override;
    bool IsInDragBand(const plat::POINT& client) const override;
    void Paint(uint32_t* frame, int width, int height) override;

private:
    const ResourceWebLayout& m_layout;
    std::unique_ptr<CLinkHtmlCtrl> m_web;
    BmpPicture m_top, m_bottom, m_left, m_right;
};

class CQrChargeDlg : public CResourceWebDlg {
public:
    CQrChargeDlg();
};

class CPrizeExchangeDlg : public CResourceWebDlg {
public:
    CPrizeExchangeDlg();
};

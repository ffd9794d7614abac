// The QR charge and prize-exchange dialogs.
#include "services/resource_web_dlg.h"

#include <cstring>

#include "framework/common_utils.h"
#include "framework/game_app.h"
#include "platform/fs.h"
#include "platform/win_app.h"
#include "services/hall_link.h"
#include "services/skin_library.h"

namespace {

// Runs two web pop-ups from layout tables: CResourceWebDlg does the work, and each subclass only
// picks a table and a web control. Create makes the window, the placeholder and the close button,
// then OnInitDialog sets the final size and loads the frame pictures. The page comes later:
// PostUrl posts a heap copy of the address, WindowProc takes it over, and OnPostInit creates the
// control on first use and navigates. The dialog keeps only a reference to its table, so a table
// must outlive it, as these file-level constants do.
const ResourceWebLayout kQrLayout = {&kQrChargeDialog,
                                     "QRcharge_",
                                     -200,
                                     -170,
                                     400,
                                     340,
                                     {5, 24, 395, 335},
                                     {364, 0, 398, 23},
                                     {5, 0, 395, 24},
                                     {5, 335, 395, 340},
                                     {0, 0, 5, 340},
                                     {395, 0, 400, 340},
                                     24,
                                     "请耐心等待生成二维码...",
                                     10,
                                     6};

// The zero drag band makes the whole client area drag the window. The x offset is half the width,
// so the dialog is centred across; offset -301 with height 460 puts its middle 71 pixels above the
// main window's.
const ResourceWebLayout kPrizeLayout = {&kPrizeExchangeDialog,
                                        "ExchAct_",
                                        -290,
                                        -301,
                                        580,
                                        460,
                                        {5, 30, 575, 456},
                                        {540, 0, 574, 23},
                                        {0, 0, 580, 30},
                                        {0, 456, 580, 460},
                                        {0, 0, 5, 480},
                                        {575, 0, 580, 480},
                                        0,
                                        "奖品兑换",
                                        8,
                                        7};

// Callers append "skins\\" directly, so either source has to return a path that ends in a
// separator.
std::string ProgramFolder() {
    const CGameApp* app = GetGameApp();
    return app ? app->GetAppDir() : plat::ProgramDir();
}

plat::RECT ItemRect(const DialogItem& item) {
    return MapDialogUnits(item.x, item.y, item.cx, item.cy);
}

}  // namespace

CResourceWebDlg::CResourceWebDlg(const ResourceWebLayout& layout,
                                 std::unique_ptr<CLinkHtmlCtrl> web)
    : m_layout(layout), m_web(std::move(web)) {
    // The control object exists from here on but has no window until OnPostInit, so users of
    // GetWebControl must not count on its m_hWnd before then.
    SkinLibraryCall(2);
    SkinLibraryCall(1);
    InitTitleFont();
}

CQrChargeDlg::CQrChargeDlg() : CResourceWebDlg(kQrLayout, std::make_unique<CQrChargeHtmlView>()) {}

CPrizeExchangeDlg::CPrizeExchangeDlg()
    : CResourceWebDlg(kPrizeLayout, std::make_unique<CLinkHtmlCtrl>()) {}

bool CResourceWebDlg::Create() {
    // A second call on a live dialog is refused, which keeps the existing window and its children.
    if (m_hWnd) return false;
    const DialogResource& resource = *m_layout.resource;
    // The resource measures in dialog units, and this size is only provisional: OnInitDialog moves
    // the window to the layout's pixel size.
    const plat::RECT size = MapDialogUnits(0, 0, resource.cx, resource.cy);
    if (!CreateEx(0, nullptr, "", plat::WS_POPUP, size, 0, plat::UINT(resource.id))) return false;
    const plat::RECT placeholder = ItemRect(resource.placeholder);
    plat::CreateWindowEx(0, nullptr, "", plat::WS_CHILD | plat::WS_VISIBLE, placeholder.left,
                         placeholder.top, placeholder.right - placeholder.left,
                         placeholder.bottom - placeholder.top, m_hWnd,
                         plat::UINT(resource.placeholder.id));
    m_closeId = resource.closeButton.id;
    m_close.Create(m_hWnd, ItemRect(resource.closeButton), m_closeId);
    OnInitDialog();
    return true;
}

bool CResourceWebDlg::PostUrl(plat::HWND dialog, const std::string& url) {
    auto copy = std::make_unique<char[]>(url.size() + 1);
    std::memcpy(copy.get(), url.c_str(), url.size() + 1);
    // The window test comes first, so a handle it refuses is never sent the pointer. Whichever
    // test fails, the unique_ptr still owns the copy and frees it on return.
    if (!IsOwnWindow(dialog) ||
        !plat::PostMessage(dialog, WM_POST_INIT, plat::WPARAM(copy.get()), 0))
        return false;
    copy.release();  // the dialog's now
    return true;
}

void CResourceWebDlg::OnInitDialog() {
    // Zeroed so that without a main window the width and height are 0 and the dialog lands on the
    // bare offsets.
    plat::RECT main{};
    if (const plat::Window* window = plat::AfxGetMainWnd())
        plat::GetWindowRect(window->GetSafeHwnd(), &main);
    const int mainWidth = main.right - main.left, mainHeight = main.bottom - main.top;
    // A main window of 1024 by 768 puts the QR dialog at 512 - 200 = 312 and 384 - 170 = 214.
    plat::MoveWindow(m_hWnd, mainWidth / 2 + m_layout.offsetX, mainHeight / 2 + m_layout.offsetY,
                     m_layout.width, m_layout.height, true);
    const std::string skins = ProgramFolder() + "skins\\skin1\\";
    SkinLibraryCall(3, skins + "skin.ini", 1);
    const std::string prefix = skins + m_layout.framePrefix;
    m_top.Load(prefix + "Top.bmp");
    m_bottom.Load(prefix + "Bottom.bmp");
    m_left.Load(prefix + "Left.bmp");
    m_right.Load(prefix + "Right.bmp");
}

void CResourceWebDlg::OnPostInit(const std::string& url) {
    // A later address reuses the control and just navigates it. If creation fails the address is
    // dropped, and the next message tries again.
    if (!m_web->m_hWnd &&
        !m_web->CreateFromStatic(plat::UINT(m_layout.resource->placeholder.id), m_hWnd))
        return;
    // The filter and link handling are set before NavigateUrl so that they already apply when the
    // first page loads.
    m_web->SetWhiteListFile(GetAdvertDomainFile());
    m_web->EnableFilter(1);
    m_web->EnableLinkHandling(1);
    m_web->NavigateUrl(url);
    // Earlier OnSize calls skip the control while it has no window, so it is moved to its layout
    // rectangle now, before it is shown.
    OnSize();
    plat::ShowWindow(m_web->m_hWnd, plat::SW_SHOW);
}

void CResourceWebDlg::OnSize() {
    const plat::RECT& web = m_layout.web;
    if (m_web->m_hWnd)
        plat::MoveWindow(m_web->m_hWnd, web.left, web.top, web.right - web.left,
                         web.bottom - web.top, true);
    const plat::RECT& close = m_layout.close;
    if (m_close.m_hWnd)
        plat::MoveWindow(m_close.m_hWnd, close.left, close.top, close.right - close.left,
                         close.bottom - close.top, true);
}

bool CResourceWebDlg::IsInDragBand(const plat::POINT& client) const {
    if (m_layout.dragBand == 0) return true;
    // The lower edge is exclusive: with a band of 24, rows 0 to 23 drag and row 24 does not.
    return client.y >= 0 && client.y < m_layout.dragBand;
}

void CResourceWebDlg::Paint(uint32_t* frame, int width, int height) {
    // The buffer must hold width * height pixels. The order matters where strips overlap: the
    // later ones go over the earlier, and the title comes last so that no strip covers it.
    std::fill(frame, frame + size_t(width) * size_t(height), 0xFFFFFFFFu);
    m_top.StretchTo(frame, width, height, m_layout.top);
    m_left.StretchTo(frame, width, height, m_layout.left);
    m_right.StretchTo(frame, width, height, m_layout.right);
    m_bottom.StretchTo(frame, width, height, m_layout.bottom);
    DrawTitle(frame, width, height, m_layout.textX, m_layout.textY, m_layout.text);
}

plat::LRESULT CResourceWebDlg::WindowProc(plat::UINT message, plat::WPARAM wParam,
                                          plat::LPARAM lParam) {
    switch (message) {
        case WM_POST_INIT: {
            // Ownership passes to this handler, so the copy is freed however OnPostInit ends; a
            // null wParam is ignored.
            const std::unique_ptr<char[]> url(reinterpret_cast<char*>(wParam));
            if (url) OnPostInit(url.get());
            return 0;
        }
        case plat::WM_DESTROY: {
            // An address posted but not yet taken goes with the window, not into the void.
            plat::MSG pending;
            // The filter admits this one message only, and PM_REMOVE takes it off the queue, so no
            // copy is deleted twice. The array form of delete matches the char[] that PostUrl
            // allocated.
            while (plat::PeekMessage(&pending, m_hWnd, WM_POST_INIT, WM_POST_INIT, plat::PM_REMOVE))
                delete[] reinterpret_cast<char*>(pending.wParam);
            return CSkinDialog::WindowProc(message, wParam, lParam);
        }
        case WM_WEB_LINK: {
            // The receiver owns the link and frees it on return, also when it is not a memberclose
            // link and nothing else happens. No member is touched after DestroyWindow.
            const std::unique_ptr<CHallLink> link(reinterpret_cast<CHallLink*>(wParam));
            if (link && link->IsMemberClose()) DestroyWindow();
            return 0;
        }
        default:
            return CSkinDialog::WindowProc(message, wParam, lParam);
    }
}

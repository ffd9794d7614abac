// The template-less dialogs and the charge frame.
#include "services/no_template_dlg.h"

#include <algorithm>
#include <new>

#include "framework/game_app.h"
#include "platform/display.h"
#include "platform/fs.h"
#include "platform/message_box.h"

namespace {

// Makes a pop-up window from a template built in memory and paints the frame shared by the web
// dialogs. Create serialises the dialog's fields, and CreateIndirect parses those bytes again, so
// the window follows the record rather than the members. WM_INITDIALOG then reaches the virtual
// OnInitDialog before the window is shown. InitChargeFrame needs an existing window, as it creates
// children in it, and it stores the page rectangle that Paint fills.
constexpr int kDragBand = 18;
constexpr int kTitleX = 10, kTitleY = 6;
constexpr uint32_t kEmptyPage = 0xFFFFFFFFu;  // what a page area shows before its page

std::string ChargeSkinDir() {
    const CGameApp* app = GetGameApp();
    // Without an application object the skins are looked up beside the program.
    return (app ? app->GetAppDir() : plat::ProgramDir()) + "skins\\reswebcharge\\";
}

}  // namespace

CNoTemplateDlg::CNoTemplateDlg() : m_title("无资源模板的对话框") {}

std::vector<uint8_t> CNoTemplateDlg::BuildTemplate() const {
    DialogTemplate dialog;
    dialog.head.style = m_style;
    // The template holds 16-bit sizes, so m_cx and m_cy must stay within 32767 dialog units.
    dialog.head.cx = int16_t(m_cx);
    dialog.head.cy = int16_t(m_cy);
    dialog.title = m_title;
    dialog.fontSize = 11;
    dialog.face = "ARIAL";
    return BuildDialogTemplate(dialog);
}

bool CNoTemplateDlg::Create() {
    std::vector<uint8_t> bytes;
    try {
        bytes = BuildTemplate();
    } catch (const std::bad_alloc&) {
        plat::MessageBox(0, "Memory allocation failed!", "", plat::MB_OK);
        return false;
    }
    return CreateIndirect(bytes);
}

bool CNoTemplateDlg::CreateIndirect(const std::vector<uint8_t>& bytes) {
    DialogTemplate dialog;
    // A dialog whose window still exists refuses a second creation, which would otherwise replace
    // its handle.
    if (m_hWnd || !ParseDialogTemplate(bytes, dialog)) return false;
    // The default 200 x 50 units become 300 x 75 pixels: 200 * 6 / 4 and 50 * 12 / 8.
    const plat::RECT size = MapDialogUnits(0, 0, dialog.head.cx, dialog.head.cy);
    // The visible bit is held back so that the dialog does not appear before OnInitDialog has
    // placed it.
    const uint32_t style = dialog.head.style & ~plat::WS_VISIBLE;
    if (!CreateEx(dialog.head.exStyle, nullptr, dialog.title.c_str(), style, size, 0, 0))
        return false;
    plat::SendMessage(m_hWnd, plat::WM_INITDIALOG, 0, 0);
    // The handle is tested again because initialisation may have destroyed the window; Create then
    // answers false.
    if (m_hWnd) plat::ShowWindow(m_hWnd, plat::SW_SHOW);
    return m_hWnd != 0;
}

void CNoTemplateDlg::OnInitDialog() {
    plat::RECT work{}, rect{};
    plat::SystemParametersInfo(plat::SPI_GETWORKAREA, 0, &work, 0);
    plat::GetWindowRect(m_hWnd, &rect);
    MoveCentred(work, rect.right - rect.left, rect.bottom - rect.top);
}

plat::LRESULT CNoTemplateDlg::WindowProc(plat::UINT message, plat::WPARAM wParam,
                                         plat::LPARAM lParam) {
    if (message == plat::WM_INITDIALOG) {
        OnInitDialog();
        return 1;
    }
    return CSkinDialog::WindowProc(message, wParam, lParam);
}

void CNoTemplateDlg::InitChargeFrame(CFixHtmlView& web, int closeX, const plat::RECT& page) {
    InitTitleFont();
    m_closeId = kChargeCloseId;
    // The button is 34 pixels wide and 23 high, from -1 to 22, starting one pixel above the client
    // area.
    m_close.Create(m_hWnd, plat::RECT{closeX, -1, closeX + 34, 22}, kChargeCloseId);
    m_close.LoadBitmaps(ChargeSkinDir() + "btnChargeClose.bmp");
    m_page = page;
    web.Create(m_hWnd, page, kChargeWebId);
    m_back.Load(ChargeSkinDir() + "charge_frame.bmp");
}

bool CNoTemplateDlg::IsInDragBand(const plat::POINT& client) const {
    // Rows 0 to 17 belong to the band; row 18 is already outside.
    return client.y >= 0 && client.y < kDragBand;
}

void CNoTemplateDlg::Paint(uint32_t* frame, int width, int height) {
    m_back.StretchTo(frame, width, height, plat::RECT{0, 0, width, height});
    // The page area until the browser lays its page over it.
    for (int y = std::max<int>(m_page.top, 0); y < std::min<int>(m_page.bottom, height); ++y)
        for (int x = std::max<int>(m_page.left, 0); x < std::min<int>(m_page.right, width); ++x)
            frame[size_t(y) * width + x] = kEmptyPage;
    // The title comes last, or the picture and the page fill would cover it.
    DrawTitle(frame, width, height, kTitleX, kTitleY, m_frameTitle);
}

// The wait dialog: layout, skin, texts with their hide timer, drawing and the hall's sign
// replies.
#include "framework/wait_dialog.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "framework/common_utils.h"
#include "framework/game_app.h"
#include "framework/hall_protocol.h"
#include "platform/display.h"
#include "platform/fs.h"
#include "platform/image.h"
#include "platform/ini.h"
#include "platform/text.h"

namespace {

// The dialog's template, in dialog units.
constexpr int kDialogCx = 207, kDialogCy = 45;
// In pixels the text control starts at (26, 18) and is 261 x 27, so it ends at row 45, just above
// the bar.
constexpr int kTextX = 17, kTextY = 12, kTextCx = 174, kTextCy = 18;
// In pixels the bar starts at (8, 48) and is 296 x 14, inside a client area of 311 x 68.
constexpr int kBarX = 5, kBarY = 32, kBarCx = 197, kBarCy = 9;
// The font's base units: 6 x 12 pixels per 4 x 8 dialog units.
constexpr int kBaseX = 6, kBaseY = 12;
// The size of the path buffer in the skin message, its ending zero included.
constexpr size_t kSkinPathBytes = 260;

// These stand in for a colour the skin does not give, and colour the bar until a skin is read.
constexpr COLORREF kDefaultBarMain = RGB(46, 70, 26);
constexpr COLORREF kDefaultBarSecond = RGB(115, 148, 66);

// Doubling both sides adds half a divisor without losing it to integer division: 207 x 6 / 4 =
// 310.5 becomes (2484 + 4) / 8 = 311. This rounds halves up for values of zero or more.
int MulDivRounded(int value, int multiplier, int divisor) {
    return (value * multiplier * 2 + divisor) / (divisor * 2);
}

// The separator stays on the result, so a file name can be appended directly. A path without one
// gives an empty folder, and the name is then used as it is.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

// The size is rounded apart from the position and then added, so a control has the same pixel size
// wherever it stands.
plat::RECT CWaitDialog::MapDialogRect(int x, int y, int cx, int cy) {
    const int left = MulDivRounded(x, kBaseX, 4), top = MulDivRounded(y, kBaseY, 8);
    return plat::RECT{left, top, left + MulDivRounded(cx, kBaseX, 4),
                      top + MulDivRounded(cy, kBaseY, 8)};
}

bool CWaitDialog::Create(plat::HWND owner) {
    m_owner = owner;
    const plat::RECT size = MapDialogRect(0, 0, kDialogCx, kDialogCy);
    plat::RECT work{};
    plat::SystemParametersInfo(plat::SPI_GETWORKAREA, 0, &work, 0);
    const int width = size.right, height = size.bottom;
    // The work area's own origin is added because it need not be (0, 0). With an area of 1920 x
    // 1040 at the origin, the 311 x 68 dialog lands at (804, 486).
    const int x = work.left + (work.right - work.left - width) / 2;
    const int y = work.top + (work.bottom - work.top - height) / 2;
    // The window gets no parent; the owner is only remembered. WS_VISIBLE is left out, so it stays
    // hidden until ShowText, and WS_DISABLED keeps mouse and keyboard input away from it.
    if (!CreateEx(0, nullptr, "", plat::WS_POPUP | plat::WS_DISABLED,
                  plat::RECT{x, y, x + width, y + height}, 0, IDD))
        return false;
    // Called directly once the window exists, since the children and the skin message need its
    // handle.
    OnInitDialog();
    return true;
}

void CWaitDialog::OnInitDialog() {
    m_font.Init();
    m_font.SelectFont(kFontSize, plat::FW_NORMAL, "宋体", 0, 0);
    FontStyle style;
    // The current style is read first so that the fields not set below keep their values.
    m_font.GetStyle(&style);
    style.color = kTextColor;
    style.alpha = 255;
    style.wrap = 1;
    m_font.SetStyle(&style);

    const plat::RECT text = MapDialogRect(kTextX, kTextY, kTextCx, kTextCy);
    m_text =
        plat::CreateWindowEx(0, nullptr, "", plat::WS_CHILD | plat::WS_VISIBLE, text.left, text.top,
                             text.right - text.left, text.bottom - text.top, m_hWnd, IDC_TEXT);
    m_bar.Create(m_hWnd, MapDialogRect(kBarX, kBarY, kBarCx, kBarCy), IDC_BAR);
    // Each bar tick redraws the whole dialog, because the bar has no picture of its own. Capturing
    // this is sound as the bar is a member and goes away with the dialog.
    m_bar.SetRedraw([this] { Render(); });
    m_bar.SetColors(kDefaultBarMain, kDefaultBarSecond);

    // The skin travels as the heap copy the message carries, as every sender of it makes one.
    const CGameApp* app = GetGameApp();
    // Without an application the path is empty, which OnSkin takes as the default look. The limit
    // of 259 bytes leaves room for the ending zero.
    const std::string path =
        plat::GbkCut(app ? app->GetSkinIniPath() : std::string(), kSkinPathBytes - 1);
    // The parentheses zero the buffer, so the bytes copied next are already terminated.
    auto* copy = new char[kSkinPathBytes]();
    std::memcpy(copy, path.data(), path.size());
    // The message is sent, not posted, so the skin has been handled before Create returns. The
    // handler in WindowProc takes over the buffer and must be the one to free it.
    plat::SendMessage(m_hWnd, WM_WAIT_DLG_SKIN, plat::WPARAM(copy), 0);
}

void CWaitDialog::OnSkin(const std::string& skinIniPath) {
    m_skinPath = skinIniPath;
    // The old picture is dropped first, so a skin that names no picture falls back to the plain
    // face colour and does not keep the previous skin's background.
    m_back.Clear();
    COLORREF main = kDefaultBarMain, second = kDefaultBarSecond;
    if (!m_skinPath.empty()) {
        const std::string picture =
            plat::GetPrivateProfileString("BitmapResource", "CommDlgBK", "", m_skinPath);
        // The picture name is taken relative to the folder of the ini file.
        if (!picture.empty()) LoadBackground(FolderOf(m_skinPath) + picture);
        main = ParseRgb(plat::GetPrivateProfileString("CommColors", "WaitBarfg", "", m_skinPath),
                        kDefaultBarMain);
        second = ParseRgb(plat::GetPrivateProfileString("CommColors", "WaitBarbg", "", m_skinPath),
                          kDefaultBarSecond);
    }
    // Reached for an empty path too, which puts the default colours back after an earlier skin.
    m_bar.SetColors(main, second);
    plat::InvalidateRect(m_hWnd, nullptr, 1);
}

bool CWaitDialog::LoadBackground(const std::string& path) {
    return m_back.Load(path);
}

// Showing the window brings WM_SHOWWINDOW, and that starts the bar; nothing here needs to start
// it. The text is set before the window is shown, so an old text does not appear first.
void CWaitDialog::ShowText(const std::string& text, int seconds) {
    plat::InvalidateRect(m_hWnd, nullptr, 1);
    plat::SetWindowText(m_text, text);
    plat::SetForegroundWindow(m_hWnd);
    plat::ShowWindow(m_hWnd, plat::SW_SHOWNORMAL);
    // Setting a timer under the same id replaces the running one, so a new text with a time
    // restarts the countdown: 3 seconds give 3000 ms from now.
    if (seconds > 0)
        m_hideTimer = plat::SetTimer(m_hWnd, kHideTimerId, plat::UINT(seconds) * 1000u);
}

// The bar stops through the WM_SHOWWINDOW this causes. The hide timer is not touched, so it may
// still fire later and hide a text shown in the meantime without a time of its own.
void CWaitDialog::Hide() {
    plat::ShowWindow(m_hWnd, plat::SW_HIDE);
}

std::string CWaitDialog::GetText() const {
    return plat::GetWindowText(m_text);
}

// The bar's timer runs only while the dialog is shown, so a hidden dialog does no animation work.
void CWaitDialog::OnShowWindow(bool shown) {
    if (shown)
        m_bar.Start(kBarPeriodMs);
    else
        m_bar.Stop();
}

void CWaitDialog::OnTimer(plat::UINT_PTR id) {
    if (id != kHideTimerId) return;
    Hide();
    // A window timer repeats until killed; left alone it would hide later texts as well.
    plat::KillTimer(m_hWnd, kHideTimerId);
    m_hideTimer = 0;
}

// Runs while the window handle is still valid, which killing the timers needs.
void CWaitDialog::OnDestroy() {
    m_back.Clear();
    if (m_hideTimer) plat::KillTimer(m_hWnd, kHideTimerId);
    m_hideTimer = 0;
    m_bar.Stop();
}

void CWaitDialog::DrawBackground(uint32_t* frame, int width, int height) const {
    if (m_back.IsEmpty()) {
        // Filling every pixel matters here, as the text and the bar are drawn over whatever the
        // background leaves.
        std::fill(frame, frame + size_t(width) * size_t(height), ColorToPixel(kButtonFace));
        return;
    }
    // The whole picture stretched over the whole client area.
    m_back.StretchTo(frame, width, height, plat::RECT{0, 0, width, height});
}

void CWaitDialog::DrawText(uint32_t* frame, int width, int height) {
    plat::RECT at;
    // The control's rectangle is used directly as a position in the dialog's frame.
    if (!plat::GetWindowRect(m_text, &at)) return;
    at.right = std::min<int32_t>(at.right, width);
    at.bottom = std::min<int32_t>(at.bottom, height);
    const int w = at.right - at.left, h = at.bottom - at.top;
    // Right and bottom were cut to the frame above. A negative left or top would make the row
    // copies start before the frame, so nothing is drawn then.
    if (w <= 0 || h <= 0 || at.left < 0 || at.top < 0) return;
    // The text is clipped to its control: drawn into a copy of the control's area, put back.
    std::vector<uint32_t> area(size_t(w) * size_t(h));
    // The background is copied in first, so it still shows around the letters when the area is put
    // back.
    for (int y = 0; y < h; ++y)
        std::copy_n(frame + size_t(at.top + y) * width + at.left, w, area.begin() + y * w);
    const std::string text = GetText();
    m_font.DrawText(area.data(), w, h, 0, 0, text.c_str());
    for (int y = 0; y < h; ++y)
        std::copy_n(area.begin() + y * w, w, frame + size_t(at.top + y) * width + at.left);
}

// The one drawing path, used by WM_PAINT and by bar ticks. The order is background, text, bar:
// each later step draws over the earlier ones, and the window receives only the finished frame.
void CWaitDialog::Render() {
    // A hidden dialog is skipped; becoming visible brings a paint of its own.
    if (!m_hWnd || !plat::IsWindowVisible(m_hWnd)) return;
    plat::RECT client;
    plat::GetClientRect(m_hWnd, &client);
    const int width = client.right, height = client.bottom;
    if (width <= 0 || height <= 0) return;
    m_frame.assign(size_t(width) * size_t(height), 0);
    DrawBackground(m_frame.data(), width, height);
    DrawText(m_frame.data(), width, height);
    m_bar.Draw(m_frame.data(), width, height);
    // The last argument is the row length in bytes, four for each pixel.
    plat::PresentWindow(m_hWnd, m_frame.data(), width, height, width * 4);
}

plat::LRESULT CWaitDialog::WindowProc(plat::UINT message, plat::WPARAM wParam,
                                      plat::LPARAM lParam) {
    switch (message) {
        case plat::WM_SHOWWINDOW: {
            // Default handling comes first, then the bar is started or stopped; its result is
            // still what the sender gets.
            const plat::LRESULT result = Default();
            OnShowWindow(wParam != 0);
            return result;
        }
        case plat::WM_PAINT: {
            plat::PAINTSTRUCT ps;
            plat::BeginPaint(m_hWnd, &ps);
            Render();
            plat::EndPaint(m_hWnd, &ps);
            return 0;
        }
        case plat::WM_ERASEBKGND:
            // A nonzero answer tells the system that the erasing is done, which avoids a flash of
            // plain background between frames.
            return 1;  // the background is part of each drawing
        case plat::WM_TIMER:
            OnTimer(wParam);
            return 0;
        case plat::WM_DESTROY:
            OnDestroy();
            return Default();
        case WM_WAIT_DLG_SKIN: {
            // The unique_ptr frees the sender's buffer on every way out, even if OnSkin throws. A
            // null wParam means no skin.
            const std::unique_ptr<char[]> path(reinterpret_cast<char*>(wParam));
            OnSkin(path ? std::string(path.get()) : std::string());
            return 0;
        }
        case plat::WM_COPYDATA: {
            const auto* cds = reinterpret_cast<const plat::COPYDATASTRUCT*>(lParam);
            // Only data marked as a sign reply goes to the application, with wParam passed along.
            // It must be used during this call, since WM_COPYDATA data is valid only until the
            // handler returns.
            if (cds && cds->dwData == COPYDATA_SIGN_REPLY)
                if (CGameApp* app = GetGameApp()) app->TakeSignReply(wParam, *cds);
            return Default();
        }
        default:
            return Window::WindowProc(message, wParam, lParam);
    }
}

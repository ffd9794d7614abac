// The charge dialog and its signed address.
#include "services/web_charge_dlg.h"

#include <cinttypes>

#include "engine/engine_object.h"
#include "framework/common_utils.h"
#include "framework/game_app.h"
#include "platform/clock.h"

namespace {

// Opens the charge page in a pop-up over the game view. Open checks the URL and the signing
// constant and stores what the dialog needs; OnInitDialog then places the window, builds the
// signed address from those fields and the application's user data, and navigates to it.
constexpr int kCloseX = 428;
constexpr plat::RECT kPage{4, 22, 458, 412};
constexpr int kWidth = 462, kHeight = 416;

}  // namespace

std::string MakeChargeUrl(const std::string& baseUrl, int hallId, int userId,
                          const std::string& sign, int64_t unixTime, const std::string& constant,
                          int amount) {
    const char* code = "qsjp";
    // The names and values run together without separators: hall 1, user 2 and time 3 give
    // "hall_id1game_id686game_codeqsjpuser_id2unix_time3" and then the constant. The query below
    // must carry the same values, or the digest no longer matches them.
    const std::string source =
        FormatText("hall_id%dgame_id%dgame_code%suser_id%dunix_time%" PRId64 "%s", hallId,
                   kChargeGameId, code, userId, unixTime, constant.c_str());
    // The query starts with its own '?', so the base URL has to come without one.
    return baseUrl + FormatText(
                         "?hall_id=%d&game_id=%d&game_code=%s&uid=%d&sign=%s"
                         "&unix_time=%" PRId64 "&v_sign=%s&init_money=%d",
                         hallId, kChargeGameId, code, userId, PercentEncode(sign).c_str(), unixTime,
                         Md5Hex(source).c_str(), amount);
}

CWebChargeDlg::CWebChargeDlg() {
    m_style = plat::WS_POPUP;
    m_cx = 187;
    m_cy = 97;
    m_frameTitle = "充值";
}

bool CWebChargeDlg::Open(const std::string& url, int amount) {
    if (url.empty()) return false;
    m_signKey = GetSigningConstantFor("charge page");
    if (m_signKey.empty()) return false;
    // Stored before Create because OnInitDialog reads these fields.
    m_url = url;
    m_amount = amount;
    Create();
    return true;
}

void CWebChargeDlg::OnInitDialog() {
    CNoTemplateDlg::OnInitDialog();
    InitChargeFrame(m_web, kCloseX, kPage);

    int viewWidth = 0, viewHeight = 0;
    CGameApp* app = GetGameApp();
    if (EngineObject* view = app ? app->GetGameView() : nullptr) {
        viewWidth = int(view->GetWidth());
        viewHeight = int(view->GetHeight());
    }
    // A view of 1000 by 700 puts the top left corner at 273, 150.
    plat::MoveWindow(m_hWnd, viewWidth / 2 - 227, viewHeight / 2 - 200, kWidth, kHeight, true);

    std::string url = m_url;
    // The time is taken here, at each opening. Without an application the base URL is opened
    // unsigned.
    if (app)
        url = MakeChargeUrl(m_url, app->GetRoomRecord().hallId, app->GetUserID(),
                            app->GetSignFromHall(), plat::GetUnixTime(), m_signKey, m_amount);
    m_web.NavigateUrl(url);
    plat::UpdateWindow(m_hWnd);
}

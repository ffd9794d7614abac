// The hall's link schemes and their commands.
#include "services/hall_link.h"

#include "framework/common_utils.h"
#include "framework/game_app.h"
#include "framework/hall_protocol.h"
#include "platform/text.h"
#include "services/fix_html_view.h"
#include "services/url_white_list.h"

// Sorts a link by its scheme and acts on it in two stages. Handle runs when the link is met: it
// posts this very object to the owner's window for the page schemes, or a message to the hall
// frame for the app commands. Open runs at the receiver, turns the address into an http one and
// opens it. A link given to Handle must therefore live on the heap.
CHallLink::CHallLink(std::string url, CFixHtmlView* owner)
    : m_url(std::move(url)), m_owner(owner) {}

bool CHallLink::HasScheme(const char* scheme) const {
    const std::string_view prefix(scheme);
    // The length test comes first, so a URL shorter than the scheme never matches.
    return m_url.size() >= prefix.size() &&
           plat::GbkCompareNoCase(std::string_view(m_url).substr(0, prefix.size()), prefix) == 0;
}

int CHallLink::IsOldScheme() const {
    return HasScheme("kqzold:");
}

int CHallLink::IsNewScheme() const {
    return HasScheme("kqznew:");
}

int CHallLink::IsAboutBlank() const {
    return m_url == "about:blank";
}

int CHallLink::IsHttp() const {
    return HasScheme("http:");
}

int CHallLink::IsAppScheme() const {
    return HasScheme("kqzapp:");
}

bool CHallLink::IsAppCommand(const char* word) const {
    return plat::GbkCompareNoCase(m_url, FormatText("%s//%s/", "kqzapp:", word)) == 0;
}

std::string CHallLink::ToHttpUrl() const {
    const size_t colon = m_url.find(':');
    return "http" + (colon == std::string::npos ? std::string() : m_url.substr(colon));
}

int CHallLink::Handle() {
    if (IsOldScheme() || IsNewScheme()) {
        const plat::HWND window = m_owner ? m_owner->GetSafeHwnd() : 0;
        // m_posted stays false without a usable window or when the post fails, and the sender then
        // still owns the link. The answer is 1 either way, so the browser does not try to follow a
        // private scheme.
        m_posted = IsOwnWindow(window) &&
                   plat::PostMessage(window, WM_WEB_LINK, plat::WPARAM(this), 0) != 0;
        return 1;
    }
    if (!IsAppScheme()) return 0;
    CGameApp* app = GetGameApp();
    const plat::WPARAM userId = plat::WPARAM(app ? app->GetUserID() : 0);
    if (IsAppCommand("changeclothing")) {
        if (app) app->PostToHallFrame(WM_HALL_CHANGE_CLOTHING, userId, 0);
        return 1;
    }
    if (IsAppCommand("becomemember")) {
        if (app) app->PostToHallFrame(WM_HALL_BECOME_MEMBER, userId, 0);
        return 1;
    }
    // The memberclose command is only recognised here; the caller passes it on. Other app words
    // answer 0.
    return IsMemberClose() ? 1 : 0;
}

int CHallLink::Open() {
    const std::string url = ToHttpUrl();
    CGameApp* app = GetGameApp();
    if (!app) return 1;
    // The check runs on the converted http address, the one that is really opened.
    const int listed = IsUrlOnWhiteList(url, GetAdvertDomainFile()) ? 1 : 0;
    if (IsNewScheme()) {
        app->OpenUrl(url, listed && !app->IsOfflineMode());
    } else if (IsOldScheme() && m_owner) {
        m_owner->NavigateUrl(app->AppendUserSign(url, listed));
    }
    return 1;
}

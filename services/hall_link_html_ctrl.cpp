// Hall links met by the web controls, their load flags and clicks by link text.
#include "services/hall_link_html_ctrl.h"

#include <memory>

#include "framework/common_utils.h"
#include "platform/text.h"
#include "services/hall_link.h"

// Catches hall links before the browser follows them and records how the page load ended.
// OnBeforeNavigate2 wraps the URL in a heap link and cancels the navigation if Handle takes it;
// other URLs go on to the base's filter. A posted link is released from its unique_ptr only after
// the post succeeded, and WindowProc takes it over again when WM_WEB_LINK arrives. Once
// m_loadFailed is set, a later completed document no longer sets m_loaded.
void CHallLinkHtmlCtrl::OnBeforeNavigate2(const std::string& url, uint32_t flags,
                                          const std::string& targetFrame,
                                          const std::vector<uint8_t>& postData,
                                          const std::string& headers, bool* cancel) {
    auto link = std::make_unique<CHallLink>(url, this);
    if (link->Handle()) {
        // Handle does not post a memberclose link itself, so it is posted to the parent here. With
        // link handling off, or when the post fails, the unique_ptr frees it and the navigation is
        // still cancelled.
        if (m_linkHandling && link->IsMemberClose()) {
            const plat::HWND parent = plat::GetParent(m_hWnd);
            if (IsOwnWindow(parent) &&
                plat::PostMessage(parent, WM_WEB_LINK, plat::WPARAM(link.get()), 0))
                link.release();  // the parent's now
        } else if (link->IsPosted()) {
            link.release();  // on its way back to this control
        }
        *cancel = true;
        return;
    }
    if (plat::GbkToLowerAscii(url).find("navcancl.") != std::string::npos) m_loadFailed = 1;
    link.reset();
    CFixHtmlView::OnBeforeNavigate2(url, flags, targetFrame, postData, headers, cancel);
}

void CHallLinkHtmlCtrl::OnDocumentComplete(const std::string& url) {
    const std::string lower = plat::GbkToLowerAscii(url);
    // A blank page completes too, but does not count as the real page having loaded.
    if (lower.find("about:blank") == std::string::npos && !m_loadFailed) m_loaded = 1;
}

void CHallLinkHtmlCtrl::OnNavigateErrorEvent(const std::string& url, const std::string& frame,
                                             int status, bool* cancel) {
    // The local copy lets OnNavigateError take a reference even when the caller passed no cancel
    // flag.
    bool answer = cancel && *cancel;
    OnNavigateError(url, frame, status, answer);
    if (cancel) *cancel = answer;
}

void CHallLinkHtmlCtrl::OnNavigateError(const std::string&, const std::string&, int, bool& cancel) {
    cancel = false;  // the browser shows its own error page
    m_loadFailed = 1;
}

plat::LRESULT CHallLinkHtmlCtrl::WindowProc(plat::UINT message, plat::WPARAM wParam,
                                            plat::LPARAM lParam) {
    if (message == WM_WEB_LINK) {
        // Ownership arrives with the message, so the link is freed on return, whatever Open did
        // with it.
        const std::unique_ptr<CHallLink> link(reinterpret_cast<CHallLink*>(wParam));
        if (link) link->Open();
        return 0;
    }
    return CHtmlCtrl::WindowProc(message, wParam, lParam);
}

void CLinkHtmlCtrl::ClickElementByText(const std::string& text) {
    if (!m_view->HasDocument()) return;
    const std::vector<plat::WebLink> links = m_view->GetLinks();
    // The loop goes on after a match, so links sharing the same text are all clicked.
    for (size_t i = 0; i < links.size(); ++i)
        if (links[i].text == text) m_view->ClickLink(i);
}

// The style is set at each completion, once there is a document to carry it.
void CQrChargeHtmlView::OnDocumentComplete(const std::string&) {
    plat::WebBodyStyle style;
    style.scroll = "no";
    style.overflow = "hidden";
    style.border = "none";
    m_view->SetBodyStyle(style);
}

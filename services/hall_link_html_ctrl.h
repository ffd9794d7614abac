// The web controls that intercept the hall's links before the browser navigates, and keep
// whether their page loaded. The three controls behave alike (CHallLinkHtmlCtrl holds what
// they share): CWebChargeHtmlCtrl in the charge dialog, CWebDlgHtmlCtrl in the web page dialog
// and CLinkHtmlCtrl, which can also click the page's links by their text, in the advert bar,
// the prize-exchange dialog and, as CQrChargeHtmlView, the QR charge dialog.
//
// A hall link is never navigated: "kqzold:" and "kqznew:" links come back to the control as
// WM_WEB_LINK and are opened there; "kqzapp:" commands go to the hall, and the memberclose
// command to the parent window when link handling is on (else it is swallowed). Flags only go
// from 0 to 1: load failed after a navigation error or the browser's cancelled-navigation
// page, loaded after a completed document while load failed is 0.
#pragma once
#include <string>

#include "services/html_ctrl.h"

class CHallLinkHtmlCtrl : public CHtmlCtrl {
public:
    void EnableLinkHandling(int on) { m_linkHandling = on ? 1 : 0; }
    int IsLinkHandling() const { return m_linkHandling; }
    int IsLoadFailed() const { return m_loadFailed; }
    int IsLoaded() const { return m_loaded; }

    // Clicks every link of the document whose inner text equals the text byte for byte.
    virtual void ClickElementByText(const std::string& /*text*/) {}
    void OnNavigateErrorEvent(const std::string& url, const std::string& frame, int status,
                              bool* cancel) override;
    virtual void OnNavigateError(const std::string& url, const std::string& frame, int status,
                                 bool& cancel);

    void OnBeforeNavigate2(const std::string& url, uint32_t flags, const std::string& targetFrame,
                           const std::vector<uint8_t>& postData, const std::string& headers,
                           bool* cancel) override;
    void OnDocumentComplete(const std::string& url) override;
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;

protected:
    int m_loadFailed = 0;
    int m_loaded = 0;
    int m_linkHandling = 0;
};

class CWebChargeHtmlCtrl : public CHallLinkHtmlCtrl {};

class CWebDlgHtmlCtrl : public CHallLinkHtmlCtrl {};

class CLinkHtmlCtrl : public CHallLinkHtmlCtrl {
public:
    void ClickElementByText(const std::string& text) override;
};

// The QR charge page: its body never scrolls and has no border, and its completion leaves the
// loaded flag alone.
class CQrChargeHtmlView : public CLinkHtmlCtrl {
public:
    void OnDocumentComplete(const std::string& url) override;
};

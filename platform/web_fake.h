// FakeWebView: a scripted browser control for tests. A test adds pages (their links), redirects
// and failures by address; Navigate then announces the request (before-navigate), follows a
// redirect as a navigation of its own, reports a failure (and shows the error page, a document
// completion of the same address, unless the owner cancels it) or loads the page and completes
// it. An address that was never scripted fails with WEB_ERROR_NOT_FOUND. Every request the
// owner made and every click are kept in order.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/web.h"

namespace plat {

class FakeWebView : public WebView {
public:
    // Scripting.
    void AddPage(const std::string& url, std::vector<WebLink> links = {});
    void AddRedirect(const std::string& from, const std::string& to);
    void AddFailure(const std::string& url, int status);

    void Place(HWND window, const RECT& rect) override;
    void Show(bool shown) override { m_shown = shown; }
    void Navigate(const WebRequest& request) override;
    void Refresh(int level) override;
    bool HasDocument() const override { return m_hasDocument; }
    std::string GetDocumentUrl() const override { return m_documentUrl; }
    std::vector<WebLink> GetLinks() const override;
    void ClickLink(size_t index) override;
    void SetBodyStyle(const WebBodyStyle& style) override { m_bodyStyle = style; }

    // What happened.
    const std::vector<WebRequest>& Requests() const { return m_requests; }     // by the owner
    const std::vector<std::string>& Announced() const { return m_announced; }  // before-navigate
    const std::vector<WebLink>& Clicks() const { return m_clicks; }
    const WebBodyStyle& BodyStyle() const { return m_bodyStyle; }
    HWND GetWindow() const { return m_window; }
    const RECT& GetRect() const { return m_rect; }
    bool IsShown() const { return m_shown; }
    int RefreshCount() const { return m_refreshes; }
    int LastRefreshLevel() const { return m_refreshLevel; }

private:
    // A navigation of the browser itself (a request, a redirect or a click).
    void Go(const WebRequest& request, int depth);
    void Complete(const std::string& url, bool hasDocument);

    std::map<std::string, std::vector<WebLink>> m_pages;
    std::map<std::string, std::string> m_redirects;
    std::map<std::string, int> m_failures;
    std::vector<WebRequest> m_requests;
    std::vector<std::string> m_announced;
    std::vector<WebLink> m_clicks;
    WebBodyStyle m_bodyStyle;
    std::string m_documentUrl;
    bool m_hasDocument = false;
    HWND m_window = 0;
    RECT m_rect{};
    bool m_shown = true;
    int m_refreshes = 0;
    int m_refreshLevel = -1;
};

}  // namespace plat

// CFixHtmlView: an embedded browser (a plat::WebView laid over this child window) that
// navigates with flags, a target frame, headers and post bytes and, with its filter on,
// refuses every navigation whose host is not on the white list of SetWhiteListFile. Subclasses
// see the browser's events through the virtual handlers below, on this window's thread.
//
// Using it: Create it as a child of a window, SetWhiteListFile + EnableFilter(1) when the
// pages must stay on the hall's hosts, NavigateUrl. The list file is read afresh at every
// check, as the hall may rewrite it at any time.
#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/web.h"
#include "platform/window.h"

class CFixHtmlView : public plat::Window, public plat::WebEvents {
public:
    CFixHtmlView();
    ~CFixHtmlView() override;

    // A child window at the rectangle of the parent's client area, with the view over it.
    bool Create(plat::HWND parent, const plat::RECT& rect, plat::UINT id,
                uint32_t style = plat::WS_CHILD | plat::WS_VISIBLE);

    // Navigates; post data without a length is a NUL-terminated text. Only the URL is needed.
    void NavigateUrl(const std::string& url, uint32_t flags = 0, const char* targetFrame = nullptr,
                     const char* headers = nullptr, const void* postData = nullptr,
                     size_t postLength = 0);
    void Refresh();
    // Refresh at a level (WEB_REFRESH_COMPLETELY fetches everything again).
    void Refresh2(int level);
    void EnableFilter(int on) { m_filter = on ? 1 : 0; }
    void SetWhiteListFile(const std::string& name) { m_whiteListFile = name; }
    int IsFilterOn() const { return m_filter; }
    const std::string& GetWhiteListFile() const { return m_whiteListFile; }

    // With the filter off, or for an allowed URL, the navigation goes on; else it is cancelled.
    virtual void OnBeforeNavigate2(const std::string& url, uint32_t flags,
                                   const std::string& targetFrame,
                                   const std::vector<uint8_t>& postData, const std::string& headers,
                                   bool* cancel);
    virtual void OnDocumentComplete(const std::string& /*url*/) {}
    // The browser's NavigateError event; the base lets the browser show its error page.
    virtual void OnNavigateErrorEvent(const std::string& /*url*/, const std::string& /*frame*/,
                                      int /*status*/, bool* /*cancel*/) {}
    virtual bool IsUrlAllowed(const std::string& url);
    // The white list file's hosts; the number of entries, 0 when it cannot be read.
    virtual int LoadWhiteList(std::vector<std::string>& list);

    plat::WebView* GetWebView() const { return m_view.get(); }
    // Tests and hosts may give the view another backend before Create.
    void SetWebView(std::unique_ptr<plat::WebView> view);

    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;

protected:
    // plat::WebEvents, handed on to the handlers above.
    void OnWebBeforeNavigate(const plat::WebRequest& request, bool* cancel) override;
    void OnWebNavigateError(const std::string& url, const std::string& frame, int status,
                            bool* cancel) override;
    void OnWebDocumentComplete(const std::string& url) override;

    // Lays the view over the whole client area.
    void PlaceView();

    std::string m_whiteListFile;
    int m_filter = 0;
    std::unique_ptr<plat::WebView> m_view;
};

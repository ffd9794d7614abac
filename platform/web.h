// The embedded web browser control. A WebView shows pages in a rectangle of a child window
// and tells its owner, through WebEvents, before each navigation (the owner may cancel it),
// when a navigation fails (the owner may cancel the browser's error page) and when a document
// is complete. Events arrive on the thread that created the view, the owner's GUI thread:
// the scripted and null views call them from inside Navigate and Click, a real backend posts
// them to that thread.
//
// Using it: CreateWebView() makes a view of the installed backend (the null one until a real
// backend is installed with SetWebViewMaker); Place lays it over the owner window's area;
// Navigate starts a navigation; Links lists the document's links (anchors with an address and
// image-map areas) in document order, ClickLink clicks one; SetBodyStyle changes the document
// body's scroll attribute and style.
//
// The null backend has an empty page area: every navigation passes the owner's before-navigate
// rules and then fails with WEB_ERROR_NO_BACKEND (no document is ever complete).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/window.h"

namespace plat {

// Navigation flags (the browser's navigate flags the callers pass on).
inline constexpr uint32_t navOpenInNewWindow = 0x01;
inline constexpr uint32_t navNoHistory = 0x02;
inline constexpr uint32_t navNoReadFromCache = 0x04;
inline constexpr uint32_t navNoWriteToCache = 0x08;

// Status codes of failed navigations.
inline constexpr int WEB_ERROR_NOT_FOUND = 404;
inline constexpr int WEB_ERROR_NO_BACKEND = -1;

// Refresh levels: from the cache where it allows, or everything fetched again.
inline constexpr int WEB_REFRESH_NORMAL = 0;
inline constexpr int WEB_REFRESH_COMPLETELY = 3;

// One navigation as the owner asked for it.
struct WebRequest {
    std::string url;
    uint32_t flags = 0;
    std::string targetFrame;
    std::string headers;
    std::vector<uint8_t> postData;  // empty: a GET
};

// A link of the current document: its inner text (GBK) and its address.
struct WebLink {
    std::string text;
    std::string href;
};

// The body's scroll attribute ("yes", "no", "auto") and the style's overflow and border.
struct WebBodyStyle {
    std::string scroll;
    std::string overflow;
    std::string border;
};

class WebEvents {
public:
    virtual ~WebEvents() = default;
    // Before the browser goes to `request.url` (also for redirects and clicked links); setting
    // *cancel stops the navigation.
    virtual void OnWebBeforeNavigate(const WebRequest& request, bool* cancel) = 0;
    // The navigation failed; *cancel (false on entry) true keeps the browser's error page away.
    virtual void OnWebNavigateError(const std::string& url, const std::string& frame, int status,
                                    bool* cancel) = 0;
    virtual void OnWebDocumentComplete(const std::string& url) = 0;
};

class WebView {
public:
    virtual ~WebView() = default;
    // The receiver of the view's events; null stops them.
    void SetEvents(WebEvents* events) { m_events = events; }
    WebEvents* GetEvents() const { return m_events; }

    // Lays the view over `rect` of the window's client area (or hides it with an empty one).
    virtual void Place(HWND window, const RECT& rect) = 0;
    virtual void Show(bool shown) = 0;
    virtual void Navigate(const WebRequest& request) = 0;
    // Loads the current document again at the level (no before-navigate event, as the browser
    // does).
    virtual void Refresh(int level) = 0;
    // Whether a document is loaded; without one there are no links.
    virtual bool HasDocument() const = 0;
    virtual std::string GetDocumentUrl() const = 0;
    virtual std::vector<WebLink> GetLinks() const = 0;
    // Whether the document has more links than GetLinks lists (the first ones, in order).
    virtual bool LinksCut() const { return false; }
    // Clicks the link at the index of GetLinks (nothing for another index).
    virtual void ClickLink(size_t index) = 0;
    virtual void SetBodyStyle(const WebBodyStyle& style) = 0;

protected:
    WebEvents* m_events = nullptr;
};

// A view of the installed backend (the null view unless a maker was installed).
std::unique_ptr<WebView> CreateWebView();
// Installs the maker that CreateWebView uses; an empty function brings the null backend back.
void SetWebViewMaker(std::function<std::unique_ptr<WebView>()> maker);

// The null backend: an empty page area; navigations are announced, then fail.
class NullWebView : public WebView {
public:
    void Place(HWND window, const RECT& rect) override;
    void Show(bool shown) override { m_shown = shown; }
    void Navigate(const WebRequest& request) override;
    void Refresh(int) override {}
    bool HasDocument() const override { return false; }
    std::string GetDocumentUrl() const override { return std::string(); }
    std::vector<WebLink> GetLinks() const override { return {}; }
    void ClickLink(size_t) override {}
    void SetBodyStyle(const WebBodyStyle&) override {}

    HWND GetWindow() const { return m_window; }
    const RECT& GetRect() const { return m_rect; }
    bool IsShown() const { return m_shown; }

private:
    HWND m_window = 0;
    RECT m_rect{};
    bool m_shown = true;
};

}  // namespace plat

// The web view's navigation helpers and its white-list filter.
#include "services/fix_html_view.h"

#include <cstring>

#include "services/url_white_list.h"

// Keeps a browser view over a child window and hands its events to overridable handlers. The
// constructor makes the view and registers this object with it; Create makes the window and lays
// the view on it, and the size, show and destroy messages keep the two in step. A navigation the
// view reports enters through OnWebBeforeNavigate and goes to the virtual OnBeforeNavigate2, which
// cancels it when the filter is on and IsUrlAllowed refuses the URL.
CFixHtmlView::CFixHtmlView() : m_view(plat::CreateWebView()) {
    m_view->SetEvents(this);
}

// Events are cut off first, so the view cannot call into an object being torn down. The window
// goes while m_view still exists, because the WM_DESTROY handling uses it.
CFixHtmlView::~CFixHtmlView() {
    if (m_view) m_view->SetEvents(nullptr);
    DestroyWindow();
}

// A null view is ignored and the current one stays. The old view loses its event target before the
// assignment destroys it, and if the window already exists the new view is placed at once.
void CFixHtmlView::SetWebView(std::unique_ptr<plat::WebView> view) {
    if (!view) return;
    if (m_view) m_view->SetEvents(nullptr);
    m_view = std::move(view);
    m_view->SetEvents(this);
    if (m_hWnd) PlaceView();
}

bool CFixHtmlView::Create(plat::HWND parent, const plat::RECT& rect, plat::UINT id,
                          uint32_t style) {
    if (!CreateEx(0, nullptr, "", style, rect, parent, id)) return false;
    PlaceView();
    return true;
}

void CFixHtmlView::PlaceView() {
    plat::RECT client{};
    plat::GetClientRect(m_hWnd, &client);
    m_view->Place(m_hWnd, client);
    m_view->Show(plat::IsWindowVisible(m_hWnd));
}

void CFixHtmlView::NavigateUrl(const std::string& url, uint32_t flags, const char* targetFrame,
                               const char* headers, const void* postData, size_t postLength) {
    plat::WebRequest request;
    request.url = url;
    request.flags = flags;
    if (targetFrame) request.targetFrame = targetFrame;
    if (headers) request.headers = headers;
    if (postData) {
        // A zero length means text: "a=1" is sent as 3 bytes, without its terminator. Binary data
        // needs an explicit length, or it would be cut at its first zero byte.
        if (postLength == 0) postLength = std::strlen(static_cast<const char*>(postData));
        const auto* bytes = static_cast<const uint8_t*>(postData);
        request.postData.assign(bytes, bytes + postLength);
    }
    m_view->Navigate(request);
}

void CFixHtmlView::Refresh() {
    m_view->Refresh(plat::WEB_REFRESH_NORMAL);
}

void CFixHtmlView::Refresh2(int level) {
    m_view->Refresh(level);
}

void CFixHtmlView::OnBeforeNavigate2(const std::string& url, uint32_t, const std::string&,
                                     const std::vector<uint8_t>&, const std::string&,
                                     bool* cancel) {
    // The flag is only ever raised here, so a cancel already set by the caller survives an allowed
    // URL.
    if (!m_filter || IsUrlAllowed(url)) return;
    *cancel = true;
}

bool CFixHtmlView::IsUrlAllowed(const std::string& url) {
    // The list is fetched through the virtual LoadWhiteList, so a subclass can supply its own
    // hosts without replacing the check.
    return IsUrlOnWhiteList(url,
                            [this](std::vector<std::string>& list) { return LoadWhiteList(list); });
}

int CFixHtmlView::LoadWhiteList(std::vector<std::string>& list) {
    return LoadWhiteListFile(m_whiteListFile, list);
}

void CFixHtmlView::OnWebBeforeNavigate(const plat::WebRequest& request, bool* cancel) {
    OnBeforeNavigate2(request.url, request.flags, request.targetFrame, request.postData,
                      request.headers, cancel);
}

void CFixHtmlView::OnWebNavigateError(const std::string& url, const std::string& frame, int status,
                                      bool* cancel) {
    OnNavigateErrorEvent(url, frame, status, cancel);
}

void CFixHtmlView::OnWebDocumentComplete(const std::string& url) {
    OnDocumentComplete(url);
}

plat::LRESULT CFixHtmlView::WindowProc(plat::UINT message, plat::WPARAM wParam,
                                       plat::LPARAM lParam) {
    switch (message) {
        case plat::WM_SIZE:
        case plat::WM_SHOWWINDOW: {
            const plat::LRESULT result = Window::WindowProc(message, wParam, lParam);
            // The new visibility comes in wParam, so it is used directly; PlaceView would ask the
            // window for its state instead.
            if (message == plat::WM_SHOWWINDOW)
                m_view->Show(wParam != 0);
            else
                PlaceView();
            return result;
        }
        case plat::WM_DESTROY:
            // The page lies over this window in its own: it goes off the screen with it and
            // keeps no hold on a window that is gone. A new Create places it again.
            m_view->Show(false);
            m_view->Place(0, plat::RECT{});
            return Window::WindowProc(message, wParam, lParam);
        default:
            return Window::WindowProc(message, wParam, lParam);
    }
}

// The web view's backend choice, the null backend and the scripted fake.
#include "platform/web.h"

#include <mutex>

#include "platform/web_fake.h"

namespace plat {

namespace {

std::mutex g_makerLock;
std::function<std::unique_ptr<WebView>()> g_maker;

// Redirect chains longer than this are a loop: the browser gives up with an error.
constexpr int kMaxRedirects = 16;

}  // namespace

std::unique_ptr<WebView> CreateWebView() {
    std::function<std::unique_ptr<WebView>()> maker;
    {
        // The maker is copied under the lock but called outside it, so a maker that itself calls
        // SetWebViewMaker does not deadlock.
        std::lock_guard<std::mutex> hold(g_makerLock);
        maker = g_maker;
    }
    // A maker that returns null falls through to the null view, so callers always get a view.
    if (maker)
        if (std::unique_ptr<WebView> view = maker()) return view;
    return std::make_unique<NullWebView>();
}

void SetWebViewMaker(std::function<std::unique_ptr<WebView>()> maker) {
    std::lock_guard<std::mutex> hold(g_makerLock);
    g_maker = std::move(maker);
}

// ---- The null backend ----

void NullWebView::Place(HWND window, const RECT& rect) {
    m_window = window;
    m_rect = rect;
}

void NullWebView::Navigate(const WebRequest& request) {
    if (!m_events) return;
    bool cancel = false;
    m_events->OnWebBeforeNavigate(request, &cancel);
    if (cancel) return;
    cancel = false;
    m_events->OnWebNavigateError(request.url, request.targetFrame, WEB_ERROR_NO_BACKEND, &cancel);
}

// ---- The scripted fake ----

void FakeWebView::AddPage(const std::string& url, std::vector<WebLink> links) {
    m_pages[url] = std::move(links);
}

void FakeWebView::AddRedirect(const std::string& from, const std::string& to) {
    m_redirects[from] = to;
}

void FakeWebView::AddFailure(const std::string& url, int status) {
    m_failures[url] = status;
}

void FakeWebView::Place(HWND window, const RECT& rect) {
    m_window = window;
    m_rect = rect;
}

void FakeWebView::Navigate(const WebRequest& request) {
    // Holds only what Navigate was given; redirects and clicks show up in m_announced alone.
    m_requests.push_back(request);
    Go(request, 0);
}

// Announces the address, even if the owner then cancels, and looks it up as a redirect first, then
// a failure, then a page. A cancelled navigation leaves the current document as it was.
void FakeWebView::Go(const WebRequest& request, int depth) {
    m_announced.push_back(request.url);
    bool cancel = false;
    if (m_events) m_events->OnWebBeforeNavigate(request, &cancel);
    if (cancel) return;

    int status = 0;
    if (auto redirect = m_redirects.find(request.url); redirect != m_redirects.end()) {
        // Depth counts the redirects already followed, so an address redirecting to itself is
        // followed at depths 0 to 15, announced 17 times in all, and then fails as not found.
        if (depth < kMaxRedirects) {
            WebRequest next;
            next.url = redirect->second;
            // Only the frame carries over; flags, headers and post data are dropped, so the next
            // hop is a plain GET.
            next.targetFrame = request.targetFrame;
            Go(next, depth + 1);
            return;
        }
        status = WEB_ERROR_NOT_FOUND;
    } else if (auto failure = m_failures.find(request.url); failure != m_failures.end()) {
        status = failure->second;
    } else if (!m_pages.count(request.url)) {
        status = WEB_ERROR_NOT_FOUND;
    }

    if (status == 0) {
        Complete(request.url, true);
        return;
    }
    cancel = false;
    if (m_events) m_events->OnWebNavigateError(request.url, request.targetFrame, status, &cancel);
    // Not cancelled: the browser shows its own error page for the address.
    if (!cancel) Complete(request.url, false);
}

// The state is stored before the event, so a handler that asks for links sees the new document. An
// error page keeps its address but has no document, hence no links.
void FakeWebView::Complete(const std::string& url, bool hasDocument) {
    m_documentUrl = url;
    m_hasDocument = hasDocument;
    if (m_events) m_events->OnWebDocumentComplete(url);
}

void FakeWebView::Refresh(int level) {
    ++m_refreshes;
    m_refreshLevel = level;
    // Repeats the last completion, an error page's included, without consulting the scripted
    // redirects or failures again.
    if (!m_documentUrl.empty()) Complete(m_documentUrl, m_hasDocument);
}

std::vector<WebLink> FakeWebView::GetLinks() const {
    if (!m_hasDocument) return {};
    auto page = m_pages.find(m_documentUrl);
    return page == m_pages.end() ? std::vector<WebLink>() : page->second;
}

void FakeWebView::ClickLink(size_t index) {
    const std::vector<WebLink> links = GetLinks();
    if (index >= links.size()) return;
    // Recorded before the navigation, so a click the owner cancels still counts.
    m_clicks.push_back(links[index]);
    WebRequest request;
    request.url = links[index].href;
    Go(request, 0);
}

}  // namespace plat

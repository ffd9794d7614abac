// qsjp-web: shows the client's web pages, one undecorated window per view laid over the view's
// screen rectangle and transient for the client's X11 window. Started by the client with the
// decimal handle of its bus window; joins the bus, makes a window of kWebHostWindowClass titled
// with that handle and takes records only from its parent. Navigations and new-window requests
// wait for the client's before-navigate answer (none within 2 s cancels; a new window loads in
// the same view), downloads are refused, texts are GBK towards the client and UTF-8 towards
// WebKit. A view whose page process ends, or whose window goes other than by the client's
// destroy, is reported gone. The page processes run sandboxed and keep no site data on disk
// (see MakeContext). Ends when the client's window is gone.
#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "platform/bus.h"
#include "platform/fs.h"
#include "platform/ini.h"
#include "platform/text.h"
#include "platform/web_host.h"
#include "platform/window.h"
#include "webhost/x11_parent.h"

namespace {

using namespace plat;

HWND g_client = 0;
HWND g_self = 0;
WebKitWebContext* g_context = nullptr;  // of every view

struct View {
    uint32_t id = 0;
    GtkWidget* window = nullptr;
    WebKitWebView* web = nullptr;
    uint32_t parentId = 0;  // the client's X11 window the page window is transient for
};
std::map<uint32_t, View*> g_views;

void SendBack(WebHostRecord& r) {
    SendWebHostRecord(g_client, g_self, r, 5000);
}

bool Allowed(View* v, const std::string& utf8Url) {
    WebHostRecord ask;
    ask.kind = WebHostKind::BeforeNavigate;
    ask.view = v->id;
    ask.request.url = Utf8ToGbk(utf8Url);
    return AskWebHostBeforeNavigate(g_client, g_self, ask);
}

// Links as "text\x1fhref\x1e..." in document order.
constexpr const char* kLinksScript =
    "Array.from(document.links).map(function(a){return (a.innerText||'')+'\\x1f'+a.href;})"
    ".join('\\x1e')";

void OnLinks(GObject* source, GAsyncResult* result, gpointer data) {
    const uint32_t id = GPOINTER_TO_UINT(data);
    WebHostRecord r;
    r.kind = WebHostKind::DocumentComplete;
    r.view = id;
    // An address longer than a record takes is sent cut, rather than no news of the document.
    r.request.url =
        Utf8ToGbk(webkit_web_view_get_uri(WEBKIT_WEB_VIEW(source)) ?: "").substr(0, kWebHostMaxUrl);
    if (JSCValue* value =
            webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, nullptr)) {
        if (jsc_value_is_string(value)) {
            char* text = jsc_value_to_string(value);
            std::string all = text;
            g_free(text);
            size_t at = 0;
            // One more than a record takes, so that the cut shows.
            while (!all.empty() && at <= all.size() && r.links.size() <= kWebHostMaxLinks) {
                size_t end = all.find('\x1e', at);
                if (end == std::string::npos) end = all.size();
                const std::string one = all.substr(at, end - at);
                const size_t sep = one.find('\x1f');
                if (sep != std::string::npos)
                    r.links.push_back({Utf8ToGbk(one.substr(0, sep)).substr(0, kWebHostMaxText),
                                       Utf8ToGbk(one.substr(sep + 1)).substr(0, kWebHostMaxUrl)});
                at = end + 1;
            }
        }
        g_object_unref(value);
    }
    if (!g_views.count(id)) return;
    FitDocumentLinks(r);
    SendBack(r);
}

void RunScript(View* v, const std::string& script, GAsyncReadyCallback done = nullptr) {
    webkit_web_view_evaluate_javascript(v->web, script.c_str(), -1, nullptr, nullptr, nullptr, done,
                                        GUINT_TO_POINTER(v->id));
}

void SendGone(uint32_t id) {
    WebHostRecord r;
    r.kind = WebHostKind::Gone;
    r.view = id;
    SendBack(r);
}

// The window goes with its page; a signal of the page that comes later finds no view.
void FreeView(View* v) {
    g_signal_handlers_disconnect_by_data(v->web, v);
    g_signal_handlers_disconnect_by_data(v->window, v);
    gtk_widget_destroy(v->window);
    delete v;
}

// The page process crashed, ran out of memory or was ended: the document is gone; the next
// navigation starts a new process.
void OnWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
    SendGone(static_cast<View*>(data)->id);
}

// The client's destroy takes the view off the list first; any other end of the window is news.
void OnWindowDestroyed(GtkWidget*, gpointer data) {
    auto* v = static_cast<View*>(data);
    auto found = g_views.find(v->id);
    if (found == g_views.end() || found->second != v) return;
    g_views.erase(found);
    SendGone(v->id);
    g_signal_handlers_disconnect_by_data(v->web, v);
    delete v;
}

void OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    auto* v = static_cast<View*>(data);
    if (event == WEBKIT_LOAD_FINISHED) RunScript(v, kLinksScript, OnLinks);
}

gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError*, gpointer data) {
    auto* v = static_cast<View*>(data);
    WebHostRecord r;
    r.kind = WebHostKind::NavigateError;
    r.view = v->id;
    r.request.url = Utf8ToGbk(uri ? uri : "");
    r.status = WEB_ERROR_NO_BACKEND;  // WebKit gives no HTTP status with a failed load
    SendBack(r);
    return FALSE;
}

gboolean OnDecidePolicy(WebKitWebView* web, WebKitPolicyDecision* decision,
                        WebKitPolicyDecisionType type, gpointer data) {
    auto* v = static_cast<View*>(data);
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
        auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
        if (!webkit_response_policy_decision_is_mime_type_supported(response))
            webkit_policy_decision_ignore(decision);  // no downloads
        else
            webkit_policy_decision_use(decision);
        return TRUE;
    }
    auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nav);
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const std::string url = webkit_uri_request_get_uri(request) ?: "";
    const bool go = Allowed(v, url);
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        webkit_policy_decision_ignore(decision);
        if (go) webkit_web_view_load_uri(web, url.c_str());  // checked already: loads as it is
        return TRUE;
    }
    if (go)
        webkit_policy_decision_use(decision);
    else
        webkit_policy_decision_ignore(decision);
    return TRUE;
}

// X keeps places and sizes in 16 bits: a page window stays well inside them.
constexpr int64_t kMaxPlace = 16384;

std::string JsString(const std::string& gbk) {
    std::string out = "'";
    for (unsigned char c : GbkToUtf8(gbk)) {
        if (c == '\'' || c == '\\') out += '\\';
        if (c < 0x20) {
            char hex[8];
            snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
            continue;
        }
        out += char(c);
    }
    return out + "'";
}

void Handle(const WebHostRecord& r) {
    if (r.kind == WebHostKind::Create) {
        if (g_views.count(r.view)) return;
        auto* v = new View;
        v->id = r.view;
        v->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_window_set_decorated(GTK_WINDOW(v->window), FALSE);
        gtk_window_set_skip_taskbar_hint(GTK_WINDOW(v->window), TRUE);
        v->web = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(g_context));
        gtk_container_add(GTK_CONTAINER(v->window), GTK_WIDGET(v->web));
        g_signal_connect(v->web, "decide-policy", G_CALLBACK(OnDecidePolicy), v);
        g_signal_connect(v->web, "load-changed", G_CALLBACK(OnLoadChanged), v);
        g_signal_connect(v->web, "load-failed", G_CALLBACK(OnLoadFailed), v);
        g_signal_connect(v->web, "web-process-terminated", G_CALLBACK(OnWebProcessTerminated), v);
        // Only the client closes a page window.
        g_signal_connect(v->window, "delete-event", G_CALLBACK(gtk_true), nullptr);
        g_signal_connect(v->window, "destroy", G_CALLBACK(OnWindowDestroyed), v);
        g_views[r.view] = v;
        return;
    }
    auto found = g_views.find(r.view);
    if (found == g_views.end()) return;
    View* v = found->second;
    switch (r.kind) {
        case WebHostKind::Navigate: {
            // Headers and cache flags ride on the request; WebKit has no way to send post bytes
            // with a load, so a navigation with them is a GET of its address.
            WebKitURIRequest* request = webkit_uri_request_new(GbkToUtf8(r.request.url).c_str());
            if (SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(request))
                for (const auto& [name, value] : WebRequestHeaderFields(r.request))
                    soup_message_headers_append(headers, name.c_str(), value.c_str());
            webkit_web_view_load_request(v->web, request);
            g_object_unref(request);
            break;
        }
        case WebHostKind::Refresh:
            if (r.level == WEB_REFRESH_COMPLETELY)
                webkit_web_view_reload_bypass_cache(v->web);
            else
                webkit_web_view_reload(v->web);
            break;
        case WebHostKind::Place: {
            if (r.parentWindow != v->parentId) {
                SetX11TransientFor(v->window, r.parentWindow);
                v->parentId = r.parentWindow;
                // The client's window has just reached the screen and may lie over the page:
                // without a window manager to keep transients above, the page goes on top here.
                if (gtk_widget_get_visible(v->window))
                    gdk_window_raise(gtk_widget_get_window(v->window));
            }
            // An empty rectangle hides the page, and so does one that X cannot take.
            const int64_t w = int64_t(r.rect.right) - r.rect.left,
                          h = int64_t(r.rect.bottom) - r.rect.top;
            if (w <= 0 || h <= 0 || w > kMaxPlace || h > kMaxPlace ||
                std::abs(int64_t(r.rect.left)) > kMaxPlace ||
                std::abs(int64_t(r.rect.top)) > kMaxPlace) {
                gtk_widget_hide(v->window);
                break;
            }
            gtk_window_move(GTK_WINDOW(v->window), r.rect.left, r.rect.top);
            gtk_window_resize(GTK_WINDOW(v->window), int(w), int(h));
            break;
        }
        case WebHostKind::Show:
            gtk_widget_show_all(v->window);
            StackAboveX11(v->window, v->parentId);
            break;
        case WebHostKind::Hide:
            gtk_widget_hide(v->window);
            break;
        case WebHostKind::ClickLinks:
            RunScript(v, "Array.from(document.links).forEach(function(a){if((a.innerText||'')==" +
                             JsString(r.text) + ")a.click();})");
            break;
        case WebHostKind::BodyStyle:
            RunScript(v, "if(document.body){document.body.scroll=" + JsString(r.style.scroll) +
                             ";document.body.style.overflow=" + JsString(r.style.overflow) +
                             ";document.body.style.border=" + JsString(r.style.border) + ";}");
            break;
        case WebHostKind::Destroy:
            g_views.erase(found);
            FreeView(v);
            break;
        default:
            break;
    }
}

class HostWindow : public Window {
public:
    LRESULT WindowProc(UINT m, WPARAM wp, LPARAM lp) override {
        if (m != WM_COPYDATA) return Window::WindowProc(m, wp, lp);
        if (GetMessageSenderProcessId() != getppid()) return 0;  // only the client that started us
        auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lp);
        if (!cds) return 0;
        auto r =
            ReadWebHostRecord(cds->dwData, static_cast<const uint8_t*>(cds->lpData), cds->cbData);
        if (!r) return 0;
        // Handled from the GTK loop, not inside the client's send: the client may be asked
        // before-navigate meanwhile.
        auto* copy = new WebHostRecord(std::move(*r));
        g_idle_add(
            [](gpointer p) -> gboolean {
                auto* rec = static_cast<WebHostRecord*>(p);
                Handle(*rec);
                delete rec;
                return G_SOURCE_REMOVE;
            },
            copy);
        return 1;
    }
};

gboolean PumpBus(gpointer) {
    MSG msg;
    while (PeekMessage(&msg)) DispatchMessage(&msg);
    if (!IsWindow(g_client)) {
        gtk_main_quit();
        return G_SOURCE_REMOVE;
    }
    return G_SOURCE_CONTINUE;
}

// Why the page processes cannot run in their sandbox here (empty: they can): it needs bwrap,
// which must be able to make its namespaces on this machine, and xdg-dbus-proxy.
std::string NoSandbox() {
    gchar* proxy = g_find_program_in_path("xdg-dbus-proxy");
    if (!proxy) return "no xdg-dbus-proxy";
    g_free(proxy);
    gchar* bwrap = g_find_program_in_path("bwrap");
    if (!bwrap) return "no bwrap";
    const gchar* argv[] = {bwrap,   "--ro-bind",     "/",    "/",    "--dev", "/dev", "--proc",
                           "/proc", "--unshare-all", "true", nullptr};
    gint status = -1;
    gchar* err = nullptr;
    const gboolean ran =
        g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_STDOUT_TO_DEV_NULL,
                     nullptr, nullptr, nullptr, &err, &status, nullptr);
    g_free(bwrap);
    std::string why;
    if (!ran || !g_spawn_check_wait_status(status, nullptr)) {
        why = "bwrap cannot start here";
        if (err && *err) {
            std::string first = err;
            first = first.substr(0, first.find('\n'));
            why += ": " + first;
        }
    }
    g_free(err);
    return why;
}

// The page processes' context: sandboxed where the machine allows, and keeping no cache, cookies
// or site storage on disk unless qsjp.ini [Web] KeepSiteData asks (then under the user's data and
// cache folders, in qsjp-web).
WebKitWebContext* MakeContext() {
    const bool keep =
        GetPrivateProfileInt("Web", "KeepSiteData", 0, (ProgramDir() + "qsjp.ini").c_str()) != 0;
    WebKitWebsiteDataManager* data = nullptr;
    if (keep) {
        gchar* base = g_build_filename(g_get_user_data_dir(), "qsjp-web", nullptr);
        gchar* cache = g_build_filename(g_get_user_cache_dir(), "qsjp-web", nullptr);
        data = webkit_website_data_manager_new("base-data-directory", base, "base-cache-directory",
                                               cache, nullptr);
        g_free(base);
        g_free(cache);
    } else {
        data = webkit_website_data_manager_new_ephemeral();
    }
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
    g_object_unref(data);
    const std::string why = NoSandbox();
    if (why.empty())
        webkit_web_context_set_sandbox_enabled(context, TRUE);
    else
        std::fprintf(stderr, "qsjp-web: pages run without their sandbox (%s)\n", why.c_str());
    return context;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    g_client = HWND(std::strtoul(argv[1], nullptr, 10));
    if (!gtk_init_check(nullptr, nullptr)) return 3;
    g_context = MakeContext();
    if (!BusStart()) return 4;
    WNDCLASS wc;
    wc.lpszClassName = kWebHostWindowClass;
    RegisterClass(wc);
    HostWindow self;
    if (!self.CreateEx(0, kWebHostWindowClass, argv[1], WS_POPUP, RECT{0, 0, 1, 1}, 0, 0)) return 5;
    g_self = self.m_hWnd;
    g_timeout_add(10, PumpBus, nullptr);
    gtk_main();
    // No one to tell: the client's window is gone.
    auto views = std::move(g_views);
    g_views.clear();
    for (auto& [id, v] : views) FreeView(v);
    g_object_unref(g_context);
    BusStop();
    return 0;
}

// The web host backend on the client's side: the host process, the client's bus window that
// receives the host's records, and the views that turn calls into records.
#include "platform/web_host.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/bus.h"
#include "platform/clock.h"
#include "platform/display.h"

extern char** environ;

namespace plat {

namespace {

constexpr UINT_PTR kPollTimer = 1;
constexpr UINT kPollMs = 100;
constexpr UINT kSendMs = 2000;       // a record's deadline, from when it was queued
constexpr size_t kMaxWaiting = 256;  // records held while the host comes up
// Posted by the sender to the client's window: a record missed its deadline (wParam the run).
constexpr UINT kMissedMessage = WM_APP + 1;
constexpr UINT kEndMs = 500;  // for a host told to end, before it is killed

class WebHostView;

// The records to the host go out in order on a thread of their own, each by its deadline, so
// that a host alive but not taking them (stopped, hung) holds up no caller. The first record
// that misses its deadline is reported to the client's window and the rest of its run dropped;
// a new run (a new host, or none) drops what an old one left.
class Sender {
public:
    void Queue(uint32_t run, HWND host, HWND from, WebHostKind kind, std::vector<uint8_t> bytes) {
        std::lock_guard<std::mutex> hold(m_lock);
        if (!m_thread.joinable()) m_thread = std::thread([this] { Run(); });
        m_items.push_back({run, host, from, kind, std::move(bytes),
                           std::chrono::steady_clock::now() + std::chrono::milliseconds(kSendMs)});
        m_wake.notify_one();
    }
    void NewRun(uint32_t run) {
        std::lock_guard<std::mutex> hold(m_lock);
        m_run = run;
        m_items.clear();
    }

private:
    struct Item {
        uint32_t run;
        HWND host, from;
        WebHostKind kind;
        std::vector<uint8_t> bytes;
        std::chrono::steady_clock::time_point deadline;
    };
    void Run() {
        std::unique_lock<std::mutex> hold(m_lock);
        for (;;) {
            m_wake.wait(hold, [this] { return !m_items.empty(); });
            Item item = std::move(m_items.front());
            m_items.pop_front();
            if (item.run != m_run) continue;
            hold.unlock();
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                item.deadline - std::chrono::steady_clock::now());
            COPYDATASTRUCT cds{uintptr_t(item.kind), uint32_t(item.bytes.size()),
                               item.bytes.data()};
            DWORD_PTR answer = 0;
            const bool sent = left.count() > 0 &&
                              SendMessageTimeout(item.host, WM_COPYDATA, item.from, LPARAM(&cds),
                                                 SMTO_NORMAL, UINT(left.count()), &answer);
            hold.lock();
            if (sent || item.run != m_run) continue;
            m_items.clear();
            m_run = 0;  // until the client's window has heard
            PostMessage(item.from, kMissedMessage, item.run, 0);
        }
    }

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<Item> m_items;
    uint32_t m_run = 0;
    std::thread m_thread;  // runs until exit, as the backend lives
};

class ClientWindow : public Window {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

struct Backend {
    WebHostOptions options;
    enum class State { NotStarted, Starting, Running, Unavailable } state = State::NotStarted;
    std::unique_ptr<ClientWindow> window;
    pid_t child = 0;
    HWND host = 0;
    DWORD startedAt = 0;
    uint32_t nextView = 1;
    uint32_t run = 0;  // of the host now talked to; 0 for none
    uint32_t runs = 0;
    std::map<uint32_t, WebHostView*> views;
    std::deque<std::pair<WebHostKind, std::vector<uint8_t>>> waiting;  // until the host is up
    Sender sender;

    void Fail(const std::string& why);
    bool Start();
    void Poll();
    void Send(const WebHostRecord& record);
    LRESULT Deliver(const uint8_t* data, size_t size, uintptr_t kind);
    void EndChild();
};

Backend& B() {
    static Backend* backend = new Backend;  // used until exit by views that outlive main
    return *backend;
}

class WebHostView : public NullWebView {
public:
    WebHostView() : m_id(B().nextView++) {
        B().views[m_id] = this;
        WebHostRecord r;
        r.kind = WebHostKind::Create;
        Send(r);
    }
    ~WebHostView() override {
        WebHostRecord r;
        r.kind = WebHostKind::Destroy;
        Send(r);
        B().views.erase(m_id);
    }

    void Place(HWND window, const RECT& rect) override {
        NullWebView::Place(window, rect);
        SendPlace(false);
    }
    // The view's window or its top-level window moved, or the latter reached the screen: the
    // host's window follows. A window of the display raised or shown may now lie over the page:
    // a page on show is shown again, which puts it back over its window.
    void FollowWindow() {
        if (!GetWindow() || !IsWindow(GetWindow())) return;
        SendPlace(true);
        const uint32_t stacking = GetStackingSerial();
        if (stacking == m_stacking) return;
        m_stacking = stacking;
        if (IsShown()) Show(true);
    }
    void Show(bool shown) override {
        NullWebView::Show(shown);
        WebHostRecord r;
        r.kind = shown ? WebHostKind::Show : WebHostKind::Hide;
        Send(r);
    }
    void Navigate(const WebRequest& request) override {
        if (!Live()) return NullWebView::Navigate(request);
        WebHostRecord r;
        r.kind = WebHostKind::Navigate;
        r.request = request;
        if (!WriteWebHostRecord(r)) {
            // Too long to carry: as the browser does with an address it cannot take.
            bool cancel = false;
            if (m_events)
                m_events->OnWebNavigateError(request.url, request.targetFrame, WEB_ERROR_NOT_FOUND,
                                             &cancel);
            return;
        }
        Send(r);
    }
    void Refresh(int level) override {
        WebHostRecord r;
        r.kind = WebHostKind::Refresh;
        r.level = level;
        Send(r);
    }
    bool HasDocument() const override { return Live() && m_hasDocument; }
    std::string GetDocumentUrl() const override { return HasDocument() ? m_url : std::string(); }
    std::vector<WebLink> GetLinks() const override {
        return HasDocument() ? m_links : std::vector<WebLink>();
    }
    bool LinksCut() const override { return HasDocument() && m_linksCut; }
    void ClickLink(size_t index) override {
        if (!HasDocument() || index >= m_links.size()) return;
        WebHostRecord r;
        r.kind = WebHostKind::ClickLinks;
        r.text = m_links[index].text;
        r.level = int32_t(index);
        Send(r);
    }
    void SetBodyStyle(const WebBodyStyle& style) override {
        WebHostRecord r;
        r.kind = WebHostKind::BodyStyle;
        r.style = style;
        Send(r);
    }

    // A record from the host; the answer of the send.
    LRESULT Receive(const WebHostRecord& r) {
        switch (r.kind) {
            case WebHostKind::BeforeNavigate: {
                bool cancel = false;
                if (m_events) m_events->OnWebBeforeNavigate(r.request, &cancel);
                return cancel ? kWebHostCancel : kWebHostGo;
            }
            case WebHostKind::DocumentComplete:
                m_hasDocument = true;
                m_url = r.request.url;
                m_links = r.links;
                m_linksCut = r.linksCut;
                if (m_events) m_events->OnWebDocumentComplete(r.request.url);
                return 1;
            case WebHostKind::NavigateError: {
                bool cancel = false;
                if (m_events)
                    m_events->OnWebNavigateError(r.request.url, r.request.targetFrame, r.status,
                                                 &cancel);
                return cancel ? kWebHostCancel : kWebHostGo;
            }
            case WebHostKind::Gone:
                m_hasDocument = false;
                m_links.clear();
                return 1;
            default:
                return 0;
        }
    }

private:
    static bool Live() { return B().state != Backend::State::Unavailable; }
    // The screen rectangle of the view's area and the X11 window it lies over.
    void SendPlace(bool onlyChanged) {
        WebHostRecord r;
        r.kind = WebHostKind::Place;
        const RECT& rect = GetRect();
        POINT origin{rect.left, rect.top};
        ClientToScreen(GetWindow(), &origin);
        r.rect = {origin.x, origin.y, origin.x + (rect.right - rect.left),
                  origin.y + (rect.bottom - rect.top)};
        r.parentWindow = GetX11WindowId(GetWindow());
        if (onlyChanged && r.parentWindow == m_placedParent && r.rect.left == m_placed.left &&
            r.rect.top == m_placed.top && r.rect.right == m_placed.right &&
            r.rect.bottom == m_placed.bottom)
            return;
        m_placed = r.rect;
        m_placedParent = r.parentWindow;
        Send(r);
    }
    void Send(WebHostRecord& r) {
        r.view = m_id;
        B().Send(r);
    }

    uint32_t m_id;
    RECT m_placed{};  // as last sent
    uint32_t m_placedParent = 0;
    uint32_t m_stacking = 0;  // the display's stacking serial as last followed
    bool m_hasDocument = false;
    std::string m_url;
    std::vector<WebLink> m_links;
    bool m_linksCut = false;
};

LRESULT ClientWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COPYDATA) {
        Backend& b = B();
        // Only the host this client started speaks here.
        if (b.child == 0 || GetMessageSenderProcessId() != b.child) return 0;
        auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        if (!cds) return 0;
        return b.Deliver(static_cast<const uint8_t*>(cds->lpData), cds->cbData, cds->dwData);
    }
    if (message == kMissedMessage) {
        Backend& b = B();
        if (wParam == b.run && b.run != 0)
            b.Fail(b.host && !IsWindow(b.host) ? "the host's window is gone"
                                               : "the host does not take records in time");
        return 0;
    }
    if (message == WM_TIMER && wParam == kPollTimer) {
        Backend& b = B();
        b.Poll();
        // By id: a send may run the host's records, whose handlers may end views.
        std::vector<uint32_t> ids;
        for (const auto& entry : b.views) ids.push_back(entry.first);
        for (uint32_t id : ids) {
            if (b.state != Backend::State::Running) break;
            if (auto view = b.views.find(id); view != b.views.end()) view->second->FollowWindow();
        }
        return 0;
    }
    return Window::WindowProc(message, wParam, lParam);
}

void Backend::Fail(const std::string& why) {
    if (state == State::Unavailable) return;
    state = State::Unavailable;
    waiting.clear();
    EndChild();
    const std::string line = "web host unavailable (" + why + "): web pages stay empty";
    if (options.log)
        options.log(line);
    else
        std::fprintf(stderr, "%s\n", line.c_str());
}

// Also a stopped or hung host ends: it is woken to take the signal and killed when it has not
// ended soon after.
void Backend::EndChild() {
    if (window && window->m_hWnd) KillTimer(window->m_hWnd, kPollTimer);
    run = 0;
    sender.NewRun(0);
    if (child > 0) {
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == 0) {
            kill(child, SIGTERM);
            kill(child, SIGCONT);
            const DWORD start = GetTickCount();
            while (waitpid(child, &status, WNOHANG) == 0) {
                if (GetTickCount() - start > kEndMs) {
                    kill(child, SIGKILL);
                    waitpid(child, &status, 0);
                    break;
                }
                Sleep(5);
            }
        }
    }
    child = 0;
    host = 0;
}

bool Backend::Start() {
    state = State::Starting;
    const char* choice = std::getenv("QSJP_DISPLAY");
    if (choice && std::strcmp(choice, "headless") == 0) return Fail("headless display"), false;
    const char* x = std::getenv("DISPLAY");
    if (!x || !*x) return Fail("no X display"), false;
    if (options.program.empty() || access(options.program.c_str(), X_OK) != 0)
        return Fail("no program " + options.program), false;
    if (!BusStart()) return Fail("no bus"), false;
    if (!window) {
        window = std::make_unique<ClientWindow>();
        WNDCLASS wc;
        wc.lpszClassName = kWebClientWindowClass;
        RegisterClass(wc);
        if (!window->CreateEx(0, kWebClientWindowClass, "", WS_POPUP, RECT{0, 0, 0, 0}, 0, 0)) {
            window.reset();
            return Fail("no window"), false;
        }
    }
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e)
        if (std::strncmp(*e, "GDK_BACKEND=", 12) != 0) env.emplace_back(*e);
    env.emplace_back("GDK_BACKEND=x11");
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = options.program;
    std::string handle = std::to_string(window->m_hWnd);
    char* argv[] = {program.data(), handle.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0)
        return Fail("cannot start " + options.program), false;
    child = pid;
    startedAt = GetTickCount();
    SetTimer(window->m_hWnd, kPollTimer, kPollMs);
    return true;
}

void Backend::Poll() {
    if (state == State::Unavailable || child <= 0) return;
    int status = 0;
    if (waitpid(child, &status, WNOHANG) == child) {
        child = 0;
        return Fail("the host exited");
    }
    if (host && !IsWindow(host)) return Fail("the host's window is gone");
    if (!host) {
        const HWND found = FindWindow(kWebHostWindowClass, std::to_string(window->m_hWnd).c_str());
        pid_t owner = 0;
        if (found) GetWindowThreadProcessId(found, &owner);
        if (found && owner == child) {
            host = found;
            state = State::Running;
            run = ++runs;
            sender.NewRun(run);
        } else if (GetTickCount() - startedAt > options.startTimeoutMs) {
            return Fail("the host did not come up");
        } else {
            return;
        }
    }
    for (auto& [kind, bytes] : waiting)
        sender.Queue(run, host, window->m_hWnd, kind, std::move(bytes));
    waiting.clear();
}

void Backend::Send(const WebHostRecord& record) {
    if (state == State::Unavailable) return;
    // A view's end alone is no reason to start a host (a view made before a new install).
    if (state == State::NotStarted && record.kind == WebHostKind::Destroy) return;
    if (state == State::NotStarted && !Start()) return;
    auto bytes = WriteWebHostRecord(record);
    if (!bytes) return;
    if (state == State::Running)
        return sender.Queue(run, host, window->m_hWnd, record.kind, std::move(*bytes));
    if (waiting.size() >= kMaxWaiting) return Fail("the host does not take records");
    waiting.emplace_back(record.kind, std::move(*bytes));
}

LRESULT Backend::Deliver(const uint8_t* data, size_t size, uintptr_t kind) {
    auto record = ReadWebHostRecord(kind, data, size);
    if (!record) return 0;
    if (record->kind == WebHostKind::Gone && record->view == 0) {
        Fail("the host ended");
        return 1;
    }
    auto view = views.find(record->view);
    return view == views.end() ? 0 : view->second->Receive(*record);
}

}  // namespace

void InstallWebHostBackend(WebHostOptions options) {
    Backend& b = B();
    b.EndChild();
    b.waiting.clear();
    b.window.reset();
    b.state = Backend::State::NotStarted;
    b.options = std::move(options);
    SetWebViewMaker([] { return std::unique_ptr<WebView>(std::make_unique<WebHostView>()); });
}

HWND WebHostClientWindow() {
    return B().window ? B().window->m_hWnd : 0;
}

pid_t WebHostProcess() {
    return B().child;
}

bool WebHostUnavailable() {
    return B().state == Backend::State::Unavailable;
}

bool SendWebHostRecord(HWND to, HWND from, const WebHostRecord& record, UINT timeoutMs,
                       LRESULT* answer) {
    auto bytes = WriteWebHostRecord(record);
    if (!bytes) return false;
    COPYDATASTRUCT cds{uintptr_t(record.kind), uint32_t(bytes->size()), bytes->data()};
    DWORD_PTR result = 0;
    if (!SendMessageTimeout(to, WM_COPYDATA, from, LPARAM(&cds), SMTO_NORMAL, timeoutMs, &result))
        return false;
    if (answer) *answer = LRESULT(result);
    return true;
}

bool AskWebHostBeforeNavigate(HWND client, HWND from, const WebHostRecord& record) {
    LRESULT answer = 0;
    return SendWebHostRecord(client, from, record, kWebHostAnswerMs, &answer) &&
           answer == kWebHostGo;
}

}  // namespace plat

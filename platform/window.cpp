// The window table, the per-thread queues and the message loop. One lock guards the table and
// every queue; it is never held while a window procedure, timer procedure or host runs. Each
// queue has an eventfd that is signalled whenever something arrives for its thread, so a
// thread can wait for messages and for descriptors at once.
#include "platform/window.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/remote_windows.h"
#include "platform/sync.h"
#include "platform/text.h"

namespace plat {
namespace {

// While a fake clock is installed, a waiting loop looks at the tick this often (real ms).
constexpr int kFakeClockPollMs = 2;
// The first id SetTimer gives a timer that has no window. Each queue counts up from here by
// itself, so timers of two threads may carry the same id and are told apart by the queue they sit
// in.
constexpr UINT_PTR kFirstThreadTimerId = 0x7F00;
constexpr const char* kDefaultClass = "QsjpWindow";

struct Queue;

// One window as the table sees it. Records are shared: a thread that has looked one up keeps it
// alive while it calls the window's procedure, even if that call destroys the window and takes the
// record out of the table. What marks a window as gone is therefore its absence from the table,
// not the end of its record.
struct WindowRec {
    HWND hwnd = 0;
    Window* obj = nullptr;
    bool internalObj = false;  // made for a class-procedure window; deleted with it
    // The queue of the thread that created the window. It is set once in CreateCore, and comparing
    // it with the caller's queue decides whether a message is a direct call or has to be queued.
    std::shared_ptr<Queue> queue;
    std::string className;
    WNDPROC classProc = nullptr;
    std::string title;
    // The WS_VISIBLE bit in here is the visible state itself. CreateCore leaves it out at first,
    // ShowWindow sets and clears it, and DestroyWindow clears it before WM_DESTROY.
    uint32_t style = 0;
    uint32_t exStyle = 0;
    HWND parent = 0;
    UINT id = 0;
    RECT rect;
    bool iconic = false;
    bool zoomed = false;
    bool topmost = false;
    bool needPaint = false;  // a WM_PAINT is due for update
    // The area still to be painted, in client coordinates, kept as one rectangle that grows to
    // enclose each new invalid part. Taking WM_PAINT moves it to paintRect, so what is invalidated
    // during painting collects here afresh.
    RECT update;
    bool erase = false;
    bool paintPending = false;  // WM_PAINT taken, BeginPaint not yet called
    RECT paintRect;
    bool paintErase = false;
    // Set once, under the lock, when DestroyWindow begins. From then on a second DestroyWindow,
    // InvalidateRect, FindWindow and sends from the bus refuse or skip the window, although its
    // record is still in the table.
    bool destroying = false;
    // True when the handle came from the bus and the window was announced there, so each way of
    // removing the window must also withdraw it with Unpublish.
    bool published = false;
    void* native = nullptr;
};

// A message whose sender waits for the answer. It goes from kWaiting to kRunning when
// HandleOneSent takes it, then to kDone or kFailed in Complete. The end of the receiving thread
// makes it kFailed directly, and a sender that runs out of time makes it kAbandoned, which
// Complete leaves as it is.
struct SentMsg {
    enum State { kWaiting, kRunning, kDone, kFailed, kAbandoned };
    HWND hwnd = 0;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    pid_t sender = 0;
    State state = kWaiting;
    LRESULT result = 0;
    // The waiting thread's queue, woken when the answer is there. It stays null for a message from
    // another process, which is answered by calling done instead.
    std::shared_ptr<Queue> replyTo;
    bool hasData = false;  // WM_COPYDATA: the bytes travel with the message
    std::string data;
    uintptr_t dwData = 0;
    std::function<void(bool, LRESULT)> done;  // from another process
};

struct Posted {
    MSG msg;
    pid_t sender = 0;
};

struct Timer {
    HWND hwnd = 0;
    UINT_PTR id = 0;
    UINT period = 0;
    // The tick at which the timer is next due. Ticks wrap around, so it must be compared through
    // Due and not with a plain less-than.
    DWORD due = 0;
    TIMERPROC proc = nullptr;
    bool busy = false;  // its WM_TIMER is being handled
};

// What one thread has to handle. The thread's holder owns it, and window records and waiting
// senders share it, so it can outlive its thread; dead tells them that nobody will read it any
// more. Apart from tid and efd, which are set up at the start, its fields are used under the
// global lock.
struct Queue {
    DWORD tid = 0;
    int efd = -1;
    bool dead = false;
    std::deque<std::shared_ptr<SentMsg>> sent;
    std::deque<Posted> posted;
    bool quit = false;
    int quitCode = 0;
    std::vector<Timer> timers;
    std::vector<HWND> windows;  // creation order
    HWND focus = 0;
    HWND capture = 0;
    UINT_PTR nextTimerId = kFirstThreadTimerId;

    // Non-blocking, so that Drain returns at once when nothing has been signalled instead of
    // stopping the thread.
    Queue() { efd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK); }
    ~Queue() {
        if (efd >= 0) close(efd);
    }
    // Adds to the eventfd's counter. Several wakes before the next Drain merge into one signal,
    // which is enough because the woken thread looks through its whole queue.
    void Wake() const {
        uint64_t one = 1;
        ssize_t n = write(efd, &one, sizeof one);
        (void)n;  // a full counter is still signalled
    }
    // Resets the signal. The loops call it before they look at the queue, not after: a message
    // that arrives between the look and the poll then leaves the descriptor signalled and the poll
    // returns at once. In the other order that wake would be lost.
    void Drain() const {
        uint64_t v;
        ssize_t n = read(efd, &v, sizeof v);
        (void)n;
    }
};

struct ClassInfo {
    WNDCLASS wc;
    std::string name;
    ATOM atom = 0;
};

// Never destroyed: thread exits may still reach it while the process ends.
struct Globals {
    // Not recursive: a function that takes it must not be called while it is held. Helpers ending
    // in Locked expect the caller to hold it already.
    std::mutex lock;
    std::map<HWND, std::shared_ptr<WindowRec>> windows;  // handles grow, so this is creation order
    // Weak, so the table does not keep a finished thread's queue alive. A lookup has to lock the
    // pointer and also check dead.
    std::map<DWORD, std::weak_ptr<Queue>> queues;
    std::map<std::string, ClassInfo> classes;  // key: lower-case name
    HWND nextHandle = 0x00010000;
    ATOM nextAtom = 0xC000;
    WindowHost* host = nullptr;
};
Globals& G() {
    static Globals* g = new Globals;
    return *g;
}
// Null while there is no bus. It is read without the lock, and each user loads it once into a
// local so that the null check and the call see the same pointer.
std::atomic<RemoteWindows*> g_remote{nullptr};
std::atomic<DWORD> g_nextTid{1};

// The message a procedure is handling now. Each call puts one on its own stack and links it to the
// one around it, so a message sent from inside a handler does not lose the outer message for
// Default and InSendMessage.
struct Current {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    pid_t sender;
    bool sent;
    Current* prev;
};

// Ties the queue to the thread's life: when the thread ends, the destructor releases a queue that
// is still held, which fails its waiting senders and forgets its windows.
struct QueueHolder {
    std::shared_ptr<Queue> queue;
    ~QueueHolder();
};

thread_local QueueHolder t_holder;
thread_local DWORD t_tid = 0;
thread_local Current* t_current = nullptr;
thread_local MSG t_lastMsg;  // the last message taken from the queue, with its sender
thread_local pid_t t_lastSender = 0;

pid_t SelfPid() {
    static const pid_t pid = getpid();
    return pid;
}

// These ids are counted by this program from 1 and are not the system's thread ids. 0 means that
// the thread has not been given one yet.
DWORD ThreadId() {
    if (!t_tid) t_tid = g_nextTid.fetch_add(1);
    return t_tid;
}

std::string ClassKey(const char* name) {
    return GbkToLowerAscii(name ? name : "");
}

// The calling thread's queue, made on first use and entered under its id so that other threads can
// post to it. The first call takes the lock, so this must not be called with the lock held.
std::shared_ptr<Queue> MyQueue() {
    if (!t_holder.queue) {
        auto q = std::make_shared<Queue>();
        q->tid = ThreadId();
        std::lock_guard<std::mutex> g(G().lock);
        G().queues[q->tid] = q;
        t_holder.queue = q;
    }
    return t_holder.queue;
}

// Fails what is waiting for a thread that is gone and forgets its windows (no messages: the
// thread is not there to handle them).
void ReleaseQueue(std::shared_ptr<Queue> q) {
    // Both lists are filled under the lock and worked through after it is released, because
    // completion callbacks, the bus and the host may call back into functions that take the lock.
    std::vector<std::shared_ptr<SentMsg>> failed;
    std::vector<std::shared_ptr<WindowRec>> gone;
    {
        std::lock_guard<std::mutex> g(G().lock);
        // Set in the same locked step that empties the queue. SendCore checks it under the lock
        // before it adds a message, so a message either gets in earlier and is failed below, or is
        // refused; no sender is left waiting for a thread that has ended.
        q->dead = true;
        G().queues.erase(q->tid);
        for (HWND h : q->windows) {
            auto it = G().windows.find(h);
            if (it == G().windows.end()) continue;
            gone.push_back(it->second);
            G().windows.erase(it);
        }
        q->windows.clear();
        q->timers.clear();
        q->posted.clear();
        for (auto& s : q->sent) {
            s->state = SentMsg::kFailed;
            failed.push_back(s);
        }
        q->sent.clear();
    }
    for (auto& s : failed) {
        if (s->done)
            s->done(false, 0);
        else if (s->replyTo)
            s->replyTo->Wake();
    }
    RemoteWindows* remote = g_remote.load();
    WindowHost* host;
    {
        std::lock_guard<std::mutex> g(G().lock);
        host = G().host;
    }
    for (auto& w : gone) {
        if (w->published && remote) remote->Unpublish(w->hwnd);
        if (host) host->OnWindowDestroyed(w->hwnd);
        // The record is already out of the table, so the destructor finds no window for its handle
        // and sends nothing.
        if (w->internalObj) delete w->obj;
    }
}

QueueHolder::~QueueHolder() {
    if (queue) ReleaseQueue(std::move(queue));
}

// The caller must hold the lock. A caller that needs the record after unlocking keeps the shared
// pointer.
std::shared_ptr<WindowRec> FindLocked(HWND h) {
    auto it = G().windows.find(h);
    return it == G().windows.end() ? nullptr : it->second;
}

std::shared_ptr<WindowRec> Find(HWND h) {
    std::lock_guard<std::mutex> g(G().lock);
    return FindLocked(h);
}

// Copies the pointer under the lock so that the caller can call the host without it.
WindowHost* Host() {
    std::lock_guard<std::mutex> g(G().lock);
    return G().host;
}

// The window's answer to WM_GETMINMAXINFO (handled on its own thread).
MINMAXINFO AskMinMax(HWND h) {
    // The answer is written through the pointer into this stack frame. That works even for a
    // window of another thread because SendMessage waits without a limit, but it must not become a
    // post or a send with a timeout.
    MINMAXINFO mmi;
    SendMessage(h, WM_GETMINMAXINFO, 0, LPARAM(&mmi));
    return mmi;
}

// The size bounded by the tracking sizes.
void ClampToTrack(const MINMAXINFO& mmi, int32_t* width, int32_t* height) {
    *width = std::clamp(*width, mmi.ptMinTrackSize.x,
                        std::max(mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x));
    *height = std::clamp(*height, mmi.ptMinTrackSize.y,
                         std::max(mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y));
}

// Windows have no frame here, so the client area is as large as the window and starts at its own
// corner. A window from (100, 50) to (500, 350) gives right 400 and bottom 300.
RECT ClientOf(const WindowRec& r) {
    RECT c;
    c.right = r.rect.right - r.rect.left;
    c.bottom = r.rect.bottom - r.rect.top;
    return c;
}

// Rectangles that do not meet would give edges in the wrong order, such as left 20 and right 10,
// so an empty result is turned into the zero rectangle.
RECT Intersect(const RECT& a, const RECT& b) {
    RECT r;
    r.left = std::max(a.left, b.left);
    r.top = std::max(a.top, b.top);
    r.right = std::min(a.right, b.right);
    r.bottom = std::min(a.bottom, b.bottom);
    if (IsRectEmpty(r)) r = RECT{};
    return r;
}

// Hidden windows keep their update area until they are shown.
bool NeedsPaint(const WindowRec& r) {
    return r.needPaint && (r.style & WS_VISIBLE);
}

// The signed difference survives the wrap of the tick counter: with due 0xFFFFFFFB and now 5 the
// difference is 10, so the timer is due, where a plain comparison would say no. It holds while the
// two ticks are less than 2^31 ms apart, about 24 days.
bool Due(DWORD now, DWORD due) {
    return int32_t(now - due) >= 0;
}

// Calls the window's procedure on its own thread, with the message remembered for Default.
LRESULT CallProc(const std::shared_ptr<WindowRec>& rec, UINT m, WPARAM wp, LPARAM lp, pid_t sender,
                 bool sent) {
    Current cur{rec->hwnd, m, wp, lp, sender, sent, t_current};
    // Puts the outer message back on return and also when the procedure throws; otherwise
    // t_current would point at a stack frame that is gone.
    struct Restore {
        Current* prev;
        ~Restore() { t_current = prev; }
    } restore{t_current};
    t_current = &cur;
    Window* obj = rec->obj;
    // The object is null once it was deleted inside its own WM_DESTROY. The messages that still
    // follow, WM_NCDESTROY among them, then get the default handling.
    return obj ? obj->WindowProc(m, wp, lp) : DefWindowProc(rec->hwnd, m, wp, lp);
}

void Complete(const std::shared_ptr<SentMsg>& s, bool ok, LRESULT r) {
    // A message from another process has no thread waiting here, so its callback carries the
    // answer. It runs on the window's thread without the lock.
    if (s->done) {
        s->done(ok, r);
        return;
    }
    std::shared_ptr<Queue> reply;
    {
        std::lock_guard<std::mutex> g(G().lock);
        s->result = r;
        // Tested because the sender may have timed out while the procedure ran. The message is
        // then kAbandoned and must stay so.
        if (s->state == SentMsg::kRunning) s->state = ok ? SentMsg::kDone : SentMsg::kFailed;
        reply = s->replyTo;
    }
    if (reply) reply->Wake();
}

// Handles the oldest message sent to this thread; false when there is none.
bool HandleOneSent(Queue& q) {
    // Takes one message, so that a waiting sender can check its own answer between two of them.
    // The result is true even when the window is gone, since a message was still used up.
    std::shared_ptr<SentMsg> s;
    std::shared_ptr<WindowRec> rec;
    {
        std::lock_guard<std::mutex> g(G().lock);
        if (q.sent.empty()) return false;
        s = q.sent.front();
        q.sent.pop_front();
        s->state = SentMsg::kRunning;
        rec = FindLocked(s->hwnd);
        // A record with another queue belongs to a different thread, and its procedure must not
        // run on this one, so the message is failed like one for a missing window.
        if (rec && rec->queue.get() != &q) rec = nullptr;
    }
    if (!rec) {
        Complete(s, false, 0);
        return true;
    }
    LPARAM lp = s->lParam;
    COPYDATASTRUCT cds;
    // The procedure gets a structure built here over the message's own copy of the bytes. Both
    // last only as long as the call, so a handler that wants the data later must copy it.
    if (s->hasData) {
        cds.dwData = s->dwData;
        cds.cbData = uint32_t(s->data.size());
        cds.lpData = s->data.empty() ? nullptr : s->data.data();
        lp = LPARAM(&cds);
    }
    LRESULT r = CallProc(rec, s->message, s->wParam, lp, s->sender, true);
    Complete(s, true, r);
    return true;
}

// A zero filter takes any window, and lo and hi both zero take any message; otherwise the range
// includes both ends. With a window filter, thread messages do not match because their handle is
// 0.
bool Matches(HWND filter, UINT lo, UINT hi, HWND h, UINT m) {
    if (filter && h != filter) return false;
    if (lo || hi) return m >= lo && m <= hi;
    return true;
}

// The next message in the thread's order (sent ones are handled on the way), or false.
bool PeekCore(Queue& q, MSG* out, HWND filter, UINT lo, UINT hi, bool remove) {
    // Runs before the lock is taken, because it calls window procedures. The filter does not apply
    // to sent messages: their senders are waiting, so they are handled whatever the caller asked
    // for.
    while (HandleOneSent(q)) {
    }
    std::lock_guard<std::mutex> g(G().lock);
    // The order from here on is posted messages, then quit, then painting, then timers. The later
    // kinds are made up when asked for and do not sit in the queue, so a steady stream of posts
    // holds back painting and timers.
    for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
        if (!Matches(filter, lo, hi, it->msg.hwnd, it->msg.message)) continue;
        *out = it->msg;
        if (remove) {
            t_lastMsg = it->msg;
            t_lastSender = it->sender;
            q.posted.erase(it);
        }
        return true;
    }
    const DWORD now = GetTickCount();
    // Reached when no posted message matched, so a plain message loop still handles what was
    // posted before it sees the quit. A caller that filters by window is not told about it, and
    // the flag stays for a later call.
    if (q.quit && !filter && Matches(0, lo, hi, 0, WM_QUIT)) {
        *out = MSG{};
        out->message = WM_QUIT;
        out->wParam = WPARAM(q.quitCode);
        out->time = now;
        if (remove) q.quit = false;
        return true;
    }
    for (HWND h : q.windows) {
        auto rec = FindLocked(h);
        if (!rec || !NeedsPaint(*rec) || !Matches(filter, lo, hi, h, WM_PAINT)) continue;
        *out = MSG{};
        out->hwnd = h;
        out->message = WM_PAINT;
        out->time = now;
        if (remove) {
            // If an earlier WM_PAINT was taken but BeginPaint has not been called yet, its area is
            // joined with the new one instead of being replaced, so no part is lost.
            rec->paintRect =
                rec->paintPending ? UnionRect(rec->paintRect, rec->update) : rec->update;
            rec->paintErase = rec->paintErase || rec->erase;
            rec->paintPending = true;
            rec->needPaint = false;
            rec->update = RECT{};
            rec->erase = false;
        }
        return true;
    }
    for (Timer& t : q.timers) {
        if (t.busy || !Due(now, t.due) || !Matches(filter, lo, hi, t.hwnd, WM_TIMER)) continue;
        *out = MSG{};
        out->hwnd = t.hwnd;
        out->message = WM_TIMER;
        out->wParam = t.id;
        // Only tells the caller which procedure belongs to the timer. DispatchMessage looks the
        // procedure up again and does not call this value.
        out->lParam = LPARAM(reinterpret_cast<intptr_t>(t.proc));
        out->time = now;
        // Counted from now and not from the old due time, so a late thread gets one message
        // instead of a burst. With period 100 and due 1000, a timer taken at 1350 is next due at
        // 1450.
        if (remove) t.due = now + t.period;
        return true;
    }
    return false;
}

// Must agree with what PeekCore would find without a filter. If it reported less, MsgWaitForFds
// could sleep over a message; if it reported more, its caller would be told of input that it
// cannot fetch.
bool HasInput(Queue& q) {
    std::lock_guard<std::mutex> g(G().lock);
    if (!q.sent.empty() || !q.posted.empty() || q.quit) return true;
    for (HWND h : q.windows) {
        auto rec = FindLocked(h);
        if (rec && NeedsPaint(*rec)) return true;
    }
    const DWORD now = GetTickCount();
    for (const Timer& t : q.timers)
        if (!t.busy && Due(now, t.due)) return true;
    return false;
}

// How long (real ms, -1 for ever) a thread may sleep before its next timer is due.
int TimerWaitMs(Queue& q) {
    std::lock_guard<std::mutex> g(G().lock);
    int wait = -1;
    const DWORD now = GetTickCount();
    for (const Timer& t : q.timers) {
        // A busy timer is skipped here as in PeekCore. If it counted, its passed due time would
        // give a wait of 0 and a loop inside the timer's procedure would spin.
        if (t.busy) continue;
        int left = Due(now, t.due) ? 0 : int(t.due - now);
        if (wait < 0 || left < wait) wait = left;
    }
    // The fake tick does not move with the real time that poll measures, so a full sleep could
    // miss a jump of the clock. Without timers the wait stays at -1, since nothing then depends on
    // the tick.
    if (wait >= 0 && GetClockSource() != nullptr) wait = std::min(wait, kFakeClockPollMs);
    return wait;
}

using SteadyClock = std::chrono::steady_clock;

// Milliseconds left until the deadline (-1: no deadline), never below 0.
int LeftMs(bool hasDeadline, SteadyClock::time_point deadline) {
    if (!hasDeadline) return -1;
    // Rounded up, so that a wait never ends before its deadline.
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - SteadyClock::now());
    // Capped to fit poll's int argument. A wait cut short by the cap does no harm, because the
    // loops that use this work out the rest again.
    return left.count() > 0 ? int(std::min<int64_t>(left.count(), 1 << 30)) : 0;
}

// A negative wait means for ever and so gives way to the other: -1 and 20 give 20, and only two
// negative waits stay endless.
int MinWait(int a, int b) {
    if (a < 0) return b;
    if (b < 0) return a;
    return std::min(a, b);
}

// Polls the queue's eventfd with the extra descriptors; answers whether any extra one is ready.
bool PollQueue(Queue& q, pollfd* fds, size_t count, int timeoutMs) {
    // Entry 0 is the thread's own eventfd and the caller's descriptors follow it. A wake through
    // entry 0 answers false, just like a timeout, so callers must look at their queue again after
    // each return.
    std::vector<pollfd> all(count + 1);
    all[0] = pollfd{q.efd, POLLIN, 0};
    for (size_t i = 0; i < count; ++i) all[i + 1] = fds[i];
    int n = poll(all.data(), nfds_t(all.size()), timeoutMs);
    bool ready = false;
    for (size_t i = 0; i < count; ++i) {
        // Cleared when poll timed out or was interrupted, so the caller does not read results left
        // from an earlier round.
        fds[i].revents = n > 0 ? all[i + 1].revents : 0;
        if (fds[i].revents) ready = true;
    }
    return ready;
}

// Local handles stay below kFirstBusHandle, because the size of a handle is what tells whether an
// unknown window may be asked for on the bus.
HWND NewHandleLocked() {
    HWND h = G().nextHandle++;
    if (G().nextHandle >= kFirstBusHandle) G().nextHandle = 0x00010000;  // 16 million later
    return h;
}

// Stands in for the object of a window made with CreateWindowEx, so that each window can be called
// in the same way. Its inherited WindowProc passes messages to the class procedure, and FromHandle
// hides it from callers.
class ClassWindow : public Window {};

// RegisterClass takes the lock, so this has to be called before the lock is taken, as CreateCore
// and GetClassInfo do.
void EnsureDefaultClass() {
    static std::once_flag once;
    std::call_once(once, [] {
        WNDCLASS wc;
        wc.lpszClassName = kDefaultClass;
        RegisterClass(wc);
    });
}

HWND CreateCore(Window* obj, uint32_t exStyle, const char* className, const char* windowName,
                uint32_t style, int32_t x, int32_t y, int32_t w, int32_t h, HWND parent, UINT id,
                void* param) {
    EnsureDefaultClass();
    std::string cls = className && *className ? className : kDefaultClass;
    std::string title = windowName ? windowName : "";
    CREATESTRUCT cs;
    cs.lpCreateParams = param;
    cs.hwndParent = parent;
    cs.id = id;
    cs.x = x == CW_USEDEFAULT ? 0 : x;
    cs.y = y == CW_USEDEFAULT ? 0 : y;
    cs.cx = w == CW_USEDEFAULT ? 0 : std::max(0, w);
    cs.cy = h == CW_USEDEFAULT ? 0 : std::max(0, h);
    cs.style = style;
    cs.dwExStyle = exStyle;
    cs.lpszName = title.c_str();
    cs.lpszClass = cls.c_str();
    // The object may change the values or refuse. Nothing has been entered yet, so a refusal needs
    // no cleaning up.
    if (obj && !obj->PreCreateWindow(cs)) return 0;
    // The pointers are compared, not the texts: a changed pointer means that PreCreateWindow put
    // its own string there, which is copied now because it may not live long. A null class falls
    // back to the default one and a null name to an empty title.
    if (cs.lpszClass != cls.c_str()) cls = cs.lpszClass ? cs.lpszClass : kDefaultClass;
    if (cs.lpszName != title.c_str()) title = cs.lpszName ? cs.lpszName : "";

    auto q = MyQueue();
    RemoteWindows* remote = g_remote.load();
    // Asked for before the lock is taken, since the bus must not be called with it held. If the
    // answer is 0 the window gets a local handle and is not published.
    HWND busHandle = remote ? remote->NewHandle() : 0;
    auto rec = std::make_shared<WindowRec>();
    {
        std::lock_guard<std::mutex> g(G().lock);
        auto ci = G().classes.find(ClassKey(cls.c_str()));
        if (ci == G().classes.end()) return 0;
        if (parent && !FindLocked(parent)) return 0;
        rec->hwnd = busHandle ? busHandle : NewHandleLocked();
        rec->className = ci->second.name;
        rec->classProc = ci->second.wc.lpfnWndProc;
        rec->title = title;
        // The window starts hidden whatever was asked for. The ShowWindow at the end then sees a
        // change from hidden to visible, which is what sends WM_SHOWWINDOW and invalidates the
        // window.
        rec->style = cs.style & ~WS_VISIBLE;
        rec->exStyle = cs.dwExStyle;
        rec->parent = parent;
        rec->id = cs.id;
        rec->rect = RECT{cs.x, cs.y, cs.x + cs.cx, cs.y + cs.cy};
        rec->iconic = (cs.style & WS_MINIMIZE) != 0;
        rec->zoomed = (cs.style & WS_MAXIMIZE) != 0;
        rec->queue = q;
        // Made after the class and parent checks, so that their early returns leave no object
        // behind.
        if (!obj) {
            obj = new ClassWindow;
            rec->internalObj = true;
        }
        rec->obj = obj;
        // Set before the first message goes out, because handlers from WM_GETMINMAXINFO on already
        // use the object's handle.
        obj->m_hWnd = rec->hwnd;
        rec->published = busHandle != 0;
        G().windows[rec->hwnd] = rec;
        q->windows.push_back(rec->hwnd);
    }
    const HWND hwnd = rec->hwnd;
    if (rec->published) remote->Publish(hwnd, rec->className, title, rec->style);
    if (WindowHost* host = Host()) host->OnWindowCreated(hwnd);
    // Child windows keep the size they asked for. A top-level window is asked for its limits even
    // before WM_NCCREATE, so that WM_CREATE and the first WM_SIZE already carry the final size.
    if (!(cs.style & WS_CHILD)) {
        MINMAXINFO mmi;
        CallProc(rec, WM_GETMINMAXINFO, 0, LPARAM(&mmi), SelfPid(), false);
        if ((cs.style & WS_MAXIMIZE) && mmi.ptMaxSize.x > 0 && mmi.ptMaxSize.y > 0) {
            cs.x = mmi.ptMaxPosition.x;
            cs.y = mmi.ptMaxPosition.y;
            cs.cx = mmi.ptMaxSize.x;
            cs.cy = mmi.ptMaxSize.y;
        }
        ClampToTrack(mmi, &cs.cx, &cs.cy);
        std::lock_guard<std::mutex> g(G().lock);
        rec->rect = RECT{cs.x, cs.y, cs.x + cs.cx, cs.y + cs.cy};
    }
    cs.lpszName = title.c_str();
    cs.lpszClass = rec->className.c_str();
    // Either a false WM_NCCREATE or a -1 from WM_CREATE stops the creation. The window is then
    // destroyed in the usual way, so its handlers still get WM_DESTROY and WM_NCDESTROY and must
    // cope with a half-prepared object.
    if (!CallProc(rec, WM_NCCREATE, 0, LPARAM(&cs), SelfPid(), false) ||
        CallProc(rec, WM_CREATE, 0, LPARAM(&cs), SelfPid(), false) == -1) {
        DestroyWindow(hwnd);
        return 0;
    }
    // A handler may have destroyed its own window during WM_CREATE without reporting a failure.
    // The local record still exists, so the table has to be asked.
    if (!IsWindow(hwnd)) return 0;
    CallProc(rec, WM_SIZE,
             rec->iconic   ? SIZE_MINIMIZED
             : rec->zoomed ? SIZE_MAXIMIZED
                           : SIZE_RESTORED,
             rec->iconic ? 0 : MAKELPARAM(cs.cx, cs.cy), SelfPid(), false);
    CallProc(rec, WM_MOVE, 0, MAKELPARAM(cs.x, cs.y), SelfPid(), false);
    if (cs.style & WS_VISIBLE)
        ShowWindow(hwnd, rec->iconic ? SW_SHOWMINIMIZED : rec->zoomed ? SW_SHOWMAXIMIZED : SW_SHOW);
    return IsWindow(hwnd) ? hwnd : 0;
}

// Removes a window whose object is going away on a thread that cannot send it messages.
void ForgetWindow(HWND h) {
    // Used by the destructor when it runs on a thread other than the window's. Messages already
    // queued for the handle are left there: DispatchMessage finds no window for them and
    // HandleOneSent fails them.
    std::shared_ptr<WindowRec> rec;
    {
        std::lock_guard<std::mutex> g(G().lock);
        rec = FindLocked(h);
        if (!rec) return;
        G().windows.erase(h);
        auto& ws = rec->queue->windows;
        ws.erase(std::remove(ws.begin(), ws.end(), h), ws.end());
        auto& ts = rec->queue->timers;
        ts.erase(std::remove_if(ts.begin(), ts.end(), [h](const Timer& t) { return t.hwnd == h; }),
                 ts.end());
    }
    if (rec->published)
        if (RemoteWindows* remote = g_remote.load()) remote->Unpublish(h);
}

LRESULT SendCore(HWND hwnd, UINT m, WPARAM wp, LPARAM lp, UINT flags, bool hasTimeout,
                 UINT timeoutMs, bool* ok) {
    *ok = false;
    // The caller needs a queue of its own even if it has no windows, because the answer wakes it
    // through that queue's eventfd.
    auto me = MyQueue();
    auto s = std::make_shared<SentMsg>();
    std::shared_ptr<Queue> target;
    std::shared_ptr<WindowRec> direct;
    {
        std::lock_guard<std::mutex> g(G().lock);
        auto rec = FindLocked(hwnd);
        if (rec) {
            if (rec->queue == me) {
                direct = rec;
            } else if (!rec->queue->dead) {
                target = rec->queue;
            }
        }
    }
    // A window of this thread is called directly, ahead of anything in the queue and without
    // regard to the timeout. Queuing it would make the thread wait for itself.
    if (direct) {
        *ok = true;
        return CallProc(direct, m, wp, lp, SelfPid(), false);
    }
    if (!target) {
        RemoteWindows* remote = g_remote.load();
        // An unknown handle below the bus range cannot belong to another process, so the send
        // fails at once.
        if (!remote || hwnd < kFirstBusHandle) return 0;
        DWORD_PTR r = 0;
        *ok = remote->Send(hwnd, m, wp, lp, flags, hasTimeout ? timeoutMs : INFINITE, &r) != 0;
        return LRESULT(r);
    }
    s->hwnd = hwnd;
    s->message = m;
    s->wParam = wp;
    s->lParam = lp;
    s->sender = SelfPid();
    s->replyTo = me;
    if (m == WM_COPYDATA && lp) {
        // Copied like between processes, so the sender's block may go once the wait ends.
        auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lp);
        s->hasData = true;
        s->dwData = cds->dwData;
        if (cds->lpData && cds->cbData)
            s->data.assign(static_cast<const char*>(cds->lpData), cds->cbData);
    }
    {
        std::lock_guard<std::mutex> g(G().lock);
        // Checked again because the lock was released after the lookup and the thread may have
        // ended since. A message added to a dead queue would not be answered.
        if (target->dead) return 0;
        target->sent.push_back(s);
    }
    target->Wake();
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        me->Drain();
        {
            std::lock_guard<std::mutex> g(G().lock);
            if (s->state == SentMsg::kDone || s->state == SentMsg::kFailed) {
                *ok = s->state == SentMsg::kDone;
                s->replyTo = nullptr;
                return s->result;
            }
        }
        // While it waits, the thread goes on handling what others send to it; without this, two
        // threads sending to each other would both wait for ever. So a handler can run inside any
        // SendMessage to another thread. SMTO_BLOCK turns this off.
        if (!(flags & SMTO_BLOCK) && HandleOneSent(*me)) continue;
        int left = LeftMs(hasTimeout, deadline);
        if (left == 0) {
            std::lock_guard<std::mutex> g(G().lock);
            // Not started yet, so it is taken out of the queue and will not run. A message that is
            // already running cannot be stopped: its procedure goes on and its answer is dropped.
            if (s->state == SentMsg::kWaiting) {
                auto& qs = target->sent;
                qs.erase(std::remove(qs.begin(), qs.end(), s), qs.end());
            }
            // The answer may have come between the last check and this lock; it still counts as a
            // success.
            if (s->state == SentMsg::kDone) {
                *ok = true;
                return s->result;
            }
            s->state = SentMsg::kAbandoned;
            s->replyTo = nullptr;
            return 0;
        }
        PollQueue(*me, nullptr, 0, left);
    }
}

}  // namespace

RECT UnionRect(const RECT& a, const RECT& b) {
    // An empty rectangle adds nothing, wherever it lies. Otherwise the result is the box around
    // both: (0, 0, 10, 10) and (20, 20, 30, 30) give (0, 0, 30, 30), including the space between
    // them.
    if (IsRectEmpty(a)) return b;
    if (IsRectEmpty(b)) return a;
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

// ---- classes ----

ATOM RegisterClass(const WNDCLASS& wc) {
    if (!wc.lpszClassName || !*wc.lpszClassName) return 0;
    std::lock_guard<std::mutex> g(G().lock);
    std::string key = ClassKey(wc.lpszClassName);
    // A name that is taken, compared without regard to ASCII case, is refused and the first
    // registration stays as it was.
    if (G().classes.count(key)) return 0;
    ClassInfo& ci = G().classes[key];
    ci.wc = wc;
    ci.name = wc.lpszClassName;
    ci.wc.lpszClassName = nullptr;  // the name lives in ci.name
    ci.atom = G().nextAtom++;
    return ci.atom;
}

bool UnregisterClass(const char* className) {
    std::lock_guard<std::mutex> g(G().lock);
    std::string key = ClassKey(className);
    auto it = G().classes.find(key);
    if (it == G().classes.end()) return false;
    // Windows keep a copy of their class procedure, but the class must stay while one of them
    // exists. Names are compared in the same lower-case form as the table's keys.
    for (auto& [h, rec] : G().windows)
        if (ClassKey(rec->className.c_str()) == key) return false;  // still in use
    G().classes.erase(it);
    return true;
}

bool GetClassInfo(const char* className, WNDCLASS* out) {
    EnsureDefaultClass();
    std::lock_guard<std::mutex> g(G().lock);
    auto it = G().classes.find(ClassKey(className));
    if (it == G().classes.end()) return false;
    if (out) {
        *out = it->second.wc;
        // Points into the class table, so it is valid until the class is unregistered. A caller
        // that keeps it longer must copy the text.
        out->lpszClassName = it->second.name.c_str();
    }
    return true;
}

std::string RegisterWndClass(uint32_t classStyle, intptr_t cursor, intptr_t background) {
    char name[96];
    // The values themselves form the name, so equal arguments lead to the same class. Style 3,
    // cursor 0x10 and background 0 give "QsjpWnd:3:10:0".
    snprintf(name, sizeof name, "QsjpWnd:%x:%llx:%llx", classStyle, (unsigned long long)cursor,
             (unsigned long long)background);
    WNDCLASS wc;
    wc.style = classStyle;
    wc.hCursor = cursor;
    wc.hbrBackground = background;
    wc.lpszClassName = name;
    RegisterClass(wc);  // already there is as good
    return name;
}

// ---- windows ----

Window::~Window() {
    // The derived part of the object is already gone here, so messages sent by the destruction
    // below reach Window::WindowProc and not an override. A class that wants its own WM_DESTROY
    // handling must destroy the window before this point.
    if (!m_hWnd) return;
    auto rec = Find(m_hWnd);
    if (!rec || rec->obj != this) return;
    if (rec->queue == t_holder.queue && rec->destroying) {
        // Deleted by its own WM_DESTROY: the destruction under way goes on without the object.
        rec->obj = nullptr;
    } else if (rec->queue == t_holder.queue) {
        ::plat::DestroyWindow(m_hWnd);
    } else {
        // Another thread cannot run the window's procedure, so the window is taken out of the
        // tables without WM_DESTROY or WM_NCDESTROY.
        ForgetWindow(m_hWnd);
    }
    m_hWnd = 0;
}

bool Window::CreateEx(uint32_t exStyle, const char* className, const char* windowName,
                      uint32_t style, const RECT& rect, HWND parent, UINT id, void* createParam) {
    // An object stands for one living window at a time. A handle whose window is gone does not
    // count and is dropped, so the object can be used again.
    if (m_hWnd && IsWindow(m_hWnd)) return false;
    m_hWnd = 0;
    return CreateCore(this, exStyle, className, windowName, style, rect.left, rect.top,
                      rect.right - rect.left, rect.bottom - rect.top, parent, id, createParam) != 0;
}

bool Window::DestroyWindow() {
    return m_hWnd && ::plat::DestroyWindow(m_hWnd);
}

Window* Window::FromHandle(HWND hwnd) {
    auto rec = Find(hwnd);
    // Null for windows of other processes and for those made with CreateWindowEx, whose inner
    // object is not the caller's to use. The pointer is not owned, and the object may go at any
    // time its owner decides.
    return rec && !rec->internalObj ? rec->obj : nullptr;
}

LRESULT Window::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    auto rec = Find(m_hWnd);
    if (rec && rec->classProc) return rec->classProc(m_hWnd, message, wParam, lParam);
    return DefWindowProc(m_hWnd, message, wParam, lParam);
}

bool Window::PreCreateWindow(CREATESTRUCT&) {
    return true;
}

LRESULT Window::Default() {
    // Repeats the message being handled with its first arguments, whatever the handler has done to
    // its own copies. Outside a handler, or in one for another window, there is nothing to repeat
    // and the answer is 0.
    if (!t_current || t_current->hwnd != m_hWnd) return 0;
    return DefWindowProc(m_hWnd, t_current->message, t_current->wParam, t_current->lParam);
}

HWND CreateWindowEx(uint32_t exStyle, const char* className, const char* windowName, uint32_t style,
                    int32_t x, int32_t y, int32_t width, int32_t height, HWND parent, UINT id,
                    void* createParam) {
    return CreateCore(nullptr, exStyle, className, windowName, style, x, y, width, height, parent,
                      id, createParam);
}

BOOL DestroyWindow(HWND h) {
    std::shared_ptr<WindowRec> rec;
    {
        std::lock_guard<std::mutex> g(G().lock);
        rec = FindLocked(h);
        // A window can be destroyed only by the thread that made it, and only once. A call from
        // another thread, or a second call from inside WM_DESTROY, answers 0 and changes nothing.
        if (!rec || rec->queue != t_holder.queue || rec->destroying) return 0;
        rec->destroying = true;
        rec->style &= ~WS_VISIBLE;
    }
    CallProc(rec, WM_DESTROY, 0, 0, SelfPid(), false);
    // Listed first, because destroying a child changes the queue's window list. The parent handle
    // alone is compared, so top-level windows created with this parent go too. They go after the
    // parent's WM_DESTROY and before its WM_NCDESTROY, so the parent can still reach them in the
    // first but not in the second.
    std::vector<HWND> children;
    {
        std::lock_guard<std::mutex> g(G().lock);
        for (HWND c : rec->queue->windows) {
            auto cr = FindLocked(c);
            if (cr && cr->parent == h) children.push_back(c);
        }
    }
    for (HWND c : children) DestroyWindow(c);
    CallProc(rec, WM_NCDESTROY, 0, 0, SelfPid(), false);
    {
        std::lock_guard<std::mutex> g(G().lock);
        // From here the handle is unknown. Timers and posted messages go with it, while a message
        // sent by another thread stays queued and is failed by HandleOneSent, which wakes its
        // sender.
        G().windows.erase(h);
        Queue& q = *rec->queue;
        q.windows.erase(std::remove(q.windows.begin(), q.windows.end(), h), q.windows.end());
        q.timers.erase(std::remove_if(q.timers.begin(), q.timers.end(),
                                      [h](const Timer& t) { return t.hwnd == h; }),
                       q.timers.end());
        q.posted.erase(std::remove_if(q.posted.begin(), q.posted.end(),
                                      [h](const Posted& p) { return p.msg.hwnd == h; }),
                       q.posted.end());
        if (q.focus == h) q.focus = 0;
        if (q.capture == h) q.capture = 0;
    }
    if (rec->published)
        if (RemoteWindows* remote = g_remote.load()) remote->Unpublish(h);
    if (WindowHost* host = Host()) host->OnWindowDestroyed(h);
    // The object is cut off from the window before its last call. PostNcDestroy may therefore
    // delete the object: the destructor sees a zero handle and stops, and nothing here touches the
    // object afterwards.
    Window* obj = rec->obj;
    rec->obj = nullptr;
    if (obj) {
        obj->m_hWnd = 0;
        if (rec->internalObj)
            delete obj;
        else
            obj->PostNcDestroy();
    }
    return 1;
}

BOOL IsWindow(HWND h) {
    if (!h) return 0;
    if (Find(h)) return 1;
    RemoteWindows* remote = g_remote.load();
    // A handle not found here is looked for on the bus if it lies in the bus range, and counts as
    // a window when some process owns it.
    return remote && h >= kFirstBusHandle && remote->OwnerProcess(h) != 0;
}

bool IsBusHandle(HWND h) {
    return h >= kFirstBusHandle;
}

HWND FindWindow(const char* className, const char* windowName) {
    std::string key = className ? ClassKey(className) : std::string();
    {
        std::lock_guard<std::mutex> g(G().lock);
        // Local windows come first, the lowest handle winning, and the bus is asked when none
        // fits. A null argument matches anything; the class is compared without regard to ASCII
        // case and the title exactly. Children and windows being destroyed are skipped.
        for (auto& [h, rec] : G().windows) {
            if (rec->destroying || (rec->style & WS_CHILD)) continue;
            if (className && ClassKey(rec->className.c_str()) != key) continue;
            if (windowName && rec->title != windowName) continue;
            return h;
        }
    }
    RemoteWindows* remote = g_remote.load();
    return remote ? remote->FindWindow(className, windowName) : 0;
}

DWORD GetWindowThreadProcessId(HWND h, pid_t* processId) {
    if (processId) *processId = 0;
    {
        std::lock_guard<std::mutex> g(G().lock);
        if (auto rec = FindLocked(h)) {
            if (processId) *processId = SelfPid();
            return rec->queue->tid;
        }
    }
    RemoteWindows* remote = g_remote.load();
    // For a window of another process only the process id is known. The thread id is then 0, so 0
    // alone does not mean that the window is missing.
    if (remote && h >= kFirstBusHandle && processId) *processId = remote->OwnerProcess(h);
    return 0;
}

HWND GetParent(HWND h) {
    std::lock_guard<std::mutex> g(G().lock);
    auto rec = FindLocked(h);
    return rec ? rec->parent : 0;
}

HWND GetDlgItem(HWND parent, int id) {
    if (!parent) return 0;
    std::lock_guard<std::mutex> g(G().lock);
    for (auto& [h, rec] : G().windows)
        if (!rec->destroying && rec->parent == parent && (rec->style & WS_CHILD) &&
            int(rec->id) == id)
            return h;
    return 0;
}

int GetDlgCtrlID(HWND h) {
    std::lock_guard<std::mutex> g(G().lock);
    auto rec = FindLocked(h);
    return rec && (rec->style & WS_CHILD) ? int(rec->id) : 0;
}

// Changes the stored title directly, from any thread, and sends the window no message. What the
// bus needs is copied under the lock so that Publish can run without it.
bool SetWindowText(HWND h, const std::string& text) {
    std::shared_ptr<WindowRec> rec;
    std::string cls;
    uint32_t style = 0;
    {
        std::lock_guard<std::mutex> g(G().lock);
        rec = FindLocked(h);
        if (!rec) return false;
        rec->title = text;
        cls = rec->className;
        style = rec->style;
    }
    if (rec->published)
        if (RemoteWindows* remote = g_remote.load()) remote->Publish(h, cls, text, style);
    if (WindowHost* host = Host()) host->OnWindowChanged(h);
    return true;
}

std::string GetWindowText(HWND h) {
    std::lock_guard<std::mutex> g(G().lock);
    auto rec = FindLocked(h);
    return rec ? rec->title : std::string();
}

std::string GetClassName(HWND h) {
    std::lock_guard<std::mutex> g(G().lock);
    auto rec = FindLocked(h);
    return rec ? rec->className : std::string();
}

uint32_t GetWindowStyle(HWND h) {
    std::lock_guard<std::mutex> g(G().lock);
    auto rec = FindLocked(h);
    return rec ? rec->style : 0;
}

bool GetWindowRect(HWND h, RECT* out) {
    std::lock_guard<std::mutex> g(G().lock);
    auto rec = FindLocked(h);
    if (!rec || !out) return false;
    *out = rec->rect;
    return true;
}

bool GetClientRect(HWND h, RECT* out) {
    std::lock_guard<std::mutex> g(G().lock);
    auto rec = FindLocked(h);
    if (!rec || !out) return false;
    *out = ClientOf(*rec);
    return true;
}

bool MoveWindow(HWND h, int32_t x, int32_t y, int32_t width, int32_t height, bool repaint) {
    RECT old;
    bool zoomed = false;
    width = std::max(0, width);
    height = std::max(0, height);
    const bool child = (GetWindowStyle(h) & WS_CHILD) != 0;
    // The limits apply when a top-level window changes its size, so a plain move does not ask for
    // them. The question is a sent message, which is why it comes before the lock is taken.
    if (!child && GetWindowRect(h, &old) &&
        (old.right - old.left != width || old.bottom - old.top != height))
        ClampToTrack(AskMinMax(h), &width, &height);
    {
        std::lock_guard<std::mutex> g(G().lock);
        auto rec = FindLocked(h);
        if (!rec) return false;
        old = rec->rect;
        rec->rect = RECT{x, y, x + std::max(0, width), y + std::max(0, height)};
        zoomed = rec->zoomed;
    }
    // The new rectangle is stored already, so handlers that ask for it get the new one. A move
    // alone gives WM_MOVE, a new size alone gives WM_SIZE, and an unchanged rectangle gives
    // neither.
    if (old.left != x || old.top != y) SendMessage(h, WM_MOVE, 0, MAKELPARAM(x, y));
    if (old.right - old.left != width || old.bottom - old.top != height)
        SendMessage(h, WM_SIZE, zoomed ? SIZE_MAXIMIZED : SIZE_RESTORED, MAKELPARAM(width, height));
    if (repaint) InvalidateRect(h, nullptr, 1);
    if (WindowHost* host = Host()) host->OnWindowChanged(h);
    return true;
}

// Top-level rectangles are on the screen; a child's lies in its parent's client area.
static bool WindowOrigin(HWND h, POINT* origin) {
    std::lock_guard<std::mutex> g(G().lock);
    *origin = POINT{};
    // Adds up the corners from the window to its top-level parent: a child at (10, 20) in a window
    // at (100, 50) starts at (110, 70). The depth limit ends the walk even if parents form a ring.
    // Handle 0 gives the origin (0, 0), which leaves points unchanged.
    for (int depth = 0; h && depth < 64; ++depth) {
        auto rec = FindLocked(h);
        // An unknown window is a failure. A parent that is missing further up is not, and the sum
        // so far is used.
        if (!rec) return depth > 0;
        origin->x += rec->rect.left;
        origin->y += rec->rect.top;
        h = (rec->style & WS_CHILD) ? rec->parent : 0;
    }
    return true;
}

bool ClientToScreen(HWND h, POINT* pt) {
    POINT o;
    if (!pt || !WindowOrigin(h, &o)) return false;
    pt->x += o.x;
    pt->y += o.y;
    return true;
}

bool ScreenToClient(HWND h, POINT* pt) {
    POINT o;
    if (!pt || !WindowOrigin(h, &o)) return false;
    pt->x -= o.x;
    pt->y -= o.y;
    return true;
}

bool ShowWindow(HWND h, int command) {
    // The states before and after are taken in one locked step, and the messages are worked out
    // from them after unlocking. The result is whether the window was visible before, so false
    // does not mean that the call failed.
    bool was, now, wasIconic, wasZoomed, iconic, zoomed;
    RECT client;
    {
        std::lock_guard<std::mutex> g(G().lock);
        auto rec = FindLocked(h);
        if (!rec) return false;
        was = (rec->style & WS_VISIBLE) != 0;
        wasIconic = rec->iconic;
        wasZoomed = rec->zoomed;
        switch (command) {
            case SW_HIDE:
                break;
            case SW_MINIMIZE:
            case SW_SHOWMINIMIZED:
                rec->iconic = true;
                break;
            case SW_SHOWMAXIMIZED:
                rec->iconic = false;
                rec->zoomed = true;
                break;
            case SW_SHOWNORMAL:
            case SW_RESTORE:
                // Restoring undoes one step. A maximised window that was minimised comes back
                // maximised, and a second restore makes it normal.
                if (rec->iconic)
                    rec->iconic = false;
                else
                    rec->zoomed = false;
                break;
            default:  // SW_SHOW, SW_SHOWNA, SW_SHOWNOACTIVATE keep the state
                break;
        }
        now = command != SW_HIDE;
        if (now)
            rec->style |= WS_VISIBLE;
        else
            rec->style &= ~WS_VISIBLE;
        iconic = rec->iconic;
        zoomed = rec->zoomed;
        client = ClientOf(*rec);
    }
    if (was != now) SendMessage(h, WM_SHOWWINDOW, now ? 1 : 0, 0);
    if (zoomed && !wasZoomed && !iconic && !(GetWindowStyle(h) & WS_CHILD)) {
        const MINMAXINFO mmi = AskMinMax(h);
        if (mmi.ptMaxSize.x > 0 && mmi.ptMaxSize.y > 0) {
            // Moving sends the WM_SIZE of the maximised size.
            const bool moved = client.right != mmi.ptMaxSize.x || client.bottom != mmi.ptMaxSize.y;
            MoveWindow(h, mmi.ptMaxPosition.x, mmi.ptMaxPosition.y, mmi.ptMaxSize.x,
                       mmi.ptMaxSize.y, true);
            // Keeps the code below from sending a second WM_SIZE. When the size was already the
            // maximised one, the move sent none and the one below is still needed.
            if (moved) wasZoomed = zoomed;
        }
    }
    if (iconic && !wasIconic) {
        SendMessage(h, WM_SIZE, SIZE_MINIMIZED, 0);
    } else if (!iconic && (wasIconic || zoomed != wasZoomed)) {
        SendMessage(h, WM_SIZE, zoomed ? SIZE_MAXIMIZED : SIZE_RESTORED,
                    MAKELPARAM(client.right, client.bottom));
    }
    if (now && !was) InvalidateRect(h, nullptr, 1);
    if (WindowHost* host = Host()) host->OnWindowChanged(h);
    return was;
}

BOOL SetWindowPos(HWND h, HWND insertAfter, int32_t x, int32_t y, int32_t width, int32_t height,
                  UINT flags) {
    RECT old;
    {
        std::lock_guard<std::mutex> g(G().lock);
        auto rec = FindLocked(h);
        if (!rec) return 0;
        old = rec->rect;
        if (!(flags & SWP_NOZORDER)) {
            if (insertAfter == HWND_TOPMOST) rec->topmost = true;
            if (insertAfter == HWND_NOTOPMOST) rec->topmost = false;
        }
    }
    // The host hears of the request as it was made, with its flags, before anything moves; it has
    // to heed the flags itself, since x, y and the size may be meaningless.
    if (WindowHost* host = Host())
        host->OnWindowPos(h, insertAfter, RECT{x, y, x + width, y + height}, flags);
    RECT to = old;
    // Moving keeps the old size until the size is set below. An old rectangle (10, 10, 110, 60)
    // moved to (30, 40) with SWP_NOSIZE becomes (30, 40, 130, 90).
    if (!(flags & SWP_NOMOVE))
        to = RECT{x, y, x + (old.right - old.left), y + (old.bottom - old.top)};
    if (!(flags & SWP_NOSIZE)) {
        to.right = to.left + std::max(0, width);
        to.bottom = to.top + std::max(0, height);
    }
    if (to.left != old.left || to.top != old.top || to.right != old.right ||
        to.bottom != old.bottom)
        MoveWindow(h, to.left, to.top, to.right - to.left, to.bottom - to.top,
                   !(flags & SWP_NOREDRAW));
    else if (!(flags & SWP_NOZORDER))
        if (WindowHost* host = Host()) host->OnWindowChanged(h);
    // Done after the move, so that a window being shown appears at its new place.
    if (flags & SWP_SHOWWINDOW) ShowWindow(h, SW_SHOWNA);
    if (flags & SWP_HIDEWINDOW) ShowWindow(h, SW_HIDE);
    return 1;
}

bool IsWindowTopmost(HWND h) {
    std::lock_guard<std::mutex> g(G().lock);
    auto rec = FindLocked(h);
    return rec && rec->topmost;
}

bool IsWindowVisible(HWND h) {
    return (GetWindowStyle(h) & WS_VISIBLE) != 0;
}

bool IsIconic(HWND h) {
    std::lock_guard<std::mutex> g(G().lock);
    auto rec = FindLocked(h);
    return rec && rec->iconic;
}

bool IsZoomed(HWND h) {
    std::lock_guard<std::mutex> g(G().lock);
    auto rec = FindLocked(h);
    return rec && rec->zoomed;
}

// ---- focus and capture ----

HWND SetFocus(HWND h) {
    std::shared_ptr<Queue> q;
    HWND old;
    {
        std::lock_guard<std::mutex> g(G().lock);
        // Each thread has a focus of its own. A window selects its own thread's queue, while 0
        // clears the focus of the calling thread.
        if (h) {
            auto rec = FindLocked(h);
            if (!rec) return 0;
            q = rec->queue;
        } else {
            q = t_holder.queue;
            if (!q) return 0;
        }
        old = q->focus;
        if (old == h) return old;
        // Stored before the messages go out, so a WM_KILLFOCUS handler that asks for the focus
        // already sees the new window. Setting the focus to where it is sends nothing.
        q->focus = h;
    }
    if (old && IsWindow(old)) SendMessage(old, WM_KILLFOCUS, h, 0);
    if (h) SendMessage(h, WM_SETFOCUS, old, 0);
    return old;
}

HWND GetFocus() {
    std::lock_guard<std::mutex> g(G().lock);
    return t_holder.queue ? t_holder.queue->focus : 0;
}

HWND SetCapture(HWND h) {
    auto q = MyQueue();
    std::lock_guard<std::mutex> g(G().lock);
    if (!FindLocked(h)) return 0;
    HWND old = q->capture;
    q->capture = h;
    return old;
}

bool ReleaseCapture() {
    std::lock_guard<std::mutex> g(G().lock);
    if (!t_holder.queue) return false;
    t_holder.queue->capture = 0;
    return true;
}

HWND GetCapture() {
    std::lock_guard<std::mutex> g(G().lock);
    return t_holder.queue ? t_holder.queue->capture : 0;
}

// ---- messages ----

static BOOL PostToWindow(HWND h, UINT m, WPARAM wp, LPARAM lp, POINT pt, pid_t sender,
                         bool remote) {
    std::shared_ptr<Queue> q;
    {
        std::lock_guard<std::mutex> g(G().lock);
        auto rec = FindLocked(h);
        if (!rec || rec->queue->dead) return 0;
        // AcceptsRemoteMessage is asked here with the lock held, so an override must decide from
        // the message alone and not call window functions that take the lock. A window without an
        // object accepts nothing from outside.
        if (remote && (!rec->obj || !rec->obj->AcceptsRemoteMessage(m))) return 0;
        Posted p;
        p.msg.hwnd = h;
        p.msg.message = m;
        p.msg.wParam = wp;
        p.msg.lParam = lp;
        p.msg.time = GetTickCount();
        p.msg.pt = pt;
        p.sender = sender;
        q = rec->queue;
        q->posted.push_back(p);
    }
    q->Wake();
    return 1;
}

BOOL PostMessage(HWND h, UINT m, WPARAM wp, LPARAM lp) {
    // A message without a window goes to the calling thread. It fails if the thread has no queue
    // yet, as posting does not make one.
    if (!h) return PostThreadMessage(GetCurrentThreadId(), m, wp, lp);
    if (PostToWindow(h, m, wp, lp, POINT{}, SelfPid(), false)) return 1;
    RemoteWindows* remote = g_remote.load();
    // A window found in this process has already refused the post, so it is not tried again
    // through the bus.
    if (!remote || h < kFirstBusHandle || Find(h)) return 0;
    return remote->Post(h, m, wp, lp);
}

BOOL PostInputMessage(HWND h, UINT m, WPARAM wp, LPARAM lp, POINT pt) {
    return PostToWindow(h, m, wp, lp, pt, SelfPid(), false);
}

BOOL PostThreadMessage(DWORD tid, UINT m, WPARAM wp, LPARAM lp) {
    std::shared_ptr<Queue> q;
    {
        std::lock_guard<std::mutex> g(G().lock);
        auto it = G().queues.find(tid);
        if (it == G().queues.end()) return 0;
        q = it->second.lock();
        if (!q || q->dead) return 0;
        // The window handle stays 0, and DispatchMessage does nothing with such a message.
        // WinThread hands it to OnThreadMessage; a plain message loop drops it unless it looks for
        // it.
        Posted p;
        p.msg.message = m;
        p.msg.wParam = wp;
        p.msg.lParam = lp;
        p.msg.time = GetTickCount();
        p.sender = SelfPid();
        q->posted.push_back(p);
    }
    q->Wake();
    return 1;
}

void PostQuitMessage(int exitCode) {
    auto q = MyQueue();
    {
        std::lock_guard<std::mutex> g(G().lock);
        // A flag and not a queued message: calling it twice gives one WM_QUIT, with the later exit
        // code.
        q->quit = true;
        q->quitCode = exitCode;
    }
    q->Wake();
}

LRESULT SendMessage(HWND h, UINT m, WPARAM wp, LPARAM lp) {
    bool ok;
    // Waits without a limit. A failed send answers 0, the same as a procedure that returned 0;
    // SendMessageTimeout tells the two apart.
    return SendCore(h, m, wp, lp, SMTO_NORMAL, false, 0, &ok);
}

LRESULT SendMessageTimeout(HWND h, UINT m, WPARAM wp, LPARAM lp, UINT flags, UINT timeoutMs,
                           DWORD_PTR* result) {
    bool ok;
    LRESULT r = SendCore(h, m, wp, lp, flags, true, timeoutMs, &ok);
    if (result) *result = DWORD_PTR(r);
    return ok ? 1 : 0;
}

int GetMessage(MSG* msg, HWND hwnd, UINT lo, UINT hi) {
    if (!msg) return -1;
    auto q = MyQueue();
    if (hwnd) {
        auto rec = Find(hwnd);
        // A thread can take messages only for its own windows. This answer is -1, so a loop must
        // test for greater than 0 and not just for nonzero.
        if (!rec || rec->queue != q) return -1;
    }
    for (;;) {
        q->Drain();
        if (PeekCore(*q, msg, hwnd, lo, hi, true)) return msg->message == WM_QUIT ? 0 : 1;
        PollQueue(*q, nullptr, 0, TimerWaitMs(*q));
    }
}

BOOL PeekMessage(MSG* msg, HWND hwnd, UINT lo, UINT hi, UINT removeFlags) {
    if (!msg) return 0;
    auto q = MyQueue();
    return PeekCore(*q, msg, hwnd, lo, hi, (removeFlags & PM_REMOVE) != 0) ? 1 : 0;
}

BOOL TranslateMessage(const MSG*) {
    return 0;
}

LRESULT DispatchMessage(const MSG* msg) {
    if (!msg) return 0;
    auto q = MyQueue();
    // MSG has no room for the sender, so it is remembered when a message is taken and used if this
    // is still the same message. One that was changed or made up by the caller counts as sent by
    // this process.
    const pid_t sender =
        (msg->hwnd == t_lastMsg.hwnd && msg->message == t_lastMsg.message &&
         msg->wParam == t_lastMsg.wParam && msg->lParam == t_lastMsg.lParam && t_lastSender)
            ? t_lastSender
            : SelfPid();
    std::shared_ptr<WindowRec> rec;
    if (msg->hwnd) {
        rec = Find(msg->hwnd);
        if (!rec || rec->queue != q) return 0;
    }
    if (msg->message == WM_TIMER) {
        // Only a procedure registered with SetTimer is called, never an address from lParam.
        TIMERPROC proc = nullptr;
        bool found = false;
        {
            std::lock_guard<std::mutex> g(G().lock);
            for (Timer& t : q->timers) {
                if (t.hwnd != msg->hwnd || t.id != msg->wParam) continue;
                found = true;
                proc = t.proc;
                // While set, PeekCore passes this timer over, so a message loop run inside the
                // timer's procedure does not start the same procedure again.
                t.busy = true;
                break;
            }
        }
        auto unbusy = [&] {
            std::lock_guard<std::mutex> g(G().lock);
            // Searched for again by window and id, because the procedure may have killed or added
            // timers and moved the others within the vector.
            for (Timer& t : q->timers)
                if (t.hwnd == msg->hwnd && t.id == msg->wParam) t.busy = false;
        };
        // The timer was killed after its message was taken. With a procedure nothing is called any
        // more; a timer without one still reaches the window as WM_TIMER.
        if (!found && msg->lParam) return 0;
        LRESULT r = 0;
        try {
            if (proc)
                proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
            else if (rec)
                r = CallProc(rec, WM_TIMER, msg->wParam, 0, sender, false);
        } catch (...) {
            unbusy();
            throw;
        }
        if (found) unbusy();
        return r;
    }
    if (!rec) return 0;
    LRESULT r = CallProc(rec, msg->message, msg->wParam, msg->lParam, sender, false);
    if (msg->message == WM_PAINT) {
        std::lock_guard<std::mutex> g(G().lock);
        // Ends this round of painting even if the handler did not call BeginPaint. What was
        // invalidated meanwhile is kept in update and brings another WM_PAINT.
        rec->paintPending = false;
        rec->paintErase = false;
    }
    return r;
}

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_NCCREATE:
            // Creation goes on only with a nonzero answer, so a procedure that handles WM_NCCREATE
            // itself must pass it on or return nonzero.
            return 1;
        case WM_SETICON:
            if (WindowHost* host = Host()) host->OnWindowIcon(hwnd, wParam, intptr_t(lParam));
            return 0;
        case WM_CLOSE:
            DestroyWindow(hwnd);
            return 0;
        case WM_PAINT: {
            // Beginning and ending the paint is enough: BeginPaint clears the update area, and
            // without that the window would be due for painting again and again when WM_PAINT is
            // sent by UpdateWindow.
            PAINTSTRUCT ps;
            BeginPaint(hwnd, &ps);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_ERASEBKGND:
            return 1;  // nothing to erase without a display
        default:
            return 0;
    }
}

int RunMessageLoop() {
    MSG msg;
    int r;
    while ((r = GetMessage(&msg)) > 0) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return r == 0 ? int(msg.wParam) : -1;
}

bool InSendMessage() {
    // True for a message that came through the queue from a waiting thread or process. A send
    // within one thread is a direct call and does not count.
    return t_current && t_current->sent;
}

pid_t GetMessageSenderProcessId() {
    return t_current ? t_current->sender : SelfPid();
}

DWORD GetMessageTime() {
    return t_lastMsg.time;
}

DWORD GetCurrentThreadId() {
    return ThreadId();
}

DWORD GetQueueStatus(UINT flags) {
    auto q = MyQueue();
    std::lock_guard<std::mutex> g(G().lock);
    DWORD bits = 0;
    if (!q->sent.empty()) bits |= QS_SENDMESSAGE;
    if (!q->posted.empty() || q->quit) bits |= QS_POSTMESSAGE;
    for (HWND h : q->windows) {
        auto rec = FindLocked(h);
        if (rec && NeedsPaint(*rec)) bits |= QS_PAINT;
    }
    const DWORD now = GetTickCount();
    for (const Timer& t : q->timers)
        if (!t.busy && Due(now, t.due)) bits |= QS_TIMER;
    return bits & flags;
}

pid_t GetCurrentProcessId() {
    return SelfPid();
}

uint32_t MsgWaitForFds(pollfd* fds, size_t count, uint32_t timeoutMs) {
    auto q = MyQueue();
    const bool hasDeadline = timeoutMs != INFINITE;
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        q->Drain();
        // Looked at before the descriptors, so waiting messages win when both are ready. Nothing
        // is handled here: the caller has to take its messages before waiting again, or this
        // returns at once each time.
        if (HasInput(*q)) return WAIT_OBJECT_0 + uint32_t(count);
        int left = LeftMs(hasDeadline, deadline);
        // Sleeps until the deadline or the next timer, whichever is nearer. After a timer falls
        // due the next round finds it as input. Which descriptor is ready is told by revents, not
        // by the result.
        if (PollQueue(*q, fds, count, MinWait(left, TimerWaitMs(*q)))) return WAIT_OBJECT_0;
        if (left == 0) return WAIT_TIMEOUT;
    }
}

// ---- timers ----

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
    std::shared_ptr<Queue> q = hwnd ? nullptr : MyQueue();
    // A period of 0 would leave the timer due at every look, so 1 ms is the least.
    const UINT period = std::max<UINT>(elapseMs, 1);
    {
        std::lock_guard<std::mutex> g(G().lock);
        if (hwnd) {
            auto rec = FindLocked(hwnd);
            if (!rec || rec->queue->dead) return 0;
            q = rec->queue;
        }
        const DWORD now = GetTickCount();
        Timer* found = nullptr;
        // Setting a timer that exists changes its period, due time and procedure in place. A
        // thread timer with an unknown id does not keep that id but gets the queue's next number,
        // so the caller must use the returned one.
        if (hwnd || id) {
            for (Timer& t : q->timers)
                if (t.hwnd == hwnd && t.id == id) found = &t;
        }
        if (!hwnd && !found) id = q->nextTimerId++;
        if (!found) {
            q->timers.push_back(Timer{});
            found = &q->timers.back();
            found->hwnd = hwnd;
            found->id = id;
        }
        found->period = period;
        found->due = now + period;
        found->proc = proc;
    }
    // The thread may be asleep with a wait worked out before this timer existed, so it has to wake
    // and work it out anew.
    q->Wake();
    // 0 would read as a failure, so a window timer with id 0 answers 1. KillTimer still needs 0
    // for it.
    return id ? id : 1;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
    std::lock_guard<std::mutex> g(G().lock);
    std::shared_ptr<Queue> q = t_holder.queue;
    if (hwnd) {
        auto rec = FindLocked(hwnd);
        if (!rec) return 0;
        q = rec->queue;
    }
    if (!q) return 0;
    auto& ts = q->timers;
    auto it = std::find_if(ts.begin(), ts.end(),
                           [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    if (it == ts.end()) return 0;
    // There is no queued WM_TIMER to remove, because timer messages are made at the moment they
    // are taken.
    ts.erase(it);
    return 1;
}

// ---- painting ----

BOOL InvalidateRect(HWND h, const RECT* rect, BOOL erase) {
    std::shared_ptr<Queue> q;
    {
        std::lock_guard<std::mutex> g(G().lock);
        auto rec = FindLocked(h);
        if (!rec || rec->destroying) return 0;
        RECT client = ClientOf(*rec);
        RECT r = rect ? Intersect(*rect, client) : client;
        // An area wholly outside the client area needs no painting and is still a success.
        if (IsRectEmpty(r)) return 1;
        rec->update = UnionRect(rec->update, r);
        rec->needPaint = true;
        // Once asked for, erasing stays due until the area is painted or validated, even if later
        // calls do not ask for it.
        rec->erase = rec->erase || erase;
        q = rec->queue;
    }
    q->Wake();
    if (WindowHost* host = Host()) host->OnWindowInvalidated(h);
    return 1;
}

BOOL ValidateRect(HWND h, const RECT* rect) {
    std::lock_guard<std::mutex> g(G().lock);
    auto rec = FindLocked(h);
    if (!rec) return 0;
    // The update area is one rectangle: it goes when the validated one covers it.
    if (!rect || UnionRect(*rect, rec->update) == *rect) {
        rec->needPaint = false;
        rec->update = RECT{};
        rec->erase = false;
    }
    // The same test for an area whose WM_PAINT was taken but not yet begun. Validating just a part
    // leaves either rectangle at its full size.
    if (!rect || UnionRect(*rect, rec->paintRect) == *rect) rec->paintPending = false;
    return 1;
}

BOOL GetUpdateRect(HWND h, RECT* out, BOOL) {
    std::lock_guard<std::mutex> g(G().lock);
    auto rec = FindLocked(h);
    if (!rec) return 0;
    RECT r;
    if (rec->needPaint) r = rec->update;
    if (rec->paintPending) r = UnionRect(r, rec->paintRect);
    if (out) *out = r;
    return IsRectEmpty(r) ? 0 : 1;
}

BOOL UpdateWindow(HWND h) {
    {
        std::lock_guard<std::mutex> g(G().lock);
        auto rec = FindLocked(h);
        if (!rec) return 0;
        if (!NeedsPaint(*rec)) return 1;
        // The same handover from update to paint area as when PeekCore takes a WM_PAINT; the two
        // must stay alike. The message is then sent, so it runs ahead of what is queued.
        rec->paintRect = rec->paintPending ? UnionRect(rec->paintRect, rec->update) : rec->update;
        rec->paintErase = rec->paintErase || rec->erase;
        rec->paintPending = true;
        rec->needPaint = false;
        rec->update = RECT{};
        rec->erase = false;
    }
    SendMessage(h, WM_PAINT, 0, 0);
    return 1;
}

intptr_t BeginPaint(HWND h, PAINTSTRUCT* ps) {
    if (!ps) return 0;
    *ps = PAINTSTRUCT{};
    bool erase = false;
    {
        std::lock_guard<std::mutex> g(G().lock);
        auto rec = FindLocked(h);
        if (!rec) return 0;
        // Joins the area handed over with the WM_PAINT and whatever was invalidated since, so one
        // paint covers both.
        RECT r;
        if (rec->paintPending) r = rec->paintRect;
        if (rec->needPaint) r = UnionRect(r, rec->update);
        erase = rec->paintErase || rec->erase;
        ps->rcPaint = r;
        rec->paintPending = false;
        rec->paintErase = false;
        rec->needPaint = false;
        rec->update = RECT{};
        rec->erase = false;
    }
    // Sent after the state has been cleared and the lock released, so a handler that invalidates
    // the window starts a new round. fErase tells the painter that the handler answered 0 and the
    // background is still to be drawn.
    if (erase) ps->fErase = SendMessage(h, WM_ERASEBKGND, 0, 0) == 0;
    return 0;
}

BOOL EndPaint(HWND, const PAINTSTRUCT*) {
    return 1;
}

// ---- display hooks ----

WindowHost* SetWindowHost(WindowHost* host) {
    std::lock_guard<std::mutex> g(G().lock);
    // The old host is returned so that the caller can put it back. Another thread may have fetched
    // it just before, so it must not be deleted while such a call can still be running.
    WindowHost* old = G().host;
    G().host = host;
    return old;
}

void SetWindowNative(HWND h, void* native) {
    std::lock_guard<std::mutex> g(G().lock);
    if (auto rec = FindLocked(h)) rec->native = native;
}

void* GetWindowNative(HWND h) {
    std::lock_guard<std::mutex> g(G().lock);
    auto rec = FindLocked(h);
    return rec ? rec->native : nullptr;
}

// ---- the bus's entry points ----

void SetRemoteWindows(RemoteWindows* remote) {
    g_remote.store(remote);
}

bool DeliverRemotePost(HWND h, UINT m, WPARAM wp, LPARAM lp, pid_t sender) {
    return PostToWindow(h, m, wp, lp, POINT{}, sender, true) != 0;
}

bool DeliverRemoteSend(HWND h, UINT m, WPARAM wp, LPARAM lp, pid_t sender, std::string data,
                       uintptr_t dwData, std::function<void(bool, LRESULT)> done) {
    // On true the message is queued and done is called later on the window's thread, by Complete
    // or, if that thread ends first, by ReleaseQueue with false. On false done is dropped without
    // a call, and the caller has to answer the sender.
    auto s = std::make_shared<SentMsg>();
    s->hwnd = h;
    s->message = m;
    s->wParam = wp;
    s->lParam = lp;
    s->sender = sender;
    s->done = std::move(done);
    if (m == WM_COPYDATA) {
        s->hasData = true;
        s->data = std::move(data);
        s->dwData = dwData;
    }
    std::shared_ptr<Queue> q;
    {
        std::lock_guard<std::mutex> g(G().lock);
        auto rec = FindLocked(h);
        if (!rec || rec->queue->dead || rec->destroying) return false;
        if (!rec->obj || !rec->obj->AcceptsRemoteMessage(m)) return false;
        q = rec->queue;
        q->sent.push_back(s);
    }
    q->Wake();
    return true;
}

bool WaitHandlingSent(int fd, short events, UINT flags, uint32_t timeoutMs) {
    auto q = MyQueue();
    const bool hasDeadline = timeoutMs != INFINITE;
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        q->Drain();
        // Handles messages sent to this thread while it waits for fd, so two processes that send
        // to each other do not block each other. Posted messages and timers are left for the
        // message loop.
        if (!(flags & SMTO_BLOCK))
            while (HandleOneSent(*q)) {
            }
        pollfd p{fd, events, 0};
        int left = LeftMs(hasDeadline, deadline);
        // Errors and a hang-up on fd also count as ready, because PollQueue answers for any
        // revents. The caller learns of them when it reads.
        if (PollQueue(*q, &p, 1, left)) return true;
        if (left == 0) return false;
    }
}

// ---- UI threads ----

struct WinThread::State {
    std::thread thread;
    Event started{true, false};
    Event ended{true, false};
};

WinThread::~WinThread() {
    if (!m_state) return;
    if (m_state->thread.joinable()) {
        // A thread still running is asked to leave its message loop and then waited for, so the
        // destructor lasts as long as the handler that is running.
        if (m_state->ended.Wait(0) != WAIT_OBJECT_0)
            ::plat::PostThreadMessage(m_nThreadID, WM_QUIT, 0, 0);
        m_state->thread.join();
    }
    delete m_state;
}

bool WinThread::CreateThread() {
    if (m_state) return false;
    m_state = new State;
    m_state->thread = std::thread([this] { Main(); });
    // Waits until the new thread has its queue and m_nThreadID is set, so a message posted right
    // after CreateThread arrives. It does not wait for InitInstance.
    m_state->started.Wait();
    return true;
}

void WinThread::Main() {
    MyQueue();
    m_nThreadID = GetCurrentThreadId();
    m_state->started.Set();
    // Run ends by calling ExitInstance itself, so ExitInstance is called once on either path.
    int code = InitInstance() ? Run() : ExitInstance();
    m_exitCode = code;
    // The queue goes before the thread is reported ended, so that later posts fail.
    if (t_holder.queue) ReleaseQueue(std::move(t_holder.queue));
    m_state->ended.Set();
}

int WinThread::Run() {
    MSG msg;
    // Checked between messages: EndThread called from a handler lets that handler finish, and no
    // further message is taken. It wakes nobody, so a thread that is asleep sees it after its next
    // message.
    while (!m_end) {
        int r = GetMessage(&msg);
        if (r <= 0) {
            m_exitCode = r == 0 ? int(msg.wParam) : -1;
            break;
        }
        if (!PreTranslateMessage(&msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    return ExitInstance();
}

bool WinThread::PreTranslateMessage(MSG* msg) {
    // Thread timers have no window either, so their WM_TIMER passes through OnThreadMessage first.
    // If that answers true the message counts as handled and the timer's procedure is not called.
    return !msg->hwnd && OnThreadMessage(*msg);
}

void WinThread::EndThread(int exitCode) {
    m_exitCode = exitCode;
    m_end = true;
}

BOOL WinThread::PostThreadMessage(UINT m, WPARAM wp, LPARAM lp) {
    return m_nThreadID ? ::plat::PostThreadMessage(m_nThreadID, m, wp, lp) : 0;
}

uint32_t WinThread::Wait(uint32_t timeoutMs) {
    // An object that has started no thread has nothing to wait for and answers at once as if it
    // had ended.
    return m_state ? m_state->ended.Wait(timeoutMs) : WAIT_OBJECT_0;
}

}  // namespace plat

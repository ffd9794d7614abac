// Windows and message queues: dispatch order, posts to gone targets, sends between threads,
// timers on the fake clock, coalesced painting and the UI thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/sync.h"
#include "platform/window.h"

namespace {

using namespace plat;

// Records every message it gets, with the thread that handled it.
class Recorder : public Window {
public:
    LRESULT WindowProc(UINT m, WPARAM wp, LPARAM lp) override {
        // Only these messages are noted, so that tests can compare whole lists without the other
        // traffic of a window's life. WM_SIZE, for one, is not noted but still reaches onMessage.
        // The three vectors grow together: the same index in each belongs to the same message.
        if (m >= WM_USER || m == WM_PAINT || m == WM_TIMER || m == WM_MOUSEMOVE || m == WM_CREATE ||
            m == WM_DESTROY || m == WM_COPYDATA || m == WM_SHOWWINDOW) {
            messages.push_back(m);
            params.push_back(wp);
            threads.push_back(GetCurrentThreadId());
        }
        // BeginPaint hands over the update rectangle and marks it as painted. Without it the area
        // would stay invalid.
        if (m == WM_PAINT) {
            PAINTSTRUCT ps;
            BeginPaint(m_hWnd, &ps);
            painted.push_back(ps.rcPaint);
            EndPaint(m_hWnd, &ps);
            return 0;
        }
        if (m == WM_COPYDATA) {
            // The sender's data may be used only during this call, hence the copy. It goes by
            // length, so zero bytes inside it survive, and the answer dwData + 1 lets the sender
            // see that its number arrived.
            auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lp);
            copied.assign(static_cast<const char*>(cds->lpData), cds->cbData);
            return LRESULT(cds->dwData + 1);
        }
        if (m == WM_USER + 50) return LRESULT(wp * 2);
        // WM_NCCREATE stays with the default handling, because a handler answering 0 to it would
        // refuse the window. Once onMessage is set it replaces Default() for the rest, but
        // WM_PAINT, WM_COPYDATA and WM_USER + 50 are answered above and never get to it.
        if (onMessage && m != WM_NCCREATE) return onMessage(m, wp, lp);
        return Default();
    }
    // Makes a window titled "rec" at the origin, hidden unless the style has WS_VISIBLE. A test
    // that needs onMessage to see the creation messages must set it before this call.
    bool Make(uint32_t style = WS_POPUP, int w = 100, int h = 80, HWND parent = 0,
              const char* cls = nullptr) {
        return CreateEx(0, cls, "rec", style, RECT{0, 0, w, h}, parent, 0);
    }
    std::vector<UINT> messages;
    std::vector<WPARAM> params;
    std::vector<DWORD> threads;
    std::vector<RECT> painted;
    std::string copied;
    std::function<LRESULT(UINT, WPARAM, LPARAM)> onMessage;
};

// Takes and dispatches everything waiting; answers the messages taken, WM_QUIT included.
std::vector<UINT> Pump() {
    std::vector<UINT> got;
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
        got.push_back(msg.message);
        // WM_QUIT is meant for the loop and not for a window, so it is noted but not dispatched.
        // The loop goes on after it, and so still takes the paint and timer messages that rank
        // behind it.
        if (msg.message != WM_QUIT) DispatchMessage(&msg);
    }
    return got;
}

// Polls on real time, so a fake clock that stands still cannot make it hang. It takes no messages
// for the calling thread: a send to one of that thread's windows stays pending meanwhile. The
// condition is tried before the deadline, so one that already holds succeeds at once.
bool WaitUntil(const std::function<bool()>& cond, int ms = 5000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!cond()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST(Window, DispatchOrderIsSentPostedQuitPaintTimer) {
    FakeClock clock(1000);
    clock.Install();
    Recorder w;
    ASSERT_TRUE(w.Make(WS_POPUP | WS_VISIBLE));
    // Clears away the first paint of the visible window, so that the lists compared below hold
    // only what this test causes.
    Pump();
    w.messages.clear();

    // The causes are set up roughly in reverse of the expected order, the timer first and the sent
    // message last. A queue that merely kept the order of arrival would fail.
    SetTimer(w.m_hWnd, 7, 10);
    clock.Advance(10);
    InvalidateRect(w.m_hWnd, nullptr, 0);
    PostMessage(w.m_hWnd, WM_USER + 1, 0, 0);
    PostInputMessage(w.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(3, 4), POINT{3, 4});
    PostQuitMessage(5);
    std::thread sender([&] { SendMessage(w.m_hWnd, WM_USER + 2, 0, 0); });
    // Makes sure that the send is pending before anything is taken. The sender is blocked until
    // Pump handles its message, so joining the thread before Pump would never return.
    ASSERT_TRUE(WaitUntil([] { return GetQueueStatus(QS_SENDMESSAGE) != 0; }));

    std::vector<UINT> taken = Pump();
    sender.join();
    // The sent message is handled inside PeekMessage and never taken.
    EXPECT_EQ(taken, (std::vector<UINT>{WM_USER + 1, WM_MOUSEMOVE, WM_QUIT, WM_PAINT, WM_TIMER}));
    EXPECT_EQ(w.messages,
              (std::vector<UINT>{WM_USER + 2, WM_USER + 1, WM_MOUSEMOVE, WM_PAINT, WM_TIMER}));
}

TEST(Window, PostsToGoneWindowsAndThreadsFail) {
    Recorder w;
    ASSERT_TRUE(w.Make());
    const HWND h = w.m_hWnd;
    EXPECT_TRUE(PostMessage(h, WM_USER + 1, 0, 0));
    ASSERT_TRUE(w.DestroyWindow());
    EXPECT_EQ(w.m_hWnd, 0u);
    EXPECT_FALSE(IsWindow(h));
    EXPECT_FALSE(PostMessage(h, WM_USER + 1, 0, 0));
    // A live Recorder would answer 8, twice the 4 passed in; 0 shows that no window procedure ran.
    EXPECT_EQ(SendMessage(h, WM_USER + 50, 4, 0), 0);
    EXPECT_EQ(Pump(), std::vector<UINT>{});  // what was queued for it went with it

    Recorder again;  // handles are never given twice
    ASSERT_TRUE(again.Make());
    EXPECT_NE(again.m_hWnd, h);

    DWORD tid = 0;
    std::thread t([&] {
        MSG msg;
        PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE);  // makes the queue
        tid = GetCurrentThreadId();
    });
    t.join();
    EXPECT_NE(tid, 0u);
    // The thread did have a queue, made by its PeekMessage, so the failure shows that the queue
    // went away with the thread.
    EXPECT_FALSE(PostThreadMessage(tid, WM_USER, 0, 0));
    EXPECT_FALSE(PostThreadMessage(999999, WM_USER, 0, 0));
}

// Covers a window made through an object and one made with a bare CreateWindowEx call. The
// object's m_hWnd is still set afterwards, unlike after DestroyWindow, so a handle that is not 0
// does not prove that its window exists.
TEST(Window, WindowsOfAThreadThatEndsAreGone) {
    Recorder object;  // outlives the thread that made its window
    HWND h = 0;
    std::thread t([&] {
        object.Make();
        h = CreateWindowEx(0, nullptr, "left", WS_POPUP, 0, 0, 10, 10, 0, 0);
    });
    t.join();
    ASSERT_NE(h, 0u);
    ASSERT_NE(object.m_hWnd, 0u);
    for (HWND gone : {h, object.m_hWnd}) {
        EXPECT_FALSE(IsWindow(gone));
        EXPECT_FALSE(PostMessage(gone, WM_USER, 0, 0));
    }
}

// A UI thread owning one window; handlers run there.
class Worker : public WinThread {
public:
    // Runs on the new thread, which thereby owns the window. The object exists a moment before its
    // handle does, so the tests wait for both.
    bool InitInstance() override {
        window = std::make_unique<Recorder>();
        return window->Make();
    }
    int ExitInstance() override {
        // The window has to go here, while its own thread still runs, since another thread may not
        // destroy it. The base class then supplies the exit code given to EndThread.
        window.reset();
        return WinThread::ExitInstance();
    }
    bool OnThreadMessage(const MSG& msg) override {
        threadMessages.push_back(msg.message);
        if (msg.message == WM_USER + 9) EndThread(int(msg.wParam));
        return true;
    }
    std::unique_ptr<Recorder> window;
    std::vector<UINT> threadMessages;
};

TEST(Window, SendToAnotherThreadRunsThereAndWaits) {
    Worker worker;
    ASSERT_TRUE(worker.CreateThread());
    ASSERT_TRUE(WaitUntil([&] { return worker.window && worker.window->m_hWnd; }));
    const HWND h = worker.window->m_hWnd;
    // The answer 42 is 21 doubled by the worker's Recorder, so the result of the handler travels
    // back across the threads.
    EXPECT_EQ(SendMessage(h, WM_USER + 50, 21, 0), 42);
    EXPECT_EQ(worker.window->threads.back(), worker.m_nThreadID);
    pid_t pid = 0;
    EXPECT_EQ(GetWindowThreadProcessId(h, &pid), worker.m_nThreadID);
    EXPECT_EQ(pid, GetCurrentProcessId());

    // A handler that sends back to a window of the waiting thread does not dead-lock: the
    // waiting thread handles it while it waits.
    Recorder mine;
    ASSERT_TRUE(mine.Make());
    worker.window->onMessage = [&](UINT m, WPARAM, LPARAM) -> LRESULT {
        // The test's thread is waiting in its own SendMessage when this call comes back to it. Its
        // window answers 5 * 2 = 10, and the 1 added here makes the 11 expected below.
        if (m == WM_USER + 60) return SendMessage(mine.m_hWnd, WM_USER + 50, 5, 0) + 1;
        return 0;
    };
    EXPECT_EQ(SendMessage(h, WM_USER + 60, 0, 0), 11);
    EXPECT_EQ(mine.threads.back(), GetCurrentThreadId());

    // WM_COPYDATA travels as a copy.
    char bytes[] = "abc\0def";
    // Seven bytes take in the zero in the middle but not the one that ends the literal. The number
    // 41 comes back as 42.
    COPYDATASTRUCT cds{41, 7, bytes};
    DWORD_PTR result = 0;
    EXPECT_TRUE(
        SendMessageTimeout(h, WM_COPYDATA, mine.m_hWnd, LPARAM(&cds), SMTO_NORMAL, 5000, &result));
    EXPECT_EQ(result, 42u);
    EXPECT_EQ(worker.window->copied, std::string("abc\0def", 7));

    // The first message must be handled before the second ends the thread, which the list of both
    // checks. The 3 in wParam becomes the exit code.
    worker.PostThreadMessage(WM_USER + 8, 0, 0);
    worker.PostThreadMessage(WM_USER + 9, 3, 0);
    EXPECT_EQ(worker.Wait(5000), WAIT_OBJECT_0);
    EXPECT_EQ(worker.GetExitCode(), 3);
    EXPECT_EQ(worker.threadMessages, (std::vector<UINT>{WM_USER + 8, WM_USER + 9}));
    EXPECT_FALSE(IsWindow(h));
    EXPECT_FALSE(worker.PostThreadMessage(WM_USER, 0, 0));
}

TEST(Window, SendTimesOutWhileTheReceiverIsBusy) {
    Worker worker;
    ASSERT_TRUE(worker.CreateThread());
    ASSERT_TRUE(WaitUntil([&] { return worker.window && worker.window->m_hWnd; }));
    const HWND h = worker.window->m_hWnd;
    // Both are manual-reset events that start unset. The handler sets busy once it is inside, and
    // release lets it out again; its wait is limited, so a failed test cannot block the worker for
    // good.
    Event release(true, false), busy(true, false);
    std::atomic<int> handled{0};
    worker.window->onMessage = [&](UINT m, WPARAM, LPARAM) -> LRESULT {
        if (m == WM_USER + 70) {
            busy.Set();
            release.Wait(5000);
        }
        if (m == WM_USER + 71) ++handled;
        return 0;
    };
    // Posted and not sent, since a send would hold up this thread until the handler returned.
    ASSERT_TRUE(PostMessage(h, WM_USER + 70, 0, 0));  // keeps the thread busy
    ASSERT_EQ(busy.Wait(5000), WAIT_OBJECT_0);
    DWORD_PTR result = 99;
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(SendMessageTimeout(h, WM_USER + 71, 0, 0, SMTO_NORMAL, 100, &result));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
    release.Set();
    // Not handled late either: the message was taken back when the time ran out.
    EXPECT_EQ(SendMessage(h, WM_USER + 50, 1, 0), 2);
    EXPECT_EQ(handled.load(), 0);
}

TEST(Window, TimersRunOnTheFakeClockCoalescedAndNotReentered) {
    FakeClock clock(0xFFFFFFF0u);  // the tick wraps during the test
    clock.Install();
    Recorder w;
    ASSERT_TRUE(w.Make());
    Pump();
    w.messages.clear();
    w.params.clear();

    // The timer is due at 0xFFFFFFF0 + 100, which wraps to 0x54. Comparing plain tick values would
    // take it as due at once; the checks at 99 and 100 ms show that the elapsed time is what
    // counts.
    SetTimer(w.m_hWnd, 1, 100);
    clock.Advance(99);
    EXPECT_EQ(Pump(), std::vector<UINT>{});
    clock.Advance(1);
    EXPECT_EQ(Pump(), std::vector<UINT>{WM_TIMER});
    clock.Advance(1000);  // ten periods pass: one WM_TIMER
    EXPECT_EQ(Pump(), std::vector<UINT>{WM_TIMER});
    EXPECT_EQ(w.params, (std::vector<WPARAM>{1, 1}));

    // A timer procedure, and a thread timer, both without a window procedure call.
    static std::vector<std::pair<HWND, UINT_PTR>> calls;
    static FakeClock* s_clock;
    s_clock = &clock;
    calls.clear();
    TIMERPROC proc = [](HWND h, UINT m, UINT_PTR id, DWORD) {
        EXPECT_EQ(m, WM_TIMER);
        calls.emplace_back(h, id);
        // Nests on the very first call only. Without the check on the size, the window timer's
        // second call would start another nested loop.
        if (id == 2 && calls.size() == 1) {
            // A nested loop inside the procedure: this timer is not run again meanwhile,
            // the other one is.
            s_clock->Advance(500);
            Pump();
        }
    };
    KillTimer(w.m_hWnd, 1);
    SetTimer(w.m_hWnd, 2, 50, proc);
    UINT_PTR tt = SetTimer(0, 0, 200, proc);
    ASSERT_NE(tt, 0u);
    // Only the 50 ms timer is due now. Its procedure moves the clock on by 500, which makes both
    // due: the nested Pump runs the thread timer once, although two of its periods have passed,
    // and the outer Pump then runs the window timer again.
    clock.Advance(50);
    w.messages.clear();
    Pump();
    // After the nested loop the window timer is due again and runs once more.
    EXPECT_EQ(calls,
              (std::vector<std::pair<HWND, UINT_PTR>>{{w.m_hWnd, 2}, {0, tt}, {w.m_hWnd, 2}}));
    EXPECT_EQ(w.messages, std::vector<UINT>{});
    EXPECT_TRUE(KillTimer(0, tt));
    EXPECT_TRUE(KillTimer(w.m_hWnd, 2));
    EXPECT_FALSE(KillTimer(w.m_hWnd, 2));
    clock.Advance(1000);
    EXPECT_EQ(Pump(), std::vector<UINT>{});

    // A WM_TIMER posted with an address in lParam calls nothing: only registered procedures run.
    w.messages.clear();
    // Pump still takes this message, but dispatching it reaches neither a procedure nor the
    // window, as the empty list shows.
    PostMessage(w.m_hWnd, WM_TIMER, 77, LPARAM(0x1234));
    EXPECT_EQ(Pump(), std::vector<UINT>{WM_TIMER});
    EXPECT_EQ(w.messages, std::vector<UINT>{});
}

TEST(Window, AThreadLoopWakesForTimersOfTheFakeClock) {
    FakeClock clock(5000);
    clock.Install();
    std::atomic<int> ticks{0};
    static std::atomic<int>* s_ticks;
    s_ticks = &ticks;
    std::atomic<DWORD> tid{0};
    std::thread loop([&] {
        SetTimer(0, 0, 5, [](HWND, UINT, UINT_PTR, DWORD) { ++*s_ticks; });
        // Published after SetTimer, so that the test cannot advance the clock before the timer has
        // its starting time.
        tid = GetCurrentThreadId();
        RunMessageLoop();
    });
    ASSERT_TRUE(WaitUntil([&] { return tid != 0; }));
    // Real time passes for four of the timer's periods, yet no tick may come.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(ticks.load(), 0);  // the fake time stands still
    clock.Advance(5);
    // The first tick must be seen before the clock moves again; two periods passing together could
    // merge into a single tick.
    EXPECT_TRUE(WaitUntil([&] { return ticks == 1; }));
    clock.Advance(5);
    EXPECT_TRUE(WaitUntil([&] { return ticks == 2; }));
    PostThreadMessage(tid, WM_QUIT, 0, 0);
    loop.join();
}

TEST(Window, PaintIsCoalescedIntoOneUpdateRectangle) {
    Recorder w;
    ASSERT_TRUE(w.Make(WS_POPUP, 200, 100));
    InvalidateRect(w.m_hWnd, nullptr, 0);  // hidden: no WM_PAINT until it is shown
    EXPECT_EQ(Pump(), std::vector<UINT>{});
    ShowWindow(w.m_hWnd, SW_SHOW);
    EXPECT_EQ(Pump(), std::vector<UINT>{WM_PAINT});
    w.painted.clear();
    // The rectangle around both is {10, 5, 60, 300}, and the window's height of 100 cuts the
    // bottom to 100.
    RECT a{10, 10, 20, 20}, b{50, 5, 60, 300};
    InvalidateRect(w.m_hWnd, &a, 0);
    InvalidateRect(w.m_hWnd, &b, 0);
    EXPECT_EQ(Pump(), std::vector<UINT>{WM_PAINT});
    ASSERT_EQ(w.painted.size(), 1u);
    EXPECT_EQ(w.painted[0], (RECT{10, 5, 60, 100}));  // clipped to the client area

    // A handler that ignores WM_PAINT is not called again for the same area.
    Recorder lazy;
    lazy.onMessage = [](UINT, WPARAM, LPARAM) { return LRESULT(0); };
    ASSERT_TRUE(lazy.Make(WS_POPUP | WS_VISIBLE));
    Pump();
    InvalidateRect(lazy.m_hWnd, nullptr, 0);
    EXPECT_EQ(Pump(), std::vector<UINT>{WM_PAINT});
    EXPECT_EQ(Pump(), std::vector<UINT>{});

    // Nothing to paint in a window without area; a shown window paints itself once.
    Recorder empty;
    ASSERT_TRUE(empty.Make(WS_POPUP | WS_VISIBLE, 0, 0));
    // The call succeeds even with nothing to paint; what must not appear is a pending paint.
    EXPECT_TRUE(InvalidateRect(empty.m_hWnd, nullptr, 0));
    EXPECT_FALSE(GetQueueStatus(QS_PAINT));
    Recorder shown;
    ASSERT_TRUE(shown.Make(WS_POPUP | WS_VISIBLE, 30, 30));
    // Nothing has been pumped yet, so the paint is still pending and WM_SHOWWINDOW is the last
    // message noted.
    EXPECT_EQ(shown.messages.back(), WM_SHOWWINDOW);
    EXPECT_TRUE(IsWindowVisible(shown.m_hWnd));
    EXPECT_EQ(Pump(), std::vector<UINT>{WM_PAINT});
    EXPECT_EQ(shown.painted.back(), (RECT{0, 0, 30, 30}));
}

TEST(Window, ClassesFindWindowAndDestroyingTrees) {
    static int procCalls = 0;
    WNDCLASS wc;
    wc.lpszClassName = "Test Socket Window";
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m == WM_USER) ++procCalls;
        return DefWindowProc(h, m, wp, lp);
    };
    ASSERT_NE(RegisterClass(wc), 0);
    EXPECT_EQ(RegisterClass(wc), 0);  // taken
    // Class names are matched without regard to case, while GetClassName gives the spelling used
    // at registration.
    HWND hidden = CreateWindowEx(0, "test socket WINDOW", "", WS_POPUP, 0, 0, 0, 0, 0, 0);
    ASSERT_NE(hidden, 0u);
    EXPECT_EQ(GetClassName(hidden), "Test Socket Window");
    SendMessage(hidden, WM_USER, 0, 0);
    EXPECT_EQ(procCalls, 1);
    EXPECT_EQ(FindWindow("TEST SOCKET WINDOW"), hidden);
    EXPECT_EQ(FindWindow("Test Socket Window", "other title"), 0u);
    EXPECT_EQ(CreateWindowEx(0, "No Such Class", "", 0, 0, 0, 0, 0, 0, 0), 0u);
    EXPECT_FALSE(UnregisterClass("Test Socket Window"));  // a window still uses it

    Recorder parent, child, popup;
    // This window uses the class too, and so keeps it registered after the first one is destroyed.
    // The class can be removed only once both are gone.
    ASSERT_TRUE(parent.Make(WS_POPUP, 100, 100, 0, "Test Socket Window"));
    ASSERT_TRUE(child.Make(WS_CHILD, 10, 10, parent.m_hWnd));
    ASSERT_TRUE(popup.Make(WS_POPUP, 10, 10, parent.m_hWnd));
    EXPECT_EQ(FindWindow("Test Socket Window"), hidden);  // first in creation order
    // All three recorders are titled "rec"; the parent was made first.
    EXPECT_EQ(FindWindow(nullptr, "rec"), parent.m_hWnd);
    EXPECT_TRUE(DestroyWindow(hidden));
    EXPECT_EQ(FindWindow("Test Socket Window"), parent.m_hWnd);

    // Recorder has no handling of its own for WM_CLOSE, so it falls through to Default(). The
    // child and the owned popup go down with the parent, and their objects' handles are cleared.
    SendMessage(parent.m_hWnd, WM_CLOSE, 0, 0);  // default processing destroys
    EXPECT_FALSE(IsWindow(parent.m_hWnd));
    EXPECT_EQ(child.m_hWnd, 0u);
    EXPECT_EQ(popup.m_hWnd, 0u);
    EXPECT_EQ(child.messages.back(), WM_DESTROY);
    EXPECT_TRUE(UnregisterClass("Test Socket Window"));

    // WM_CREATE answering -1 refuses the window.
    Recorder refused;
    refused.onMessage = [](UINT m, WPARAM, LPARAM) { return LRESULT(m == WM_CREATE ? -1 : 0); };
    EXPECT_FALSE(refused.Make());
    EXPECT_EQ(refused.m_hWnd, 0u);
    // Another thread cannot destroy a window it does not own.
    Recorder mine;
    ASSERT_TRUE(mine.Make());
    // Starts as true, so the false checked below must have come from the other thread's call.
    BOOL destroyed = 1;
    std::thread([&] { destroyed = DestroyWindow(mine.m_hWnd); }).join();
    EXPECT_FALSE(destroyed);
    EXPECT_TRUE(IsWindow(mine.m_hWnd));
}

// Objects that go away with their window, in either of the two usual places.
class SelfDeleting : public Window {
public:
    explicit SelfDeleting(bool inDestroy, int* deleted)
        : m_inDestroy(inDestroy), m_deleted(deleted) {}
    ~SelfDeleting() override { ++*m_deleted; }
    LRESULT WindowProc(UINT m, WPARAM wp, LPARAM lp) override {
        if (m == WM_DESTROY && m_inDestroy) {
            // After this line no member may be touched and the base class not called, hence the
            // immediate return.
            delete this;
            return 0;
        }
        return Window::WindowProc(m, wp, lp);
    }
    // The other place for deletion, used only when WM_DESTROY left the object alive.
    void PostNcDestroy() override {
        if (!m_inDestroy) delete this;
    }

private:
    bool m_inDestroy;
    int* m_deleted;
};

TEST(Window, AnObjectMayDeleteItselfWhileItsWindowIsDestroyed) {
    int deleted = 0;
    for (bool inDestroy : {true, false}) {
        auto* w = new SelfDeleting(inDestroy, &deleted);
        ASSERT_TRUE(w->CreateEx(0, nullptr, "gone", WS_POPUP, RECT{0, 0, 5, 5}, 0, 0));
        // The handle is copied first, because w points to a deleted object once DestroyWindow
        // returns.
        const HWND h = w->m_hWnd;
        EXPECT_TRUE(DestroyWindow(h));
        EXPECT_FALSE(IsWindow(h));
    }
    // One deletion for each round: a missed or a repeated one would change the count.
    EXPECT_EQ(deleted, 2);
}

TEST(Window, SizeMessagesFollowMinimiseAndRestore) {
    std::vector<std::pair<WPARAM, LPARAM>> sizes;
    Recorder w;
    w.onMessage = [&](UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        // WM_SIZE is not among the messages Recorder notes, so it is collected here with both
        // parameters, the kind of change and the packed width and height.
        if (m == WM_SIZE) sizes.emplace_back(wp, lp);
        return 0;
    };
    ASSERT_TRUE(w.Make(WS_POPUP, 300, 200));
    ShowWindow(w.m_hWnd, SW_SHOW);
    ShowWindow(w.m_hWnd, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(w.m_hWnd));
    ShowWindow(w.m_hWnd, SW_RESTORE);
    MoveWindow(w.m_hWnd, 5, 5, 320, 200, false);
    using P = std::pair<WPARAM, LPARAM>;
    // Creating and showing the window yield one message together, minimising reports a size of 0,
    // restoring brings back 300 x 200, and the move reports its new width.
    EXPECT_EQ(sizes, (std::vector<P>{P{SIZE_RESTORED, MAKELPARAM(300, 200)}, P{SIZE_MINIMIZED, 0},
                                     P{SIZE_RESTORED, MAKELPARAM(300, 200)},
                                     P{SIZE_RESTORED, MAKELPARAM(320, 200)}}));
    // The window now stands at (5, 5), so the screen point (10, 10) is (5, 5) inside it.
    POINT p{10, 10};
    ScreenToClient(w.m_hWnd, &p);
    EXPECT_EQ(p.x, 5);
    EXPECT_EQ(p.y, 5);
}

}  // namespace

// Windows and their messages without a screen: 32-bit handles, window classes, window objects
// with a virtual WindowProc owned by the thread that created them, one message queue per thread,
// the message loop, sent/posted/thread messages, timers, coalesced painting and WM_QUIT.
// A thread takes its messages in this order: sent, posted and input, quit, paint, timers.
// Posts to a window or thread that is gone fail, so that the sender can free what it attached.
// Windows of other processes are reached through the bus (platform/bus.h) once it is joined.
#pragma once
#include <poll.h>

#include <sys/types.h>

#include <cstdint>
#include <string>
#include "platform/sync.h"  // the WAIT_ answers of MsgWaitForFds

namespace plat {

using HWND = uint32_t;  // 0 is no window; never a pointer, the same in every process
using UINT = uint32_t;
using DWORD = uint32_t;
using BOOL = int;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using UINT_PTR = uintptr_t;
using DWORD_PTR = uintptr_t;
using ATOM = uint16_t;

struct POINT {
    int32_t x = 0;
    int32_t y = 0;
};
struct SIZE {
    int32_t cx = 0;
    int32_t cy = 0;
};
struct RECT {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};
inline bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline constexpr LPARAM MAKELPARAM(int lo, int hi) {
    return LPARAM(uint32_t(uint16_t(lo)) | (uint32_t(uint16_t(hi)) << 16));
}
inline constexpr uint16_t LOWORD(uintptr_t v) {
    return uint16_t(v & 0xFFFF);
}
inline constexpr uint16_t HIWORD(uintptr_t v) {
    return uint16_t((v >> 16) & 0xFFFF);
}
// Signed coordinates packed in an lParam.
inline constexpr int GET_X_LPARAM(LPARAM v) {
    return int16_t(LOWORD(uintptr_t(v)));
}
inline constexpr int GET_Y_LPARAM(LPARAM v) {
    return int16_t(HIWORD(uintptr_t(v)));
}
inline bool IsRectEmpty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}
// The smallest rectangle holding both; an empty one counts as nothing.
RECT UnionRect(const RECT& a, const RECT& b);

// The payload of WM_COPYDATA. Between threads and processes the bytes are copied, so the
// receiver's lpData is valid only while it handles the message.
struct COPYDATASTRUCT {
    uintptr_t dwData = 0;
    uint32_t cbData = 0;
    void* lpData = nullptr;
};

// WM_GETMINMAXINFO (lParam points at it): what a top-level window allows before it is sized.
// ptMaxSize and ptMaxPosition are the maximised size and place (0 x 0: keep the size asked);
// the tracking sizes bound every size. The defaults bound nothing.
struct MINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize{32767, 32767};
};

struct MSG {
    HWND hwnd = 0;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD time = 0;
    POINT pt;
};

struct CREATESTRUCT {
    void* lpCreateParams = nullptr;
    HWND hwndParent = 0;
    UINT id = 0;
    int32_t cy = 0;
    int32_t cx = 0;
    int32_t y = 0;
    int32_t x = 0;
    uint32_t style = 0;
    const char* lpszName = nullptr;
    const char* lpszClass = nullptr;
    uint32_t dwExStyle = 0;
};

struct PAINTSTRUCT {
    intptr_t hdc = 0;  // no device context without a display
    BOOL fErase = 0;
    RECT rcPaint;
};

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);

struct WNDCLASS {
    uint32_t style = 0;
    WNDPROC lpfnWndProc = nullptr;  // nullptr: DefWindowProc
    intptr_t hCursor = 0;           // kept for the display
    intptr_t hbrBackground = 0;
    const char* lpszClassName = nullptr;
};

// Messages.
inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_MOVE = 0x0003;
inline constexpr UINT WM_SIZE = 0x0005;
inline constexpr UINT WM_ACTIVATE = 0x0006;
inline constexpr UINT WM_SETFOCUS = 0x0007;
inline constexpr UINT WM_KILLFOCUS = 0x0008;
inline constexpr UINT WM_ENABLE = 0x000A;
inline constexpr UINT WM_SETTEXT = 0x000C;
inline constexpr UINT WM_GETTEXT = 0x000D;
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_QUIT = 0x0012;
inline constexpr UINT WM_ERASEBKGND = 0x0014;
inline constexpr UINT WM_SHOWWINDOW = 0x0018;
inline constexpr UINT WM_ACTIVATEAPP = 0x001C;
inline constexpr UINT WM_SETCURSOR = 0x0020;
inline constexpr UINT WM_MOUSEACTIVATE = 0x0021;
inline constexpr UINT WM_GETMINMAXINFO = 0x0024;
inline constexpr UINT WM_WINDOWPOSCHANGING = 0x0046;
inline constexpr UINT WM_WINDOWPOSCHANGED = 0x0047;
inline constexpr UINT WM_COPYDATA = 0x004A;
inline constexpr UINT WM_SETICON = 0x0080;  // wParam ICON_BIG or ICON_SMALL, lParam the icon
inline constexpr UINT WM_NCCREATE = 0x0081;
inline constexpr UINT WM_NCHITTEST = 0x0084;
inline constexpr UINT WM_NCDESTROY = 0x0082;
inline constexpr UINT WM_KEYDOWN = 0x0100;
inline constexpr UINT WM_KEYUP = 0x0101;
inline constexpr UINT WM_CHAR = 0x0102;
inline constexpr UINT WM_SYSKEYDOWN = 0x0104;
inline constexpr UINT WM_SYSKEYUP = 0x0105;
inline constexpr UINT WM_SYSCHAR = 0x0106;
inline constexpr UINT WM_IME_STARTCOMPOSITION = 0x010D;
inline constexpr UINT WM_IME_ENDCOMPOSITION = 0x010E;
inline constexpr UINT WM_IME_COMPOSITION = 0x010F;
inline constexpr UINT WM_INITDIALOG = 0x0110;
inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr UINT WM_SYSCOMMAND = 0x0112;
inline constexpr UINT WM_TIMER = 0x0113;
inline constexpr UINT WM_CTLCOLORSTATIC = 0x0138;
inline constexpr UINT WM_MOUSEFIRST = 0x0200;
inline constexpr UINT WM_MOUSEMOVE = 0x0200;
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_LBUTTONUP = 0x0202;
inline constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
inline constexpr UINT WM_RBUTTONDOWN = 0x0204;
inline constexpr UINT WM_RBUTTONUP = 0x0205;
inline constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
inline constexpr UINT WM_MBUTTONDOWN = 0x0207;
inline constexpr UINT WM_MBUTTONUP = 0x0208;
inline constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
inline constexpr UINT WM_MOUSEWHEEL = 0x020A;
inline constexpr UINT WM_MOUSELAST = 0x020A;
inline constexpr UINT WM_CAPTURECHANGED = 0x0215;
inline constexpr UINT WM_IME_CHAR = 0x0286;
inline constexpr UINT WM_MOUSELEAVE = 0x02A3;
inline constexpr UINT WM_USER = 0x0400;
inline constexpr UINT WM_APP = 0x8000;

// WM_NCHITTEST answers.
inline constexpr LRESULT HTCLIENT = 1;
inline constexpr LRESULT HTCAPTION = 2;

// Key and button states in the wParam of mouse messages.
inline constexpr WPARAM MK_LBUTTON = 0x0001;
inline constexpr WPARAM MK_RBUTTON = 0x0002;
inline constexpr WPARAM MK_SHIFT = 0x0004;
inline constexpr WPARAM MK_CONTROL = 0x0008;
inline constexpr WPARAM MK_MBUTTON = 0x0010;

// WM_SIZE kinds.
inline constexpr WPARAM SIZE_RESTORED = 0;
inline constexpr WPARAM SIZE_MINIMIZED = 1;
inline constexpr WPARAM SIZE_MAXIMIZED = 2;

// ShowWindow commands.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_SHOWMAXIMIZED = 3;
inline constexpr int SW_MAXIMIZE = 3;
inline constexpr int SW_SHOWNOACTIVATE = 4;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_SHOWNA = 8;
inline constexpr int SW_RESTORE = 9;

// Window styles.
inline constexpr uint32_t WS_OVERLAPPED = 0x00000000;
inline constexpr uint32_t WS_POPUP = 0x80000000;
inline constexpr uint32_t WS_CHILD = 0x40000000;
inline constexpr uint32_t WS_MINIMIZE = 0x20000000;
inline constexpr uint32_t WS_VISIBLE = 0x10000000;
inline constexpr uint32_t WS_DISABLED = 0x08000000;
inline constexpr uint32_t WS_CLIPSIBLINGS = 0x04000000;
inline constexpr uint32_t WS_CLIPCHILDREN = 0x02000000;
inline constexpr uint32_t WS_MAXIMIZE = 0x01000000;
inline constexpr uint32_t WS_CAPTION = 0x00C00000;
inline constexpr uint32_t WS_BORDER = 0x00800000;
inline constexpr uint32_t WS_SYSMENU = 0x00080000;
inline constexpr uint32_t WS_THICKFRAME = 0x00040000;
inline constexpr uint32_t WS_MINIMIZEBOX = 0x00020000;
inline constexpr uint32_t WS_MAXIMIZEBOX = 0x00010000;
inline constexpr uint32_t WS_EX_TOPMOST = 0x00000008;
inline constexpr uint32_t WS_EX_TOOLWINDOW = 0x00000080;

// Class styles.
inline constexpr uint32_t CS_VREDRAW = 0x0001;
inline constexpr uint32_t CS_HREDRAW = 0x0002;
inline constexpr uint32_t CS_DBLCLKS = 0x0008;

inline constexpr int32_t CW_USEDEFAULT = int32_t(0x80000000u);

// PeekMessage.
inline constexpr UINT PM_NOREMOVE = 0x0000;
inline constexpr UINT PM_REMOVE = 0x0001;

// SendMessageTimeout.
inline constexpr UINT SMTO_NORMAL = 0x0000;
inline constexpr UINT SMTO_BLOCK = 0x0001;  // do not handle messages sent to us while waiting
inline constexpr UINT SMTO_ABORTIFHUNG = 0x0002;

inline constexpr UINT USER_TIMER_MINIMUM = 10;

// A window object. The thread that creates it owns it: its messages are handled there.
// Handlers that want the default processing call Default() (or DefWindowProc).
class Window {
public:
    Window() = default;
    // Destroys the window if it still exists (messages go to this base class by then).
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Creates the window on the calling thread. A null or empty class name takes the built-in
    // class. Sends WM_CREATE (-1 refuses the creation), then WM_SIZE and WM_MOVE, and shows
    // the window when the style has WS_VISIBLE.
    bool CreateEx(uint32_t exStyle, const char* className, const char* windowName, uint32_t style,
                  const RECT& rect, HWND parent, UINT id, void* createParam = nullptr);
    bool DestroyWindow();
    HWND GetSafeHwnd() const { return m_hWnd; }

    // The object of a window of this process, or nullptr.
    static Window* FromHandle(HWND hwnd);

    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // A chance to change the creation values (style, size) before the window exists.
    virtual bool PreCreateWindow(CREATESTRUCT& cs);
    // Called after WM_NCDESTROY, when the handle is gone; an object that deletes itself does
    // it here.
    virtual void PostNcDestroy() {}
    // Which messages this window takes from other processes; pointers never cross processes,
    // so only WM_COPYDATA unless a window says otherwise.
    virtual bool AcceptsRemoteMessage(UINT message) const { return message == WM_COPYDATA; }

    // DefWindowProc for the message being handled on this thread.
    LRESULT Default();

    HWND m_hWnd = 0;
};

// Classes. Names compare without ASCII case. RegisterClass fails (0) for a name taken.
ATOM RegisterClass(const WNDCLASS& wc);
bool UnregisterClass(const char* className);
bool GetClassInfo(const char* className, WNDCLASS* out);
// Registers (once) and names a class with these values, as framework windows want.
std::string RegisterWndClass(uint32_t classStyle, intptr_t cursor = 0, intptr_t background = 0);

// A window without an object of the caller's: the class procedure handles its messages.
HWND CreateWindowEx(uint32_t exStyle, const char* className, const char* windowName, uint32_t style,
                    int32_t x, int32_t y, int32_t width, int32_t height, HWND parent, UINT id,
                    void* createParam = nullptr);
// Only the owning thread destroys a window. Sends WM_DESTROY, destroys the children, sends
// WM_NCDESTROY; the handle is never used again.
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);  // also windows of other processes on the bus
// Whether the handle is of the bus's numbers (unique across its processes), rather than one of
// the numbers private to this process that windows made before the bus was joined keep.
bool IsBusHandle(HWND hwnd);
// The first top-level window of the class (and of the title, when given): this process's
// in creation order, then those of other processes on the bus.
HWND FindWindow(const char* className, const char* windowName = nullptr);
// The owning thread (0 for another process's window) and the owning process.
DWORD GetWindowThreadProcessId(HWND hwnd, pid_t* processId);
HWND GetParent(HWND hwnd);
// The child window of `parent` with the control id (the lowest handle when several share it).
HWND GetDlgItem(HWND parent, int id);
int GetDlgCtrlID(HWND hwnd);  // 0 for a top-level window
bool SetWindowText(HWND hwnd, const std::string& text);
std::string GetWindowText(HWND hwnd);
std::string GetClassName(HWND hwnd);
uint32_t GetWindowStyle(HWND hwnd);

// Geometry, kept for the display. A window's rectangle is in its parent's coordinates (the
// screen's for top-level windows); the client area is the whole window. A top-level window is
// asked WM_GETMINMAXINFO before it is made, moved to another size or maximised: its size stays
// within the tracking sizes, and a maximised window (WS_MAXIMIZE at creation,
// SW_SHOWMAXIMIZED) takes the maximised size and place when it gives one.
bool GetWindowRect(HWND hwnd, RECT* out);
bool GetClientRect(HWND hwnd, RECT* out);
bool MoveWindow(HWND hwnd, int32_t x, int32_t y, int32_t width, int32_t height, bool repaint);
bool ClientToScreen(HWND hwnd, POINT* pt);
bool ScreenToClient(HWND hwnd, POINT* pt);
// Returns whether the window was visible before. Sends WM_SHOWWINDOW when visibility changes,
// WM_SIZE when it is minimised, maximised or restored.
bool ShowWindow(HWND hwnd, int command);
bool IsWindowVisible(HWND hwnd);
bool IsIconic(HWND hwnd);
// SetWindowPos: the place in the stacking order, then the SWP_ flags. The topmost hints only
// mark the window (the display keeps it above others); HWND_TOP and HWND_BOTTOM change
// nothing here.
inline constexpr HWND HWND_TOP = 0;
inline constexpr HWND HWND_BOTTOM = 1;
inline constexpr HWND HWND_TOPMOST = HWND(-1);
inline constexpr HWND HWND_NOTOPMOST = HWND(-2);
inline constexpr UINT SWP_NOSIZE = 0x0001;
inline constexpr UINT SWP_NOMOVE = 0x0002;
inline constexpr UINT SWP_NOZORDER = 0x0004;
inline constexpr UINT SWP_NOREDRAW = 0x0008;
inline constexpr UINT SWP_NOACTIVATE = 0x0010;
inline constexpr UINT SWP_SHOWWINDOW = 0x0040;
inline constexpr UINT SWP_HIDEWINDOW = 0x0080;
// Moves and sizes as MoveWindow does (unless SWP_NOMOVE or SWP_NOSIZE), sets or clears the
// topmost mark (unless SWP_NOZORDER), then shows or hides the window for those flags.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int32_t x, int32_t y, int32_t width, int32_t height,
                  UINT flags);
bool IsWindowTopmost(HWND hwnd);
bool IsZoomed(HWND hwnd);

// Keyboard focus and mouse capture of the calling thread (the display reads them).
HWND SetFocus(HWND hwnd);  // sends WM_KILLFOCUS and WM_SETFOCUS; answers the old focus
HWND GetFocus();
HWND SetCapture(HWND hwnd);
bool ReleaseCapture();
HWND GetCapture();

// Messages.
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
// Another thread's window: blocks until that thread has handled the message, handling the
// messages sent to this thread meanwhile. 0 when the window is gone.
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Nonzero when the message was handled within the time; its answer goes to *result.
LRESULT SendMessageTimeout(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT flags,
                           UINT timeoutMs, DWORD_PTR* result);
// >0 a message, 0 WM_QUIT, -1 a filter window that is not a window of this thread.
int GetMessage(MSG* msg, HWND hwnd = 0, UINT filterMin = 0, UINT filterMax = 0);
BOOL PeekMessage(MSG* msg, HWND hwnd = 0, UINT filterMin = 0, UINT filterMax = 0,
                 UINT removeFlags = PM_REMOVE);
BOOL TranslateMessage(const MSG* msg);  // keys become characters in the display already
LRESULT DispatchMessage(const MSG* msg);
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Gets and dispatches until WM_QUIT; answers its exit code.
int RunMessageLoop();
// While a message is handled: whether it was sent from another thread, and the process that
// sent or posted it (this process for local messages).
bool InSendMessage();
pid_t GetMessageSenderProcessId();
DWORD GetMessageTime();
// What waits in this thread's queue now (QS_ bits), for loops that look before they take.
inline constexpr UINT QS_POSTMESSAGE = 0x0008;
inline constexpr UINT QS_TIMER = 0x0010;
inline constexpr UINT QS_PAINT = 0x0020;
inline constexpr UINT QS_SENDMESSAGE = 0x0040;
inline constexpr UINT QS_ALLINPUT = 0x04FF;
DWORD GetQueueStatus(UINT flags);
DWORD GetCurrentThreadId();  // a small number per thread, never reused in the process
pid_t GetCurrentProcessId();

// Waits until a message is in this thread's queue (answer WAIT_OBJECT_0 + count), one of the
// descriptors is ready (WAIT_OBJECT_0, revents set) or the time passes (WAIT_TIMEOUT).
uint32_t MsgWaitForFds(pollfd* fds, size_t count, uint32_t timeoutMs);

// Timers. A window timer with the same id is replaced. Without a window the id is chosen and
// answered. A timer's WM_TIMER comes when nothing else is waiting, at most one at a time, and
// not again while its last one is still being handled. The time is GetTickCount's, so a fake
// clock drives timers (message loops then look at the clock every few real milliseconds).
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc = nullptr);
BOOL KillTimer(HWND hwnd, UINT_PTR id);

// Painting: the update rectangle grows with each InvalidateRect (nullptr: the client area);
// one WM_PAINT comes for it when the queue has no other messages. Taking WM_PAINT from the
// queue moves the update rectangle to BeginPaint, so a handler that ignores it is not called
// again for the same area.
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
BOOL ValidateRect(HWND hwnd, const RECT* rect);
BOOL GetUpdateRect(HWND hwnd, RECT* out, BOOL erase);
BOOL UpdateWindow(HWND hwnd);  // sends WM_PAINT at once when something is invalid
intptr_t BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps);

// The display's hooks. The host hears of windows coming, changing and going (on the thread
// that made the change) and posts input; each window keeps one pointer for it.
class WindowHost {
public:
    virtual ~WindowHost() = default;
    virtual void OnWindowCreated(HWND) {}
    virtual void OnWindowChanged(HWND) {}  // shown, hidden, moved, resized, retitled
    // Each SetWindowPos call on an existing window, before it takes effect.
    virtual void OnWindowPos(HWND, HWND /*insertAfter*/, const RECT& /*asked*/, UINT /*flags*/) {}
    virtual void OnWindowInvalidated(HWND) {}
    virtual void OnWindowDestroyed(HWND) {}
    // WM_SETICON reached DefWindowProc: the window's icon (an HICON of the display) of that kind.
    virtual void OnWindowIcon(HWND, WPARAM /*kind*/, intptr_t /*icon*/) {}
};
WindowHost* SetWindowHost(WindowHost* host);  // answers the previous host
void SetWindowNative(HWND hwnd, void* native);
void* GetWindowNative(HWND hwnd);
// Queues an input message for the window's thread, in order with its posted messages.
BOOL PostInputMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, POINT pt);

// A thread with a message loop of its own. CreateThread answers once the thread's queue
// exists, so thread messages posted right after it arrive; InitInstance then runs on the new
// thread, Run takes messages until WM_QUIT or EndThread, ExitInstance gives the exit code.
class WinThread {
public:
    WinThread() = default;
    // Asks a running thread to quit and waits for it.
    virtual ~WinThread();
    WinThread(const WinThread&) = delete;
    WinThread& operator=(const WinThread&) = delete;

    bool CreateThread();
    virtual bool InitInstance() { return true; }
    virtual int Run();
    virtual int ExitInstance() { return m_exitCode; }
    // true when the message was handled here and is not to be dispatched.
    virtual bool PreTranslateMessage(MSG* msg);
    // A message for the thread rather than a window; true when handled.
    virtual bool OnThreadMessage(const MSG&) { return false; }

    // From the thread itself: leave the loop after the current message.
    void EndThread(int exitCode);
    BOOL PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // WAIT_OBJECT_0 once the thread has ended, WAIT_TIMEOUT before.
    uint32_t Wait(uint32_t timeoutMs);
    int GetExitCode() const { return m_exitCode; }

    DWORD m_nThreadID = 0;
    Window* m_pMainWnd = nullptr;

private:
    void Main();
    struct State;
    State* m_state = nullptr;
    int m_exitCode = 0;
    bool m_end = false;
};

}  // namespace plat

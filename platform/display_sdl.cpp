// The SDL2 backend: one display thread makes every SDL call. Other threads hand it commands
// (window changes, presents, cursors, boxes) and wait, where they need an answer, while still
// handling the messages sent to them, so that the display thread may send to them meanwhile.
#include <SDL.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <future>
#include <thread>

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/remote_windows.h"
#include "platform/sync.h"
#include "platform/text.h"
#include "platform/x11_capture.h"

namespace plat {
namespace {

// Shows the program's windows through SDL2 from one thread that owns the native windows and
// cursors. Other threads hand it closures: Post queues one and wakes the event loop, and Call also
// waits for its result. Window changes are read into WindowFacts on the calling thread and applied
// by SyncNative; presents are copied into m_frames and painted after the queued commands. SDL
// events go the other way, through Handle, to the input translator or the window calls. m_lock
// guards what both sides touch, while m_natives, m_byId and the cursor maps belong to the display
// thread and go without it.
int KeyToVk(const SDL_Keysym& key) {
    const SDL_Keycode k = key.sym;
    // Letters and digits go by keycode, which follows the keyboard layout: SDLK_c gives 'A' + 2,
    // which is 'C'.
    if (k >= SDLK_a && k <= SDLK_z) return 'A' + int(k - SDLK_a);
    if (k >= SDLK_0 && k <= SDLK_9) return '0' + int(k - SDLK_0);
    // SDLK_F3 gives 0x70 + 2 = 0x72. Keys from F13 up are outside the range and end as 0.
    if (k >= SDLK_F1 && k <= SDLK_F12) return VK_F1 + int(k - SDLK_F1);
    // The keypad is told apart by scan code, and before the keycode switch, so its keys get their
    // own codes whatever Num Lock says.
    switch (key.scancode) {
        case SDL_SCANCODE_KP_0:
            return VK_NUMPAD0;
        case SDL_SCANCODE_KP_1:
        case SDL_SCANCODE_KP_2:
        case SDL_SCANCODE_KP_3:
        case SDL_SCANCODE_KP_4:
        case SDL_SCANCODE_KP_5:
        case SDL_SCANCODE_KP_6:
        case SDL_SCANCODE_KP_7:
        case SDL_SCANCODE_KP_8:
        case SDL_SCANCODE_KP_9:
            // SDL numbers the keypad 1 to 9 and then 0, so 0 has its own case above. Keypad 5
            // gives 0x60 + 1 + 4 = 0x65.
            return VK_NUMPAD0 + 1 + int(key.scancode - SDL_SCANCODE_KP_1);
        case SDL_SCANCODE_KP_ENTER:
            return VK_RETURN;
        case SDL_SCANCODE_KP_MULTIPLY:
            return VK_MULTIPLY;
        case SDL_SCANCODE_KP_PLUS:
            return VK_ADD;
        case SDL_SCANCODE_KP_MINUS:
            return VK_SUBTRACT;
        case SDL_SCANCODE_KP_PERIOD:
            return VK_DECIMAL;
        case SDL_SCANCODE_KP_DIVIDE:
            return VK_DIVIDE;
        default:
            break;
    }
    switch (k) {
        case SDLK_BACKSPACE:
            return VK_BACK;
        case SDLK_TAB:
            return VK_TAB;
        case SDLK_RETURN:
            return VK_RETURN;
        // Left and right modifiers share the one general code.
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
            return VK_SHIFT;
        case SDLK_LCTRL:
        case SDLK_RCTRL:
            return VK_CONTROL;
        case SDLK_LALT:
        case SDLK_RALT:
            return VK_MENU;
        case SDLK_PAUSE:
            return VK_PAUSE;
        case SDLK_CAPSLOCK:
            return VK_CAPITAL;
        case SDLK_ESCAPE:
            return VK_ESCAPE;
        case SDLK_SPACE:
            return VK_SPACE;
        case SDLK_PAGEUP:
            return VK_PRIOR;
        case SDLK_PAGEDOWN:
            return VK_NEXT;
        case SDLK_END:
            return VK_END;
        case SDLK_HOME:
            return VK_HOME;
        case SDLK_LEFT:
            return VK_LEFT;
        case SDLK_UP:
            return VK_UP;
        case SDLK_RIGHT:
            return VK_RIGHT;
        case SDLK_DOWN:
            return VK_DOWN;
        case SDLK_PRINTSCREEN:
            return VK_SNAPSHOT;
        case SDLK_INSERT:
            return VK_INSERT;
        case SDLK_DELETE:
            return VK_DELETE;
        case SDLK_NUMLOCKCLEAR:
            return VK_NUMLOCK;
        case SDLK_SCROLLLOCK:
            return VK_SCROLL;
        case SDLK_SEMICOLON:
            return VK_OEM_1;
        case SDLK_EQUALS:
            return VK_OEM_PLUS;
        case SDLK_COMMA:
            return VK_OEM_COMMA;
        case SDLK_MINUS:
            return VK_OEM_MINUS;
        case SDLK_PERIOD:
            return VK_OEM_PERIOD;
        case SDLK_SLASH:
            return VK_OEM_2;
        case SDLK_BACKQUOTE:
            return VK_OEM_3;
        case SDLK_LEFTBRACKET:
            return VK_OEM_4;
        case SDLK_BACKSLASH:
            return VK_OEM_5;
        case SDLK_RIGHTBRACKET:
            return VK_OEM_6;
        case SDLK_QUOTE:
            return VK_OEM_7;
        default:
            // Handle drops a key with code 0, but text typed with it still arrives as
            // SDL_TEXTINPUT.
            return 0;
    }
}

SDL_SystemCursor CursorShape(HCURSOR cursor) {
    switch (cursor) {
        case IDC_IBEAM:
            return SDL_SYSTEM_CURSOR_IBEAM;
        case IDC_WAIT:
            return SDL_SYSTEM_CURSOR_WAIT;
        case IDC_CROSS:
            return SDL_SYSTEM_CURSOR_CROSSHAIR;
        case IDC_SIZENWSE:
            return SDL_SYSTEM_CURSOR_SIZENWSE;
        case IDC_SIZENESW:
            return SDL_SYSTEM_CURSOR_SIZENESW;
        case IDC_SIZEWE:
            return SDL_SYSTEM_CURSOR_SIZEWE;
        case IDC_SIZENS:
            return SDL_SYSTEM_CURSOR_SIZENS;
        case IDC_SIZEALL:
            return SDL_SYSTEM_CURSOR_SIZEALL;
        case IDC_NO:
            return SDL_SYSTEM_CURSOR_NO;
        case IDC_HAND:
            return SDL_SYSTEM_CURSOR_HAND;
        // The arrow itself, 0 and unknown handles all end here.
        default:
            return SDL_SYSTEM_CURSOR_ARROW;
    }
}

// Turns a size into edges, with right and bottom just outside: {10, 20, 300, 200} becomes {10, 20,
// 310, 220}.
RECT ToRect(const SDL_Rect& r) {
    return RECT{r.x, r.y, r.x + r.w, r.y + r.h};
}

// In C++20 a u8 literal is made of char8_t, while SDL takes char; the bytes are the same UTF-8.
const char* U8(const char8_t* s) {
    return reinterpret_cast<const char*>(s);
}

// What the display thread needs to know of a window, read on the thread that changed it.
struct WindowFacts {
    // Stays false when the handle names no window, and the other fields then keep their defaults.
    bool alive = false;
    bool child = false;
    bool visible = false;
    bool iconic = false;
    bool zoomed = false;
    bool topmost = false;
    // The raw style bits; SyncNative takes the frame, caption and disabled state from them.
    uint32_t style = 0;
    RECT rect;
    std::string title;  // UTF-8
};

// The copy belongs to the command it travels with, so SyncNative works on one consistent set of
// values and need not ask the window again from the display thread.
WindowFacts ReadFacts(HWND hwnd) {
    WindowFacts f;
    if (!IsWindow(hwnd)) return f;
    f.alive = true;
    f.style = GetWindowStyle(hwnd);
    f.child = (f.style & WS_CHILD) != 0;
    f.visible = (f.style & WS_VISIBLE) != 0;
    f.iconic = IsIconic(hwnd);
    f.zoomed = IsZoomed(hwnd);
    f.topmost = IsWindowTopmost(hwnd);
    GetWindowRect(hwnd, &f.rect);
    f.title = GbkToUtf8(GetWindowText(hwnd));
    return f;
}

class SdlDisplay : public Display {
public:
    // Waits until Main says whether SDL's video opened. After a failure Main returns, and the
    // thread is joined because destroying a joinable std::thread ends the process. After a success
    // the thread stays in Main's loop, which has no exit.
    bool Start() {
        std::promise<bool> started;
        auto result = started.get_future();
        m_thread = std::thread([this, &started] { Main(started); });
        if (result.get()) return true;
        m_thread.join();
        return false;
    }

    bool IsHeadless() const override { return false; }

    // ---- window host: runs on the thread that changed the window ----
    void OnWindowCreated(HWND hwnd) override { Sync(hwnd); }
    void OnWindowChanged(HWND hwnd) override { Sync(hwnd); }
    void OnWindowDestroyed(HWND hwnd) override {
        // Queued behind the changes posted earlier, so a pending sync cannot bring the native
        // window back after this has run.
        Post([this, hwnd] { DestroyNative(hwnd); });
    }

    // Keeps the window's latest back buffer and what of it has changed; the display thread shows
    // the changed rectangles at its next turn.
    void Present(HWND hwnd, const void* pixels, int width, int height, int pitch, const RECT* rects,
                 int count) override {
        const RECT whole{0, 0, width, height};
        const auto* src = static_cast<const uint8_t*>(pixels);
        {
            std::lock_guard<std::mutex> hold(m_lock);
            Frame& frame = m_frames[hwnd];
            // The first present, a new size or null rects takes the whole buffer. The stored size
            // must match before single rectangles may be copied, since they are placed by the
            // frame's width.
            if (frame.width != width || frame.height != height || !rects) {
                frame.width = width;
                frame.height = height;
                frame.bytes.assign(size_t(width) * size_t(height) * 4, 0);
                frame.whole = true;
                // The whole frame covers whatever was waiting, so the list starts empty again.
                frame.changed.clear();
                rects = &whole;
                count = 1;
            }
            for (int i = 0; i < count; ++i) {
                const RECT& r = rects[i];
                const size_t rowBytes = size_t(r.right - r.left) * 4;
                // Source rows are pitch bytes apart and the kept rows width * 4, so each row is
                // copied on its own; a pitch with padding at the row ends works too.
                for (int y = r.top; y < r.bottom; ++y)
                    std::memcpy(frame.bytes.data() + (size_t(y) * size_t(width) + r.left) * 4,
                                src + size_t(y) * size_t(pitch) + size_t(r.left) * 4, rowBytes);
                // While the whole frame is due, a rectangle needs no entry; its pixels have been
                // copied above all the same.
                if (!frame.whole)
                    frame.changed.push_back(
                        SDL_Rect{r.left, r.top, r.right - r.left, r.bottom - r.top});
            }
            // Many changes waiting (or a window that never shows): all of it goes at once.
            if (frame.changed.size() > 64) {
                // Reached with the 65th waiting rectangle, which also keeps the list from growing
                // without end.
                frame.whole = true;
                frame.changed.clear();
            }
        }
        // The empty command only wakes the event loop, which paints the frames after running
        // commands. It is posted outside the block above because Post takes m_lock, which is not
        // recursive.
        Post([] {});
    }

    void ApplyCursor(HCURSOR cursor, bool shown) override {
        CursorPicture picture;
        // The picture is read on the calling thread and moved into the command, which is mutable
        // because SDL wants a non-const pixel pointer.
        const bool fromFile = GetCursorPicture(cursor, &picture);
        Post([this, cursor, shown, fromFile, picture = std::move(picture)]() mutable {
            SDL_Cursor* made = nullptr;
            if (fromFile) {
                // One SDL cursor is kept per handle. If making it fails the entry stays null, and
                // the next use tries again.
                SDL_Cursor*& loaded = m_fileCursors[cursor];
                if (!loaded) {
                    // The surface borrows the picture's pixels rather than copying them, so it has
                    // to be finished with before the command, which owns them, goes away.
                    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
                        picture.pixels.data(), picture.width, picture.height, 32, picture.width * 4,
                        SDL_PIXELFORMAT_BGRA32);
                    if (surface) {
                        loaded = SDL_CreateColorCursor(surface, picture.hotX, picture.hotY);
                        SDL_FreeSurface(surface);
                    }
                }
                made = loaded;
            } else {
                SDL_SystemCursor shape = CursorShape(cursor);
                SDL_Cursor*& system = m_cursors[shape];
                if (!system) system = SDL_CreateSystemCursor(shape);
                made = system;
            }
            // When no cursor could be made the previous shape stays, but the visibility is still
            // applied.
            if (made) SDL_SetCursor(made);
            SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
        });
    }

    // The kind is not looked at: SDL has one icon per window, so the last one with a picture wins.
    void OnWindowIcon(HWND hwnd, WPARAM, intptr_t icon) override {
        CursorPicture picture;
        // A handle without a picture, such as 0, leaves the native icon as it is.
        if (!GetCursorPicture(icon, &picture)) return;
        Post([this, hwnd, picture = std::move(picture)]() mutable {
            auto it = m_natives.find(hwnd);
            if (it == m_natives.end()) return;
            SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
                picture.pixels.data(), picture.width, picture.height, 32, picture.width * 4,
                SDL_PIXELFORMAT_BGRA32);
            if (!surface) return;
            SDL_SetWindowIcon(it->second.window, surface);
            // SDL makes its own copy of the icon, so the surface and the pixels under it may go
            // now.
            SDL_FreeSurface(surface);
        });
    }

    void WarpCursor(POINT screen) override {
        Post([screen] { SDL_WarpMouseGlobal(screen.x, screen.y); });
    }

    void ApplyClip(const RECT* rect) override {
        const bool clip = rect != nullptr;
        // The rectangle is copied because the command runs later, when the caller's pointer may no
        // longer be valid.
        const RECT r = clip ? *rect : RECT{};
        Post([this, clip, r] {
            for (auto& [hwnd, native] : m_natives) {
                if (!clip) {
                    SDL_SetWindowMouseRect(native.window, nullptr);
                    continue;
                }
                int wx = 0, wy = 0;
                SDL_GetWindowPosition(native.window, &wx, &wy);
                // SDL wants the area relative to each window: a clip of {100, 100, 500, 400} with
                // the window at 40, 60 becomes x 60, y 40, 400 wide and 300 high.
                SDL_Rect area{r.left - wx, r.top - wy, r.right - r.left, r.bottom - r.top};
                SDL_SetWindowMouseRect(native.window, &area);
            }
        });
    }

    void SetImePosition(HWND hwnd, POINT pt) override {
        Post([pt, hwnd] {
            (void)hwnd;
            // SDL2 takes one text input rectangle without naming a window, so hwnd plays no part;
            // the point becomes the top of an area 1 wide and 20 high.
            SDL_Rect r{pt.x, pt.y, 1, 20};
            SDL_SetTextInputRect(&r);
        });
    }

    bool SetClipboard(const std::string& utf8) override {
        // Capturing by reference works because Call does not return before the command has run.
        return Call<bool>([&] { return SDL_SetClipboardText(utf8.c_str()) == 0; });
    }

    std::string GetClipboard() override {
        return Call<std::string>([] {
            std::string text;
            // SDL hands over a string of its own, which SDL_free must release; null leaves the
            // answer empty.
            if (char* got = SDL_GetClipboardText()) {
                text = got;
                SDL_free(got);
            }
            return text;
        });
    }

    int ShowMessageBox(const MessageBoxCall& call) override {
        // The box holds the display thread until it is answered, so queued commands and presents
        // wait for that long.
        return Call<int>([&] { return RunMessageBox(call); });
    }

    bool Flash(HWND hwnd, bool invert) override {
        Post([this, hwnd, invert] {
            auto it = m_natives.find(hwnd);
            if (it != m_natives.end())
                SDL_FlashWindow(it->second.window, invert ? SDL_FLASH_BRIEFLY : SDL_FLASH_CANCEL);
        });
        // Answered without waiting, so it does not tell whether the window had a native one to
        // flash.
        return true;
    }

    void Raise(HWND hwnd) override {
        Post([this, hwnd] {
            auto it = m_natives.find(hwnd);
            if (it == m_natives.end()) return;
            SDL_RaiseWindow(it->second.window);
            // Counted only when a native window was there to raise, so followers of the serial see
            // real changes.
            ++m_stacking;
        });
    }

    RECT ScreenRect() override {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_screen;
    }

    RECT WorkArea() override {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_work;
    }

    // The X server's root window when SDL draws through X11; otherwise the program's own
    // windows at their places on black, from the frames last shown.
    bool CaptureScreen(DesktopCapture* out) override {
        // Asking for the driver is an SDL call too, so it is made on the display thread.
        const bool x11 = Call<bool>([] {
            const char* driver = SDL_GetCurrentVideoDriver();
            return driver && std::strcmp(driver, "x11") == 0;
        });
        std::vector<uint32_t> rgb;
        int width = 0, height = 0, depth = 0;
        // When the root window cannot be read, the capture falls through to composing the
        // program's own frames.
        if (x11 && ReadX11Root(&rgb, &width, &height, &depth)) {
            PackDesktopCapture(rgb, width, height, depth, out);
            return true;
        }
        std::map<HWND, Frame> shown;  // copied: composing asks the windows where they are
        {
            std::lock_guard<std::mutex> hold(m_lock);
            shown = m_frames;
            width = m_screen.right - m_screen.left;
            height = m_screen.bottom - m_screen.top;
        }
        std::vector<ShownWindowFrame> frames;
        // The entries point into the copies in shown, which must outlive the composition. Windows
        // that never presented have no frame here.
        for (const auto& [hwnd, frame] : shown)
            frames.push_back({hwnd, frame.width, frame.height,
                              reinterpret_cast<const uint32_t*>(frame.bytes.data())});
        PackDesktopCapture(ComposeWindowFrames(frames, width, height), width, height, 32, out);
        return true;
    }

    // An atomic, so other threads read it without m_lock.
    uint32_t StackingSerial() override { return m_stacking; }

    // Only top-level windows with a native X11 window have an entry; a child's handle answers 0.
    uint32_t X11WindowId(HWND hwnd) override {
        std::lock_guard<std::mutex> hold(m_lock);
        auto it = m_x11Ids.find(hwnd);
        return it == m_x11Ids.end() ? 0 : it->second;
    }

private:
    // A window's latest back buffer (B, G, R, x bytes) and what of it the window does not show yet.
    struct Frame {
        int width = 0;
        int height = 0;
        std::vector<uint8_t> bytes;
        // While this is set, changed is empty: the whole buffer is due at the next paint.
        bool whole = false;
        // In buffer coordinates, and at most 64 of them once Present has returned.
        std::vector<SDL_Rect> changed;
    };
    // The engine renders in software: a window shows its frames through its own surface, and
    // only the rectangles that changed go to the screen.
    struct Native {
        // Owned by this entry's place in m_natives; DestroyNative destroys it and then erases the
        // entry.
        SDL_Window* window = nullptr;
        bool disabled = false;  // WS_DISABLED as last synced
    };

    void Sync(HWND hwnd) {
        WindowFacts facts = ReadFacts(hwnd);
        // Only live top-level windows get a native window, so a child's changes stop here.
        if (!facts.alive || facts.child) return;
        Post([this, hwnd, facts] { SyncNative(hwnd, facts); });
    }

    // Commands run in the order they were queued. Called on the display thread it does not run the
    // command at once, but leaves it for the next RunCommands.
    void Post(std::function<void()> command) {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_commands.push_back(std::move(command));
        }
        // Without this event the loop would notice the command only when its wait runs out, up to
        // a second later. SDL allows pushing events from other threads.
        SDL_Event wake{};
        wake.type = m_wakeEvent;
        SDL_PushEvent(&wake);
    }

    // Runs f on the display thread and answers its result. The caller keeps handling what is
    // sent to it (never its posted messages or timers), so no engine frame runs meanwhile.
    template <class R, class F>
    R Call(F f) {
        // Waiting for its own queue would hang the display thread, so there f runs directly.
        if (std::this_thread::get_id() == m_thread.get_id()) return f();
        R result{};
        const int fd = eventfd(0, EFD_CLOEXEC);
        // Without an event descriptor there is nothing to wait on: f is not run, and the caller
        // gets a default value (false, 0 or an empty string).
        if (fd < 0) return result;
        // The command refers to this stack frame, which therefore has to stay until the descriptor
        // is written.
        Post([&result, &f, fd] {
            result = f();
            // An eventfd takes writes of exactly 8 bytes, hence the 64-bit value.
            const uint64_t one = 1;
            // This must be the command's last step, because the caller may return at once and take
            // result and f with it.
            [[maybe_unused]] ssize_t n = write(fd, &one, sizeof one);
        });
        WaitHandlingSent(fd, POLLIN, 0, INFINITE);
        close(fd);
        return result;
    }

    int RunMessageBox(const MessageBoxCall& call) {
        std::vector<SDL_MessageBoxButtonData> buttons;
        auto add = [&](int id, const char* label, uint32_t flags) {
            buttons.push_back(SDL_MessageBoxButtonData{flags, id, label});
        };
        const uint32_t enter = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        const uint32_t esc = SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        // Each case adds at least one button, which the fallback at the end relies on. With
        // MB_YESNO, Enter answers IDYES and Escape answers IDNO.
        switch (call.type & MB_TYPEMASK) {
            case MB_OKCANCEL:
                add(IDOK, U8(u8"确定"), enter);
                add(IDCANCEL, U8(u8"取消"), esc);
                break;
            case MB_YESNO:
                add(IDYES, U8(u8"是"), enter);
                add(IDNO, U8(u8"否"), esc);
                break;
            case MB_YESNOCANCEL:
                add(IDYES, U8(u8"是"), enter);
                // Neither key picks this one: Enter means yes and Escape means cancel.
                add(IDNO, U8(u8"否"), 0);
                add(IDCANCEL, U8(u8"取消"), esc);
                break;
            default:
                // The only button takes both keys; button sets not listed above end here as well.
                add(IDOK, U8(u8"确定"), enter | esc);
                break;
        }
        uint32_t flags = SDL_MESSAGEBOX_INFORMATION;
        // Icons other than error and warning, and no icon at all, show as information.
        const uint32_t icon = call.type & 0xF0;
        if (icon == MB_ICONERROR)
            flags = SDL_MESSAGEBOX_ERROR;
        else if (icon == MB_ICONWARNING)
            flags = SDL_MESSAGEBOX_WARNING;
        // The message box data only points at these two strings and at buttons, so all three must
        // live until the box has closed.
        const std::string title = GbkToUtf8(call.caption);
        const std::string text = GbkToUtf8(call.text);
        SDL_MessageBoxData data{};
        data.flags = flags;
        auto owner = m_natives.find(HWND(call.owner));
        // An owner without a native window gives a box with no parent.
        data.window = owner != m_natives.end() ? owner->second.window : nullptr;
        data.title = title.c_str();
        data.message = text.c_str();
        data.numbuttons = int(buttons.size());
        data.buttons = buttons.data();
        int chosen = -1;
        // Either SDL could not show the box or it was closed without a button. The text then goes
        // to stderr, and the caller gets the first button's id.
        if (SDL_ShowMessageBox(&data, &chosen) != 0 || chosen < 0) {
            std::fprintf(stderr, "[%s] %s\n", title.c_str(), text.c_str());
            return buttons.front().buttonid;
        }
        return chosen;
    }

    // ---- the display thread ----

    void Main(std::promise<bool>& started) {
        // The hints come before SDL's video starts, which reads some of them then. This one leaves
        // SIGINT and SIGTERM to the program.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        // The click that brings a window to the front also reaches it as a click.
        SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
        // SDL otherwise keeps the screen saver off while it runs.
        SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
        // Window surfaces in memory, never through a GL texture: deciding otherwise would load a
        // GL stack only to ask its vendor.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            started.set_value(false);
            return;
        }
        // Registered before Start is told of success, so that Post has its event type from the
        // first command on.
        m_wakeEvent = SDL_RegisterEvents(1);
        DropStaleX11WakeUpErrors();
        // Done before Start returns, so ScreenRect and WorkArea do not answer their defaults once
        // SDL has reported the screen.
        ReadScreen();
        SDL_StartTextInput();
        // The last use of started: it lives in Start's stack frame, which may be gone right after.
        started.set_value(true);
        // The cursor outside every window comes in no event, so it is read every 50 ms; once it
        // has stood still for a second, every second until it moves again.
        constexpr uint32_t kPollMs = 50, kStillPollMs = 1000, kStillPolls = 20;
        uint32_t lastPoll = 0, stillPolls = 0;
        // No real position equals this one, so the first reading counts as a move.
        POINT polled{INT32_MIN, INT32_MIN};
        auto period = [&] { return stillPolls >= kStillPolls ? kStillPollMs : kPollMs; };
        auto handle = [&](const SDL_Event& e) {
            // The user is active again, so the cursor is read at the short period from the next
            // turn on.
            if (e.type == SDL_MOUSEMOTION || e.type == SDL_WINDOWEVENT) stillPolls = 0;
            Handle(e);
        };
        for (;;) {
            // Unsigned subtraction stays right when the tick counter wraps around.
            const uint32_t sincePoll = SDL_GetTicks() - lastPoll;
            SDL_Event e;
            // Waits only until the next cursor reading is due: 30 ms after the last one, with a
            // period of 50, it waits 20. An overdue reading still leaves 1 ms for events.
            if (SDL_WaitEventTimeout(&e, int(sincePoll >= period() ? 1 : period() - sincePoll))) {
                handle(e);
                while (SDL_PollEvent(&e)) handle(e);
            }
            // Commands run before painting, so a window created in this turn already shows the
            // frame that was waiting for it.
            RunCommands();
            PresentFrames();
            const uint32_t now = SDL_GetTicks();
            if (now - lastPoll >= period()) {
                lastPoll = now;
                int x = 0, y = 0;
                SDL_GetGlobalMouseState(&x, &y);
                Input().SetCursorPos(POINT{x, y});
                stillPolls = x == polled.x && y == polled.y ? stillPolls + 1 : 0;
                polled = POINT{x, y};
            }
        }
    }

    // Runs at the start and again on each display event. It reads display 0 only; bounds that
    // cannot be read stay at 1024 x 768, and an unknown usable area becomes the whole screen.
    void ReadScreen() {
        SDL_Rect bounds{0, 0, 1024, 768}, usable{0, 0, 1024, 768};
        SDL_GetDisplayBounds(0, &bounds);
        if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = bounds;
        std::lock_guard<std::mutex> hold(m_lock);
        m_screen = ToRect(bounds);
        m_work = ToRect(usable);
    }

    void RunCommands() {
        for (;;) {
            std::function<void()> command;
            {
                std::lock_guard<std::mutex> hold(m_lock);
                if (m_commands.empty()) return;
                // Taken out under the lock but run without it, so that a command may take m_lock
                // or post another one. Commands added meanwhile still run in this call.
                command = std::move(m_commands.front());
                m_commands.pop_front();
            }
            command();
        }
    }

    HWND FromId(uint32_t windowId) {
        auto it = m_byId.find(windowId);
        // Events may still come for a window that is already destroyed; callers drop them on 0.
        return it == m_byId.end() ? 0 : it->second;
    }

    // Makes the native window when the window is first visible, and otherwise brings it in line
    // with the facts. Each step compares with the present state first, so a change that came from
    // the screen through HandleWindow is not sent back to it.
    void SyncNative(HWND hwnd, const WindowFacts& f) {
        auto it = m_natives.find(hwnd);
        // An empty rectangle still gives a native window of 1 x 1.
        const int w = std::max(1, int(f.rect.right - f.rect.left));
        const int h = std::max(1, int(f.rect.bottom - f.rect.top));
        if (it == m_natives.end()) {
            if (!f.visible) return;
            // Opened hidden, so the first showing takes the same path below as later ones, with
            // its focus handling and stacking count.
            uint32_t flags = SDL_WINDOW_HIDDEN;
            // The resize and border flags are taken from the style only here, at creation.
            if (f.style & WS_THICKFRAME) flags |= SDL_WINDOW_RESIZABLE;
            if (!(f.style & WS_CAPTION)) flags |= SDL_WINDOW_BORDERLESS;
            Native n;
            n.window = SDL_CreateWindow(f.title.c_str(), f.rect.left, f.rect.top, w, h, flags);
            if (!n.window) {
                std::fprintf(stderr, "display: cannot open a window: %s\n", SDL_GetError());
                // No entry is made, so the next sync of the visible window tries again.
                return;
            }
            it = m_natives.emplace(hwnd, n).first;
            m_byId[SDL_GetWindowID(n.window)] = hwnd;
            // 0 means that SDL does not draw this window through X11, and then no id is kept. The
            // lock is needed because X11WindowId reads the map from other threads.
            if (const uint32_t x11 = SdlWindowX11Id(n.window)) {
                std::lock_guard<std::mutex> hold(m_lock);
                m_x11Ids[hwnd] = x11;
            }
        }
        SDL_Window* win = it->second.window;
        // Noted before the window is shown or hidden, so that FocusAnotherShown can pass over it.
        it->second.disabled = (f.style & WS_DISABLED) != 0;
        if (f.title != SDL_GetWindowTitle(win)) SDL_SetWindowTitle(win, f.title.c_str());
        int cw = 0, ch = 0, cx = 0, cy = 0;
        SDL_GetWindowSize(win, &cw, &ch);
        SDL_GetWindowPosition(win, &cx, &cy);
        // A minimised or maximised window keeps the place and size the screen gave it.
        if (!f.iconic && !f.zoomed) {
            if (cw != w || ch != h) SDL_SetWindowSize(win, w, h);
            if (cx != f.rect.left || cy != f.rect.top)
                SDL_SetWindowPosition(win, f.rect.left, f.rect.top);
        }
        // Read once, before showing: the tests below compare with the state the window had at this
        // point.
        const uint32_t now = SDL_GetWindowFlags(win);
        if (bool(now & SDL_WINDOW_ALWAYS_ON_TOP) != f.topmost) {
            SDL_SetWindowAlwaysOnTop(win, f.topmost ? SDL_TRUE : SDL_FALSE);
            ++m_stacking;
        }
        if (!f.visible) {
            if (now & SDL_WINDOW_SHOWN) {
                // Asked before hiding, because a hidden window no longer holds the keyboard.
                const bool focused = SDL_GetKeyboardFocus() == win;
                SDL_HideWindow(win);
                if (focused) FocusAnotherShown(win);
            }
            // Minimising and maximising wait until the window is visible again.
            return;
        }
        if (!(now & SDL_WINDOW_SHOWN)) {
            // Without a window manager SDL hands the keyboard to every window it shows, and
            // hiding that window leaves the keyboard with no window at all. A disabled window
            // (the wait box of a request) takes no input: the keyboard stays where it was.
            SDL_Window* had = SDL_GetKeyboardFocus();
            SDL_ShowWindow(win);
            ++m_stacking;
            if ((f.style & WS_DISABLED) && had && had != win) SDL_SetWindowInputFocus(had);
        }
        // Minimised wins when a window is both; it is maximised only by a later sync that finds it
        // no longer iconic.
        if (f.iconic && !(now & SDL_WINDOW_MINIMIZED)) SDL_MinimizeWindow(win);
        if (!f.iconic && f.zoomed && !(now & SDL_WINDOW_MAXIMIZED)) SDL_MaximizeWindow(win);
        if (!f.iconic && !f.zoomed && (now & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED)))
            SDL_RestoreWindow(win);
    }

    // A hidden window that held the keyboard passes it on, as the system gives the activation
    // to another window: to a shown window that takes input.
    void FocusAnotherShown(SDL_Window* hidden) {
        // Takes the first fit in handle order, not the window used last. When none fits, the
        // keyboard stays where SDL left it.
        for (auto& entry : m_natives) {
            const Native& native = entry.second;
            if (native.window == hidden || native.disabled) continue;
            const uint32_t flags = SDL_GetWindowFlags(native.window);
            if (!(flags & SDL_WINDOW_SHOWN) || (flags & SDL_WINDOW_MINIMIZED)) continue;
            SDL_SetWindowInputFocus(native.window);
            return;
        }
    }

    void DestroyNative(HWND hwnd) {
        auto it = m_natives.find(hwnd);
        if (it == m_natives.end()) return;
        // Both the focus and the window id must be read before SDL destroys the window.
        const bool focused = SDL_GetKeyboardFocus() == it->second.window;
        m_byId.erase(SDL_GetWindowID(it->second.window));
        SDL_DestroyWindow(it->second.window);
        // Erased before the keyboard is passed on, so the search cannot reach the destroyed
        // window; that is why null is enough as its argument.
        m_natives.erase(it);
        if (focused) FocusAnotherShown(nullptr);
        std::lock_guard<std::mutex> hold(m_lock);
        m_frames.erase(hwnd);
        m_x11Ids.erase(hwnd);
    }

    // Shows what changed of each window's frame; a window with nothing changed is left alone.
    void PresentFrames() {
        // Held while painting, so Present cannot change a frame halfway through its copy; it waits
        // until the painting is done.
        std::lock_guard<std::mutex> hold(m_lock);
        for (auto& [hwnd, frame] : m_frames) {
            if (!frame.whole && frame.changed.empty()) continue;
            auto it = m_natives.find(hwnd);
            if (it == m_natives.end()) continue;  // shown once the window exists
            Show(it->second, frame, !frame.whole);
            frame.whole = false;
            frame.changed.clear();
        }
    }

    // Copies the frame (or its changed rectangles) into the window's surface and shows that.
    // Called with m_lock held.
    static void Show(const Native& n, const Frame& frame, bool changedOnly) {
        // Fetched anew each time, because a resize makes SDL's earlier surface invalid.
        SDL_Surface* surface = SDL_GetWindowSurface(n.window);
        if (!surface || frame.bytes.empty()) return;
        if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
        // While a resize is under way the surface and the frame can differ in size, so only their
        // common part is copied.
        const int w = std::min(surface->w, frame.width), h = std::min(surface->h, frame.height);
        auto copy = [&](SDL_Rect r) {
            // With w at 800, a rectangle at x 780 and 40 wide is cut to 20 pixels; one that starts
            // at 800 or beyond is skipped.
            const int right = std::min(r.x + r.w, w), bottom = std::min(r.y + r.h, h);
            if (r.x >= right || r.y >= bottom) return;
            // SDL's RGB888 is a 32-bit format, laid out as B, G, R, x in little-endian memory,
            // which matches the frame; the copy converts it to whatever format the surface has.
            SDL_ConvertPixels(right - r.x, bottom - r.y, SDL_PIXELFORMAT_RGB888,
                              frame.bytes.data() + (size_t(r.y) * size_t(frame.width) + r.x) * 4,
                              frame.width * 4, surface->format->format,
                              static_cast<uint8_t*>(surface->pixels) +
                                  size_t(r.y) * surface->pitch +
                                  size_t(r.x) * surface->format->BytesPerPixel,
                              surface->pitch);
        };
        if (changedOnly) {
            for (const SDL_Rect& r : frame.changed) copy(r);
        } else {
            // Clears the margin the frame does not reach, which would otherwise keep older pixels.
            if (surface->w > w || surface->h > h) SDL_FillRect(surface, nullptr, 0);
            copy(SDL_Rect{0, 0, w, h});
        }
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
        if (changedOnly)
            SDL_UpdateWindowSurfaceRects(n.window, frame.changed.data(), int(frame.changed.size()));
        else
            SDL_UpdateWindowSurface(n.window);
    }

    void Handle(const SDL_Event& e) {
        // The translator counts in GetTickCount's time, so events are stamped with it here and not
        // with SDL's own timestamps.
        const uint32_t now = GetTickCount();
        switch (e.type) {
            case SDL_WINDOWEVENT:
                HandleWindow(e.window);
                break;
            case SDL_MOUSEMOTION:
                if (HWND h = FromId(e.motion.windowID))
                    Input().MouseMove(h, e.motion.x, e.motion.y, now);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                HWND h = FromId(e.button.windowID);
                if (!h) break;
                MouseButton b = e.button.button == SDL_BUTTON_RIGHT    ? MouseButton::kRight
                                : e.button.button == SDL_BUTTON_MIDDLE ? MouseButton::kMiddle
                                                                       : MouseButton::kLeft;
                // SDL numbers left, middle and right 1 to 3. Higher ones are side buttons, which
                // the choice above would otherwise pass on as the left button.
                if (e.button.button > SDL_BUTTON_RIGHT) break;
                Input().Button(h, b, e.type == SDL_MOUSEBUTTONDOWN, e.button.x, e.button.y, now);
                break;
            }
            case SDL_MOUSEWHEEL: {
                HWND h = FromId(e.wheel.windowID);
                int notches = e.wheel.y;
                // With a flipped direction SDL reports the opposite sign, so -1 becomes 1, a notch
                // away from the user.
                if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
                // Purely sideways scrolling leaves 0 notches and sends nothing.
                if (h && notches) Input().MouseWheel(h, notches, now);
                break;
            }
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                HWND h = FromId(e.key.windowID);
                const int vk = KeyToVk(e.key.keysym);
                if (h && vk)
                    Input().Key(h, vk, int(e.key.keysym.scancode), e.type == SDL_KEYDOWN,
                                e.key.repeat != 0, now);
                break;
            }
            case SDL_TEXTINPUT:
                if (HWND h = FromId(e.text.windowID)) Input().Text(h, e.text.text, now);
                break;
            case SDL_DISPLAYEVENT:
                ReadScreen();
                break;
            default:
                break;
        }
    }

    void HandleWindow(const SDL_WindowEvent& e) {
        HWND h = FromId(e.windowID);
        if (!h) return;
        RECT r;
        // The window may have gone since the event was queued.
        if (!GetWindowRect(h, &r)) return;
        // The window's own calls below send to its thread and wait; that thread keeps handling
        // what is sent to it whenever it waits for this one.
        switch (e.event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                // Acts only on a real difference: resizing the native window in SyncNative brings
                // this event back with the size the window already has, and the loop ends here.
                if (e.data1 != r.right - r.left || e.data2 != r.bottom - r.top)
                    MoveWindow(h, r.left, r.top, e.data1, e.data2, true);
                break;
            case SDL_WINDOWEVENT_MOVED:
                if (e.data1 != r.left || e.data2 != r.top)
                    MoveWindow(h, e.data1, e.data2, r.right - r.left, r.bottom - r.top, false);
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
                if (!IsIconic(h)) ShowWindow(h, SW_MINIMIZE);
                break;
            case SDL_WINDOWEVENT_MAXIMIZED:
                if (!IsZoomed(h)) ShowWindow(h, SW_SHOWMAXIMIZED);
                break;
            case SDL_WINDOWEVENT_RESTORED:
                if (IsIconic(h) || IsZoomed(h)) ShowWindow(h, SW_RESTORE);
                break;
            case SDL_WINDOWEVENT_EXPOSED: {
                auto it = m_natives.find(h);
                if (it != m_natives.end()) {
                    // Show needs the lock. The block ends before InvalidateRect, since Present and
                    // Post take m_lock and the window's code must be free to call them.
                    std::lock_guard<std::mutex> hold(m_lock);
                    auto frame = m_frames.find(h);
                    // Everything is painted again, not only what changed, as the screen may have
                    // lost any part of the window.
                    if (frame != m_frames.end()) Show(it->second, frame->second, false);
                }
                InvalidateRect(h, nullptr, 0);
                break;
            }
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                Input().Focus(h, true);
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                Input().Focus(h, false);
                break;
            case SDL_WINDOWEVENT_LEAVE: {
                int x = 0, y = 0;
                // The pointer is outside the window now, so its place is asked of the whole
                // screen.
                SDL_GetGlobalMouseState(&x, &y);
                Input().SetCursorPos(POINT{x, y});
                // The window hears of it, so that an engine whose frames sleep looks again.
                PostInputMessage(h, WM_MOUSELEAVE, 0, 0, POINT{x, y});
                break;
            }
            case SDL_WINDOWEVENT_CLOSE:
                // Only a request, which the window may refuse: the native window stays until
                // OnWindowDestroyed.
                PostMessage(h, WM_CLOSE, 0, 0);
                break;
            default:
                break;
        }
    }

    std::thread m_thread;
    uint32_t m_wakeEvent = 0;
    std::mutex m_lock;  // commands, frames, screen rectangles, X11 ids
    std::deque<std::function<void()>> m_commands;
    std::map<HWND, Frame> m_frames;       // each window's latest frame, which it shows or will
    std::map<HWND, uint32_t> m_x11Ids;    // the windows on the screen that SDL draws through X11
    std::atomic<uint32_t> m_stacking{0};  // stacking changes made on the SDL thread
    // These two hold the same defaults as ReadScreen, which replaces them before Start reports
    // success.
    RECT m_screen{0, 0, 1024, 768};
    RECT m_work{0, 0, 1024, 768};
    // The display thread's alone.
    std::map<HWND, Native> m_natives;
    // Leads from the id in an SDL event to the window's handle; it is kept in step with m_natives.
    std::map<uint32_t, HWND> m_byId;
    std::map<SDL_SystemCursor, SDL_Cursor*> m_cursors;
    std::map<HCURSOR, SDL_Cursor*> m_fileCursors;  // cursors made from files, by handle
};

}  // namespace

// When Start fails it has already joined the thread, so the display can be destroyed here and the
// caller gets null.
std::unique_ptr<Display> CreateSdlDisplay() {
    auto display = std::make_unique<SdlDisplay>();
    if (!display->Start()) return nullptr;
    return display;
}

}  // namespace plat

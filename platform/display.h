// Windows on the screen: the back buffers windows present, the input that comes back as window
// messages, cursors, the clipboard, the IME position, message boxes, flashing and the work
// area. One backend serves the process: SDL2 on a display thread of its own that makes every
// SDL call, or a headless one (QSJP_DISPLAY=headless, and wherever there is no screen) that
// records what is presented and takes injected input. Both turn input into messages the same
// way, through InputTranslator.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "platform/window.h"

namespace plat {

using HCURSOR = intptr_t;
using SHORT = int16_t;

// Virtual-key codes ('0'..'9' and 'A'..'Z' are their ASCII codes).
inline constexpr int VK_LBUTTON = 0x01;
inline constexpr int VK_RBUTTON = 0x02;
inline constexpr int VK_MBUTTON = 0x04;
inline constexpr int VK_BACK = 0x08;
inline constexpr int VK_TAB = 0x09;
inline constexpr int VK_RETURN = 0x0D;
inline constexpr int VK_SHIFT = 0x10;
inline constexpr int VK_CONTROL = 0x11;
inline constexpr int VK_MENU = 0x12;
inline constexpr int VK_PAUSE = 0x13;
inline constexpr int VK_CAPITAL = 0x14;
inline constexpr int VK_ESCAPE = 0x1B;
inline constexpr int VK_SPACE = 0x20;
inline constexpr int VK_PRIOR = 0x21;
inline constexpr int VK_NEXT = 0x22;
inline constexpr int VK_END = 0x23;
inline constexpr int VK_HOME = 0x24;
inline constexpr int VK_LEFT = 0x25;
inline constexpr int VK_UP = 0x26;
inline constexpr int VK_RIGHT = 0x27;
inline constexpr int VK_DOWN = 0x28;
inline constexpr int VK_SNAPSHOT = 0x2C;
inline constexpr int VK_INSERT = 0x2D;
inline constexpr int VK_DELETE = 0x2E;
inline constexpr int VK_NUMPAD0 = 0x60;
inline constexpr int VK_MULTIPLY = 0x6A;
inline constexpr int VK_ADD = 0x6B;
inline constexpr int VK_SUBTRACT = 0x6D;
inline constexpr int VK_DECIMAL = 0x6E;
inline constexpr int VK_DIVIDE = 0x6F;
inline constexpr int VK_F1 = 0x70;
inline constexpr int VK_F12 = 0x7B;
inline constexpr int VK_NUMLOCK = 0x90;
inline constexpr int VK_SCROLL = 0x91;
inline constexpr int VK_OEM_1 = 0xBA;  // ;:
inline constexpr int VK_OEM_PLUS = 0xBB;
inline constexpr int VK_OEM_COMMA = 0xBC;
inline constexpr int VK_OEM_MINUS = 0xBD;
inline constexpr int VK_OEM_PERIOD = 0xBE;
inline constexpr int VK_OEM_2 = 0xBF;  // /?
inline constexpr int VK_OEM_3 = 0xC0;  // `~
inline constexpr int VK_OEM_4 = 0xDB;  // [{
inline constexpr int VK_OEM_5 = 0xDC;  // backslash
inline constexpr int VK_OEM_6 = 0xDD;  // ]}
inline constexpr int VK_OEM_7 = 0xDE;  // '"

inline constexpr int WHEEL_DELTA = 120;

// System cursors for LoadCursor; the handle of a system cursor is its id.
inline constexpr int IDC_ARROW = 32512;
inline constexpr int IDC_IBEAM = 32513;
inline constexpr int IDC_WAIT = 32514;
inline constexpr int IDC_CROSS = 32515;
inline constexpr int IDC_SIZENWSE = 32642;
inline constexpr int IDC_SIZENESW = 32643;
inline constexpr int IDC_SIZEWE = 32644;
inline constexpr int IDC_SIZENS = 32645;
inline constexpr int IDC_SIZEALL = 32646;
inline constexpr int IDC_NO = 32648;
inline constexpr int IDC_HAND = 32649;

inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;
inline constexpr int SM_CYCAPTION = 4;  // a caption bar's height (the classic theme's 19 + 4)
inline constexpr int SM_CXDOUBLECLK = 36;
inline constexpr int SM_CYDOUBLECLK = 37;
inline constexpr UINT SPI_GETWORKAREA = 0x0030;

// Cursors. SetCursor answers the previous cursor; ShowCursor answers the new display count
// (the cursor shows while it is 0 or more).
HCURSOR LoadCursor(intptr_t instance, int id);
// A cursor from a cursor (.cur) or icon (.ico) file, with the file's hot spot (an icon's is its
// centre); 0 when the file does not open or is not such a picture.
HCURSOR LoadCursorFromFile(const char* path);
// The pixels of a cursor loaded from a file: 32-bit blue, green, red, alpha rows, top to bottom.
struct CursorPicture {
    int width = 0;
    int height = 0;
    int hotX = 0;
    int hotY = 0;
    std::vector<uint8_t> pixels;
};
// False for system cursors and unknown handles; icons answer their picture too.
bool GetCursorPicture(HCURSOR cursor, CursorPicture* out);
// The program's icon resource of this id: "res\icon\<id>.png" in the program folder (at most
// 256 pixels a side); 0 when it is missing or not such a picture. Sent with WM_SETICON, it
// becomes the window's icon on the screen.
using HICON = intptr_t;
inline constexpr WPARAM ICON_SMALL = 0;
inline constexpr WPARAM ICON_BIG = 1;
HICON LoadIcon(intptr_t instance, int id);
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
int ShowCursor(BOOL show);
// Screen coordinates of the cursor as last seen by the display.
BOOL GetCursorPos(POINT* out);
BOOL SetCursorPos(int x, int y);
// Keeps the cursor inside the screen rectangle; nullptr frees it.
BOOL ClipCursor(const RECT* rect);
BOOL GetClipCursor(RECT* out);
// The high bit is set while the key or button is down, the low bit toggles with each press.
SHORT GetKeyState(int vk);
SHORT GetAsyncKeyState(int vk);
UINT GetDoubleClickTime();

// Where the input method shows its candidates: a point in the window's client area.
BOOL ImmSetCompositionPos(HWND hwnd, POINT pt);

// The clipboard as GBK text.
BOOL SetClipboardText(const std::string& gbk);
std::string GetClipboardText();

BOOL FlashWindow(HWND hwnd, BOOL invert);
// The window the user works with. SetForegroundWindow brings a top-level window of this process
// to the front (0 for anything else); the foreground is forgotten when its window goes.
BOOL SetForegroundWindow(HWND hwnd);
HWND GetForegroundWindow();
int GetSystemMetrics(int index);
// SPI_GETWORKAREA: the screen without the panels, into the RECT at param.
BOOL SystemParametersInfo(UINT action, UINT uiParam, void* param, UINT winIni);

// Shows a 32-bit back buffer (bytes blue, green, red, unused; rows top to bottom, pitch in
// bytes) as the window's client area. The pixels are copied before this returns.
BOOL PresentWindow(HWND hwnd, const void* pixels, int width, int height, int pitch);
// The same for only the rectangles of the back buffer that changed: the rest of the window keeps
// what it showed. A back buffer of another size than the one shown before is shown whole; no
// rectangle inside the buffer, nothing is shown.
BOOL PresentWindowRects(HWND hwnd, const void* pixels, int width, int height, int pitch,
                        const RECT* rects, int count);

// The whole screen as a device bitmap copied out of the desktop shows it: the screen's depth
// and size, the length of one row in bytes (padded to 4) and the rows bottom row first.
// Depth 32 is B, G, R, unused; 24 is B, G, R; 16 is 5-5-5 with red in bits 10-14.
struct DesktopCapture {
    int bitsPerPixel = 0;
    int width = 0;
    int height = 0;
    int rowBytes = 0;
    std::vector<uint8_t> bits;
};
// False when the screen cannot be read.
bool CaptureDesktop(DesktopCapture* out);
// Lays 0x00RRGGBB pixels (rows top to bottom) out as a capture of that depth (32, 24 or 16).
void PackDesktopCapture(const std::vector<uint32_t>& rgb, int width, int height, int bitsPerPixel,
                        DesktopCapture* out);
// The program's windows that show a frame, each at its client origin on the screen, over black.
struct ShownWindowFrame {
    HWND hwnd = 0;
    int width = 0;
    int height = 0;
    const uint32_t* pixels = nullptr;  // 0x00RRGGBB words (or B, G, R, x bytes), rows top down
};
std::vector<uint32_t> ComposeWindowFrames(const std::vector<ShownWindowFrame>& frames,
                                          int screenWidth, int screenHeight);

// The X11 window that shows the top-level window holding hwnd (a child asks for its top-level
// window), for other processes that lay windows of their own over it; 0 when the display has
// none: headless, SDL not drawing through X11, or the window not on the screen yet.
uint32_t GetX11WindowId(HWND hwnd);
// The display's stacking serial (Display::StackingSerial): windows laid over this program's
// from outside follow its changes; 0 before a display is started.
uint32_t GetStackingSerial();

// Input as a backend sees it, before it becomes window messages. Positions are in the
// window's client area; times are GetTickCount's.
enum class MouseButton { kLeft, kRight, kMiddle };

class InputTranslator {
public:
    void MouseMove(HWND hwnd, int x, int y, uint32_t time);
    void Button(HWND hwnd, MouseButton button, bool down, int x, int y, uint32_t time);
    // One notch is WHEEL_DELTA; positive turns away from the user.
    void MouseWheel(HWND hwnd, int notches, uint32_t time);
    // A key with its virtual-key code and scan code; repeat marks a key held down.
    void Key(HWND hwnd, int vk, int scanCode, bool down, bool repeat, uint32_t time);
    // Typed text (UTF-8): one WM_CHAR per GBK byte, the lead byte first.
    void Text(HWND hwnd, const std::string& utf8, uint32_t time);
    void Focus(HWND hwnd, bool gained);

    POINT CursorPos();
    void SetCursorPos(POINT screen);
    SHORT KeyState(int vk);

private:
    void PostMouse(HWND hwnd, UINT message, int x, int y);
    WPARAM MouseKeys();

    std::mutex m_lock;
    POINT m_cursor;            // screen
    std::set<int> m_down;      // keys and buttons held
    std::set<int> m_toggled;   // toggle bits of GetKeyState
    HWND m_lastClickHwnd = 0;  // the last press that may start a double click
    MouseButton m_lastClickButton = MouseButton::kLeft;
    uint32_t m_lastClickTime = 0;
    POINT m_lastClickPos;
    bool m_lastWasDouble = false;
};

// What a backend does. The free functions above reach the one in use.
class Display : public WindowHost {
public:
    ~Display() override = default;
    virtual bool IsHeadless() const = 0;
    // rects (count of them, inside the buffer) are what changed; null: all of it.
    virtual void Present(HWND hwnd, const void* pixels, int width, int height, int pitch,
                         const RECT* rects, int count) = 0;
    virtual void ApplyCursor(HCURSOR cursor, bool shown) = 0;
    virtual void WarpCursor(POINT screen) = 0;
    virtual void ApplyClip(const RECT* rect) = 0;
    virtual void SetImePosition(HWND hwnd, POINT pt) = 0;
    virtual bool SetClipboard(const std::string& utf8) = 0;
    virtual std::string GetClipboard() = 0;
    virtual int ShowMessageBox(const MessageBoxCall& call) = 0;
    virtual bool Flash(HWND hwnd, bool invert) = 0;
    virtual void Raise(HWND hwnd) = 0;
    virtual RECT ScreenRect() = 0;
    virtual RECT WorkArea() = 0;
    virtual bool CaptureScreen(DesktopCapture* out) = 0;
    // The X11 window that shows the top-level window; 0 when there is none.
    virtual uint32_t X11WindowId(HWND /*topLevel*/) { return 0; }
    // How many times the display changed the stacking of its windows on the screen (one
    // raised, shown or put on top); 0 for one that has no screen.
    virtual uint32_t StackingSerial() { return 0; }

    InputTranslator& Input() { return m_input; }

private:
    InputTranslator m_input;
};

// Chooses and starts the backend once: headless when QSJP_DISPLAY is "headless" or when no
// screen can be opened. It hears of every window made after this, and shows the message
// boxes. Windows made before it are not shown, so programs start it first.
Display& InitDisplay();

// The headless backend, for tests: what was presented, the boxes asked, and input injected
// as a user would give it.
class HeadlessDisplay : public Display {
public:
    struct Frame {
        int width = 0;
        int height = 0;
        std::vector<uint32_t> pixels;  // 0x00RRGGBB words, rows top to bottom
        uint32_t Pixel(int x, int y) const { return pixels[size_t(y) * size_t(width) + x]; }
    };

    bool IsHeadless() const override { return true; }
    void Present(HWND hwnd, const void* pixels, int width, int height, int pitch, const RECT* rects,
                 int count) override;
    void ApplyCursor(HCURSOR cursor, bool shown) override;
    void WarpCursor(POINT screen) override;
    void ApplyClip(const RECT*) override {}
    void SetImePosition(HWND hwnd, POINT pt) override;
    bool SetClipboard(const std::string& utf8) override;
    std::string GetClipboard() override;
    int ShowMessageBox(const MessageBoxCall& call) override;
    bool Flash(HWND hwnd, bool invert) override;
    void Raise(HWND hwnd) override;
    RECT ScreenRect() override;
    RECT WorkArea() override;
    // The windows shown, composed at the screen size and depth set below.
    bool CaptureScreen(DesktopCapture* out) override;
    void OnWindowDestroyed(HWND hwnd) override;
    void OnWindowPos(HWND hwnd, HWND insertAfter, const RECT& asked, UINT flags) override;
    void OnWindowIcon(HWND hwnd, WPARAM kind, intptr_t icon) override;
    void OnWindowChanged(HWND hwnd) override;

    // The screen the capture reads (1280 x 800 at 32 bits until set; the work area keeps 40
    // pixels for a panel at the bottom). Reset restores them.
    void SetScreen(int width, int height, int bitsPerPixel);

    // Recorded.
    int PresentCount(HWND hwnd);
    bool LastFrame(HWND hwnd, Frame* out);
    // The windows that presented a frame, by handle, with its size.
    struct ShownWindow {
        HWND hwnd = 0;
        int width = 0;
        int height = 0;
        int presents = 0;
    };
    std::vector<ShownWindow> ShownWindows();
    std::vector<MessageBoxCall> MessageBoxes();
    HCURSOR ShownCursor();
    bool CursorShown();
    POINT ImePosition(HWND hwnd);
    int FlashCount(HWND hwnd);
    // How often the window was brought to the front.
    int RaiseCount(HWND hwnd);
    // The big icon the window was last given (0: none).
    HICON WindowIcon(HWND hwnd);
    // Every text a window (or a control) was given, in order, when it differed from the one
    // it had; kept after the window goes.
    std::vector<std::string> TextsShown();
    // The SetWindowPos calls, in order, with what they asked.
    struct WindowPosCall {
        HWND hwnd = 0;
        HWND insertAfter = 0;
        RECT rect;
        UINT flags = 0;
    };
    std::vector<WindowPosCall> WindowPosCalls();
    // The next boxes answer this (0: their first button).
    void SetMessageBoxAnswer(int answer);
    void Reset();

    // Injected input, with the positions in the window's client area; time is now.
    void MouseMove(HWND hwnd, int x, int y);
    void MouseDown(HWND hwnd, MouseButton button, int x, int y);
    void MouseUp(HWND hwnd, MouseButton button, int x, int y);
    void Wheel(HWND hwnd, int notches);
    void KeyDown(HWND hwnd, int vk, bool repeat = false);
    void KeyUp(HWND hwnd, int vk);
    void Type(HWND hwnd, const std::string& utf8);
    void Focus(HWND hwnd, bool gained);
    // The user resizing, minimising or restoring the window.
    void Resize(HWND hwnd, int width, int height);
    void Minimize(HWND hwnd);
    void Restore(HWND hwnd);

private:
    struct Shown {
        Frame frame;
        int presents = 0;
        POINT ime;
        int flashes = 0;
        int raises = 0;
        HICON icon = 0;
    };
    std::mutex m_lock;
    std::map<HWND, Shown> m_windows;
    std::vector<MessageBoxCall> m_boxes;
    std::vector<WindowPosCall> m_windowPos;
    std::map<HWND, std::string> m_lastText;
    std::vector<std::string> m_texts;
    int m_answer = 0;
    HCURSOR m_cursor = 0;
    bool m_cursorShown = true;
    std::string m_clipboard;
    int m_screenWidth = 1280;
    int m_screenHeight = 800;
    int m_screenBits = 32;
};

// The headless backend when it is the one in use, else nullptr.
HeadlessDisplay* GetHeadlessDisplay();

// Makes the SDL backend, or nullptr when there is no screen. Lives in display_sdl.cpp.
std::unique_ptr<Display> CreateSdlDisplay();

}  // namespace plat

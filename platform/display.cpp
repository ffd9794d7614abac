// The display calls of the program, the input translation both backends share and the choice of
// backend.
#include "platform/display.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/clock.h"
#include "platform/fs.h"
#include "platform/headless_control.h"
#include "platform/image.h"
#include "platform/text.h"

namespace plat {
namespace {

// Carries the program's display, cursor, keyboard and clipboard calls to one backend, which
// InitDisplay picks and starts on first use. Going the other way, InputTranslator turns raw mouse
// and key events into window messages and keeps the held keys, toggles and cursor position that
// GetKeyState and GetCursorPos read back. Cursor shape, show count and clip rectangle are shared
// under g_cursorLock, and pictures loaded from files live in a handle table with its own lock.
// Text is GBK on the program's side and UTF-8 on the backend's.
constexpr int kCaptionHeight = 23;  // SM_CYCAPTION
// The area around a first press inside which a second one is a double click.
constexpr int kDoubleClickWidth = 4;
constexpr int kDoubleClickHeight = 4;
constexpr UINT kDoubleClickTime = 500;

// Guards the shape, show count and clip below. It stays held while the backend is told of a
// change, so the backend gets changes in the order they were made.
std::mutex g_cursorLock;
HCURSOR g_cursor = IDC_ARROW;
// The cursor shows while this is 0 or more.
int g_cursorCount = 0;
bool g_clipped = false;
RECT g_clip;

std::atomic<HWND> g_foreground{0};

Display* g_display = nullptr;  // never destroyed: threads may reach it while the process ends
// Set only when the headless backend runs, and then the same object as g_display.
HeadlessDisplay* g_headless = nullptr;

int ButtonVk(MouseButton b) {
    switch (b) {
        case MouseButton::kLeft:
            return VK_LBUTTON;
        case MouseButton::kRight:
            return VK_RBUTTON;
        default:
            return VK_MBUTTON;
    }
}

bool WantsDoubleClicks(HWND hwnd) {
    WNDCLASS wc;
    const std::string name = GetClassName(hwnd);
    // The class decides: without CS_DBLCLKS a quick second press stays an ordinary press.
    return GetClassInfo(name.c_str(), &wc) && (wc.style & CS_DBLCLKS);
}

}  // namespace

// ---- input translation ----

WPARAM InputTranslator::MouseKeys() {
    WPARAM keys = 0;
    if (m_down.count(VK_LBUTTON)) keys |= MK_LBUTTON;
    if (m_down.count(VK_RBUTTON)) keys |= MK_RBUTTON;
    if (m_down.count(VK_MBUTTON)) keys |= MK_MBUTTON;
    if (m_down.count(VK_SHIFT)) keys |= MK_SHIFT;
    if (m_down.count(VK_CONTROL)) keys |= MK_CONTROL;
    return keys;
}

void InputTranslator::PostMouse(HWND hwnd, UINT message, int x, int y) {
    // The caller holds m_lock. x and y are client coordinates; the screen position is remembered
    // because wheel and key messages reuse it.
    POINT screen{x, y};
    ClientToScreen(hwnd, &screen);
    m_cursor = screen;
    // The window chooses its cursor before each mouse message, as it would on the desktop.
    PostInputMessage(hwnd, WM_SETCURSOR, hwnd, MAKELPARAM(1 /* HTCLIENT */, message), screen);
    PostInputMessage(hwnd, message, MouseKeys(), MAKELPARAM(x, y), screen);
}

void InputTranslator::MouseMove(HWND hwnd, int x, int y, uint32_t) {
    std::lock_guard<std::mutex> hold(m_lock);
    PostMouse(hwnd, WM_MOUSEMOVE, x, y);
}

void InputTranslator::Button(HWND hwnd, MouseButton button, bool down, int x, int y,
                             uint32_t time) {
    std::lock_guard<std::mutex> hold(m_lock);
    const int vk = ButtonVk(button);
    // These tables are indexed by the button's enum value, so their order has to follow
    // MouseButton.
    static constexpr UINT kDown[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
    static constexpr UINT kUp[] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
    static constexpr UINT kDouble[] = {WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK};
    const int index = int(button);
    if (!down) {
        // Updated before posting, so an up message no longer carries its own button in the key
        // flags, while a down message does.
        m_down.erase(vk);
        PostMouse(hwnd, kUp[index], x, y);
        return;
    }
    m_down.insert(vk);
    // A second press of the same button, soon and near the first, is a double click for the
    // classes that ask for them; a third press starts over.
    const bool isDouble =
        !m_lastWasDouble && m_lastClickHwnd == hwnd && m_lastClickButton == button &&
        time - m_lastClickTime < kDoubleClickTime &&
        std::abs(x - m_lastClickPos.x) <= kDoubleClickWidth / 2 &&
        std::abs(y - m_lastClickPos.y) <= kDoubleClickHeight / 2 && WantsDoubleClicks(hwnd);
    // After a press at 1000 ms, one at 1499 ms can be a double click and one at 1500 ms cannot.
    // The position may differ by at most 2 pixels each way.
    m_lastWasDouble = isDouble;
    m_lastClickHwnd = hwnd;
    m_lastClickButton = button;
    m_lastClickTime = time;
    m_lastClickPos = POINT{x, y};
    PostMouse(hwnd, isDouble ? kDouble[index] : kDown[index], x, y);
}

void InputTranslator::MouseWheel(HWND hwnd, int notches, uint32_t) {
    std::lock_guard<std::mutex> hold(m_lock);
    // The wheel message carries the cursor in screen coordinates, one message per notch.
    const int16_t delta = int16_t(notches > 0 ? WHEEL_DELTA : -WHEEL_DELTA);
    // The signed step sits in the high word. With a WHEEL_DELTA of 120 one notch down is 0xFF88;
    // going through uint16_t keeps the sign from spreading into higher bits.
    const WPARAM wp = (MouseKeys() & 0xFFFF) | (WPARAM(uint16_t(delta)) << 16);
    for (int i = 0; i < std::abs(notches); ++i)
        PostInputMessage(hwnd, WM_MOUSEWHEEL, wp, MAKELPARAM(m_cursor.x, m_cursor.y), m_cursor);
}

void InputTranslator::Key(HWND hwnd, int vk, int scanCode, bool down, bool repeat, uint32_t) {
    std::lock_guard<std::mutex> hold(m_lock);
    // Alt itself counts too, so both its press and its release go out as system key messages.
    const bool alt = m_down.count(VK_MENU) || vk == VK_MENU;
    // Bits 0 to 15 hold the repeat count 1 and bits 16 to 23 the scan code. Scan code 0x1E gives
    // 0x001E0001 when pressed and 0xC01E0001 when released, where bit 30 means the key was down
    // before and bit 31 marks the release.
    LPARAM lp = 1 | (LPARAM(scanCode & 0xFF) << 16);
    if (!down) {
        m_down.erase(vk);
        lp |= LPARAM(1) << 30;
        lp |= LPARAM(uint32_t(1) << 31);
        PostInputMessage(hwnd, alt ? WM_SYSKEYUP : WM_KEYUP, WPARAM(vk), lp, m_cursor);
        return;
    }
    if (repeat) lp |= LPARAM(1) << 30;  // the key was down before this message
    // Toggles flip on the first press only; a held key would otherwise flip its state with every
    // repeat.
    if (!repeat) {
        if (m_toggled.count(vk))
            m_toggled.erase(vk);
        else
            m_toggled.insert(vk);
    }
    m_down.insert(vk);
    PostInputMessage(hwnd, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, WPARAM(vk), lp, m_cursor);
    if (alt) return;
    // The characters of keys that type no text: what TranslateMessage makes of them.
    int ch = 0;
    if (vk == VK_BACK || vk == VK_TAB || vk == VK_RETURN || vk == VK_ESCAPE)
        ch = vk;
    else if (m_down.count(VK_CONTROL) && vk >= 'A' && vk <= 'Z')
        ch = vk - 'A' + 1;
    // Ctrl+C becomes character 3. Printable text arrives through Text instead.
    if (ch) PostInputMessage(hwnd, WM_CHAR, WPARAM(ch), lp, m_cursor);
}

void InputTranslator::Text(HWND hwnd, const std::string& utf8, uint32_t) {
    std::lock_guard<std::mutex> hold(m_lock);
    // One message goes out for each GBK byte, so a two-byte character arrives as two WM_CHAR, lead
    // byte first.
    for (unsigned char c : Utf8ToGbk(utf8)) PostInputMessage(hwnd, WM_CHAR, WPARAM(c), 1, m_cursor);
}

void InputTranslator::Focus(HWND hwnd, bool gained) {
    std::lock_guard<std::mutex> hold(m_lock);
    // Keys released while another window had the focus never come back.
    if (!gained) m_down.clear();
    // Only the held keys were dropped above; toggle states survive a change of focus.
    PostInputMessage(hwnd, gained ? WM_SETFOCUS : WM_KILLFOCUS, 0, 0, m_cursor);
}

POINT InputTranslator::CursorPos() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_cursor;
}

void InputTranslator::SetCursorPos(POINT screen) {
    std::lock_guard<std::mutex> hold(m_lock);
    // Just remembers the position; no mouse message is posted.
    m_cursor = screen;
}

SHORT InputTranslator::KeyState(int vk) {
    std::lock_guard<std::mutex> hold(m_lock);
    int state = 0;
    if (m_down.count(vk)) state |= 0x8000;
    if (m_toggled.count(vk)) state |= 1;
    // Going through 16 bits makes a held key negative, so callers can test the sign. The low bit
    // is the toggle.
    return SHORT(int16_t(uint16_t(state)));
}

// ---- the backend in use ----

Display& InitDisplay() {
    static std::once_flag once;
    // The first caller does the start and other threads wait for it. Code run in here must not
    // call InitDisplay on the same thread, as it would wait for itself.
    std::call_once(once, [] {
        const char* choice = std::getenv("QSJP_DISPLAY");
        std::unique_ptr<Display> display;
        // Only the exact value "headless" skips the screen. With any other value, or none, a
        // screen is tried first and headless is the fallback.
        if (!choice || std::strcmp(choice, "headless") != 0) {
            display = CreateSdlDisplay();
            if (!display) std::fprintf(stderr, "display: no screen, running headless\n");
        }
        if (!display) {
            auto headless = std::make_unique<HeadlessDisplay>();
            g_headless = headless.get();
            display = std::move(headless);
        }
        // Set before the hooks below are installed, because the message box handler uses this
        // pointer.
        g_display = display.release();
        SetWindowHost(g_display);
        SetMessageBoxHandler(
            [](const MessageBoxCall& call) { return g_display->ShowMessageBox(call); });
        if (g_headless) StartHeadlessControl(g_headless);
    });
    return *g_display;
}

HeadlessDisplay* GetHeadlessDisplay() {
    // The backend must be chosen first; before that the pointer is null whatever the choice will
    // be.
    InitDisplay();
    return g_headless;
}

namespace {

// Cursors loaded from files, by handle. Their handles start far above the system cursors' ids.
std::mutex g_fileCursorLock;
std::map<HCURSOR, CursorPicture> g_fileCursors;
HCURSOR g_nextFileCursor = 0x100000;
constexpr int kCursorMaxSide = 256;
constexpr int kIconMaxSide = 256;

uint16_t Le16(const std::string& b, size_t at) {
    // The caller makes sure that at + 1 is inside the data. The casts to uint8_t keep bytes of
    // 0x80 and above from turning negative.
    return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8);
}

// The first frame of a decoded picture as 32-bit blue, green, red, alpha rows.
CursorPicture PictureOfFirstFrame(const Image& image) {
    CursorPicture cursor;
    cursor.width = image.width;
    cursor.height = image.height;
    const ImageFrame& frame = image.frames.front();
    const size_t n = size_t(image.width) * size_t(image.height);
    cursor.pixels.resize(n * 4);
    for (size_t i = 0; i < n; ++i) {
        uint8_t* px = &cursor.pixels[i * 4];
        if (image.paletted) {
            const int index = frame.pixels[i];
            // An index beyond the palette is drawn black instead of reading past the palette's
            // end.
            const int entry = index < image.PaletteCount() ? index : -1;
            // The palette stores red, green, blue; the picture wants blue first.
            px[0] = entry >= 0 ? image.palette[size_t(entry) * 3 + 2] : 0;
            px[1] = entry >= 0 ? image.palette[size_t(entry) * 3 + 1] : 0;
            px[2] = entry >= 0 ? image.palette[size_t(entry) * 3] : 0;
            // The transparent index wins over the alpha plane; with neither, the pixel is opaque.
            px[3] = index == image.transIndex                ? 0
                    : image.hasAlpha && !frame.alpha.empty() ? frame.alpha[i]
                                                             : 255;
        } else {
            std::memcpy(px, &frame.pixels[i * 4], 4);
            // Red goes in the low byte for the comparison with transColor: red 0x30, green 0x20,
            // blue 0x10 give 0x102030.
            const uint32_t rgb = uint32_t(px[2]) | uint32_t(px[1]) << 8 | uint32_t(px[0]) << 16;
            if (!image.hasAlpha) px[3] = image.hasTransColor && rgb == image.transColor ? 0 : 255;
        }
    }
    return cursor;
}

HCURSOR KeepPicture(CursorPicture picture) {
    std::lock_guard<std::mutex> hold(g_fileCursorLock);
    // The counter only goes up, so a handle is not given to a second picture.
    const HCURSOR handle = g_nextFileCursor++;
    g_fileCursors[handle] = std::move(picture);
    return handle;
}

}  // namespace

HCURSOR LoadCursorFromFile(const char* path) {
    std::string bytes;
    // 22 bytes are the 6-byte file header plus one 16-byte entry, which covers every offset read
    // below.
    if (!path || !ReadFileBytes(path, bytes) || bytes.size() < 22) return 0;
    const uint16_t type = Le16(bytes, 2);
    // The header has to start with a zero word, then type 1 (icon) or 2 (cursor), then at least
    // one entry.
    if (Le16(bytes, 0) != 0 || (type != 1 && type != 2) || Le16(bytes, 4) == 0) return 0;
    Image image;
    if (!DecodeImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), IMAGE_FORMAT_ICO,
                     &image) ||
        image.frames.empty() || image.width > kCursorMaxSide || image.height > kCursorMaxSide)
        return 0;
    CursorPicture cursor = PictureOfFirstFrame(image);
    // A cursor file keeps its hot spot in the first entry's planes and bit-count words.
    cursor.hotX = type == 2 ? Le16(bytes, 10) : image.width / 2;
    cursor.hotY = type == 2 ? Le16(bytes, 12) : image.height / 2;
    // The file's hot spot may lie outside the picture: 40 in a picture 32 wide becomes 31. The
    // words are unsigned, so only the upper end needs a check.
    if (cursor.hotX >= cursor.width) cursor.hotX = cursor.width - 1;
    if (cursor.hotY >= cursor.height) cursor.hotY = cursor.height - 1;
    return KeepPicture(std::move(cursor));
}

HICON LoadIcon(intptr_t, int id) {
    std::string bytes;
    // Icons come from PNG files named by their id, so id 128 reads res\icon\128.png under the
    // program's folder.
    const std::string path = ProgramDir() + "res\\icon\\" + std::to_string(id) + ".png";
    Image image;
    if (id <= 0 || !ReadFileBytes(path.c_str(), bytes) ||
        !DecodeImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), IMAGE_FORMAT_PNG,
                     &image) ||
        image.frames.empty() || image.width > kIconMaxSide || image.height > kIconMaxSide)
        return 0;
    // Icons share the handle table with file cursors, so GetCursorPicture finds them as well.
    return KeepPicture(PictureOfFirstFrame(image));
}

bool GetCursorPicture(HCURSOR cursor, CursorPicture* out) {
    std::lock_guard<std::mutex> hold(g_fileCursorLock);
    auto it = g_fileCursors.find(cursor);
    if (it == g_fileCursors.end()) return false;
    // out may be null when the caller only asks whether the handle is a loaded picture.
    if (out) *out = it->second;
    return true;
}

HCURSOR LoadCursor(intptr_t, int id) {
    switch (id) {
        case IDC_ARROW:
        case IDC_IBEAM:
        case IDC_WAIT:
        case IDC_CROSS:
        case IDC_SIZENWSE:
        case IDC_SIZENESW:
        case IDC_SIZEWE:
        case IDC_SIZENS:
        case IDC_SIZEALL:
        case IDC_NO:
        case IDC_HAND:
            // A system cursor's handle is its id, which stays clear of file handles as those start
            // at 0x100000.
            return id;
        default:
            return 0;
    }
}

HCURSOR SetCursor(HCURSOR cursor) {
    // Fetched before the lock is taken, so a first call does not start the backend while holding
    // g_cursorLock.
    Display& display = InitDisplay();
    std::lock_guard<std::mutex> hold(g_cursorLock);
    HCURSOR old = g_cursor;
    g_cursor = cursor;
    // Windows set their cursor before every mouse message; only a change goes to the screen.
    if (cursor != old) display.ApplyCursor(cursor, g_cursorCount >= 0);
    return old;
}

HCURSOR GetCursor() {
    std::lock_guard<std::mutex> hold(g_cursorLock);
    return g_cursor;
}

int ShowCursor(BOOL show) {
    Display& display = InitDisplay();
    std::lock_guard<std::mutex> hold(g_cursorLock);
    // Calls add up: after two hides it takes two shows before the cursor is seen again.
    g_cursorCount += show ? 1 : -1;
    display.ApplyCursor(g_cursor, g_cursorCount >= 0);
    return g_cursorCount;
}

BOOL GetCursorPos(POINT* out) {
    if (!out) return 0;
    *out = InitDisplay().Input().CursorPos();
    return 1;
}

BOOL SetCursorPos(int x, int y) {
    Display& display = InitDisplay();
    POINT p{x, y};
    {
        std::lock_guard<std::mutex> hold(g_cursorLock);
        if (g_clipped) {
            // Right and bottom are exclusive: a clip from 0 to 800 lets x reach 799 at most.
            p.x = std::max(g_clip.left, std::min(p.x, g_clip.right - 1));
            p.y = std::max(g_clip.top, std::min(p.y, g_clip.bottom - 1));
        }
    }
    // Stored in the translator first, so GetCursorPos gives the new place without waiting for a
    // mouse event.
    display.Input().SetCursorPos(p);
    display.WarpCursor(p);
    return 1;
}

BOOL ClipCursor(const RECT* rect) {
    Display& display = InitDisplay();
    std::lock_guard<std::mutex> hold(g_cursorLock);
    // A null or empty rectangle lifts the clip.
    g_clipped = rect != nullptr && !IsRectEmpty(*rect);
    g_clip = g_clipped ? *rect : RECT{};
    display.ApplyClip(g_clipped ? &g_clip : nullptr);
    return 1;
}

BOOL GetClipCursor(RECT* out) {
    if (!out) return 0;
    Display& display = InitDisplay();
    std::lock_guard<std::mutex> hold(g_cursorLock);
    *out = g_clipped ? g_clip : display.ScreenRect();
    return 1;
}

SHORT GetKeyState(int vk) {
    return InitDisplay().Input().KeyState(vk);
}

SHORT GetAsyncKeyState(int vk) {
    // Keeps the down bit and drops the toggle bit.
    return SHORT(GetKeyState(vk) & int16_t(0x8000));
}

UINT GetDoubleClickTime() {
    return kDoubleClickTime;
}

BOOL ImmSetCompositionPos(HWND hwnd, POINT pt) {
    if (!IsWindow(hwnd)) return 0;
    InitDisplay().SetImePosition(hwnd, pt);
    return 1;
}

uint32_t GetX11WindowId(HWND hwnd) {
    while (hwnd && (GetWindowStyle(hwnd) & WS_CHILD)) hwnd = GetParent(hwnd);
    // Asks only a display already started: the question alone should not open one.
    if (!hwnd || !IsWindow(hwnd) || !g_display) return 0;
    return g_display->X11WindowId(hwnd);
}

uint32_t GetStackingSerial() {
    // Gives 0 before the display has started, and does not start it.
    return g_display ? g_display->StackingSerial() : 0;
}

BOOL SetClipboardText(const std::string& gbk) {
    return InitDisplay().SetClipboard(GbkToUtf8(gbk)) ? 1 : 0;
}

std::string GetClipboardText() {
    return Utf8ToGbk(InitDisplay().GetClipboard());
}

BOOL FlashWindow(HWND hwnd, BOOL invert) {
    if (!IsWindow(hwnd)) return 0;
    return InitDisplay().Flash(hwnd, invert != 0) ? 1 : 0;
}

BOOL SetForegroundWindow(HWND hwnd) {
    // Only windows of this process have a thread here; other processes' windows answer 0.
    if (!GetWindowThreadProcessId(hwnd, nullptr) || (GetWindowStyle(hwnd) & WS_CHILD)) return 0;
    // Recorded before the raise, so GetForegroundWindow already names this window while the
    // backend brings it up.
    g_foreground = hwnd;
    InitDisplay().Raise(hwnd);
    return 1;
}

HWND GetForegroundWindow() {
    // Copied once, so the handle checked is the handle returned. A window destroyed since gives 0.
    const HWND hwnd = g_foreground;
    return IsWindow(hwnd) ? hwnd : 0;
}

int GetSystemMetrics(int index) {
    switch (index) {
        case SM_CXSCREEN: {
            RECT r = InitDisplay().ScreenRect();
            return r.right - r.left;
        }
        case SM_CYSCREEN: {
            RECT r = InitDisplay().ScreenRect();
            return r.bottom - r.top;
        }
        case SM_CYCAPTION:
            return kCaptionHeight;
        case SM_CXDOUBLECLK:
            return kDoubleClickWidth;
        case SM_CYDOUBLECLK:
            return kDoubleClickHeight;
        default:
            return 0;
    }
}

BOOL SystemParametersInfo(UINT action, UINT, void* param, UINT) {
    // The work area is the only setting answered, and param must point to a RECT.
    if (action != SPI_GETWORKAREA || !param) return 0;
    *static_cast<RECT*>(param) = InitDisplay().WorkArea();
    return 1;
}

BOOL PresentWindow(HWND hwnd, const void* pixels, int width, int height, int pitch) {
    // The pitch is in bytes, with 4 bytes a pixel, so a row can be padded but never shorter than
    // the width.
    if (!pixels || width <= 0 || height <= 0 || pitch < width * 4 || !IsWindow(hwnd)) return 0;
    InitDisplay().Present(hwnd, pixels, width, height, pitch, nullptr, 0);
    return 1;
}

BOOL PresentWindowRects(HWND hwnd, const void* pixels, int width, int height, int pitch,
                        const RECT* rects, int count) {
    if (!pixels || width <= 0 || height <= 0 || pitch < width * 4 || !IsWindow(hwnd)) return 0;
    if (count > 0 && !rects) return 0;
    std::vector<RECT> inside;
    for (int i = 0; i < count; ++i) {
        // Cut to the picture: left -5 and right 10 become 0 and 10. A rectangle with nothing left
        // inside is dropped.
        const RECT r{std::max<int32_t>(rects[i].left, 0), std::max<int32_t>(rects[i].top, 0),
                     std::min<int32_t>(rects[i].right, width),
                     std::min<int32_t>(rects[i].bottom, height)};
        if (r.left < r.right && r.top < r.bottom) inside.push_back(r);
    }
    // An empty list is not passed on, since a count of 0 is how PresentWindow hands over a picture
    // without rectangles. The call still succeeds.
    if (!inside.empty())
        InitDisplay().Present(hwnd, pixels, width, height, pitch, inside.data(),
                              int(inside.size()));
    return 1;
}

}  // namespace plat

// The headless backend: records what the program presents and shows, and takes input from tests
// and the control socket in place of a screen.
#include "platform/display.h"

#include <cstring>

#include "platform/clock.h"
#include "platform/text.h"

namespace plat {

// Keeps, per window handle, what the program presents and asks for, and feeds injected input to
// the same translator a real screen would use. A present, flash, raise, big icon or IME position
// creates the window's entry in m_windows, so an entry alone does not mean there is a frame: the
// frame readers test its present count. m_lock guards all the recorded state, and calls into the
// window code are made without it. Injected mouse, key and text input takes the current tick count
// and skips the record, while resizing, minimising and restoring go through the ordinary window
// calls.
void HeadlessDisplay::Present(HWND hwnd, const void* pixels, int width, int height, int pitch,
                              const RECT* rects, int count) {
    std::lock_guard<std::mutex> hold(m_lock);
    Shown& shown = m_windows[hwnd];
    const RECT whole{0, 0, width, height};
    // A window's first present finds a 0 x 0 frame, so it is kept whole even when rects names only
    // a part of it.
    if (shown.frame.width != width || shown.frame.height != height || !rects) {
        shown.frame.width = width;
        shown.frame.height = height;
        shown.frame.pixels.assign(size_t(width) * size_t(height), 0);
        rects = &whole;
        count = 1;
    }
    const auto* src = static_cast<const uint8_t*>(pixels);
    // The rectangles are not clipped, and the pixel vector is indexed unchecked, so callers must
    // keep them inside the buffer.
    for (int i = 0; i < count; ++i) {
        const RECT& r = rects[i];
        for (int y = r.top; y < r.bottom; ++y) {
            const uint8_t* row = src + size_t(y) * size_t(pitch);
            for (int x = r.left; x < r.right; ++x) {
                const uint8_t* p = row + size_t(x) * 4;
                // Bytes 0x10, 0x20, 0x30 (blue, green, red) become the word 0x00302010; the fourth
                // byte is dropped.
                shown.frame.pixels[size_t(y) * size_t(width) + x] =
                    uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
            }
        }
    }
    // Counts calls, not rectangles: a call with a count of 0 adds one too.
    ++shown.presents;
}

void HeadlessDisplay::ApplyCursor(HCURSOR cursor, bool shown) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_cursor = cursor;
    m_cursorShown = shown;
}

void HeadlessDisplay::WarpCursor(POINT) {}

// May create the window's entry, but leaves its present count at 0, so the window still does not
// count as shown.
void HeadlessDisplay::SetImePosition(HWND hwnd, POINT pt) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_windows[hwnd].ime = pt;
}

bool HeadlessDisplay::SetClipboard(const std::string& utf8) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_clipboard = utf8;
    return true;
}

std::string HeadlessDisplay::GetClipboard() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_clipboard;
}

int HeadlessDisplay::ShowMessageBox(const MessageBoxCall& call) {
    // Nobody can answer: the box is written down and answered at once, so no message of the
    // asking thread, and no engine frame, runs while it is up.
    std::fprintf(stderr, "[%s] %s\n", GbkToUtf8(call.caption).c_str(),
                 GbkToUtf8(call.text).c_str());
    std::lock_guard<std::mutex> hold(m_lock);
    m_boxes.push_back(call);
    // A set answer is returned whatever buttons the box has, and holds for later boxes until it is
    // changed or Reset; only 0 looks at the box's type.
    return m_answer ? m_answer : FirstMessageBoxButton(call.type);
}

bool HeadlessDisplay::Flash(HWND hwnd, bool) {
    std::lock_guard<std::mutex> hold(m_lock);
    ++m_windows[hwnd].flashes;
    return true;
}

void HeadlessDisplay::Raise(HWND hwnd) {
    std::lock_guard<std::mutex> hold(m_lock);
    ++m_windows[hwnd].raises;
}

void HeadlessDisplay::OnWindowIcon(HWND hwnd, WPARAM kind, intptr_t icon) {
    // A small icon leaves the recorded big one as it was.
    if (kind != ICON_BIG) return;
    std::lock_guard<std::mutex> hold(m_lock);
    m_windows[hwnd].icon = icon;
}

void HeadlessDisplay::OnWindowChanged(HWND hwnd) {
    // Read before m_lock is taken: the window registry calls this display with its own lock held,
    // so asking it under m_lock could take the two locks in opposite orders and hang.
    const std::string text = GetWindowText(hwnd);
    std::lock_guard<std::mutex> hold(m_lock);
    // A new window starts with an empty last text, so a change that leaves it without text records
    // nothing.
    std::string& last = m_lastText[hwnd];
    if (text == last) return;
    last = text;
    // An emptied text is remembered but not listed, so "A", "", "A" lists "A" twice, while "A",
    // "A" lists it once.
    if (!text.empty()) m_texts.push_back(text);
}

std::vector<std::string> HeadlessDisplay::TextsShown() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_texts;
}

HICON HeadlessDisplay::WindowIcon(HWND hwnd) {
    std::lock_guard<std::mutex> hold(m_lock);
    // Looked up with find, here and in the other readers, so that asking about an unknown window
    // does not create an entry for it.
    auto it = m_windows.find(hwnd);
    return it == m_windows.end() ? 0 : it->second.icon;
}

int HeadlessDisplay::RaiseCount(HWND hwnd) {
    std::lock_guard<std::mutex> hold(m_lock);
    auto it = m_windows.find(hwnd);
    return it == m_windows.end() ? 0 : it->second.raises;
}

RECT HeadlessDisplay::ScreenRect() {
    std::lock_guard<std::mutex> hold(m_lock);
    return RECT{0, 0, m_screenWidth, m_screenHeight};
}

RECT HeadlessDisplay::WorkArea() {
    std::lock_guard<std::mutex> hold(m_lock);
    // The default screen of 1280 x 800 gives a work area that ends at 760.
    return RECT{0, 0, m_screenWidth, m_screenHeight - 40};
}

// Sizes below 1 become 1, so a capture has at least one pixel; the depth is stored as given and
// first used by CaptureScreen.
void HeadlessDisplay::SetScreen(int width, int height, int bitsPerPixel) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_screenWidth = std::max(1, width);
    m_screenHeight = std::max(1, height);
    m_screenBits = bitsPerPixel;
}

bool HeadlessDisplay::CaptureScreen(DesktopCapture* out) {
    // Copied out first: the composition asks the windows where they are, and the window
    // registry calls back into this display while it holds its own lock.
    std::vector<std::pair<HWND, Frame>> shown;
    int width = 0, height = 0, bits = 0;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        for (const auto& [hwnd, window] : m_windows)
            if (window.presents) shown.emplace_back(hwnd, window.frame);
        width = m_screenWidth;
        height = m_screenHeight;
        bits = m_screenBits;
    }
    // These entries point into the pixel vectors of the copies in shown, which must stay unchanged
    // until the composition is done.
    std::vector<ShownWindowFrame> frames;
    for (const auto& [hwnd, frame] : shown)
        frames.push_back({hwnd, frame.width, frame.height, frame.pixels.data()});
    PackDesktopCapture(ComposeWindowFrames(frames, width, height), width, height, bits, out);
    return true;
}

// Dropping the last text too lets a later window with the same handle start afresh; the list of
// texts and the position calls stay.
void HeadlessDisplay::OnWindowDestroyed(HWND hwnd) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_windows.erase(hwnd);
    m_lastText.erase(hwnd);
}

void HeadlessDisplay::OnWindowPos(HWND hwnd, HWND insertAfter, const RECT& asked, UINT flags) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_windowPos.push_back(WindowPosCall{hwnd, insertAfter, asked, flags});
}

std::vector<HeadlessDisplay::WindowPosCall> HeadlessDisplay::WindowPosCalls() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_windowPos;
}

int HeadlessDisplay::PresentCount(HWND hwnd) {
    std::lock_guard<std::mutex> hold(m_lock);
    auto it = m_windows.find(hwnd);
    return it == m_windows.end() ? 0 : it->second.presents;
}

std::vector<HeadlessDisplay::ShownWindow> HeadlessDisplay::ShownWindows() {
    std::lock_guard<std::mutex> hold(m_lock);
    std::vector<ShownWindow> out;
    for (const auto& [hwnd, window] : m_windows)
        if (window.presents)
            out.push_back({hwnd, window.frame.width, window.frame.height, window.presents});
    return out;
}

// When it answers false, out is left untouched; an entry made by a flash or an icon alone counts
// as no frame.
bool HeadlessDisplay::LastFrame(HWND hwnd, Frame* out) {
    std::lock_guard<std::mutex> hold(m_lock);
    auto it = m_windows.find(hwnd);
    if (it == m_windows.end() || !it->second.presents) return false;
    *out = it->second.frame;
    return true;
}

std::vector<MessageBoxCall> HeadlessDisplay::MessageBoxes() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_boxes;
}

HCURSOR HeadlessDisplay::ShownCursor() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_cursor;
}

bool HeadlessDisplay::CursorShown() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_cursorShown;
}

POINT HeadlessDisplay::ImePosition(HWND hwnd) {
    std::lock_guard<std::mutex> hold(m_lock);
    auto it = m_windows.find(hwnd);
    return it == m_windows.end() ? POINT{} : it->second.ime;
}

int HeadlessDisplay::FlashCount(HWND hwnd) {
    std::lock_guard<std::mutex> hold(m_lock);
    auto it = m_windows.find(hwnd);
    return it == m_windows.end() ? 0 : it->second.flashes;
}

void HeadlessDisplay::SetMessageBoxAnswer(int answer) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_answer = answer;
}

// Clears the record and restores the screen, but leaves the cursor, its visibility and the
// translator's held keys and toggles as they are.
void HeadlessDisplay::Reset() {
    std::lock_guard<std::mutex> hold(m_lock);
    m_windows.clear();
    m_boxes.clear();
    m_windowPos.clear();
    m_lastText.clear();
    m_texts.clear();
    m_answer = 0;
    m_clipboard.clear();
    m_screenWidth = 1280;
    m_screenHeight = 800;
    m_screenBits = 32;
}

void HeadlessDisplay::MouseMove(HWND hwnd, int x, int y) {
    Input().MouseMove(hwnd, x, y, GetTickCount());
}

void HeadlessDisplay::MouseDown(HWND hwnd, MouseButton button, int x, int y) {
    Input().Button(hwnd, button, true, x, y, GetTickCount());
}

void HeadlessDisplay::MouseUp(HWND hwnd, MouseButton button, int x, int y) {
    Input().Button(hwnd, button, false, x, y, GetTickCount());
}

void HeadlessDisplay::Wheel(HWND hwnd, int notches) {
    Input().MouseWheel(hwnd, notches, GetTickCount());
}

// Injected keys carry scan code 0, here and in KeyUp, so their messages are told apart by the
// virtual-key code alone.
void HeadlessDisplay::KeyDown(HWND hwnd, int vk, bool repeat) {
    Input().Key(hwnd, vk, 0, true, repeat, GetTickCount());
}

void HeadlessDisplay::KeyUp(HWND hwnd, int vk) {
    Input().Key(hwnd, vk, 0, false, false, GetTickCount());
}

void HeadlessDisplay::Type(HWND hwnd, const std::string& utf8) {
    Input().Text(hwnd, utf8, GetTickCount());
}

void HeadlessDisplay::Focus(HWND hwnd, bool gained) {
    Input().Focus(hwnd, gained);
}

// Keeps the window's top left corner where it is; a handle whose rectangle cannot be read is left
// alone.
void HeadlessDisplay::Resize(HWND hwnd, int width, int height) {
    RECT r;
    if (!GetWindowRect(hwnd, &r)) return;
    MoveWindow(hwnd, r.left, r.top, width, height, true);
}

void HeadlessDisplay::Minimize(HWND hwnd) {
    ShowWindow(hwnd, SW_MINIMIZE);
}

void HeadlessDisplay::Restore(HWND hwnd) {
    ShowWindow(hwnd, SW_RESTORE);
}

}  // namespace plat

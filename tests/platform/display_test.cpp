// The headless display: input injected as a user gives it becomes the window messages the
// screen would send, presents and boxes are recorded, cursors and the clipboard answer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/fs.h"
#include "platform/window.h"

namespace plat {
namespace {

// Drives windows through the headless display as a user would and checks what comes out: window
// messages, presented frames, message boxes, cursors, clipboard text and desktop captures.
// DisplayTest opens a Recorder window, injects input through the display and pumps the queue, so
// that posted messages reach WindowProc and are listed in got. The display is fetched, not
// created, so SetUp resets it before each of these tests, and a fake clock decides the time
// between clicks. The cursor file test needs no window and builds its files byte by byte.
struct Got {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Lists the messages a test may count by position. Those that come with creating, moving, showing
// and painting a window are left out, since they would shift the indexes, but each message still
// goes on to the base class.
class Recorder : public Window {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message != WM_SETCURSOR && message != WM_PAINT && message != WM_ERASEBKGND &&
            message != WM_NCCREATE && message != WM_CREATE && message != WM_MOVE &&
            message != WM_SHOWWINDOW && message != WM_GETMINMAXINFO)
            got.push_back({message, wParam, lParam});
        // Counted apart from the list, because a cursor request comes along with each mouse
        // message.
        if (message == WM_SETCURSOR) ++setCursors;
        return Window::WindowProc(message, wParam, lParam);
    }
    std::vector<Got> got;
    int setCursors = 0;
};

class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_display = GetHeadlessDisplay();
        ASSERT_NE(m_display, nullptr);
        m_display->Reset();
        m_clock.Install();
    }
    void TearDown() override {
        // A test may have destroyed its window already or never opened one, so the handle is
        // checked first. The fake clock is still in place while the window goes.
        if (m_window.m_hWnd) m_window.DestroyWindow();
        m_clock.Uninstall();
    }
    // Opens the window and drops the messages its creation caused, so got[0] is the first one the
    // test provokes. The default rectangle puts the client origin at (100, 50) on the screen, the
    // offset behind the screen positions expected below.
    HWND Open(bool doubleClicks, RECT rect = RECT{100, 50, 500, 350}) {
        // Double clicks are a property of the window class, so each setting needs its own class.
        const std::string cls = RegisterWndClass(doubleClicks ? CS_DBLCLKS : 0);
        EXPECT_TRUE(m_window.CreateEx(0, cls.c_str(), "t", WS_POPUP | WS_VISIBLE, rect, 0, 0));
        Pump();
        m_window.got.clear();
        return m_window.m_hWnd;
    }
    void Pump() {
        MSG msg;
        while (PeekMessage(&msg)) DispatchMessage(&msg);
    }
    // Pumps first, because input that is still queued has not reached the recorder.
    std::vector<UINT> Messages() {
        Pump();
        std::vector<UINT> out;
        for (const Got& g : m_window.got) out.push_back(g.message);
        return out;
    }

    HeadlessDisplay* m_display = nullptr;
    // Time stands at 1000 until a test calls Advance, so the gap between two clicks is exact.
    FakeClock m_clock{1000};
    Recorder m_window;
};

TEST_F(DisplayTest, MouseMessagesCarryButtonsAndClientPositions) {
    HWND h = Open(false);
    m_display->KeyDown(h, VK_CONTROL);
    m_display->MouseDown(h, MouseButton::kLeft, 10, 20);
    m_display->MouseMove(h, 15, 25);
    m_display->MouseUp(h, MouseButton::kLeft, 15, 25);
    m_display->KeyUp(h, VK_CONTROL);
    Pump();
    // The control key's down and up are the first and last of the five, which puts the mouse
    // messages at 1 to 3.
    ASSERT_EQ(m_window.got.size(), 5u);
    EXPECT_EQ(m_window.got[1].message, WM_LBUTTONDOWN);
    EXPECT_EQ(m_window.got[1].wParam, MK_LBUTTON | MK_CONTROL);
    EXPECT_EQ(m_window.got[1].lParam, MAKELPARAM(10, 20));
    EXPECT_EQ(m_window.got[2].message, WM_MOUSEMOVE);
    EXPECT_EQ(m_window.got[2].wParam, MK_LBUTTON | MK_CONTROL);
    EXPECT_EQ(m_window.got[3].message, WM_LBUTTONUP);
    EXPECT_EQ(m_window.got[3].wParam, MK_CONTROL);  // the button released is no longer held
    EXPECT_EQ(m_window.setCursors, 3);              // the window picks its cursor each time
    POINT p;
    GetCursorPos(&p);
    // Messages carry client positions but the cursor is in screen ones: 100 + 15 across and 50 +
    // 25 down.
    EXPECT_EQ(p.x, 115);
    EXPECT_EQ(p.y, 75);
}

TEST_F(DisplayTest, DoubleClicksOnlyForClassesThatAskSoonAndNear) {
    struct Case {
        bool classWants;
        uint32_t gapMs;
        int dx;
        std::vector<UINT> expected;
    };
    // Each row changes one condition. A second press 2 pixels away still makes a double click and
    // 3 pixels does not; 100 ms is soon enough and 500 ms is too late; a class without the style
    // gets two plain presses.
    const std::vector<Case> cases = {
        {true, 100, 0, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}},
        {true, 100, 2, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}},
        {true, 100, 3, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}},
        {true, 500, 0, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}},
        {false, 100, 0, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}},
    };
    for (const Case& c : cases) {
        HWND h = Open(c.classWants);
        // Without this pause the last click of the previous case could pair with the first press
        // of this one.
        m_clock.Advance(1000);  // far from any earlier click
        m_display->MouseDown(h, MouseButton::kLeft, 30, 30);
        m_display->MouseUp(h, MouseButton::kLeft, 30, 30);
        m_clock.Advance(c.gapMs);
        m_display->MouseDown(h, MouseButton::kLeft, 30 + c.dx, 30);
        m_display->MouseUp(h, MouseButton::kLeft, 30 + c.dx, 30);
        EXPECT_EQ(Messages(), c.expected) << c.classWants << " " << c.gapMs << " " << c.dx;
        // The same Recorder is opened again by the next case, so its window must be gone by then.
        m_window.DestroyWindow();
    }
}

// The three presses are 50 ms apart on one spot. The second completes a double click and uses up
// the first, so the third must arrive as a plain press and not as another double click.
TEST_F(DisplayTest, ThirdQuickPressStartsOver) {
    HWND h = Open(true);
    for (int i = 0; i < 3; ++i) {
        m_display->MouseDown(h, MouseButton::kRight, 5, 5);
        m_display->MouseUp(h, MouseButton::kRight, 5, 5);
        m_clock.Advance(50);
    }
    EXPECT_EQ(Messages(), (std::vector<UINT>{WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK,
                                             WM_RBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP}));
}

TEST_F(DisplayTest, WheelIs120ANotchAtTheCursorOnTheScreen) {
    HWND h = Open(false);
    m_display->MouseMove(h, 10, 20);
    m_display->Wheel(h, -2);
    m_display->Wheel(h, 1);
    Pump();
    // One move, two messages for the two notches down and one for the notch up: notches are not
    // merged into a single message.
    ASSERT_EQ(m_window.got.size(), 4u);
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(m_window.got[i].message, WM_MOUSEWHEEL);
        // Unlike the other mouse messages, the wheel carries screen positions, so client (10, 20)
        // arrives as (110, 70).
        EXPECT_EQ(GET_X_LPARAM(m_window.got[i].lParam), 110);
        EXPECT_EQ(GET_Y_LPARAM(m_window.got[i].lParam), 70);
    }
    // The high word holds a signed amount; without the cast, -120 would read as 65416.
    EXPECT_EQ(int16_t(HIWORD(m_window.got[1].wParam)), -120);
    EXPECT_EQ(int16_t(HIWORD(m_window.got[2].wParam)), -120);
    EXPECT_EQ(int16_t(HIWORD(m_window.got[3].wParam)), 120);
}

TEST_F(DisplayTest, KeysCarryTheRepeatBitAndTypeTheirCharacters) {
    HWND h = Open(false);
    m_display->KeyDown(h, VK_RETURN);
    m_display->KeyDown(h, VK_RETURN, true);
    m_display->KeyUp(h, VK_RETURN);
    m_display->KeyDown(h, VK_CONTROL);
    m_display->KeyDown(h, 'C');
    m_display->KeyDown(h, VK_LEFT);
    Pump();
    const auto& g = m_window.got;
    // Return gives a key and a character twice and then its release, control gives one message, C
    // gives two and the left arrow one: 5 + 1 + 2 + 1 = 9.
    ASSERT_EQ(g.size(), 9u);
    EXPECT_EQ(g[0].message, WM_KEYDOWN);
    EXPECT_EQ(g[0].wParam, WPARAM(VK_RETURN));
    // Bit 30 says the key was already down: clear on the first press, set on the repeat.
    EXPECT_EQ(g[0].lParam & (1 << 30), 0);
    EXPECT_EQ(g[1].message, WM_CHAR);
    EXPECT_EQ(g[1].wParam, 13u);
    EXPECT_EQ(g[2].message, WM_KEYDOWN);
    EXPECT_NE(g[2].lParam & (1 << 30), 0);
    EXPECT_EQ(g[3].message, WM_CHAR);
    EXPECT_EQ(g[4].message, WM_KEYUP);
    // A release sets bits 30 and 31 together, which leaves 3 after the shift. The cast to unsigned
    // keeps the sign from filling the upper bits.
    EXPECT_EQ(uint32_t(g[4].lParam) >> 30, 3u);
    EXPECT_EQ(g[5].message, WM_KEYDOWN);  // control
    EXPECT_EQ(g[7].message, WM_CHAR);
    // Control turns the letter into its control character: C is 67, and 67 - 64 = 3.
    EXPECT_EQ(g[7].wParam, 3u);           // control-C
    EXPECT_EQ(g[8].message, WM_KEYDOWN);  // arrows type nothing
    EXPECT_NE(GetKeyState(VK_CONTROL) & 0x8000, 0);
    // Control was never released by the test, so only the loss of focus can clear its state.
    m_display->Focus(h, false);  // keys held while the focus goes are released
    EXPECT_EQ(GetKeyState(VK_CONTROL) & 0x8000, 0);
}

TEST_F(DisplayTest, TypedTextBecomesGbkBytesLeadByteFirst) {
    HWND h = Open(false);
    m_display->Type(h, "a\xE4\xB8\xAD");  // "a" and U+4E2D, GBK D6 D0
    Pump();
    // Each byte travels in its own WM_CHAR, so two characters make three messages.
    ASSERT_EQ(m_window.got.size(), 3u);
    EXPECT_EQ(m_window.got[0].wParam, WPARAM('a'));
    EXPECT_EQ(m_window.got[1].wParam, 0xD6u);
    EXPECT_EQ(m_window.got[2].wParam, 0xD0u);
    for (const Got& g : m_window.got) EXPECT_EQ(g.message, WM_CHAR);
}

// Size messages reach the window during the call, while focus messages wait in the queue until
// Pump. That is why the three sizes come first in the list although Focus was called before
// Resize.
TEST_F(DisplayTest, FocusResizeAndMinimise) {
    HWND h = Open(false);
    m_display->Focus(h, true);
    m_display->Resize(h, 640, 480);
    m_display->Minimize(h);
    m_display->Restore(h);
    m_display->Focus(h, false);
    Pump();
    const auto& g = m_window.got;
    ASSERT_EQ(g.size(), 5u);
    EXPECT_EQ(g[0].message, WM_SIZE);  // sent at once; the focus was posted
    EXPECT_EQ(g[0].lParam, MAKELPARAM(640, 480));
    EXPECT_EQ(g[1].message, WM_SIZE);
    EXPECT_EQ(g[1].wParam, SIZE_MINIMIZED);
    EXPECT_EQ(g[2].message, WM_SIZE);
    // Restoring reports the size from before the window was minimised.
    EXPECT_EQ(g[2].lParam, MAKELPARAM(640, 480));
    EXPECT_EQ(g[3].message, WM_SETFOCUS);
    EXPECT_EQ(g[4].message, WM_KILLFOCUS);
}

TEST_F(DisplayTest, PresentsAreRecordedRowByRow) {
    HWND h = Open(false);
    // 2x2 pixels in rows of 3 words: the third word of each row is padding.
    const uint32_t pixels[] = {0xFF0000FFu, 0x0000FF00u, 0xDEADBEEFu,
                               0x00FF0000u, 0x00123456u, 0xDEADBEEFu};
    // The row length is given in bytes: 3 words of 4 bytes make 12, of which 8 are shown.
    EXPECT_EQ(PresentWindow(h, pixels, 2, 2, 12), 1);
    EXPECT_EQ(PresentWindow(h, pixels, 2, 2, 4), 0);  // rows shorter than the width
    EXPECT_EQ(PresentWindow(h, nullptr, 2, 2, 8), 0);
    EXPECT_EQ(PresentWindow(0xFFFFFF, pixels, 2, 2, 8), 0);
    // The three refused calls must not count as presents.
    EXPECT_EQ(m_display->PresentCount(h), 1);
    HeadlessDisplay::Frame f;
    ASSERT_TRUE(m_display->LastFrame(h, &f));
    EXPECT_EQ(f.Pixel(0, 0), 0x000000FFu);  // the fourth byte is not shown
    EXPECT_EQ(f.Pixel(1, 0), 0x0000FF00u);
    EXPECT_EQ(f.Pixel(0, 1), 0x00FF0000u);
    EXPECT_EQ(f.Pixel(1, 1), 0x00123456u);
    m_window.DestroyWindow();
    // The record of a window's presents goes when the window does.
    EXPECT_EQ(m_display->PresentCount(h), 0);
}

// Only the changed rectangles reach the window; the rest keeps what it showed. Nothing changed,
// nothing is presented; a buffer of another size is shown whole.
TEST_F(DisplayTest, PresentedRectanglesChangeOnlyThemselves) {
    HWND h = Open(false);
    std::vector<uint32_t> first(4 * 3, 0x111111u), second(4 * 3, 0x222222u);
    ASSERT_EQ(PresentWindow(h, first.data(), 4, 3, 16), 1);
    // Right and bottom edges are exclusive. The first rectangle covers x 1 and 2 of row 0; the
    // second reaches outside the buffer and is cut down to the single pixel (0, 2).
    const RECT rects[] = {{1, 0, 3, 1}, {-5, 2, 1, 9}, {3, 1, 3, 3}};  // the last is empty
    ASSERT_EQ(PresentWindowRects(h, second.data(), 4, 3, 16, rects, 3), 1);
    EXPECT_EQ(m_display->PresentCount(h), 2);
    HeadlessDisplay::Frame f;
    ASSERT_TRUE(m_display->LastFrame(h, &f));
    // One character for each pixel, naming the buffer it must come from: 1 for the first, 2 for
    // the second.
    const char* expected[] = {"1221", "1111", "2111"};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(f.Pixel(x, y), expected[y][x] == '2' ? 0x222222u : 0x111111u)
                << x << "," << y;

    // Only the empty rectangle is passed: the call succeeds but presents nothing, as it does with
    // no rectangles at all. A null list with a count of 2 is an error.
    EXPECT_EQ(PresentWindowRects(h, second.data(), 4, 3, 16, rects + 2, 1), 1);
    EXPECT_EQ(PresentWindowRects(h, second.data(), 4, 3, 16, nullptr, 0), 1);
    EXPECT_EQ(PresentWindowRects(h, second.data(), 4, 3, 16, nullptr, 2), 0);
    EXPECT_EQ(m_display->PresentCount(h), 2);

    // The window last showed a buffer 4 wide, so this one, 5 wide, replaces it completely. Pixel
    // (4, 2) lies outside the rectangle passed and still changes.
    std::vector<uint32_t> wider(5 * 3, 0x333333u);
    ASSERT_EQ(PresentWindowRects(h, wider.data(), 5, 3, 20, rects, 1), 1);
    ASSERT_TRUE(m_display->LastFrame(h, &f));
    EXPECT_EQ(f.width, 5);
    EXPECT_EQ(f.Pixel(4, 2), 0x333333u);
    EXPECT_EQ(f.Pixel(0, 0), 0x333333u);
}

TEST_F(DisplayTest, MessageBoxesAreRecordedAndAnsweredAtOnce) {
    // No answer has been set yet, and a yes or no box is then answered with yes.
    EXPECT_EQ(MessageBox(0, "text", "caption", MB_YESNO), IDYES);
    m_display->SetMessageBoxAnswer(IDCANCEL);
    EXPECT_EQ(MessageBox(7, "two", nullptr, MB_OKCANCEL | MB_ICONERROR), IDCANCEL);
    auto boxes = m_display->MessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].owner, 7);
    // A null caption is recorded as the title Error.
    EXPECT_EQ(boxes[1].caption, "Error");
    EXPECT_EQ(boxes[1].type, MB_OKCANCEL | MB_ICONERROR);
}

TEST_F(DisplayTest, CursorClipboardImeFlashAndScreen) {
    HWND h = Open(false);
    EXPECT_EQ(LoadCursor(0, IDC_HAND), IDC_HAND);
    // An id that names no system cursor gives 0.
    EXPECT_EQ(LoadCursor(0, 12345), 0);
    // SetCursor returns the cursor it replaces, which lets the test put the old one back.
    const HCURSOR before = SetCursor(IDC_HAND);
    EXPECT_EQ(m_display->ShownCursor(), IDC_HAND);
    EXPECT_EQ(SetCursor(before), IDC_HAND);
    // ShowCursor returns the counter after changing it: 0 lowers it, 1 raises it. The cursor is
    // visible while the counter is not negative, and the calls are paired so that it ends where it
    // began.
    const int count = ShowCursor(0);
    EXPECT_EQ(ShowCursor(1), count + 1);
    ShowCursor(0);
    EXPECT_EQ(m_display->CursorShown(), count >= 0);
    ShowCursor(1);

    EXPECT_TRUE(SetClipboardText("\xD6\xD0"));  // GBK in, GBK out
    EXPECT_EQ(GetClipboardText(), "\xD6\xD0");
    EXPECT_EQ(m_display->GetClipboard(), "\xE4\xB8\xAD");  // UTF-8 on the desktop's side

    EXPECT_EQ(ImmSetCompositionPos(h, POINT{12, 34}), 1);
    EXPECT_EQ(m_display->ImePosition(h).y, 34);
    EXPECT_EQ(FlashWindow(h, 1), 1);
    EXPECT_EQ(m_display->FlashCount(h), 1);

    // The foreground: a window of ours, never a child, forgotten when its window goes.
    EXPECT_EQ(SetForegroundWindow(h), 1);
    EXPECT_EQ(GetForegroundWindow(), h);
    EXPECT_EQ(m_display->RaiseCount(h), 1);
    const HWND child = CreateWindowEx(0, nullptr, "", WS_CHILD, 0, 0, 5, 5, h, 1);
    EXPECT_EQ(SetForegroundWindow(child), 0);
    EXPECT_EQ(SetForegroundWindow(0x7FFFFFF0), 0);
    EXPECT_EQ(GetForegroundWindow(), h);
    {
        // The inner scope destroys this window at its closing brace. The foreground then becomes 0
        // and does not fall back to h.
        Window other;
        ASSERT_TRUE(other.CreateEx(0, nullptr, "o", WS_POPUP, RECT{0, 0, 9, 9}, 0, 0));
        EXPECT_EQ(SetForegroundWindow(other.m_hWnd), 1);
        EXPECT_EQ(GetForegroundWindow(), other.m_hWnd);
    }
    EXPECT_EQ(GetForegroundWindow(), 0);

    RECT work;
    ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0));
    EXPECT_LE(work.bottom, GetSystemMetrics(SM_CYSCREEN));
    RECT clip{0, 0, 50, 50};
    ClipCursor(&clip);
    SetCursorPos(200, 10);
    POINT p;
    GetCursorPos(&p);
    // The right edge of the clip is exclusive, so a move to 200 stops at 49.
    EXPECT_EQ(p.x, 49);
    // Lifts the limit so that it cannot hold back later cursor moves.
    ClipCursor(nullptr);
}

}  // namespace
}  // namespace plat

namespace {

// A cursor file: one 2x2 32-bit image with its hot spot at (1, 0).
std::string CursorFile(uint16_t type) {
    std::string f;
    // Numbers in the file are little-endian, so the low byte and then the low half go first.
    auto u16 = [&](uint16_t v) { f.push_back(char(v & 0xFF)), f.push_back(char(v >> 8)); };
    auto u32 = [&](uint32_t v) { u16(uint16_t(v)), u16(uint16_t(v >> 16)); };
    // The file header: a reserved zero, the type (1 for an icon, 2 for a cursor) and one image.
    u16(0), u16(type), u16(1);
    f.push_back(2), f.push_back(2), f.push_back(0), f.push_back(0);
    u16(1), u16(0);  // hot spot
    // The image takes 64 bytes: a 40 byte header, 16 bytes of pixels and 8 of mask. It starts at
    // 22, after the 6 byte file header and one 16 byte entry.
    u32(40 + 16 + 8), u32(22);
    // The height is given as 4 for a 2 row image because the format counts the mask rows too.
    u32(40), u32(2), u32(4), u16(1), u16(32), u32(0), u32(0), u32(0), u32(0), u32(0), u32(0);
    // Rows bottom up: the bottom row blue, the top row red, all opaque.
    for (int i = 0; i < 2; ++i) f.append("\xff\x00\x00\xff", 4);
    for (int i = 0; i < 2; ++i) f.append("\x00\x00\xff\xff", 4);
    // One bit a pixel with rows padded to 4 bytes, so two rows take 8 bytes.
    f.append(8, '\0');  // the mask
    return f;
}

TEST(CursorFiles, LoadWithTheirHotSpotAndPixels) {
    const std::string dir = testing::TempDir();
    ASSERT_TRUE(plat::WriteFileAtomic(dir + "hand.cur", CursorFile(2)));
    ASSERT_TRUE(plat::WriteFileAtomic(dir + "hand.ico", CursorFile(1)));
    // Text that does not parse as a cursor must give 0, just like a missing file, and not a handle
    // to an empty picture.
    ASSERT_TRUE(plat::WriteFileAtomic(dir + "junk.cur", "not a cursor at all, no"));
    plat::HCURSOR c = plat::LoadCursorFromFile((dir + "hand.cur").c_str());
    ASSERT_NE(c, 0u);
    plat::CursorPicture pic;
    ASSERT_TRUE(plat::GetCursorPicture(c, &pic));
    EXPECT_EQ(pic.width, 2);
    EXPECT_EQ(pic.height, 2);
    EXPECT_EQ(pic.hotX, 1);
    EXPECT_EQ(pic.hotY, 0);
    ASSERT_EQ(pic.pixels.size(), 16u);
    // Pixels are blue, green, red, alpha with the top row first, so byte 2 is the red of the top
    // left pixel and byte 8 the blue of the one below it. The loader has turned the bottom-up rows
    // over.
    EXPECT_EQ(pic.pixels[2], 0xff) << "top row red";
    EXPECT_EQ(pic.pixels[8], 0xff) << "bottom row blue";
    EXPECT_EQ(pic.pixels[3], 0xff);
    plat::HCURSOR icon = plat::LoadCursorFromFile((dir + "hand.ico").c_str());
    ASSERT_TRUE(plat::GetCursorPicture(icon, &pic));
    EXPECT_EQ(pic.hotX, 1) << "an icon's hot spot is its centre";
    EXPECT_EQ(plat::LoadCursorFromFile((dir + "junk.cur").c_str()), 0u);
    EXPECT_EQ(plat::LoadCursorFromFile((dir + "missing.cur").c_str()), 0u);
    // A system cursor has no picture to hand out, only those loaded from a file do here.
    EXPECT_FALSE(plat::GetCursorPicture(plat::LoadCursor(0, plat::IDC_ARROW), &pic));
    EXPECT_EQ(plat::SetCursor(c) != c, true);
    EXPECT_EQ(plat::GetCursor(), c);
}

}  // namespace

namespace plat {
namespace {

TEST_F(DisplayTest, TheDesktopCaptureComposesShownWindowsBottomUp) {
    // The odd width makes each row need padding, at 24 bits and again at 16.
    m_display->SetScreen(7, 4, 24);
    HWND h = Open(false, RECT{5, 1, 7, 3});  // 2 x 2 at (5, 1); its right column is off-screen
    const uint32_t pixels[] = {0x00112233u, 0x00445566u, 0x00778899u, 0x00AABBCCu};
    ASSERT_EQ(PresentWindow(h, pixels, 2, 2, 8), 1);
    DesktopCapture c;
    ASSERT_TRUE(CaptureDesktop(&c));
    EXPECT_EQ(c.bitsPerPixel, 24);
    EXPECT_EQ(c.width, 7);
    EXPECT_EQ(c.height, 4);
    EXPECT_EQ(c.rowBytes, 24);  // 21 bytes padded to 4
    ASSERT_EQ(c.bits.size(), 96u);
    // Screen row 1 is the third row stored; its pixel 5 is the window's top-left.
    const uint8_t* p = &c.bits[2 * 24 + 5 * 3];
    // Colours are stored blue first, so 0x00112233 gives the bytes 33 22 11.
    EXPECT_EQ(std::vector<uint8_t>(p, p + 3), (std::vector<uint8_t>{0x33, 0x22, 0x11}));
    p = &c.bits[1 * 24 + 5 * 3];
    EXPECT_EQ(std::vector<uint8_t>(p, p + 3), (std::vector<uint8_t>{0x99, 0x88, 0x77}));
    // The last stored row is the top of the screen, one row above the window.
    EXPECT_EQ(c.bits[3 * 24], 0);  // black around it

    m_display->SetScreen(7, 4, 16);
    ASSERT_TRUE(CaptureDesktop(&c));
    // Seven pixels of 2 bytes make 14, padded to 16.
    EXPECT_EQ(c.rowBytes, 16);
    const int v = c.bits[2 * 16 + 10] | c.bits[2 * 16 + 11] << 8;
    // Five bits a colour: 0x11, 0x22 and 0x33 shift down to 2, 4 and 6, which pack to 2048 + 128 +
    // 6 = 2182.
    EXPECT_EQ(v, (0x11 >> 3) << 10 | (0x22 >> 3) << 5 | (0x33 >> 3));

    ShowWindow(h, SW_MINIMIZE);  // a minimised window is not on the screen
    ASSERT_TRUE(CaptureDesktop(&c));
    EXPECT_EQ(c.bits[2 * 16 + 10], 0);
}

TEST_F(DisplayTest, SetWindowPosMovesSizesAndMarksTopmost) {
    const HWND h = Open(false);
    // The numbers are position and size, not edges: 300 wide from x 10 ends at 310.
    EXPECT_TRUE(SetWindowPos(h, HWND_TOPMOST, 10, 20, 300, 200, 0));
    RECT r;
    GetWindowRect(h, &r);
    EXPECT_EQ((std::vector<int>{r.left, r.top, r.right, r.bottom}),
              (std::vector<int>{10, 20, 310, 220}));
    EXPECT_TRUE(IsWindowTopmost(h));
    // Keeping the size, then the place; the stacking hint is ignored with SWP_NOZORDER.
    SetWindowPos(h, HWND_NOTOPMOST, 40, 50, 1, 1, SWP_NOSIZE | SWP_NOZORDER);
    GetWindowRect(h, &r);
    EXPECT_EQ((std::vector<int>{r.left, r.top, r.right, r.bottom}),
              (std::vector<int>{40, 50, 340, 250}));
    EXPECT_TRUE(IsWindowTopmost(h));
    // Without the no-z-order flag the hint counts, so the window stops being topmost. The place
    // stays at (40, 50), and the size 100 by 80 puts the far corner at (140, 130).
    SetWindowPos(h, HWND_NOTOPMOST, 0, 0, 100, 80, SWP_NOMOVE);
    GetWindowRect(h, &r);
    EXPECT_EQ((std::vector<int>{r.left, r.top, r.right, r.bottom}),
              (std::vector<int>{40, 50, 140, 130}));
    EXPECT_FALSE(IsWindowTopmost(h));
    const auto calls = m_display->WindowPosCalls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].insertAfter, HWND_TOPMOST);
    EXPECT_EQ(calls[1].flags, SWP_NOSIZE | SWP_NOZORDER);
    // The display records the values as they were passed, so this is 100 and not the window's
    // right edge of 140.
    EXPECT_EQ(calls[2].rect.right, 100);
    EXPECT_FALSE(SetWindowPos(0, HWND_TOP, 0, 0, 1, 1, 0));
}

}  // namespace
}  // namespace plat

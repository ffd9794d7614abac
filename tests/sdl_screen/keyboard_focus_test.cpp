// The keyboard on the SDL display, on an X screen of its own without a window manager: a
// disabled window shown and hidden over the game's window (the wait box of a request) leaves
// the keyboard with the game's window, so what is typed next still arrives there. Needs Xvfb;
// without it the test is skipped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/display.h"
#include "platform/window.h"
#include "tests/sdl_screen/x_keyboard.h"
#include "tests/support/xvfb_screen.h"

namespace {

// A top-level window that keeps the characters typed into it.
class TypingWindow : public plat::Window {
public:
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam,
                             plat::LPARAM lParam) override {
        if (message == plat::WM_CHAR) typed += char(wParam);
        return plat::Window::WindowProc(message, wParam, lParam);
    }
    std::string typed;
};

TEST(SdlKeyboard, ADisabledWindowShownAndHiddenLeavesTheKeyboardWithTheGamesWindow) {
    if (!OnPath("Xvfb")) GTEST_SKIP() << "no Xvfb";
    const std::string number = StartXvfb();
    ASSERT_FALSE(number.empty()) << "Xvfb did not start";
    setenv("DISPLAY", (":" + number).c_str(), 1);
    setenv("QSJP_DISPLAY", "sdl", 1);
    ASSERT_FALSE(plat::InitDisplay().IsHeadless());

    TypingWindow game;
    ASSERT_TRUE(game.CreateEx(0, nullptr, "game", plat::WS_POPUP | plat::WS_VISIBLE,
                              plat::RECT{0, 0, 400, 300}, 0, 0));
    ASSERT_TRUE(PumpUntil([&] { return plat::GetX11WindowId(game.m_hWnd) != 0; }, 5000));
    const uint32_t gameX = plat::GetX11WindowId(game.m_hWnd);
    ASSERT_TRUE(PumpUntil([&] { return FocusedXWindow() == gameX; }, 5000));

    // The wait box of a request: shown disabled over the game, then hidden again.
    TypingWindow wait;
    ASSERT_TRUE(wait.CreateEx(0, nullptr, "", plat::WS_POPUP | plat::WS_DISABLED,
                              plat::RECT{100, 100, 300, 160}, game.m_hWnd, 0));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        plat::ShowWindow(wait.m_hWnd, plat::SW_SHOWNORMAL);
        PumpUntil([&] { return plat::GetX11WindowId(wait.m_hWnd) != 0; }, 2000);
        PumpUntil([] { return false; }, 200);
        plat::ShowWindow(wait.m_hWnd, plat::SW_HIDE);
        PumpUntil([] { return false; }, 200);
        EXPECT_EQ(FocusedXWindow(), gameX) << "the keyboard is with the game's window";
    }

    // Digits typed now reach the game's window as characters.
    game.typed.clear();
    for (const char digit : std::string("905")) ASSERT_TRUE(PressKeyAtFocus(digit));
    EXPECT_TRUE(PumpUntil([&] { return game.typed == "905"; }, 3000)) << game.typed;
    EXPECT_EQ(wait.typed, "");
    wait.DestroyWindow();
    game.DestroyWindow();
}

}  // namespace

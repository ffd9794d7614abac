// The dialog bar stand-in: a zero-height child at its parent's top with its control, and the
// refusal of a parent that is not a window.
#include "platform/dialog_bar.h"

#include <gtest/gtest.h>

namespace {

using namespace plat;

// Creates a dialog bar from a one-control template in a 640 pixel wide frame and checks where bar
// and control land, then checks that parent handle 0 is refused and leaves no window.
const DialogItem kItems[] = {{1046, "IDC_TOP", WS_VISIBLE | WS_TABSTOP, 0, 0, 6, 6}};
const DialogTemplate kBar = {100, 0, kItems, 1};

TEST(DialogBar, ZeroHeightChildAtTheTopWithItsControl) {
    Window frame;
    ASSERT_TRUE(frame.CreateEx(0, nullptr, "frame", 0, RECT{0, 0, 640, 480}, 0, 0));
    DialogBar bar;
    ASSERT_TRUE(bar.Create(frame.GetSafeHwnd(), kBar, CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY, 141));
    EXPECT_EQ(GetParent(bar.GetSafeHwnd()), frame.GetSafeHwnd());
    // The bar is found in the frame by the id given to Create, its control in the bar by the
    // template's id.
    EXPECT_EQ(GetDlgItem(frame.GetSafeHwnd(), 141), bar.GetSafeHwnd());
    RECT r{};
    GetWindowRect(bar.GetSafeHwnd(), &r);
    EXPECT_EQ(r.right - r.left, 640);
    EXPECT_EQ(r.bottom - r.top, 0);
    const HWND button = GetDlgItem(bar.GetSafeHwnd(), 1046);
    ASSERT_NE(button, 0u);
    EXPECT_EQ(GetWindowText(button), "IDC_TOP");
    EXPECT_TRUE(GetWindowStyle(button) & WS_TABSTOP);
    GetWindowRect(button, &r);
    // Template sizes are in dialog units, so the 6 is converted before comparing with pixels.
    EXPECT_EQ(r.right - r.left, DialogUnitsToPixelsX(6));
    EXPECT_TRUE(IsWindowVisible(button));
    // Destroying the frame must take the bar and the bar's control with it.
    frame.DestroyWindow();
    EXPECT_FALSE(IsWindow(button));
}

TEST(DialogBar, RefusesAParentThatIsNoWindow) {
    DialogBar bar;
    EXPECT_FALSE(bar.Create(0, kBar, CBRS_TOP, 141));
    EXPECT_EQ(bar.GetSafeHwnd(), 0u);
}

}  // namespace

// The X11 calls of the keyboard focus test.
#include "tests/sdl_screen/x_keyboard.h"

#include <X11/Xlib.h>

#include <initializer_list>

namespace {

::Display* Connection() {
    // Opened on the first call for the display that DISPLAY names at that moment, so a test must
    // set the variable before it asks for the focus.
    static ::Display* x = XOpenDisplay(nullptr);
    return x;
}

}  // namespace

uint32_t FocusedXWindow() {
    ::Display* x = Connection();
    if (!x) return 0;
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(x, &focus, &revert);
    // PointerRoot means the keyboard follows the pointer; that counts as no holder, the same as
    // None, which is 0 already.
    return focus == PointerRoot ? 0 : uint32_t(focus);
}

bool PressKeyAtFocus(char digit) {
    ::Display* x = Connection();
    const uint32_t focus = FocusedXWindow();
    if (!x || !focus) return false;
    const char name[2] = {digit, 0};
    XKeyEvent key{};
    key.display = x;
    key.window = focus;
    key.root = DefaultRootWindow(x);
    key.same_screen = True;
    key.keycode = XKeysymToKeycode(x, XStringToKeysym(name));
    for (const int type : {KeyPress, KeyRelease}) {
        key.type = type;
        XSendEvent(x, focus, True, KeyPressMask | KeyReleaseMask, reinterpret_cast<XEvent*>(&key));
    }
    // XSendEvent only queues the events in Xlib's buffer; unflushed, they could stay there while
    // the test waits for the characters.
    XFlush(x);
    return true;
}

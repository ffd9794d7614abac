// The X server's root window read as pixels and the X11 window behind an SDL window. Kept apart
// from the display's headers: Xlib's names (Display, Bool, None) would collide with ours.
#include "platform/x11_capture.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/Xutil.h>

#include <bit>
#include <cstring>

namespace plat {
namespace {

// The shift that brings a colour mask's top 8 bits down to bits 0-7 (negative: up).
int MaskShift(unsigned long mask) {
    if (!mask) return 0;
    return int(std::bit_width(mask)) - 8;
}

uint8_t Channel(unsigned long pixel, unsigned long mask, int shift) {
    const unsigned long v = pixel & mask;
    return uint8_t(shift >= 0 ? v >> shift : v << -shift);
}

XErrorHandler g_nextErrorHandler = nullptr;

int DropStaleWakeUp(::Display* x, XErrorEvent* e) {
    if (e->error_code == BadWindow && e->request_code == X_SendEvent) return 0;
    return g_nextErrorHandler ? g_nextErrorHandler(x, e) : 0;
}

}  // namespace

bool ReadX11Root(std::vector<uint32_t>* rgb, int* width, int* height, int* depth) {
    ::Display* x = XOpenDisplay(nullptr);
    if (!x) return false;
    const int screen = DefaultScreen(x);
    const int w = DisplayWidth(x, screen), h = DisplayHeight(x, screen);
    XImage* image =
        XGetImage(x, RootWindow(x, screen), 0, 0, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
    if (!image) {
        XCloseDisplay(x);
        return false;
    }
    const int rs = MaskShift(image->red_mask), gs = MaskShift(image->green_mask),
              bs = MaskShift(image->blue_mask);
    rgb->resize(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        for (int px = 0; px < w; ++px) {
            const unsigned long v = XGetPixel(image, px, y);
            (*rgb)[size_t(y) * size_t(w) + px] = uint32_t(Channel(v, image->red_mask, rs)) << 16 |
                                                 uint32_t(Channel(v, image->green_mask, gs)) << 8 |
                                                 Channel(v, image->blue_mask, bs);
        }
    }
    *width = w;
    *height = h;
    *depth = image->depth >= 24 ? 32 : image->depth == 15 ? 16 : image->depth;
    XDestroyImage(image);
    XCloseDisplay(x);
    return true;
}

uint32_t SdlWindowX11Id(void* sdlWindow) {
    if (!sdlWindow) return 0;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(static_cast<SDL_Window*>(sdlWindow), &info) ||
        info.subsystem != SDL_SYSWM_X11)
        return 0;
    return uint32_t(info.info.x11.window);
}

void DropStaleX11WakeUpErrors() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0) return;
    const XErrorHandler previous = XSetErrorHandler(DropStaleWakeUp);
    if (previous != DropStaleWakeUp) g_nextErrorHandler = previous;
}

}  // namespace plat

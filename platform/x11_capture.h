// The X11 calls of the SDL display, kept out of display_sdl.cpp: the X server's root window read
// as pixels for the desktop capture, and the X11 window behind an SDL window.
#pragma once
#include <cstdint>
#include <vector>

namespace plat {

// The root window of the X display that DISPLAY names, as 0x00RRGGBB words with rows top to
// bottom, and the screen's depth (24 reads as 32). False without an X server to ask.
bool ReadX11Root(std::vector<uint32_t>* rgb, int* width, int* height, int* depth);

// The X11 window id of the SDL window (an SDL_Window*), 0 when SDL does not draw it through X11.
// Called on the display thread.
uint32_t SdlWindowX11Id(void* sdlWindow);

// When SDL draws through X11: SDL wakes the display thread, for an event pushed from another
// thread, with a message sent to one of its windows on a connection of its own, and a window
// destroyed meanwhile (a dialog closed) answers with an error that Xlib's default handler ends
// the process for. That error alone is dropped from here on; every other goes on as before.
// Called on the display thread once SDL's video has started.
void DropStaleX11WakeUpErrors();

}  // namespace plat

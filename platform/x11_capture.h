// The X server's root window read as pixels, for the SDL display's desktop capture.
#pragma once
#include <cstdint>
#include <vector>

namespace plat {

// The root window of the X display that DISPLAY names, as 0x00RRGGBB words with rows top to
// bottom, and the screen's depth (24 reads as 32). False without an X server to ask.
bool ReadX11Root(std::vector<uint32_t>* rgb, int* width, int* height, int* depth);

}  // namespace plat

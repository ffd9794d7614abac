// The X server's keyboard as the SDL display's tests see it, kept apart from the platform's
// names: which X window holds the keyboard, and a key pressed and released at that window.
#pragma once
#include <cstdint>

// The X window that holds the keyboard; 0 for none (or no X server).
uint32_t FocusedXWindow();
// Presses and releases the key of the character (a digit) at the window holding the keyboard;
// false without one.
bool PressKeyAtFocus(char digit);

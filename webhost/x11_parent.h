// The page window's X11 parent: the client's top-level window, which the page window is made
// transient for so that the window manager keeps it above that window and minimises it with it.
// Apart from main.cpp: Xlib's names collide with the platform's.
#pragma once
#include <gtk/gtk.h>

#include <cstdint>

// Makes the toplevel (realised here when it is not yet) transient for the X11 window; 0 or a
// window the X server does not have takes the hint away. True when the hint names the window.
bool SetX11TransientFor(GtkWidget* toplevel, uint32_t parent);

// Puts the toplevel right above the X11 window in the stacking order (on top of all with 0):
// without a window manager nothing else keeps a page over the client's window once that one is
// raised. A window manager's frames make the window no sibling; the error is trapped and the
// transient hint does the work.
void StackAboveX11(GtkWidget* toplevel, uint32_t parent);

// The page window's X11 parent: the client's top-level window, which the page window is made
// transient for so that the window manager keeps it above that window and minimises it with it.
// Apart from main.cpp: Xlib's names collide with the platform's.
#pragma once
#include <gtk/gtk.h>

#include <cstdint>

// Makes the toplevel (realised here when it is not yet) transient for the X11 window; 0 or a
// window that is gone takes the hint away. Answers the foreign window now held for it (a new
// reference, or null), which the caller keeps as long as the hint and then unreferences.
GdkWindow* SetX11TransientFor(GtkWidget* toplevel, uint32_t parent);

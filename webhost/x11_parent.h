// The page window's X11 parent: the client's top-level window, which the page window is made
// transient for so that the window manager keeps it above that window and minimises it with it.
// Apart from main.cpp: Xlib's names collide with the platform's.
#pragma once
#include <gtk/gtk.h>

#include <cstdint>

// Makes the toplevel (realised here when it is not yet) transient for the X11 window; 0 or a
// window the X server does not have takes the hint away. True when the hint names the window.
bool SetX11TransientFor(GtkWidget* toplevel, uint32_t parent);

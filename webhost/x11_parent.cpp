// The page window made transient for the client's X11 window.
#include "webhost/x11_parent.h"

#include <X11/Xutil.h>
#include <gdk/gdkx.h>

// The hint is a property of the page window alone, set with Xlib: no GDK object stands for the
// client's window, whose end (a dialog closed, the client gone) is then nothing GDK can trip
// over. Errors of a window that is gone at the time are trapped.
bool SetX11TransientFor(GtkWidget* toplevel, uint32_t parent) {
    gtk_widget_realize(toplevel);
    GdkWindow* own = gtk_widget_get_window(toplevel);
    if (!own || !GDK_IS_X11_WINDOW(own)) return false;
    GdkDisplay* display = gdk_window_get_display(own);
    ::Display* x = GDK_DISPLAY_XDISPLAY(display);
    const ::Window self = GDK_WINDOW_XID(own);
    gdk_x11_display_error_trap_push(display);
    XWindowAttributes attributes;
    const bool exists = parent != 0 && XGetWindowAttributes(x, parent, &attributes) != 0;
    if (exists)
        XSetTransientForHint(x, self, parent);
    else
        XDeleteProperty(x, self,
                        gdk_x11_get_xatom_by_name_for_display(display, "WM_TRANSIENT_FOR"));
    gdk_x11_display_error_trap_pop_ignored(display);
    return exists;
}

void StackAboveX11(GtkWidget* toplevel, uint32_t parent) {
    GdkWindow* own = gtk_widget_get_window(toplevel);
    if (!own || !GDK_IS_X11_WINDOW(own)) return;
    if (!parent) {
        gdk_window_raise(own);
        return;
    }
    GdkDisplay* display = gdk_window_get_display(own);
    gdk_x11_display_error_trap_push(display);
    XWindowChanges changes{};
    changes.sibling = parent;
    changes.stack_mode = Above;
    XConfigureWindow(GDK_DISPLAY_XDISPLAY(display), GDK_WINDOW_XID(own), CWSibling | CWStackMode,
                     &changes);
    gdk_x11_display_error_trap_pop_ignored(display);
}

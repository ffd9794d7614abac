// The page window made transient for the client's X11 window.
#include "webhost/x11_parent.h"

#include <gdk/gdkx.h>

GdkWindow* SetX11TransientFor(GtkWidget* toplevel, uint32_t parent) {
    gtk_widget_realize(toplevel);
    GdkWindow* own = gtk_widget_get_window(toplevel);
    if (!own || !GDK_IS_X11_WINDOW(own)) return nullptr;
    // Null when the X server has no such window: the hint is then taken away.
    GdkWindow* foreign =
        parent ? gdk_x11_window_foreign_new_for_display(gdk_window_get_display(own), parent)
               : nullptr;
    gdk_window_set_transient_for(own, foreign);
    return foreign;
}

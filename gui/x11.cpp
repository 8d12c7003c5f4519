// What the toolkit does with the X Window System itself, beside SDL.
#include "gui/x11.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>

namespace gui {

namespace {

XErrorHandler g_previous = nullptr;

// SDL wakes its wait for events by sending a message to the window it waits on, over a second
// connection to the X server. When that window is closed at once (the farewell box, dismissed
// with a key), the server may take the close first and answer the message with BadWindow, which
// Xlib's default handler turns into the end of the program, with exit code 1. A message to a
// window that is gone has nothing left to do, so that one error is dropped.
int on_x_error(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
    return g_previous ? g_previous(display, error) : 0;
}

}  // namespace

void drop_events_sent_to_closed_windows() {
    const XErrorHandler previous = XSetErrorHandler(on_x_error);
    if (previous != on_x_error) g_previous = previous;
}

}  // namespace gui

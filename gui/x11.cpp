// What the toolkit does with the X Window System itself, beside SDL.
#include "gui/x11.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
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

void ask_fixed_size_frame(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    // The Motif window-manager hints, which window managers still read for this: which functions
    // and which parts of the frame the window wants.
    enum : unsigned long { functions = 1, decorations = 2 };
    enum : unsigned long { func_move = 4, func_minimize = 8, func_close = 32 };
    enum : unsigned long { decor_border = 2, decor_title = 8, decor_menu = 16, decor_minimize = 32 };
    const unsigned long hints[5] = {functions | decorations, func_move | func_minimize | func_close,
                                    decor_border | decor_title | decor_menu | decor_minimize, 0, 0};
    Display* display = info.info.x11.display;
    const Atom motif = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    XChangeProperty(display, info.info.x11.window, motif, motif, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(hints), 5);
    XFlush(display);
}

}  // namespace gui

// The desktop under X11: Xlib on the display SDL opened for the window, and Xft.dpi.
#include "platform/window.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <thread>

namespace platform {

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

// Xlib's input method (and xkbcommon's compose, which SDL uses on Wayland) reads the table named in
// XCOMPOSEFILE, else the player's ~/.XCompose, else the locale's own: thousands of lines, which
// Xlib reads a character at a time. An empty file is an empty table.
void leave_out_compose_sequences() { setenv("XCOMPOSEFILE", "/dev/null", 0); }

namespace {

bool x11_of(SDL_Window* window, Display*& display, ::Window& xwindow) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    display = info.info.x11.display;
    xwindow = info.info.x11.window;
    return true;
}

Atom atom(Display* display, const char* name) { return XInternAtom(display, name, False); }

// The hints of the Motif window manager, which most window managers still read: which functions
// and which decorations the window has.
struct MotifHints {
    unsigned long flags, functions, decorations;
    long input_mode;
    unsigned long status;
};
constexpr unsigned long motif_functions = 1, motif_decorations = 2;
constexpr unsigned long motif_move = 4, motif_minimize = 8, motif_close = 32;
constexpr unsigned long motif_border = 2, motif_title = 8, motif_menu = 16, motif_minimize_button = 32;

}  // namespace

int connection_fd(SDL_Window* window) {
    Display* display = nullptr;
    ::Window xwindow = 0;
    return x11_of(window, display, xwindow) ? ConnectionNumber(display) : -1;
}

void make_dialog(SDL_Window* box, SDL_Window* owner) {
    Display* display = nullptr;
    ::Window dialog = 0, main = 0;
    if (!x11_of(box, display, dialog) || !x11_of(owner, display, main)) return;
    XSetTransientForHint(display, dialog, main);

    const Atom type = atom(display, "_NET_WM_WINDOW_TYPE_DIALOG");
    XChangeProperty(display, dialog, atom(display, "_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&type), 1);
    // Before the window is mapped its state is a property of its own, which SDL has already
    // written (it skips the taskbar): the modal state goes beside what is there.
    const Atom modal = atom(display, "_NET_WM_STATE_MODAL");
    XChangeProperty(display, dialog, atom(display, "_NET_WM_STATE"), XA_ATOM, 32, PropModeAppend,
                    reinterpret_cast<const unsigned char*>(&modal), 1);

    const MotifHints hints{motif_functions | motif_decorations, motif_move | motif_close,
                           motif_border | motif_title | motif_menu, 0, 0};
    const Atom motif = atom(display, "_MOTIF_WM_HINTS");
    XChangeProperty(display, dialog, motif, motif, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&hints),
                    5);

    // The owner's icon, as SDL put it there: one property, copied whole.
    const Atom icon = atom(display, "_NET_WM_ICON");
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, main, icon, 0, 1 << 22, False, XA_CARDINAL, &actual, &format, &count, &after,
                           &data) == Success &&
        data) {
        if (actual == XA_CARDINAL && format == 32 && count > 0)
            XChangeProperty(display, dialog, icon, XA_CARDINAL, 32, PropModeReplace, data, static_cast<int>(count));
        XFree(data);
    }
    XFlush(display);
}

void ask_fixed_size_frame(SDL_Window* window) {
    Display* display = nullptr;
    ::Window xwindow = 0;
    if (!x11_of(window, display, xwindow)) return;
    const MotifHints hints{motif_functions | motif_decorations, motif_move | motif_minimize | motif_close,
                           motif_border | motif_title | motif_menu | motif_minimize_button, 0, 0};
    const Atom motif = atom(display, "_MOTIF_WM_HINTS");
    XChangeProperty(display, xwindow, motif, motif, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&hints),
                    5);
    XFlush(display);
}

std::optional<Size> actual_size(SDL_Window* window) {
    Display* display = nullptr;
    ::Window xwindow = 0;
    if (!x11_of(window, display, xwindow)) return std::nullopt;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, xwindow, &attributes)) return std::nullopt;
    return Size{attributes.width, attributes.height};
}

namespace {

// Whether the window manager says it does `what` (in _NET_SUPPORTED on the root window).
bool supported(Display* display, Atom what) {
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    if (XGetWindowProperty(display, DefaultRootWindow(display), atom(display, "_NET_SUPPORTED"), 0, 1 << 16, False,
                           XA_ATOM, &actual, &format, &count, &after, &data) == Success &&
        data) {
        if (actual == XA_ATOM && format == 32) {
            const auto* atoms = reinterpret_cast<const unsigned long*>(data);
            for (unsigned long i = 0; i < count && !found; ++i) found = atoms[i] == what;
        }
        XFree(data);
    }
    return found;
}

std::optional<FrameExtents> read_frame_extents(Display* display, ::Window xwindow, Atom extents) {
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::optional<FrameExtents> out;
    if (XGetWindowProperty(display, xwindow, extents, 0, 4, False, XA_CARDINAL, &actual, &format, &count, &after,
                           &data) == Success &&
        data) {
        if (actual == XA_CARDINAL && format == 32 && count == 4) {
            const auto* v = reinterpret_cast<const unsigned long*>(data);
            out = FrameExtents{static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]),
                               static_cast<int>(v[3])};
        }
        XFree(data);
    }
    return out;
}

}  // namespace

std::optional<FrameExtents> frame_extents(SDL_Window* window) {
    Display* display = nullptr;
    ::Window xwindow = 0;
    if (!x11_of(window, display, xwindow)) return std::nullopt;
    const Atom request = atom(display, "_NET_REQUEST_FRAME_EXTENTS"), extents = atom(display, "_NET_FRAME_EXTENTS");
    if (!supported(display, request)) return std::nullopt;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = xwindow;
    event.xclient.message_type = request;
    event.xclient.format = 32;
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display);
    // The answer is a property of the window; the window manager sets it at once, or not at all.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
    do {
        if (auto found = read_frame_extents(display, xwindow, extents)) return found;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < end);
    return std::nullopt;
}

// The game draws its own boxes on X11 and Wayland (gui/boxes.cpp).
bool show_system_box(SystemBox, const std::string&, const std::string&, SDL_Window*) { return false; }

// SDL's fullscreen is the window's (the window manager's, through SDL).
std::optional<bool> system_fullscreen(SDL_Window*) { return std::nullopt; }

bool set_system_fullscreen(SDL_Window*, bool) { return false; }

std::optional<double> desktop_text_dpi() {
    if (!std::getenv("DISPLAY")) return std::nullopt;
    std::optional<double> dpi;
    if (Display* display = XOpenDisplay(nullptr)) {
        if (const char* resources = XResourceManagerString(display)) dpi = xft_dpi_from_resources(resources);
        XCloseDisplay(display);
    }
    return dpi;
}

}  // namespace platform

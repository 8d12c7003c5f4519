// An X server of a test's own: an Xvfb on the first free display from :90, stopped when the test
// ends, with what tests ask of it: the screen's pixels, the windows a process shows and their
// properties, and a window manager's close request.
// Include it after GoogleTest and the game's headers: Xlib's macros (None, Bool, Status) would break theirs.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child.h"
#include "tests/support/shot.h"

namespace test_support {

inline int ignore_x_error(Display*, XErrorEvent*) { return 0; }  // a window may vanish while we look at it

class XServer {
public:
    // screen: the size of the one screen, as Xvfb takes it ("1024x768").
    explicit XServer(const std::string& screen = "1024x768") {
        XSetErrorHandler(ignore_x_error);
        for (int n = 90; n < 140 && !m_display; ++n) {
            const std::filesystem::path lock = "/tmp/.X" + std::to_string(n) + "-lock";
            if (std::filesystem::exists(lock) || std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n)))
                continue;
            const std::string name = ":" + std::to_string(n);
            Child server = Child::start({"Xvfb", name, "-screen", "0", screen + "x24", "-noreset", "-nolisten", "tcp"});
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (std::chrono::steady_clock::now() < end && server.running()) {
                if (Display* d = XOpenDisplay(name.c_str())) {
                    // Ours only if the lock holds our server's pid: another may have won the race.
                    std::ifstream in(lock);
                    pid_t owner = 0;
                    in >> owner;
                    if (owner == server.pid()) {
                        m_display = d;
                        m_name = name;
                        m_server = std::move(server);
                    } else {
                        XCloseDisplay(d);
                    }
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
    }
    ~XServer() {
        if (m_display) XCloseDisplay(m_display);
        m_server.stop(SIGTERM);
    }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    Display* display() const { return m_display; }
    const std::string& name() const { return m_name; }
    Window root() const { return DefaultRootWindow(m_display); }

    // The screen at root coordinates x, y, w × h, as it is shown.
    Shot grab(int x, int y, int w, int h) const {
        Shot s;
        XImage* img =
            XGetImage(m_display, root(), x, y, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes, ZPixmap);
        if (!img) return s;
        auto shift = [](unsigned long mask) {
            int k = 0;
            while (mask && !(mask & 1)) {
                mask >>= 1;
                ++k;
            }
            return k;
        };
        const int rs = shift(img->red_mask), gs = shift(img->green_mask), bs = shift(img->blue_mask);
        s.w = w;
        s.h = h;
        s.px.resize(static_cast<std::size_t>(w) * h);
        for (int yy = 0; yy < h; ++yy)
            for (int xx = 0; xx < w; ++xx) {
                const unsigned long p = XGetPixel(img, xx, yy);
                s.px[yy * w + xx] = {static_cast<std::uint8_t>((p & img->red_mask) >> rs),
                                     static_cast<std::uint8_t>((p & img->green_mask) >> gs),
                                     static_cast<std::uint8_t>((p & img->blue_mask) >> bs)};
            }
        XDestroyImage(img);
        return s;
    }

    struct TopWindow {
        Window id;
        int x, y, w, h;
    };
    // The mapped top-level windows that the process `pid` put up, at root coordinates; under a
    // window manager they are found inside the frames it put around them.
    std::vector<TopWindow> windows_of(pid_t pid) const {
        std::vector<TopWindow> out;
        collect(root(), pid, 0, out);
        return out;
    }

    // A property of 32-bit items (atoms, windows, cardinals), empty if the window has none.
    std::vector<unsigned long> property(Window w, const char* name) const {
        std::vector<unsigned long> out;
        Atom type;
        int format;
        unsigned long items, after;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(m_display, w, atom(name), 0, 1 << 20, False, AnyPropertyType, &type, &format, &items,
                               &after, &data) == Success &&
            data) {
            if (format == 32)
                out.assign(reinterpret_cast<unsigned long*>(data), reinterpret_cast<unsigned long*>(data) + items);
            XFree(data);
        }
        return out;
    }
    Atom atom(const char* name) const { return XInternAtom(m_display, name, False); }
    // A text property (UTF-8 or Latin-1), empty if the window has none.
    std::string text(Window w, const char* name) const {
        std::string out;
        Atom type;
        int format;
        unsigned long items, after;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(m_display, w, atom(name), 0, 1024, False, AnyPropertyType, &type, &format, &items,
                               &after, &data) == Success &&
            data) {
            if (format == 8) out.assign(reinterpret_cast<char*>(data), items);
            XFree(data);
        }
        return out;
    }
    // Whether a window manager has taken the screen and handles what clients ask of it, within
    // `within`. Naming its check window on the root is not enough: openbox names it while still
    // starting, and a window mapped in that moment can be left unmapped for good (its client
    // then waits forever for the map). So a window of ours, never shown, asks for the frame it
    // would get, again and again, until the answer comes.
    bool window_manager_ready(std::chrono::steady_clock::duration within) const {
        const auto end = std::chrono::steady_clock::now() + within;
        while (property(root(), "_NET_SUPPORTING_WM_CHECK").empty()) {
            if (std::chrono::steady_clock::now() >= end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        const Window probe = XCreateSimpleWindow(m_display, root(), 0, 0, 1, 1, 0, 0, 0);
        bool answered = false;
        while (!answered && std::chrono::steady_clock::now() < end) {
            XEvent ev{};
            ev.xclient.type = ClientMessage;
            ev.xclient.window = probe;
            ev.xclient.message_type = atom("_NET_REQUEST_FRAME_EXTENTS");
            ev.xclient.format = 32;
            XSendEvent(m_display, root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
            XSync(m_display, False);
            for (int i = 0; i < 10 && !answered; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                answered = property(probe, "_NET_FRAME_EXTENTS").size() == 4;
            }
        }
        XDestroyWindow(m_display, probe);
        XSync(m_display, False);
        return answered;
    }

    Window input_focus() const {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(m_display, &focus, &revert);
        return focus;
    }
    int width() const { return DisplayWidth(m_display, DefaultScreen(m_display)); }
    int height() const { return DisplayHeight(m_display, DefaultScreen(m_display)); }

    std::string caption(Window w) const {
        char* name = nullptr;
        std::string out;
        if (XFetchName(m_display, w, &name) && name) {
            out = name;
            XFree(name);
        }
        return out;
    }
    // How far the window's centre lies from the screen's, in pixels along x plus along y.
    int off_centre(const TopWindow& w) const {
        const int sw = DisplayWidth(m_display, DefaultScreen(m_display));
        const int sh = DisplayHeight(m_display, DefaultScreen(m_display));
        return std::abs(w.x + w.w / 2 - sw / 2) + std::abs(w.y + w.h / 2 - sh / 2);
    }

    // How far the box's centre lies from the window's, in pixels along x or y, whichever is more.
    static int off_centre(const TopWindow& box, const TopWindow& on) {
        return std::max(std::abs(box.x + box.w / 2 - (on.x + on.w / 2)),
                        std::abs(box.y + box.h / 2 - (on.y + on.h / 2)));
    }
    // Whether the window lies wholly on the screen.
    bool on_screen(const TopWindow& w) const {
        return w.x >= 0 && w.y >= 0 && w.x + w.w <= width() && w.y + w.h <= height();
    }

    // Whether the window takes part in the window manager's close protocol.
    bool speaks_delete_window(Window w) const {
        Atom* protocols = nullptr;
        int count = 0;
        bool found = false;
        if (XGetWMProtocols(m_display, w, &protocols, &count)) {
            const Atom del = XInternAtom(m_display, "WM_DELETE_WINDOW", False);
            found = std::find(protocols, protocols + count, del) != protocols + count;
            XFree(protocols);
        }
        return found;
    }

    // What a window manager sends when the user closes a window from its title bar.
    void request_close(Window w) const {
        XEvent ev{};
        ev.xclient.type = ClientMessage;
        ev.xclient.window = w;
        ev.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
        ev.xclient.format = 32;
        ev.xclient.data.l[0] = static_cast<long>(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
        ev.xclient.data.l[1] = CurrentTime;
        XSendEvent(m_display, w, False, NoEventMask, &ev);
        XSync(m_display, False);
    }

private:
    void collect(Window parent, pid_t pid, int depth, std::vector<TopWindow>& out) const {
        Window root_ret, up;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(m_display, parent, &root_ret, &up, &children, &count)) return;
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes a;
            if (!XGetWindowAttributes(m_display, children[i], &a) || a.map_state != IsViewable) continue;
            const auto owner = property(children[i], "_NET_WM_PID");
            if (owner.size() == 1 && static_cast<pid_t>(owner[0]) == pid) {
                int x = 0, y = 0;
                Window child;
                XTranslateCoordinates(m_display, children[i], root(), 0, 0, &x, &y, &child);
                out.push_back({children[i], x, y, a.width, a.height});
            } else if (depth < 2) {
                collect(children[i], pid, depth + 1, out);
            }
        }
        if (children) XFree(children);
    }

    Display* m_display = nullptr;
    std::string m_name;
    Child m_server;
};

}  // namespace test_support

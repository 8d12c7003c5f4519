// Start-up as the X server sees it: the time from starting a program to the MapNotify of its
// first top-level window, and with --painted to the first frame on that window: the first time
// its pixels on the server are not all of one colour (what the server paints itself when a window
// is mapped is one colour). The display holds no other client, so the first window mapped is the
// program's; the window is read again at each damage the server reports on it (or on the windows
// inside it, where the program draws into a child of its top-level window).
//   map_watch [--painted] PROGRAM [ARGS...] - prints "mapped MS" (and "painted MS"), then ends the
//                                             program.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

// The window may be gone (its program ended) between a damage and its reading.
int ignore_error(Display*, XErrorEvent*) { return 0; }

bool painted(Display* display, Window window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) return false;
    XImage* image = XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (!image) return false;
    const unsigned long first = XGetPixel(image, 0, 0);
    bool varied = false;
    for (int y = 0; y < image->height && !varied; ++y)
        for (int x = 0; x < image->width && !varied; ++x) varied = XGetPixel(image, x, y) != first;
    XDestroyImage(image);
    return varied;
}

}  // namespace

int main(int argc, char** argv) {
    const bool watch_paint = argc > 1 && std::strcmp(argv[1], "--painted") == 0;
    const int program = watch_paint ? 2 : 1;
    if (argc <= program) {
        std::fprintf(stderr, "usage: map_watch [--painted] PROGRAM [ARGS...]\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 1;
    int damage_event = 0, damage_error = 0;
    if (watch_paint && !XDamageQueryExtension(display, &damage_event, &damage_error)) {
        std::fprintf(stderr, "map_watch: the X server has no DAMAGE extension\n");
        return 1;
    }
    XSetErrorHandler(ignore_error);
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);
    const auto start = std::chrono::steady_clock::now();
    const auto since_start = [&] {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    };
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[program], argv + program);
        _exit(127);
    }
    XEvent event;
    do XNextEvent(display, &event);
    while (event.type != MapNotify);
    std::printf("mapped %.3f\n", since_start());
    bool ok = true;
    if (watch_paint) {
        const Window window = event.xmap.window;
        // Watched from here on; anything drawn before the watch began is seen by the first reading.
        const Damage damage = XDamageCreate(display, window, XDamageReportNonEmpty);
        bool seen = painted(display, window);
        while (!seen) {
            XNextEvent(display, &event);
            if (event.type == damage_event + XDamageNotify) {
                XDamageSubtract(display, damage, None, None);
                seen = painted(display, window);
            } else if (event.type == DestroyNotify && event.xdestroywindow.window == window) {
                std::fprintf(stderr, "map_watch: the window was closed before it was painted\n");
                break;
            }
        }
        if (seen) std::printf("painted %.3f\n", since_start());
        ok = seen;
    }
    std::fflush(stdout);
    // A program that does not end when asked within two seconds is killed.
    kill(child, SIGTERM);
    for (int tries = 0; tries < 200 && waitpid(child, nullptr, WNOHANG) == 0; ++tries) usleep(10000);
    if (kill(child, 0) == 0) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    XCloseDisplay(display);
    return ok ? 0 : 1;
}

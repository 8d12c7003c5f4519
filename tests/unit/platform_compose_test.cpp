// The keyboard's compose sequences in the game's windows: the player's own table where one is named,
// no table otherwise, as Xlib's input method reads it on a server of the test's own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/window.h"
#include "tests/support/xserver.h"

namespace {

// What keys typed one after the other put together, through an input method opened now (it reads
// its compose table as it opens) on a connection of its own.
std::string typed(const std::string& display_name, const std::vector<KeySym>& keys) {
    Display* display = XOpenDisplay(display_name.c_str());
    if (!display) return "no display";
    XSetLocaleModifiers("@im=none");  // Xlib's own input method, never a server's
    XIM im = XOpenIM(display, nullptr, nullptr, nullptr);
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
    XIC ic = im ? XCreateIC(im, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, window,
                            XNFocusWindow, window, nullptr)
                : nullptr;
    std::string out = ic ? "" : "no input context";
    if (ic) {
        XSetICFocus(ic);
        for (KeySym key : keys) {
            XEvent event{};
            event.xkey.type = KeyPress;
            event.xkey.display = display;
            event.xkey.window = window;
            event.xkey.root = DefaultRootWindow(display);
            event.xkey.keycode = XKeysymToKeycode(display, key);
            event.xkey.same_screen = True;
            // Read as the game's events are: a key the method takes into a sequence is filtered
            // out, and what the sequence puts together comes back as a key of its own.
            XPutBackEvent(display, &event);
            while (XPending(display) > 0) {
                XNextEvent(display, &event);
                if (event.type != KeyPress || XFilterEvent(&event, None)) continue;
                char text[16];
                KeySym found = 0;
                Status status = 0;
                const int length = Xutf8LookupString(ic, &event.xkey, text, sizeof text, &found, &status);
                if (length > 0) out.append(text, static_cast<std::size_t>(length));
            }
        }
        XDestroyIC(ic);
    }
    if (im) XCloseIM(im);
    XDestroyWindow(display, window);
    XCloseDisplay(display);
    return out;
}

TEST(PlatformCompose, ThePlayersOwnTableIsReadAndNoneOtherwise) {
    test_support::XServer x;
    ASSERT_NE(x.display(), nullptr);
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    ASSERT_TRUE(XSupportsLocale());
    // A free keycode becomes the dead acute, which the system's table puts together with e as é.
    Display* d = x.display();
    int low = 0, high = 0, per = 0;
    XDisplayKeycodes(d, &low, &high);
    KeySym* map = XGetKeyboardMapping(d, static_cast<KeyCode>(low), high - low + 1, &per);
    int free_code = 0;
    for (int code = high; code >= low && !free_code; --code) {
        bool empty = true;
        for (int i = 0; i < per; ++i) empty = empty && map[(code - low) * per + i] == NoSymbol;
        if (empty) free_code = code;
    }
    XFree(map);
    ASSERT_NE(free_code, 0);
    KeySym dead_acute = XK_dead_acute;
    XChangeKeyboardMapping(d, free_code, 1, &dead_acute, 1);
    XSync(d, False);
    const std::vector<KeySym> keys{XK_dead_acute, XK_e};

    const auto own = std::filesystem::temp_directory_path() / ("nugaroll-compose-" + std::to_string(getpid()));
    std::ofstream(own) << "<dead_acute> <e> : \"\xC3\xA9\"\n";
    const char* before = std::getenv("XCOMPOSEFILE");
    const std::string saved = before ? before : "";
    setenv("XCOMPOSEFILE", own.c_str(), 1);
    platform::leave_out_compose_sequences();
    EXPECT_EQ(typed(x.name(), keys), "\xC3\xA9");

    unsetenv("XCOMPOSEFILE");
    platform::leave_out_compose_sequences();
    EXPECT_EQ(typed(x.name(), keys), "e");

    std::filesystem::remove(own);
    if (before)
        setenv("XCOMPOSEFILE", saved.c_str(), 1);
    else
        unsetenv("XCOMPOSEFILE");
    std::setlocale(LC_CTYPE, "C");
}

}  // namespace

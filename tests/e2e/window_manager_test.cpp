// The main window under a real window manager (openbox): the frame of a fixed-size window, with
// no maximise and no resizing, and the title, icon and class that launchers and taskbars read.
// (openbox itself still draws its maximise button, which does nothing: it lets no Motif hint take
// a button away. Window managers that read the hints for the frame leave it out.)
#include "tests/e2e/harness.h"
#include <SDL_ttf.h>

namespace {

using namespace e2e;

// A property of 32-bit items (CARDINAL, ATOM) as longs; empty when absent.
std::vector<long> property32(Display* d, Window w, const char* name, Atom type) {
    Atom got;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<long> out;
    if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 1 << 16, False, type, &got, &format, &items, &after,
                           &data) == Success &&
        data) {
        if (format == 32) out.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + items);
        XFree(data);
    }
    return out;
}

std::string utf8_property(Display* d, Window w, const char* name) {
    Atom got;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    std::string out;
    if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 1 << 16, False, XInternAtom(d, "UTF8_STRING", False),
                           &got, &format, &items, &after, &data) == Success &&
        data) {
        out.assign(reinterpret_cast<char*>(data), items);
        XFree(data);
    }
    return out;
}

// The window of process `pid` anywhere in the tree: a window manager puts it in a frame of its own.
Window find_client(Display* d, Window under, pid_t pid) {
    if (property32(d, under, "_NET_WM_PID", XA_CARDINAL) == std::vector<long>{pid}) return under;
    Window root_ret, parent;
    Window* children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(d, under, &root_ret, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && !found; ++i) found = find_client(d, children[i], pid);
        if (children) XFree(children);
    }
    return found;
}

TEST(WindowManager, TheMainWindowAsksForAFixedSizeFrameAndNamesItsClass) {
    XServer x;
    ASSERT_NE(x.display(), nullptr) << "no Xvfb";
    Display* d = x.display();
    const fs::path dir = fs::temp_directory_path() / ("nugaroll-wm-" + std::to_string(getpid()));
    fs::create_directories(dir);
    Child wm = Child::start({"openbox"}, dir, dir / "openbox.log", {"DISPLAY=" + x.name()});
    auto until = [](const std::function<bool()>& ok) {
        const auto end = Clock::now() + patience;
        while (!ok() && Clock::now() < end) std::this_thread::sleep_for(20ms);
        return ok();
    };
    ASSERT_TRUE(x.window_manager_ready(patience)) << "openbox did not start";

    Child game = Child::start({NUGAROLL_BINARY}, dir, dir / "game.log", {"DISPLAY=" + x.name(), "SDL_VIDEODRIVER=x11"});
    Window client = 0;
    // The window manager lists the actions it allows once it has taken the window in.
    ASSERT_TRUE(until([&] {
        client = find_client(d, x.root(), game.pid());
        return client && !property32(d, client, "_NET_WM_ALLOWED_ACTIONS", XA_ATOM).empty();
    })) << "the game's window was never managed";

    std::vector<std::string> allowed;
    for (long atom : property32(d, client, "_NET_WM_ALLOWED_ACTIONS", XA_ATOM)) {
        char* name = XGetAtomName(d, static_cast<Atom>(atom));
        allowed.emplace_back(name);
        XFree(name);
    }
    auto has = [&](const char* action) { return std::find(allowed.begin(), allowed.end(), action) != allowed.end(); };
    EXPECT_TRUE(has("_NET_WM_ACTION_MOVE"));
    EXPECT_TRUE(has("_NET_WM_ACTION_MINIMIZE"));
    EXPECT_TRUE(has("_NET_WM_ACTION_CLOSE"));
    EXPECT_FALSE(has("_NET_WM_ACTION_MAXIMIZE_HORZ"));
    EXPECT_FALSE(has("_NET_WM_ACTION_MAXIMIZE_VERT"));
    EXPECT_FALSE(has("_NET_WM_ACTION_RESIZE"));
    // What the window asks of any window manager that reads the Motif hints: functions and
    // decorations given, with move, minimise and close but neither resize nor maximise, and a
    // title bar.
    const Atom motif = XInternAtom(d, "_MOTIF_WM_HINTS", False);
    const auto hints = property32(d, client, "_MOTIF_WM_HINTS", motif);
    ASSERT_GE(hints.size(), 3u) << "no frame asked for";
    EXPECT_EQ(hints[0] & 3, 3) << "functions and decorations not both given";
    EXPECT_EQ(hints[1], 4 | 8 | 32) << "functions other than move, minimise and close";
    EXPECT_EQ(hints[2] & (1 | 4 | 64), 0) << "a resize handle or a maximise button asked for";
    EXPECT_EQ(hints[2] & 8, 8) << "no title bar asked for";

    // Still a frame with a title bar.
    const auto extents = property32(d, client, "_NET_FRAME_EXTENTS", XA_CARDINAL);
    ASSERT_EQ(extents.size(), 4u);
    EXPECT_GT(extents[2], 0) << "no title bar";

    EXPECT_EQ(utf8_property(d, client, "_NET_WM_NAME"), "NUGAROLL GIRL");
    const auto icon = property32(d, client, "_NET_WM_ICON", XA_CARDINAL);
    ASSERT_GE(icon.size(), 2u);
    EXPECT_EQ(icon[0], 48);
    EXPECT_EQ(icon[1], 48);

    // The class is what the desktop entry's StartupWMClass names, so launchers group the window.
    XClassHint hint{};
    ASSERT_TRUE(XGetClassHint(d, client, &hint));
    const std::string res_name = hint.res_name, res_class = hint.res_class;
    XFree(hint.res_name);
    XFree(hint.res_class);
    std::ifstream entry(fs::path(NUGAROLL_SOURCE_DIR) / "dist/nugaroll.desktop");
    std::string line, wm_class;
    while (std::getline(entry, line))
        if (line.rfind("StartupWMClass=", 0) == 0) wm_class = line.substr(15);
    EXPECT_EQ(res_class, wm_class);
    EXPECT_EQ(res_name, "nugaroll");

    game.stop(SIGKILL);
    wm.stop(SIGTERM);
    fs::remove_all(dir);
}

}  // namespace

namespace {

// The width openbox's title bar needs for a caption: the caption in openbox's title face (its
// default: sans, bold, 8 points, which is DejaVu Sans Bold here) at the X server's resolution,
// and the room of its default theme beside it, the window's icon, iconify, maximise and close
// with the spaces between them: it draws "NUGAROLL GIRL", 99 pixels in that face, whole from a
// frame of 210 pixels, and cuts it at 205.
int title_bar_need(const XServer& x, const std::string& caption) {
    const double dpi = 25.4 * x.width() / DisplayWidthMM(x.display(), DefaultScreen(x.display()));
    const unsigned res = static_cast<unsigned>(dpi + 0.5);
    if (!TTF_WasInit() && TTF_Init() != 0) return -1;
    TTF_Font* face = TTF_OpenFontDPI("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", 8, res, res);
    if (!face) return -1;
    int w = -1;
    TTF_SizeUTF8(face, caption.c_str(), &w, nullptr);
    TTF_CloseFont(face);
    return w + 111;
}

class BoxCaption : public EndToEnd, public ::testing::WithParamInterface<const char*> {};

// The farewell box, in either edition, is wide enough for openbox to draw its caption whole, and
// stays on the screen.
TEST_P(BoxCaption, TheFarewellBoxIsWideEnoughForItsCaption) {
    Child wm = start_window_manager();
    scripts("call", 3, {"ch001「またね。」story=99.", "end"});
    launch(NUGAROLL_BINARY, {}, {std::string("LANG=") + GetParam(), "LANGUAGE=", "LC_ALL=", "LC_MESSAGES="});
    ASSERT_TRUE(expect_screen("01-title", [&](const Shot& s) { return shows_picture(s, m_title); }));
    ASSERT_TRUE(wait_for_keyboard(m_window.id)) << "openbox never gave the game window the keyboard";
    point(300, 30);
    key("Return");
    ASSERT_TRUE(expect_screen("02-main", [](const Shot& s) { return slot_has_text(s, 1); }));
    key("1");
    ASSERT_TRUE(expect_screen("03-line", line_shown(1)));
    key("Return");
    ASSERT_TRUE(expect_screen("04-ending", [](const Shot& s) { return slot_absent(s, 1) && !find_frame(s); }));
    click(100, 100);
    const auto box = wait_for_box();
    ASSERT_TRUE(box) << "no farewell box appeared";
    const std::string caption = m_x->caption(box->id);
    EXPECT_EQ(caption, "NUGAROLL GIRL");
    const int need = title_bar_need(*m_x, caption);
    ASSERT_GT(need, 111) << "DejaVu Sans Bold could not be measured (fonts-dejavu-core)";
    EXPECT_GE(box->w, need) << "a box " << box->w << " pixels wide cuts its caption";
    EXPECT_TRUE(m_x->on_screen(*box)) << box->x << "," << box->y << " " << box->w << " x " << box->h;
    ASSERT_TRUE(wait_for_keyboard(box->id)) << "openbox never gave the box the keyboard";
    key("Return");
    EXPECT_TRUE(m_game.wait(patience)) << "the game did not end after the farewell box";
}

INSTANTIATE_TEST_SUITE_P(Editions, BoxCaption, ::testing::Values("C", "en_US.UTF-8"),
                         [](const auto& info) { return std::string(info.param[0] == 'C' ? "Japanese" : "English"); });

}  // namespace

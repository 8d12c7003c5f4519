// The window at whatever size it is given, in a real X server: made smaller than the game by the
// window manager or by hand, left as it was by a fullscreen switch nobody grants, and the boxes
// fitted to the work area with their frame under a real window manager (openbox).
#include <utility>

#include "tests/e2e/harness.h"

namespace {

using namespace e2e;

bool until(const std::function<bool()>& ok) {
    const auto end = Clock::now() + patience;
    while (!ok() && Clock::now() < end) std::this_thread::sleep_for(20ms);
    return ok();
}

// The size of a window on the server, as {x, y, w, h} at root coordinates.
XServer::TopWindow geometry(const XServer& x, Window w) {
    XWindowAttributes a{};
    XGetWindowAttributes(x.display(), w, &a);
    int rx = 0, ry = 0;
    Window child;
    XTranslateCoordinates(x.display(), w, x.root(), 0, 0, &rx, &ry, &child);
    return {w, rx, ry, a.width, a.height};
}

class Sized : public EndToEnd {
protected:
    void start_openbox() {
        m_wm = Child::start({"openbox", "--sm-disable"}, dir(), dir() / "openbox.log", {"DISPLAY=" + m_x->name()});
        ASSERT_TRUE(m_x->window_manager_ready(patience)) << "openbox did not start";
    }
    void TearDown() override {
        m_wm.stop(SIGTERM);
        EndToEnd::TearDown();
    }
    // Waits for the game window to take the size w × h, and follows it there.
    void expect_window_size(int w, int h) {
        EXPECT_TRUE(until([&] {
            m_window = geometry(*m_x, m_window.id);
            return m_window.w == w && m_window.h == h;
        })) << "the window is "
            << m_window.w << " x " << m_window.h << ", not " << w << " x " << h;
    }
    // The window's pixels as the screen shows them.
    Shot window_shot() const { return m_x->grab(m_window.x, m_window.y, m_window.w, m_window.h); }

    Child m_wm;
};

// How the window comes to be smaller than the game at its scale, and where the game must then show.
struct SmallCase {
    const char* name;
    const char* screen;
    bool window_manager;
    int scale;               // asked for with --scale
    int resize_w, resize_h;  // given by hand with xdotool; 0 for fullscreen by F11
    int window_w, window_h;  // the window's size then
    int frame_x, frame_y;    // where the game is shown in it,
    int frame_w, frame_h;    // and how large
};

void PrintTo(const SmallCase& c, std::ostream* out) { *out << c.name; }

const SmallCase small_cases[] = {
    // The frame at 1 does not fit: shown whole, made smaller to the largest size that fits.
    {"FullscreenOnA480x320ScreenUnderOpenbox", "480x320", true, 1, 0, 0, 480, 320, 11, 0, 457, 320},
    {"ResizedTo400x300WithoutWindowManager", "1024x768", false, 1, 400, 300, 400, 300, 0, 10, 400, 280},
    // The frame at 2 does not fit, at 1 it does: drawn at 1, centred.
    {"Scale2ResizedTo900x700", "1920x1080", false, 2, 900, 700, 900, 700, 150, 140, 600, 420},
};

class SmallWindow : public Sized, public ::testing::WithParamInterface<SmallCase> {
protected:
    SmallWindow() { m_screen_size = GetParam().screen; }
};

// The game shows whole in the window it has, a click finds its place in the game, and no
// rectangle outside the window reaches the X server (which would end the game with an X error).
TEST_P(SmallWindow, TheGameShowsWholeAndTakesClicksWithoutAnXError) {
    const SmallCase& c = GetParam();
    if (c.window_manager) {
        ASSERT_NO_FATAL_FAILURE(start_openbox());
    }
    script("talk1", {"ch001「いち」", "ch002「に」", "end"});
    m_scale = c.scale;
    launch(NUGAROLL_BINARY, {}, {}, {"--scale", std::to_string(c.scale), "--try", "talk1"});
    ASSERT_FALSE(HasFailure());
    // (A window larger than the screen cannot be read back whole: the line is looked for once the
    // window is small.)
    if (c.resize_w)
        xdotool({"windowsize", std::to_string(m_window.id), std::to_string(c.resize_w), std::to_string(c.resize_h)});
    else
        key("F11");
    expect_window_size(c.window_w, c.window_h);
    ASSERT_FALSE(HasFailure());

    // A client point where the game shows it in the window.
    const auto at = [&](int x, int y) {
        return Point{c.frame_x + x * c.frame_w / client_w, c.frame_y + y * c.frame_h / client_h};
    };
    // The character picture is one colour: made smaller it keeps it. Around the game is black.
    const auto shows = [&](int chara) {
        return [&, chara](const Shot& s) {
            const Point probe = at(chara_probe.x, chara_probe.y);
            if (s.at(probe.x, probe.y) != chara_colour(chara)) return false;
            for (const Point p : {Point{c.frame_x - 1, c.frame_y + c.frame_h / 2},
                                  Point{c.frame_x + c.frame_w, c.frame_y + c.frame_h / 2},
                                  Point{c.frame_x + c.frame_w / 2, c.frame_y - 1},
                                  Point{c.frame_x + c.frame_w / 2, c.frame_y + c.frame_h}})
                if (p.x >= 0 && p.y >= 0 && p.x < s.w && p.y < s.h && s.at(p.x, p.y) != Rgb{}) return false;
            const Point corner = at(0, 0), end = at(client_w - 1, client_h - 1);
            return s.at(corner.x, corner.y) != Rgb{} && s.at(end.x, end.y) != Rgb{};
        };
    };
    const auto wait_for = [&](const std::string& name, const std::function<bool(const Shot&)>& ok) {
        Shot s;
        const bool met = until([&] {
            s = window_shot();
            return !s.empty() && ok(s);
        });
        save_png(shots() / (name + (met ? ".png" : "-unmet.png")), s);
        return met;
    };
    EXPECT_TRUE(wait_for("02-small-line-1", shows(1))) << "the game is not shown whole in the window";
    // A click while the line is still being revealed is dropped: the screen settles first.
    Shot before = window_shot();
    EXPECT_TRUE(until([&] {
        std::this_thread::sleep_for(250ms);
        Shot now = window_shot();
        return std::exchange(before, std::move(now)).px == before.px;
    })) << "the line never came to rest";

    // A click on the message window, at its place in the smaller frame, goes on to the next line.
    const Point message = at(300, 200);
    xdotool(
        {"mousemove", std::to_string(m_window.x + message.x), std::to_string(m_window.y + message.y), "click", "1"});
    EXPECT_TRUE(wait_for("03-small-line-2", shows(2))) << "the click did not reach the game";
    EXPECT_TRUE(m_game.running()) << game_output();
    EXPECT_EQ(game_output().find("X Error"), std::string::npos) << game_output();
}

INSTANTIATE_TEST_SUITE_P(Cases, SmallWindow, ::testing::ValuesIn(small_cases),
                         [](const auto& info) { return std::string(info.param.name); });

class LargeScreen : public Sized {
protected:
    LargeScreen() { m_screen_size = "1280x1024"; }
};

// With no window manager nobody makes the window fullscreen: it stays 600 x 420, and the game is
// drawn for that size, not for the screen that fullscreen asked for; play goes on.
TEST_F(LargeScreen, FullscreenNobodyGrantsLeavesTheGameWholeInItsWindow) {
    launch();
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(expect_screen("01-title", [&](const Shot& s) { return shows_picture(s, m_title); }));
    point(300, 30);
    key("F11");
    // Leave SDL the time to take the window for fullscreen and to paint again.
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(geometry(*m_x, m_window.id).w, client_w);
    ASSERT_TRUE(expect_screen("02-title-after-f11", [&](const Shot& s) { return shows_picture(s, m_title); }));
    key("Return");
    ASSERT_TRUE(expect_screen("03-main", main_screen_of_stage_0));
}

// A box taller than the screen allows, under openbox: laid out and placed so that it and the
// frame openbox puts around it lie inside the work area, whatever the game window's frame.
struct BoxCase {
    const char* name;
    const char* screen;
    int scale;
    bool fullscreen;  // the game window then has no frame at all
};

void PrintTo(const BoxCase& c, std::ostream* out) { *out << c.name; }

const BoxCase box_cases[] = {
    {"Fullscreen800x400", "800x400", 1, true},
    {"FullscreenAtScale2On1280x1024", "1280x1024", 2, true},
    {"Windowed800x400", "800x400", 1, false},
};

class TallBox : public Sized, public ::testing::WithParamInterface<BoxCase> {
protected:
    TallBox() { m_screen_size = GetParam().screen; }
};

TEST_P(TallBox, TheBoxAndItsFrameLieInsideTheWorkArea) {
    const BoxCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(start_openbox());
    scripts("call", 3, {"ch001「いち」goto" + std::string(2500, '7') + ".", "ch002「に」", "end"});
    m_scale = c.scale;
    launch(NUGAROLL_BINARY, {}, {}, {"--scale", std::to_string(c.scale)});
    ASSERT_FALSE(HasFailure());
    point(300, 30);
    if (c.fullscreen) {
        key("F11");
        expect_window_size(m_x->width(), m_x->height());
    }
    key("Return");
    // The menu of stage 0 takes its first command by its digit, wherever it is shown; a digit
    // typed while the title is still up does nothing, so it is typed until the box comes.
    std::optional<XServer::TopWindow> box;
    for (int tries = 0; !box && tries < 10; ++tries) {
        key("1");
        box = wait_for_box(1s * slow_build);
    }
    ASSERT_TRUE(box) << "no error box appeared";
    std::vector<unsigned long> frame;
    ASSERT_TRUE(until([&] {
        frame = m_x->property(box->id, "_NET_FRAME_EXTENTS");
        return frame.size() == 4 && !m_x->property(box->id, "_NET_WM_ALLOWED_ACTIONS").empty();
    })) << "openbox never took the box in";
    const auto work = m_x->property(m_x->root(), "_NET_WORKAREA");
    ASSERT_GE(work.size(), 4u);
    // The box may be placed again once its frame is known: its place is read once it has settled
    // inside the work area, or after the patience has run out.
    XServer::TopWindow b{};
    long left = 0, right = 0, top = 0, bottom = 0;
    until([&] {
        b = geometry(*m_x, box->id);
        left = b.x - long(frame[0]), right = b.x + b.w + long(frame[1]);
        top = b.y - long(frame[2]), bottom = b.y + b.h + long(frame[3]);
        return left >= long(work[0]) && top >= long(work[1]) && right <= long(work[0] + work[2]) &&
               bottom <= long(work[1] + work[3]);
    });
    save_png(shots() / "box-screen.png", m_x->grab(0, 0, m_x->width(), m_x->height()));
    EXPECT_GE(left, long(work[0]));
    EXPECT_GE(top, long(work[1]));
    EXPECT_LE(right, long(work[0] + work[2]));
    EXPECT_LE(bottom, long(work[1] + work[3]))
        << "the box is " << b.w << " x " << b.h << " at " << b.x << "," << b.y << ", its frame " << frame[0] << ","
        << frame[1] << "," << frame[2] << "," << frame[3];
    EXPECT_GT(b.h, 200) << "the number is not wrapped";

    // Its OK button is on the screen, and takes the click.
    xdotool({"mousemove", std::to_string(b.x + b.w - 24 * c.scale), std::to_string(b.y + b.h - 20 * c.scale), "click",
             "1"});
    EXPECT_TRUE(until([&] { return m_x->windows_of(m_game.pid()).size() == 1; })) << "the box is still shown";
}

INSTANTIATE_TEST_SUITE_P(Cases, TallBox, ::testing::ValuesIn(box_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

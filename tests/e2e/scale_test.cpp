// The game drawn larger: at --scale 2 in a real X server, and in fullscreen under a real window
// manager (openbox), read back from the screen pixel by pixel.
#include <X11/Xatom.h>

#include "tests/e2e/harness.h"

namespace {

using namespace e2e;

// A screen large enough for the window at twice its size.
class Scaled : public EndToEnd {
protected:
    Scaled() { m_screen_size = "1920x1080"; }

    // The rows of the first line of text in the message window: its top, and how many rows
    // running down from there hold text.
    static std::pair<int, int> first_line_rows(const Shot& s, int x0, int y0, int w, int h) {
        int top = -1, rows = 0;
        for (int y = y0; y < y0 + h; ++y) {
            const bool ink = count_text(s, x0, y, w, 1) > 0;
            if (ink && top < 0) top = y;
            if (!ink && top >= 0) break;
            rows += ink;
        }
        return {top, rows};
    }
};

bool far(Rgb a, Rgb b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 96; }

// At scale 2 the window is 1200 x 840; each pixel of a picture is a 2 x 2 block; the text is
// drawn by the face at 26 px, not blown up from 13 px; a click at a slot's scaled place takes it.
TEST_F(Scaled, TwiceTheSizeWithPicturesInBlocksTextDrawnAnewAndClicksInPlace) {
    scripts("call", 3, {"ch001「はじめまして！kg0よろしくね。」story=1.", "end"});

    // The line at scale 1, to compare with.
    launch();
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(expect_screen("1x-title", [&](const Shot& s) { return shows_picture(s, m_title); }));
    key("Return");
    ASSERT_TRUE(expect_screen("1x-main", main_screen_of_stage_0));
    click_slot(1);
    const auto one = expect_screen("1x-line", line_shown(1));
    ASSERT_TRUE(one);
    m_game.stop(SIGKILL);

    m_scale = 2;
    launch(NUGAROLL_BINARY, {}, {}, {"--scale", "2"});
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(m_window.w, 1200);
    EXPECT_EQ(m_window.h, 840);
    const auto title = expect_screen("2x-title", [&](const Shot& s) { return shows_picture(s, m_title); });
    ASSERT_TRUE(title);
    int off_block = 0;
    for (int y = 0; y < 840; ++y)
        for (int x = 0; x < 1200; ++x) off_block += title->at(x, y) != m_title.at(x / 2, y / 2);
    EXPECT_EQ(off_block, 0) << "pixels of the title off their picture pixel's 2 x 2 block";

    key("Return");
    ASSERT_TRUE(expect_screen("2x-main", main_screen_of_stage_0));
    // The middle of slot 1, in the window's own pixels.
    click(2 * (456 + 80), 2 * (248 + 13));
    const auto two = expect_screen("2x-line", line_shown(1));
    ASSERT_TRUE(two);

    const auto frame1 = find_frame(*one), frame2 = find_frame(shrink(*two, 2));
    ASSERT_TRUE(frame1 && frame2);
    // Where the message text starts at scale 1, and in the pixels of the window at scale 2.
    const int x1 = frame1->x + 10, y1 = frame1->y + 10;
    const int ox = 2 * (frame2->x + 10), oy = 2 * (frame2->y + 10);
    const auto [top1, rows1] = first_line_rows(*one, x1, y1, 220, 50);
    const auto [top2, rows2] = first_line_rows(*two, ox, oy, 440, 100);
    ASSERT_GE(top1, 0);
    ASSERT_GE(top2, 0);
    EXPECT_GE(rows2, 18) << "glyphs at scale 2 are " << rows2 << " px high; at scale 1 " << rows1;
    EXPECT_LE(rows2, 30);
    EXPECT_LE(std::abs(rows2 - 2 * rows1), 4) << rows1 << " px at scale 1, " << rows2 << " px at scale 2";

    // The same text at scale 1 blown up would match block for block; the face at 26 px draws
    // other edges.
    int differ = 0, ink = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 440; ++x) {
            const Rgb big = two->at(ox + x, oy + y), blown = one->at(x1 + x / 2, y1 + y / 2);
            differ += far(big, blown);
            ink += count_text(*two, ox + x, oy + y, 1, 1);
        }
    EXPECT_GT(ink, 200);
    EXPECT_GT(differ, ink / 10) << differ << " of " << ink << " text pixels differ from the blown-up line";
}

// A scale asked for that the screen has no room for is stepped down, and the terminal is told.
TEST_F(EndToEnd, AScaleTooLargeForTheScreenSaysWhichItTook) {
    launch(NUGAROLL_BINARY, {}, {}, {"--scale", "4"});
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(expect_screen("title", [&](const Shot& s) { return shows_picture(s, m_title); }));
    EXPECT_EQ(game_output(), "nugaroll: --scale 4 does not fit the screen; drawing at 1\n");
}

// F11 fills the screen with the game at the largest integer scale that fits (2 on 1920 x 1080),
// centred on black; Alt+Enter gives the window back at its own size, and play goes on.
TEST_F(Scaled, FullscreenAtTheLargestScaleThatFitsAndBack) {
    Child wm = Child::start({"openbox"}, dir(), dir() / "openbox.log", {"DISPLAY=" + m_x->name()});
    const auto until = [](const std::function<bool()>& ok) {
        const auto end = Clock::now() + patience;
        while (!ok() && Clock::now() < end) std::this_thread::sleep_for(30ms);
        return ok();
    };
    ASSERT_TRUE(m_x->window_manager_ready(patience)) << "openbox did not start";
    launch();
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(expect_screen("window-title", [&](const Shot& s) { return shows_picture(s, m_title); }));
    ASSERT_TRUE(wait_for_keyboard(m_window.id)) << "openbox never gave the game window the keyboard";

    // (1920 - 1200) / 2 = 360 and (1080 - 840) / 2 = 120.
    const auto fullscreen = [&](const Shot& s) {
        for (const Point p :
             {Point{0, 0}, Point{359, 500}, Point{1560, 500}, Point{1919, 1079}, Point{900, 119}, Point{900, 960}})
            if (s.at(p.x, p.y) != Rgb{}) return false;
        for (int y = 0; y < 840; ++y)
            for (int x = 0; x < 1200; ++x)
                if (s.at(360 + x, 120 + y) != m_title.at(x / 2, y / 2)) return false;
        return true;
    };
    key("F11");
    Shot root;
    EXPECT_TRUE(until([&] {
        root = m_x->grab(0, 0, 1920, 1080);
        return fullscreen(root);
    })) << "the screen never showed the title at scale 2, centred on black";
    if (HasFailure()) save_png(shots() / "fullscreen-unmet.png", root);

    key("alt+Return");
    std::optional<XServer::TopWindow> window;
    EXPECT_TRUE(until([&] {
        for (const auto& w : m_x->windows_of(m_game.pid()))
            if (w.w == client_w && w.h == client_h) window = w;
        return window.has_value();
    })) << "the window did not come back at 600 x 420";
    ASSERT_TRUE(window);
    m_window = *window;
    ASSERT_TRUE(expect_screen("window-again", [&](const Shot& s) { return shows_picture(s, m_title); }));
    key("Return");
    ASSERT_TRUE(expect_screen("window-main", main_screen_of_stage_0));
    wm.stop(SIGTERM);
}

}  // namespace

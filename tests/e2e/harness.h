// The pieces of the end-to-end tests: the game's screen read back pixel by pixel, real input
// through xdotool, and the fixture that runs the game on an X server of its own.
// GoogleTest and the game's headers first: Xlib's macros (None, Bool, Status) would break theirs.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "gui/text.h"
#include "tests/support/bmp.h"
#include "tests/support/child.h"
#include "tests/support/png.h"
#include "tests/support/shot.h"
#include "tests/support/xserver.h"

namespace e2e {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using gui::sjis;
using test_support::Child;
using test_support::describe_status;
using test_support::Rgb;
using test_support::save_png;
using test_support::Shot;
using test_support::XServer;

// The game built with the sanitizers runs several times slower: every bound of time is that many
// times longer there.
#ifdef __SANITIZE_ADDRESS__
constexpr int slow_build = 10;
#else
constexpr int slow_build = 1;
#endif

// How long a screen may take to reach the state a step expects; only a failing run waits this long.
constexpr auto patience = 8s * slow_build;

constexpr Rgb panel{0x5D, 0x4A, 0x40};
constexpr Rgb hover{0xE6, 0x3F, 0x85};
constexpr Rgb white{0xFF, 0xFF, 0xFF};
constexpr int client_w = 600, client_h = 420;

// The colour each fixture character picture chNNN is filled with.
inline Rgb chara_colour(int n) {
    return {static_cast<std::uint8_t>(20 * n), static_cast<std::uint8_t>(200 - 10 * n), 77};
}

// ---------------------------------------------------------------------------------------------
// Pictures: the built-in bitmaps and fixture bitmaps.

// A 24-bit bottom-up device-independent bitmap as embedded in the game (header, then pixels).
inline Shot load_dib(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> d((std::istreambuf_iterator<char>(in)), {});
    auto u32 = [&](std::size_t at) {
        return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | std::uint32_t(d[at + 3]) << 24;
    };
    Shot s;
    if (d.size() < 40) return s;
    const std::uint32_t header = u32(0);
    s.w = static_cast<int>(u32(4));
    s.h = static_cast<int>(u32(8));
    if ((d[14] | d[15] << 8) != 24) return {};
    const std::size_t stride = (static_cast<std::size_t>(s.w) * 3 + 3) & ~std::size_t{3};
    if (d.size() < header + stride * s.h) return {};
    s.px.resize(static_cast<std::size_t>(s.w) * s.h);
    for (int y = 0; y < s.h; ++y) {
        const std::uint8_t* row = d.data() + header + stride * (s.h - 1 - y);
        for (int x = 0; x < s.w; ++x) s.px[y * s.w + x] = {row[3 * x + 2], row[3 * x + 1], row[3 * x]};
    }
    return s;
}

// A 24-bit Windows bitmap file in one colour, its bottom-left pixel (the key colour) magenta.
inline void write_bmp(const fs::path& path, int w, int h, Rgb fill) {
    test_support::write_bmp24(path, w, h, [&](int x, int y) { return x == 0 && y == h - 1 ? Rgb{255, 0, 255} : fill; });
}

// ---------------------------------------------------------------------------------------------
// Reading the game's screen.

struct Point {
    int x, y;
};

// The four spots of the message window: the frame's top-left corner is (L − 10 + dx, T − 10 + dy).
constexpr std::array<Point, 4> spots = {{{12, 293}, {20, 160}, {17, 59}, {351, 136}}};

// The top-left corner of the message frame, a 240 × 86 panel-coloured rectangle at one of the spots.
inline std::optional<Point> find_frame(const Shot& s) {
    for (const Point spot : spots)
        for (int dy = 0; dy < 20; ++dy)
            for (int dx = 0; dx < 20; ++dx) {
                const int x = spot.x - 10 + dx, y = spot.y - 10 + dy;
                const bool inside = s.at(x, y) == panel && s.at(x + 239, y) == panel && s.at(x, y + 85) == panel &&
                                    s.at(x + 239, y + 85) == panel && s.at(x + 120, y) == panel &&
                                    s.at(x, y + 43) == panel && s.at(x + 120, y + 85) == panel;
                const bool edge = s.at(x - 1, y + 43) != panel && s.at(x + 120, y - 1) != panel &&
                                  (x + 240 >= client_w || s.at(x + 240, y + 43) != panel) &&
                                  s.at(x + 120, y + 86) != panel;
                if (inside && edge) return Point{x, y};
            }
    return std::nullopt;
}

// Pixels of white text, smoothed at its edges, on the dark panel colour.
inline int count_text(const Shot& s, int x0, int y0, int w, int h) {
    int n = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            const Rgb c = s.at(x, y);
            n += c.r >= 160 && c.g >= 160 && c.b >= 160;
        }
    return n;
}

// Text drawn in the message window, where the message text lies inside the frame.
inline int message_text(const Shot& s, Point frame) { return count_text(s, frame.x + 10, frame.y + 10, 220, 50); }

// The page cursor, "click!" in white on the panel colour, 209 right of and 68 below the frame's corner.
inline bool page_cursor_shown(const Shot& s, Point frame) {
    static constexpr std::array<const char*, 11> rows = {
        "................#....##", "......#.........#....##", "......#..#......#....##", "..##..#.....###.#.##.##",
        ".#..#.#.....#.#.###..#.", "#.....#..#..#...##...#.", "#.....#..#..#...#.#..#.", "#.....#..#..###.#.#....",
        ".###..#.........#......", "....................##.", "....................##.",
    };
    for (int r = 0; r < 11; ++r)
        for (int c = 0; c < 23; ++c)
            if (s.at(frame.x + 209 + c, frame.y + 68 + r) != (rows[r][c] == '#' ? white : panel)) return false;
    return true;
}

// The colour of command slot k, if its whole rim (clear of its text) has one colour.
inline std::optional<Rgb> slot_fill(const Shot& s, int k) {
    const int left = 456, top = 248 + 33 * (k - 1);
    const std::array<Point, 8> rim = {{{left + 1, top + 1},
                                       {left + 57, top + 1},
                                       {left + 112, top + 1},
                                       {left + 1, top + 25},
                                       {left + 57, top + 25},
                                       {left + 112, top + 25},
                                       {left + 1, top + 13},
                                       {left + 112, top + 13}}};
    const Rgb first = s.at(rim[0].x, rim[0].y);
    for (const Point p : rim)
        if (s.at(p.x, p.y) != first) return std::nullopt;
    return first;
}

inline bool slot_is(const Shot& s, int k, Rgb colour) { return slot_fill(s, k) == colour; }
// A slot not shown: neither colour of a slot anywhere on its rim.
inline bool slot_absent(const Shot& s, int k) {
    const auto fill = slot_fill(s, k);
    return !fill || (*fill != panel && *fill != hover);
}
inline bool slot_has_text(const Shot& s, int k) { return count_text(s, 456, 248 + 33 * (k - 1), 114, 27) > 15; }

// A screen drawn at scale n read at client coordinates: the top-left pixel of each n × n block.
inline Shot shrink(const Shot& s, int n) {
    Shot small;
    small.w = s.w / n;
    small.h = s.h / n;
    small.px.resize(static_cast<std::size_t>(small.w) * small.h);
    for (int y = 0; y < small.h; ++y)
        for (int x = 0; x < small.w; ++x) small.px[y * small.w + x] = s.at(x * n, y * n);
    return small;
}

// Whether the screen shows the picture unchanged at a grid of points over the whole window.
inline bool shows_picture(const Shot& s, const Shot& picture) {
    for (int y : {3, 60, 130, 200, 255, 290, 330, 360, 416})
        for (int x : {3, 100, 230, 300, 420, 460, 520, 566, 596})
            if (s.at(x, y) != picture.at(x, y)) return false;
    return true;
}

// A pixel of the character picture that no message frame and no slot can cover.
constexpr Point chara_probe{380, 300};

// ---------------------------------------------------------------------------------------------
// The fixture: a working directory with pictures and scripts, an X server, and the game in it.

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        m_start = Clock::now();
        m_dir =
            fs::temp_directory_path() / ("nugaroll-e2e-" + std::to_string(getpid()) + "-" + std::to_string(++s_count));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "files");
        fs::create_directories(m_dir / "text");
        fs::create_directories(shots());
        for (int n = 1; n <= 8; ++n) {
            char name[16];
            std::snprintf(name, sizeof name, "ch%03d.bmp", n);
            write_bmp(m_dir / "files" / name, 185, 306, chara_colour(n));
        }
        m_title = load_dib(fs::path(NUGAROLL_SOURCE_DIR) / "content/pictures/title.dib");
        m_nuga = load_dib(fs::path(NUGAROLL_SOURCE_DIR) / "content/pictures/nuga.dib");
        ASSERT_EQ(m_title.w, client_w);
        ASSERT_EQ(m_nuga.w, client_w);
        m_x = std::make_unique<XServer>(m_screen_size);
        ASSERT_NE(m_x->display(), nullptr) << "Xvfb did not start on any display from :90";
    }

    void TearDown() override {
        m_game.stop(SIGKILL);
        m_x.reset();
        const auto seconds = std::chrono::duration<double>(Clock::now() - m_start).count();
        // The screenshots of a failed run are kept, and of a passing one when NUGAROLL_E2E_KEEP is set.
        if (HasFailure() || std::getenv("NUGAROLL_E2E_KEEP")) {
            std::cout << "[ e2e      ] " << seconds << " s; screenshots in " << shots() << "\n";
            std::ifstream log(m_dir / "game.log");
            if (HasFailure()) std::cout << "[ e2e      ] the game's output:\n" << log.rdbuf() << "\n";
        } else {
            std::cout << "[ e2e      ] " << seconds << " s\n";
            std::error_code ignored;
            fs::remove_all(m_dir, ignored);
        }
    }

    fs::path shots() const { return m_dir / "shots"; }
    std::string game_output() const {
        std::ifstream in(m_dir / "game.log", std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    // The first window of the game beside its main window, once one is shown.
    // The top-level windows titled as the game, whoever shows them: SDL's plain box names no process.
    std::vector<Window> titled_windows() const {
        std::vector<Window> out;
        Window root_ret, parent;
        Window* children = nullptr;
        unsigned count = 0;
        XQueryTree(m_x->display(), m_x->root(), &root_ret, &parent, &children, &count);
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes a;
            if (XGetWindowAttributes(m_x->display(), children[i], &a) && a.map_state == IsViewable &&
                m_x->text(children[i], "_NET_WM_NAME") == "NUGAROLL GIRL")
                out.push_back(children[i]);
        }
        if (children) XFree(children);
        return out;
    }

    // The game with only a face that has no Japanese, so that the first text drawn ends it.
    void launch_without_japanese_face() {
        ASSERT_TRUE(fs::exists("/usr/share/fonts/truetype/dejavu")) << "the fixture needs fonts-dejavu-core";
        std::ofstream(dir() / "fonts.conf") << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                                               "<fontconfig><dir>/usr/share/fonts/truetype/dejavu</dir><cachedir>"
                                            << (dir() / "fontcache").string() << "</cachedir></fontconfig>\n";
        launch(NUGAROLL_BINARY, {},
               {"FONTCONFIG_FILE=" + (dir() / "fonts.conf").string(), "LSAN_OPTIONS=print_suppressions=0"});
    }

    std::optional<XServer::TopWindow> wait_for_box(Clock::duration within = patience) {
        const auto end = Clock::now() + within;
        while (Clock::now() < end) {
            for (const auto& w : m_x->windows_of(m_game.pid()))
                if (w.id != m_window.id) return w;
            std::this_thread::sleep_for(15ms);
        }
        return std::nullopt;
    }
    const fs::path& dir() const { return m_dir; }

    // Waits until window `w` has the keyboard; whether it came to. A window manager gives a new
    // window the focus a moment after mapping it, often after its first frame is already drawn,
    // and a key pressed before then goes to whatever had the focus.
    bool wait_for_keyboard(Window w, Clock::duration within = patience) const {
        const auto end = Clock::now() + within;
        while (m_x->input_focus() != w) {
            if (Clock::now() >= end) return false;
            std::this_thread::sleep_for(15ms);
        }
        return true;
    }

    // Writes text/<name>.txt: the lines in Shift-JIS, joined by CR LF.
    void script(const std::string& name, const std::vector<std::string>& lines) {
        std::string text;
        for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? "\r\n" : "") + sjis(lines[i]);
        std::ofstream(m_dir / "text" / (name + ".txt"), std::ios::binary) << text;
    }
    void scripts(const std::string& stem, int count, const std::vector<std::string>& lines) {
        for (int n = 1; n <= count; ++n) script(stem + std::to_string(n), lines);
    }
    // A whole game in a few lines: every call meets her and moves to stage 1, every talk offers
    // two answers with a line each, every goodbye ends the game.
    void whole_game_scripts() {
        scripts("call", 3, {"ch001「はじめまして！kg0よろしくね。」story=1.", "end"});
        scripts("talk", 10,
                {"ch002「ねえ、どっちがすき？」", "slctいぬ/5.ねこ", "ch003「いぬなんだ！」", "end",
                 "ch004「ねこなんだ！」", "end"});
        scripts("sayonara", 3, {"ch005「またね。」story=99.", "end"});
        script("sugusayonara", {"ch006「もう帰るの？」story=99.", "end"});
    }

    // Starts a window manager (openbox) on the fixture's X server and waits until it has taken
    // the screen and answers its clients; a failure is recorded when it does not.
    Child start_window_manager() {
        Child wm = Child::start({"openbox", "--sm-disable"}, {}, m_dir / "openbox.log", {"DISPLAY=" + m_x->name()});
        if (!m_x->window_manager_ready(patience)) ADD_FAILURE() << "openbox did not start";
        return wm;
    }

    // Starts the game (by default the one built, in the fixture's folder) with its arguments,
    // and waits for its window, m_scale times 600 x 420; a dummy video driver would show no
    // window at all.
    void launch(const std::string& program = NUGAROLL_BINARY, const fs::path& working = {},
                std::vector<std::string> env = {}, const std::vector<std::string>& args = {}) {
        env.insert(env.end(), {"DISPLAY=" + m_x->name(), "SDL_VIDEODRIVER=x11"});
        // The game asks the session bus whether a screen reader runs: none but a test's own.
        if (std::none_of(env.begin(), env.end(),
                         [](const std::string& e) { return e.starts_with("DBUS_SESSION_BUS_ADDRESS"); }))
            env.push_back("DBUS_SESSION_BUS_ADDRESS=unix:path=" + (m_dir / "no-session-bus").string());
        std::vector<std::string> command{program};
        command.insert(command.end(), args.begin(), args.end());
        m_game = Child::start(command, working.empty() ? m_dir : working, m_dir / "game.log", env);
        const auto end = Clock::now() + patience;
        while (Clock::now() < end && m_game.running()) {
            for (const auto& w : m_x->windows_of(m_game.pid()))
                if (w.w == client_w * m_scale && w.h == client_h * m_scale) {
                    m_window = w;
                    return;
                }
            std::this_thread::sleep_for(20ms);
        }
        std::string seen;
        for (const auto& w : m_x->windows_of(m_game.pid()))
            seen += " " + std::to_string(w.w) + " x " + std::to_string(w.h) + " at " + std::to_string(w.x) + "," +
                    std::to_string(w.y) + ";";
        FAIL() << "no " << client_w * m_scale << " x " << client_h * m_scale << " window of the game appeared"
               << (m_game.running() ? "" : " (the game ended)")
               << "; its windows shown:" << (seen.empty() ? " none" : seen);
    }

    // Real input through the X server's test extension, at client coordinates of the game window.
    void xdotool(std::vector<std::string> args) {
        args.insert(args.begin(), "xdotool");
        Child tool = Child::start(args, {}, m_dir / "xdotool.log", {"DISPLAY=" + m_x->name()});
        const auto status = tool.wait(10s);
        ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "xdotool " << args[1] << " failed";
    }
    std::vector<std::string> to(int x, int y) {
        return {"mousemove", std::to_string(m_window.x + x), std::to_string(m_window.y + y)};
    }
    void point(int x, int y) { xdotool(to(x, y)); }
    void click(int x, int y) {
        auto args = to(x, y);
        args.insert(args.end(), {"click", "1"});
        xdotool(args);
    }
    void click_slot(int k) { click(456 + 80, 248 + 33 * (k - 1) + 13); }
    void key(const std::string& name) { xdotool({"key", name}); }

    // The game window's screen, read where the window is now: a window manager, and SDL, may still
    // move it after it has its size (out of fullscreen it can pass through the screen's corner on its
    // way back), and what was read where it had been would be whatever lies there now.
    Shot screen() {
        for (const auto& w : m_x->windows_of(m_game.pid()))
            if (w.id == m_window.id) {
                m_window.x = w.x;
                m_window.y = w.y;
            }
        return m_x->grab(m_window.x, m_window.y, client_w * m_scale, client_h * m_scale);
    }

    // Waits until the game's screen satisfies `ok`, and keeps that screen as <name>.png. At a
    // scale above 1, `ok` looks at the screen in client coordinates (see shrink); the screen
    // returned is the one read.
    std::optional<Shot> expect_screen(const std::string& name, const std::function<bool(const Shot&)>& ok) {
        const auto end = Clock::now() + patience;
        Shot s;
        do {
            s = screen();
            if (!s.empty() && ok(m_scale == 1 ? s : shrink(s, m_scale))) {
                save_png(shots() / (name + ".png"), s);
                return s;
            }
            std::this_thread::sleep_for(15ms);
        } while (Clock::now() < end);
        if (!s.empty()) save_png(shots() / (name + "-unmet.png"), s);
        ADD_FAILURE() << "the screen never reached the state \"" << name << "\"; last screen in "
                      << shots() / (name + "-unmet.png");
        return std::nullopt;
    }

    // The main screen after the title: slot 1 offers the call, slots 2 to 4 are not shown.
    static bool main_screen_of_stage_0(const Shot& s) {
        return slot_is(s, 1, panel) && slot_has_text(s, 1) && slot_absent(s, 2) && slot_absent(s, 3) &&
               slot_absent(s, 4);
    }

    // From the title to the main screen of stage 0 by Return, the pointer over the window.
    void title_to_main_screen() {
        ASSERT_TRUE(expect_screen("01-title", [&](const Shot& s) { return shows_picture(s, m_title); }));
        point(300, 30);
        key("Return");
        ASSERT_TRUE(expect_screen("02-main-stage-0", main_screen_of_stage_0));
    }

    // A line fully shown: the frame with text, the page cursor, the slots gone, the character chNNN.
    static std::function<bool(const Shot&)> line_shown(int chara) {
        return [chara](const Shot& s) {
            const auto frame = find_frame(s);
            return frame && message_text(s, *frame) > 40 && page_cursor_shown(s, *frame) &&
                   s.at(chara_probe.x, chara_probe.y) == chara_colour(chara) && slot_absent(s, 1) && slot_absent(s, 4);
        };
    }

    // The menu of stage 1: all four slots shown in the panel colour, with their words; the frame
    // and the last line stay, without the page cursor.
    static bool stage_1_menu(const Shot& s) {
        const auto frame = find_frame(s);
        for (int k = 1; k <= 4; ++k)
            if (!slot_is(s, k, panel) || !slot_has_text(s, k)) return false;
        return frame && message_text(s, *frame) > 40 && !page_cursor_shown(s, *frame);
    }

    std::string m_screen_size = "1024x768";  // of the X server, set before SetUp
    int m_scale = 1;                         // the game window's, as launch expects it
    std::unique_ptr<XServer> m_x;
    Child m_game;
    XServer::TopWindow m_window{};
    Shot m_title, m_nuga;

private:
    fs::path m_dir;
    Clock::time_point m_start;
    static inline int s_count = 0;
};

}  // namespace e2e

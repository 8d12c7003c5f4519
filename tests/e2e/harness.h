// The pieces of the end-to-end tests: an Xvfb of their own, processes, real input through xdotool,
// and the game's screen read back pixel by pixel.
// GoogleTest first: Xlib's macros (None, Bool, Status) would break its headers.
#pragma once

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <iconv.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/bmp.h"

namespace e2e {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// How long a screen may take to reach the state a step expects; only a failing run waits this long.
constexpr auto patience = 8s;

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Rgb& c) {
    return os << "(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << ")";
}

constexpr Rgb panel{0x5D, 0x4A, 0x40};
constexpr Rgb hover{0xE6, 0x3F, 0x85};
constexpr Rgb white{0xFF, 0xFF, 0xFF};
constexpr int client_w = 600, client_h = 420;

// The colour each fixture character picture chNNN is filled with.
inline Rgb chara_colour(int n) {
    return {static_cast<std::uint8_t>(20 * n), static_cast<std::uint8_t>(200 - 10 * n), 77};
}

inline std::string sjis(const std::string& utf8) {
    iconv_t cd = iconv_open("CP932", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("no CP932 converter");
    std::string in = utf8, out(utf8.size() * 2 + 4, '\0');
    char* src = in.data();
    char* dst = out.data();
    std::size_t left = in.size(), room = out.size();
    const std::size_t r = iconv(cd, &src, &left, &dst, &room);
    iconv_close(cd);
    if (r == static_cast<std::size_t>(-1)) throw std::runtime_error("not convertible to CP932: " + utf8);
    out.resize(out.size() - room);
    return out;
}

// ---------------------------------------------------------------------------------------------
// Pictures: the screen as read back, the built-in bitmaps, fixture bitmaps and PNG snapshots.

struct Shot {
    int w = 0, h = 0;
    std::vector<Rgb> px;
    Rgb at(int x, int y) const { return (x < 0 || y < 0 || x >= w || y >= h) ? Rgb{} : px[y * w + x]; }
    bool empty() const { return px.empty(); }
};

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

// An uncompressed PNG (stored deflate blocks): enough for looking at a failing step.
inline void save_png(const fs::path& path, const Shot& s) {
    std::string raw;
    for (int y = 0; y < s.h; ++y) {
        raw += '\0';
        for (int x = 0; x < s.w; ++x) {
            const Rgb c = s.at(x, y);
            raw += static_cast<char>(c.r);
            raw += static_cast<char>(c.g);
            raw += static_cast<char>(c.b);
        }
    }
    auto be32 = [](std::string& out, std::uint32_t v) {
        for (int i = 3; i >= 0; --i) out += static_cast<char>(v >> (8 * i));
    };
    std::string z = "\x78\x01";
    std::size_t pos = 0;
    do {
        const std::size_t n = std::min<std::size_t>(65535, raw.size() - pos);
        z += static_cast<char>(pos + n == raw.size() ? 1 : 0);
        z += static_cast<char>(n & 0xFF);
        z += static_cast<char>(n >> 8);
        z += static_cast<char>(~n & 0xFF);
        z += static_cast<char>((~n >> 8) & 0xFF);
        z.append(raw, pos, n);
        pos += n;
    } while (pos < raw.size());
    std::uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    be32(z, b << 16 | a);

    std::string png = "\x89PNG\r\n\x1a\n";
    auto chunk = [&](const char* type, const std::string& data) {
        be32(png, static_cast<std::uint32_t>(data.size()));
        const std::string body = type + data;
        std::uint32_t crc = 0xFFFFFFFF;
        for (unsigned char c : body) {
            crc ^= c;
            for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
        }
        png += body;
        be32(png, ~crc);
    };
    std::string ihdr;
    be32(ihdr, static_cast<std::uint32_t>(s.w));
    be32(ihdr, static_cast<std::uint32_t>(s.h));
    ihdr += std::string("\x08\x02\x00\x00\x00", 5);
    chunk("IHDR", ihdr);
    chunk("IDAT", z);
    chunk("IEND", "");
    std::ofstream(path, std::ios::binary) << png;
}

// ---------------------------------------------------------------------------------------------
// Processes.

class Child {
public:
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    Child(Child&& o) noexcept { *this = std::move(o); }
    Child& operator=(Child&& o) noexcept {
        if (this != &o) {
            stop(SIGKILL);
            m_pid = std::exchange(o.m_pid, -1);
            m_status = o.m_status;
            m_done = o.m_done;
        }
        return *this;
    }
    ~Child() { stop(SIGKILL); }

    // Runs argv (looked up on PATH) in `dir`, its output to `log`, with `env` added to ours: each
    // "NAME=value" set, each bare "NAME" left out.
    static Child start(const std::vector<std::string>& argv, const fs::path& dir = {},
                       const fs::path& log = "/dev/null", const std::vector<std::string>& env = {}) {
        // Everything the child needs is built before fork: after it only exec-safe calls run.
        std::vector<std::string> env_text;
        for (const std::string& x : env)
            if (x.find('=') != std::string::npos) env_text.push_back(x);
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            const std::string name = entry.substr(0, entry.find('='));
            if (std::none_of(env.begin(), env.end(),
                             [&](const std::string& x) { return x.substr(0, x.find('=')) == name; }))
                env_text.push_back(entry);
        }
        std::vector<char*> args, envp;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        for (const auto& e : env_text) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        const std::string dir_text = dir.string(), log_text = log.string();

        Child c;
        c.m_pid = fork();
        if (c.m_pid == 0) {
            // A test killed from outside takes its X server and game with it.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (!dir_text.empty() && chdir(dir_text.c_str()) != 0) _exit(126);
            const int fd = open(log_text.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            if (fd >= 0) {
                dup2(fd, 1);
                dup2(fd, 2);
                close(fd);
            }
            execvpe(args[0], args.data(), envp.data());
            _exit(127);
        }
        return c;
    }

    pid_t pid() const { return m_pid; }
    bool running() { return m_pid > 0 && !poll(); }

    // The wait status once the process has ended within `limit`, else nothing.
    std::optional<int> wait(Clock::duration limit, const std::function<void()>& meanwhile = {}) {
        const auto end = Clock::now() + limit;
        while (m_pid > 0) {
            if (poll()) return m_status;
            if (Clock::now() > end) return std::nullopt;
            if (meanwhile) meanwhile();
            std::this_thread::sleep_for(10ms);
        }
        return m_status;
    }

    void stop(int sig) {
        if (m_pid <= 0) return;
        if (!poll()) {
            kill(m_pid, sig);
            if (!wait(3s)) {
                kill(m_pid, SIGKILL);
                waitpid(m_pid, &m_status, 0);
            }
        }
        m_pid = -1;
    }

private:
    bool poll() {
        if (m_done) return true;
        if (waitpid(m_pid, &m_status, WNOHANG) == m_pid) m_done = true;
        return m_done;
    }

    pid_t m_pid = -1;
    int m_status = 0;
    bool m_done = false;
};

inline std::string describe_status(int status) {
    if (WIFEXITED(status)) return "exit code " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return std::string("signal ") + strsignal(WTERMSIG(status));
    return "status " + std::to_string(status);
}

// ---------------------------------------------------------------------------------------------
// The X server: an Xvfb on the first free display from :90, stopped when the test ends.

inline int ignore_x_error(Display*, XErrorEvent*) { return 0; }  // a window may vanish while we look at it

class XServer {
public:
    // screen: the size of the one screen, as Xvfb takes it ("1024x768").
    explicit XServer(const std::string& screen = "1024x768") {
        XSetErrorHandler(ignore_x_error);
        for (int n = 90; n < 140 && !m_display; ++n) {
            const fs::path lock = "/tmp/.X" + std::to_string(n) + "-lock";
            if (fs::exists(lock) || fs::exists("/tmp/.X11-unix/X" + std::to_string(n))) continue;
            const std::string name = ":" + std::to_string(n);
            Child server = Child::start({"Xvfb", name, "-screen", "0", screen + "x24", "-noreset", "-nolisten", "tcp"});
            const auto end = Clock::now() + 10s;
            while (Clock::now() < end && server.running()) {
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
                std::this_thread::sleep_for(20ms);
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
    std::optional<XServer::TopWindow> wait_for_box() {
        const auto end = Clock::now() + patience;
        while (Clock::now() < end) {
            for (const auto& w : m_x->windows_of(m_game.pid()))
                if (w.id != m_window.id) return w;
            std::this_thread::sleep_for(15ms);
        }
        return std::nullopt;
    }
    const fs::path& dir() const { return m_dir; }

    // Writes text/<name>.txt: the lines in Shift-JIS, joined by CR LF.
    void script(const std::string& name, const std::vector<std::string>& lines) {
        std::string text;
        for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? "\r\n" : "") + sjis(lines[i]);
        std::ofstream(m_dir / "text" / (name + ".txt"), std::ios::binary) << text;
    }
    void scripts(const std::string& stem, int count, const std::vector<std::string>& lines) {
        for (int n = 1; n <= count; ++n) script(stem + std::to_string(n), lines);
    }

    // Starts the game (by default the one built, in the fixture's folder) with its arguments,
    // and waits for its window, m_scale times 600 x 420; a dummy video driver would show no
    // window at all.
    void launch(const std::string& program = NUGAROLL_BINARY, const fs::path& working = {},
                std::vector<std::string> env = {}, const std::vector<std::string>& args = {}) {
        env.insert(env.end(), {"DISPLAY=" + m_x->name(), "SDL_VIDEODRIVER=x11"});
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
        FAIL() << "no " << client_w * m_scale << " x " << client_h * m_scale << " window of the game appeared";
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

    Shot screen() const { return m_x->grab(m_window.x, m_window.y, client_w * m_scale, client_h * m_scale); }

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

// A whole script played by the real form: written as an override file, loaded, its entry chosen,
// then advanced click by click and answered choice by choice. The first bytes of the input set
// the story stage, flags and the answers, the window's scale, fullscreen and the size the window
// is really given; the rest is the script. After every step the game must be idle in one of its
// five states, with the command slots matching their texts. The form is shown (under SDL's dummy
// driver) and painted after every step; every box is the real one, laid out, placed and drawn by
// the application, which must put it on the screen, and is then dismissed with Return. The
// pictures in files/ are of many sizes, from a pixel to larger than the window, and one of them
// is 70 bytes of run-length data that claim 640 × 480.
#include <SDL.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/form.h"
#include "app/startup.h"
#include "game/game.h"
#include "gui/application.h"
#include "gui/text.h"
#include "tests/support/bmp.h"
#include "tests/support/events.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t header_size = 6;
constexpr int max_steps = 24;

TForm1* form = nullptr;
// NUGAROLL_FUZZ_TRACE=1 prints every step and box, to follow a finding.
const bool trace = std::getenv("NUGAROLL_FUZZ_TRACE") != nullptr;
int circles_shown = 0;  // errors of a script whose tests jump in a circle, in this input

const game::State& state() { return form->core.state(); }

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "broken state after a step: %s (gamemode '%s', selectmode '%s', mesbusy %d)\n", what,
                 game::mode_name(state().gamemode), game::mode_name(state().selectmode), state().mesbusy);
    std::abort();
}

// One input, as the window gives it, and the main loop until it has nothing left to do: the
// reveal runs to its end, and what the step changed is painted.
void send(const game::Input& input) {
    auto& app = gui::Application::instance();
    app.guard([&] { form->send(input); });
    app.settle();
}

struct Shade {
    std::uint8_t r, g, b;
};

// Run-length data that claims 640 × 480 in 70 bytes: the end mark alone.
void write_claiming_picture(const fs::path& path) {
    std::vector<std::uint8_t> b(64 + 2 + 4, 0);
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, static_cast<std::uint32_t>(b.size()));
    put32(10, 62);
    put32(14, 40);
    put32(18, 640);
    put32(22, 480);
    b[26] = 1;
    b[28] = 8;
    put32(30, 1);  // RLE8
    put32(46, 2);  // two colours
    put32(58, 0x00FFFFFF);
    b[62] = 0;
    b[63] = 1;
    b.resize(64);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// The character pictures: ch001 to ch008 of many sizes, ch009 missing, and ch100 to ch199, a
// hundred different files of 70 bytes that each claim 640 × 480 (a line may name them all).
void write_pictures(const fs::path& files) {
    for (int n = 100; n < 200; ++n) write_claiming_picture(files / ("ch" + std::to_string(n) + ".bmp"));
    struct Size {
        int w, h;
    };
    constexpr Size sizes[] = {{2, 2}, {600, 420}, {1, 1}, {0, 0}, {300, 500}, {700, 10}, {1, 480}, {96, 128}};
    for (int n = 1; n <= 8; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "ch%03d.bmp", n);
        const Size size = sizes[n - 1];
        if (size.w == 0) {
            write_claiming_picture(files / name);
            continue;
        }
        test_support::write_bmp24(files / name, size.w, size.h, [n](int x, int y) {
            return Shade{static_cast<std::uint8_t>(30 * n), static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y)};
        });
    }
}

// Sizes the window may be given whatever it asked for, as a window manager or a small screen
// would: none (the size asked for), smaller than the frame, larger, one pixel.
struct WindowSize {
    int w, h;
};
constexpr WindowSize window_sizes[] = {{0, 0},     {480, 320}, {400, 300}, {1280, 1024},
                                       {300, 200}, {599, 419}, {1, 1},     {1100, 900}};

// Every box as it is shown: it must lie on the screen; then Return dismisses it, as a player would.
int on_box_shown(void*, SDL_Event* event) {
    if (event->type != SDL_WINDOWEVENT || event->window.event != SDL_WINDOWEVENT_SHOWN ||
        event->window.windowID == form->view.form.sdl_id())
        return 0;
    SDL_Window* box = SDL_GetWindowFromID(event->window.windowID);
    SDL_Rect at{}, screen{};
    SDL_GetWindowPosition(box, &at.x, &at.y);
    SDL_GetWindowSize(box, &at.w, &at.h);
    SDL_GetDisplayBounds(0, &screen);
    if (at.x < screen.x || at.y < screen.y || at.x + at.w > screen.x + screen.w || at.y + at.h > screen.y + screen.h) {
        std::fprintf(stderr, "a box at %d,%d of %d x %d for a screen of %d x %d\n", at.x, at.y, at.w, at.h, screen.w,
                     screen.h);
        std::abort();
    }
    test_support::push_key(event->window.windowID, SDLK_RETURN);
    return 0;
}

// The scale, fullscreen and the size the system really gives the window, from one byte each.
void place_window(std::uint8_t scale_byte, std::uint8_t size_byte) {
    auto& window = form->view.form;
    auto& app = gui::Application::instance();
    app.guard([&] {
        window.set_fullscreen(false);
        window.set_scale(1 + scale_byte % 4);
        if (scale_byte & 4) {
            window.set_fullscreen(true);
        } else if (const WindowSize size = window_sizes[size_byte % std::size(window_sizes)]; size.w > 0) {
            SDL_SetWindowSize(window.sdl_window(), size.w, size.h);
        }
    });
}

void check_idle() {
    if (trace) {
        std::fprintf(stderr, "state %s/%s line %d slots %d%d%d%d\n", game::mode_name(state().gamemode),
                     game::mode_name(state().selectmode), state().mesline, form->view.com(1).enabled(),
                     form->view.com(2).enabled(), form->view.com(3).enabled(), form->view.com(4).enabled());
    }
    const std::string fault = game::idle_fault(state());
    if (!fault.empty()) fail(fault.c_str());
    // The window shows what the game holds.
    for (std::int32_t k = 1; k <= 4; ++k)
        if (form->view.com(k).enabled() != state().offered[static_cast<std::size_t>(k)])
            fail("a slot unlike the game's");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    const fs::path dir = fs::temp_directory_path() / ("nugaroll-fuzz-script-" + std::to_string(::getpid()));
    fs::create_directories(dir / "text");
    fs::create_directories(dir / "files");
    write_pictures(dir / "files");
    fs::current_path(dir);

    auto& app = gui::Application::instance();
    app.sleeper = [](int) {};
    static const std::string circle = gui::sjis("行目から先の条件ジャンプが終わりません");
    app.box_presenter = nullptr;
    app.box_opened = [](gui::BoxKind kind, const std::string& text) {
        if (trace) std::fprintf(stderr, "box %s\n", gui::to_utf8(text).c_str());
        if (kind == gui::BoxKind::error && text.find(circle) != std::string::npos) ++circles_shown;
    };
    // One form for the whole run, shown and painted as the game paints it.
    static const auto the_form = app::start_up();
    form = the_form.get();
    form->view.form.show();
    SDL_AddEventWatch(&on_box_shown, nullptr);
    std::atexit([] {
        std::error_code ec;
        fs::remove_all(fs::current_path(), ec);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < header_size) return 0;
    auto& app = gui::Application::instance();
    app.cancel_terminate();

    std::ofstream(fs::path("text") / "fuzz.txt", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data + header_size), static_cast<std::streamsize>(size - header_size));

    // Every input starts a script as an author tries it; nothing of the previous input's state may
    // carry over. The state a script meets: a story stage, flag 2 (the one the built-in scripts
    // test) and one more flag chosen by the input, the others 0.
    std::int32_t story = static_cast<std::int8_t>(data[0]);
    std::vector<std::pair<std::int32_t, std::int32_t>> flags{
        {2, static_cast<std::int8_t>(data[1])}, {1 + data[2] % 50, static_cast<std::int8_t>(data[2] / 50 * 3 - 7)}};
    std::uint32_t answers = data[3];
    auto next = [&answers] { return (answers = answers * 1103515245u + 12345u) >> 16; };

    place_window(data[4], data[5]);
    circles_shown = 0;
    // Started again, the script meets the stage and flags the game holds then.
    auto start = [&] { send({game::Input::Kind::trying, 0, "fuzz", story, flags}); };
    start();
    check_idle();
    int starts = 1;
    for (int step = 0; step < max_steps; ++step) {
        if (state().gamemode != game::Gamemode::mes) {
            if (starts++ == 3) break;
            story = state().story;
            flags.clear();
            for (std::int32_t n = 1; n <= 50; ++n) flags.emplace_back(n, state().flag[static_cast<std::size_t>(n)]);
            start();
        } else if (state().selectmode == game::Selectmode::sentaku) {
            std::vector<std::int32_t> offered;
            for (std::int32_t k = 1; k <= 4; ++k)
                if (form->view.com(k).enabled()) offered.push_back(k);
            send({game::Input::Kind::choose, offered[next() % offered.size()]});
        } else {
            // A click, Enter or Space: the game's one advance.
            next();
            next();
            send({game::Input::Kind::advance});
        }
        check_idle();
        // A script whose tests jump in a circle ends after its box; twice tells all there is to
        // tell, and keeps the run fast.
        if (circles_shown >= 2) break;
    }
    return 0;
}

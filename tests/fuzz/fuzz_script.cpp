// A whole script played by the real form: written as an override file, loaded, its entry chosen,
// then advanced click by click and answered choice by choice. The first bytes of the input set
// the story stage, flags and the answers; the rest is the script. After every step the game must
// be idle in one of its five states, with the command slots matching their texts. The form is
// shown (under SDL's dummy driver) and painted after every step, and every box is laid out for
// real and drawn into a surface, then dismissed; it must fit the screen.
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
#include "gui/boxes.h"
#include "gui/text.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t header_size = 4;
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

// One input, as the window gives it, and the main loop until it has nothing left to do.
void send(const game::Input& input) {
    auto& app = gui::Application::instance();
    app.guard([&] { form->send(input); });
    app.settle();
}

// A small 24-bit bitmap file, so that the picture commands of the built-in scripts find files.
void write_picture(const fs::path& path, std::uint8_t shade) {
    std::vector<std::uint8_t> b = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,  40,
                                   0,   0,   0,  2, 0, 0, 0, 2, 0, 0, 0,  1, 0, 24, 0};
    b.resize(54, 0);
    for (int i = 0; i < 16; ++i) b.push_back(i % 8 < 6 ? shade : 0);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// The box as the game would show it on a screen of 1024 × 768, drawn into a surface of its own.
void draw_box(gui::BoxKind kind, const std::string& caption, const std::string& text) {
    static const auto font = gui::Font::open({"IPAPGothic"}, 13);
    const gui::Box box(kind, caption, text, *font, 1024, 768);
    if (box.width() > 1024 || box.height() > 768) {
        std::fprintf(stderr, "a box of %d x %d for a screen of 1024 x 768\n", box.width(), box.height());
        std::abort();
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, box.width(), box.height(), 32, SDL_PIXELFORMAT_XRGB8888);
    if (!surface) return;
    box.draw(surface, false);
    SDL_FreeSurface(surface);
}

void check_idle() {
    if (trace) {
        std::fprintf(stderr, "state %s/%s line %d slots %d%d%d%d\n", game::mode_name(state().gamemode),
                     game::mode_name(state().selectmode), state().mesline, form->com(1).enabled(),
                     form->com(2).enabled(), form->com(3).enabled(), form->com(4).enabled());
    }
    const std::string fault = game::idle_fault(state());
    if (!fault.empty()) fail(fault.c_str());
    // The window shows what the game holds.
    for (std::int32_t k = 1; k <= 4; ++k)
        if (form->com(k).enabled() != state().offered[static_cast<std::size_t>(k)]) fail("a slot unlike the game's");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    const fs::path dir = fs::temp_directory_path() / ("nugaroll-fuzz-script-" + std::to_string(::getpid()));
    fs::create_directories(dir / "text");
    fs::create_directories(dir / "files");
    for (int n = 1; n <= 8; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "ch%03d.bmp", n);
        write_picture(dir / "files" / name, static_cast<std::uint8_t>(30 * n));
    }
    fs::current_path(dir);

    auto& app = gui::Application::instance();
    app.sleeper = [](int) {};
    static const std::string circle = gui::sjis("行目から先の条件ジャンプが終わりません");
    app.box_presenter = [](gui::BoxKind kind, const std::string& caption, const std::string& text) {
        if (trace) std::fprintf(stderr, "box %s\n", gui::to_utf8(text).c_str());
        if (kind == gui::BoxKind::error && text.find(circle) != std::string::npos) ++circles_shown;
        draw_box(kind, caption, text);
    };
    // One form for the whole run, shown and painted as the game paints it.
    static const auto the_form = app::start_up();
    form = the_form.get();
    form->form.show();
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

    // Every input starts a script as an author tries it, from the main screen; nothing of the
    // previous input's state may carry over. The state a script meets: a story stage, flag 2 (the
    // one the built-in scripts test) and one more flag chosen by the input, the others 0.
    std::vector<std::pair<std::int32_t, std::int32_t>> flags;
    for (std::int32_t n = 1; n <= 50; ++n) flags.emplace_back(n, 0);
    flags.emplace_back(2, static_cast<std::int8_t>(data[1]));
    flags.emplace_back(1 + data[2] % 50, static_cast<std::int8_t>(data[2] / 50 * 3 - 7));
    const std::int32_t stage = static_cast<std::int8_t>(data[0]);
    std::uint32_t answers = data[3];
    auto next = [&answers] { return (answers = answers * 1103515245u + 12345u) >> 16; };

    circles_shown = 0;
    auto start = [&] { send({game::Input::Kind::trying, 0, "fuzz", stage, flags}); };
    start();
    check_idle();
    int starts = 1;
    for (int step = 0; step < max_steps; ++step) {
        if (state().gamemode != game::Gamemode::mes) {
            if (starts++ == 3) break;
            start();
        } else if (state().selectmode == game::Selectmode::sentaku) {
            std::vector<std::int32_t> offered;
            for (std::int32_t k = 1; k <= 4; ++k)
                if (form->com(k).enabled()) offered.push_back(k);
            send({game::Input::Kind::choose, offered[next() % offered.size()]});
        } else {
            next();
            next();
            send({game::Input::Kind::advance});
        }
        check_idle();
        // A script whose tests jump in a circle ends after its box; twice tells all there is to tell.
        if (circles_shown >= 2) break;
    }
    return 0;
}

// The whole game, headless: a fresh form per test in a temporary working directory, driven by real
// SDL events through the toolkit, with boxes recorded instead of shown.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/form.h"
#include "app/startup.h"
#include "game/game.h"
#include "gui/application.h"
#include "gui/text.h"
#include "tests/support/bmp.h"
#include "tests/support/events.h"

namespace game {

// The modes by the game's names in failure messages.
inline std::ostream& operator<<(std::ostream& out, Gamemode mode) { return out << mode_name(mode); }
inline std::ostream& operator<<(std::ostream& out, Selectmode mode) { return out << '"' << mode_name(mode) << '"'; }

}  // namespace game

namespace game_test {

using game::Gamemode;
using game::Selectmode;

struct Box {
    gui::BoxKind kind;
    std::string caption;
    std::string text;  // Shift-JIS
};

// Writes a 24-bit Windows bitmap file of w × h in one colour, with its bottom-left pixel in `key`.
inline void write_bmp(const std::filesystem::path& path, int w, int h, gui::Color fill, gui::Color key) {
    test_support::write_bmp24(path, w, h, [&](int x, int y) { return x == 0 && y == h - 1 ? key : fill; });
}

// The colour each fixture picture chNNN is filled with, so a test can tell which one is shown.
inline gui::Color fixture_colour(int n) {
    return {static_cast<std::uint8_t>(20 * n), static_cast<std::uint8_t>(200 - 10 * n), 77};
}

class Game : public ::testing::Test {
public:
    static void SetUpTestSuite() { setenv("SDL_VIDEODRIVER", "dummy", 1); }

    void SetUp() override {
        m_home = std::filesystem::current_path();
        m_dir = std::filesystem::temp_directory_path() /
                ("nugaroll-game-" + std::to_string(::getpid()) + "-" + std::to_string(++s_count));
        std::filesystem::create_directories(m_dir / "text");
        std::filesystem::create_directories(m_dir / "files");
        for (int n = 1; n <= 8; ++n) {
            char name[32];
            std::snprintf(name, sizeof name, "ch%03d.bmp", n);
            write_bmp(m_dir / "files" / name, 100, 200, fixture_colour(n), {255, 0, 255});
        }
        std::filesystem::current_path(m_dir);

        boxes.clear();
        slept = 0;
        auto& app = gui::Application::instance();
        app.box_presenter = [this](gui::BoxKind kind, const std::string& caption, const std::string& text) {
            boxes.push_back({kind, caption, text});
        };
        app.sleeper = [this](int ms) { slept += ms; };
        seeder = nullptr;
        app.cancel_terminate();
        // The game's seeds: the test's, else the clock's.
        form = app::start_up(game::Random([this] {
            if (seeder) return seeder();
            game::Random clock;
            clock.randomize();
            return clock.seed();
        }));
        form->view.form.show();
        flush();
    }

    void TearDown() override {
        auto& app = gui::Application::instance();
        app.set_main_window(nullptr);
        form.reset();
        app.cancel_terminate();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        std::filesystem::current_path(m_home);
        std::filesystem::remove_all(m_dir);
    }

    // Ends the game and starts a new one in a new working folder, as each test starts: for the
    // cases of a table, each played from the beginning.
    void new_game() {
        TearDown();
        SetUp();
    }

    // Writes text/<name>.txt from UTF-8 lines, as Shift-JIS joined by CR LF.
    void script(const std::string& name, std::initializer_list<std::string> lines) {
        std::string text;
        bool first = true;
        for (const auto& l : lines) {
            if (!first) text += "\r\n";
            text += gui::sjis(l);
            first = false;
        }
        std::ofstream(m_dir / "text" / (name + ".txt"), std::ios::binary) << text;
    }
    // Writes the same script under every name of a group, so the draw does not matter.
    void scripts(const std::string& stem, int count, std::initializer_list<std::string> lines) {
        for (int n = 1; n <= count; ++n) script(stem + std::to_string(n), lines);
    }

    Uint32 window_id() const { return SDL_GetWindowID(form->view.form.sdl_window()); }

    void push_button(Uint32 type, int x, int y) { test_support::push_button(window_id(), type, x, y); }
    void push_click(int x, int y) { test_support::push_click(window_id(), x, y); }
    void push_move(int x, int y) { test_support::push_motion(window_id(), x, y); }
    void push_text(const char* text) { test_support::push_text(window_id(), text); }
    void push_enter() { test_support::push_key(window_id(), SDLK_RETURN); }
    void push_close() { test_support::push_window_event(window_id(), SDL_WINDOWEVENT_CLOSE); }
    // The main loop until it has nothing left to do: every input handled, a reveal run to its end
    // (its pauses counted in `slept`).
    void flush() { gui::Application::instance().settle(); }

    // Input, each handled before the call returns.
    void click(int x = 300, int y = 30) {
        push_click(x, y);
        flush();
    }
    void click_slot(int slot) { click(500, 248 + 33 * (slot - 1) + 13); }
    void key(const char* text) {
        push_text(text);
        flush();
    }
    void enter() {
        push_enter();
        flush();
    }

    // The main screen with story 0: the title left by Enter.
    void start() { enter(); }

    // Starts script `name` as an author tries it: at the stage the game stands at (or `stage`),
    // with the flags as they stand and `flags` set over them.
    void begin(const std::string& name, const std::vector<std::pair<std::int32_t, std::int32_t>>& flags = {},
               std::optional<std::int32_t> stage = std::nullopt) {
        if (state().gamemode == Gamemode::title) start();
        std::vector<std::pair<std::int32_t, std::int32_t>> all;
        for (std::int32_t n = 1; n <= 50; ++n) all.emplace_back(n, state().flag[static_cast<std::size_t>(n)]);
        all.insert(all.end(), flags.begin(), flags.end());
        const game::Input trying{game::Input::Kind::trying, 0, name, stage.value_or(state().story), all};
        gui::Application::instance().guard([&] { form->send(trying); });
        flush();
    }

    // The game's state.
    const game::State& state() const { return form->core.state(); }

    std::string slot_caption(int slot) { return form->view.com(slot).caption(); }
    std::string meswin() const { return form->view.Meswin.caption(); }
    // The eight rows of Meswin's text.
    std::vector<std::string> rows() const {
        std::vector<std::string> out;
        std::string text = meswin();
        std::size_t start = 0;
        for (;;) {
            const auto at = text.find("\r\n", start);
            out.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
            if (at == std::string::npos) break;
            start = at + 2;
        }
        return out;
    }
    std::vector<int> visible_slots() const {
        std::vector<int> out;
        for (int k = 1; k <= 4; ++k)
            if (form->view.com(k).visible() && form->view.com(k).enabled()) out.push_back(k);
        return out;
    }
    std::vector<std::string> error_texts() const {
        std::vector<std::string> out;
        for (const auto& b : boxes)
            if (b.kind == gui::BoxKind::error) out.push_back(b.text);
        return out;
    }

    std::unique_ptr<TForm1> form;
    std::vector<Box> boxes;
    int slept = 0;
    // Where the game takes its seeds from; the clock when empty.
    std::function<std::uint32_t()> seeder;

private:
    std::filesystem::path m_home;
    std::filesystem::path m_dir;
    static inline int s_count = 0;
};

inline std::string S(const std::string& utf8) { return gui::sjis(utf8); }

}  // namespace game_test

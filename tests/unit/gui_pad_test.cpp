// Game controllers in the toolkit: opened as they are plugged in, their buttons and sticks by the
// toolkit's own names on the main window, and A closing a box as Enter does.
#include <SDL.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "gui/application.h"
#include "gui/event.h"
#include "gui/window.h"
#include "tests/support/events.h"
#include "tests/support/pad.h"

namespace {

class GuiPad : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        // SDL gives a pad's buttons only to a program with the keyboard focus, which the dummy
        // driver's windows never get.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        app.initialize();
        app.cancel_terminate();
        app.set_title("NUGAROLL GIRL");
        app.box_presenter = nullptr;
        app.sleeper = nullptr;
        app.set_main_window(&window);
        window.show();
        window.repaint();
        window.on_controller = [this](const gui::Event& e) { seen.emplace_back(e.button_name, e.value); };
        ASSERT_TRUE(gui::start_controllers());
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override {
        gui::stop_controllers();
        app.set_main_window(nullptr);
        app.cancel_terminate();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }

    gui::Application& app = gui::Application::instance();
    gui::Window window{"NUGAROLL GIRL", 600, 420};
    std::vector<std::pair<std::string, int>> seen;
};

TEST_F(GuiPad, ButtonsAndSticksComeByTheToolkitsNames) {
    test_support::VirtualPad pad;
    ASSERT_TRUE(pad.plugged()) << SDL_GetError();
    app.settle();
    const std::vector<std::pair<SDL_GameControllerButton, std::string>> buttons = {
        {SDL_CONTROLLER_BUTTON_A, "A"},
        {SDL_CONTROLLER_BUTTON_Y, "Y"},
        {SDL_CONTROLLER_BUTTON_START, "Start"},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, "Up"},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, "Down"},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, "Left shoulder"},
    };
    for (const auto& [button, name] : buttons) {
        seen.clear();
        pad.hold(button, true);
        app.settle();
        pad.hold(button, false);  // a release is nothing the toolkit tells
        app.settle();
        EXPECT_EQ(seen, (std::vector<std::pair<std::string, int>>{{name, 0}})) << name;
    }
    seen.clear();
    pad.tilt(SDL_CONTROLLER_AXIS_LEFTY, -20000);
    app.settle();
    pad.tilt(SDL_CONTROLLER_AXIS_RIGHTX, 32767);
    app.settle();
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, int>>{{"Left Y", -20000}, {"Right X", 32767}}));
}

// The box waits in a loop of its own: a pad's A closes it there, as Enter does.
TEST_F(GuiPad, AClosesABox) {
    static test_support::VirtualPad* pad = nullptr;
    test_support::VirtualPad plugged;
    ASSERT_TRUE(plugged.plugged()) << SDL_GetError();
    pad = &plugged;
    app.settle();
    // A is pressed once the box is up; should it not close the box, a quit ends it after 5 s.
    const auto press_on_show = [](void*, SDL_Event* e) -> int {
        if (e->type == SDL_WINDOWEVENT && e->window.event == SDL_WINDOWEVENT_SHOWN)
            pad->hold(SDL_CONTROLLER_BUTTON_A, true);
        return 0;
    };
    SDL_AddEventWatch(press_on_show, nullptr);
    const SDL_TimerID fallback = SDL_AddTimer(
        5000,
        [](Uint32, void*) -> Uint32 {
            test_support::push_quit();
            return 0;
        },
        nullptr);
    app.message_box("OK?");
    SDL_RemoveTimer(fallback);
    SDL_DelEventWatch(press_on_show, nullptr);
    EXPECT_FALSE(app.terminated()) << "A did not close the box: the quit after 5 s did";
    EXPECT_TRUE(seen.empty()) << "the A that closed the box reached the window too";
    pad = nullptr;
}

// The wait reads the pads itself: with SDL's own wait (no display connection to wait on) and with
// the wait on a display connection that has nothing to say (a pipe stands for it), a press comes
// while the program waits, a later one after the pad has been quiet comes too, and an event the
// program queues from another thread is met as well.
TEST_F(GuiPad, ThePadIsReadWhileTheProgramWaits) {
    static test_support::VirtualPad* pad = nullptr;
    int pipe_ends[2];
    ASSERT_EQ(::pipe(pipe_ends), 0);
    for (const int display_fd : {-1, pipe_ends[0]}) {
        SCOPED_TRACE(display_fd < 0 ? "SDL's wait" : "the wait on the display");
        test_support::VirtualPad plugged;
        ASSERT_TRUE(plugged.plugged()) << SDL_GetError();
        pad = &plugged;
        app.settle();
        ASSERT_EQ(gui::controllers_open(), 1);
        const auto press = [](Uint32, void* button) -> Uint32 {
            pad->hold(static_cast<SDL_GameControllerButton>(reinterpret_cast<std::intptr_t>(button)), true);
            return 0;
        };
        const SDL_TimerID timers[] = {
            SDL_AddTimer(50, press, reinterpret_cast<void*>(std::intptr_t{SDL_CONTROLLER_BUTTON_A})),
            SDL_AddTimer(600, press, reinterpret_cast<void*>(std::intptr_t{SDL_CONTROLLER_BUTTON_B})),
            SDL_AddTimer(
                900,
                [](Uint32, void*) -> Uint32 {
                    SDL_Event quit{};
                    quit.type = SDL_QUIT;
                    SDL_PushEvent(&quit);
                    return 0;
                },
                nullptr),
        };
        std::vector<std::string> got;
        gui::Event event;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            if (!gui::wait_event(event, 500, display_fd)) continue;
            if (event.type == gui::Event::Type::controller_button) got.push_back(event.button_name);
            if (event.type == gui::Event::Type::quit) {
                got.push_back("quit");
                break;
            }
        }
        for (const SDL_TimerID timer : timers) SDL_RemoveTimer(timer);
        EXPECT_EQ(got, (std::vector<std::string>{"A", "B", "quit"}));
        pad = nullptr;
    }
    ::close(pipe_ends[0]);
    ::close(pipe_ends[1]);
}

}  // namespace

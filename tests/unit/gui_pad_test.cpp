// Game controllers in the toolkit: opened as they are plugged in, their buttons and sticks by the
// toolkit's own names on the main window, and A closing a box as Enter does.
#include <SDL.h>
#include <gtest/gtest.h>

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

}  // namespace

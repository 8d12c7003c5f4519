// The application under SDL's dummy driver: errors escaping a handler become the error box and
// the loop goes on; terminate() ends run() once the running handler is done; the real box.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "gui/application.h"
#include "gui/error.h"
#include "gui/event.h"
#include "gui/label.h"
#include "gui/news.h"
#include "gui/text.h"
#include "gui/window.h"
#include "tests/support/events.h"

namespace {

// Not a gui::Error: the byte-text layer throws its own std::runtime_error kinds.
struct ConversionError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class GuiApplication : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        app.initialize();
        app.cancel_terminate();
        app.set_title("NUGAROLL GIRL");
        app.box_presenter = [this](gui::BoxKind kind, const std::string& caption, const std::string& text) {
            boxes.push_back({kind, caption, text});
        };
        app.set_main_window(&window);
        window.add(area);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override {
        app.box_presenter = nullptr;
        app.sleeper = nullptr;
        app.cancel_terminate();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }

    void push_click(int x, int y) { ASSERT_TRUE(test_support::push_click(window.sdl_id(), x, y)); }
    void push_key(const char* typed) { ASSERT_TRUE(test_support::push_text(window.sdl_id(), typed)); }

    struct Box {
        gui::BoxKind kind;
        std::string caption;
        std::string text;
        friend bool operator==(const Box&, const Box&) = default;
    };
    gui::Application& app = gui::Application::instance();
    std::vector<Box> boxes;
    gui::Window window{"NUGAROLL GIRL", 60, 40};
    gui::Label area{"area", {0, 0, 60, 40}};
};

TEST_F(GuiApplication, AnEscapingErrorShowsTheErrorBoxAndTheLoopGoesOn) {
    int clicks = 0;
    std::vector<std::string> reached;
    area.on_click = [&](gui::Control&) {
        ++clicks;
        if (clicks == 1) throw gui::Error(gui::sjis("talk3 リソースが見つかりません"));
        if (clicks == 2) throw ConversionError(gui::sjis("'x' は整数ではありません"));
        reached.push_back("third click");
    };
    window.on_key = [&](const gui::Event& k) {
        if (k.text == "1") throw std::runtime_error("stop!");
        reached.push_back("key " + k.text);
    };
    window.show();
    push_click(5, 5);
    push_click(5, 5);
    push_key("1");
    push_key("2");
    push_click(5, 5);
    app.processmessages();

    const std::vector<Box> expected{
        {gui::BoxKind::error, "NUGAROLL GIRL", gui::sjis("talk3 リソースが見つかりません.")},
        {gui::BoxKind::error, "NUGAROLL GIRL", gui::sjis("'x' は整数ではありません.")},
        {gui::BoxKind::error, "NUGAROLL GIRL", "stop!"},
    };
    EXPECT_EQ(boxes, expected);
    EXPECT_EQ(reached, (std::vector<std::string>{"key 2", "third click"}));
    EXPECT_FALSE(app.terminated());
}

TEST_F(GuiApplication, GuardShowsWhatTheCreationHandlerThrows) {
    bool after = false;
    app.guard([&] {
        throw gui::Error("");
        after = true;
    });
    app.guard([&] { after = true; });
    EXPECT_TRUE(after);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "");
    EXPECT_EQ(boxes[0].kind, gui::BoxKind::error);

    app.message_box(gui::sjis("また遊びに来てくださいね"));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1], (Box{gui::BoxKind::message, "NUGAROLL GIRL", gui::sjis("また遊びに来てくださいね")}));
}

TEST_F(GuiApplication, TerminateEndsRunAfterTheRunningHandler) {
    std::vector<std::string> steps;
    area.on_click = [&](gui::Control&) {
        steps.push_back("click");
        if (steps.size() == 1) {
            app.terminate();
            steps.push_back("handler goes on");
        }
    };
    window.show();
    push_click(5, 5);
    push_click(5, 5);  // queued behind the one that ends the loop: never handled
    app.run();
    EXPECT_TRUE(app.terminated());
    EXPECT_EQ(steps, (std::vector<std::string>{"click", "handler goes on"}));
}

TEST_F(GuiApplication, ClosingFromAHandlerEndsRun) {
    // The ending: a click shows the farewell box, then closes the window.
    area.on_click = [&](gui::Control&) {
        app.message_box("bye");
        window.close();
    };
    window.show();
    push_click(5, 5);
    app.run();
    EXPECT_FALSE(window.shown());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "bye");

    app.cancel_terminate();
    test_support::push_quit();
    app.run();  // shows the window again, then the quit request ends it
    EXPECT_TRUE(app.terminated());
    EXPECT_FALSE(window.shown());
}

// A window tells the application it has closed; only the main window's closing ends the program.
TEST_F(GuiApplication, OnlyTheMainWindowClosingEndsRun) {
    gui::Window other{"other", 20, 20};
    other.show();
    other.close();
    EXPECT_FALSE(other.shown());
    EXPECT_FALSE(app.terminated());
    window.show();
    window.close();
    EXPECT_TRUE(app.terminated());
}

// The loop's timer: a handler sets it and returns; the loop handles the input that comes meanwhile
// and runs each tick once its time has passed, its wait given to the sleeper; the timer set again
// from a tick runs again, and settle() returns once nothing is pending and no timer is set.
TEST_F(GuiApplication, TheTimerTicksFromTheLoopWithInputBetween) {
    std::vector<std::string> steps;
    std::vector<int> slept;
    app.sleeper = [&](int ms) { slept.push_back(ms); };
    std::function<void()> tick = [&] {
        steps.push_back("tick " + area.caption());
        if (area.caption().size() < 2) {
            area.set_caption(area.caption() + "x");
            app.set_timer(6, tick);
        }
    };
    area.on_click = [&](gui::Control&) {
        steps.push_back("click");
        area.set_caption("x");
        app.set_timer(6, tick);
    };
    window.on_key = [&](const gui::Event& k) { steps.push_back("key " + k.text); };
    window.show();
    push_click(5, 5);
    push_key("5");
    app.settle();
    app.settle();  // nothing pending: returns at once
    EXPECT_EQ(steps, (std::vector<std::string>{"click", "key 5", "tick x", "tick xx"}));
    EXPECT_EQ(slept, (std::vector<int>{6, 6}));
    EXPECT_FALSE(app.timer_set());
    EXPECT_FALSE(window.dirty());

    // Without the sleeper the loop waits the timer's time on the clock, and no longer.
    app.sleeper = nullptr;
    steps.clear();
    area.set_caption("");
    const auto start = std::chrono::steady_clock::now();
    app.set_timer(30, tick);
    app.settle();
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(steps, (std::vector<std::string>{"tick ", "tick x", "tick xx"}));
    EXPECT_GE(waited, std::chrono::milliseconds(30 + 6 + 6));

    // The time is counted from when the timer is set: work done before it is not taken off the wait,
    // so each round of 5 ms of work and a timer of 6 ms takes 11 ms at least.
    int rounds = 0;
    std::function<void()> work = [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (++rounds < 4) app.set_timer(6, work);
    };
    const auto paced = std::chrono::steady_clock::now();
    app.set_timer(6, work);
    app.settle();
    EXPECT_EQ(rounds, 4);
    EXPECT_GE(std::chrono::steady_clock::now() - paced, std::chrono::milliseconds(4 * 11));

    // A timer cancelled does not run.
    app.set_timer(1, [&] { steps.push_back("cancelled"); });
    app.cancel_timer();
    app.settle();
    EXPECT_EQ(steps.back(), "tick xx");
}

// News handed over from another thread runs on the main loop, once each and in order, never on the
// thread that posted it; what escapes it is the error box, as from any handler.
// An event already queued is taken by a wait with no time left, or under a millisecond: the
// mouse button's release must not wait for whatever input comes next.
TEST_F(GuiApplication, AWaitWithNoTimeLeftStillTakesWhatIsQueued) {
    using namespace std::chrono_literals;
    for (const auto left : {0us, 500us}) {
        SDL_Event up{};
        up.type = SDL_MOUSEBUTTONUP;
        up.button.button = SDL_BUTTON_LEFT;
        up.button.state = SDL_RELEASED;
        ASSERT_EQ(SDL_PushEvent(&up), 1);
        gui::Event event;
        EXPECT_TRUE(gui::wait_event_until(event, std::chrono::steady_clock::now() + left, -1))
            << left.count() << " us left";
        EXPECT_EQ(event.type, gui::Event::Type::pointer_up);
    }
}

TEST_F(GuiApplication, NewsFromAnotherThreadRunsOnTheLoop) {
    std::vector<int> ran;
    const std::thread::id loop = std::this_thread::get_id();
    std::thread([&] {
        gui::post_news([&] {
            EXPECT_EQ(std::this_thread::get_id(), loop);
            ran.push_back(1);
        });
        gui::post_news([&] {
            ran.push_back(2);
            throw gui::Error(base::Message{base::MessageId::stream_read_error});
        });
    }).join();
    EXPECT_TRUE(ran.empty());
    app.settle();
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].kind, gui::BoxKind::error);
    app.settle();
    EXPECT_EQ(ran.size(), 2u);
}

TEST_F(GuiApplication, DrawnBoxGivesWayToAQuitRequest) {
    // Without a presenter the box is a window of its own with its own loop; a pending quit
    // dismisses it and ends the program.
    app.box_presenter = nullptr;
    window.show();
    for (gui::BoxKind kind : {gui::BoxKind::message, gui::BoxKind::error}) {
        app.cancel_terminate();
        window.show();
        test_support::push_quit();
        if (kind == gui::BoxKind::message)
            app.message_box(gui::sjis("また遊びに来てくださいね"));
        else
            app.show_error(gui::sjis("ストリームからの読み込みエラー\r\n二行目"));
        EXPECT_TRUE(app.terminated());
        EXPECT_FALSE(window.shown());
    }
}

}  // namespace

// A whole game by keys alone, in a real X server under a real window manager (openbox): the arrows
// and Tab move the focus on the command slots, drawn pink as the slot under the pointer is, Enter
// takes it or reads on, F11 and Esc go into fullscreen and out of it.
#include "tests/e2e/harness.h"

namespace {

using namespace e2e;

// The slots shown are `shown`; `focused` (0 for none) is pink, every other one the panel colour.
std::function<bool(const Shot&)> focus_on(int focused, int shown = 4) {
    return [=](const Shot& s) {
        for (int k = 1; k <= 4; ++k) {
            if (k > shown) {
                if (!slot_absent(s, k)) return false;
            } else if (!slot_is(s, k, k == focused ? hover : panel) || !slot_has_text(s, k)) {
                return false;
            }
        }
        return true;
    };
}

TEST_F(EndToEnd, WholeGameByKeysAlone) {
    Child wm = start_window_manager();
    ASSERT_FALSE(HasFailure());
    whole_game_scripts();
    launch();
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(expect_screen("01-title", [&](const Shot& s) { return shows_picture(s, m_title); }));
    // The window manager gives the new window the keyboard; the pointer stays where it was.
    ASSERT_TRUE(wait_for_keyboard(m_window.id)) << "openbox never gave the game window the keyboard";

    key("Return");
    ASSERT_TRUE(expect_screen("02-main-stage-0", main_screen_of_stage_0));
    key("Down");
    ASSERT_TRUE(expect_screen("03-focus-on-call", focus_on(1, 1)));
    key("Return");
    ASSERT_TRUE(expect_screen("04-call-script", line_shown(1)));
    key("Return");
    // The focus, once moved, is back on the first slot at every menu and every choice.
    ASSERT_TRUE(expect_screen("05-stage-1-menu", focus_on(1)));

    // Round the ends both ways, Tab and Shift+Tab too.
    key("Up");
    ASSERT_TRUE(expect_screen("06-focus-on-4", focus_on(4)));
    key("Down");
    ASSERT_TRUE(expect_screen("07-focus-round-to-1", focus_on(1)));
    key("shift+Tab");
    ASSERT_TRUE(expect_screen("08-focus-back-to-4", focus_on(4)));
    key("Tab");
    ASSERT_TRUE(expect_screen("09-focus-on-1", focus_on(1)));
    key("Return");
    ASSERT_TRUE(expect_screen("10-talk-script", line_shown(2)));
    key("Return");
    ASSERT_TRUE(expect_screen("11-choice", [](const Shot& s) {
        const auto frame = find_frame(s);
        return frame && focus_on(1, 2)(s) && !page_cursor_shown(s, *frame);
    }));
    key("Down");
    ASSERT_TRUE(expect_screen("12-focus-on-choice-2", focus_on(2, 2)));
    key("Return");
    ASSERT_TRUE(expect_screen("13-choice-2-taken", line_shown(4)));
    key("Return");
    ASSERT_TRUE(expect_screen("14-stage-1-menu-again", focus_on(1)));

    // F11 fills the screen; Esc gives the window back, and play goes on.
    key("F11");
    std::optional<XServer::TopWindow> window;
    const auto until = [&](int w, int h) {
        window.reset();
        for (const auto end = Clock::now() + patience; !window && Clock::now() < end;) {
            for (const auto& found : m_x->windows_of(m_game.pid()))
                if (found.w == w && found.h == h) window = found;
            std::this_thread::sleep_for(20ms);
        }
        return window.has_value();
    };
    ASSERT_TRUE(until(m_x->width(), m_x->height())) << "the game did not fill the screen";
    key("Escape");
    ASSERT_TRUE(until(client_w, client_h)) << "Esc did not give the window back at 600 x 420";
    m_window = *window;
    ASSERT_TRUE(expect_screen("15-window-again", focus_on(1)));

    key("Up");
    ASSERT_TRUE(expect_screen("16-focus-on-goodbye", focus_on(4)));
    key("Return");
    ASSERT_TRUE(expect_screen("17-goodbye", line_shown(5)));
    key("Return");
    ASSERT_TRUE(expect_screen("18-ending", [&](const Shot& s) { return shows_picture(s, m_nuga); }));
    key("Return");
    const auto box = wait_for_box();
    ASSERT_TRUE(box) << "no farewell box appeared";
    ASSERT_TRUE(wait_for_keyboard(box->id)) << "openbox never gave the box the keyboard";
    key("Return");
    const auto status = m_game.wait(patience);
    ASSERT_TRUE(status) << "the game did not end after the farewell box";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << describe_status(*status);
    wm.stop(SIGTERM);
}

}  // namespace

// Ending the built game whatever it is doing: SIGTERM, SIGINT or the window manager's close, on
// the main screen, in either kind of box, and in a line whose tests count for ever.
#include "tests/e2e/harness.h"

namespace {

using namespace e2e;

class Stop : public EndToEnd {
protected:
    // Waits for the game to end after `asked`; the bound is far above half a second, for a loaded
    // machine, and far below what each case took before (minutes, or for ever).
    std::optional<int> ended_soon(Clock::time_point asked) {
        const auto status = m_game.wait(patience);
        EXPECT_TRUE(status) << "the game did not end";
        if (status) {
            EXPECT_LT(Clock::now() - asked, 3s * slow_build) << "the game took long to end";
        }
        return status;
    }
};

// A line that counts a flag up at every line it reads, 2³¹ reads: cut short with the error box.
const std::vector<std::string> counting_script = {"//", "flag1+1.if_flag1>0/2", "「つぎ」", "end"};

struct Case {
    const char* name;
    std::string where;  // "main screen", "error box", "no-font box" or "counting"
    std::string how;    // "SIGTERM", "SIGINT" or "window manager"
    bool by_the_game;   // ended by the game itself (exit code 0), not by the signal's default action
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class StopAnywhere : public Stop, public ::testing::WithParamInterface<Case> {};

TEST_P(StopAnywhere, EndsTheGameWithinAMomentAndLeavesNoWindow) {
    const Case& c = GetParam();
    if (c.where == "no-font box")
        launch_without_japanese_face();
    else
        launch();
    ASSERT_FALSE(HasFailure());
    if (c.where == "no-font box") {
        ASSERT_TRUE(expect_screen("01-title", [&](const Shot& s) { return shows_picture(s, m_title); }));
        point(300, 30);
        key("Return");
        // SDL's plain box, shown from a process of its own that names no process.
        const auto end = Clock::now() + patience;
        while (titled_windows().size() < 2 && Clock::now() < end) std::this_thread::sleep_for(15ms);
        ASSERT_EQ(titled_windows().size(), 2u) << "the plain box did not appear";
    } else {
        scripts("call", 3, c.where == "counting" ? counting_script : std::vector<std::string>{"「い」goto1x.", "end"});
        ASSERT_NO_FATAL_FAILURE(title_to_main_screen());
        if (c.where == "error box") {
            click_slot(1);
            ASSERT_TRUE(wait_for_box()) << "no error box appeared";
        } else if (c.where == "counting") {
            click_slot(1);
        }
    }
    const auto asked = Clock::now();
    if (c.how == "window manager")
        m_x->request_close(m_window.id);
    else
        kill(m_game.pid(), c.how == "SIGTERM" ? SIGTERM : SIGINT);
    const auto status = ended_soon(asked);
    ASSERT_TRUE(status);
    const int sig = c.how == "SIGINT" ? SIGINT : SIGTERM;
    if (c.by_the_game)
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << describe_status(*status);
    else
        EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == sig) << describe_status(*status);
    // Nothing of the game stays on the screen: SDL's plain box goes with the game.
    const auto gone = Clock::now() + 2s;
    while (!titled_windows().empty() && Clock::now() < gone) std::this_thread::sleep_for(15ms);
    EXPECT_TRUE(titled_windows().empty()) << "a window of the game outlived it";
}

INSTANTIATE_TEST_SUITE_P(Everywhere, StopAnywhere,
                         ::testing::Values(Case{"MainScreenSigterm", "main screen", "SIGTERM", true},
                                           Case{"ErrorBoxSigterm", "error box", "SIGTERM", true},
                                           Case{"ErrorBoxSigint", "error box", "SIGINT", true},
                                           // SDL's box runs a loop of its own, which the signal's default action ends.
                                           Case{"NoFontBoxSigterm", "no-font box", "SIGTERM", false},
                                           Case{"NoFontBoxSigint", "no-font box", "SIGINT", false},
                                           Case{"CountingWindowManager", "counting", "window manager", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The counting line gives the error box in a moment, where it read on for minutes; after it the
// script ends as at an end marker, so that the menu comes back instead of the same long count at
// every click, and the game goes on.
TEST_F(Stop, ACountingLineEndsInTheErrorBoxAndTheGameGoesOn) {
    scripts("call", 3, counting_script);
    launch();
    ASSERT_FALSE(HasFailure());
    ASSERT_NO_FATAL_FAILURE(title_to_main_screen());
    const auto clicked = Clock::now();
    click_slot(1);
    const auto box = wait_for_box();
    ASSERT_TRUE(box) << "no error box appeared";
    EXPECT_LT(Clock::now() - clicked, 5s * slow_build);
    key("Return");
    const auto end = Clock::now() + patience;
    while (Clock::now() < end && m_x->windows_of(m_game.pid()).size() > 1) std::this_thread::sleep_for(15ms);
    ASSERT_EQ(m_x->windows_of(m_game.pid()).size(), 1u) << "the box is still shown";
    point(300, 200);
    EXPECT_TRUE(expect_screen("04-menu-back", main_screen_of_stage_0)) << "the menu did not come back";
    click(300, 200);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(m_x->windows_of(m_game.pid()).size(), 1u) << "a click after the box ran into the count again";
    EXPECT_TRUE(m_game.running());
}

}  // namespace

// The history of her lines: its moves and bound, and the whole game held still while the player
// reads it, opened and closed by every way there is.
#include "app/history.h"
#include "gui/event.h"
#include "tests/game/harness.h"
#include "tests/support/pad.h"

namespace {

using game_test::Gamemode;
using game_test::S;
using Move = app::History::Move;

app::History with_lines(std::size_t n) {
    app::History h;
    for (std::size_t i = 1; i <= n; ++i) h.add({"l" + std::to_string(i), {}, {}, false});
    return h;
}

struct Moves {
    const char* name;
    std::size_t lines;
    std::string steps;  // u older, d newer, p newer closing past the newest
    std::vector<Move> moves;
    bool open;
    std::size_t at;  // while open
};

TEST(History, OpensOnTheNewestAndMovesToEitherEnd) {
    const std::vector<Moves> cases = {
        {"opens on the newest", 3, "", {}, true, 2},
        {"up to the oldest", 3, "uu", {Move::moved, Move::moved}, true, 0},
        {"the oldest stays", 3, "uuu", {Move::moved, Move::moved, Move::stayed}, true, 0},
        {"down at the newest stays", 3, "d", {Move::stayed}, true, 2},
        {"up and down again", 3, "uud", {Move::moved, Move::moved, Move::moved}, true, 1},
        {"page down past the newest closes", 3, "upp", {Move::moved, Move::moved, Move::closed}, false, 0},
        {"one line: page down closes", 1, "p", {Move::closed}, false, 0},
        {"one line: up stays", 1, "u", {Move::stayed}, true, 0},
    };
    for (const Moves& c : cases) {
        SCOPED_TRACE(c.name);
        app::History h = with_lines(c.lines);
        ASSERT_TRUE(h.open());
        std::vector<Move> moves;
        for (const char step : c.steps) moves.push_back(step == 'u' ? h.older() : h.newer(step == 'p'));
        EXPECT_EQ(moves, c.moves);
        EXPECT_EQ(h.is_open(), c.open);
        if (c.open) {
            EXPECT_EQ(h.at(), c.at);
        }
    }
    app::History empty;
    EXPECT_FALSE(empty.open());
    EXPECT_FALSE(empty.is_open());
}

// At most 200 lines, the oldest let go first; a line coming while one is read leaves the player
// on the line read.
TEST(History, HoldsItsNewest200Lines) {
    app::History h = with_lines(205);
    ASSERT_EQ(h.size(), app::History::capacity);
    EXPECT_EQ(h.line(0).where, "l6");
    EXPECT_EQ(h.line(199).where, "l205");
    ASSERT_TRUE(h.open());
    h.older();
    h.older();
    ASSERT_EQ(h.shown().where, "l203");
    h.add({"l206", {}, {}, false});
    EXPECT_EQ(h.size(), app::History::capacity);
    EXPECT_EQ(h.shown().where, "l203");
    EXPECT_EQ(h.line(0).where, "l7");
}

class HistoryPlay : public game_test::Game {
public:
    // A call of three lines, each shown in turn: the history holds them all.
    void play_three_lines() {
        scripts("call", 3, {"ch001「いちばん」", "ch002「にばん」", "ch003「さんばん」story=1.", "end"});
        start();
        click_slot(1);
        click();
        click();
        ASSERT_EQ(rows()[0], S("「さんばん」"));
    }
    void push_key(SDL_Keycode sym) { test_support::push_key(window_id(), sym); }
    bool history_shown() const { return form->view.Historywin.visible() && form->view.Historyclick.visible(); }
};

// Everything of the state the player can change, for a check that the history changed none of it.
std::string snapshot(const game::State& s) {
    std::string out = std::to_string(s.mesline) + "|" + std::to_string(s.story) + "|" + std::to_string(s.mesbusy) +
                      "|" + s.storyname + "|" + game::mode_name(s.gamemode) + "|" + game::mode_name(s.selectmode);
    for (std::size_t k = 1; k <= 4; ++k)
        out += "|" + s.comtext[k] + std::to_string(s.comid[k]) + std::to_string(s.offered[k]);
    for (std::size_t n = 1; n <= 50; ++n) out += "," + std::to_string(s.flag[n]);
    return out;
}

// PageUp opens on the newest line over the scene, Up shows the one before with the first above
// it; each way of closing takes the history away and leaves the game's state, her line and the
// slots as they were. Keys, digits and clicks meanwhile reach nothing of the game.
TEST_F(HistoryPlay, EachWayOfClosingLeavesTheGameAsItWas) {
    struct Way {
        const char* name;
        std::function<void(HistoryPlay&)> close;
    };
    const std::vector<Way> ways = {
        {"Esc", [](HistoryPlay& t) { t.push_key(SDLK_ESCAPE); }},
        {"PageDown past the newest",
         [](HistoryPlay& t) {
             t.push_key(SDLK_PAGEDOWN);
             t.flush();
             EXPECT_TRUE(t.history_shown()) << "closed on the way to the newest";
             t.push_key(SDLK_PAGEDOWN);
         }},
        {"a click", [](HistoryPlay& t) { t.push_click(500, 300); }},
        {"the wheel down past the newest",
         [](HistoryPlay& t) {
             test_support::push_wheel(t.window_id(), -1);
             test_support::push_wheel(t.window_id(), -1);
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        new_game();
        ASSERT_NO_FATAL_FAILURE(play_three_lines());
        const std::string before = snapshot(state());
        const std::string line = meswin();

        push_key(SDLK_PAGEUP);
        flush();
        ASSERT_TRUE(history_shown());
        EXPECT_EQ(form->view.Historyline.caption(), S("「さんばん」"));
        EXPECT_EQ(form->view.Historyplace.caption(), "3 / 3");
        push_key(SDLK_UP);
        flush();
        EXPECT_EQ(form->view.Historyline.caption(), S("「にばん」"));
        const std::string older = form->view.Historyolder.caption();
        EXPECT_TRUE(older.ends_with("\r\n" + S("「いちばん」"))) << older;
        EXPECT_EQ(older.find(S("「")), older.rfind(S("「"))) << "more than one line above: " << older;
        EXPECT_EQ(form->view.Historyplace.caption(), "2 / 3");
        // Neither a digit nor Enter is the game's while it is open.
        key("1");
        enter();
        ASSERT_TRUE(history_shown());
        EXPECT_EQ(snapshot(state()), before);

        way.close(*this);
        flush();
        EXPECT_FALSE(history_shown());
        EXPECT_FALSE(form->view.Historyline.visible());
        EXPECT_FALSE(form->history.is_open());
        EXPECT_EQ(snapshot(state()), before);
        EXPECT_EQ(meswin(), line);
        // And the game goes on from there.
        click();
        EXPECT_EQ(state().gamemode, Gamemode::main);
    }
}

// Opened while a line is being revealed, the history holds the reveal where it is; closed, the
// reveal goes on from there to its end.
TEST_F(HistoryPlay, HoldsARevealAndLetsItGoOn) {
    scripts("call", 3, {"ch001「いちばん」", "ch002「にばんめのせりふです」story=1.", "end"});
    start();
    click_slot(1);
    push_click(300, 30);
    push_key(SDLK_PAGEUP);
    flush();
    ASSERT_TRUE(history_shown());
    EXPECT_EQ(form->view.Historyline.caption(), S("「にばんめのせりふです」"));
    EXPECT_TRUE(state().mesbusy) << "the reveal ran on under the history";
    const std::string held = meswin();
    EXPECT_NE(rows()[0], S("「にばんめのせりふです」"));
    flush();
    EXPECT_EQ(meswin(), held);
    push_key(SDLK_ESCAPE);
    flush();
    EXPECT_FALSE(history_shown());
    EXPECT_FALSE(state().mesbusy);
    EXPECT_EQ(rows()[0], S("「にばんめのせりふです」"));
    EXPECT_TRUE(form->view.Pagecursor.visible());
}

// Nothing to read on the title: PageUp and the wheel open nothing.
TEST_F(HistoryPlay, NothingOpensBeforeHerFirstLine) {
    push_key(SDLK_PAGEUP);
    test_support::push_wheel(window_id(), 1);
    flush();
    EXPECT_FALSE(history_shown());
    EXPECT_EQ(state().gamemode, Gamemode::title);
}

}  // namespace

namespace {

class HistoryPad : public HistoryPlay {
public:
    static void SetUpTestSuite() {
        HistoryPlay::SetUpTestSuite();
        // SDL gives a pad's buttons only to a program with the keyboard focus, which the dummy
        // driver's windows never get.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    }
    void SetUp() override {
        HistoryPlay::SetUp();
        ASSERT_TRUE(gui::start_controllers());
        flush();
    }
    void TearDown() override {
        gui::stop_controllers();
        HistoryPlay::TearDown();
    }
    void tap(test_support::VirtualPad& pad, SDL_GameControllerButton button) {
        pad.hold(button, true);
        flush();
        pad.hold(button, false);
        flush();
    }
};

// The left shoulder opens the history and goes back a line, the right one goes forward and past the
// newest closes it, B closes it; A is not the game's meanwhile.
TEST_F(HistoryPad, TheShouldersReadItAndBClosesIt) {
    ASSERT_NO_FATAL_FAILURE(play_three_lines());
    const std::string before = snapshot(state());
    test_support::VirtualPad pad;
    ASSERT_TRUE(pad.plugged()) << SDL_GetError();
    flush();
    tap(pad, SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
    ASSERT_TRUE(history_shown());
    EXPECT_EQ(form->view.Historyplace.caption(), "3 / 3");
    tap(pad, SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
    EXPECT_EQ(form->view.Historyplace.caption(), "2 / 3");
    tap(pad, SDL_CONTROLLER_BUTTON_A);
    EXPECT_TRUE(history_shown());
    EXPECT_EQ(snapshot(state()), before);
    tap(pad, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
    EXPECT_EQ(form->view.Historyplace.caption(), "3 / 3");
    tap(pad, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
    EXPECT_FALSE(history_shown());
    tap(pad, SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
    ASSERT_TRUE(history_shown());
    tap(pad, SDL_CONTROLLER_BUTTON_B);
    EXPECT_FALSE(history_shown());
    EXPECT_EQ(snapshot(state()), before);
}

}  // namespace

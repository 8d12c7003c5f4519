// Playing without the mouse: the keyboard's focus on the command slots (arrows, Tab, Enter, Space),
// Esc out of fullscreen, and a game controller plugged in and out during play, its buttons and its
// stick driving the real main loop.
#include <string>
#include <vector>

#include "gui/event.h"
#include "tests/game/harness.h"
#include "tests/support/pad.h"

using namespace game_test;

namespace {

constexpr gui::Color panel{0x5D, 0x4A, 0x40};
constexpr gui::Color hover{0xE6, 0x3F, 0x85};

class Keys : public Game {
public:
    // A key that types nothing ("Down", "Tab", "Escape"), with Shift held or not.
    void press(SDL_Keycode sym, bool shift = false) {
        const Uint16 mod = shift ? KMOD_LSHIFT : KMOD_NONE;
        test_support::push_key(window_id(), sym, mod);
        test_support::push_key(window_id(), sym, mod, SDL_KEYUP);
        flush();
    }

    // The menu of stage 1, all four slots offered; a talk offers a choice of two.
    void to_stage_1_menu() {
        scripts("call", 3, {"「はじめまして」story=1.", "end"});
        scripts("talk", 10,
                {"「ねえ、どっちがすき？」", "slctいぬ/5.ねこ", "「いぬなんだ！」", "end", "「ねこなんだ！」", "end"});
        start();
        key("1");
        click();
        ASSERT_EQ(visible_slots(), (std::vector<int>{1, 2, 3, 4}));
    }

    // The slot with the focus is drawn pink on the screen, and it alone.
    void expect_highlight(int focused) {
        form->view.form.repaint();
        for (int k = 1; k <= 4; ++k) {
            if (!form->view.com(k).visible()) continue;
            EXPECT_EQ(form->view.form.pixel(568, 248 + 33 * (k - 1)), k == focused ? hover : panel) << "slot " << k;
        }
    }
};

}  // namespace

// Down and Tab step to the next slot offered, Up and Shift+Tab to the one before, round the ends;
// the first step from no focus lands on the first slot or the last.
TEST_F(Keys, ArrowsAndTabMoveTheFocusRoundTheSlotsOffered) {
    struct Case {
        const char* name;
        std::vector<std::pair<SDL_Keycode, bool>> keys;
        bool choice;  // at the choice of two instead of the menu of four
        int focus;
    };
    const std::vector<Case> cases = {
        {"none", {}, false, 0},
        {"down", {{SDLK_DOWN, false}}, false, 1},
        {"down down", {{SDLK_DOWN, false}, {SDLK_DOWN, false}}, false, 2},
        {"up", {{SDLK_UP, false}}, false, 4},
        {"up up", {{SDLK_UP, false}, {SDLK_UP, false}}, false, 3},
        {"tab", {{SDLK_TAB, false}}, false, 1},
        {"shift tab", {{SDLK_TAB, true}}, false, 4},
        {"down round the end",
         {{SDLK_DOWN, false}, {SDLK_DOWN, false}, {SDLK_DOWN, false}, {SDLK_DOWN, false}, {SDLK_DOWN, false}},
         false,
         1},
        {"down then up round the start", {{SDLK_DOWN, false}, {SDLK_UP, false}}, false, 4},
        {"choice: up lands on the last offered", {{SDLK_UP, false}}, true, 2},
        {"choice: round the two", {{SDLK_TAB, false}, {SDLK_TAB, false}, {SDLK_TAB, false}}, true, 1},
        {"choice: shift tab back", {{SDLK_DOWN, false}, {SDLK_TAB, true}}, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        new_game();
        ASSERT_NO_FATAL_FAILURE(to_stage_1_menu());
        if (c.choice) {
            key("1");
            click();
            ASSERT_EQ(visible_slots(), (std::vector<int>{1, 2}));
        }
        for (const auto& [sym, shift] : c.keys) press(sym, shift);
        EXPECT_EQ(form->focus(), c.focus);
        expect_highlight(c.focus);
    }
}

TEST_F(Keys, ArrowsOnTheTitleOrDuringALineSetNoFocus) {
    scripts("call", 3, {"「はじめまして」story=1.", "end"});
    press(SDLK_DOWN);
    EXPECT_EQ(form->focus(), 0);
    start();
    click_slot(1);  // the line: no slot is offered
    press(SDLK_DOWN);
    press(SDLK_TAB);
    EXPECT_EQ(form->focus(), 0);
    EXPECT_TRUE(visible_slots().empty());
}

// Enter and Space take the focused slot; the digits still take their own; with no focus Enter goes
// on as a click does. The focus goes with the slots, and comes back with the next ones.
TEST_F(Keys, EnterTakesTheFocusedSlotAndTheFocusGoesWithTheSlots) {
    struct Case {
        const char* name;
        std::vector<SDL_Keycode> moves;
        std::function<void(Keys&)> take;
        std::string line;  // the text shown after the choice
    };
    const std::vector<Case> cases = {
        {"Enter on the focus", {SDLK_DOWN, SDLK_DOWN}, [](Keys& t) { t.enter(); }, "「ねこなんだ！」"},
        {"Space on the focus", {SDLK_DOWN, SDLK_DOWN}, [](Keys& t) { t.key(" "); }, "「ねこなんだ！」"},
        {"Enter on the focus moved back", {SDLK_UP, SDLK_UP}, [](Keys& t) { t.enter(); }, "「いぬなんだ！」"},
        {"a digit with the focus elsewhere", {SDLK_DOWN}, [](Keys& t) { t.key("2"); }, "「ねこなんだ！」"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        new_game();
        ASSERT_NO_FATAL_FAILURE(to_stage_1_menu());
        key("1");
        click();
        for (SDL_Keycode sym : c.moves) press(sym);
        ASSERT_NE(form->focus(), 0);
        c.take(*this);
        EXPECT_EQ(rows()[0], S(c.line));
        EXPECT_EQ(form->focus(), 0);
        EXPECT_TRUE(visible_slots().empty());
        // Back at the menu, the focus is on its first slot, not where it was.
        click();
        ASSERT_EQ(visible_slots(), (std::vector<int>{1, 2, 3, 4}));
        EXPECT_EQ(form->focus(), 1);
        expect_highlight(1);
    }

    // With no focus: Enter goes on, Enter on the menu takes nothing, a digit takes its slot.
    new_game();
    ASSERT_NO_FATAL_FAILURE(to_stage_1_menu());
    enter();
    EXPECT_EQ(visible_slots(), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(state().gamemode, Gamemode::main);
    key("1");
    EXPECT_EQ(rows()[0], S("「ねえ、どっちがすき？」"));
    enter();
    EXPECT_EQ(visible_slots(), (std::vector<int>{1, 2}));
    EXPECT_EQ(state().selectmode, Selectmode::sentaku);
}

// The pointer on a slot takes the highlight back; moved elsewhere it leaves the focus alone.
TEST_F(Keys, ThePointerOnASlotTakesTheHighlightBack) {
    ASSERT_NO_FATAL_FAILURE(to_stage_1_menu());
    push_move(560, 290);  // on slot 2
    flush();
    expect_highlight(2);
    press(SDLK_UP);  // from the slot under the pointer, which is plain again
    EXPECT_EQ(form->focus(), 1);
    expect_highlight(1);
    push_move(100, 100);
    flush();
    EXPECT_EQ(form->focus(), 1);
    push_move(560, 320);  // on slot 3
    flush();
    EXPECT_EQ(form->focus(), 0);
    expect_highlight(3);
    // Enter now goes on as it does without a focus: it takes no slot.
    enter();
    EXPECT_EQ(visible_slots(), (std::vector<int>{1, 2, 3, 4}));
}

// Once the focus has been moved by a key, it is on the first slot of every offer after: the menu
// after a line, the choice of a talk; Enter then takes that slot. Up and Down with no focus move
// from the slot under the pointer. A player who never moved it meets no focus, and Enter goes on.
TEST_F(Keys, TheFocusComesBackWithEveryOfferAndMovesFromThePointer) {
    struct Case {
        const char* name;
        std::function<void(Keys&)> before;  // at the menu of stage 1, no focus
        int at_choice;                      // the focus when the talk's choice is offered
        int at_menu;                        // the focus at the menu after its line
    };
    auto on_slot = [](int k) { return [k](Keys& t) { t.push_move(560, 248 + 33 * (k - 1) + 13); }; };
    const std::vector<Case> cases = {
        {"never moved", [](Keys&) {}, 0, 0},
        {"moved by Down", [](Keys& t) { t.press(SDLK_DOWN); }, 1, 1},
        {"moved by Tab and back by Shift+Tab",
         [](Keys& t) {
             t.press(SDLK_TAB);
             t.press(SDLK_TAB, true);
         },
         1, 1},
        {"moved, then the pointer took the highlight",
         [&](Keys& t) {
             t.press(SDLK_UP);
             on_slot(3)(t);
         },
         1, 1},
        {"only pointed at",
         [&](Keys& t) {
             on_slot(3)(t);
             t.push_move(100, 100);
         },
         0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        new_game();
        ASSERT_NO_FATAL_FAILURE(to_stage_1_menu());
        c.before(*this);
        flush();
        key("1");  // the talk
        ASSERT_EQ(rows()[0], S("「ねえ、どっちがすき？」"));
        click();
        ASSERT_EQ(visible_slots(), (std::vector<int>{1, 2}));
        EXPECT_EQ(form->focus(), c.at_choice);
        expect_highlight(c.at_choice);
        key("1");
        click();  // the end: the menu again
        ASSERT_EQ(visible_slots(), (std::vector<int>{1, 2, 3, 4}));
        EXPECT_EQ(form->focus(), c.at_menu);
        expect_highlight(c.at_menu);
        // Enter takes the focus, or with none goes on: the menu stays.
        enter();
        if (c.at_menu != 0)
            EXPECT_EQ(rows()[0], S("「ねえ、どっちがすき？」"));
        else
            EXPECT_EQ(state().gamemode, Gamemode::main);
    }

    // From the slot under the pointer, with no focus.
    struct Step {
        int pointed;
        SDL_Keycode sym;
        int focus;
    };
    for (const Step& s :
         std::vector<Step>{{3, SDLK_DOWN, 4}, {3, SDLK_UP, 2}, {4, SDLK_DOWN, 1}, {1, SDLK_UP, 4}, {2, SDLK_TAB, 3}}) {
        SCOPED_TRACE("pointer on slot " + std::to_string(s.pointed));
        new_game();
        ASSERT_NO_FATAL_FAILURE(to_stage_1_menu());
        on_slot(s.pointed)(*this);
        flush();
        press(s.sym);
        EXPECT_EQ(form->focus(), s.focus);
        expect_highlight(s.focus);
    }
    // The pointer gone from the slots, the step is from no slot again.
    new_game();
    ASSERT_NO_FATAL_FAILURE(to_stage_1_menu());
    on_slot(3)(*this);
    push_move(100, 100);
    flush();
    press(SDLK_DOWN);
    EXPECT_EQ(form->focus(), 1);
}

TEST_F(Keys, EscLeavesFullscreen) {
    press(SDLK_ESCAPE);
    EXPECT_FALSE(form->view.form.fullscreen());
    form->view.form.set_fullscreen(true);
    ASSERT_TRUE(form->view.form.fullscreen());
    press(SDLK_ESCAPE);
    EXPECT_FALSE(form->view.form.fullscreen());
    EXPECT_EQ(state().gamemode, Gamemode::title);
}

namespace {

// The pad's events reach the game through the door and the main loop, as a player's do.
class Pad : public Keys {
public:
    static void SetUpTestSuite() {
        Game::SetUpTestSuite();
        // SDL gives a pad's buttons only to a program with the keyboard focus, which the dummy
        // driver's windows never get.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    }
    void SetUp() override {
        Keys::SetUp();
        ASSERT_TRUE(gui::start_controllers());
        flush();
    }
    void TearDown() override {
        gui::stop_controllers();
        Keys::TearDown();
    }

    void tap(test_support::VirtualPad& pad, SDL_GameControllerButton button) {
        pad.hold(button, true);
        flush();
        pad.hold(button, false);
        flush();
    }
    void tilt(test_support::VirtualPad& pad, Sint16 value) {
        pad.tilt(SDL_CONTROLLER_AXIS_LEFTY, value);
        flush();
    }
};

}  // namespace

// A pad plugged in on the title plays through a choice: A starts and reads on, the d-pad and the
// stick (once per push) move the focus, A takes the focused slot, Start switches fullscreen.
TEST_F(Pad, PlaysThroughAChoiceAndOutOfFullscreen) {
    scripts("call", 3, {"「はじめまして」story=1.", "end"});
    scripts("talk", 10,
            {"「ねえ、どっちがすき？」", "slctいぬ/5.ねこ", "「いぬなんだ！」", "end", "「ねこなんだ！」", "end"});
    EXPECT_EQ(gui::controllers_open(), 0);
    test_support::VirtualPad pad;
    ASSERT_TRUE(pad.plugged()) << SDL_GetError();
    flush();
    EXPECT_EQ(gui::controllers_open(), 1) << "the pad plugged in was not opened";

    tap(pad, SDL_CONTROLLER_BUTTON_START);
    EXPECT_TRUE(form->view.form.fullscreen());
    tap(pad, SDL_CONTROLLER_BUTTON_A);  // the title: the game starts
    EXPECT_EQ(state().gamemode, Gamemode::main);
    tap(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    EXPECT_EQ(form->focus(), 1);
    tap(pad, SDL_CONTROLLER_BUTTON_A);  // the call
    EXPECT_EQ(rows()[0], S("「はじめまして」"));
    tap(pad, SDL_CONTROLLER_BUTTON_A);  // read on: the menu of stage 1, the focus back on its first slot
    ASSERT_EQ(visible_slots(), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(form->focus(), 1);

    // The stick: a push steps once however long it is held and however far it goes; it steps again
    // only after it has come back to the middle. A nudge inside the dead zone does nothing.
    tilt(pad, 6000);
    EXPECT_EQ(form->focus(), 1);
    tilt(pad, 20000);
    EXPECT_EQ(form->focus(), 2);
    tilt(pad, 32767);
    tilt(pad, 12000);  // let go half-way: still held
    tilt(pad, 30000);
    EXPECT_EQ(form->focus(), 2);
    tilt(pad, 0);
    tilt(pad, 30000);
    EXPECT_EQ(form->focus(), 3);
    tilt(pad, 0);
    tilt(pad, -30000);
    tilt(pad, 0);
    EXPECT_EQ(form->focus(), 2);
    tap(pad, SDL_CONTROLLER_BUTTON_DPAD_UP);
    EXPECT_EQ(form->focus(), 1);
    tap(pad, SDL_CONTROLLER_BUTTON_DPAD_UP);
    EXPECT_EQ(form->focus(), 4);
    tap(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    tap(pad, SDL_CONTROLLER_BUTTON_A);  // talk
    EXPECT_EQ(rows()[0], S("「ねえ、どっちがすき？」"));
    tap(pad, SDL_CONTROLLER_BUTTON_A);  // the choice
    ASSERT_EQ(visible_slots(), (std::vector<int>{1, 2}));
    tap(pad, SDL_CONTROLLER_BUTTON_DPAD_UP);
    EXPECT_EQ(form->focus(), 2);
    expect_highlight(2);
    tap(pad, SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(rows()[0], S("「ねこなんだ！」"));

    tap(pad, SDL_CONTROLLER_BUTTON_START);
    EXPECT_FALSE(form->view.form.fullscreen());
    // B and X do nothing; Y turns speech on and off, as V does.
    for (auto button : {SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_X}) tap(pad, button);
    EXPECT_EQ(rows()[0], S("「ねこなんだ！」"));
    EXPECT_FALSE(form->view.form.fullscreen());
    EXPECT_FALSE(form->narrator.speaking());
    tap(pad, SDL_CONTROLLER_BUTTON_Y);
    EXPECT_TRUE(form->narrator.speaking());
    tap(pad, SDL_CONTROLLER_BUTTON_Y);
    EXPECT_FALSE(form->narrator.speaking());
}

// Pads come and go during play: one unplugged is closed, and one plugged in again plays on.
TEST_F(Pad, PlugsInAndOutDuringPlay) {
    scripts("call", 3, {"「はじめまして」story=1.", "end"});
    start();
    {
        test_support::VirtualPad pad;
        ASSERT_TRUE(pad.plugged()) << SDL_GetError();
        flush();
        EXPECT_EQ(gui::controllers_open(), 1);
        tap(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
        EXPECT_EQ(form->focus(), 1);
    }
    flush();
    EXPECT_EQ(gui::controllers_open(), 0) << "the pad unplugged was not closed";
    EXPECT_EQ(form->focus(), 1);

    test_support::VirtualPad first, second;
    flush();
    EXPECT_EQ(gui::controllers_open(), 2);
    first.unplug();
    flush();
    EXPECT_EQ(gui::controllers_open(), 1) << "the pad still plugged in was closed";
    tap(second, SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(rows()[0], S("「はじめまして」"));
}

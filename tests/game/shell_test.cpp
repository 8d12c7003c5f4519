// The game shell: the mode machine, the routing of clicks and keys, the command menu and its draws.
#include <array>
#include <cstdint>
#include <functional>
#include <set>

#include "gui/bitmap.h"
#include "gui/resources.h"
#include "tests/game/harness.h"

using namespace game_test;

namespace {

// The type name both selects the resource and decides the decoder: "JPEG" data goes to from_jpeg,
// and a resource of another type is taken as a DIB. The comparison goes through std::string
// because comparing two const char* with == would compare addresses, not letters.
gui::Bitmap resource_picture(const char* type, const char* name) {
    const auto data = gui::find_resource(type, name);
    return std::string(type) == "JPEG" ? gui::Bitmap::from_jpeg(data) : gui::Bitmap::from_dib(data);
}

}  // namespace

TEST_F(Game, StartsOnTheTitleWithNoCommand) {
    EXPECT_EQ(state().gamemode, Gamemode::title);
    EXPECT_FALSE(state().mesbusy);
    EXPECT_TRUE(visible_slots().empty());
    // Clicklabel comes last in the control order, yet the pixels read below are still the title's,
    // so a label that painted anything at those points would fail here.
    EXPECT_EQ(form->view.form.controls().back(), &form->view.Clicklabel);
    form->view.form.repaint();
    const gui::Bitmap title = resource_picture("BITMAP", "title");
    // The points are two opposite corners of the 600 by 420 picture, its middle, and (500, 260),
    // which lies where the first command slot appears once the game has started.
    for (auto [x, y] : {std::pair{0, 0}, {599, 419}, {300, 210}, {500, 260}})
        EXPECT_EQ(form->view.form.pixel(x, y), title.pixel(x, y)) << x << "," << y;
}

TEST_F(Game, EnterOnTheTitleShowsTheBackgroundAndOnlyTheCall) {
    enter();
    EXPECT_EQ(state().gamemode, Gamemode::main);
    EXPECT_EQ(state().story, 0);
    EXPECT_EQ(visible_slots(), std::vector<int>{1});
    EXPECT_EQ(slot_caption(1), S("　1: よぶ"));
    // The caption is compared byte by byte too: the wide space is two bytes in Shift-JIS, and with
    // "1", ":" and " " that makes the five taken by substr. The literal is split because a hex
    // escape takes in every hex digit after it, so "\x401" would be read as one escape.
    EXPECT_EQ(slot_caption(1).substr(0, 5), "\x81\x40"
                                            "1: ");
    EXPECT_EQ(state().comid[1], 1);
    form->view.form.repaint();
    const gui::Bitmap back = resource_picture("JPEG", "back");
    EXPECT_EQ(form->view.form.pixel(5, 5), back.pixel(5, 5));
    EXPECT_EQ(form->view.form.pixel(300, 410), back.pixel(300, 410));

    // Only slot 1 is shown, so these digits have no command to take. An empty storyname shows that
    // no script was even chosen, which the mode alone would not tell.
    for (const char* digit : {"2", "3", "4"}) key(digit);
    EXPECT_EQ(state().gamemode, Gamemode::main);
    EXPECT_TRUE(state().storyname.empty());
}

// Each state is reached by real input; each input is then applied to a fresh game in that state.
TEST_F(Game, ModeMachine) {
    // What the game must look like once the input is handled. The rows outside a running script
    // expect mesline 0; inside one it is the script line reached, counted from 1.
    struct Expect {
        Gamemode gamemode;
        Selectmode selectmode;
        int mesline;
        bool ended_program;
    };
    enum State { title, main_screen, script_running, choice, ending };
    // Brings a fresh game to the wanted state by input alone. The scripts are written before
    // start(), and title returns early because start() would already leave it.
    auto reach = [this](State s) {
        scripts("call", 3,
                {"ch001「はじめまして」story=1.", "「つぎの行」", "slct「はい」/5.「いいえ」", "「はいの行」",
                 "「いいえの行」", "end"});
        if (s == ending) scripts("call", 3, {"「さようなら」story=99.", "end"});
        if (s == title) return;
        start();
        if (s == main_screen) return;
        key("1");
        if (s == ending) click();
        if (s == choice) {
            click();
            click();
        }
    };
    using Input = std::function<void(Game&)>;
    const Input window_click = [](Game& g) { g.click(100, 100); };
    const Input enter_key = [](Game& g) { g.enter(); };
    const Input space = [](Game& g) { g.key(" "); };
    // These two build an input for a given digit or slot. The argument is captured by value
    // because the returned function runs long after the builder has returned.
    auto digit = [](const char* d) { return Input([d](Game& g) { g.key(d); }); };
    auto slot_click = [](int k) { return Input([k](Game& g) { g.click_slot(k); }); };

    struct Case {
        const char* name;
        State state;
        Input input;
        Expect expect;
    };
    // The rows pin down which inputs count where. Click, Enter and Space leave the title, advance
    // a script and close the ending, but do nothing at a choice or beside the menu. Digits work
    // only for a slot that is shown, so they neither start the game nor close the ending.
    const std::vector<Case> cases = {
        {"title click", title, window_click, {Gamemode::main, Selectmode::none, 0, false}},
        {"title enter", title, enter_key, {Gamemode::main, Selectmode::none, 0, false}},
        {"title space", title, space, {Gamemode::main, Selectmode::none, 0, false}},
        {"title digit", title, digit("1"), {Gamemode::title, Selectmode::none, 0, false}},
        {"main click beside the slots", main_screen, window_click, {Gamemode::main, Selectmode::none, 0, false}},
        {"main enter", main_screen, enter_key, {Gamemode::main, Selectmode::none, 0, false}},
        {"main space", main_screen, space, {Gamemode::main, Selectmode::none, 0, false}},
        {"main digit 1", main_screen, digit("1"), {Gamemode::mes, Selectmode::none, 1, false}},
        {"main slot 1 clicked", main_screen, slot_click(1), {Gamemode::mes, Selectmode::none, 1, false}},
        {"main digit 2, slot not shown", main_screen, digit("2"), {Gamemode::main, Selectmode::none, 0, false}},
        {"main digit 5", main_screen, digit("5"), {Gamemode::main, Selectmode::none, 0, false}},
        {"script click", script_running, window_click, {Gamemode::mes, Selectmode::none, 2, false}},
        {"script click on the frame",
         script_running,
         [](Game& g) {
             const auto r = g.form->view.window.bounds();
             g.click(r.x + 5, r.y + 5);
         },
         {Gamemode::mes, Selectmode::none, 2, false}},
        {"script enter", script_running, enter_key, {Gamemode::mes, Selectmode::none, 2, false}},
        {"script space", script_running, space, {Gamemode::mes, Selectmode::none, 2, false}},
        {"script digit", script_running, digit("1"), {Gamemode::mes, Selectmode::none, 1, false}},
        {"choice click", choice, window_click, {Gamemode::mes, Selectmode::sentaku, 3, false}},
        {"choice enter", choice, enter_key, {Gamemode::mes, Selectmode::sentaku, 3, false}},
        {"choice space", choice, space, {Gamemode::mes, Selectmode::sentaku, 3, false}},
        {"choice digit 1", choice, digit("1"), {Gamemode::mes, Selectmode::none, 4, false}},
        {"choice digit 2", choice, digit("2"), {Gamemode::mes, Selectmode::none, 5, false}},
        {"choice slot 2 clicked", choice, slot_click(2), {Gamemode::mes, Selectmode::none, 5, false}},
        {"choice digit 3, slot not shown", choice, digit("3"), {Gamemode::mes, Selectmode::sentaku, 3, false}},
        {"end click", ending, window_click, {Gamemode::end, Selectmode::none, 0, true}},
        {"end enter", ending, enter_key, {Gamemode::end, Selectmode::none, 0, true}},
        {"end space", ending, space, {Gamemode::end, Selectmode::none, 0, true}},
        {"end digit", ending, digit("1"), {Gamemode::end, Selectmode::none, 0, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        new_game();
        reach(c.state);
        // Reaching the state is not what is being tested, so only boxes raised by the input itself
        // may count.
        boxes.clear();
        c.input(*this);
        EXPECT_EQ(state().gamemode, c.expect.gamemode);
        EXPECT_EQ(state().selectmode, c.expect.selectmode);
        EXPECT_EQ(state().mesline, c.expect.mesline);
        EXPECT_EQ(gui::Application::instance().terminated(), c.expect.ended_program);
        if (c.expect.ended_program) {
            // An ASSERT, since boxes[0] is read next and must exist. It leaves the whole test, so
            // the rows after a failing one are not run.
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].kind, gui::BoxKind::message);
            EXPECT_EQ(boxes[0].text, S("また遊びに来てくださいね"));
            EXPECT_EQ(boxes[0].caption, S("NUGAROLL GIRL"));
        } else {
            EXPECT_TRUE(boxes.empty());
        }
    }
}

TEST_F(Game, StageOneMenuMapsToItsActions) {
    scripts("call", 3, {"ch002「はじめまして」story=1.", "ch001end"});
    start();
    key("1");
    click();
    EXPECT_EQ(state().story, 1);
    EXPECT_EQ(state().gamemode, Gamemode::main);
    EXPECT_EQ(visible_slots(), (std::vector<int>{1, 2, 3, 4}));
    const char* words[] = {"はなす", "よぶ", "さわる", "さよなら"};
    // The action belongs to the stage and not to the word: よぶ was action 1 in the opening menu and
    // is action 3 here, in slot 2.
    const int actions[] = {2, 3, 4, 9};
    for (int k = 1; k <= 4; ++k) {
        EXPECT_EQ(slot_caption(k), S(std::string("　") + char('0' + k) + ": " + words[k - 1]));
        EXPECT_EQ(state().comid[k], actions[k - 1]);
    }
    // The greeting stays in the frame beside the menu, the cursor is hidden.
    EXPECT_TRUE(form->view.window.visible());
    EXPECT_EQ(rows()[0], S("「はじめまして」"));
    EXPECT_FALSE(form->view.Pagecursor.visible());
}

TEST_F(Game, GoodbyeAfterOnlyTheCallIsTheEarlyOne) {
    scripts("call", 3, {"「はじめまして」story=1.", "end"});
    script("sugusayonara",
           {"「もう帰るの？」", "slct「帰る」/5.「うそ」", "「またね」story=99.", "end", "「よかった」", "end"});
    scripts("sayonara", 3, {"「さよなら」story=99.", "end"});
    start();
    key("1");
    click();
    key("4");
    EXPECT_EQ(state().storyname, "sugusayonara");
    click();
    key("2");  // only joking: she stays
    click();
    EXPECT_EQ(state().gamemode, Gamemode::main);
    EXPECT_EQ(state().story, 1);
    EXPECT_EQ(state().flag[1], 0);
    EXPECT_EQ(visible_slots(), (std::vector<int>{1, 2, 3, 4}));

    scripts("touch", 5, {"「くすぐったい」", "end"});
    key("3");
    click();
    key("4");
    // Only the stem is compared, as the number after it depends on which script of the group was
    // drawn. Eight letters are enough to tell it from "sugusayonara", which begins "sugusayo".
    EXPECT_EQ(state().storyname.substr(0, 8), "sayonara");
}

// The game checks its state after every input the window hands to it, in every build: an input
// that leaves it where the game may not rest stops the program at once, naming the fault.
TEST_F(Game, TheStateIsCheckedAfterEveryInput) {
    // In this style the child process runs the test again from its beginning up to the death
    // statement, instead of going on from a fork of the parent.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    start();
    // The text is cleared inside the statement, so only the child's state is spoilt and the parent
    // goes on with a sound game.
    EXPECT_DEATH(
        {
            form->core.state_for_test().comtext[1].clear();
            key("2");
        },
        "slot 1 enabled with text ''");
    // This one is set in the parent as well, so nothing that sends input may follow the last
    // EXPECT_DEATH here.
    form->core.state_for_test().mesbusy = true;
    EXPECT_DEATH(key("3"), "busy mark left set");
}

TEST_F(Game, AStageWithoutAMenuLeavesNoCommand) {
    scripts("call", 3, {"「ふしぎ」story=2.", "end"});
    start();
    key("1");
    click();
    EXPECT_EQ(state().gamemode, Gamemode::main);
    EXPECT_TRUE(visible_slots().empty());
    // With no slot enabled, neither the digits, Space, Enter nor a click where slot 1 would be may
    // change the mode or the stage.
    for (const char* k : {"1", "2", "3", "4", " "}) key(k);
    click(500, 260);
    enter();
    EXPECT_EQ(state().gamemode, Gamemode::main);
    EXPECT_TRUE(visible_slots().empty());
    EXPECT_EQ(state().story, 2);
}

TEST_F(Game, TheEndingCoversEverythingAndTheNextClickSaysFarewell) {
    scripts("call", 3, {"ch001「さようなら」story=99.", "end"});
    start();
    key("1");
    click();
    EXPECT_EQ(state().gamemode, Gamemode::end);
    const auto& order = form->view.form.controls();
    // The ending picture must lie above the other controls to hide them, but below Clicklabel,
    // which stays last in the order.
    EXPECT_EQ(order[order.size() - 1], &form->view.Clicklabel);
    EXPECT_EQ(order[order.size() - 2], &form->view.Backimg);
    form->view.form.repaint();
    const gui::Bitmap nuga = resource_picture("BITMAP", "nuga");
    // Every seventh pixel both ways gives 60 rows of 86 points. ASSERT stops at the first
    // difference, where EXPECT could print thousands.
    for (int y = 0; y < 420; y += 7)
        for (int x = 0; x < 600; x += 7) ASSERT_EQ(form->view.form.pixel(x, y), nuga.pixel(x, y)) << x << "," << y;
    EXPECT_TRUE(boxes.empty());
    // The click falls where slot 1 was, and must count as a click on the ending and not as a
    // command.
    click(500, 260);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, S("また遊びに来てくださいね"));
    EXPECT_TRUE(gui::Application::instance().terminated());
}

TEST_F(Game, ClosingTheWindowEndsWithoutTheBox) {
    scripts("call", 3, {"「いっしょにあそぼう」", "end"});
    start();
    key("1");
    push_close();
    flush();
    EXPECT_TRUE(gui::Application::instance().terminated());
    EXPECT_TRUE(boxes.empty());
}

// A close that comes in while a line is revealed ends the reveal there: the program ends at once.
TEST_F(Game, CloseDuringARevealEndsIt) {
    scripts("call", 3, {"「はじめまして」", "「これはすこし長い行です」", "end"});
    start();
    key("1");
    push_click(300, 30);
    push_close();
    flush();
    EXPECT_TRUE(gui::Application::instance().terminated());
    EXPECT_EQ(rows()[0], S("「"));
    EXPECT_FALSE(state().mesbusy);
    EXPECT_TRUE(boxes.empty());
}

// A key held with Ctrl or Alt is a shortcut, not typing: it neither starts the game nor chooses.
TEST_F(Game, KeysWithCtrlOrAltTypeNothing) {
    // Sends what a keyboard would: key down, the typed text as an event of its own, key up. Enter
    // passes no text.
    auto push_key = [this](SDL_Keycode sym, Uint16 mod, const char* text) {
        test_support::push_key(window_id(), sym, mod);
        if (text) push_text(text);
        test_support::push_key(window_id(), sym, mod, SDL_KEYUP);
        flush();
    };
    struct Case {
        const char* name;
        SDL_Keycode sym;
        const char* text;
    };
    const Case keys[] = {{"Enter", SDLK_RETURN, nullptr}, {"Space", SDLK_SPACE, " "}, {"1", SDLK_1, "1"}};
    // The nine combinations share one game, so a single one that got through would also fail the
    // checks after it.
    for (const Uint16 mod : {KMOD_LCTRL, KMOD_RCTRL, KMOD_LALT}) {
        for (const Case& k : keys) {
            SCOPED_TRACE(std::string(k.name) + " with modifiers " + std::to_string(mod));
            push_key(k.sym, mod, k.text);
            EXPECT_EQ(state().gamemode, Gamemode::title);
        }
    }
    scripts("call", 3, {"「いち」", "end"});
    // The same helper without a modifier does start the game, which shows that the presses above
    // were ignored for their modifier and not for the way they were sent.
    push_key(SDLK_RETURN, KMOD_NONE, nullptr);
    ASSERT_EQ(state().gamemode, Gamemode::main);
    push_key(SDLK_1, KMOD_LALT, "1");
    EXPECT_EQ(state().gamemode, Gamemode::main);
    push_key(SDLK_1, KMOD_NUM, "1");  // Num Lock is no shortcut
    EXPECT_EQ(state().gamemode, Gamemode::mes);
}

// Input that comes in while a line is revealed is dropped, not kept for later.
TEST_F(Game, InputDuringARevealIsDropped) {
    scripts("call", 3, {"「いち」", "「にばんめの行です」", "「さん」", "end"});
    start();
    key("1");
    push_click(300, 30);  // starts line 2
    push_click(300, 30);
    push_enter();
    push_text(" ");
    flush();
    EXPECT_EQ(state().mesline, 2);
    EXPECT_EQ(rows()[0], S("「にばんめの行です」"));
    EXPECT_TRUE(form->view.Pagecursor.visible());
    click();
    EXPECT_EQ(state().mesline, 3);
}

// Text after an end marker is revealed with the menu already back; a command taken during that
// reveal is dropped so that two advances never overlap.
TEST_F(Game, CommandsDuringTheLastRevealAreDropped) {
    // Here "end" follows the text on the same line, unlike the scripts above that give it a line
    // of its own, so the game is back in main mode while the line is still being revealed.
    scripts("call", 3, {"「はじめまして」story=1.", "「おしまいの行ですよ」end"});
    scripts("talk", 10, {"「はなし」", "end"});
    start();
    key("1");
    push_click(300, 30);
    // The digit and the click at (500, 261) both mean slot 1, はなす, so either one getting through
    // would change storyname from call to talk.
    push_text("1");
    push_click(500, 261);
    flush();
    EXPECT_EQ(state().gamemode, Gamemode::main);
    EXPECT_EQ(state().storyname.substr(0, 4), "call");
    EXPECT_EQ(rows()[0], S("「おしまいの行ですよ」"));
    EXPECT_FALSE(state().mesbusy);
    // The same key works once the reveal is over, so the command was dropped and not disabled.
    key("1");
    EXPECT_EQ(state().storyname.substr(0, 4), "talk");
}

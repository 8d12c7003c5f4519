// F1 and a pad's Back: the keys and buttons of the screen the player is on, in the game's plain box
// and in the edition's language, the game left as it was.
#include <fstream>
#include <string>
#include <vector>

#include "app/edition.h"
#include "app/paths.h"
#include "tests/game/harness.h"
#include "tests/support/pad.h"

using namespace game_test;

namespace {

class Help : public Game {
public:
    void press_f1() {
        test_support::push_key(window_id(), SDLK_F1);
        test_support::push_key(window_id(), SDLK_F1, KMOD_NONE, SDL_KEYUP);
        flush();
    }

    // What the game stands at, as the help must leave it.
    static std::vector<std::int32_t> where(const game::State& s) {
        return {static_cast<std::int32_t>(s.gamemode), static_cast<std::int32_t>(s.selectmode), s.mesline, s.story,
                s.mesbusy ? 1 : 0};
    }
};

struct Screen {
    const char* name;
    std::vector<std::string> script;  // played as an author tries it; none: the title
    const char* first_line;           // of the help, in Japanese (UTF-8)
    Gamemode mode;
};

}  // namespace

// Each screen's help names that screen, in a message box of its own; the game stands where it stood.
TEST_F(Help, F1ShowsTheKeysOfTheScreenShownAndLeavesTheGameWhereItWas) {
    const std::vector<Screen> screens = {
        {"title", {}, "タイトルです。", Gamemode::title},
        {"menu", {"end"}, "メニューです。", Gamemode::main},
        {"line", {"「こんにちは」", "end"}, "ヌガロールが話しています。", Gamemode::mes},
        {"choices", {"「どっち？」", "slctいぬ/3.ねこ", "end"}, "答えを選んでください。", Gamemode::mes},
        {"ending", {"story=99.end"}, "おしまいです。", Gamemode::end},
    };
    for (const Screen& screen : screens) {
        SCOPED_TRACE(screen.name);
        new_game();
        if (!screen.script.empty()) {
            std::string text;
            for (const std::string& line : screen.script) text += S(line) + "\r\n";
            std::ofstream("text/talk1.txt", std::ios::binary) << text;
            begin("talk1");
            if (screen.mode == Gamemode::mes && screen.script.size() > 2) click();
        }
        ASSERT_EQ(state().gamemode, screen.mode);
        const auto before = where(state());
        boxes.clear();
        press_f1();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].kind, gui::BoxKind::message);
        EXPECT_TRUE(boxes[0].text.starts_with(S(screen.first_line) + "\n")) << gui::to_utf8(boxes[0].text);
        EXPECT_NE(boxes[0].text.find(S("F1 でこのヘルプです。")), std::string::npos);
        EXPECT_EQ(where(state()), before);
    }
}

// The English edition shows its own words.
TEST_F(Help, IsInTheEditionsLanguage) {
    app::Catalogue english;
    ASSERT_TRUE(english.load(app::catalogue_path(NUGAROLL_BUILD_DIR "/share/locale", app::Edition::english)));
    app::set_edition(app::Edition::english, std::move(english));
    start();
    press_f1();
    app::set_edition(app::Edition::japanese);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.starts_with("The menu.\n1 to 4, or a click, chooses a command.\n")) << boxes[0].text;
}

// A pad's Back is the help, as F1 is.
class HelpPad : public Help {
public:
    static void SetUpTestSuite() {
        Game::SetUpTestSuite();
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    }
    void SetUp() override {
        Help::SetUp();
        ASSERT_TRUE(gui::start_controllers());
        flush();
    }
    void TearDown() override {
        gui::stop_controllers();
        Help::TearDown();
    }
};

TEST_F(HelpPad, BackShowsTheHelp) {
    test_support::VirtualPad pad;
    ASSERT_TRUE(pad.plugged()) << SDL_GetError();
    flush();
    pad.hold(SDL_CONTROLLER_BUTTON_BACK, true);
    flush();
    pad.hold(SDL_CONTROLLER_BUTTON_BACK, false);
    flush();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.starts_with(S("タイトルです。\n"))) << gui::to_utf8(boxes[0].text);
    EXPECT_EQ(state().gamemode, Gamemode::title);
}

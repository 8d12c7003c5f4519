// The built-in scripts played as shipped: every script along every choice path, with the shipped
// character pictures, and the pages chosen by flag 2.
#include <filesystem>

#include "gui/bitmap.h"
#include "tests/game/harness.h"

using namespace game_test;

namespace {

// These are 27 names, and the path-count bound in the first test repeats that number, so a script
// added here needs that bound raised too.
const std::vector<std::string> all_scripts = {
    "call1",  "call2",  "call3",  "name1",  "name2",  "name3",     "name4",     "name5",     "talk1",
    "talk2",  "talk3",  "talk4",  "talk5",  "talk6",  "talk7",     "talk8",     "talk9",     "talk10",
    "touch1", "touch2", "touch3", "touch4", "touch5", "sayonara1", "sayonara2", "sayonara3", "sugusayonara"};

}  // namespace

// Walks scripts by replay: play() runs one list of answers from a new game, and explore()
// lengthens that list by one answer whenever play() stops at an open choice.
class BuiltIn : public Game {
public:
    void SetUp() override {
        Game::SetUp();
        // Runs after Game::SetUp() because copy_file creates no folders: the relative folder
        // "files" must already exist. A file of the same name there is replaced by the shipped
        // one.
        for (const auto& entry :
             std::filesystem::directory_iterator(std::filesystem::path(NUGAROLL_SOURCE_DIR) / "files"))
            std::filesystem::copy_file(entry.path(), std::filesystem::path("files") / entry.path().filename(),
                                       std::filesystem::copy_options::overwrite_existing);
    }

    // Starts a built-in script on the main screen at the stage it is played at.
    void begin(const std::string& name, int flag2) {
        start();
        // rfind(..., 0) == 0 is a prefix test, so call1 to call3 all get 0 as the last argument
        // and other scripts get 1. Only sugusayonara runs with flag 1 at 0.
        Game::begin(name, {{1, name == "sugusayonara" ? 0 : 1}, {2, flag2}}, name.rfind("call", 0) == 0 ? 0 : 1);
    }

    // choices has meaning only while ended is false; explore() reads it in that case alone.
    struct Outcome {
        bool ended = false;  // left the message mode
        int choices = 0;     // the choices on offer where the path ran out
    };

    // Plays a script taking the answers of `path` in order, until it ends or asks once more.
    Outcome play(const std::string& name, int flag2, const std::vector<int>& path) {
        new_game();
        begin(name, flag2);
        std::size_t taken = 0;
        // Each step is one click or one answer, so a script that loops fails after 40 steps
        // instead of hanging the test.
        for (int step = 0; step < 40; ++step) {
            if (!error_texts().empty()) {
                ADD_FAILURE() << name << ": " << gui::to_utf8(error_texts()[0]);
                // Reported as ended, so that explore() does not branch further from a script that
                // has failed.
                return {true, 0};
            }
            if (state().gamemode != Gamemode::mes) return {true, 0};
            if (state().selectmode == Selectmode::sentaku) {
                // The open choice is left unanswered; the caller learns how many slots it has and
                // replays with one more answer.
                if (taken == path.size()) return {false, static_cast<int>(visible_slots().size())};
                key(std::to_string(path[taken++]).c_str());
            } else {
                click();
            }
        }
        ADD_FAILURE() << name << " does not end";
        return {true, 0};
    }

    // Every path through a script, each checked at its end.
    void explore(const std::string& name, int flag2, std::vector<int> path, int& paths) {
        SCOPED_TRACE(testing::Message() << name << " flag2 " << flag2 << " path " << testing::PrintToString(path));
        const Outcome outcome = play(name, flag2, path);
        if (!outcome.ended) {
            // With no slots the loop below would do nothing and the path would vanish uncounted,
            // so this must fail.
            ASSERT_GE(outcome.choices, 1);
            for (int k = 1; k <= outcome.choices; ++k) {
                // Depth first: an empty path that meets three choices leads to {1}, {2} and {3},
                // each replayed from the start. The pop restores the path for the next sibling.
                path.push_back(k);
                explore(name, flag2, path, paths);
                path.pop_back();
            }
            return;
        }
        // Only finished paths are counted; the calls that merely found a choice returned above.
        ++paths;
        EXPECT_FALSE(state().mesbusy);
        EXPECT_EQ(state().mesline, 0);
        if (name.rfind("call", 0) == 0) {
            EXPECT_EQ(state().story, 1);
            EXPECT_EQ(state().gamemode, Gamemode::main);
            const gui::Bitmap ch001 = gui::Bitmap::load_file("files/ch001.bmp");
            ASSERT_TRUE(form->view.Chara.visible());
            ASSERT_EQ(form->view.Chara.picture().width(), ch001.width());
            // Compares a grid of sample pixels, and ASSERT stops at the first difference rather
            // than reporting each one.
            for (int y = 0; y < ch001.height(); y += 13)
                for (int x = 0; x < ch001.width(); x += 11)
                    ASSERT_EQ(form->view.Chara.picture().pixel(x, y), ch001.pixel(x, y));
        } else if (name.rfind("sayonara", 0) == 0) {
            EXPECT_EQ(state().gamemode, Gamemode::end);
            EXPECT_EQ(state().story, 99);
        } else if (name == "sugusayonara") {
            // Only the single answer 1 leads to the ending; any other path must return to the main
            // screen.
            EXPECT_EQ(state().gamemode, path == std::vector<int>{1} ? Gamemode::end : Gamemode::main);
        } else {
            EXPECT_EQ(state().gamemode, Gamemode::main);
            EXPECT_EQ(state().story, 1);
        }
    }
};

TEST_F(BuiltIn, EveryScriptPlaysAlongEveryPathWithoutAnError) {
    int paths = 0;
    for (const auto& name : all_scripts)
        for (int flag2 : {0, 1, 3, -1, -3}) explore(name, flag2, {}, paths);
    // Talk1 and talk2 have three answers on their first pages, two on the others; talk4 and
    // sugusayonara two.
    EXPECT_GT(paths, 27 * 5);
}

TEST_F(BuiltIn, TalkPagesFollowFlagTwo) {
    struct Case {
        int flag2, talk1, talk2;
    };
    for (const Case& c : {Case{0, 1, 1}, Case{1, 19, 19}, Case{3, 27, 19}, Case{-1, 11, 11}, Case{-3, 11, 27}}) {
        SCOPED_TRACE(c.flag2);
        begin("talk1", c.flag2);
        EXPECT_EQ(state().mesline, c.talk1);
        begin("talk2", c.flag2);
        EXPECT_EQ(state().mesline, c.talk2);
    }
}

TEST_F(BuiltIn, Talk7BranchesByFlagTwo) {
    struct Case {
        int flag2;
        int line;  // shown at the click after line 1; 0: the script ends there
    };
    for (const Case& c : {Case{-2, 0}, Case{0, 0}, Case{2, 0}, Case{3, 6}, Case{40, 6}, Case{-3, 9}}) {
        SCOPED_TRACE(c.flag2);
        new_game();
        begin("talk7", c.flag2);
        EXPECT_EQ(state().mesline, 1);
        click();
        EXPECT_EQ(state().mesline, c.line);
        EXPECT_EQ(state().gamemode, c.line == 0 ? Gamemode::main : Gamemode::mes);
    }
}

TEST_F(BuiltIn, WithoutTheTextFolderEveryActionPlaysTheBuiltInScripts) {
    std::filesystem::remove_all("text");
    start();
    // The first script must finish before the loop below, which needs the menu of story 1.
    key("1");
    while (state().gamemode == Gamemode::mes) click();
    EXPECT_EQ(state().story, 1);
    for (const char* action : {"1", "2", "3"}) {
        key(action);
        // The cap turns a script that never ends into a failure of the mode check below.
        for (int i = 0; i < 20 && state().gamemode == Gamemode::mes; ++i)
            state().selectmode == Selectmode::sentaku ? key("1") : click();
        EXPECT_EQ(state().gamemode, Gamemode::main);
    }
    // Comes last because it leaves the game in the end mode, not on the main screen where the
    // other actions start.
    key("4");
    for (int i = 0; i < 20 && state().gamemode == Gamemode::mes; ++i) click();
    EXPECT_EQ(state().gamemode, Gamemode::end);
    EXPECT_TRUE(error_texts().empty());
}

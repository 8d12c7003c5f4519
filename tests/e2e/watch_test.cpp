// --try with --watch in a real X server: the script saved in place and by rename, a picture it
// shows saved, a script that no longer checks and the save that mends it; each time the game
// starts the script again in the same window, with the same flags.
#include "tests/e2e/harness.h"

namespace {

using namespace e2e;

class Watching : public EndToEnd {
protected:
    // Flag 2 at 5 leads to line 3, which shows picture chNNN; any other value shows ch008.
    static std::vector<std::string> talk(int chara) {
        return {"if_flag2=5/3", "ch008「ちがうよ。」end", "ch00" + std::to_string(chara) + "「あいうえおかきくけこ」",
                "end"};
    }
    Point where() const {
        for (const auto& w : m_x->windows_of(m_game.pid()))
            if (w.id == m_window.id) return {w.x, w.y};
        return {-1, -1};
    }
};

TEST_F(Watching, EachSaveStartsTheScriptAgainInTheSameWindow) {
    script("talk1", talk(1));
    launch(NUGAROLL_BINARY, {}, {}, {"--try", "talk1", "--flag", "2=5", "--watch"});
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(expect_screen("01-first", line_shown(1)));
    const Point at = where();

    // Written over, as most editors save.
    script("talk1", talk(2));
    ASSERT_TRUE(expect_screen("02-saved-in-place", line_shown(2)));

    // Written into a new file and renamed over the old one, as others save.
    const auto saved = dir() / "text/talk1.txt";
    script("talk1.new", talk(3));
    fs::rename(dir() / "text/talk1.new.txt", saved);
    ASSERT_TRUE(expect_screen("03-saved-by-rename", line_shown(3)));

    // A picture it shows, saved.
    write_bmp(dir() / "files/ch003.bmp", 185, 306, chara_colour(5));
    ASSERT_TRUE(expect_screen("04-picture-saved", [](const Shot& s) {
        const auto frame = find_frame(s);
        return frame && message_text(s, *frame) > 40 && s.at(chara_probe.x, chara_probe.y) == chara_colour(5);
    }));
    EXPECT_EQ(where().x, at.x);
    EXPECT_EQ(where().y, at.y);

    // A script that no longer checks: its error, with its place, in the box; the next save that
    // checks closes it and plays.
    script("talk1", {"ch001「あ」story=x.", "end"});
    ASSERT_TRUE(wait_for_box()) << "no error box came";
    EXPECT_NE(game_output().find("text/talk1.txt:1: error: 'x' は整数ではありません"), std::string::npos)
        << game_output();
    script("talk1", talk(4));
    ASSERT_TRUE(expect_screen("05-mended", line_shown(4)));
    EXPECT_EQ(m_x->windows_of(m_game.pid()).size(), 1u) << "the error box stayed";
    EXPECT_TRUE(m_game.running());
}

// The files watched are those the game reads: a save of another file starts nothing over.
TEST_F(Watching, OtherFilesSavedChangeNothing) {
    script("talk1", talk(1));
    launch(NUGAROLL_BINARY, {}, {}, {"--try", "talk1", "--flag", "2=5", "--watch"});
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(expect_screen("01-first", line_shown(1)));
    key("Return");
    // The script ended: the menu of stage 1 is up.
    ASSERT_TRUE(expect_screen("02-ended", stage_1_menu));
    script("talk2", talk(2));
    write_bmp(dir() / "files/ch002.bmp", 185, 306, chara_colour(6));
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(stage_1_menu(screen()));
}

}  // namespace

// --try with --watch in a real X server: the script saved in place and by rename, a picture it
// shows saved, a script that no longer checks and the save that mends it; each time the game
// starts the script again in the same window, with the same flags. A pipe at the script's name,
// a script of 200,000 errors, the text folder as it comes and goes, and saves that cannot be
// watched at all.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    // The game trying talk1 with flag 2 at 5 and watching, started by `prefix` (a program that
    // starts the rest) when given.
    void launch_watching(const std::vector<std::string>& prefix = {}) {
        std::vector<std::string> args = prefix;
        for (const char* arg : {NUGAROLL_BINARY, "--try", "talk1", "--flag", "2=5", "--watch"}) args.push_back(arg);
        launch(args[0], {}, {}, {args.begin() + 1, args.end()});
    }
    // Saves text/talk1.txt as editors that write a new file and rename it do.
    void save_by_rename(const std::vector<std::string>& lines) {
        script("talk1.new", lines);
        fs::rename(dir() / "text/talk1.new.txt", dir() / "text/talk1.txt");
    }
    // Waits until the game's output holds `text`.
    bool output_holds(const std::string& text) {
        for (const auto end = Clock::now() + patience; Clock::now() < end; std::this_thread::sleep_for(15ms))
            if (game_output().find(text) != std::string::npos) return true;
        return false;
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

// A pipe at the script's name, held open by a writer that writes nothing, is read as the game reads
// it, for what it holds now: at the start, and renamed onto the script during play, it is an error
// in the box, and the next save plays.
TEST_F(Watching, APipeAtTheScriptsNameIsNeverWaitedFor) {
    const fs::path saved = dir() / "text/talk1.txt", pipe = dir() / "text/pipe.txt";
    std::vector<int> writers;
    auto make_pipe = [&](const fs::path& path) {
        if (::mkfifo(path.c_str(), 0600) != 0) return false;
        // Read and write, so that opening it waits for no reader, and a reader finds a writer.
        writers.push_back(::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
        return writers.back() >= 0;
    };
    ASSERT_TRUE(make_pipe(saved));
    launch_watching();
    ASSERT_FALSE(HasFailure());
    EXPECT_TRUE(wait_for_box()) << "no error box came";
    EXPECT_TRUE(output_holds("text/talk1.txt: error: ")) << game_output();
    save_by_rename(talk(2));
    ASSERT_TRUE(expect_screen("01-saved-over-the-pipe", line_shown(2)));

    ASSERT_TRUE(make_pipe(pipe));
    fs::rename(pipe, saved);
    EXPECT_TRUE(wait_for_box()) << "no error box came";
    save_by_rename(talk(3));
    ASSERT_TRUE(expect_screen("02-saved-over-the-pipe-renamed-in-play", line_shown(3)));
    for (const int fd : writers) ::close(fd);
}

// A script of 1 MiB whose every line names 40 pictures that are not there: the box comes, and the
// terminal is given the first findings and a line for the rest, on every save.
TEST_F(Watching, AScriptOfTwoHundredThousandErrorsTellsTheTerminalABoundedReport) {
    std::string line;
    for (int k = 0; k < 40; ++k) line += "ch" + std::to_string(900 + k);
    line += "\x81u\x82\xa0\x81v\r\n";  // 「あ」
    std::string text;
    for (int n = 0; n < 5041; ++n) text += line;  // 201,640 errors
    ASSERT_EQ(text.size(), 5041u * 208);
    auto save = [&] { std::ofstream(dir() / "text/talk1.txt", std::ios::binary) << text; };
    save();
    launch_watching();
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(wait_for_box()) << "no error box came";
    const std::string more = "... and 201540 more errors\n";
    ASSERT_TRUE(output_holds(more)) << game_output().substr(0, 4096);
    const std::string first = game_output();
    EXPECT_LT(first.size(), 64u * 1024);
    EXPECT_NE(first.find("text/talk1.txt:1: error: "), std::string::npos);

    save();
    for (const auto end = Clock::now() + patience; Clock::now() < end; std::this_thread::sleep_for(15ms))
        if (game_output().rfind(more) != first.find(more)) break;
    const std::string both = game_output();
    EXPECT_NE(both.rfind(more), both.find(more)) << "the save was not checked again";
    EXPECT_LT(both.size(), 2 * 64u * 1024);
    EXPECT_TRUE(m_game.running());
}

// The text folder missing at the start and made later, removed and made again, renamed and a new
// one made: each time the folder is followed, and a save in the new one starts the script again.
TEST_F(Watching, TheTextFolderIsFollowedAsItComesAndGoes) {
    const fs::path text = dir() / "text";
    struct Case {
        const char* name;
        bool there_at_start;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"missing at start, then made", false, [&] { fs::create_directory(text); }},
        {"removed and made again", true,
         [&] {
             fs::remove_all(text);
             fs::create_directory(text);
         }},
        {"renamed and a new one made", true,
         [&] {
             fs::rename(text, dir() / "text.old");
             fs::create_directory(text);
         }},
    };
    int chara = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_game.stop(SIGKILL);
        fs::remove_all(text);
        fs::remove_all(dir() / "text.old");
        if (c.there_at_start) {
            fs::create_directory(text);
            script("talk1", talk(chara));
        }
        launch_watching();
        ASSERT_FALSE(HasFailure());
        if (c.there_at_start) {
            ASSERT_TRUE(expect_screen("01-first", line_shown(chara)));
        }
        c.change();
        script("talk1", talk(++chara));
        ASSERT_TRUE(expect_screen("02-saved-in-the-new-folder", line_shown(chara)));
        // Watched from then on as ever.
        script("talk1", talk(++chara));
        ASSERT_TRUE(expect_screen("03-saved-again", line_shown(chara)));
        chara = 2;
    }
}

// With no inotify to be had, the game plays as without --watch and says in one line why it does not
// watch. The limits are those of a user namespace of the game's own, so that nothing else on the
// machine runs short.
TEST_F(Watching, WhenSavesCannotBeWatchedItSaysSoInOneLine) {
    if (std::system("unshare -U -r sh -c 'echo 0 > /proc/sys/user/max_inotify_watches' 2>/dev/null") != 0)
        GTEST_SKIP() << "no user namespace of our own with limits of its own here";
    struct Case {
        const char* limit;
        const char* says;
    };
    const Case cases[] = {
        {"max_inotify_instances", "the system's inotify instances have run out (fs.inotify.max_user_instances)"},
        {"max_inotify_watches", "the system's inotify watches have run out (fs.inotify.max_user_watches)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        m_game.stop(SIGKILL);
        fs::remove(dir() / "game.log");
        script("talk1", talk(2));
        launch_watching({"unshare", "-U", "-r", "sh", "-c",
                         std::string("echo 0 > /proc/sys/user/") + c.limit + " && exec \"$0\" \"$@\""});
        ASSERT_FALSE(HasFailure());
        ASSERT_TRUE(expect_screen("01-played", line_shown(2)));
        const std::string line = std::string("nugaroll: --watch: saves are not watched: ") + c.says + "\n";
        EXPECT_TRUE(output_holds(line)) << game_output();
        // A save meanwhile says nothing more.
        script("talk1", talk(3));
        std::this_thread::sleep_for(300ms);
        EXPECT_EQ(game_output(), line);
    }
}

}  // namespace

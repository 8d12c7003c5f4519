// Scripts: loading and entry, every line kind and command, the reveal, and the errors of each.
#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "gui/bitmap.h"
#include "gui/resources.h"
#include "tests/game/harness.h"

using namespace game_test;

namespace {

// A script of `count` numbered text lines "「行N」", with the given lines put in place.
std::vector<std::string> numbered_script(int count, std::vector<std::pair<int, std::string>> put) {
    // Line numbers in `put` count from 1, as the script's own do, hence `at - 1`. Each must lie
    // between 1 and `count`, since nothing checks it before the write into the vector. Two entries
    // for one line leave the later text.
    std::vector<std::string> lines;
    for (int n = 1; n <= count; ++n) lines.push_back("「行" + std::to_string(n) + "」");
    for (auto& [at, text] : put) lines[at - 1] = text;
    return lines;
}

}  // namespace

// The pattern of these tests: write() puts a script under text/, begin() loads it and already
// plays its first advance, and each click() plays one more. The checks then read the state, the
// rows and the error boxes. Lines that were not reached by an advance have had no effect yet, so
// the number of clicks is part of every expectation.
class Scripts : public Game {
protected:
    // Takes the lines in UTF-8 and stores them as Shift-JIS, replacing an earlier script of that
    // name. The path is relative, so the working folder must hold text/. The stream is a
    // temporary: it is flushed and closed at the end of the statement, before a following begin()
    // opens the file.
    void write(const std::string& name, const std::vector<std::string>& lines) {
        std::string text;
        // CR LF goes between lines only. With none after the last, the file holds exactly the
        // lines given and no empty one at its end.
        for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? "\r\n" : "") + gui::sjis(lines[i]);
        std::ofstream(std::filesystem::path("text") / (name + ".txt"), std::ios::binary) << text;
    }
    // The point sampled lies in the fixture picture and outside every place of the message frame.
    bool chara_shows(int n) {
        // The form is painted first, so that the pixel comes from the present state and not from
        // an earlier picture. A hidden character gives false whatever picture it holds.
        form->view.form.repaint();
        return form->view.Chara.visible() && form->view.form.pixel(300, 250) == fixture_colour(n);
    }
};

TEST_F(Scripts, EntryFollowsTheLastApplyingHeader) {
    struct Case {
        int third_header;  // 0: "page_flag2>2" on line 26, 1: "page_flag2<-2"
        int flag2;
        int entry;
    };
    const Case cases[] = {{0, 0, 1}, {0, -1, 11}, {0, 1, 19}, {0, 3, 27}, {1, -3, 27}, {1, -2, 11}, {1, 3, 19}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flag2 " << c.flag2 << " layout " << c.third_header);
        write("x", numbered_script(28, {{8, "end"},
                                        {9, ""},
                                        {10, "page_flag2<0"},
                                        {16, "end"},
                                        {17, ""},
                                        {18, "page_flag2>0"},
                                        {24, "end"},
                                        {25, ""},
                                        {26, c.third_header ? "page_flag2<-2" : "page_flag2>2"},
                                        {28, "end"}}));
        // The list gives flags as number and value, here flag 2, so each case sets its own value
        // before the headers are scanned.
        begin("x", {{2, c.flag2}});
        EXPECT_EQ(state().mesline, c.entry);
        EXPECT_EQ(rows()[0], S("「行" + std::to_string(c.entry) + "」"));
    }
}

TEST_F(Scripts, HeadersShareTheirSignAcrossOneScan) {
    // Line 6 has no sign byte of its own: it compares with the ">" of the flag header before it.
    write("x", numbered_script(8, {{2, "page_story=1"}, {4, "page_flag7>4"}, {6, "page_story?0"}}));
    start();
    begin("x", {}, 1);
    EXPECT_EQ(state().mesline, 7);
}

// Each case plays a script with a number of advances and checks what is on screen then.
TEST_F(Scripts, LineKindsAndCommands) {
    // `mesline` is the line last read, or 0 once the script has ended or demo has sent it back to
    // its top. `cursor` is expected while a text waits for the next click, and not when choices
    // are offered or the script is over.
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        int clicks;  // advances after the first
        std::string row1;
        int mesline;
        Gamemode gamemode;
        bool cursor;
    };
    const std::vector<Case> cases = {
        {"comments and tests cost no click",
         {"// note", "if_story=0/4", "「だめ」", "「ここ」", "end"},
         0,
         "「ここ」",
         4,
         Gamemode::mes,
         true},
        {"a flag test jumps within the advance",
         {"if_flag2=0/3", "「だめ」", "// x", "「ここ」", "end"},
         0,
         "「ここ」",
         4,
         Gamemode::mes,
         true},
        {"a failing test reads the next line",
         {"if_flag2>0/3", "「つぎ」", "「だめ」", "end"},
         0,
         "「つぎ」",
         2,
         Gamemode::mes,
         true},
        {"a negative number in a test",
         {"if_flag2<-2/3", "「つぎ」", "「だめ」", "end"},
         0,
         "「つぎ」",
         2,
         Gamemode::mes,
         true},
        {"a commands-only line shows nothing new",
         {"「いち」", "story=5.", "end"},
         1,
         "「いち」",
         2,
         Gamemode::mes,
         true},
        {"end after text shows it and ends", {"「さいご」end"}, 0, "「さいご」", 0, Gamemode::main, false},
        {"endcl clears and ends", {"「いち」", "endcl「むし」"}, 1, "", 0, Gamemode::main, false},
        {"goto leads the next advance",
         {"「いち」goto4.", "「に」", "end", "「よん」", "end"},
         1,
         "「よん」",
         4,
         Gamemode::mes,
         true},
        {"demo restarts at line 1", {"「いち」", "「に」demoabc.", "end"}, 1, "「に」", 0, Gamemode::mes, true},
        {"place words and place", {"showplace「い」place7.clearplace", "end"}, 0, "「い」", 1, Gamemode::mes, true},
        {"a value command before slct makes a choice",
         {"「とい」", "place1.slctA/4.B", "end", "end"},
         1,
         "「とい」",
         2,
         Gamemode::mes,
         false},
        {"a picture command before slct does not", {"ch001slctA", "end"}, 0, "slctA", 1, Gamemode::mes, true},
        {"past the last line the script ends", {"「いち」"}, 1, "「いち」", 0, Gamemode::main, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write("x", c.lines);
        begin("x");
        // begin() has played the first advance, so a case with 0 clicks checks the screen as the
        // start left it.
        for (int i = 0; i < c.clicks; ++i) click();
        EXPECT_EQ(rows()[0], S(c.row1));
        EXPECT_EQ(state().mesline, c.mesline);
        EXPECT_EQ(state().gamemode, c.gamemode);
        EXPECT_EQ(form->view.Pagecursor.visible(), c.cursor);
        EXPECT_FALSE(state().mesbusy);
        // front() is evaluated only when the check fails, which means the list has an entry; on an
        // empty list it would be undefined.
        EXPECT_TRUE(error_texts().empty()) << error_texts().front();
        new_game();
    }
}

// Commands on a line take effect from left to right in the advance that shows its text. Flag 2
// goes from 0 to 1 with "+1", to -2 with "-3", and back to 0 with "=0", which shows that a flag
// may go below zero.
TEST_F(Scripts, ValueCommands) {
    write("x", {"「い」story=1.flag2+1.", "「ろ」flag2-3.flag4=9.", "「は」story=99.flag2=0.", "end"});
    begin("x");
    EXPECT_EQ(state().story, 1);
    EXPECT_EQ(state().flag[2], 1);
    click();
    EXPECT_EQ(state().flag[2], -2);
    EXPECT_EQ(state().flag[4], 9);
    click();
    EXPECT_EQ(state().flag[2], 0);
    EXPECT_EQ(state().story, 99);
    EXPECT_TRUE(error_texts().empty());
}

TEST_F(Scripts, PicturesChangeAndHide) {
    write("x", {"ch002「い」", "「ろ」", "ch003bg001「は」", "「に」ch000", "ch001ch004「ほ」", "end"});
    begin("x");
    EXPECT_TRUE(chara_shows(2));
    click();
    EXPECT_TRUE(chara_shows(2));
    click();
    EXPECT_TRUE(chara_shows(3));
    EXPECT_EQ(rows()[0], S("「は」"));
    click();
    EXPECT_FALSE(form->view.Chara.visible());
    click();
    EXPECT_TRUE(chara_shows(4));
}

// A picture code may name a folder of files/, with a backslash read as a slash.
TEST_F(Scripts, PictureCodesWithAFolder) {
    // A picture code is five characters long, and "ch1/a" and "ch2\b" are as long as "ch001". That
    // is why the folder and file names are this short; a longer name would run into the text of
    // the line.
    std::filesystem::create_directories("files/ch1");
    std::filesystem::create_directories("files/ch2");
    write_bmp("files/ch1/a.bmp", 100, 200, fixture_colour(5), {255, 0, 255});
    write_bmp("files/ch2/b.bmp", 100, 200, fixture_colour(6), {255, 0, 255});
    write("x", {"ch1/a「い」", "ch2\\b「ろ」", "end"});
    begin("x");
    EXPECT_TRUE(error_texts().empty()) << error_texts().front();
    EXPECT_TRUE(chara_shows(5));
    click();
    EXPECT_TRUE(error_texts().empty()) << error_texts().front();
    EXPECT_TRUE(chara_shows(6));
}

// A line that names a picture many times reads its file once, and shows the last picture named;
// the next line that names it reads it again, so an edited file shows at once.
TEST_F(Scripts, ALineReadsEachPictureFileOnce) {
    // The 400 codes alternate and end on ch002, so the ch003 added below decides what is shown.
    // Alternating also matters to the count: inotify merges identical events that follow each
    // other unread, so a run of one name could hide repeated opens.
    std::string many;
    for (int i = 0; i < 400; ++i) many += i % 2 ? "ch002" : "ch003";
    write("x", {many + "ch003「い」", "ch003「ろ」", "end"});
    // Non-blocking, so that the reading loop in `opens` ends when the queue is empty instead of
    // waiting for another event.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // The watch covers entries directly inside files/ from this moment on. What the fixture opened
    // there earlier is not counted, and neither is the script, which lies in text/.
    ASSERT_GE(inotify_add_watch(watch, "files", IN_OPEN), 0);
    // Counts the opens by file name since the last call. Reading takes the events off the queue,
    // so each call starts a new count.
    auto opens = [&] {
        std::map<std::string, int> count;
        // The bytes are read as inotify_event records in place, so the buffer needs that type's
        // alignment.
        alignas(inotify_event) char buffer[64 * 1024];
        for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;)
            for (char* p = buffer; p < buffer + n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(p);
                // An event about the watched folder itself carries no name and has a `len` of 0;
                // it is passed over.
                if (e->len) ++count[e->name];
                // Records vary in size: `len` covers the name with its padding, so the next record
                // begins that far after the fixed part.
                p += sizeof(inotify_event) + e->len;
            }
        return count;
    };
    begin("x");
    EXPECT_TRUE(error_texts().empty()) << error_texts().front();
    EXPECT_TRUE(chara_shows(3));
    EXPECT_EQ(opens(), (std::map<std::string, int>{{"ch002.bmp", 1}, {"ch003.bmp", 1}}));
    write_bmp("files/ch003.bmp", 100, 200, fixture_colour(7), {255, 0, 255});
    // Writing the bitmap opened it too. This call throws that event away; left in the queue, it
    // could stand for a read that the game never made.
    opens();
    click();
    EXPECT_TRUE(chara_shows(7));
    EXPECT_EQ(opens(), (std::map<std::string, int>{{"ch003.bmp", 1}}));
    ::close(watch);
}

// Every picture a line names is read where it stands, though only the last one is kept: a missing
// or broken one stops the line with its own error and what was named before it shows, shown again
// if a "ch000" came between; a line without a bad one shows its last picture, whichever came before.
TEST_F(Scripts, PicturesOfALineShowTheLastOneOrStopAtTheFirstBadOne) {
    // The test's folder is known only at run time, so "{cwd}" marks its place and is filled in
    // before the comparison.
    const std::string missing = "ファイル \"{cwd}/files/ch010.bmp\" は開けません。No such file or directory.";
    const std::string broken = "ビットマップイメージが不正です.";
    struct Case {
        std::string pictures;
        int shown;  // the fixture picture the character holds after the line
        bool visible;
        std::string message;  // UTF-8; empty if the line has none
    };
    // In "ch001ch002ch001ch010ch002" the line stops at ch010, so picture 1 stays and the ch002
    // after it is never reached. In "ch001ch000ch002ch000" she ends hidden but still holds picture
    // 2, which is why `shown` and `visible` are separate.
    const std::vector<Case> cases = {
        {"ch001ch002ch003", 3, true, ""},
        {"ch001ch002ch001", 1, true, ""},
        {"ch003ch001ch002ch001ch004ch001ch002", 2, true, ""},
        {"ch001ch000ch002ch000", 2, false, ""},
        {"ch001ch010ch002", 1, true, missing},
        {"ch001ch002ch009ch003", 2, true, broken},
        {"ch001ch002ch001ch010ch002", 1, true, missing},
        {"ch001ch002ch003ch002ch009ch003", 2, true, broken},
        {"ch001ch000ch010", 1, true, missing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pictures);
        std::ofstream("files/ch009.bmp") << "hello";
        // The first line shows picture 5, which no case names. A line that failed to change the
        // picture would leave 5 and could not pass for any expected one.
        write("x", {"ch005「まえ」", c.pictures + "「い」", "「ろ」", "end"});
        begin("x");
        click();
        if (c.message.empty()) {
            EXPECT_TRUE(error_texts().empty()) << error_texts().front();
            EXPECT_EQ(rows()[0], S("「い」"));
        } else {
            ASSERT_EQ(error_texts().size(), 1u);
            std::string message = c.message;
            if (const auto at = message.find("{cwd}"); at != std::string::npos)
                message.replace(at, 5, std::filesystem::current_path().string());
            EXPECT_EQ(error_texts()[0], S(message));
        }
        EXPECT_EQ(form->view.Chara.visible(), c.visible);
        // chara_shows() needs her visible, so she is shown by hand to see which picture she holds,
        // even in the case that hides her. This has to follow the visibility check above.
        form->view.Chara.show();
        EXPECT_TRUE(chara_shows(c.shown));
        new_game();
    }
}

TEST_F(Scripts, CallScriptEndsOnItsPictureLine) {
    write("x", {"ch002「はじめまして」story=1.", "ch001end"});
    start();
    begin("x");
    click();
    EXPECT_TRUE(chara_shows(1));
    EXPECT_EQ(state().gamemode, Gamemode::main);
    EXPECT_EQ(state().story, 1);
    EXPECT_EQ(rows()[0], S("「はじめまして」"));
    EXPECT_FALSE(form->view.Pagecursor.visible());
    EXPECT_EQ(state().mesline, 0);
    EXPECT_EQ(visible_slots().size(), 4u);
}

// "kg0" moves on to the next row. Once a row has begun with 「, the rows after it start with two
// blanks, empty ones included, even past the closing 」. There are eight rows, so the ninth part of
// the last case is dropped.
TEST_F(Scripts, RowsIndentationAndRevealSteps) {
    struct Case {
        const char* line;
        std::vector<std::string> rows;  // all eight
        int steps;
    };
    // The reveal takes two bytes of Shift-JIS a step, with a step for an odd byte left over: "abc"
    // takes 2. In the first case "「いち" is 6 bytes and 3 steps, "  に" 2, "  さん」" 4, and the five
    // blank rows 1 each, 14 in all.
    const std::vector<Case> cases = {
        {"「いちkg0にkg0さん」", {"「いち", "  に", "  さん」", "  ", "  ", "  ", "  ", "  "}, 3 + 2 + 4 + 5},
        {"abc", {"abc", "", "", "", "", "", "", ""}, 2},
        {"あkg0「いkg0う", {"あ", "「い", "  う", "  ", "  ", "  ", "  ", "  "}, 1 + 2 + 2 + 5},
        {"1kg02kg03kg04kg05kg06kg07kg08kg09", {"1", "2", "3", "4", "5", "6", "7", "8"}, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        write("x", {c.line, "end"});
        // `slept` adds up over the whole test and begin() already plays the reveal, so it must be
        // cleared before begin(), not after.
        slept = 0;
        begin("x");
        std::vector<std::string> expected;
        for (const auto& r : c.rows) expected.push_back(S(r));
        EXPECT_EQ(rows(), expected);
        // Every step sleeps 6, so the first case comes to 6 * 14 = 84.
        EXPECT_EQ(slept, 6 * c.steps);
    }
}

TEST_F(Scripts, ChoiceLines) {
    struct Case {
        const char* line;
        std::vector<std::string> captions;  // slots 1 to 4, empty when not offered
        std::vector<int> targets;
    };
    // In "slctはい/5.いいえ/7.たぶん" the targets are 3, 5 and 7. A slash that stands first in a caption
    // separates nothing: from there the rest of the line is one caption, so "/x/7.C" stays whole
    // with target 5.
    const std::vector<Case> cases = {
        {"slctはい", {"はい", "", "", ""}, {3, 0, 0, 0}},
        {"slctはい/5.いいえ/7.たぶん", {"はい", "いいえ", "たぶん", ""}, {3, 5, 7, 0}},
        {"slct/5.いいえ", {"/5.いいえ", "", "", ""}, {3, 0, 0, 0}},
        {"slctA/5./x/7.C", {"A", "/x/7.C", "", ""}, {3, 5, 0, 0}},
        {"slctA/4.B/5.C/6.D/7.E", {"A", "B", "C", "D"}, {3, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        write("x", {"「とい」", c.line, "end"});
        begin("x");
        click();
        EXPECT_EQ(state().selectmode, Selectmode::sentaku);
        EXPECT_EQ(rows()[0], S("「とい」"));
        EXPECT_FALSE(form->view.Pagecursor.visible());
        for (int k = 1; k <= 4; ++k) {
            EXPECT_EQ(state().comtext[k], S(c.captions[k - 1])) << k;
            EXPECT_EQ(form->view.com(k).visible(), !c.captions[k - 1].empty()) << k;
            // Targets are compared for offered slots only; the zeros in the table merely fill the
            // places of the others.
            if (!c.captions[k - 1].empty()) {
                EXPECT_EQ(state().comid[k], c.targets[k - 1]);
                EXPECT_EQ(slot_caption(k), S(std::string("　") + char('0' + k) + ": " + c.captions[k - 1]));
            }
        }
        new_game();
    }
}

// The small example of the script format, played along both answers and entered again.
TEST_F(Scripts, ExampleScriptBothPathsAndReentry) {
    const std::vector<std::string> example = {"ch001「こんにちは」",
                                              "slctはい/5.いいえ",
                                              "ch002「よかった」flag2+1.",
                                              "end",
                                              "ch008「ざんねん」flag2-1.",
                                              "end",
                                              "",
                                              "page_flag2>0",
                                              "ch006「またですね」",
                                              "end"};
    write("x", example);
    begin("x");
    EXPECT_TRUE(chara_shows(1));
    click();
    EXPECT_EQ(visible_slots(), (std::vector<int>{1, 2}));
    // The second choice has target 5, so flag 2 goes from 0 to -1 on that line.
    key("2");
    EXPECT_EQ(rows()[0], S("「ざんねん」"));
    EXPECT_TRUE(chara_shows(8));
    EXPECT_EQ(state().flag[2], -1);
    click();
    EXPECT_EQ(state().gamemode, Gamemode::main);

    // Flag 2 is put back to 0, as the first run left it at -1. The other answer then brings it to
    // 1, which the third run depends on.
    begin("x", {{2, 0}});
    click();
    click_slot(1);
    EXPECT_EQ(rows()[0], S("「よかった」"));
    EXPECT_TRUE(chara_shows(2));
    EXPECT_EQ(state().flag[2], 1);
    EXPECT_EQ(state().mesline, 3);
    click();
    EXPECT_EQ(state().gamemode, Gamemode::main);

    begin("x");
    EXPECT_EQ(rows()[0], S("「またですね」"));
    EXPECT_TRUE(chara_shows(6));
}

TEST_F(Scripts, AnAdvanceBeforeAnyScriptEndsTheModeAtOnce) {
    begin("nosuch");  // no script of that name: the message mode with none loaded
    ASSERT_FALSE(state().storyloaded);
    EXPECT_EQ(state().gamemode, Gamemode::mes);
    // begin() has reported the script it could not find. Clearing that box makes the last check
    // speak of the click alone.
    boxes.clear();
    click();
    EXPECT_EQ(state().gamemode, Gamemode::main);
    EXPECT_EQ(state().mesline, 0);
    EXPECT_TRUE(error_texts().empty());
}

TEST_F(Scripts, AnOverrideFileReplacesTheBuiltInScriptUntilRemoved) {
    // The built-in text is loaded into a buffer of its own straight from the resource, so the
    // comparison below does not pass through the game's loading.
    LineBuffer builtin;
    const auto data = gui::find_resource("TEXT", "talk3");
    builtin.load(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));

    write("talk3", {"「さしかえ」", "end"});
    begin("talk3");
    EXPECT_EQ(rows()[0], S("「さしかえ」"));
    click();
    // The file is removed between two starts. The second begin() must look for it again, since a
    // script kept from the first would still show the replacement.
    std::filesystem::remove("text/talk3.txt");
    begin("talk3");
    EXPECT_EQ(state().Memo1.count(), builtin.count());
    EXPECT_EQ(state().Memo1.line(0), builtin.line(0));
    EXPECT_TRUE(error_texts().empty());
}

// Every error shows its message in the error box; the advance lets go, and the next click goes on.
TEST_F(Scripts, ErrorsAreShownAndTheGameGoesOn) {
    // `prepare` runs before the script is written and started; it is left null where a case needs
    // no file made.
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        std::string message;  // UTF-8
        std::function<void()> prepare = nullptr;
    };
    // A number runs up to its closing mark, and an empty one is reported as ''. The order of
    // commands counts: "story=1.flag2+1." works in ValueCommands, while the reverse is an error
    // here. A sign after "flag2=" is refused, though a test such as "if_flag2<-2/3" accepts one.
    // The code "ch/.." gets ".bmp" added, hence "ch/...bmp" in the message.
    const std::vector<Case> cases = {
        {"goto without its dot", {"「い」goto4", "「ろ」", "end"}, "'' は整数ではありません."},
        {"story= after the flag's dot", {"「い」flag2+1.story=1.", "「ろ」", "end"}, "'' は整数ではありません."},
        {"a signed flag value", {"「い」flag2=-1.", "「ろ」", "end"}, "'' は整数ではありません."},
        {"a test without its slash", {"if_story=0", "「ろ」", "end"}, "'' は整数ではありません."},
        {"a bad test target", {"if_story=0/x", "「ろ」", "end"}, "'x' は整数ではありません."},
        {"a bad choice target", {"slctA/x.B", "「ろ」", "end"}, "'x' は整数ではありません."},
        {"a dot inside a caption", {"slctA.a/3.B", "「ろ」", "end"}, "'' は整数ではありません."},
        {"flag 51", {"「い」flag51=1.", "「ろ」", "end"}, "フラグ番号 51 は 1 から 50 の範囲にありません."},
        {"flag 0 in a test", {"if_flag0=0/2", "「ろ」", "end"}, "フラグ番号 0 は 1 から 50 の範囲にありません."},
        {"nothing to choose", {"slct", "「ろ」", "end"}, "選択肢の行に選択肢がありません."},
        {"a missing picture",
         {"ch009「い」", "「ろ」", "end"},
         "ファイル \"{cwd}/files/ch009.bmp\" は開けません。No such file or directory."},
        {"a picture that is no bitmap",
         {"ch009「い」", "「ろ」", "end"},
         "ビットマップイメージが不正です.",
         [] { std::ofstream("files/ch009.bmp") << "hello"; }},
        {"a picture code with a folder that is not there",
         {"ch/..「い」", "「ろ」", "end"},
         "ファイル \"{cwd}/files/ch/...bmp\" は開けません。No such file or directory."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Nothing in this loop removes a prepared file, so the case that needs ch009 to be missing
        // has to stand before the one that writes it.
        if (c.prepare) c.prepare();
        write("x", c.lines);
        // Kept to show that a failing line leaves flag 2 alone: in "flag2+1.story=1." the addition
        // must not remain when the story's number is refused.
        const std::int32_t flag2 = state().flag[2];
        begin("x");
        ASSERT_EQ(error_texts().size(), 1u);
        std::string message = c.message;
        if (const auto at = message.find("{cwd}"); at != std::string::npos)
            message.replace(at, 5, std::filesystem::current_path().string());
        EXPECT_EQ(error_texts()[0], S(message));
        EXPECT_EQ(boxes[0].caption, S("NUGAROLL GIRL"));
        EXPECT_FALSE(state().mesbusy);
        EXPECT_EQ(state().gamemode, Gamemode::mes);
        EXPECT_EQ(state().flag[2], flag2);
        click();
        EXPECT_EQ(rows()[0], S("「ろ」"));
        EXPECT_EQ(state().mesline, 2);
        new_game();
    }
}

// There is no new_game() between these starts, so the error boxes add up and each step checks the
// newest one, at index 0, 1 and 2.
TEST_F(Scripts, LoadingErrors) {
    start();
    begin("nosuch");
    ASSERT_EQ(error_texts().size(), 1u);
    EXPECT_EQ(error_texts()[0], S("nosuch リソースが見つかりません."));
    EXPECT_EQ(state().gamemode, Gamemode::mes);
    EXPECT_FALSE(state().storyloaded);

    // One byte more than the limit, the smallest text that must be refused.
    std::ofstream("text/big.txt", std::ios::binary) << std::string(LineBuffer::max_text + 1, 'a');
    begin("big");
    ASSERT_EQ(error_texts().size(), 2u);
    EXPECT_EQ(error_texts()[1], S("文字列の大きさがメモの制限を越えました."));

    // A header whose number is bad stops the start before the first line.
    write("x", {"「いち」", "page_flag2>z"});
    begin("x");
    ASSERT_EQ(error_texts().size(), 3u);
    EXPECT_EQ(error_texts()[2], S("'z' は整数ではありません."));
    EXPECT_EQ(state().mesline, 0);
    click();
    EXPECT_EQ(rows()[0], S("「いち」"));
}

// She is made visible before her picture is read: when the file cannot be read she shows again
// with the picture she had, even one that ch000 had hidden.
TEST_F(Scripts, AMissingPictureShowsHerAgainWithTheOneSheHad) {
    write("x", {"ch002「見える」", "ch000「隠す」", "ch009「無い絵」", "「つぎ」", "end"});
    begin("x");
    EXPECT_TRUE(chara_shows(2));
    click();
    EXPECT_FALSE(form->view.Chara.visible());
    click();
    ASSERT_EQ(error_texts().size(), 1u);
    EXPECT_EQ(error_texts()[0], S("ファイル \"" + std::filesystem::current_path().string() +
                                  "/files/ch009.bmp\" は開けません。No such file or directory."));
    EXPECT_TRUE(chara_shows(2));
    EXPECT_EQ(rows()[0], S("「隠す」"));
    click();
    EXPECT_EQ(rows()[0], S("「つぎ」"));
    EXPECT_TRUE(chara_shows(2));
}

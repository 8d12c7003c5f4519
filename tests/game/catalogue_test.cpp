// A catalogue of bad input a player can drop into text/ and files/. Each case is played through
// real input (Enter on the title, then the call command, which plays the override script), and
// ends with the error box it shows (or none), the state it leaves, and what the next input does.
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/game/harness.h"

using namespace game_test;

namespace {

namespace fs = std::filesystem;

// Shift-JIS lines from UTF-8, joined by CR LF.
std::string lines(std::initializer_list<std::string> utf8) {
    std::string out;
    bool first = true;
    for (const auto& l : utf8) {
        out += (first ? "" : "\r\n") + S(l);
        first = false;
    }
    return out;
}

void write_bytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A bitmap file header and information header with the given fields, then `tail`.
std::string bitmap_header(std::int32_t width, std::int32_t height, int bits, int compression, int colours,
                          const std::string& tail) {
    std::string b = "BM";
    auto put = [&b](std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i) b += static_cast<char>(v >> (8 * i));
    };
    put(static_cast<std::uint32_t>(54 + 4 * colours + tail.size()), 4);
    put(0, 4);
    put(static_cast<std::uint32_t>(54 + 4 * colours), 4);
    put(40, 4);
    put(static_cast<std::uint32_t>(width), 4);
    put(static_cast<std::uint32_t>(height), 4);
    put(1, 2);
    put(static_cast<std::uint32_t>(bits), 2);
    put(static_cast<std::uint32_t>(compression), 4);
    put(static_cast<std::uint32_t>(tail.size()), 4);
    put(2835, 4);
    put(2835, 4);
    put(static_cast<std::uint32_t>(colours), 4);
    put(0, 4);
    for (int i = 0; i < colours; ++i) put(0x00FFFFFFu * static_cast<std::uint32_t>(i & 1), 4);
    return b + tail;
}

}  // namespace

class Catalogue : public Game {
protected:
    // Every call script is the case's script, so the command's draw does not matter.
    void write_calls(const std::string& bytes) {
        for (int n = 1; n <= 3; ++n) write_bytes(fs::path("text") / ("call" + std::to_string(n) + ".txt"), bytes);
    }
    // Enter on the title, then "1": the call command plays its script.
    void play() {
        start();
        key("1");
    }
    std::string with_cwd(std::string message) const {
        if (const auto at = message.find("{cwd}"); at != std::string::npos)
            message.replace(at, 5, fs::current_path().string());
        if (const auto at = message.find("{story}"); at != std::string::npos) message.replace(at, 7, state().storyname);
        return message;
    }
    // The game is idle: in a state it may rest in between inputs.
    void expect_idle() { EXPECT_EQ(game::idle_fault(state()), ""); }
};

// Scripts: malformed numbers in every command and line kind, flag numbers and targets out of
// range, choices, long lines, NUL bytes, sizes, line breaks and bytes that are no Shift-JIS.
TEST_F(Catalogue, BadScripts) {
    struct Case {
        const char* name;
        std::string script;   // Shift-JIS bytes
        std::string message;  // UTF-8; empty: no error box
        Gamemode gamemode;    // after the first advance
        int mesline;
        std::string row1;       // the message text's first row then, Shift-JIS
        const char* next;       // the next input: "click" or a digit
        std::string next_row1;  // after it, Shift-JIS
        Gamemode next_gamemode;
        int next_mesline;
    };
    const std::string not_int = "' は整数ではありません.";
    const std::string big(LineBuffer::max_text, 'x');
    const std::vector<Case> cases = {
        // Malformed numbers: the box, the advance stopped before the text, the next line next.
        {"goto with letters", lines({"「い」goto1a.", "「ろ」", "end"}), "'1a" + not_int, Gamemode::mes, 1, "", "click",
         S("「ろ」"), Gamemode::mes, 2},
        {"place with no number", lines({"「い」place.", "「ろ」", "end"}), "'" + not_int, Gamemode::mes, 1, "", "click",
         S("「ろ」"), Gamemode::mes, 2},
        {"place with a trailing space", lines({"「い」place 1 .", "「ろ」", "end"}), "' 1 " + not_int, Gamemode::mes, 1,
         "", "click", S("「ろ」"), Gamemode::mes, 2},
        {"story= past 32 bits", lines({"「い」story=2147483648.", "「ろ」", "end"}), "'2147483648" + not_int,
         Gamemode::mes, 1, "", "click", S("「ろ」"), Gamemode::mes, 2},
        {"story= hexadecimal with a bad digit", lines({"「い」story=$1G.", "「ろ」", "end"}), "'$1G" + not_int,
         Gamemode::mes, 1, "", "click", S("「ろ」"), Gamemode::mes, 2},
        {"flag value with letters", lines({"「い」flag2=1x.", "「ろ」", "end"}), "'1x" + not_int, Gamemode::mes, 1, "",
         "click", S("「ろ」"), Gamemode::mes, 2},
        {"flag number with letters", lines({"「い」flagA=1.", "「ろ」", "end"}), "'A" + not_int, Gamemode::mes, 1, "",
         "click", S("「ろ」"), Gamemode::mes, 2},
        {"flag without a sign", lines({"「い」flag21.", "「ろ」", "end"}), "'flag21" + not_int, Gamemode::mes, 1, "",
         "click", S("「ろ」"), Gamemode::mes, 2},
        {"if_story with letters", lines({"if_story=abc/3", "「ろ」", "「は」", "end"}), "'abc" + not_int, Gamemode::mes,
         1, "", "click", S("「ろ」"), Gamemode::mes, 2},
        {"if_story without a sign", lines({"if_story1/3", "「ろ」", "「は」", "end"}), "'" + not_int, Gamemode::mes, 1,
         "", "click", S("「ろ」"), Gamemode::mes, 2},
        {"if_story target with letters, taken", lines({"if_story=0/3x", "「ろ」", "end"}), "'3x" + not_int,
         Gamemode::mes, 1, "", "click", S("「ろ」"), Gamemode::mes, 2},
        {"if_story target with letters, not taken", lines({"if_story=1/3x", "「ろ」", "end"}), "", Gamemode::mes, 2,
         S("「ろ」"), "click", S("「ろ」"), Gamemode::main, 0},
        {"if_flag value with letters", lines({"if_flag2=x/3", "「ろ」", "end"}), "'x" + not_int, Gamemode::mes, 1, "",
         "click", S("「ろ」"), Gamemode::mes, 2},
        {"if_flag without a sign", lines({"if_flag2/3", "「ろ」", "end"}), "'if_flag2" + not_int, Gamemode::mes, 1, "",
         "click", S("「ろ」"), Gamemode::mes, 2},
        {"page_story with letters", lines({"「い」", "end", "page_story=abc", "「ろ」"}), "'abc" + not_int,
         Gamemode::mes, 0, "", "click", S("「い」"), Gamemode::mes, 1},
        {"page_flag number with letters", lines({"「い」", "end", "page_flagz>0", "「ろ」"}), "'z" + not_int,
         Gamemode::mes, 0, "", "click", S("「い」"), Gamemode::mes, 1},
        {"page_flag value cut short", lines({"「い」", "end", "page_flag2>0x", "「ろ」"}), "'0x" + not_int,
         Gamemode::mes, 0, "", "click", S("「い」"), Gamemode::mes, 1},
        {"slct target without its dot", lines({"slctA/5B", "「ろ」", "end"}), "'" + not_int, Gamemode::mes, 1, "",
         "click", S("「ろ」"), Gamemode::mes, 2},

        // Flag numbers 0, 51 and -1 in commands, tests and headers.
        {"flag command 0", lines({"「い」flag0=1.", "「ろ」", "end"}), "フラグ番号 0 は 1 から 50 の範囲にありません.",
         Gamemode::mes, 1, "", "click", S("「ろ」"), Gamemode::mes, 2},
        {"flag command -1", lines({"「い」flag-1=1.", "「ろ」", "end"}),
         "フラグ番号 -1 は 1 から 50 の範囲にありません.", Gamemode::mes, 1, "", "click", S("「ろ」"), Gamemode::mes,
         2},
        {"if_flag 51", lines({"if_flag51=0/3", "「ろ」", "end"}), "フラグ番号 51 は 1 から 50 の範囲にありません.",
         Gamemode::mes, 1, "", "click", S("「ろ」"), Gamemode::mes, 2},
        {"if_flag -1", lines({"if_flag-1=0/3", "「ろ」", "end"}), "フラグ番号 -1 は 1 から 50 の範囲にありません.",
         Gamemode::mes, 1, "", "click", S("「ろ」"), Gamemode::mes, 2},
        {"page_flag 0", lines({"「い」", "end", "page_flag0>0", "「ろ」"}),
         "フラグ番号 0 は 1 から 50 の範囲にありません.", Gamemode::mes, 0, "", "click", S("「い」"), Gamemode::mes, 1},
        {"page_flag 51", lines({"「い」", "end", "page_flag51=0", "「ろ」"}),
         "フラグ番号 51 は 1 から 50 の範囲にありません.", Gamemode::mes, 0, "", "click", S("「い」"), Gamemode::mes,
         1},
        {"page_flag -1", lines({"「い」", "end", "page_flag-1<0", "「ろ」"}),
         "フラグ番号 -1 は 1 から 50 の範囲にありません.", Gamemode::mes, 0, "", "click", S("「い」"), Gamemode::mes,
         1},

        // Targets 0 and negative read empty lines: nothing shown, no box. Past the last line the
        // script ends, as at an end marker.
        {"test target 0", lines({"if_story=0/0", "「ろ」", "end"}), "", Gamemode::mes, 0, "", "click", "",
         Gamemode::mes, 0},
        {"test target -3", lines({"if_story=0/-3", "「ろ」", "end"}), "", Gamemode::mes, -3, "", "click", "",
         Gamemode::mes, -2},
        {"test target past the end", lines({"if_story=0/99", "「ろ」", "end"}), "", Gamemode::main, 0, "", "click", "",
         Gamemode::main, 0},
        {"choice target 0", lines({"slctA/0.B", "「ろ」", "end"}), "", Gamemode::mes, 1, "", "2", "", Gamemode::mes, 0},
        {"choice target -3", lines({"slctA/-3.B", "「ろ」", "end"}), "", Gamemode::mes, 1, "", "2", "", Gamemode::mes,
         -3},
        {"choice target past the end", lines({"slctA/99.B", "「ろ」", "end"}), "", Gamemode::mes, 1, "", "2", "",
         Gamemode::main, 0},
        {"choice target at the bottom of 32 bits", lines({"slctA/-2147483648.B", "「ろ」", "end"}), "", Gamemode::mes,
         1, "", "2", "", Gamemode::mes, INT32_MIN},
        {"choice target at the top of 32 bits", lines({"slctA/$7FFFFFFF.B", "「ろ」", "end"}), "", Gamemode::mes, 1, "",
         "2", "", Gamemode::main, 0},

        // Choices: the first four of five; an empty caption ends the list.
        {"five choices", lines({"slctA/2.B/3.C/4.D/5.E", "「び」", "「し」", "「でぃ」", "end"}), "", Gamemode::mes, 1,
         "", "4", S("「でぃ」"), Gamemode::mes, 4},
        {"an empty last caption", lines({"slctA/3.", "「えい」", "end"}), "", Gamemode::mes, 1, "", "2", "",
         Gamemode::mes, 1},

        // Long lines are cut at 4096 bytes: an end marker past that is lost, and the script ends past
        // its last line instead.
        {"a line of 5000 bytes", std::string(4997, 'a') + "end", "", Gamemode::mes, 1, std::string(4096, 'a'), "click",
         std::string(4096, 'a'), Gamemode::main, 0},
        {"a line of 4096 bytes", std::string(4093, 'a') + "end", "", Gamemode::main, 0, std::string(4093, 'a'), "click",
         std::string(4093, 'a'), Gamemode::main, 0},

        // The text ends at a NUL byte; the size limit counts what stands before it.
        {"a NUL byte", S("「い」") + std::string("\0end\r\n", 6) + S("「ろ」"), "", Gamemode::mes, 1, S("「い」"),
         "click", S("「い」"), Gamemode::main, 0},
        {"a NUL byte before the limit", S("「い」end") + std::string(1, '\0') + big, "", Gamemode::main, 0, S("「い」"),
         "click", S("「い」"), Gamemode::main, 0},
        {"exactly the limit", (S("「い」end\r\n") + big).substr(0, LineBuffer::max_text), "", Gamemode::main, 0,
         S("「い」"), "click", S("「い」"), Gamemode::main, 0},

        // An empty script ends at once; empty lines show nothing, each click reading the next.
        {"an empty script", "", "", Gamemode::main, 0, "", "click", "", Gamemode::main, 0},
        {"only CR", "\r\r\r", "", Gamemode::mes, 1, "", "click", "", Gamemode::mes, 2},
        {"only LF", "\n\n", "", Gamemode::mes, 1, "", "click", "", Gamemode::mes, 2},

        // Bytes that are no Shift-JIS are shown as they are.
        {"bytes that are no Shift-JIS", std::string("\x81\x7f\xa0\xfd\xfe\xff\x82", 7) + "\r\nend", "", Gamemode::mes,
         1, std::string("\x81\x7f\xa0\xfd\xfe\xff\x82", 7), "click", std::string("\x81\x7f\xa0\xfd\xfe\xff\x82", 7),
         Gamemode::main, 0},

    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_calls(c.script);
        play();
        if (c.message.empty()) {
            EXPECT_TRUE(error_texts().empty()) << gui::to_utf8(error_texts().front());
        } else {
            ASSERT_EQ(error_texts().size(), 1u);
            EXPECT_EQ(error_texts()[0], S(c.message));
        }
        EXPECT_EQ(state().gamemode, c.gamemode);
        EXPECT_EQ(state().mesline, c.mesline);
        EXPECT_EQ(rows()[0], c.row1);
        expect_idle();

        boxes.clear();
        if (std::string(c.next) == "click")
            click();
        else
            key(c.next);
        EXPECT_EQ(rows()[0], c.next_row1);
        EXPECT_EQ(state().gamemode, c.next_gamemode);
        EXPECT_EQ(state().mesline, c.next_mesline);
        expect_idle();
        new_game();
    }
}

// Tests that jump in a circle: the advance gives up with an error naming where it stood, and the
// script ends there as at an end marker, so that no later click runs into the circle again: the
// menu comes back, or the ending at stage 99.
TEST_F(Catalogue, TestsJumpingInACircle) {
    struct Case {
        const char* name;
        std::string script;
        int clicks_before;  // clicks that show lines before the circle is entered
        std::string message;
    };
    const std::vector<Case> cases = {
        {"a test that jumps to itself", lines({"if_story=0/1", "「ろ」"}), 0,
         "1 行目から先の条件ジャンプが終わりません."},
        {"two tests that jump to each other", lines({"「い」", "if_story=0/3", "if_flag2=0/2"}), 1,
         "2 行目から先の条件ジャンプが終わりません."},
        {"a comment that a test leads back to", lines({"「い」", "// まわる", "if_flag2>-1/2"}), 1,
         "2 行目から先の条件ジャンプが終わりません."},
        {"flags that go round and come back", lines({"flag1+1.//", "flag1-1.//", "if_story=0/1", "「ろ」"}), 0,
         "1 行目から先の条件ジャンプが終わりません."},
        {"a circle entered after a long way",
         lines({"if_flag2<1/4", "「ろ」", "「は」", "// ここから", "if_flag2=0/4"}), 0,
         "4 行目から先の条件ジャンプが終わりません."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_calls(c.script);
        play();
        for (int i = 0; i < c.clicks_before; ++i) click();
        ASSERT_EQ(error_texts().size(), 1u);
        EXPECT_EQ(error_texts()[0], S(c.message));
        EXPECT_EQ(state().gamemode, Gamemode::main);
        EXPECT_EQ(state().mesline, 0);
        EXPECT_EQ(visible_slots(), std::vector<int>{1});
        expect_idle();
        boxes.clear();
        click();
        key("2");
        EXPECT_TRUE(boxes.empty());
        EXPECT_EQ(state().gamemode, Gamemode::main);
        new_game();
    }
}

// At stage 99 the circle's end is the ending.
TEST_F(Catalogue, ACircleAtTheGoodbyeEndsTheGame) {
    write_calls(lines({"「さよなら」story=99.", "if_story=99/2"}));
    play();
    click();
    ASSERT_EQ(error_texts().size(), 1u);
    EXPECT_EQ(error_texts()[0], S("2 行目から先の条件ジャンプが終わりません."));
    EXPECT_EQ(state().gamemode, Gamemode::end);
    expect_idle();
    boxes.clear();
    click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, S("また遊びに来てくださいね"));
    EXPECT_TRUE(gui::Application::instance().terminated());
}

// Long ways that end are no circle, however many lines they read: comments, and a test that
// counts a flag up, which never comes back to where it stood.
TEST_F(Catalogue, LongWaysThatEndAreNoCircle) {
    struct Case {
        const char* name;
        std::string script;
        std::int32_t mesline;  // of the line shown
        std::int32_t flag1;
    };
    std::string comments;
    for (int i = 0; i < 150000; ++i) comments += "//\r\n";
    const std::vector<Case> cases = {
        {"150,000 comment lines before the text", comments + S("「ろ」\r\nend"), 150001, 0},
        {"a test that counts a flag to 80,000", lines({"flag1+1.//", "if_flag1<80000/1", "「ろ」", "end"}), 3, 80000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_calls(c.script);
        play();
        EXPECT_TRUE(error_texts().empty()) << gui::to_utf8(error_texts().front());
        EXPECT_EQ(state().mesline, c.mesline);
        EXPECT_EQ(state().flag[1], c.flag1);
        EXPECT_EQ(rows()[0], S("「ろ」"));
        expect_idle();
        new_game();
    }
}

// Pictures and script files that cannot be used: the box names the fault, the character keeps
// its picture, and the next click goes on with the next line.
TEST_F(Catalogue, BadFiles) {
    const fs::path picture = fs::path("files") / "ch009.bmp";
    struct Case {
        const char* name;
        std::function<void()> prepare;
        std::string message;  // UTF-8
        std::string script = lines({"ch001「い」", "ch009「ろ」", "「は」", "end"});
    };
    const std::vector<Case> cases = {
        {"an empty picture", [&] { write_bytes(picture, ""); }, "ビットマップイメージが不正です."},
        {"a truncated picture", [&] { write_bytes(picture, read_bytes("files/ch001.bmp").substr(0, 1000)); },
         "ストリームからの読み込みエラー."},
        {"a picture that is no bitmap", [&] { write_bytes(picture, std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)); },
         "ビットマップイメージが不正です."},
        {"a picture that claims 32768 x 32768 pixels in 64 bytes",
         [&] { write_bytes(picture, bitmap_header(32768, 32768, 8, 1, 2, std::string("\0\1", 2))); },
         "ビットマップイメージが不正です."},
        {"a picture with a palette index past its palette",
         [&] { write_bytes(picture, bitmap_header(2, 1, 8, 0, 2, std::string("\7\1\0\0", 4))); },
         "ビットマップイメージが不正です."},
        {"a folder in place of a picture", [&] { fs::create_directory(picture); },
         "ファイル \"{cwd}/files/ch009.bmp\" は開けません。Is a directory."},
        {"a link to itself in place of a picture", [&] { fs::create_symlink("ch009.bmp", picture); },
         "ファイル \"{cwd}/files/ch009.bmp\" は開けません。Too many levels of symbolic links."},
        {"a pipe in place of a picture", [&] { ASSERT_EQ(::mkfifo(picture.c_str(), 0644), 0); },
         "ビットマップイメージが不正です."},
        {"a picture name with a backslash, read as a folder", nullptr,
         "ファイル \"{cwd}/files/ch/...bmp\" は開けません。No such file or directory.",
         lines({"ch001「い」", "ch\\..「ろ」", "「は」", "end"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.prepare) c.prepare();
        write_calls(c.script);
        play();
        click();
        ASSERT_EQ(error_texts().size(), 1u);
        EXPECT_EQ(error_texts()[0], S(with_cwd(c.message)));
        EXPECT_EQ(state().gamemode, Gamemode::mes);
        EXPECT_EQ(state().mesline, 2);
        EXPECT_EQ(rows()[0], S("「い」"));
        // The failed load leaves the first line's picture on screen.
        form->view.form.repaint();
        EXPECT_TRUE(form->view.Chara.visible());
        EXPECT_EQ(form->view.form.pixel(300, 250), fixture_colour(1));
        expect_idle();

        click();
        EXPECT_EQ(rows()[0], S("「は」"));
        EXPECT_EQ(state().mesline, 3);
        EXPECT_EQ(error_texts().size(), 1u);
        new_game();
    }
}

// An override that is not a file the game can read falls back on the built-in script (a folder
// or a broken link is no file), or plays as an empty script (a pipe with no writer).
TEST_F(Catalogue, OverridesThatAreNoFiles) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        bool builtin;  // else an empty script, which ends at once
    };
    const std::vector<Case> cases = {
        {"a folder", [](const fs::path& p) { fs::create_directory(p); }, true},
        {"a link to itself", [](const fs::path& p) { fs::create_symlink(p.filename(), p); }, true},
        {"a pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int n = 1; n <= 3; ++n) c.make(fs::path("text") / ("call" + std::to_string(n) + ".txt"));
        play();
        EXPECT_TRUE(error_texts().empty());
        EXPECT_EQ(state().gamemode, c.builtin ? Gamemode::mes : Gamemode::main);
        EXPECT_EQ(state().mesline, c.builtin ? 1 : 0);
        EXPECT_EQ(state().story, c.builtin ? 1 : 0);  // every built-in call script moves to stage 1
        expect_idle();
        click();
        EXPECT_EQ(state().gamemode, Gamemode::main);
        EXPECT_TRUE(error_texts().empty());
        new_game();
    }
}

// Files without read permission. The superuser reads files of mode 000 all the same, so under
// root the game reads as an ordinary user while it plays (file access only: setfsuid).
TEST_F(Catalogue, UnreadableFiles) {
    struct ReadAsNobody {
        unsigned old = static_cast<unsigned>(::setfsuid(::geteuid() == 0 ? 65534 : ::geteuid()));
        ~ReadAsNobody() { ::setfsuid(old); }
    };
    write_calls(lines({"ch001「い」", "ch009「ろ」", "「は」", "end"}));
    write_bytes("files/ch009.bmp", read_bytes("files/ch001.bmp"));
    fs::permissions("files/ch009.bmp", fs::perms::none);
    {
        ReadAsNobody as_nobody;
        if (std::ifstream("files/ch009.bmp").good()) GTEST_SKIP() << "mode 000 does not stop this user from reading";
        play();
        click();
    }
    ASSERT_EQ(error_texts().size(), 1u);
    EXPECT_EQ(error_texts()[0], S(with_cwd("ファイル \"{cwd}/files/ch009.bmp\" は開けません。Permission denied.")));
    expect_idle();
    click();
    EXPECT_EQ(rows()[0], S("「は」"));
    click();
    EXPECT_EQ(state().gamemode, Gamemode::main);

    // An override the game may not read stops the start with the same error.
    for (int n = 1; n <= 3; ++n) fs::permissions("text/call" + std::to_string(n) + ".txt", fs::perms::none);
    boxes.clear();
    {
        ReadAsNobody as_nobody;
        key("1");
    }
    ASSERT_EQ(error_texts().size(), 1u);
    EXPECT_EQ(error_texts()[0], S(with_cwd("ファイル \"{cwd}/text/{story}.txt\" は開けません。Permission denied.")));
    EXPECT_EQ(state().gamemode, Gamemode::mes);
    expect_idle();
}

// The authors' tools on the real game: the checker's report over script files, its agreement with
// the error boxes of play, the built-in scripts written out, and a script tried from the start.
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "app/authoring.h"
#include "app/check.h"
#include "app/edition.h"
#include "app/layout.h"
#include "game/scripts.h"
#include "gui/application.h"
#include "gui/files.h"
#include "gui/resources.h"
#include "tests/game/harness.h"

using namespace game_test;

namespace {

namespace fs = std::filesystem;

std::string read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Shift-JIS lines joined by CR LF, from UTF-8.
std::string sjis_lines(std::initializer_list<std::string> lines) {
    std::string text;
    for (const std::string& line : lines) text += (text.empty() ? "" : "\r\n") + gui::sjis(line);
    return text;
}

void write_bytes(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::string> report_lines(const std::string& report) {
    std::vector<std::string> lines;
    std::istringstream in(report);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

const std::string wide_row = "「あいうえおかきくけこさしすせそたちつてと。」";

}  // namespace

class Authoring : public Game {};

// One fixture per finding, each with the exact lines the checker prints.
TEST_F(Authoring, TheCheckerReportsEachProblemWithItsPlaceAndTheGamesText) {
    const int wide = text_font()->width(gui::sjis(wide_row));
    ASSERT_GT(wide, meswin_bounds.w);
    const std::string missing = fs::absolute("files/ch009.bmp").string();
    const std::string long_answer = "とてもとてもながいこたえです";
    const int wide_choice = text_font()->width(gui::sjis("　2: " + long_answer));
    ASSERT_GT(wide_choice, 114);
    struct Case {
        std::string file;
        std::string bytes;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"call1.txt", sjis_lines({"ch001「やあ」", "end"}), {}},
        {"talk1.txt",
         sjis_lines({"ch001「はい」", "if_flag2=0/2", "end"}),
         {"bad/talk1.txt:2: error: 2 行目から先の条件ジャンプが終わりません"}},
        {"talk2.txt",
         sjis_lines({"「はい」end", "「ここには来ない」", "end"}),
         {"bad/talk2.txt:2: warning: no path reaches lines 2 to 3"}},
        {"talk3.txt",
         sjis_lines({wide_row, "end"}),
         {"bad/talk3.txt:1: warning: row 1 is " + std::to_string(wide) + " px wide; the message area is 220 px"}},
        {"talk4.txt",
         sjis_lines({"「あkg0いkg0うkg0え」", "end"}),
         {"bad/talk4.txt:1: warning: the text has 4 rows; the message area shows 3"}},
        {"talk5.txt",
         sjis_lines({"ch009「だれ？」", "ch009「ねえ」", "end"}),
         {"bad/talk5.txt:1: error: ファイル \"" + missing + "\" は開けません。No such file or directory",
          "bad/talk5.txt:2: error: ファイル \"" + missing + "\" は開けません。No such file or directory"}},
        {"talk6.txt",
         "\xe3\x80\x8c\xe3\x81\xaf\xe3\x81\x84\xe3\x80\x8d\r\nend",
         {"bad/talk6.txt:1: error: the file is UTF-8, not Shift-JIS: convert it, e.g. iconv -f UTF-8 -t CP932 FILE > "
          "NEW"}},
        {"talk7.txt",
         sjis_lines({"「はい」", "end"}) + "\x82",
         {"bad/talk7.txt:2:4: error: byte 4 (0x82) begins a double-byte character that is not finished: the file is "
          "not Shift-JIS"}},
        {"talk8.txt",
         sjis_lines({"「はい」story=x.", "flag51=1.end"}),
         {"bad/talk8.txt:1: error: 'x' は整数ではありません",
          "bad/talk8.txt:2: error: フラグ番号 51 は 1 から 50 の範囲にありません"}},
        {"talk9.txt",
         sjis_lines({"slct", "slctA/9.B/2.C/2.D/2.E", "end"}),
         {"bad/talk9.txt:1: error: 選択肢の行に選択肢がありません",
          "bad/talk9.txt:2: warning: choice 2 leads to line 9, past the last line (3)",
          "bad/talk9.txt:2: warning: more than four choices: those after the fourth are not offered"}},
        // Where a finding has a column, it is given as compilers give it, in characters.
        {"talk1.txt",
         sjis_lines({"「どれ？」", "slctはい/3." + long_answer, "end"}),
         {"bad/talk1.txt:2:10: warning: choice 2 is " + std::to_string(wide_choice) +
          " px wide with its number; the slot is 114 px and cuts it off"}},
        {"talk2.txt",
         sjis_lines({"「あkg0いkg0うkg0えkg0おkg0かkg0きkg0くkg0けkg0こ」", "end"}),
         {"bad/talk2.txt:1: warning: the text has 10 rows: the game keeps the first 8, and the message area shows 3"}},
        {"talk3.txt",
         sjis_lines({"ch002「はい」", "ned"}),
         {"bad/talk3.txt:2:1: warning: \"ned\" is shown as text: is it the command \"end\" mistyped?"}},
        {"talk4.txt",
         sjis_lines({"ch001「はい", "end"}),
         {"bad/talk4.txt:1:6: warning: 「 is not closed by 」 on its line"}},
        {"talk5.txt",
         sjis_lines({"「はい」end", "", "page_flag2>>3", "「いいえ」end"}),
         {"bad/talk5.txt:3:1: error: \"page_flag2>>3\" is not a page header: write page_flag<flag><sign><number>, as "
          "page_flag2>0 (flag 1 to 50; sign =, < or >; the number an integer)",
          "bad/talk5.txt:4: warning: no path reaches this line"}},
        {"talk11.txt",
         sjis_lines({"「はい」end"}),
         {"bad/talk11.txt:1: warning: the game loads no script named \"talk11\": it reads text/<name>.txt for "
          "call1-3, name1-5, talk1-10, touch1-5, sayonara1-3 and sugusayonara"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        fs::remove_all("bad");
        write_bytes(fs::path("bad") / c.file, c.bytes);
        std::string report, note;
        const CheckTotals totals = check_scripts({"bad"}, report, note);
        EXPECT_EQ(note, "");
        EXPECT_EQ(report_lines(report), c.lines);
        EXPECT_EQ(totals.scripts, 1);
        EXPECT_EQ(totals.errors + totals.warnings, static_cast<int>(c.lines.size()));
    }
}

// Each error the checker finds is the error box that play meets at that line. Pictures are read
// as the game reads them, whatever stands in their place.
TEST_F(Authoring, EveryErrorTheCheckerFindsIsTheBoxPlayShowsThere) {
    const fs::path picture = "files/ch009.bmp";
    // A core (OS/2) header of 32767 × 65535 pixels, 24 bits, and a few bytes of rows.
    const std::string core_header("BM\x30\0\0\0\0\0\0\0\x1a\0\0\0"
                                  "\x0c\0\0\0\xff\x7f\xff\xff\x01\0\x18\0"
                                  "\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0",
                                  48);
    struct Case {
        std::initializer_list<std::string> lines;
        int clicks;                // after the start, to reach the line
        const char* picture = "";  // what stands in place of ch009, made by make_picture
        std::function<void()> make_picture{};
    };
    const Case cases[] = {
        {{"「はい」", "「いいえ」story=x.", "end"}, 1},
        {{"「はい」", "flag51+1.", "end"}, 1},
        {{"「はい」", "slct", "end"}, 1},
        {{"「はい」", "ch009「だれ？」", "end"}, 1},
        {{"「はい」", "ch009「だれ？」", "end"},
         1,
         "a bitmap the game refuses",
         [&] { write_bytes(picture, "BM not a bitmap"); }},
        {{"「はい」", "ch009「だれ？」", "end"},
         1,
         "an OS/2 bitmap of 32767 x 65535",
         [&] { write_bytes(picture, core_header); }},
        {{"「はい」", "ch009「だれ？」", "end"}, 1, "a pipe", [&] { ASSERT_EQ(::mkfifo(picture.c_str(), 0644), 0); }},
        {{"「はい」", "ch009「だれ？」", "end"}, 1, "a device", [&] { fs::create_symlink("/dev/zero", picture); }},
        {{"「はい」", "if_flag2=0/2", "end"}, 1},
        {{"if_flag2<1/3", "end", "「はい」goto5a.", "end"}, 0},
        // A test that counts round and round, until the game gives up on the advance.
        {{"「はい」", "flag1+1.if_flag1>0/2", "end"}, 1},
    };
    for (const Case& c : cases) {
        const std::string text = sjis_lines(c.lines);
        SCOPED_TRACE(gui::to_utf8(text));
        fs::remove(picture);
        if (c.make_picture) c.make_picture();
        SCOPED_TRACE(c.picture);
        write_bytes("text/talk1.txt", text);
        std::string report, note;
        const CheckTotals totals = check_scripts({"text/talk1.txt"}, report, note);
        ASSERT_EQ(totals.errors, 1) << report;
        const std::string found = report_lines(report).front();
        ASSERT_TRUE(found.starts_with("text/talk1.txt:")) << found;
        const int line = std::stoi(found.substr(15));
        const std::string message = found.substr(found.find(": error: ") + 9);

        boxes.clear();
        begin("talk1", {}, 0);
        for (int k = 0; k < c.clicks; ++k) click();
        ASSERT_EQ(error_texts().size(), 1u);
        EXPECT_EQ(error_texts().front(), gui::error_box_text(gui::sjis(message)));
        // The circle is found before its line is read again; the line is in its message.
        if (message.find("条件ジャンプ") == std::string::npos) {
            EXPECT_EQ(state().mesline, line);
        }
    }
}

// A folder the checker cannot list is an error, not a folder without scripts. The superuser lists
// folders of mode 000 all the same: under root the check reads as an ordinary user (setfsuid).
TEST_F(Authoring, TheCheckerReportsAFolderItCannotList) {
    write_bytes("locked/talk1.txt", sjis_lines({"「はい」end"}));
    fs::permissions("locked", fs::perms::none);
    std::string report, note;
    CheckTotals totals;
    {
        const auto old = static_cast<unsigned>(::setfsuid(::geteuid() == 0 ? 65534 : ::geteuid()));
        std::error_code error;
        const bool listed = fs::directory_iterator("locked", error) != fs::directory_iterator();
        if (!listed) totals = check_scripts({"locked"}, report, note);
        ::setfsuid(old);
        fs::permissions("locked", fs::perms::owner_all);
        if (listed) GTEST_SKIP() << "mode 000 does not stop this user from listing";
    }
    EXPECT_EQ(report, "locked: error: the folder cannot be listed: Permission denied\n");
    EXPECT_EQ(totals.errors, 1);
    EXPECT_EQ(totals.scripts, 0);
}

// The built-in scripts are written out byte for byte, and check clean where the game's pictures are.
TEST_F(Authoring, TheBuiltInScriptsAreWrittenOutAndCheckClean) {
    ASSERT_EQ(export_scripts("out/scripts"), 0);
    ASSERT_EQ(game::script_names().size(), 27u);
    for (const std::string& name : game::script_names()) {
        const auto builtin = gui::find_resource("TEXT", name);
        EXPECT_EQ(read_bytes(fs::path("out/scripts") / (name + ".txt")),
                  std::string(reinterpret_cast<const char*>(builtin.data()), builtin.size()))
            << name;
    }
    std::string report, note;
    const CheckTotals totals = check_scripts({"out/scripts"}, report, note);
    EXPECT_EQ(totals.scripts, 27);
    EXPECT_EQ(report, "");
    EXPECT_EQ(check_summary(totals), "27 scripts checked: 0 errors, 0 warnings");

    // Written again over the same files; a changed one is an author's work and stops the export.
    EXPECT_EQ(export_scripts("out/scripts"), 0);
    write_bytes("out/scripts/talk3.txt", "mine");
    EXPECT_EQ(export_scripts("out/scripts"), 1);
    EXPECT_EQ(read_bytes("out/scripts/talk3.txt"), "mine");
}

// Trying a script starts the game in it with the given values; play then goes on as usual.
TEST_F(Authoring, TryingAScriptStartsInItWithTheGivenValues) {
    try_script(*form, {"talk7", {{2, -3}}, std::nullopt});
    flush();
    EXPECT_EQ(state().gamemode, Gamemode::mes);
    EXPECT_EQ(state().story, 1);
    EXPECT_EQ(state().flag[2], -3);
    EXPECT_EQ(state().mesline, 1);
    EXPECT_TRUE(form->view.Chara.visible());
    click();
    // Flag 2 below -2 sends the second click to line 9.
    EXPECT_EQ(state().mesline, 9);
    click();
    EXPECT_EQ(state().gamemode, Gamemode::main);
    EXPECT_EQ(visible_slots(), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_TRUE(error_texts().empty());
}

// An override in text/ is what is tried, at the stage given; a call script is at stage 0 unless told.
TEST_F(Authoring, TryingPlaysTheAuthorsOverrideAtTheStageGiven) {
    script("talk4", {"if_story=99/3", "「いいえ」end", "「はい」end"});
    try_script(*form, {"talk4", {}, 99});
    flush();
    EXPECT_EQ(rows().front(), S("「はい」"));
    EXPECT_EQ(state().gamemode, Gamemode::end);

    script("call2", {"「やあ」end"});
    try_script(*form, {"call2", {}, std::nullopt});
    flush();
    EXPECT_EQ(state().story, 0);
    EXPECT_EQ(state().gamemode, Gamemode::main);
    EXPECT_EQ(visible_slots(), (std::vector<int>{1}));
}

// --watch of a script with an error on every picture of every line: the box holds the first errors
// and, last, how many more there were, in the edition's words.
TEST_F(Authoring, TheWatchsBoxHoldsTheFirstErrorsAndSaysHowManyMore) {
    // 5,041 lines of 208 bytes, each naming 40 pictures that are not there: 201,640 errors.
    std::string line;
    for (int k = 0; k < 40; ++k) line += "ch" + std::to_string(900 + k);
    line += gui::sjis("「あ」") + "\r\n";
    std::string text;
    for (int n = 0; n < 5041; ++n) text += line;
    struct Case {
        app::Edition edition;
        const char* catalogue;  // under the build's locale folder, or none
        std::string more;       // the box's last line
    };
    const Case cases[] = {
        {app::Edition::japanese, nullptr, "... and 201620 more errors."},
        {app::Edition::japanese, "ja", "…ほかにエラー 201620 件."},
        {app::Edition::english, "en", "... and 201620 more errors."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.more);
        new_game();
        write_bytes("text/talk1.txt", text);
        app::Catalogue catalogue;
        if (c.catalogue) {
            ASSERT_TRUE(catalogue.load(std::string(NUGAROLL_BUILD_DIR) + "/share/locale/" + c.catalogue +
                                       "/LC_MESSAGES/nugaroll.mo"));
        }
        app::set_edition(c.edition, std::move(catalogue));
        {
            const TryWatch watch(*form, {"talk1", {}, std::nullopt});
            flush();
        }
        app::set_edition(app::Edition::japanese);
        ASSERT_EQ(boxes.size(), 1u);
        const std::vector<std::string> lines = report_lines(boxes[0].text);
        ASSERT_EQ(lines.size(), 21u);
        EXPECT_EQ(lines[0].rfind("text/talk1.txt:1: error: ", 0), 0u) << lines[0];
        EXPECT_EQ(lines[19].rfind("text/talk1.txt:1: error: ", 0), 0u) << lines[19];
        EXPECT_EQ(lines[20], gui::sjis(c.more));
        EXPECT_EQ(state().gamemode, Gamemode::title) << "a script with errors was played";
    }
}

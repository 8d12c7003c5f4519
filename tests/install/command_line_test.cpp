// The command line of the real program: the answers, their streams and exit codes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <iconv.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tests/install/run.h"

namespace {

using install_test::run;

std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

TEST(CommandLine, AnswersAndRefusals) {
    // A refusal is one line saying what is wrong and one saying where the help is, on the error
    // stream, with exit status 2; an answer goes to the output with status 0.
    struct Case {
        std::vector<std::string> args;
        int exit_code;
        std::string first_line;  // of whatever it wrote
    };
    const std::string try_help = "Try 'nugaroll --help' for more information.\n";
    const Case cases[] = {
        {{"--help"}, 0, "Usage: nugaroll [--help | --version] [--scale N]"},
        {{"-h"}, 0, "Usage: nugaroll [--help | --version] [--scale N]"},
        {{"--version"}, 0, "nugaroll " NUGAROLL_VERSION},
        {{"-V"}, 0, "nugaroll " NUGAROLL_VERSION},
        // As GNU programs do: the first of them answers, and a long option may be shortened.
        {{"--help", "--version"}, 0, "Usage: nugaroll [--help | --version] [--scale N]"},
        {{"--vers"}, 0, "nugaroll " NUGAROLL_VERSION},
        {{"--fullscreen"}, 2, "nugaroll: unrecognized option '--fullscreen'"},
        {{"--s", "2"}, 2, "nugaroll: unrecognized option '--s'"},
        {{"-x"}, 2, "nugaroll: invalid option -- 'x'"},
        {{"--version=2"}, 2, "nugaroll: option '--version' takes no value"},
        {{"story.txt"}, 2, "nugaroll: extra operand 'story.txt'"},
        {{"--check", "-x"}, 2, "nugaroll: invalid option -- 'x'"},
        {{"--export-scripts"}, 2, "nugaroll: option '--export-scripts' requires an argument"},
        {{"--export-scripts", "a", "b"}, 2, "nugaroll: extra operand 'b'"},
        {{"--check", "--try", "talk1"}, 2, "nugaroll: only one of --check, --export-scripts and --try at a time"},
        {{"--try"}, 2, "nugaroll: option '--try' requires an argument"},
        {{"--try", "talk11"},
         2,
         "nugaroll: --try: the game loads no script named 'talk11' (it loads call1-3, name1-5, talk1-10, touch1-5, "
         "sayonara1-3 and sugusayonara)"},
        {{"--try", "talk7", "--flag", "51=1"},
         2,
         "nugaroll: --flag: '51=1' is not N=V with a flag number N from 1 to 50"},
        {{"--try", "talk7", "--flag", "2"}, 2, "nugaroll: --flag: '2' is not N=V with a flag number N from 1 to 50"},
        {{"--try", "talk7", "--flag", "2=x"}, 2, "nugaroll: --flag: 'x' is not an integer"},
        {{"--try", "talk7", "--stage"}, 2, "nugaroll: option '--stage' requires an argument"},
        {{"--try", "talk7", "--stage", "1.5"}, 2, "nugaroll: --stage: '1.5' is not an integer"},
        {{"--try", "talk7", "--fast"}, 2, "nugaroll: unrecognized option '--fast'"},
        // What goes with --try is refused without it, whatever else is wrong.
        {{"--flag", "2=1"}, 2, "nugaroll: --flag goes with --try SCRIPT"},
        {{"--stage=1", "--check"}, 2, "nugaroll: --stage goes with --try SCRIPT"},
        {{"--watch"}, 2, "nugaroll: --watch goes with --try SCRIPT"},
        // The scale goes with any of them, before or after; a missing or wrong factor is refused.
        {{"--scale", "2", "--version"}, 0, "nugaroll " NUGAROLL_VERSION},
        {{"--version", "--scale=4"}, 0, "nugaroll " NUGAROLL_VERSION},
        {{"--scale", "3", "story.txt"}, 2, "nugaroll: extra operand 'story.txt'"},
        {{"--scale", "5"}, 2, "nugaroll: --scale takes a whole number from 1 to 4, not '5'"},
        {{"--scale=0"}, 2, "nugaroll: --scale takes a whole number from 1 to 4, not '0'"},
        {{"--scale"}, 2, "nugaroll: option '--scale' requires an argument"},
        {{"--scale", "2x"}, 2, "nugaroll: --scale takes a whole number from 1 to 4, not '2x'"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv{NUGAROLL_BINARY};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const auto ran = run(argv, {}, {"XDG_DATA_HOME=/data/of/player", "DISPLAY=", "SDL_VIDEODRIVER=dummy"});
        SCOPED_TRACE(c.args[0]);
        EXPECT_EQ(ran.exit_code, c.exit_code);
        if (c.exit_code == 0) {
            EXPECT_EQ(ran.out.substr(0, ran.out.find('\n')), c.first_line);
            EXPECT_EQ(ran.err, "");
        } else {
            EXPECT_EQ(ran.err, c.first_line + "\n" + try_help);
            EXPECT_EQ(ran.out, "");
        }
    }
}

// What cannot be written is said, and the exit status tells it, as for any GNU program.
TEST(CommandLine, AnOutputThatCannotBeWrittenFails) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--version"}, {"--help"}, {"--check", NUGAROLL_SOURCE_DIR "/content/scripts"}}) {
        SCOPED_TRACE(args[0]);
        std::string command = "\"$0\"";
        for (const std::string& a : args) command += " '" + a + "'";
        const auto ran = run({"/bin/sh", "-c", command + " > /dev/full", NUGAROLL_BINARY}, NUGAROLL_SOURCE_DIR,
                             {"XDG_DATA_HOME=/data/of/player", "DISPLAY=", "SDL_VIDEODRIVER=dummy"});
        EXPECT_EQ(ran.exit_code, 1);
        EXPECT_EQ(ran.err, "nugaroll: cannot write the output: No space left on device\n");
    }
}

// The help fits a terminal of 80 columns.
TEST(CommandLine, HelpFitsEightyColumns) {
    const auto ran = run({NUGAROLL_BINARY, "--help"}, {}, {"XDG_DATA_HOME=/d", "DISPLAY="});
    ASSERT_EQ(ran.exit_code, 0);
    std::istringstream lines(ran.out);
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count) {
        // The folders it names are as long as they are.
        if (line.starts_with("  /")) continue;
        EXPECT_LE(line.size(), 80u) << line;
    }
    EXPECT_GT(count, 30);
}

// The help says how to play, how to quit, and where the files and override scripts are looked for.
TEST(CommandLine, HelpNamesTheKeysAndTheFolders) {
    const auto ran = run({NUGAROLL_BINARY, "--help"}, {}, {"XDG_DATA_HOME=/data/of/player"});
    ASSERT_EQ(ran.exit_code, 0);
    for (const char* part :
         {"Enter, Space", "1 to 4", "To quit", "files/ch001.bmp", "text/<script>.txt", "working folder first",
          "/data/of/player/nugaroll", "--check [PATH...]", "--export-scripts DIR",
          "--try SCRIPT [--flag N=V]... [--stage S]", "--scale N", "GDK_SCALE", "Xft.dpi", "F11, Alt+Enter", "--watch",
          "PATH:LINE:COLUMN: error|warning: MESSAGE",
          // The scripts --try takes and the stages it starts them at, as the core has them, the list
          // broken to fit under its option.
          "one of the scripts\n                        call1-3, name1-5, talk1-10, touch1-5, sayonara1-3 and\n"
          "                        sugusayonara\n",
          "(by default 0 for the call scripts,\n                        1 for the others)\n"})
        EXPECT_NE(ran.out.find(part), std::string::npos) << part;
    // The guide is named where it lies: in the build, as in an install, beside the program's data.
    EXPECT_NE(ran.out.find("\n  " NUGAROLL_BUILD_DIR "/share/doc/nugaroll/SCRIPTING.md\n"), std::string::npos)
        << ran.out;
    // --export-scripts writes files: only play writes none.
    EXPECT_NE(ran.out.find("Files the game reads (playing writes none):"), std::string::npos);
    EXPECT_EQ(ran.out.find("the game writes none"), std::string::npos);
}

// The checker runs without a display: it reports, sums up and sets the exit code by what it found.
// The built-in scripts, written out, check clean where the game's pictures are.
TEST(CommandLine, ChecksScriptsWithoutADisplay) {
    const auto dir = std::filesystem::temp_directory_path() / ("nugaroll-check-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    const std::vector<std::string> env{"XDG_DATA_HOME=" + (dir / "data").string(), "DISPLAY=", "SDL_VIDEODRIVER=x11"};

    auto ran = run({NUGAROLL_BINARY, "--export-scripts", (dir / "scripts").string()}, {}, env);
    ASSERT_EQ(ran.exit_code, 0) << ran.err;
    ran = run({NUGAROLL_BINARY, "--check", (dir / "scripts").string()}, NUGAROLL_SOURCE_DIR, env);
    EXPECT_EQ(ran.exit_code, 0) << ran.err;
    EXPECT_EQ(ran.out, "27 scripts checked: 0 errors, 0 warnings\n");
    EXPECT_EQ(ran.err, "");

    // A path that is not there is a mistake in the command: said once, nothing checked or counted.
    ran = run({NUGAROLL_BINARY, "--check", (dir / "scripts").string(), (dir / "no-such").string(), "text/talk1.txt"},
              dir, env);
    EXPECT_EQ(ran.exit_code, 2);
    EXPECT_EQ(ran.out, "");
    EXPECT_EQ(ran.err,
              "nugaroll: --check: " + (dir / "no-such").string() +
                  ": No such file or directory\nnugaroll: --check: text/talk1.txt: No such file or directory\n");

    // With no path, the text folders the game reads: here the player's.
    std::filesystem::create_directories(dir / "data/nugaroll/text");
    std::ofstream(dir / "data/nugaroll/text/talk1.txt", std::ios::binary) << "hi\r\nstory=x.\r\nend\r\nlost";
    ran = run({NUGAROLL_BINARY, "--check"}, dir, env);
    EXPECT_EQ(ran.exit_code, 1) << ran.err;
    const std::string path = (dir / "data/nugaroll/text/talk1.txt").string();
    EXPECT_EQ(ran.out, path + ":2: error: 'x' \u306f\u6574\u6570\u3067\u306f\u3042\u308a\u307e\u305b\u3093\n" + path +
                           ":4: warning: no path reaches this line\n1 script checked: 1 error, 1 warning\n");

    // Run in the player's folder, its text/ is the working folder's too: each script is checked once.
    ran = run({NUGAROLL_BINARY, "--check"}, dir / "data/nugaroll", env);
    EXPECT_EQ(ran.exit_code, 1) << ran.err;
    EXPECT_EQ(ran.out, "text/talk1.txt:2: error: 'x' \u306f\u6574\u6570\u3067\u306f\u3042\u308a\u307e\u305b\u3093\n"
                       "text/talk1.txt:4: warning: no path reaches this line\n1 script checked: 1 error, 1 warning\n");
    std::filesystem::remove_all(dir);
}

// Shift-JIS from UTF-8, as an author's editor saves it.
std::string sjis(const std::string& utf8) {
    iconv_t cd = ::iconv_open("CP932", "UTF-8");
    std::string in = utf8, out(utf8.size() * 2 + 4, '\0');
    char *from = in.data(), *to = out.data();
    std::size_t left = in.size(), room = out.size();
    const std::size_t done = ::iconv(cd, &from, &left, &to, &room);
    ::iconv_close(cd);
    EXPECT_NE(done, static_cast<std::size_t>(-1)) << utf8;
    out.resize(out.size() - room);
    return out;
}

// What authors get wrong, each in a script of its own, as the real program reports it: the file,
// the line, the column where there is one, as compilers give them. Widths measured in the face are
// shown here as #.
TEST(CommandLine, TheCheckerFindsWhatAuthorsGetWrong) {
    const auto dir = std::filesystem::temp_directory_path() / ("nugaroll-mistakes-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "text");
    struct Case {
        std::vector<std::string> lines;  // UTF-8, saved as Shift-JIS with CR LF
        std::vector<std::string> found;
    };
    const Case cases[] = {
        {{"「どれ？」", "slctはい/3.とてもとてもながいこたえです", "end"},
         {"2:10: warning: choice 2 is # px wide with its number; the slot is 114 px and cuts it off"}},
        {{"「はい」", "ned"}, {"2:1: warning: \"ned\" is shown as text: is it the command \"end\" mistyped?"}},
        {{"「はい」", "edn"}, {"2:1: warning: \"edn\" is shown as text: is it the command \"end\" mistyped?"}},
        {{"「はい」", "ebd"}, {"2:1: warning: \"ebd\" is shown as text: is it the command \"end\" mistyped?"}},
        {{"「はい」", "edncl"}, {"2:1: warning: \"edncl\" is shown as text: is it the command \"endcl\" mistyped?"}},
        {{"「はい」", "gotp4.", "end", "「ここ」end"},
         {"2:1: warning: \"gotp\" is shown as text: is it the command \"goto\" mistyped?",
          "4: warning: no path reaches this line"}},
        {{"ch001「はい", "end"}, {"1:6: warning: 「 is not closed by 」 on its line"}},
        {{"「はい」end", "", "page_flag2>>3", "「いいえ」end"},
         {"3:1: error: \"page_flag2>>3\" is not a page header: write page_flag<flag><sign><number>, as page_flag2>0 "
          "(flag 1 to 50; sign =, < or >; the number an integer)",
          "4: warning: no path reaches this line"}},
        {{"if_flag2>>3/3", "「はい」end", "「いいえ」end"},
         {"1:1: error: \"if_flag2>>3/3\" is not a flag test: write if_flag<flag><sign><number>/<line>, as "
          "if_flag2>2/6 (flag 1 to 50; sign =, < or >; the number and the line integers)",
          "3: warning: no path reaches this line"}},
        {{"「あkg0いkg0うkg0えkg0おkg0かkg0きkg0くkg0けkg0こ」", "end"},
         {"1: warning: the text has 10 rows: the game keeps the first 8, and the message area shows 3"}},
        {{"「あkg0いkg0うkg0え」", "end"}, {"1: warning: the text has 4 rows; the message area shows 3"}},
    };
    const std::vector<std::string> env{"XDG_DATA_HOME=" + (dir / "data").string(), "DISPLAY=", "SDL_VIDEODRIVER=dummy"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines[0] + " / " + c.lines[1]);
        std::string text;
        for (const std::string& line : c.lines) text += (text.empty() ? "" : "\r\n") + sjis(line);
        std::ofstream(dir / "text/talk1.txt", std::ios::binary) << text;
        const auto ran = run({NUGAROLL_BINARY, "--check", "text/talk1.txt"}, dir, env);
        std::vector<std::string> found;
        std::istringstream lines(ran.out);
        for (std::string line; std::getline(lines, line);) {
            if (line.find(" checked: ") != std::string::npos) continue;
            ASSERT_TRUE(line.starts_with("text/talk1.txt:")) << line;
            line.erase(0, std::string("text/talk1.txt:").size());
            if (const auto is = line.find(" is ");
                is != std::string::npos && line.find(" px wide", is) != std::string::npos)
                line.replace(is + 4, line.find(" px wide", is) - is - 4, "#");
            found.push_back(line);
        }
        EXPECT_EQ(found, c.found);
        EXPECT_EQ(ran.exit_code,
                  std::any_of(c.found.begin(), c.found.end(),
                              [](const std::string& f) { return f.find(": error: ") != std::string::npos; })
                      ? 1
                      : 0);
    }
    std::filesystem::remove_all(dir);
}

// The worked example of each guide, saved as its author would save it, checks clean; with "end"
// mistyped it says what the guide says it says, in the guide's language.
TEST(CommandLine, TheGuidesWorkedExampleChecksClean) {
    const auto dir = std::filesystem::temp_directory_path() / ("nugaroll-guide-" + std::to_string(::getpid()));
    struct Guide {
        const char* path;
        const char* lang;
        std::string clean, mistyped;
    };
    const Guide guides[] = {
        {"docs/SCRIPTING.md", "LANG=C", "1 script checked: 0 errors, 0 warnings\n",
         "text/talk1.txt:5:1: warning: \"edn\" is shown as text: is it the command \"end\" mistyped?\n"
         "1 script checked: 0 errors, 1 warning\n"},
        {"docs/SCRIPTING.ja.md", "LANG=ja_JP.UTF-8",
         "\u30b9\u30af\u30ea\u30d7\u30c8 1 \u672c\u3092\u30c1\u30a7\u30c3\u30af\u3057\u307e\u3057\u305f: "
         "\u30a8\u30e9\u30fc 0 \u4ef6\u3001\u8b66\u544a 0 \u4ef6\n",
         "text/talk1.txt:5:1: warning: \"edn\" \u304c\u305b\u308a\u3075\u3068\u3057\u3066\u8868\u793a\u3055"
         "\u308c\u307e\u3059\u3002\u30b3\u30de\u30f3\u30c9 \"end\" \u306e\u6253\u3061\u307e\u3061\u304c"
         "\u3044\u3067\u306f\u3042\u308a\u307e\u305b\u3093\u304b\uff1f\n"
         "\u30b9\u30af\u30ea\u30d7\u30c8 1 \u672c\u3092\u30c1\u30a7\u30c3\u30af\u3057\u307e\u3057\u305f: "
         "\u30a8\u30e9\u30fc 0 \u4ef6\u3001\u8b66\u544a 1 \u4ef6\n"},
    };
    for (const Guide& g : guides) {
        const char* guide = g.path;
        SCOPED_TRACE(guide);
        std::ifstream whole(std::filesystem::path(NUGAROLL_SOURCE_DIR) / guide);
        const std::string guide_text{std::istreambuf_iterator<char>(whole), {}};
        // What the guide shows the checker saying is what it says.
        EXPECT_NE(guide_text.find(g.clean), std::string::npos) << g.clean;
        EXPECT_NE(guide_text.find(g.mistyped.substr(0, g.mistyped.find('\n') + 1)), std::string::npos) << g.mistyped;
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "text");
        // The block of numbered lines, " 1  // ..." to "11  end", the number and two spaces before each.
        std::ifstream in(std::filesystem::path(NUGAROLL_SOURCE_DIR) / guide);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            if (lines.empty() && !line.starts_with(" 1  ")) continue;
            if (line.starts_with("```")) break;
            const std::size_t digits = line.find_first_not_of(' ');
            const std::size_t after = line.find_first_not_of("0123456789", digits);
            ASSERT_EQ(line.substr(digits, after - digits), std::to_string(lines.size() + 1)) << line;
            lines.push_back(after == std::string::npos ? "" : line.substr(after + 2));
        }
        ASSERT_EQ(lines.size(), 11u);
        EXPECT_EQ(lines[2], "slct\u305d\u3046\u3060\u306d/6.\u96e8\u304c\u3059\u304d");
        std::string text;
        for (const std::string& line : lines) text += sjis(line) + "\r\n";
        std::ofstream(dir / "text/talk1.txt", std::ios::binary) << text;
        const std::vector<std::string> env{
            g.lang, "LANGUAGE=", "LC_ALL=", "LC_MESSAGES=", "XDG_DATA_HOME=" + (dir / "data").string(), "DISPLAY="};
        auto ran = run({NUGAROLL_BINARY, "--check", "text/talk1.txt"}, dir, env);
        EXPECT_EQ(ran.out, g.clean);
        EXPECT_EQ(ran.exit_code, 0);
        lines[4] = "edn";
        text.clear();
        for (const std::string& line : lines) text += sjis(line) + "\r\n";
        std::ofstream(dir / "text/talk1.txt", std::ios::binary) << text;
        ran = run({NUGAROLL_BINARY, "--check", "text/talk1.txt"}, dir, env);
        EXPECT_EQ(ran.out, g.mistyped);
    }
    std::filesystem::remove_all(dir);
}

// The checker says what it finds in the words of the locale: Japanese to a Japanese locale or
// --lang ja, with the same lines, columns, numbers and quoted words; English, as it always has, to
// the C locale.
TEST(CommandLine, ChecksInTheLocalesWords) {
    const auto dir = std::filesystem::temp_directory_path() / ("nugaroll-checkja-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "text");
    // 「やあ without its 」; the other lines ASCII, as an author types commands.
    std::ofstream(dir / "text/talk1.txt", std::ios::binary)
        << "hi\r\nned\r\nif_flag2>5/x\r\n\x81u\x82\xe2\x82\xa0 goto9.\r\nend\r\nlost";
    std::ofstream(dir / "text/talk11.txt", std::ios::binary) << "hi end";
    struct Case {
        std::vector<std::string> env, args;
        std::string out;
    };
    const std::string english =
        "text/talk1.txt:2:1: warning: \"ned\" is shown as text: is it the command \"end\" mistyped?\n"
        "text/talk1.txt:3:1: error: \"if_flag2>5/x\" is not a flag test: write if_flag<flag><sign><number>/<line>, "
        "as if_flag2>2/6 (flag 1 to 50; sign =, < or >; the number and the line integers)\n"
        "text/talk1.txt:4: warning: jump to line 9, past the last line (6)\n"
        "text/talk1.txt:4:1: warning: \u300c is not closed by \u300d on its line\n"
        "text/talk1.txt:5: warning: no path reaches lines 5 to 6\n"
        "text/talk11.txt:1: warning: the game loads no script named \"talk11\": it reads text/<name>.txt for "
        "call1-3, name1-5, talk1-10, touch1-5, sayonara1-3 and sugusayonara\n"
        "2 scripts checked: 1 error, 5 warnings\n";
    const std::string japanese =
        "text/talk1.txt:2:1: warning: \"ned\" がせりふとして表示されます。コマンド \"end\" "
        "の打ちまちがいではありませんか？\n"
        "text/talk1.txt:3:1: error: \"if_flag2>5/x\" はフラグの条件ジャンプの形になっていません。"
        "if_flag<flag><sign><number>/<line> の形で、たとえば if_flag2>2/6 のように書いてください（flag は 1 から 50。"
        "sign は =、< か >。number と line は整数）\n"
        "text/talk1.txt:4: warning: ジャンプの行き先 9 行目が、最後の行（6 行目）より先です\n"
        "text/talk1.txt:4:1: warning: 「 が同じ行の 」 で閉じられていません\n"
        "text/talk1.txt:5: warning: どの道すじも 5 行目から 6 行目に来ません\n"
        "text/talk11.txt:1: warning: ゲームは \"talk11\" という名前のスクリプトを読みません。読むのは "
        "text/<name>.txt で、<name> は call1-3, name1-5, talk1-10, touch1-5, sayonara1-3 and sugusayonara です\n"
        "スクリプト 2 本をチェックしました: エラー 1 件、警告 5 件\n";
    const std::vector<Case> cases = {
        {{"LANG=C"}, {}, english},
        {{"LANG=ja_JP.UTF-8"}, {}, japanese},
        {{"LANG=C"}, {"--lang", "ja"}, japanese},
        {{"LANGUAGE=fr:ja", "LANG=fr_FR.UTF-8"}, {}, japanese},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.env.back() + (c.args.empty() ? "" : " --lang ja"));
        std::vector<std::string> argv{NUGAROLL_BINARY, "--check", "text"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        // The case's own settings first: of a name set twice, the first is the one read.
        std::vector<std::string> env = c.env;
        for (const char* unset : {"LANGUAGE=", "LC_ALL=", "LC_MESSAGES="}) env.emplace_back(unset);
        env.insert(env.end(), {"XDG_DATA_HOME=" + (dir / "data").string(), "DISPLAY=", "SDL_VIDEODRIVER=dummy"});
        const auto ran = run(argv, dir, env);
        EXPECT_EQ(ran.exit_code, 1) << ran.err;
        EXPECT_EQ(ran.out, c.out);
    }
    // What it says on the error stream too: without a Japanese face, the rows are not measured, and
    // why; with no text folder, where it looked.
    std::ofstream(dir / "fonts.conf") << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
    std::filesystem::create_directories(dir / "empty");
    struct Said {
        std::string lang, dir, err;
    };
    const Said saids[] = {
        {"LANG=C", "",
         "nugaroll: row widths not checked: No Japanese font was found: install the Debian package "
         "fonts-ipafont-gothic\n"},
        {"LANG=ja_JP.UTF-8", "",
         "nugaroll: 段の幅はチェックしていません: 日本語のフォントが見つかりません。Debian パッケージ "
         "fonts-ipafont-gothic を入れてください\n"},
        {"LANG=C", "empty",
         "nugaroll: no text folder to check, in the working folder or in " + (dir / "data/nugaroll").string() + "\n"},
        {"LANG=ja_JP.UTF-8", "empty",
         "nugaroll: チェックする text フォルダーが、作業フォルダーにも " + (dir / "data/nugaroll").string() +
             " にもありません\n"},
    };
    for (const Said& c : saids) {
        SCOPED_TRACE(c.lang + " " + c.dir);
        std::vector<std::string> env{c.lang,
                                     "LANGUAGE=",
                                     "LC_ALL=",
                                     "LC_MESSAGES=",
                                     "XDG_DATA_HOME=" + (dir / "data").string(),
                                     "DISPLAY=",
                                     "SDL_VIDEODRIVER=dummy"};
        // Faces are taken away only where the rows are to go unmeasured.
        if (c.dir.empty()) env.push_back("FONTCONFIG_FILE=" + (dir / "fonts.conf").string());
        const auto ran = run({NUGAROLL_BINARY, "--check"}, dir / c.dir, env);
        EXPECT_EQ(ran.err, c.err);
    }
    std::filesystem::remove_all(dir);
}

// A script piped to the checker is read whole, however slowly it comes.
TEST(CommandLine, ChecksAScriptFromASlowPipe) {
    const auto ran =
        run({"/bin/sh", "-c", "(sleep 0.5; printf 'hi\\r\\nstory=x.\\r\\nend') | \"$0\" --check /dev/stdin",
             NUGAROLL_BINARY},
            {}, {"XDG_DATA_HOME=/data/of/player", "DISPLAY=", "SDL_VIDEODRIVER=dummy"});
    EXPECT_EQ(ran.exit_code, 1) << ran.err;
    EXPECT_EQ(ran.out,
              "/dev/stdin:1: warning: the game loads no script named \"stdin\": it reads text/<name>.txt for call1-3, "
              "name1-5, talk1-10, touch1-5, sayonara1-3 and sugusayonara\n"
              "/dev/stdin:2: error: 'x' \u306f\u6574\u6570\u3067\u306f\u3042\u308a\u307e\u305b\u3093\n"
              "1 script checked: 1 error, 1 warning\n");
}

// One reading of the command line chooses the edition and answers it: --lang however shortened,
// before or after --help; the last one given counts, and a mistake after --help ends the reading.
// The usage line names --lang and --speak in both languages.
TEST(CommandLine, TheLanguageOfTheAnswerIsReadWithTheRest) {
    const std::string english = "Usage: nugaroll [--help | --version] [--scale N]\n"
                                "                [--lang ja|en] [--speak]\n";
    const std::string japanese = "使いかた: nugaroll [--help | --version] [--scale N]\n"
                                 "                   [--lang ja|en] [--speak]\n";
    struct Case {
        std::vector<std::string> args;
        std::string starts;
    };
    const Case cases[] = {
        {{"--help"}, japanese},
        {{"--lan", "en", "--help"}, english},
        {{"--la=en", "--help"}, english},
        {{"--lang=en", "--help"}, english},
        {{"--help", "--l", "en"}, english},
        {{"--lang", "en", "-h", "--lang=ja"}, japanese},
        {{"--lang", "en", "--help", "--lang", "fr", "--lang", "ja"}, english},
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv{NUGAROLL_BINARY};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const auto ran = run(argv, {}, {"LANG=ja_JP.UTF-8", "LANGUAGE=", "LC_ALL=", "LC_MESSAGES=", "DISPLAY="});
        std::string said;
        for (const std::string& a : c.args) said += a + " ";
        SCOPED_TRACE(said);
        EXPECT_EQ(ran.exit_code, 0);
        EXPECT_EQ(ran.out.substr(0, c.starts.size()), c.starts);
        EXPECT_EQ(ran.err, "");
    }
    const auto wrong = run({NUGAROLL_BINARY, "--lan", "fr", "--help"}, {}, {"LANG=ja_JP.UTF-8", "DISPLAY="});
    EXPECT_EQ(wrong.exit_code, 2);
    EXPECT_EQ(first_line(wrong.err), "nugaroll: --lang takes ja or en, not 'fr'");
}

// The English rows of the built-in scripts are checked with the text folders, not with the files
// an author names.
TEST(CommandLine, ChecksTheBuiltInEnglishOnlyWithTheTextFolders) {
    const auto dir = std::filesystem::temp_directory_path() / ("nugaroll-checken-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "text");
    std::filesystem::copy_file(NUGAROLL_SOURCE_DIR "/content/scripts/talk1.txt", dir / "text/talk1.txt");
    const std::vector<std::string> env{"LANG=C", "XDG_DATA_HOME=" + (dir / "data").string(), "DISPLAY="};
    auto ran = run({NUGAROLL_BINARY, "--check", "text/talk1.txt", "--lang", "en"}, dir, env);
    EXPECT_EQ(ran.out, "1 script checked: 0 errors, 0 warnings\n");
    EXPECT_EQ(ran.exit_code, 0) << ran.err;
    ran = run({NUGAROLL_BINARY, "--lang", "en", "--check"}, dir, env);
    EXPECT_EQ(ran.out, "1 script checked: 0 errors, 0 warnings\n27 built-in scripts checked in English: 0 errors, 0 "
                       "warnings\n");
    EXPECT_EQ(ran.exit_code, 0) << ran.err;
    std::filesystem::remove_all(dir);
}

// A copy of the program with catalogues of its own beside it, as an install lays them out.
class CopiedProgram : public ::testing::Test {
protected:
    void SetUp() override {
        m_root = std::filesystem::temp_directory_path() / ("nugaroll-copied-" + std::to_string(::getpid()));
        std::filesystem::remove_all(m_root);
        std::filesystem::create_directories(m_root / "games");
        std::filesystem::create_directories(m_root / "share");
        std::filesystem::create_directories(m_root / "work/text");
        std::filesystem::copy_file(NUGAROLL_BINARY, program());
        std::filesystem::copy(NUGAROLL_BUILD_DIR "/share/locale", m_root / "share/locale",
                              std::filesystem::copy_options::recursive);
    }
    void TearDown() override { std::filesystem::remove_all(m_root); }

    std::string program() const { return (m_root / "games/nugaroll").string(); }
    std::filesystem::path catalogue(const std::string& lang) const {
        return m_root / "share/locale" / lang / "LC_MESSAGES/nugaroll.mo";
    }
    install_test::Ran run_in(const std::vector<std::string>& args, const std::string& lang) {
        std::vector<std::string> argv{program()};
        argv.insert(argv.end(), args.begin(), args.end());
        return run(argv, m_root / "work",
                   {lang, "LANGUAGE=", "LC_ALL=", "LC_MESSAGES=", "XDG_DATA_HOME=" + (m_root / "data").string(),
                    "DISPLAY=", "SDL_VIDEODRIVER=dummy"});
    }

    std::filesystem::path m_root;
};

// A catalogue that cannot be read is said in one line, which names it and why; the English
// edition's check counts it as an error. The Japanese edition plays its own texts without one.
TEST_F(CopiedProgram, ACatalogueThatCannotBeReadIsSaid) {
    namespace fs = std::filesystem;
    const std::string en = catalogue("en").string(), ja = catalogue("ja").string();
    struct Case {
        std::string what, lang;
        std::function<void()> damage;
        std::string err;  // after "nugaroll: "
        int check_exit;
    };
    const std::string bytes = [&] {
        std::ifstream in(en, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    const std::vector<Case> cases = {
        {"missing", "LANG=en_US.UTF-8", [&] { fs::remove(en); },
         "cannot read the English catalogue " + en + ": No such file or directory", 1},
        {"cut short", "LANG=en_US.UTF-8", [&] { std::ofstream(en, std::ios::binary) << bytes.substr(0, 60); },
         "cannot read the English catalogue " + en + ": not a catalogue of the GNU .mo format", 1},
        {"not a catalogue", "LANG=en_US.UTF-8", [&] { std::ofstream(en, std::ios::binary) << "msgid \"\"\n"; },
         "cannot read the English catalogue " + en + ": not a catalogue of the GNU .mo format", 1},
        {"a folder", "LANG=en_US.UTF-8",
         [&] {
             fs::remove(en);
             fs::create_directory(en);
         },
         "cannot read the English catalogue " + en + ": not a file", 1},
        {"no folder of catalogues", "LANG=en_US.UTF-8", [&] { fs::remove_all(m_root / "share/locale"); },
         "cannot read the English catalogue: no folder of catalogues was found beside the program", 1},
        {"the Japanese missing", "LANG=ja_JP.UTF-8", [&] { fs::remove(ja); },
         "cannot read the Japanese catalogue " + ja + ": No such file or directory", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(m_root / "share/locale");
        fs::copy(NUGAROLL_BUILD_DIR "/share/locale", m_root / "share/locale", fs::copy_options::recursive);
        c.damage();
        const std::string line = "nugaroll: " + c.err + "\n";
        auto ran = run_in({"--help"}, c.lang);
        EXPECT_EQ(ran.exit_code, 0);
        EXPECT_EQ(ran.err, line);
        // The help as written, in English.
        EXPECT_EQ(first_line(ran.out), "Usage: nugaroll [--help | --version] [--scale N]");
        ran = run_in({"--check"}, c.lang);
        EXPECT_EQ(ran.exit_code, c.check_exit) << ran.out;
        EXPECT_EQ(first_line(ran.err), first_line(line));
        if (c.check_exit == 1) {
            EXPECT_EQ(ran.out, "0 scripts checked: 0 errors, 0 warnings\n"
                               "0 built-in scripts checked in English: 1 error, 0 warnings\n");
        }
    }
    // Under the C locale no catalogue is read, and none is missed.
    fs::remove_all(m_root / "share/locale");
    const auto ran = run_in({"--help"}, "LANG=C");
    EXPECT_EQ(ran.exit_code, 0);
    EXPECT_EQ(ran.err, "");
}

// The peak resident memory of a run of the program, in KiB, with its output thrown away; -1 when it
// did not end by itself.
long peak_memory_kib(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
    std::vector<char*> args, envp;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status)) return -1;
    return usage.ru_maxrss;
}

// A catalogue whose strings all overlap, each original a different end of one long text and each
// translation the whole of it, takes no more memory than the file: it passes every bound of the
// format, and the game reads it as any other.
TEST_F(CopiedProgram, ACatalogueOfOverlappingStringsTakesTheMemoryOfItsFile) {
    constexpr std::uint32_t text_size = 1 << 20, count = 400;
    std::string out;
    const auto put = [&out](std::uint32_t w) { out.append(reinterpret_cast<const char*>(&w), 4); };
    put(0x950412de);
    put(0);
    put(count);
    put(28);
    put(28 + 8 * count);
    put(0);
    put(0);
    const std::uint32_t text_at = 28 + 16 * count;
    // The originals in the order msgfmt sorts them: the ends of "...zyx" from the longest.
    for (std::uint32_t k = 0; k < count; ++k) {
        put(text_size - k);
        put(text_at + k);
    }
    for (std::uint32_t k = 0; k < count; ++k) {
        put(text_size);
        put(text_at);
    }
    for (std::uint32_t k = 0; k < text_size; ++k) out += static_cast<char>('a' + (k * 7 + k / 26) % 26);
    out += '\0';
    std::ofstream(catalogue("en"), std::ios::binary | std::ios::trunc) << out;

    std::vector<std::string> env{"LANG=C", "XDG_DATA_HOME=/data/of/player", "DISPLAY="};
    const long kib = peak_memory_kib({program(), "--lang", "en", "--help"}, env);
    ASSERT_GT(kib, 0) << "the program did not end by itself";
    EXPECT_LT(kib, 200 * 1024);
    const auto ran = run({program(), "--lang", "en", "--help"}, {}, env);
    EXPECT_EQ(ran.exit_code, 0);
    EXPECT_EQ(ran.err, "");
    EXPECT_EQ(first_line(ran.out), "Usage: nugaroll [--help | --version] [--scale N]");
}

}  // namespace

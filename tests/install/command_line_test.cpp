// The command line of the real program: the answers, their streams and exit codes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/install/run.h"

namespace {

using install_test::run;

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
          "PATH:LINE:COLUMN: error|warning: MESSAGE"})
        EXPECT_NE(ran.out.find(part), std::string::npos) << part;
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

}  // namespace

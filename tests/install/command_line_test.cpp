// The command line of the real program: the answers, their streams and exit codes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/install/run.h"

namespace {

using install_test::run;

TEST(CommandLine, AnswersAndRefusals) {
    struct Case {
        std::vector<std::string> args;
        int exit_code;
        bool usage_on_out, usage_on_err;
        std::string first_line;  // of whatever it wrote
    };
    const Case cases[] = {
        {{"--help"}, 0, true, false, "Usage: nugaroll [--help | --version] [--scale N]"},
        {{"-h"}, 0, true, false, "Usage: nugaroll [--help | --version] [--scale N]"},
        {{"--version"}, 0, false, false, "nugaroll " NUGAROLL_VERSION},
        {{"-V"}, 0, false, false, "nugaroll " NUGAROLL_VERSION},
        {{"--fullscreen"}, 2, false, true, "nugaroll: unknown option '--fullscreen'"},
        {{"-x"}, 2, false, true, "nugaroll: unknown option '-x'"},
        {{"story.txt"}, 2, false, true, "nugaroll: unexpected argument 'story.txt'"},
        {{"--help", "--version"}, 2, false, true, "nugaroll: too many arguments"},
        {{"--check", "-x"}, 2, false, true, "nugaroll: --check: unknown option '-x'"},
        {{"--export-scripts"}, 2, false, true, "nugaroll: --export-scripts needs one folder"},
        {{"--try"}, 2, false, true, "nugaroll: --try needs the name of a script"},
        {{"--try", "talk11"},
         2,
         false,
         true,
         "nugaroll: --try: the game loads no script named 'talk11' (it loads call1-3, name1-5, talk1-10, touch1-5, "
         "sayonara1-3 and sugusayonara)"},
        {{"--try", "talk7", "--flag", "51=1"},
         2,
         false,
         true,
         "nugaroll: --flag: '51=1' is not N=V with a flag number N from 1 to 50"},
        {{"--try", "talk7", "--flag", "2"},
         2,
         false,
         true,
         "nugaroll: --flag: '2' is not N=V with a flag number N from 1 to 50"},
        {{"--try", "talk7", "--flag", "2=x"}, 2, false, true, "nugaroll: --flag: 'x' is not an integer"},
        {{"--try", "talk7", "--stage"}, 2, false, true, "nugaroll: --stage needs a value"},
        {{"--try", "talk7", "--stage", "1.5"}, 2, false, true, "nugaroll: --stage: '1.5' is not an integer"},
        {{"--try", "talk7", "--fast"}, 2, false, true, "nugaroll: --try: unknown option '--fast'"},
        // The scale goes with any of them, before or after; a missing or wrong factor is refused.
        {{"--scale", "2", "--version"}, 0, false, false, "nugaroll " NUGAROLL_VERSION},
        {{"--version", "--scale=4"}, 0, false, false, "nugaroll " NUGAROLL_VERSION},
        {{"--scale", "3", "story.txt"}, 2, false, true, "nugaroll: unexpected argument 'story.txt'"},
        {{"--scale", "5"}, 2, false, false, "nugaroll: --scale takes a whole number from 1 to 4"},
        {{"--scale=0"}, 2, false, false, "nugaroll: --scale takes a whole number from 1 to 4"},
        {{"--scale"}, 2, false, false, "nugaroll: --scale takes a whole number from 1 to 4"},
        {{"--scale", "2x"}, 2, false, false, "nugaroll: --scale takes a whole number from 1 to 4"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv{NUGAROLL_BINARY};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const auto ran = run(argv, {}, {"XDG_DATA_HOME=/data/of/player", "DISPLAY=", "SDL_VIDEODRIVER=dummy"});
        SCOPED_TRACE(c.args[0]);
        EXPECT_EQ(ran.exit_code, c.exit_code);
        const std::string& written = c.exit_code == 0 ? ran.out : ran.err;
        EXPECT_EQ(written.substr(0, written.find('\n')), c.first_line);
        EXPECT_EQ(ran.out.find("Usage:") != std::string::npos, c.usage_on_out);
        EXPECT_EQ(ran.err.find("Usage:") != std::string::npos, c.usage_on_err);
        // Nothing on the other stream.
        EXPECT_EQ(c.exit_code == 0 ? ran.err : ran.out, "");
    }
}

// The help says how to play, how to quit, and where the files and override scripts are looked for.
TEST(CommandLine, HelpNamesTheKeysAndTheFolders) {
    const auto ran = run({NUGAROLL_BINARY, "--help"}, {}, {"XDG_DATA_HOME=/data/of/player"});
    ASSERT_EQ(ran.exit_code, 0);
    for (const char* part :
         {"Enter, Space", "1 to 4", "To quit", "files/ch001.bmp", "text/<script>.txt", "working folder first",
          "/data/of/player/nugaroll", "--check [PATH...]", "--export-scripts DIR",
          "--try SCRIPT [--flag N=V]... [--stage S]", "--scale N", "GDK_SCALE", "Xft.dpi", "F11, Alt+Enter"})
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

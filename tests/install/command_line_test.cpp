// The command line of the real program: the answers, their streams and exit codes.
#include <gtest/gtest.h>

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
          "/data/of/player/nugaroll", "--scale N", "GDK_SCALE", "Xft.dpi", "F11, Alt+Enter"})
        EXPECT_NE(ran.out.find(part), std::string::npos) << part;
}

}  // namespace

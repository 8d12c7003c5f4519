// File names in the real program's messages, on the terminal and in the checker's report: the
// system's text, with only the bytes that are not UTF-8 and control characters escaped.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/install/run.h"

namespace fs = std::filesystem;

namespace {

using install_test::run;

std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

TEST(FileNames, AreTheSystemsTextInMessages) {
    const fs::path dir = fs::temp_directory_path() / ("nugaroll-names-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // No face at all: the error box cannot be drawn, and its text goes to the terminal.
    std::ofstream(dir / "fonts.conf") << "<?xml version=\"1.0\"?><fontconfig><dir>" << (dir / "none").string()
                                      << "</dir><cachedir>" << (dir / "cache").string() << "</cachedir></fontconfig>";
    const std::vector<std::string> env{"DISPLAY=", "SDL_VIDEODRIVER=dummy", "XDG_DATA_HOME=" + (dir / "data").string(),
                                       "FONTCONFIG_FILE=" + (dir / "fonts.conf").string()};
    struct Case {
        std::string folder;
        std::string shown;
    };
    const Case cases[] = {
        {"ゲーム", "ゲーム"},
        {"Café", "Café"},                              // a letter code page 932 has not
        {"\xE3\x80\x9C", "\xE3\x80\x9C"},              // U+301C, which code page 932 would give back as U+FF5E
        {"bad\xFF", "bad\\xFF"},                       // a byte that is not UTF-8
        {"tab\there\x1B[2J", "tab\\x09here\\x1B[2J"},  // control characters, never sent to the terminal
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        const fs::path work = dir / c.folder;
        fs::create_directories(work / "text");
        std::ofstream(work / "text/talk1.txt", std::ios::binary) << "ch009\x81u\x82\xa0\x81v\r\nend";
        const std::string missing = "\u30d5\u30a1\u30a4\u30eb \"" + dir.string() + "/" + c.shown +
                                    "/files/ch009.bmp\" \u306f\u958b\u3051\u307e\u305b\u3093\u3002No such file or "
                                    "directory";

        auto ran = run({NUGAROLL_BINARY, "--check", (work / "text/talk1.txt").string()}, work, env);
        EXPECT_EQ(ran.exit_code, 1);
        EXPECT_EQ(first_line(ran.out), dir.string() + "/" + c.shown + "/text/talk1.txt:1: error: " + missing);

        ran = run({NUGAROLL_BINARY, "--try", "talk1"}, work, env);
        EXPECT_EQ(ran.exit_code, 1);
        EXPECT_EQ(first_line(ran.err), "nugaroll: " + missing + ".");
    }
    fs::remove_all(dir);
}

}  // namespace

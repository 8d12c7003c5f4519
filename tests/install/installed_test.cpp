// The game as cmake --install lays it out, under a prefix and under DESTDIR, and the desktop
// files checked by the desktop's own validators.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "tests/install/run.h"

namespace fs = std::filesystem;

namespace {

using install_test::run;

// Everything an install holds, below the prefix.
const char* const installed_files[] = {
    "games/nugaroll",
    "share/games/nugaroll/files/ch001.bmp",
    "share/games/nugaroll/files/ch008.bmp",
    "share/applications/" NUGAROLL_APP_ID ".desktop",
    "share/metainfo/" NUGAROLL_APP_ID ".metainfo.xml",
    "share/icons/hicolor/16x16/apps/nugaroll.png",
    "share/icons/hicolor/24x24/apps/nugaroll.png",
    "share/icons/hicolor/32x32/apps/nugaroll.png",
    "share/icons/hicolor/48x48/apps/nugaroll.png",
    "share/icons/hicolor/64x64/apps/nugaroll.png",
    "share/icons/hicolor/128x128/apps/nugaroll.png",
    "share/icons/hicolor/256x256/apps/nugaroll.png",
    "share/icons/hicolor/scalable/apps/nugaroll.svg",
    "share/man/man6/nugaroll.6.gz",
    "share/locale/en/LC_MESSAGES/nugaroll.mo",
    "share/locale/ja/LC_MESSAGES/nugaroll.mo",
    "share/locale/ja/LC_MESSAGES/nugaroll-kana.mo",
    "share/doc/nugaroll/README.md",
    "share/doc/nugaroll/README.ja.md",
    "share/doc/nugaroll/SCRIPTING.md",
    "share/doc/nugaroll/SCRIPTING.ja.md",
    "share/doc/nugaroll/LICENSE",
};

class Installed : public ::testing::Test {
protected:
    void SetUp() override {
        m_root = fs::temp_directory_path() / ("nugaroll-installed-" + std::to_string(::getpid()));
        fs::remove_all(m_root);
        fs::create_directories(m_root);
    }
    void TearDown() override { fs::remove_all(m_root); }

    static std::string read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path m_root;
};

TEST_F(Installed, UnderAPrefixAndUnderDestdir) {
    const fs::path prefix = install_test::install_into(m_root / "prefix");
    ASSERT_FALSE(prefix.empty()) << "cmake --install failed";
    for (const char* file : installed_files) EXPECT_TRUE(fs::is_regular_file(prefix / file)) << file;
    struct stat st {};
    ASSERT_EQ(::stat((prefix / "games/nugaroll").c_str(), &st), 0);
    EXPECT_TRUE(st.st_mode & S_IXOTH) << "the program is not executable by everyone";
    // The pictures are the ones shipped, byte for byte.
    EXPECT_EQ(read(prefix / "share/games/nugaroll/files/ch005.bmp"),
              read(fs::path(NUGAROLL_SOURCE_DIR) / "files/ch005.bmp"));

    // A staged install for a package: the prefix as given, below DESTDIR.
    const auto staged = run({NUGAROLL_CMAKE, "--install", NUGAROLL_BUILD_DIR, "--prefix", "/usr"}, {},
                            {"DESTDIR=" + (m_root / "stage").string()});
    ASSERT_EQ(staged.exit_code, 0) << staged.err;
    for (const char* file : installed_files) EXPECT_TRUE(fs::is_regular_file(m_root / "stage/usr" / file)) << file;
}

// The catalogues go with the program: an installed tree moved elsewhere still finds them beside it,
// whether or not the locale asked for is installed on the system. The program's own English line
// when no display can be opened is said in Japanese to a Japanese locale or --lang ja.
TEST_F(Installed, AMovedTreeFindsItsCataloguesBesideTheProgram) {
    ASSERT_FALSE(install_test::install_into(m_root / "prefix").empty()) << "cmake --install failed";
    fs::rename(m_root / "prefix", m_root / "moved");
    const std::string program = (m_root / "moved/games/nugaroll").string();
    struct Case {
        std::vector<std::string> env, args;
        std::string starts;
    };
    const std::vector<Case> cases = {
        {{"LANG=ja_JP.UTF-8"}, {}, "nugaroll: ディスプレイを開けません（x11: "},
        {{"LANG=C"}, {"--lang", "ja"}, "nugaroll: ディスプレイを開けません（x11: "},
        {{"LANG=C"}, {}, "nugaroll: no display could be opened (x11: "},
        {{"LANG=en_US.UTF-8"}, {}, "nugaroll: no display could be opened (x11: "},
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv{program};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        std::vector<std::string> env{"DISPLAY=",  "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=x11",
                                     "LANGUAGE=", "LC_ALL=",          "LC_MESSAGES="};
        env.insert(env.end(), c.env.begin(), c.env.end());
        const auto ran = run(argv, m_root, env);
        EXPECT_EQ(ran.exit_code, 1) << c.env[0];
        EXPECT_EQ(ran.err.rfind(c.starts, 0), 0u) << c.env[0] << ": " << ran.err;
    }
    // The help, a paragraph at a time, in Japanese to a Japanese locale or --lang ja; as it always
    // was to the C locale and to the English edition.
    const std::vector<Case> helps = {
        {{"LANG=ja_JP.UTF-8"}, {"--help"}, "使いかた: nugaroll [--help | --version] [--scale N]\n"},
        {{"LANG=C"}, {"--help", "--lang", "ja"}, "使いかた: nugaroll [--help | --version] [--scale N]\n"},
        {{"LANG=C"}, {"--help"}, "Usage: nugaroll [--help | --version] [--scale N]\n"},
        {{"LANG=en_GB.UTF-8"}, {"--help"}, "Usage: nugaroll [--help | --version] [--scale N]\n"},
    };
    for (const Case& c : helps) {
        std::vector<std::string> argv{program};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const auto ran = run(argv, m_root, {c.env[0], "LANGUAGE=", "LC_ALL=", "LC_MESSAGES="});
        EXPECT_EQ(ran.exit_code, 0) << c.env[0];
        EXPECT_EQ(ran.out.rfind(c.starts, 0), 0u) << c.env[0] << ": " << ran.out;
        // Every folder it names is filled in, in either language.
        EXPECT_EQ(ran.out.find("%s"), std::string::npos) << ran.out;
        EXPECT_NE(ran.out.find((m_root / "moved/share/games/nugaroll").string()), std::string::npos) << ran.out;
    }
}

TEST_F(Installed, DesktopEntryAndMetainfoValidate) {
    const fs::path prefix = install_test::install_into(m_root / "prefix");
    ASSERT_FALSE(prefix.empty()) << "cmake --install failed";
    const auto desktop =
        run({"desktop-file-validate", (prefix / "share/applications/" NUGAROLL_APP_ID ".desktop").string()});
    EXPECT_EQ(desktop.exit_code, 0);
    EXPECT_EQ(desktop.out + desktop.err, "");
    const auto metainfo = run({"appstreamcli", "validate", "--pedantic", "--no-net",
                               (prefix / "share/metainfo/" NUGAROLL_APP_ID ".metainfo.xml").string()});
    EXPECT_EQ(metainfo.exit_code, 0) << metainfo.out << metainfo.err;
    // Not even a pedantic remark: the summary line is the only one.
    EXPECT_EQ(metainfo.out.find("\nP: "), std::string::npos) << metainfo.out;
    EXPECT_EQ(metainfo.out.rfind("\u2714 Validation was successful.", 0), 0u) << metainfo.out;

    // The store page: the free licences, every item of the content rating set, words to find the
    // game by in English and Japanese, and what the release brought.
    const std::string page = read(prefix / "share/metainfo/" NUGAROLL_APP_ID ".metainfo.xml");
    EXPECT_NE(page.find("<project_license>MIT AND CC-BY-4.0</project_license>"), std::string::npos);
    EXPECT_NE(page.find("<metadata_license>CC0-1.0</metadata_license>"), std::string::npos);
    EXPECT_NE(page.find("<content_rating type=\"oars-1.1\">"), std::string::npos);
    for (const char* id : {"violence-cartoon", "violence-fantasy",     "violence-realistic", "violence-bloodshed",
                           "violence-sexual",  "violence-desecration", "violence-slavery",   "violence-worship",
                           "drugs-alcohol",    "drugs-narcotics",      "drugs-tobacco",      "sex-nudity",
                           "sex-themes",       "sex-homosexuality",    "sex-prostitution",   "sex-adultery",
                           "sex-appearance",   "language-profanity",   "language-humor",     "language-discrimination",
                           "social-chat",      "social-info",          "social-audio",       "social-location",
                           "social-contacts",  "money-purchasing",     "money-gambling"})
        EXPECT_NE(page.find(std::string("<content_attribute id=\"") + id + "\">"), std::string::npos) << id;
    EXPECT_NE(page.find("<keyword>talk</keyword>"), std::string::npos);
    EXPECT_NE(page.find("<keyword xml:lang=\"ja\">"), std::string::npos);
    EXPECT_NE(page.find("<developer_name>"), std::string::npos);
    EXPECT_NE(page.find("<release version=\"" NUGAROLL_VERSION "\""), std::string::npos);
    EXPECT_NE(page.find("<binary>nugaroll</binary>"), std::string::npos);

    // The entry starts the installed program by name and shows the installed icon.
    const std::string entry = read(prefix / "share/applications/" NUGAROLL_APP_ID ".desktop");
    EXPECT_NE(entry.find("\nExec=nugaroll\n"), std::string::npos);
    EXPECT_NE(entry.find("\nIcon=nugaroll\n"), std::string::npos);
    EXPECT_NE(entry.find("\nStartupWMClass=nugaroll\n"), std::string::npos);
    EXPECT_NE(entry.find("\nKeywords="), std::string::npos);
    EXPECT_NE(entry.find("\nKeywords[ja]="), std::string::npos);
}

// Each icon is a PNG of the size its folder names, with the transparency around her badge.
TEST_F(Installed, IconsHaveTheirSizes) {
    const fs::path prefix = install_test::install_into(m_root / "prefix");
    ASSERT_FALSE(prefix.empty()) << "cmake --install failed";
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        const std::string s = std::to_string(size);
        const std::string png = read(prefix / ("share/icons/hicolor/" + s + "x" + s + "/apps/nugaroll.png"));
        ASSERT_GE(png.size(), 26u) << size;
        EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n") << size;
        auto be32 = [&](std::size_t at) {
            return std::uint32_t(std::uint8_t(png[at])) << 24 | std::uint8_t(png[at + 1]) << 16 |
                   std::uint8_t(png[at + 2]) << 8 | std::uint8_t(png[at + 3]);
        };
        EXPECT_EQ(be32(16), std::uint32_t(size)) << "width";
        EXPECT_EQ(be32(20), std::uint32_t(size)) << "height";
        EXPECT_EQ(png[25], 6) << size << ": not RGBA";
    }
}

// `cmake --install --strip` leaves the program without its symbols; a plain install keeps them.
TEST_F(Installed, StripLeavesTheSymbolsOut) {
    const auto sections = [](const fs::path& program) {
        return run({"readelf", "--section-headers", "--wide", program.string()}).out;
    };
    const fs::path plain = install_test::install_into(m_root / "plain");
    ASSERT_FALSE(plain.empty()) << "cmake --install failed";
    EXPECT_NE(sections(plain / "games/nugaroll").find(" .symtab "), std::string::npos);
    const auto stripped =
        run({NUGAROLL_CMAKE, "--install", NUGAROLL_BUILD_DIR, "--strip", "--prefix", (m_root / "stripped").string()});
    ASSERT_EQ(stripped.exit_code, 0) << stripped.err;
    const std::string after = sections(m_root / "stripped/games/nugaroll");
    ASSERT_NE(after.find(" .text "), std::string::npos) << after;
    EXPECT_EQ(after.find(" .symtab "), std::string::npos) << after;
    EXPECT_EQ(after.find(" .debug_info "), std::string::npos) << after;
}

// The guide to the script language is where --help and the manual name it, uncompressed: in the
// build, in an install under a prefix, and in one staged under DESTDIR for a package, whose manual
// names the place the package puts it.
TEST_F(Installed, HelpAndManualNameTheGuideWhereItIs) {
    const fs::path prefix = install_test::install_into(m_root / "prefix");
    ASSERT_FALSE(prefix.empty()) << "cmake --install failed";
    const auto staged = run({NUGAROLL_CMAKE, "--install", NUGAROLL_BUILD_DIR, "--prefix", "/usr"}, {},
                            {"DESTDIR=" + (m_root / "stage").string()});
    ASSERT_EQ(staged.exit_code, 0) << staged.err;
    const fs::path build = NUGAROLL_BUILD_DIR;
    struct Case {
        fs::path program, manual;
        std::string help_names, manual_names;
        fs::path root;  // where the manual's absolute paths lie
    };
    const std::vector<Case> cases = {
        {build / "nugaroll", build / "dist/nugaroll.6.gz", (build / "share/doc/nugaroll").string(),
         (build / "share/doc/nugaroll").string(), "/"},
        {prefix / "games/nugaroll", prefix / "share/man/man6/nugaroll.6.gz", (prefix / "share/doc/nugaroll").string(),
         (prefix / "share/doc/nugaroll").string(), "/"},
        {m_root / "stage/usr/games/nugaroll", m_root / "stage/usr/share/man/man6/nugaroll.6.gz",
         (m_root / "stage/usr/share/doc/nugaroll").string(), "/usr/share/doc/nugaroll", m_root / "stage"},
    };
    for (const Case& c : cases) {
        const auto help =
            run({c.program.string(), "--help"}, m_root, {"LANG=C", "LANGUAGE=", "LC_ALL=", "LC_MESSAGES="});
        ASSERT_EQ(help.exit_code, 0) << c.program;
        EXPECT_NE(help.out.find("\n  " + c.help_names + "/SCRIPTING.md\n"), std::string::npos) << help.out;
        EXPECT_TRUE(fs::is_regular_file(c.help_names + "/SCRIPTING.md")) << c.help_names;
        const auto page = run({"zcat", c.manual.string()});
        ASSERT_EQ(page.exit_code, 0) << c.manual;
        EXPECT_NE(page.out.find("\n.I " + c.manual_names + "/SCRIPTING.md\n"), std::string::npos)
            << c.manual << " names it elsewhere";
        EXPECT_NE(page.out.find("\n.I " + c.manual_names + "\n"), std::string::npos) << c.manual;
        for (const char* guide : {"SCRIPTING.md", "SCRIPTING.ja.md"})
            EXPECT_TRUE(fs::is_regular_file(c.root / fs::path(c.manual_names).relative_path() / guide))
                << c.manual_names << "/" << guide << " is not there";
    }
}

// The manual page reads without a warning from the formatter, and tells of every option the
// program's own help names, every key, and every exit status.
TEST_F(Installed, ManualPageFormatsCleanlyAndListsEverything) {
    const fs::path prefix = install_test::install_into(m_root / "prefix");
    ASSERT_FALSE(prefix.empty()) << "cmake --install failed";
    const std::string gz = (prefix / "share/man/man6/nugaroll.6.gz").string();
    const auto page = run({"sh", "-c", "zcat '" + gz + "' | groff -man -Tutf8 -ww -z"});
    EXPECT_EQ(page.exit_code, 0);
    EXPECT_EQ(page.err, "");

    const auto text = run({"sh", "-c", "zcat '" + gz + "' | groff -man -rHY=0 -Tascii -P-cbou"});
    ASSERT_EQ(text.exit_code, 0) << text.err;
    const auto help = run({NUGAROLL_BINARY, "--help"});
    ASSERT_EQ(help.exit_code, 0);
    std::set<std::string> options;
    const std::regex option(R"((^|[\s\[|,])(--?[a-zA-Z][a-z-]*))");
    for (std::sregex_iterator it(help.out.begin(), help.out.end(), option), end; it != end; ++it)
        options.insert((*it)[2]);
    EXPECT_GE(options.size(), 9u) << help.out;
    for (const std::string& o : options) EXPECT_NE(text.out.find(o), std::string::npos) << o << " is not in the page";
    for (const char* key : {"Enter", "Space", "click", "F11", "Alt+Enter", "1, 2, 3, 4"})
        EXPECT_NE(text.out.find(key), std::string::npos) << key << " is not in the page";
    const std::size_t status = text.out.find("EXIT STATUS");
    ASSERT_NE(status, std::string::npos);
    const std::string statuses = text.out.substr(status);
    for (const char* code : {"0", "1", "2"})
        EXPECT_TRUE(std::regex_search(statuses, std::regex(std::string("\n +") + code + " ")))
            << "exit status " << code;
}

}  // namespace

// The game as cmake --install lays it out, under a prefix and under DESTDIR, and the desktop
// files checked by the desktop's own validators.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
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
    "share/icons/hicolor/48x48/apps/nugaroll.png",
    "share/icons/hicolor/scalable/apps/nugaroll.svg",
    "share/man/man6/nugaroll.6.gz",
    "share/doc/nugaroll/README.md",
    "share/doc/nugaroll/SCRIPTING.md",
    "share/doc/nugaroll/SCRIPTING.ja.md",
    "share/doc/nugaroll/copyright",
    "share/doc/nugaroll/changelog.gz",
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

TEST_F(Installed, DesktopEntryAndMetainfoValidate) {
    const fs::path prefix = install_test::install_into(m_root / "prefix");
    ASSERT_FALSE(prefix.empty()) << "cmake --install failed";
    const auto desktop =
        run({"desktop-file-validate", (prefix / "share/applications/" NUGAROLL_APP_ID ".desktop").string()});
    EXPECT_EQ(desktop.exit_code, 0);
    EXPECT_EQ(desktop.out + desktop.err, "");
    const auto metainfo = run({"appstreamcli", "validate", "--no-net",
                               (prefix / "share/metainfo/" NUGAROLL_APP_ID ".metainfo.xml").string()});
    EXPECT_EQ(metainfo.exit_code, 0) << metainfo.out << metainfo.err;

    // The entry starts the installed program by name and shows the installed icon.
    const std::string entry = read(prefix / "share/applications/" NUGAROLL_APP_ID ".desktop");
    EXPECT_NE(entry.find("\nExec=nugaroll\n"), std::string::npos);
    EXPECT_NE(entry.find("\nIcon=nugaroll\n"), std::string::npos);
    EXPECT_NE(entry.find("\nStartupWMClass=nugaroll\n"), std::string::npos);
}

// The manual page reads without a warning from the formatter.
TEST_F(Installed, ManualPageFormatsCleanly) {
    const fs::path prefix = install_test::install_into(m_root / "prefix");
    ASSERT_FALSE(prefix.empty()) << "cmake --install failed";
    const auto page = run(
        {"sh", "-c", "zcat '" + (prefix / "share/man/man6/nugaroll.6.gz").string() + "' | groff -man -Tutf8 -ww -z"});
    EXPECT_EQ(page.exit_code, 0);
    EXPECT_EQ(page.err, "");
}

}  // namespace

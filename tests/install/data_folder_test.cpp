// Where the real program looks for its installed pictures: beside itself only where an install
// puts it, and only in a folder no one but the player and the system can change.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "tests/install/run.h"

namespace fs = std::filesystem;

namespace {

using install_test::run;

// Builds a small installed tree in a scratch folder, runs a copy of the real program from it, and
// reads from the checker's report whether the pictures were found. The fixture makes the scratch
// folder before the test and removes it afterwards. The test lays the tree out afresh for each
// case, lets the case alter it, and only then starts the program.
class DataFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps two runs at the same time out of each other's folder.
        m_dir = fs::temp_directory_path() / ("nugaroll-data-folder-" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    fs::path m_dir;
};

TEST_F(DataFolder, OnlyAnInstalledProgramInAFolderOfItsOwnersFindsItsPictures) {
    struct Case {
        const char* what;
        const char* program;  // below the tree
        // Empty when the tree stays as laid out; it is tested before the call, since calling an
        // empty std::function throws.
        std::function<void(const fs::path& tree)> change;
        bool found;
        bool needs_root = false;
    };
    const Case cases[] = {
        {"installed in games/", "games/nugaroll", {}, true},
        {"installed in bin/", "bin/nugaroll", {}, true},
        {"copied to another folder", "x/nugaroll", {}, false},
        {"with share/ writable by anyone", "games/nugaroll",
         [](const fs::path& tree) { fs::permissions(tree / "share", fs::perms::all); }, false},
        {"with the pictures' folder writable by anyone, though sticky", "games/nugaroll",
         [](const fs::path& tree) {
             // Mode 1777, as /tmp has: the sticky bit limits deleting and renaming, but anyone can
             // still add a file.
             fs::permissions(tree / "share/games/nugaroll/files", fs::perms::all | fs::perms::sticky_bit);
         },
         false},
        {"with share/ another user's", "games/nugaroll",
         [](const fs::path& tree) { ASSERT_EQ(::chown((tree / "share").c_str(), 65534, 65534), 0); }, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only root can give a folder to another user, so other users pass over this case.
        if (c.needs_root && ::geteuid() != 0) continue;
        const fs::path tree = m_dir / "tree";
        // Permissions, owner and program copy of the case before must not carry over.
        fs::remove_all(tree);
        fs::create_directories(tree / "share/games/nugaroll/files");
        fs::create_directories(tree / "work");
        fs::create_directories((tree / c.program).parent_path());
        fs::copy_file(NUGAROLL_BINARY, tree / c.program);
        // Present in every case, so a failure comes from the program's place or the folder's
        // rights, not from a lacking picture.
        fs::copy_file(fs::path(NUGAROLL_SOURCE_DIR) / "files/ch001.bmp", tree / "share/games/nugaroll/files/ch001.bmp");
        if (c.change) c.change(tree);
        // A script that shows ch001, checked in a working folder without pictures.
        std::ofstream(tree / "work/talk1.txt", std::ios::binary) << "ch001\x81u\x82\xa0\x81v\r\nend";
        const auto ran = run({(tree / c.program).string(), "--check", "talk1.txt"}, tree / "work",
                             {"DISPLAY=", "XDG_DATA_HOME=" + (m_dir / "data").string()});
        // The path named is the one in the working folder, not the one under share/.
        const std::string missing = "talk1.txt:1: error: \u30d5\u30a1\u30a4\u30eb \"" +
                                    (tree / "work/files/ch001.bmp").string() +
                                    "\" \u306f\u958b\u3051\u307e\u305b\u3093\u3002No such file or directory\n";
        EXPECT_EQ(ran.out, c.found ? "1 script checked: 0 errors, 0 warnings\n"
                                   : missing + "1 script checked: 1 error, 0 warnings\n");
        EXPECT_EQ(ran.exit_code, c.found ? 0 : 1);
    }
}

}  // namespace

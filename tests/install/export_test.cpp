// The built-in scripts written out by the real program: a full disk or a kill halfway never leaves
// a part of a script at its name, a link at a name is never followed, and a folder that cannot be
// looked into is an error, not an abort.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/install/run.h"

namespace fs = std::filesystem;

namespace {

using install_test::Ran;
using install_test::run;

const char* const script_names[] = {"call1",  "call2",  "call3",     "name1",     "name2",     "name3",       "name4",
                                    "name5",  "talk1",  "talk2",     "talk3",     "talk4",     "talk5",       "talk6",
                                    "talk7",  "talk8",  "talk9",     "talk10",    "touch1",    "touch2",      "touch3",
                                    "touch4", "touch5", "sayonara1", "sayonara2", "sayonara3", "sugusayonara"};

std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

class Export : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("nugaroll-export-" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override {
        if (m_mounted) ::umount2(m_mounted->c_str(), MNT_DETACH);
        fs::remove_all(m_dir);
    }

    // The program, with `before` in front of it (a command that sets a limit and runs the rest).
    Ran export_into(const fs::path& folder, std::vector<std::string> before = {}) {
        before.push_back(NUGAROLL_BINARY);
        before.push_back("--export-scripts");
        before.push_back(folder.string());
        return run(before, m_dir, {"DISPLAY=", "SDL_VIDEODRIVER=dummy", "XDG_DATA_HOME=" + (m_dir / "data").string()});
    }

    // Whatever stands at a script's name in `folder` is that script whole; every name is there
    // when `all`. And nothing but scripts is left in the folder when `only_scripts`.
    void expect_whole_scripts(const fs::path& folder, bool all, bool only_scripts) {
        std::size_t found = 0;
        for (const char* name : script_names) {
            const fs::path path = folder / (std::string(name) + ".txt");
            if (!fs::exists(fs::symlink_status(path))) {
                EXPECT_FALSE(all) << name << " missing";
                continue;
            }
            ++found;
            EXPECT_EQ(read(path),
                      read(fs::path(NUGAROLL_SOURCE_DIR) / "content/scripts" / (std::string(name) + ".txt")))
                << name << " is not the whole script";
        }
        if (only_scripts) {
            EXPECT_EQ(static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator())),
                      found);
        }
    }

    fs::path m_dir;
    std::optional<fs::path> m_mounted;
};

// A disk that fills up: the script being written when it did is not left behind at its name, the
// message says why, and an export once there is room again completes the folder.
TEST_F(Export, AFullDiskLeavesNoPartOfAScript) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
    const fs::path disk = m_dir / "disk";
    fs::create_directories(disk);
    ASSERT_EQ(::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=20k"), 0) << std::strerror(errno);
    m_mounted = disk;

    Ran ran = export_into(disk / "text");
    EXPECT_EQ(ran.exit_code, 1);
    // A page of the file system for each script: five fit.
    EXPECT_EQ(ran.err, "nugaroll: cannot write " + (disk / "text/name3.txt").string() + ": No space left on device\n");
    EXPECT_EQ(ran.out, "");
    expect_whole_scripts(disk / "text", false, true);

    ASSERT_EQ(::mount("tmpfs", disk.c_str(), "tmpfs", MS_REMOUNT, "size=1m"), 0) << std::strerror(errno);
    ran = export_into(disk / "text");
    EXPECT_EQ(ran.exit_code, 0) << ran.err;
    EXPECT_EQ(ran.out, "22 scripts written to " + (disk / "text").string() + " (5 there already)\n");
    expect_whole_scripts(disk / "text", true, true);
}

// Killed while it writes (here by the file size limit, as soon as a script passes 60 bytes): the
// name holds no part of a script, and the next export completes the folder, which checks clean.
TEST_F(Export, AKillHalfwayLeavesNoPartOfAScript) {
    const fs::path folder = m_dir / "text";
    Ran ran = export_into(folder, {"prlimit", "--fsize=60", "--core=0"});
    EXPECT_EQ(ran.exit_code, -1) << "not killed: " << ran.err;
    expect_whole_scripts(folder, false, false);

    ran = export_into(folder);
    EXPECT_EQ(ran.exit_code, 0) << ran.err;
    expect_whole_scripts(folder, true, false);
    ran = run({NUGAROLL_BINARY, "--check", folder.string()}, NUGAROLL_SOURCE_DIR, {"DISPLAY="});
    EXPECT_EQ(ran.out, "27 scripts checked: 0 errors, 0 warnings\n");
    EXPECT_EQ(ran.exit_code, 0);
}

// Ended by a signal at any moment of its first tens of milliseconds, while it writes, or by the
// file size limit as it writes: the folder holds scripts at their names and nothing else, no
// hidden file of a script that was being written.
TEST_F(Export, EndedAtAnyMomentLeavesNothingBehind) {
    const fs::path folder = m_dir / "text";
    const auto only_script_names = [&](const std::string& what) {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(folder, error)) {
            const std::string file = entry.path().filename().string();
            EXPECT_TRUE(std::any_of(std::begin(script_names), std::end(script_names),
                                    [&](const char* name) { return file == std::string(name) + ".txt"; }))
                << what << " left " << file;
        }
    };
    Ran ran = export_into(folder, {"prlimit", "--fsize=60", "--core=0"});
    EXPECT_EQ(ran.exit_code, -1) << "not killed: " << ran.err;
    only_script_names("the file size limit");
    for (const int sig : {SIGKILL, SIGTERM, SIGINT, SIGHUP})
        for (const int delay_ms : {0, 5, 10, 15, 20, 30, 40, 60}) {
            fs::remove_all(folder);
            auto child = test_support::Child::start({NUGAROLL_BINARY, "--export-scripts", folder.string()}, m_dir,
                                                    "/dev/null", {"DISPLAY=", "SDL_VIDEODRIVER=dummy"});
            std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
            ::kill(child.pid(), sig);
            ASSERT_TRUE(child.wait(std::chrono::seconds(30)));
            only_script_names(std::string(strsignal(sig)) + " after " + std::to_string(delay_ms) + " ms");
            expect_whole_scripts(folder, false, false);
        }
}

// What an export ended halfway left where the folder cannot hold a file without a name (a hidden
// file at a script's temporary name holding the first bytes of that script) the next export
// removes, and nothing else: not a file at such a name that holds anything else, nor one whose
// name is not quite the pattern.
TEST_F(Export, RemovesWhatAnEndedExportLeftAndNothingElse) {
    const fs::path folder = m_dir / "text";
    fs::create_directories(folder);
    const std::string talk2 = read(fs::path(NUGAROLL_SOURCE_DIR) / "content/scripts/talk2.txt");
    struct Case {
        std::string file, bytes;
        bool removed;
    };
    const Case cases[] = {
        {".talk2.txt.aB3xYz", talk2.substr(0, 40), true},
        {".talk2.txt.000000", "", true},
        {".call1.txt.Qq9Qq9", read(fs::path(NUGAROLL_SOURCE_DIR) / "content/scripts/call1.txt"), true},
        {".talk2.txt.backup", talk2.substr(0, 40) + "mine", false},
        {".talk2.txt.notes1", "an author's notes", false},
        {".talk1.txt.aB3xYz", talk2.substr(0, 40), false},
        {".talk2.txt.aB3xYzw", talk2.substr(0, 40), false},
        {".talk2.txt.aB-xYz", talk2.substr(0, 40), false},
        {"talk2.txt.aB3xYz", talk2.substr(0, 40), false},
        {".talk22.txt.aB3xYz", "", false},
    };
    for (const Case& c : cases) std::ofstream(folder / c.file, std::ios::binary) << c.bytes;
    // A link at such a name is not followed, nor removed.
    std::ofstream(m_dir / "victim.txt") << "";
    fs::create_symlink("../victim.txt", folder / ".talk3.txt.abcdef");

    const Ran ran = export_into(folder);
    EXPECT_EQ(ran.exit_code, 0) << ran.err;
    for (const Case& c : cases) {
        EXPECT_EQ(fs::exists(folder / c.file), !c.removed) << c.file;
        if (!c.removed) {
            EXPECT_EQ(read(folder / c.file), c.bytes) << c.file;
        }
    }
    EXPECT_TRUE(fs::is_symlink(folder / ".talk3.txt.abcdef"));
    EXPECT_TRUE(fs::exists(m_dir / "victim.txt"));
    expect_whole_scripts(folder, true, false);
}

// What may stand in the folder: each is refused with exit code 1 and a message, nothing is
// written, and nothing outside the folder is touched.
TEST_F(Export, LinksAndAFolderThatCannotBeLookedIntoAreRefused) {
    struct Case {
        const char* what;
        std::function<void(const fs::path& folder)> make;
        std::string message;  // the first line, after the folder's path
    };
    const Case cases[] = {
        {"a link to itself", [](const fs::path& folder) { fs::create_symlink("talk3.txt", folder / "talk3.txt"); },
         "/talk3.txt is there already and is a symbolic link"},
        {"a link leading out of the folder to nothing",
         [](const fs::path& folder) { fs::create_symlink("../victim.txt", folder / "talk1.txt"); },
         "/talk1.txt is there already and is a symbolic link"},
        {"a folder at a script's name", [](const fs::path& folder) { fs::create_directory(folder / "name2.txt"); },
         "/name2.txt is there already and is not a file"},
        {"a folder that cannot be looked into",
         [](const fs::path& folder) { fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_write); },
         "/call1.txt: Permission denied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = m_dir / "scripts";
        if (fs::exists(folder)) fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(folder);
        fs::remove(m_dir / "victim.txt");
        fs::create_directories(folder);
        c.make(folder);
        // Root looks into any folder: the test's root goes without that power.
        std::vector<std::string> before;
        if (::geteuid() == 0) before = {"setpriv", "--bounding-set=-dac_override,-dac_read_search"};
        const Ran ran = export_into(folder, before);
        EXPECT_EQ(ran.exit_code, 1) << ran.err;
        const std::string line = first_line(ran.err);
        EXPECT_TRUE(line.ends_with(folder.string() + c.message)) << line;
        EXPECT_FALSE(fs::exists(fs::symlink_status(m_dir / "victim.txt")));
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
        EXPECT_FALSE(fs::exists(folder / "call1.txt"));
    }
}

}  // namespace

// Where data files are found: the working folder, then the player's data folder, then (pictures
// only) the installed one; a file found nowhere keeps its working-folder path.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/paths.h"
#include "gui/bitmap.h"
#include "gui/error.h"
#include "gui/text.h"

namespace fs = std::filesystem;

namespace {

// Each test gets a private tree of three folders under the temporary folder, named with the
// process id so that test processes running side by side do not share one. The process itself
// moves into "work", so a relative game path is looked up there.
class DataPaths : public ::testing::Test {
protected:
    void SetUp() override {
        m_home = fs::current_path();
        m_root = fs::temp_directory_path() / ("nugaroll-paths-" + std::to_string(::getpid()));
        // A tree left by a run that was cut short could hold files that would be found in place of
        // the expected ones.
        fs::remove_all(m_root);
        for (const char* folder : {"work", "player", "installed"}) fs::create_directories(m_root / folder);
        fs::current_path(m_root / "work");
        set_data_folders((m_root / "player").string(), (m_root / "installed").string());
    }
    void TearDown() override {
        // The data folders and the working folder belong to the whole process, so both are put
        // back for the tests that follow, and the tree is left before it is deleted.
        set_data_folders("", "");
        fs::current_path(m_home);
        fs::remove_all(m_root);
    }
    // An output stream creates no folders, so the parents of the file are made first.
    void put(const std::string& folder, const std::string& game_path) {
        fs::create_directories((m_root / folder / game_path).parent_path());
        std::ofstream(m_root / folder / game_path) << folder;
    }
    std::string in(const std::string& folder, const std::string& game_path) const {
        return (m_root / folder).string() + "/" + game_path;
    }

    fs::path m_home, m_root;
};

TEST_F(DataPaths, EachFolderInTurn) {
    struct Case {
        const char* game_path;
        std::vector<const char*> holders;  // the folders that have the file
        const char* found;                 // the folder it is read from; null: the game path itself
    };
    const Case cases[] = {
        {"files/ch001.bmp", {"work", "player", "installed"}, nullptr},
        {"files/ch001.bmp", {"player", "installed"}, "player"},
        {"files/ch001.bmp", {"installed"}, "installed"},
        {"files/ch001.bmp", {}, nullptr},
        {"text/talk1.txt", {"work", "player"}, nullptr},
        {"text/talk1.txt", {"player"}, "player"},
        // Scripts come with the program: only pictures are looked for in the installed folder.
        {"text/talk1.txt", {"installed"}, nullptr},
    };
    for (const Case& c : cases) {
        // Files of the row before must go: the "work" copy from the first row would otherwise be
        // found first in the second row, where "player" is expected.
        for (const char* folder : {"work", "player", "installed"}) fs::remove_all(m_root / folder / "files");
        for (const char* folder : {"work", "player", "installed"}) fs::remove_all(m_root / folder / "text");
        for (const char* holder : c.holders) put(holder, c.game_path);
        const std::string expected = c.found ? in(c.found, c.game_path) : c.game_path;
        EXPECT_EQ(data_path(c.game_path), expected) << c.game_path << " in " << c.holders.size() << " folders";
    }
}

TEST_F(DataPaths, AFolderInTheWayIsPassedOverAndUnsetFoldersAreSkipped) {
    // A folder bearing the picture's name stands first in the search order, so a check for mere
    // existence would stop at it.
    fs::create_directories(m_root / "work/files/ch002.bmp");
    put("player", "files/ch002.bmp");
    EXPECT_EQ(data_path("files/ch002.bmp"), in("player", "files/ch002.bmp"));

    // The player's copy is still on disk, but with both folders unset nothing leads to it, and the
    // game path comes back unchanged.
    set_data_folders("", "");
    EXPECT_EQ(data_path("files/ch002.bmp"), "files/ch002.bmp");
}

// A picture found nowhere is reported with its path in the working folder, as it always was.
TEST_F(DataPaths, APictureFoundNowhereNamesTheWorkingFolder) {
    // An empty optional means that nothing was thrown, which an empty string could not tell apart
    // from an empty message.
    std::optional<std::string> message;
    try {
        gui::Bitmap::load_file(data_path("files/ch005.bmp"));
    } catch (const gui::Error& e) {
        message = e.what();
    }
    ASSERT_TRUE(message);
    // The path handed in is relative, yet the message is expected to carry the full one.
    const std::string full = fs::current_path().string() + "/files/ch005.bmp";
    EXPECT_EQ(*message, gui::sjis("ファイル \"") + full + gui::sjis("\" は開けません。") + "No such file or directory");
}

TEST(PlayerDataFolder, FollowsXdgDataHomeElseTheHome) {
    // The values are copied because setenv and unsetenv may invalidate what getenv returned;
    // afterwards the saved_data pointer only tells whether the variable was set.
    const std::string saved_home = std::getenv("HOME") ? std::getenv("HOME") : "";
    const char* saved_data = std::getenv("XDG_DATA_HOME");
    const std::string saved_data_text = saved_data ? saved_data : "";

    setenv("HOME", "/home/player", 1);
    setenv("XDG_DATA_HOME", "/data/player", 1);
    EXPECT_EQ(player_data_folder("nugaroll"), "/data/player/nugaroll");
    // An empty or a relative XDG_DATA_HOME counts as unset, so the folder below the home is used.
    for (const char* ignored : {"", "relative/data"}) {
        setenv("XDG_DATA_HOME", ignored, 1);
        EXPECT_EQ(player_data_folder("nugaroll"), "/home/player/.local/share/nugaroll") << ignored;
    }
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(player_data_folder("nugaroll"), "/home/player/.local/share/nugaroll");

    setenv("HOME", saved_home.c_str(), 1);
    if (saved_data) setenv("XDG_DATA_HOME", saved_data_text.c_str(), 1);
}

}  // namespace

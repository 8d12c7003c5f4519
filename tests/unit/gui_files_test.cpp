// Reading whole files: regular files, a file that tells no size, the limit, and the message of a
// file that cannot be opened.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "gui/error.h"
#include "gui/files.h"
#include "gui/text.h"

namespace {

class GuiFiles : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = std::filesystem::temp_directory_path() / ("nugaroll-files-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    std::string write(const std::string& name, const std::string& bytes) {
        const std::string path = (m_dir / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    static std::string text(const gui::FileBytes& bytes) { return std::string(bytes.data.get(), bytes.size); }

    std::filesystem::path m_dir;
};

TEST_F(GuiFiles, ReadsAFileUpToTheLimit) {
    const std::string bytes = std::string(200000, 'a') + std::string("b\0c", 3);
    const std::string path = write("f.txt", bytes);
    EXPECT_EQ(text(gui::read_file(path, bytes.size() + 1)), bytes);
    EXPECT_EQ(text(gui::read_file(path, bytes.size())), bytes);
    EXPECT_EQ(text(gui::read_file(path, 10)), bytes.substr(0, 10));
    EXPECT_EQ(gui::read_file(write("empty.txt", ""), 10).size, 0u);
}

// A file that tells no size (as a pipe or most of /proc) is read on in steps to its end.
TEST_F(GuiFiles, ReadsAFileThatTellsNoSize) {
    const std::string path = "/proc/self/cmdline";
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    ASSERT_EQ(st.st_size, 0);
    std::ifstream in(path, std::ios::binary);
    const std::string expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(expected.size(), 1u);
    EXPECT_EQ(text(gui::read_file(path, 1 << 20)), expected);
    EXPECT_EQ(text(gui::read_file(path, 1)), expected.substr(0, 1));
}

TEST_F(GuiFiles, AFileThatCannotBeOpenedIsNamedInFull) {
    try {
        gui::read_file((m_dir / "sub" / ".." / "nosuch.txt").string(), 10);
        FAIL() << "no error";
    } catch (const gui::Error& e) {
        EXPECT_EQ(std::string(e.what()), gui::sjis("ファイル \"") + (m_dir / "nosuch.txt").string() +
                                             gui::sjis("\" は開けません。No such file or directory"));
    }
}

// A path on a drive, as Windows gives it, starts from the drive and is shown with Windows' "\\".
TEST(GuiFileMessage, APathOnADriveIsShownFromTheDrive) {
    const struct {
        const char* path;
        const char* shown;
    } cases[] = {
        {"C:/Games/text/../files/ch099.bmp", "C:\\Games\\files\\ch099.bmp"},
        {"Z:/a//b/./c.txt", "Z:\\a\\b\\c.txt"},
        {"D:/..", "D:\\"},
    };
    for (const auto& c : cases) EXPECT_EQ(gui::file_open_message(c.path, ENOENT).args.at(0), c.shown) << c.path;
}

}  // namespace

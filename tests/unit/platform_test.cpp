// What every system's platform must do as Linux's does: what stands at a name, reading that never
// blocks, new files never seen half written, the wait on handles, libraries loaded at run time.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "platform/languages.h"
#include "platform/library.h"
#include "platform/wait.h"

namespace {

namespace fs = std::filesystem;

// Runs the platform layer against real files, pipes, symlinks, environment variables and a shared
// library. The file tests share this fixture, which gives each of them a freshly emptied folder
// named after the process id, so names can be reused between tests and directory entries counted
// exactly. The wait, language and library tests need no folder and stand outside it. The language
// test changes the environment of the whole process and puts it back before it ends.
class Platform : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("nugaroll-platform-" + std::to_string(::getpid()));
        // A folder left under the same process id by a run that never reached TearDown would make
        // mkfifo fail on the existing name and throw off the entry counts.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }
    std::string at(const std::string& name) const { return (m_dir / name).string(); }
    // Replaces whatever the name held. The temporary stream closes at the end of its statement, so
    // the bytes are in the file before the path is returned.
    std::string write(const std::string& name, const std::string& bytes) const {
        std::ofstream(at(name), std::ios::binary) << bytes;
        return at(name);
    }
    fs::path m_dir;
};

TEST_F(Platform, TellsWhatStandsAtANameWithItsLinksFollowedOrNot) {
    write("file", "x");
    fs::create_directory(at("folder"));
    fs::create_symlink(at("file"), at("link"));
    // The target is never created: the link itself exists, but following it finds nothing.
    fs::create_symlink(at("gone"), at("dangling"));
    ASSERT_EQ(::mkfifo(at("pipe").c_str(), 0600), 0);
    struct Case {
        const char* name;
        bool follow;
        platform::Kind kind;
    };
    const Case cases[] = {
        {"file", true, platform::Kind::file},      {"folder", true, platform::Kind::folder},
        {"link", true, platform::Kind::file},      {"link", false, platform::Kind::link},
        {"dangling", false, platform::Kind::link}, {"dangling", true, platform::Kind::nothing},
        {"pipe", true, platform::Kind::other},     {"none", false, platform::Kind::nothing},
    };
    for (const Case& c : cases) {
        int error = 0;
        EXPECT_EQ(platform::kind_of(at(c.name), c.follow, &error), c.kind) << c.name << " " << c.follow;
        EXPECT_EQ(error, c.kind == platform::Kind::nothing ? ENOENT : 0) << c.name;
    }
    EXPECT_NE(platform::file_identity(at("file")), "");
    EXPECT_EQ(platform::file_identity(at("folder")), "");
    const std::string before = platform::file_identity(at("file"));
    // Growing from one byte to six changes the size, so the two states differ even if both writes
    // get the same timestamp.
    write("file", "longer");
    EXPECT_NE(platform::file_identity(at("file")), before);
}

TEST_F(Platform, OpensAPipeWithoutWaitingAndALinkOnlyWhenAskedTo) {
    ASSERT_EQ(::mkfifo(at("pipe").c_str(), 0600), 0);
    // No writer: the open and the read return at once.
    platform::ReadingFile pipe(at("pipe"));
    ASSERT_TRUE(pipe.is_open());
    EXPECT_EQ(pipe.kind(), platform::Kind::other);
    char byte = 0;
    // With no writer at the other end, the read reports end of file as 0 instead of waiting.
    EXPECT_EQ(pipe.read(&byte, 1), 0);

    write("file", "abc");
    fs::create_symlink(at("file"), at("link"));
    platform::ReadingFile followed(at("link"));
    EXPECT_TRUE(followed.is_open());
    // Three is the length of "abc" in the target, not the size of the link itself.
    EXPECT_EQ(followed.size(), 3u);
    platform::ReadingFile refused(at("link"), false);
    EXPECT_FALSE(refused.is_open());
    EXPECT_EQ(refused.error(), ELOOP);
    platform::ReadingFile missing(at("none"));
    EXPECT_EQ(missing.error(), ENOENT);
}

TEST_F(Platform, WritesANewFileWholeAndNeverOverAnything) {
    const std::string folder = m_dir.string();
    EXPECT_EQ(platform::write_new_file(folder, at("new.txt"), at(".new.txt."), "bytes"), 0);
    std::ifstream in(at("new.txt"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "bytes");
    // Nothing else is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1);
    // Writing through this link would create its missing target, so the name must count as taken
    // although nothing stands behind it.
    fs::create_symlink(at("elsewhere"), at("link.txt"));
    for (const char* there : {"new.txt", "link.txt"})
        EXPECT_EQ(platform::write_new_file(folder, at(there), at(".x."), "other"), EEXIST) << there;
    EXPECT_FALSE(fs::exists(at("elsewhere")));
    // The two entries are new.txt and the link itself; the refused writes leave nothing behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 2);
}

TEST_F(Platform, RemovesOnlyWhatItsPredicateCallsAbandoned) {
    write(".a.txt.ABCDEF", "the start");
    write(".b.txt.ABCDEF", "an author's");
    // Holds for contents that are a beginning of the 15-byte text: "the start" is one, "an
    // author's" is not.
    const auto abandoned = [](std::string_view held) { return std::string_view("the start of it").starts_with(held); };
    platform::remove_if_abandoned(at(".a.txt.ABCDEF"), 15, abandoned);
    platform::remove_if_abandoned(at(".b.txt.ABCDEF"), 15, abandoned);
    EXPECT_FALSE(fs::exists(at(".a.txt.ABCDEF")));
    EXPECT_TRUE(fs::exists(at(".b.txt.ABCDEF")));
}

TEST(PlatformWait, WakesForInputForAWriterGoneAndForTheTime) {
    // Its reading end as a device's is given: read without blocking.
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_NONBLOCK), 0);
    platform::Waited waited{ends[0]};
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(platform::wait_for_input(&waited, 1, std::chrono::milliseconds(20)), platform::Woke::time_up);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
    EXPECT_FALSE(waited.readable);
    ASSERT_EQ(::write(ends[1], "x", 1), 1);
    // The byte is already waiting, so the five seconds are only a ceiling that keeps a failure
    // from hanging the test.
    EXPECT_EQ(platform::wait_for_input(&waited, 1, std::chrono::seconds(5)), platform::Woke::input);
    EXPECT_TRUE(waited.readable);
    EXPECT_FALSE(waited.gone);
    // The byte has to be taken out before the writer closes, so that the next wake can come only
    // from the closed end.
    platform::drain_device(ends[0]);
    ::close(ends[1]);
    // A closed writer also wakes the wait as input; gone was false after the previous wait, so
    // this call must have set it.
    EXPECT_EQ(platform::wait_for_input(&waited, 1, std::chrono::seconds(5)), platform::Woke::input);
    EXPECT_TRUE(waited.gone);
    ::close(ends[0]);
}

// The settings the edition is chosen from, each read as the environment holds it: an empty one
// stays empty (gettext passes over it), one not set is null.
TEST(PlatformLanguages, ReadsEachOfTheLocalesSettings) {
    struct Setting {
        const char* name;
        const char* value;  // null: not set
    };
    const Setting settings[] = {
        {"LANGUAGE", "en_GB:ja"}, {"LC_ALL", ""}, {"LC_MESSAGES", "ja_JP.UTF-8"}, {"LANG", nullptr}};
    // Keeps copies, since setenv may invalidate what getenv returned, and tells a variable that
    // was unset from one that was empty.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
    for (const Setting& s : settings) {
        const char* was = std::getenv(s.name);
        saved.emplace_back(s.name, was ? std::optional<std::string>(was) : std::nullopt);
        if (s.value)
            ::setenv(s.name, s.value, 1);
        else
            ::unsetenv(s.name);
    }
    // Reads only once all four are in place, so an empty LC_ALL must come back as "" even while
    // LANGUAGE holds a value.
    for (const Setting& s : settings) {
        const char* read = platform::language_setting(s.name);
        if (!s.value)
            EXPECT_EQ(read, nullptr) << s.name;
        else
            EXPECT_STREQ(read, s.value) << s.name;
    }
    // Reached even when a check above fails, because EXPECT does not end the test.
    for (const auto& [name, value] : saved)
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
}

TEST(PlatformLibrary, LoadsByNameAndVersionAndSaysWhyNot) {
    // Needs the system's libjpeg.so.62; without it the test stops here, before looking up symbols.
    platform::LoadedLibrary jpeg("jpeg", 62);
    ASSERT_TRUE(jpeg.loaded()) << jpeg.error();
    EXPECT_NE(jpeg.symbol("jpeg_std_error"), nullptr);
    EXPECT_EQ(jpeg.symbol("no_such_function"), nullptr);
    // A failed lookup names the missing symbol in error(), though the library itself loaded.
    EXPECT_NE(jpeg.error().find("no_such_function"), std::string::npos) << jpeg.error();
    platform::LoadedLibrary none("nugaroll-none", 1);
    EXPECT_FALSE(none.loaded());
    // The name and version make the file name: "nugaroll-none" and 1 give libnugaroll-none.so.1.
    EXPECT_NE(none.error().find("libnugaroll-none.so.1"), std::string::npos) << none.error();
}

}  // namespace

// The installed game, started from a folder that has nothing of it, in a real X server: as
// cmake --install lays it out, and as the Debian package unpacks. And the main window under a
// real window manager.
#include "tests/e2e/harness.h"

#include "tests/install/run.h"

namespace {

using namespace e2e;
using install_test::run;

// A 24-bit Windows bitmap file, top row first.
Shot load_bmp_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> d((std::istreambuf_iterator<char>(in)), {});
    Shot s;
    if (d.size() < 54 || d[0] != 'B' || d[1] != 'M' || (d[28] | d[29] << 8) != 24) return s;
    auto u32 = [&](std::size_t at) {
        return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | std::uint32_t(d[at + 3]) << 24;
    };
    const std::size_t offset = u32(10);
    s.w = static_cast<int>(u32(18));
    s.h = static_cast<int>(u32(22));
    const std::size_t stride = (static_cast<std::size_t>(s.w) * 3 + 3) & ~std::size_t{3};
    if (d.size() < offset + stride * s.h) return {};
    s.px.resize(static_cast<std::size_t>(s.w) * s.h);
    for (int y = 0; y < s.h; ++y) {
        const std::uint8_t* row = d.data() + offset + stride * (s.h - 1 - y);
        for (int x = 0; x < s.w; ++x) s.px[y * s.w + x] = {row[3 * x + 2], row[3 * x + 1], row[3 * x]};
    }
    return s;
}

// Whether the character area (210, 66) shows the picture: every sampled pixel of it that is not
// its key colour and lies outside the message frame.
bool shows_chara(const Shot& s, const Shot& picture) {
    const auto frame = find_frame(s);
    const Rgb key = picture.at(0, picture.h - 1);
    int seen = 0;
    for (int y = 0; y < picture.h; y += 5)
        for (int x = 0; x < picture.w; x += 5) {
            const int sx = 210 + x, sy = 66 + y;
            if (picture.at(x, y) == key) continue;
            if (frame && sx >= frame->x && sx < frame->x + 240 && sy >= frame->y && sy < frame->y + 86) continue;
            if (s.at(sx, sy) != picture.at(x, y)) return false;
            ++seen;
        }
    return seen > 200;
}

class InstalledGame : public EndToEnd {
protected:
    void SetUp() override {
        EndToEnd::SetUp();
        if (HasFatalFailure()) return;
        m_elsewhere = dir() / "elsewhere";
        m_data = dir() / "data";
        fs::create_directories(m_elsewhere);
        fs::create_directories(m_data);
        for (int n : {2, 3}) {
            char name[16];
            std::snprintf(name, sizeof name, "ch%03d.bmp", n);
            m_shipped[n] = load_bmp_file(fs::path(NUGAROLL_SOURCE_DIR) / "files" / name);
            ASSERT_EQ(m_shipped[n].w, 185) << name;
        }
    }

    // The installed program, started in an empty folder with a player's data folder of its own.
    void start(const fs::path& program) {
        launch(program.string(), m_elsewhere, {"XDG_DATA_HOME=" + m_data.string(), "HOME=" + dir().string()});
    }

    // Title, Enter, then the call (よぶ) in slot 1: its first line shows the picture chNNN.
    void call_shows(int chara) {
        ASSERT_NO_FATAL_FAILURE(title_to_main_screen());
        click_slot(1);
        ASSERT_TRUE(expect_screen("03-call", [&](const Shot& s) {
            const auto frame = find_frame(s);
            return frame && message_text(s, *frame) > 40 && page_cursor_shown(s, *frame) &&
                   shows_chara(s, m_shipped[chara]);
        }));
        // No error box came up on the way.
        EXPECT_EQ(m_x->windows_of(m_game.pid()).size(), 1u);
        EXPECT_TRUE(m_game.running());
    }

    fs::path m_elsewhere, m_data;
    Shot m_shipped[4];
};

TEST_F(InstalledGame, FindsItsPicturesFromAnyFolder) {
    const fs::path prefix = install_test::install_into(dir() / "prefix");
    ASSERT_FALSE(prefix.empty()) << "cmake --install failed";
    start(prefix / "games/nugaroll");
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(m_x->caption(m_window.id), "NUGAROLL GIRL");
    // Every built-in call script opens on ch002.
    call_shows(2);
}

TEST_F(InstalledGame, AScriptInThePlayersDataFolderReplacesTheBuiltIn) {
    const fs::path prefix = install_test::install_into(dir() / "prefix");
    ASSERT_FALSE(prefix.empty()) << "cmake --install failed";
    fs::create_directories(m_data / "nugaroll/text");
    for (const char* name : {"call1", "call2", "call3"}) {
        const std::string text = sjis("ch003「ここにいるよ。」story=1.\r\nend");
        std::ofstream(m_data / "nugaroll/text" / (std::string(name) + ".txt"), std::ios::binary) << text;
    }
    start(prefix / "games/nugaroll");
    ASSERT_FALSE(HasFailure());
    call_shows(3);
}

// The README's steps for authors, run as written with the game just built (build/nugaroll first
// on PATH, as the README says), in a folder of the author's own outside the repository: the
// commands say what the README says they say, and the script tried plays with her pictures.
TEST_F(InstalledGame, TheReadmeStepsForAuthorsWorkWithABuild) {
    std::ifstream readme(fs::path(NUGAROLL_SOURCE_DIR) / "README.md");
    std::string line;
    while (std::getline(readme, line) && line != "## Writing scripts") {
    }
    while (std::getline(readme, line) && line != "```sh") {
    }
    // The commands in order, and after each what it prints.
    std::vector<std::pair<std::string, std::string>> steps;
    while (std::getline(readme, line) && line != "```") {
        if (line.starts_with("$ "))
            steps.emplace_back(line.substr(2), "");
        else if (!steps.empty())
            steps.back().second += line + "\n";
    }
    ASSERT_GE(steps.size(), 4u);
    // The last step plays: the others are run in one shell, as typed, each output apart.
    const std::string trying = steps.back().first;
    ASSERT_TRUE(trying.starts_with("nugaroll --try ")) << trying;
    steps.pop_back();
    std::string shell = "set -e\n";
    for (std::size_t i = 0; i < steps.size(); ++i)
        shell += steps[i].first + "\necho '--- step " + std::to_string(i) + "'\n";
    shell += "pwd\n";
    const std::vector<std::string> env{"HOME=" + dir().string(), "XDG_DATA_HOME=" + m_data.string(),
                                       "PATH=" NUGAROLL_BUILD_DIR ":" + std::string(std::getenv("PATH")),
                                       "DISPLAY=", "SDL_VIDEODRIVER=dummy"};
    const auto ran = run({"/bin/sh", "-c", shell}, m_elsewhere, env);
    ASSERT_EQ(ran.exit_code, 0) << ran.out << ran.err;
    EXPECT_EQ(ran.err, "");
    std::string expected;
    for (std::size_t i = 0; i < steps.size(); ++i) expected += steps[i].second + "--- step " + std::to_string(i) + "\n";
    const std::size_t last = ran.out.rfind("--- step");
    ASSERT_NE(last, std::string::npos);
    const std::string folder = ran.out.substr(ran.out.find('\n', last) + 1);
    EXPECT_EQ(ran.out.substr(0, ran.out.find('\n', last) + 1), expected);
    ASSERT_FALSE(folder.empty());

    // The try, as typed, in the folder the steps ended in.
    std::istringstream words(trying.substr(trying.find(' ') + 1));
    std::vector<std::string> args;
    for (std::string word; words >> word && word != "#";) args.push_back(word);
    launch(NUGAROLL_BUILD_DIR "/nugaroll", folder.substr(0, folder.size() - 1),
           {"XDG_DATA_HOME=" + m_data.string(), "HOME=" + dir().string()}, args);
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(expect_screen("try", [&](const Shot& s) {
        const auto frame = find_frame(s);
        return frame && message_text(s, *frame) > 40 && page_cursor_shown(s, *frame) && shows_chara(s, m_shipped[2]);
    }));
    EXPECT_EQ(m_x->windows_of(m_game.pid()).size(), 1u) << "an error box came up";
    EXPECT_EQ(game_output(), "");
}

// The package that dpkg-buildpackage made, unpacked anywhere, plays the same; it names its
// libraries and a Japanese font. The package is built by tests/deb/check (make deb-check), which
// names it in NUGAROLL_DEB: a whole package build is too long for every run of the tests.
TEST_F(InstalledGame, TheDebianPackageUnpackedPlays) {
    const char* const named = std::getenv("NUGAROLL_DEB");
    if (!named || !*named) GTEST_SKIP() << "NUGAROLL_DEB names no package (make deb-check builds one)";
    const fs::path deb = named;
    ASSERT_TRUE(fs::is_regular_file(deb)) << deb;
    ASSERT_EQ(deb.filename().string().rfind("nugaroll_" NUGAROLL_VERSION "_", 0), 0u) << deb;
    const auto depends = run({"dpkg-deb", "--field", deb.string(), "Depends"});
    EXPECT_NE(depends.out.find("fonts-ipafont-gothic"), std::string::npos) << depends.out;
    EXPECT_NE(depends.out.find("libsdl2-2.0-0"), std::string::npos) << depends.out;
    ASSERT_EQ(run({"dpkg-deb", "-x", deb.string(), (dir() / "tree").string()}).exit_code, 0);
    start(dir() / "tree/usr/games/nugaroll");
    ASSERT_FALSE(HasFailure());
    call_shows(2);
}

}  // namespace

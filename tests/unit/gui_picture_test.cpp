// A picture control given a picture file: the file is read again only when it has changed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "gui/application.h"
#include "gui/bitmap.h"
#include "gui/error.h"
#include "gui/picture.h"
#include "tests/support/bmp.h"

namespace {

namespace fs = std::filesystem;
using gui::Color;

TEST(GuiPicture, LoadsAFileAgainOnlyWhenItHasChanged) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    gui::Application::instance().initialize();
    const fs::path dir = fs::temp_directory_path() / ("nugaroll-picture-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string red = (dir / "red.bmp").string(), blue = (dir / "blue.bmp").string();
    test_support::write_bmp24(red, 4, 3, [](int, int) { return Color{255, 0, 0}; });
    test_support::write_bmp24(blue, 4, 3, [](int, int) { return Color{0, 0, 255}; });

    gui::Picture chara("Chara", {0, 0, 10, 10});
    chara.load_file(red);
    // Held here, so that its memory cannot be given to a later picture and compare equal.
    const gui::Bitmap first_picture = chara.picture();
    SDL_Surface* first = first_picture.surface();
    chara.load_file(red);  // unchanged: the same pixels, not decoded again
    EXPECT_EQ(chara.picture().surface(), first);

    chara.load_file(blue);
    EXPECT_EQ(chara.picture().pixel(0, 0), (Color{0, 0, 255}));
    chara.load_file(red);  // another file came between: read again
    EXPECT_NE(chara.picture().surface(), first);
    EXPECT_EQ(chara.picture().pixel(0, 0), (Color{255, 0, 0}));

    // The same name written over, with the same size: read again.
    SDL_Surface* before = chara.picture().surface();
    test_support::write_bmp24(red, 4, 3, [](int, int) { return Color{0, 255, 0}; });
    fs::last_write_time(red, fs::last_write_time(red) + std::chrono::seconds(1));
    chara.load_file(red);
    EXPECT_NE(chara.picture().surface(), before);
    EXPECT_EQ(chara.picture().pixel(0, 0), (Color{0, 255, 0}));

    // A file gone fails as any load does, and the picture stays.
    fs::remove(red);
    EXPECT_THROW(chara.load_file(red), gui::Error);
    EXPECT_EQ(chara.picture().pixel(0, 0), (Color{0, 255, 0}));
    fs::remove_all(dir);
}

}  // namespace

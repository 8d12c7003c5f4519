// The scale factor: asked for, from the desktop's settings, and stepped down to fit the screen.
#include <gtest/gtest.h>

#include "gui/scale.h"

// The 600 × 420 frame passed below decides the fit. Factor 3 on 1366 × 900 would need 1800 pixels
// across, so it drops to 2 (1200 × 840); on 1280 × 800 those 840 rows are too many and it drops to
// 1. A resolution counts in multiples of 96, rounded down: 144 gives 1, 192 gives 2, and 960 gives
// 10, which is held to 4.
TEST(GuiScale, ChoosesTheFactor) {
    struct Case {
        const char* name;
        std::optional<int> requested;
        gui::DesktopScale desktop;
        gui::Rect usable;
        int expected;
    };
    const gui::Rect big{0, 0, 3840, 2100};
    const Case cases[] = {
        {"nothing said", {}, {}, big, 1},
        {"GDK_SCALE=2", {}, {2.0, {}, {}}, big, 2},
        {"QT_SCALE_FACTOR=1.5 rounds down", {}, {{}, 1.5, {}}, big, 1},
        {"QT_SCALE_FACTOR=3", {}, {{}, 3.0, {}}, big, 3},
        {"Xft.dpi: 192", {}, {{}, {}, 192.0}, big, 2},
        {"Xft.dpi: 144 rounds down", {}, {{}, {}, 144.0}, big, 1},
        {"Xft.dpi: 96", {}, {{}, {}, 96.0}, big, 1},
        {"GDK_SCALE before QT_SCALE_FACTOR and Xft.dpi", {}, {2.0, 3.0, 288.0}, big, 2},
        {"--scale before the desktop", 3, {2.0, {}, {}}, big, 3},
        {"at most 4", {}, {{}, {}, 960.0}, {0, 0, 7680, 4320}, 4},
        {"3 steps down to 2 on a 1366 x 900 screen", 3, {}, {0, 0, 1366, 900}, 2},
        {"2 steps down to 1 on a 1280 x 800 screen", {}, {2.0, {}, {}}, {0, 0, 1280, 800}, 1},
        {"never below 1 on a tiny screen", 2, {}, {0, 0, 320, 200}, 1},
        {"an unknown screen keeps the factor", 2, {}, {0, 0, 0, 0}, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gui::choose_scale(c.requested, c.desktop, c.usable, 600, 420), c.expected) << c.name;
}

// The number may follow a tab or a space and needs no newline after it. A missing key, a word or a
// negative number gives no value rather than a zero that would pass for a setting.
TEST(GuiScale, ReadsXftDpiFromTheResources) {
    struct Case {
        const char* resources;
        std::optional<double> expected;
    };
    const Case cases[] = {
        {"Xft.dpi:\t192\n", 192.0},
        {"Xft.antialias:\t1\nXft.dpi:\t120\nXft.hinting:\t1\n", 120.0},
        {"Xft.dpi: 96", 96.0},
        {"Xcursor.size:\t24\n", std::nullopt},
        {"Xft.dpi:\tlarge\n", std::nullopt},
        {"Xft.dpi:\t-96\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(gui::xft_dpi_from_resources(c.resources), c.expected) << c.resources;
}

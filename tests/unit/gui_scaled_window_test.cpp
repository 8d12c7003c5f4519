// The window drawn at an integer scale under SDL's dummy driver: pictures as blocks, text by the
// face at the scaled height, events in client coordinates, fullscreen and back, the boxes.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "gui/application.h"
#include "gui/boxes.h"
#include "gui/label.h"
#include "gui/picture.h"
#include "gui/text.h"
#include "gui/window.h"
#include "tests/support/events.h"

namespace {

using gui::Color;

const std::vector<std::string> face{"IPAPGothic"};

class ScaledWindow : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        gui::Application& app = gui::Application::instance();
        app.initialize();
        app.cancel_terminate();
        app.box_presenter = [](gui::BoxKind, const std::string&, const std::string&) {};
        app.set_main_window(&window);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override {
        gui::Application::instance().box_presenter = nullptr;
        gui::Application::instance().cancel_terminate();
    }

    void button(Uint32 type, int x, int y) {
        ASSERT_TRUE(test_support::push_button(window.sdl_id(), type, x, y)) << SDL_GetError();
    }
    void click(int x, int y) {
        button(SDL_MOUSEBUTTONDOWN, x, y);
        button(SDL_MOUSEBUTTONUP, x, y);
    }
    void move(int x, int y) { ASSERT_TRUE(test_support::push_motion(window.sdl_id(), x, y)) << SDL_GetError(); }
    void key(SDL_Keycode sym, Uint16 mod = 0) {
        ASSERT_TRUE(test_support::push_key(window.sdl_id(), sym, mod)) << SDL_GetError();
    }
    static void process() { gui::Application::instance().processmessages(); }
    void watch(gui::Control& c) {
        c.on_click = [this](gui::Control& s) { log.push_back("click " + s.name()); };
        c.on_mouse_move = [this](gui::Control& s, int x, int y) {
            log.push_back("move " + s.name() + " " + std::to_string(x) + "," + std::to_string(y));
        };
    }

    // A pixel of the system window's surface, as presented.
    Color raw(int x, int y) const {
        SDL_Surface* s = SDL_GetWindowSurface(window.sdl_window());
        if (!s || x < 0 || y < 0 || x >= s->w || y >= s->h) return {1, 2, 3};
        Uint8 r = 0, g = 0, b = 0;
        const auto* row = static_cast<const Uint8*>(s->pixels) + std::ptrdiff_t{y} * s->pitch;
        SDL_GetRGB(reinterpret_cast<const Uint32*>(row)[x], s->format, &r, &g, &b);
        return {r, g, b};
    }
    std::vector<Color> raw_all() const {
        int w = 0, h = 0;
        SDL_GetWindowSize(window.sdl_window(), &w, &h);
        std::vector<Color> all;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) all.push_back(raw(x, y));
        return all;
    }
    // Rows of the surface with any pixel of the text colour's red in the area.
    int ink_rows(int x0, int y0, int w, int h) const {
        int rows = 0;
        for (int y = y0; y < y0 + h; ++y) {
            bool ink = false;
            for (int x = x0; x < x0 + w && !ink; ++x) ink = raw(x, y).r > 128;
            rows += ink;
        }
        return rows;
    }

    std::vector<std::string> log;
    gui::Window window{"test", 100, 80};
};

// A 4 × 3 picture whose bottom-left pixel, its key colour, appears once more inside it.
gui::Bitmap keyed_picture() {
    std::vector<std::uint8_t> rgb;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            const bool key = (x == 0 && y == 2) || (x == 2 && y == 0);
            rgb.insert(rgb.end(), {std::uint8_t(key ? 10 : 40 * x + 30), std::uint8_t(key ? 20 : 60 * y + 5),
                                   std::uint8_t(key ? 30 : 99)});
        }
    return gui::Bitmap::from_rgb(4, 3, rgb.data());
}

TEST_F(ScaledWindow, PicturesAreDrawnAsBlocksAndEventsArriveInClientCoordinates) {
    gui::Label ground("ground", {0, 0, 100, 80});
    ground.set_color({200, 0, 0});
    gui::Picture chara("chara", {10, 10, 20, 20});
    gui::Label target("A", {40, 40, 20, 20});
    target.set_color({0, 0, 200});
    window.add(ground);
    window.add(chara);
    window.add(target);
    chara.set_picture(keyed_picture());
    chara.set_transparent(true);
    window.set_scale(3);
    window.show();
    window.repaint();

    int w = 0, h = 0;
    SDL_GetWindowSize(window.sdl_window(), &w, &h);
    EXPECT_EQ(w, 300);
    EXPECT_EQ(h, 240);
    const Color red{200, 0, 0};
    const gui::Bitmap source = keyed_picture();
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            const Color own = source.pixel(x, y);
            const Color expected = own == Color{10, 20, 30} ? red : own;
            EXPECT_EQ(window.pixel(10 + x, 10 + y), expected) << x << "," << y;
            for (int dy = 0; dy < 3; ++dy)
                for (int dx = 0; dx < 3; ++dx)
                    EXPECT_EQ(raw(3 * (10 + x) + dx, 3 * (10 + y) + dy), expected) << x << "," << y;
        }
    EXPECT_EQ(raw(3 * 14, 3 * 10), red);  // nothing beyond the picture
    EXPECT_EQ(raw(3 * 40 - 1, 3 * 40), red);
    EXPECT_EQ(raw(3 * 40, 3 * 40), (Color{0, 0, 200}));
    EXPECT_EQ(raw(3 * 60 - 1, 3 * 60 - 1), (Color{0, 0, 200}));

    watch(target);
    move(3 * 45 + 2, 3 * 47 + 1);
    click(3 * 40 - 1, 3 * 50);  // client x 39: beside it
    click(3 * 60 - 1, 3 * 60 - 1);
    process();
    EXPECT_EQ(log, (std::vector<std::string>{"move A 5,7", "click A"}));
}

// The face opened at 13 × 2 px draws glyphs twice as high; a caption that grows glyph by glyph
// at scale 2 repaints exactly the parts it changes, ending as a whole repaint draws it.
TEST_F(ScaledWindow, TextIsDrawnByTheFaceAtTheScaledHeightAndGrowsInPlace) {
    gui::Label text("text", {5, 5, 90, 40});
    text.set_color({0, 0, 0});
    text.set_font(gui::Font::open(face, 13), {255, 255, 255});
    window.add(text);
    const std::string whole = gui::sjis("あいう、えおかきくけこ\r\nさしすせそ");
    text.set_caption(gui::sjis("あいう"));
    window.show();
    window.repaint();
    const int rows1 = ink_rows(5, 5, 90, 15);

    window.set_scale(2);
    window.repaint();
    const int rows2 = ink_rows(10, 10, 180, 30);
    EXPECT_GE(rows1, 9);
    EXPECT_NEAR(rows2, 2 * rows1, 3) << rows1 << " rows at scale 1";

    text.set_caption("");
    window.update();
    for (std::size_t n = 1; n <= whole.size(); ++n) {
        text.set_caption(whole.substr(0, n));
        window.update();
    }
    const std::vector<Color> grown = raw_all();
    window.invalidate();
    window.repaint();
    EXPECT_EQ(grown, raw_all());
    EXPECT_GT(ink_rows(10, 10 + 2 * 13, 180, 26), 16);  // the second line, where it belongs
}

// Fullscreen on the dummy display (1024 × 768): 200 × 150 fits 5 times, and the largest factor
// is 4; the frame is centred on black. F11 and Alt+Enter switch; Enter with Alt types nothing.
TEST_F(ScaledWindow, FullscreenCentresTheLargestScaleOnBlackAndComesBack) {
    gui::Window big{"test", 200, 150};
    gui::Application::instance().set_main_window(&big);
    gui::Label ground("ground", {0, 0, 200, 150});
    ground.set_color({0, 200, 0});
    big.add(ground);
    std::vector<int> keys;
    big.on_key = [&](const gui::Event& k) {
        if (!k.text.empty()) keys.push_back(k.text[0]);
    };
    watch(ground);
    big.show();
    big.repaint();

    big.set_fullscreen(true);
    process();
    SDL_Surface* screen = SDL_GetWindowSurface(big.sdl_window());
    ASSERT_EQ(screen->w, 1024);
    ASSERT_EQ(screen->h, 768);
    EXPECT_EQ(big.scale(), 4);
    const auto at = [&](int x, int y) {
        Uint8 r = 0, g = 0, b = 0;
        SDL_GetRGB(reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(screen->pixels) + y * screen->pitch)[x],
                   screen->format, &r, &g, &b);
        return Color{r, g, b};
    };
    // (1024 - 800) / 2 = 112, (768 - 600) / 2 = 84.
    for (auto [x, y, c] : {std::tuple{0, 0, Color{}},
                           {111, 400, Color{}},
                           {112, 84, Color{0, 200, 0}},
                           {911, 683, Color{0, 200, 0}},
                           {912, 683, Color{}},
                           {500, 684, Color{}},
                           {1023, 767, Color{}}})
        EXPECT_EQ(at(x, y), c) << x << "," << y;
    EXPECT_EQ(big.pixel(199, 149), (Color{0, 200, 0}));

    ASSERT_TRUE(test_support::push_click(big.sdl_id(), 112 + 4 * 7 + 3, 84 + 4 * 9));
    ASSERT_TRUE(test_support::push_motion(big.sdl_id(), 112 + 4 * 7 + 3, 84 + 4 * 9));
    ASSERT_TRUE(test_support::push_motion(big.sdl_id(), 100, 84 + 4 * 9));  // on the black margin: no control
    process();
    EXPECT_EQ(log, (std::vector<std::string>{"click ground", "move ground 7,9"}));

    const auto key_of = [&](SDL_Keycode sym, Uint16 mod) {
        ASSERT_TRUE(test_support::push_key(big.sdl_id(), sym, mod));
        process();
    };
    key_of(SDLK_F11, 0);
    EXPECT_FALSE(big.fullscreen());
    int w = 0, h = 0;
    SDL_GetWindowSize(big.sdl_window(), &w, &h);
    EXPECT_EQ(w, 200);
    EXPECT_EQ(h, 150);
    EXPECT_EQ(big.scale(), 1);
    EXPECT_EQ(SDL_GetWindowSurface(big.sdl_window())->w, 200);

    key_of(SDLK_RETURN, KMOD_LALT);
    EXPECT_TRUE(big.fullscreen());
    EXPECT_EQ(big.scale(), 4);
    key_of(SDLK_RETURN, KMOD_RALT);
    EXPECT_FALSE(big.fullscreen());
    EXPECT_TRUE(keys.empty());
    key_of(SDLK_RETURN, 0);
    EXPECT_EQ(keys, std::vector<int>{13});
    gui::Application::instance().set_main_window(&window);
}

// A window given another size than the frame at its scale: the largest factor that fits, centred
// on black; smaller than the frame at 1, the frame whole, made smaller. Clicks find their control.
TEST_F(ScaledWindow, AWindowOfAnotherSizeShowsTheFrameWholeAndTakesClicksInPlace) {
    gui::Label left("left", {0, 0, 50, 80});
    left.set_color({200, 0, 0});
    gui::Label right("right", {50, 0, 50, 80});
    right.set_color({0, 0, 200});
    window.add(left);
    window.add(right);
    watch(left);
    watch(right);
    window.set_scale(2);
    window.show();
    struct Case {
        int w, h, scale;
        int x, y, shown_w, shown_h;  // where the frame shows
    };
    for (const Case c :
         {Case{150, 130, 1, 25, 25, 100, 80}, Case{50, 60, 1, 0, 10, 50, 40}, Case{250, 170, 2, 25, 5, 200, 160}}) {
        SDL_SetWindowSize(window.sdl_window(), c.w, c.h);
        process();  // the system tells the window of its new size
        window.update();
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        EXPECT_EQ(window.scale(), c.scale);
        EXPECT_EQ(raw(c.x + c.shown_w / 4, c.y + c.shown_h / 2), (Color{200, 0, 0}));
        EXPECT_EQ(raw(c.x + 3 * c.shown_w / 4, c.y + c.shown_h / 2), (Color{0, 0, 200}));
        EXPECT_EQ(raw(c.x + c.shown_w / 2, c.y + c.shown_h), Color{});
        if (c.x > 0) {
            EXPECT_EQ(raw(c.x - 1, c.y), Color{});
        }
        if (c.y > 0) {
            EXPECT_EQ(raw(c.x, c.y - 1), Color{});
        }
        log.clear();
        // Just left of the middle, and just right of it; then on the margin, where there is nothing.
        const int middle = c.x + c.shown_w / 2;
        click(middle - 1, c.y + 1);
        click(middle, c.y + c.shown_h - 1);
        click(c.x + c.shown_w / 2, c.y + c.shown_h);
        process();
        EXPECT_EQ(log, (std::vector<std::string>{"click left", "click right"}));
    }
}

// A box at scale 2: the face at 26 px, and every margin, the icon and the button twice as large.
TEST(ScaledBox, EveryMeasureIsScaled) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    gui::Application::instance().initialize();
    const std::string text = gui::sjis("また遊びに来てくださいね");
    const gui::Box one(gui::BoxKind::error, "NUGAROLL GIRL", text, *gui::Font::open(face, 13), 4000, 3000);
    const gui::Box two(gui::BoxKind::error, "NUGAROLL GIRL", text, *gui::Font::open(face, 26), 4000, 3000, 2);
    EXPECT_NEAR(two.width(), 2 * one.width(), 4);
    EXPECT_NEAR(two.height(), 2 * one.height(), 4);
    // The OK button, 75 × 23 at scale 1, 12 from the right edge, centred in a band 42 high.
    const int right = two.width() - 24, bottom = two.height() - 19;
    EXPECT_TRUE(two.on_button(right - 1, bottom - 1));
    EXPECT_TRUE(two.on_button(right - 150, bottom - 46));
    EXPECT_FALSE(two.on_button(right - 151, bottom - 46));
    EXPECT_FALSE(two.on_button(right, bottom - 1));
}

}  // namespace

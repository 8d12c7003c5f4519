// The window and its controls under SDL's dummy driver: stacking, hit-testing, pointer and key
// routing through real SDL events, and what pictures and labels paint into the back buffer.
#include <SDL.h>
#include <SDL_ttf.h>
#include <fstream>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "gui/application.h"
#include "gui/label.h"
#include "gui/picture.h"
#include "gui/text.h"
#include "gui/window.h"
#include "tests/support/events.h"

namespace {

using gui::Color;
using gui::Rect;

// Drives one 100 × 80 window through SDL without needing a real display, and checks which controls
// hear of input and which pixels come out. The input helpers only queue SDL events; process() then
// lets the application deliver them, and the callbacks set by watch() write what arrived into log.
// Events are addressed by the window's SDL id, so show() has to come before them, while tests of
// stacking and painting mostly skip it and read the back buffer after a repaint. The application
// object is shared by the whole process, so setting up and tearing down both reset what a test may
// have left in it.
class GuiWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // The final 0 keeps a driver already named in the environment. This has to come before
        // initialize(), since SDL reads the variable when its video part starts.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        gui::Application& app = gui::Application::instance();
        app.initialize();
        // A test that closes its window leaves the shared application terminated; the flag is
        // lifted here so that the next test starts with a running loop.
        app.cancel_terminate();
        // The presenter takes the place of a real message box, which would wait for a user. It
        // captures this fixture, so it must not stay installed once the test is over.
        app.box_presenter = [this](gui::BoxKind kind, const std::string&, const std::string& text) {
            boxes.push_back({kind, text});
        };
        app.set_main_window(&window);
        // Events still queued from an earlier test or from start-up would otherwise mix with those
        // this test pushes.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override {
        // The lambda installed in SetUp points into this fixture, which is destroyed right after
        // TearDown.
        gui::Application::instance().box_presenter = nullptr;
        gui::Application::instance().cancel_terminate();
    }

    // Events carry the window's id, so the window must exist in SDL: shown under the dummy driver.
    void show() {
        window.show();
        // Handles whatever showing the window has queued, so that later calls of process() start
        // from the test's own events.
        gui::Application::instance().processmessages();
    }
    // A failed ASSERT leaves only the function it stands in, so the test goes on after a push that
    // fails. It also needs a function returning void, as these helpers are.
    void move(int x, int y) { ASSERT_TRUE(test_support::push_motion(window.sdl_id(), x, y)) << SDL_GetError(); }
    void button(Uint32 type, int x, int y, Uint8 which = SDL_BUTTON_LEFT) {
        ASSERT_TRUE(test_support::push_button(window.sdl_id(), type, x, y, which)) << SDL_GetError();
    }
    // Press and release are queued at one point, and no control hears of them before process().
    void click(int x, int y) {
        button(SDL_MOUSEBUTTONDOWN, x, y);
        button(SDL_MOUSEBUTTONUP, x, y);
    }
    void window_event(Uint8 what) {
        ASSERT_TRUE(test_support::push_window_event(window.sdl_id(), what)) << SDL_GetError();
    }
    void text(const char* typed) { ASSERT_TRUE(test_support::push_text(window.sdl_id(), typed)) << SDL_GetError(); }
    void key(SDL_Keycode sym) { ASSERT_TRUE(test_support::push_key(window.sdl_id(), sym)) << SDL_GetError(); }
    static void process() { gui::Application::instance().processmessages(); }

    // Records every event a control receives as text, e.g. "click A", "move A 3,4", "leave A".
    void watch(gui::Control& c) {
        // The callbacks append to the fixture's log, so events of several watched controls end up
        // in one sequence and their order can be checked too.
        c.on_click = [this](gui::Control& s) { log.push_back("click " + s.name()); };
        // The coordinates are relative to the control: the window point 12,15 over a control
        // placed at 10,10 is logged as 2,5.
        c.on_mouse_move = [this](gui::Control& s, int x, int y) {
            log.push_back("move " + s.name() + " " + std::to_string(x) + "," + std::to_string(y));
        };
        c.on_mouse_leave = [this](gui::Control& s) { log.push_back("leave " + s.name()); };
    }

    struct Box {
        gui::BoxKind kind;
        std::string text;
    };
    std::vector<Box> boxes;
    std::vector<std::string> log;
    // Declared last, so it is destroyed before boxes and log, which the callbacks write to. The
    // controls are locals of the test bodies and are gone before it.
    gui::Window window{"test", 100, 80};
};

// Gives the stacking order from the bottom up: the last name is the control in front.
std::vector<std::string> names(const gui::Window& w) {
    std::vector<std::string> out;
    for (const gui::Control* c : w.controls()) out.push_back(c->name());
    return out;
}

TEST_F(GuiWindow, HitTestTakesTheTopmostShownEnabledControl) {
    gui::Picture back("back", {0, 0, 100, 80});
    gui::Label lower("lower", {10, 10, 30, 30});
    gui::Label upper("upper", {20, 20, 30, 30});
    upper.set_transparent(true);  // paints nothing, still takes the pointer
    // The list type is spelled out because pointers to Picture and to Label have no common type
    // the compiler could deduce. Controls added later lie above earlier ones.
    for (gui::Control* c : std::initializer_list<gui::Control*>{&back, &lower, &upper}) window.add(*c);

    // The point lies in all three rectangles, as lower spans 10 to 39 and upper 20 to 49 on both
    // axes.
    EXPECT_EQ(window.hit_test(25, 25), &upper);
    EXPECT_EQ(window.hit_test(15, 15), &lower);
    EXPECT_EQ(window.hit_test(5, 5), &back);
    EXPECT_EQ(window.hit_test(49, 49), &upper);
    EXPECT_EQ(window.hit_test(50, 50), &back);  // right and bottom edges are outside
    EXPECT_EQ(window.hit_test(100, 10), nullptr);

    // A disabled control does not block the pointer: the search goes on to the next one below.
    // Hiding has the same effect, and enabling again gives the control back its old place in the
    // stack.
    upper.set_enabled(false);
    EXPECT_EQ(window.hit_test(25, 25), &lower);
    lower.hide();
    EXPECT_EQ(window.hit_test(25, 25), &back);
    upper.set_enabled(true);
    EXPECT_EQ(window.hit_test(25, 25), &upper);

    // Moving one control to either end keeps the order of the others.
    window.bring_to_front(back);
    EXPECT_EQ(names(window), (std::vector<std::string>{"lower", "upper", "back"}));
    EXPECT_EQ(window.hit_test(25, 25), &back);
    window.send_to_back(upper);
    EXPECT_EQ(names(window), (std::vector<std::string>{"upper", "lower", "back"}));
    window.send_to_back(back);
    EXPECT_EQ(names(window), (std::vector<std::string>{"back", "upper", "lower"}));
    EXPECT_EQ(window.hit_test(25, 25), &upper);
}

TEST_F(GuiWindow, ClicksArriveThroughSdlEvents) {
    gui::Label a("A", {0, 0, 50, 80});
    gui::Label b("B", {50, 0, 50, 80});
    gui::Label cover("cover", {0, 0, 100, 40});
    cover.set_transparent(true);
    for (gui::Label* l : {&a, &b, &cover}) {
        window.add(*l);
        watch(*l);
    }
    show();
    // The first point is below cover and reaches A. The second lies in both B and cover, and cover
    // takes it although it paints nothing.
    click(10, 60);
    click(60, 10);
    process();
    EXPECT_EQ(log, (std::vector<std::string>{"click A", "click cover"}));

    log.clear();
    button(SDL_MOUSEBUTTONDOWN, 10, 60);  // pressed on A, released on B: no click
    button(SDL_MOUSEBUTTONUP, 60, 60);
    button(SDL_MOUSEBUTTONDOWN, 60, 60, SDL_BUTTON_RIGHT);
    button(SDL_MOUSEBUTTONUP, 60, 60, SDL_BUTTON_RIGHT);
    process();
    EXPECT_EQ(log, std::vector<std::string>{});

    // With cover hidden, 60,10 lies only on the disabled B and is lost, while 10,10 now reaches A.
    cover.hide();
    b.set_enabled(false);
    click(60, 10);
    click(10, 10);
    process();
    EXPECT_EQ(log, std::vector<std::string>{"click A"});
}

TEST_F(GuiWindow, PointerLeaveReachesTheLastControlEvenWhenHidden) {
    gui::Label slot("slot", {10, 10, 20, 10});
    gui::Label other("other", {50, 10, 20, 10});
    for (gui::Label* l : {&slot, &other}) {
        window.add(*l);
        watch(*l);
    }
    show();
    move(12, 15);
    move(13, 16);
    process();
    EXPECT_EQ(log, (std::vector<std::string>{"move slot 2,5", "move slot 3,6"}));

    log.clear();
    slot.hide();  // as a command slot is hidden by the click that chose it
    // No control is left under this point, so slot gets its leave although it is hidden. The next
    // move must not tell it a second time.
    move(13, 16);
    move(55, 12);
    process();
    EXPECT_EQ(log, (std::vector<std::string>{"leave slot", "move other 5,2"}));

    log.clear();
    window_event(SDL_WINDOWEVENT_LEAVE);
    // The window's own leave event has already told other, so a move over the empty part of the
    // window logs nothing more.
    move(90, 70);
    process();
    EXPECT_EQ(log, std::vector<std::string>{"leave other"});
}

// A control is told of each move over it, and once of the pointer leaving it.
TEST_F(GuiWindow, PointerMovesThenLeaves) {
    gui::Label slot("slot", {10, 10, 20, 10});
    gui::Label other("other", {50, 10, 20, 10});
    for (gui::Label* l : {&slot, &other}) {
        window.add(*l);
        watch(*l);
    }
    show();
    move(12, 15);
    move(13, 16);
    move(55, 12);
    // Nothing lies at 90,70, so other is left here. The window's leave event that follows finds no
    // control under the pointer and adds no entry.
    move(90, 70);
    window_event(SDL_WINDOWEVENT_LEAVE);
    // Coming back after the leave begins a new series of moves, without another leave first.
    move(56, 12);
    process();
    EXPECT_EQ(log, (std::vector<std::string>{"move slot 2,5", "move slot 3,6", "leave slot", "move other 5,2",
                                             "leave other", "move other 6,2"}));
}

// Every key reaches the key handler as the toolkit's event: the character it types (one at a time,
// Enter as CR) and its name. A key-down and the text that follows it are one event.
TEST_F(GuiWindow, TypedCharactersAndEnterReachTheKeyHandler) {
    std::vector<std::string> keys;
    // The bar keeps the two halves apart, so an empty one shows: Escape types nothing and is
    // recorded as "|Escape".
    window.on_key = [&](const gui::Event& k) { keys.push_back(k.text + "|" + k.key); };
    show();
    text("1");
    text(" ");
    // The literal is split because a hex escape takes in every hex digit after it: \x82 directly
    // followed by 4 would be read as one escape. The whole is one SDL text event that must give
    // three key events.
    text("a\xE3\x81\x82"
         "4");
    key(SDLK_RETURN);
    // Types the same CR as the main Enter key but keeps a name of its own, so a handler can tell
    // them apart.
    key(SDLK_KP_ENTER);
    key(SDLK_ESCAPE);
    // This key-down and the text after it must give the single entry "2|2". The "1" above came as
    // text with no key-down and still gets a key name.
    key(SDLK_2);
    text("2");
    process();
    EXPECT_EQ(keys, (std::vector<std::string>{"1|1", " | ", "a|a", "\xE3\x81\x82|\xE3\x81\x82", "4|4", "\r|Return",
                                              "\r|Keypad Enter", "|Escape", "2|2"}));
}

TEST_F(GuiWindow, ClosingHidesTheWindowAndEndsTheLoop) {
    show();
    EXPECT_TRUE(window.shown());
    window_event(SDL_WINDOWEVENT_CLOSE);
    process();
    EXPECT_FALSE(window.shown());
    // The flag belongs to the shared application and outlasts this window, until TearDown lifts
    // it.
    EXPECT_TRUE(gui::Application::instance().terminated());
}

// Frames go to a buffer before the window is shown and to the window's surface while it is; the
// last frame stays readable after closing, and later changes are drawn over it.
TEST_F(GuiWindow, TheLastFrameOutlivesShowingAndClosing) {
    // Reads what SDL presents, past the window's own pixel(). The surface is fetched at each call,
    // because SDL may replace it when the window changes. Rows are found by pitch, which counts
    // bytes and may exceed the width, and pixels are read as 32-bit values.
    auto on_screen = [&](int x, int y) {
        const SDL_Surface* s = SDL_GetWindowSurface(window.sdl_window());
        Uint8 r, g, b;
        const auto* row = static_cast<const std::uint8_t*>(s->pixels) + std::ptrdiff_t{y} * s->pitch;
        SDL_GetRGB(reinterpret_cast<const std::uint32_t*>(row)[x], s->format, &r, &g, &b);
        return Color{r, g, b};
    };
    // Three different colours, none of them black, so a pixel tells which frame it comes from and
    // an empty buffer cannot pass.
    const Color a{10, 20, 30}, b{40, 50, 60}, c{70, 80, 90};
    gui::Label ground("ground", {0, 0, 100, 80});
    ground.set_color(a);
    window.add(ground);
    window.update();
    EXPECT_EQ(window.pixel(50, 50), a);

    show();
    EXPECT_EQ(on_screen(50, 50), a);
    ground.set_color(b);
    process();
    EXPECT_EQ(window.pixel(50, 50), b);
    EXPECT_EQ(on_screen(50, 50), b);

    window_event(SDL_WINDOWEVENT_CLOSE);
    process();
    // If the window were still shown, the checks below would read its live surface and prove
    // nothing about the kept frame.
    ASSERT_FALSE(window.shown());
    EXPECT_EQ(window.pixel(50, 50), b);
    // The patch covers just the top left corner: 5,5 must take the new colour, while 50,50 shows
    // that the rest of the old frame is still there.
    gui::Label patch("patch", {0, 0, 10, 10});
    patch.set_color(c);
    window.add(patch);
    window.update();
    EXPECT_EQ(window.pixel(5, 5), c);
    EXPECT_EQ(window.pixel(50, 50), b);

    // Closing ended the loop, so the flag is lifted before the window is shown a second time.
    gui::Application::instance().cancel_terminate();
    show();
    EXPECT_EQ(on_screen(5, 5), c);
    EXPECT_EQ(on_screen(50, 50), b);
    EXPECT_EQ(window.pixel(50, 50), b);
}

TEST_F(GuiWindow, EveryPropertyChangeAsksForARepaint) {
    gui::Label label("label", {0, 0, 10, 10});
    gui::Picture picture("picture", {0, 0, 10, 10});
    window.add(label);
    window.add(picture);
    const std::uint8_t rgb[3] = {1, 2, 3};
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    // The changes add up, as nothing is undone between them. From "hide" on the label is hidden,
    // so disabling, resizing and moving a hidden label must ask for a repaint too.
    const Change changes[] = {
        {"caption", [&] { label.set_caption("x"); }},
        {"colour",
         [&] {
             label.set_color({1, 2, 3});
         }},
        {"transparent label", [&] { label.set_transparent(true); }},
        {"alignment", [&] { label.set_alignment(gui::Label::Align::right); }},
        {"hide", [&] { label.hide(); }},
        {"disable", [&] { label.set_enabled(false); }},
        {"bounds",
         [&] {
             label.set_bounds({1, 1, 5, 5});
         }},
        {"move", [&] { label.move_to(3, 3); }},
        {"picture", [&] { picture.set_picture(gui::Bitmap::from_rgb(1, 1, rgb)); }},
        {"transparent picture", [&] { picture.set_transparent(true); }},
        {"stacking", [&] { window.send_to_back(picture); }},
    };
    for (const Change& c : changes) {
        // A whole repaint clears the dirty flag, so if it is set afterwards, the one change
        // applied in between has set it.
        window.repaint();
        ASSERT_FALSE(window.dirty());
        c.apply();
        EXPECT_TRUE(window.dirty()) << c.what;
    }
}

// A picture whose bottom-left pixel is the key colour K = (10, 20, 30); the other pixels are K
// one step off in each channel, and K again at the top right.
gui::Bitmap keyed_picture() {
    const std::uint8_t rgb[] = {
        11, 20, 30, 10, 21, 30, 10, 20, 31, 10, 20, 30,  // top row
        9,  20, 30, 10, 19, 30, 10, 20, 29, 0,  0,  0,   //
        10, 20, 30, 50, 60, 70, 10, 20, 30, 90, 90, 90,  // bottom row: K first
    };
    // Rows go in from the top, so the key colour lies at 0,2, 2,2 and 3,0. The near misses fail
    // any comparison that is not exact, and the black pixel at 3,1 must be drawn as black, not
    // taken for empty.
    return gui::Bitmap::from_rgb(4, 3, rgb);
}

TEST_F(GuiWindow, TransparentPictureLeavesOnlyItsKeyColourUndrawn) {
    gui::Label ground("ground", {0, 0, 100, 80});
    ground.set_color({200, 0, 0});
    gui::Picture chara("chara", {10, 10, 20, 20});
    window.add(ground);
    window.add(chara);
    chara.set_picture(keyed_picture());
    chara.set_transparent(true);
    window.repaint();

    const Color red{200, 0, 0};
    // A second copy of the picture supplies the expected colours, untouched by the control and its
    // transparency.
    const gui::Bitmap source = keyed_picture();
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            const Color own = source.pixel(x, y);
            // For example, 3,0 holds the key and shows the ground's red, while 0,0 is 11, 20, 30,
            // one step off in red, and must appear as it is.
            const Color expected = own == Color{10, 20, 30} ? red : own;
            EXPECT_EQ(window.pixel(10 + x, 10 + y), expected) << x << "," << y;
        }
    }
    // The control is 20 × 20 but the picture only 4 × 3: 14,10 is the first pixel to its right and
    // 10,13 the first below it. Both lie inside the control and show the ground.
    EXPECT_EQ(window.pixel(14, 10), red);  // nothing beyond the picture
    EXPECT_EQ(window.pixel(10, 13), red);

    // Without transparency the key pixels are drawn like the others: 10,12 is the picture's 0,2
    // and 13,10 its 3,0.
    chara.set_transparent(false);
    window.repaint();
    EXPECT_EQ(window.pixel(10, 12), (Color{10, 20, 30}));
    EXPECT_EQ(window.pixel(13, 10), (Color{10, 20, 30}));
}

TEST_F(GuiWindow, OneBitPictureUsesWhiteAsItsKey) {
    // 3 × 2, one bit per pixel: bottom row black, white, black; top row white, black, white.
    // clang-format off
    const std::uint8_t bmp[] = {
        'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 62, 0, 0, 0,             // file header
        40, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 1, 0, 1, 0,           // size, width, height, planes, bits
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 255, 255, 255, 0,                               // palette: black, white
        0b0100'0000, 0, 0, 0, 0b1010'0000, 0, 0, 0,                 // bottom row, then top row
    };
    // clang-format on
    gui::Label ground("ground", {0, 0, 100, 80});
    ground.set_color({0, 0, 200});
    gui::Picture chara("chara", {0, 0, 3, 2});
    window.add(ground);
    window.add(chara);
    chara.set_picture(gui::Bitmap::from_bmp_bytes(bmp));
    // The white key applies to one-bit pictures, so the checks below mean nothing unless the
    // bitmap still knows that it was one.
    ASSERT_TRUE(chara.picture().monochrome());
    chara.set_transparent(true);
    window.repaint();
    const Color blue{0, 0, 200}, black{0, 0, 0};
    // BMP rows are stored from the bottom, so the bits 010 land at y 1 and 101 at y 0. A zero bit
    // is black and is drawn; a one bit is white and lets the ground through.
    EXPECT_EQ(window.pixel(0, 1), black);  // the bottom-left pixel is drawn: white is the key
    EXPECT_EQ(window.pixel(1, 1), blue);
    EXPECT_EQ(window.pixel(0, 0), blue);
    EXPECT_EQ(window.pixel(1, 0), black);
}

TEST_F(GuiWindow, PictureIsClippedToItsControlAndNeverScaled) {
    // The later pictures of 3 × 2 and 23 × 11 read from the start of this same buffer, which is
    // larger than either needs.
    std::vector<std::uint8_t> rgb(50 * 40 * 3, 255);  // white, 50 × 40
    gui::Label ground("ground", {0, 0, 100, 80});
    gui::Picture big("big", {5, 5, 20, 10});
    window.add(ground);
    window.add(big);
    big.set_picture(gui::Bitmap::from_rgb(50, 40, rgb.data()));
    window.repaint();
    const Color white{255, 255, 255}, black{0, 0, 0};
    EXPECT_EQ(window.pixel(5, 5), white);
    // The last pixel inside the control, as 5 + 20 - 1 = 24 and 5 + 10 - 1 = 14. One step further
    // right or down the ground shows.
    EXPECT_EQ(window.pixel(24, 14), white);
    EXPECT_EQ(window.pixel(25, 5), black);
    EXPECT_EQ(window.pixel(5, 15), black);
    EXPECT_EQ(window.pixel(4, 4), black);

    // A picture smaller than its control is not stretched: it ends at 7,6 and leaves the rest to
    // the ground.
    big.set_picture(gui::Bitmap::from_rgb(3, 2, rgb.data()));
    window.repaint();
    EXPECT_EQ(window.pixel(7, 6), white);
    EXPECT_EQ(window.pixel(8, 6), black);
    EXPECT_EQ(window.pixel(7, 7), black);

    gui::Picture cursor("cursor", {40, 40, 1, 1});
    window.add(cursor);
    cursor.set_autosize(true);
    cursor.set_picture(gui::Bitmap::from_rgb(23, 11, rgb.data()));
    // The picture came after autosize was switched on, so the control took its size and kept its
    // top left corner.
    EXPECT_EQ(cursor.bounds(), (Rect{40, 40, 23, 11}));
}

// Opening the same families at the same height again gives the same shared face, so labels and the
// reference drawing use one font object.
std::shared_ptr<gui::Font> text_font() { return gui::Font::open({"ＭＳ Ｐゴシック", "MS PGothic", "IPAPGothic"}, 13); }

// Pixels of a label drawn white on black, as rows of the window's back buffer.
struct Drawn {
    std::vector<std::vector<bool>> lit;  // [y][x]: any channel above zero
    // The area is half-open: x1 and y1 are the first column and row outside it. Nothing is checked
    // against the size of lit, so callers must stay within the window.
    bool any(int x0, int y0, int x1, int y1) const {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (lit[y][x]) return true;
        return false;
    }
};

// The labels drawn are transparent over a black opaque label covering the window.
Drawn draw(gui::Window& window) {
    // The whole window is repainted first, so the result does not depend on what was marked as
    // changed.
    window.repaint();
    Drawn d;
    for (int y = 0; y < window.client_height(); ++y) {
        d.lit.emplace_back();
        for (int x = 0; x < window.client_width(); ++x) {
            const Color c = window.pixel(x, y);
            d.lit.back().push_back(c.r || c.g || c.b);
        }
    }
    return d;
}

TEST_F(GuiWindow, LabelFillsWhenOpaqueAndDrawsOnlyTextWhenTransparent) {
    gui::Label ground("ground", {0, 0, 100, 80});
    ground.set_color({1, 2, 3});
    gui::Label frame("frame", {10, 10, 30, 20});
    frame.set_color({93, 74, 64});
    window.add(ground);
    window.add(frame);
    window.repaint();
    EXPECT_EQ(window.pixel(10, 10), (Color{93, 74, 64}));
    // Bounds of 30 × 20 from 10,10 end at 39,29, and 40,29 is already ground.
    EXPECT_EQ(window.pixel(39, 29), (Color{93, 74, 64}));
    EXPECT_EQ(window.pixel(40, 29), (Color{1, 2, 3}));

    frame.set_transparent(true);
    frame.set_font(text_font(), {255, 255, 255});
    frame.set_caption(gui::sjis("あ"));
    window.repaint();
    EXPECT_EQ(window.pixel(10, 10), (Color{1, 2, 3}));
    EXPECT_EQ(window.pixel(39, 29), (Color{1, 2, 3}));
    bool text_drawn = false;
    // One glyph of a 13 px face fits in the rows and columns 10 to 22. The ground's red is 1, so a
    // value above 128 can only come from the white text.
    for (int y = 10; y < 23; ++y)
        for (int x = 10; x < 23; ++x) text_drawn |= window.pixel(x, y).r > 128;
    EXPECT_TRUE(text_drawn);
}

TEST_F(GuiWindow, LabelBreaksLinesAndClipsToItsRectangle) {
    gui::Label ground("ground", {0, 0, 100, 80});
    window.add(ground);
    gui::Label mes("mes", {10, 10, 60, 50});
    mes.set_transparent(true);
    mes.set_font(text_font(), {255, 255, 255});
    window.add(mes);
    // The bands checked below are 13 px high; with another line step the ink would fall into other
    // bands and the failures would mislead.
    ASSERT_EQ(text_font()->line_skip(), 13);

    struct Case {
        const char* caption;
        std::vector<bool> lines;  // whether line 1, 2, 3, 4 (13 px each from y 10) holds ink
    };
    // CR LF counts as one break, LF or CR alone as one each, and two breaks in a row leave an
    // empty line between them.
    const Case cases[] = {
        {"A\r\nB\r\nC", {true, true, true, false}},
        {"A\nB\rC", {true, true, true, false}},
        {"A\r\n\r\nC", {true, false, true, false}},
        {"A\r\nB\r\nC\r\nD\r\nE", {true, true, true, true}},  // the fourth is cut at y 60
        {"", {false, false, false, false}},
    };
    for (const Case& c : cases) {
        mes.set_caption(c.caption);
        const Drawn d = draw(window);
        for (int line = 0; line < 4; ++line) {
            // The bands start at 10, 23, 36 and 49. The fourth would run to 62, but the label ends
            // at 60.
            const int top = 10 + 13 * line;
            EXPECT_EQ(d.any(10, top, 70, std::min(top + 13, 80)), c.lines[line]) << c.caption << " line " << line + 1;
        }
        EXPECT_FALSE(d.any(0, 60, 100, 80)) << c.caption;  // nothing below the label
        EXPECT_FALSE(d.any(70, 0, 100, 80)) << c.caption;
    }

    mes.set_caption("WWWWWWWWWWWWWWWWWWWW");  // far wider than 60 px: cut, not wrapped
    const Drawn wide = draw(window);
    // Ink in the label's last ten columns shows that the text runs up to the edge. No ink from y
    // 23 down shows that it did not wrap.
    EXPECT_TRUE(wide.any(60, 10, 70, 23));
    EXPECT_FALSE(wide.any(10, 23, 70, 60));
    EXPECT_FALSE(wide.any(70, 0, 100, 80));
}

TEST_F(GuiWindow, LabelAlignsRightAndCentresVertically) {
    gui::Label ground("ground", {0, 0, 100, 80});
    window.add(ground);
    gui::Label slot("slot", {10, 10, 80, 27});
    slot.set_transparent(true);
    slot.set_font(text_font(), {255, 255, 255});
    slot.set_caption("I");
    window.add(slot);
    Drawn d = draw(window);
    // "I" is narrow enough to lie in the first ten columns of the label, so the side it is aligned
    // to can be told from where the ink is.
    EXPECT_TRUE(d.any(10, 10, 20, 23));
    EXPECT_FALSE(d.any(20, 0, 100, 80));

    slot.set_alignment(gui::Label::Align::right);
    d = draw(window);
    // The label ends before x 90, so text aligned right must lie within 80 to 89.
    EXPECT_TRUE(d.any(80, 10, 90, 23));
    EXPECT_FALSE(d.any(0, 0, 80, 80));

    // In the window the line starts at 10 + (27 - 13) / 2 = 17 and ends before 30, so no row above
    // or below may hold ink.
    slot.set_vertical_centre(true);  // one 13 px line in 27 px: starts 7 px down
    d = draw(window);
    EXPECT_FALSE(d.any(0, 0, 100, 17));
    EXPECT_TRUE(d.any(80, 17, 90, 30));
    EXPECT_FALSE(d.any(0, 30, 100, 80));
}

// What SDL_ttf draws for a UTF-8 text, white over black, for comparison with a label.
std::vector<std::vector<Color>> reference(const std::string& utf8, int width, int height) {
    std::vector<std::vector<Color>> out(height, std::vector<Color>(width));
    // The format is fixed so that the shifts by 16, 8 and 0 below give red, green and blue.
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_XRGB8888);
    SDL_FillRect(target, nullptr, 0);
    // Blended text carries its coverage as alpha, so the blit onto black gives the same grey edges
    // that a label should show.
    SDL_Surface* text = TTF_RenderUTF8_Blended(text_font()->ttf(), utf8.c_str(), SDL_Color{255, 255, 255, 255});
    SDL_BlitSurface(text, nullptr, target, nullptr);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The pitch is in bytes, so it is divided by 4 to step through 32-bit pixels.
            const std::uint32_t v = static_cast<const std::uint32_t*>(target->pixels)[y * target->pitch / 4 + x];
            out[y][x] = {static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
                         static_cast<std::uint8_t>(v)};
        }
    }
    // Both surfaces were made here and belong to this function.
    SDL_FreeSurface(text);
    SDL_FreeSurface(target);
    return out;
}

TEST_F(GuiWindow, AmpersandUnderlinesTheNextCharacterAndDoubledDrawsOne) {
    gui::Label label("label", {0, 0, 100, 20});
    label.set_font(text_font(), {255, 255, 255});
    window.add(label);
    auto drawn = [&](const std::string& caption) {
        label.set_caption(caption);
        window.repaint();
        // The same 20 rows of 100 as reference() is asked for, so two drawings can be compared
        // whole. The label starts at 0,0, so its coordinates are the window's.
        std::vector<std::vector<Color>> out(20, std::vector<Color>(100));
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 100; ++x) out[y][x] = window.pixel(x, y);
        return out;
    };
    EXPECT_EQ(drawn("A&&B"), reference("A&B", 100, 20));
    EXPECT_EQ(drawn("A&"), reference("A&", 100, 20));  // a lone "&" at the end stays

    // "A&B": the text "AB" with a line under B only, on the row below the baseline.
    int a_width = 0, ab_width = 0, h = 0;
    // The underline runs from the width of "A" to the width of "AB", so it covers exactly what B
    // adds to the text.
    TTF_SizeUTF8(text_font()->ttf(), "A", &a_width, &h);
    TTF_SizeUTF8(text_font()->ttf(), "AB", &ab_width, &h);
    // The rows above the baseline are 0 to ascent - 1, so the row numbered ascent is the first
    // below it.
    const int row = TTF_FontAscent(text_font()->ttf());
    const auto marked = drawn("A&B");
    const auto plain = reference("AB", 100, 20);
    const Color white{255, 255, 255};
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 100; ++x) {
            // Outside the underline, each pixel must match the plain "AB": the mark takes up no
            // room and does not move the letters.
            if (y == row && x >= a_width && x < ab_width)
                EXPECT_EQ(marked[y][x], white) << x << "," << y;
            else
                EXPECT_EQ(marked[y][x], plain[y][x]) << x << "," << y;
        }
    }
}

TEST_F(GuiWindow, CaptionChangesKeepUnchangedLinesDrawnTheSame) {
    gui::Label ground("ground", {0, 0, 100, 80});
    window.add(ground);
    gui::Label mes("mes", {0, 0, 100, 50});
    mes.set_transparent(true);
    mes.set_font(text_font(), {255, 255, 255});
    window.add(mes);
    mes.set_caption("abc\r\nxy");
    const Drawn before = draw(window);
    mes.set_caption("abc\r\nxyz");
    const Drawn after = draw(window);
    // The first line fills rows 0 to 12 and must not change when a letter is added to the second.
    for (int y = 0; y < 13; ++y) EXPECT_EQ(before.lit[y], after.lit[y]) << y;
    mes.set_caption("abc");
    const Drawn shorter = draw(window);
    // The label is transparent, so taking its second line away must leave the ground's black there
    // and no old ink.
    EXPECT_FALSE(shorter.any(0, 13, 100, 50));
}

TEST(GuiFont, FindsAJapaneseProportionalFaceThirteenPixelsHigh) {
    const auto font = text_font();
    ASSERT_TRUE(font);
    EXPECT_EQ(std::string(TTF_FontFaceFamilyName(font->ttf())), "IPAPGothic");
    EXPECT_FALSE(TTF_FontFaceIsFixedWidth(font->ttf()));
    EXPECT_EQ(TTF_FontHeight(font->ttf()), 13);
    EXPECT_EQ(font->line_skip(), 13);
    EXPECT_EQ(font->pixel_height(), 13);
    // Pointers are compared: the second call must hand back the same object, not an equal one.
    EXPECT_EQ(text_font(), font);  // opened once and shared

    // A family that is not installed falls back to a proportional Japanese face, never to
    // whatever fontconfig would substitute for the name.
    const auto fallback = gui::Font::open({"No Such Face"}, 13);
    EXPECT_EQ(fallback->file(), font->file());
    // A family that is installed is used by its own name and does not give way to the proportional
    // fallback.
    const auto fixed = gui::Font::open({"IPAGothic"}, 13);
    EXPECT_EQ(std::string(TTF_FontFaceFamilyName(fixed->ttf())), "IPAGothic");
}

// The face read whole into memory is a face of its own that measures every text as the face read
// glyph by glyph does: more distinct glyphs than SDL_ttf caches, kana, kanji, Latin and kerned pairs.
TEST(GuiFont, TheMappedFaceMeasuresAsTheFaceReadAsNeeded) {
    const auto as_needed = text_font();
    // The way of reading is part of what makes a face shared: the same families and height give
    // another object here, yet asking twice for a mapped one gives the same.
    const auto mapped = gui::Font::open(as_needed->families(), 13, gui::Font::Reading::mapped);
    ASSERT_NE(mapped, as_needed);
    EXPECT_EQ(mapped, gui::Font::open(as_needed->families(), 13, gui::Font::Reading::mapped));
    EXPECT_EQ(mapped->file(), as_needed->file());
    EXPECT_EQ(mapped->line_skip(), as_needed->line_skip());
    // Linux lists the files mapped into the process here. Finding the font's path shows that it
    // really is mapped, which equal measurements alone could not.
    std::ifstream maps("/proc/self/maps");
    const std::string mappings((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
    EXPECT_NE(mappings.find(mapped->file()), std::string::npos);
    std::vector<std::string> texts;  // Shift-JIS
    for (const char* utf8 :
         {"AVAWATo. Yes, LTA", "「はい」、そう。", "ｶﾀｶﾅ　全角　ＡＢＣ",
          "あいうえおかきくけこさしすせそたちつてとなにぬねの", "アイウエオカキクケコサシスセソタチツテトナニヌネノ"})
        texts.push_back(gui::sjis(utf8));
    for (unsigned lead = 0x89; lead <= 0x8B; ++lead) {  // three rows of kanji, half a row a text
        for (unsigned first : {0x40u, 0x80u}) {
            std::string text;
            // Shift-JIS has no trail byte 0x7F, so the first half of a row ends at 0x7E and the
            // second begins at 0x80. Each text gets 63 characters, 378 over the six texts.
            for (unsigned trail = first; trail < first + 0x3F; ++trail)
                if (trail != 0x7F) text += {static_cast<char>(lead), static_cast<char>(trail)};
            texts.push_back(text);
        }
    }
    for (const std::string& text : texts) {
        // Two faces that both failed to measure would agree at zero, so the width must be more
        // than that.
        EXPECT_GT(as_needed->width(text), 0);
        EXPECT_EQ(mapped->width(text), as_needed->width(text)) << gui::to_utf8(text);
    }
}

}  // namespace

// The loop repaints only the rectangles that changed; after each change the back buffer and the
// window's surface must hold exactly what a repaint of the whole window gives.
TEST_F(GuiWindow, RepaintOfWhatChangedEqualsAWholeRepaint) {
    // The controls overlap on purpose: chara lies partly under frame, mes draws over frame, and
    // clicks covers the window without painting. A partial repaint must therefore redraw the
    // layers below and above a change in their order.
    gui::Label ground("ground", {0, 0, 100, 80});
    ground.set_color({30, 60, 90});
    gui::Picture chara("chara", {20, 10, 40, 50});
    chara.set_transparent(true);
    gui::Label frame("frame", {5, 40, 60, 30});
    frame.set_color({93, 74, 64});
    gui::Label mes("mes", {10, 45, 50, 20});
    mes.set_transparent(true);
    mes.set_font(text_font(), {255, 255, 255});
    gui::Label slot("slot", {70, 5, 25, 30});
    slot.set_color({200, 10, 10});
    slot.set_font(text_font(), {255, 255, 255});
    slot.set_vertical_centre(true);
    slot.set_alignment(gui::Label::Align::right);
    gui::Label clicks("clicks", {0, 0, 100, 80});
    clicks.set_transparent(true);
    for (gui::Control* c : std::initializer_list<gui::Control*>{&ground, &chara, &frame, &mes, &slot, &clicks})
        window.add(*c);
    show();

    std::vector<std::uint8_t> rgb(12 * 12 * 3, 0);
    // Red takes the offset modulo 256, which gives each of the 144 pixels its own value, so a
    // misplaced part shows. The bottom left pixel, at offset 396, has 140, and no other shares
    // this key colour.
    for (std::size_t i = 0; i < rgb.size(); i += 3) rgb[i] = static_cast<std::uint8_t>(i);
    // Takes a function that reads one pixel and collects the client area row by row, so that the
    // back buffer and the surface give lists that compare directly.
    auto frame_of = [&](auto read) {
        std::vector<std::uint32_t> px;
        for (int y = 0; y < window.client_height(); ++y)
            for (int x = 0; x < window.client_width(); ++x) px.push_back(read(x, y));
        return px;
    };
    // Packs the channels the same way as screen below, so the surface's own pixel format does not
    // matter in the comparison.
    auto back = [&](int x, int y) {
        const Color c = window.pixel(x, y);
        return std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b;
    };
    auto screen = [&](int x, int y) {
        const SDL_Surface* s = SDL_GetWindowSurface(window.sdl_window());
        Uint8 r, g, b;
        const auto* row = static_cast<const std::uint8_t*>(s->pixels) + std::ptrdiff_t{y} * s->pitch;
        SDL_GetRGB(reinterpret_cast<const std::uint32_t*>(row)[x], s->format, &r, &g, &b);
        return std::uint32_t{r} << 16 | std::uint32_t{g} << 8 | b;
    };
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    // Each change builds on the ones before it: frame is hidden when two places change at once,
    // and only the last entry shows it again. Moved to 90,70, slot keeps just 10 × 10 px inside
    // the window.
    const Change changes[] = {
        {"caption", [&] { mes.set_caption("ab"); }},
        {"caption grows", [&] { mes.set_caption("abcd\r\nx"); }},
        {"a mark", [&] { mes.set_caption("abcd\r\n&xy"); }},
        {"centred text", [&] { slot.set_caption("ab"); }},
        {"centred text, one line more", [&] { slot.set_caption("ab\r\ncd"); }},
        {"blank label to the back", [&] { window.send_to_back(clicks); }},
        {"picture", [&] { chara.set_picture(gui::Bitmap::from_rgb(12, 12, rgb.data())); }},
        {"move under the frame", [&] { chara.move_to(30, 35); }},
        {"frame colour",
         [&] {
             frame.set_color({1, 2, 3});
         }},
        {"hide the frame", [&] { frame.hide(); }},
        {"two places at once",
         [&] {
             // These two controls lie apart, so a single pass has to handle two separate areas.
             slot.set_color({230, 63, 133});
             mes.set_caption("q");
         }},
        {"to the front", [&] { window.bring_to_front(chara); }},
        {"to the back", [&] { window.send_to_back(ground); }},
        {"move off the edge", [&] { slot.move_to(90, 70); }},
        {"show again", [&] { frame.show(); }},
    };
    for (const Change& c : changes) {
        c.apply();
        // The loop itself does the partial repaint here; calling repaint() instead would draw
        // everything and hide a rectangle that was missed.
        process();
        ASSERT_FALSE(window.dirty()) << c.what;
        // Both readings are taken before the whole repaint below, which would put right what the
        // partial one left wrong.
        const auto partial = frame_of(back);
        EXPECT_EQ(frame_of(screen), partial) << c.what;
        window.repaint();
        EXPECT_EQ(frame_of(back), partial) << c.what;
    }
}

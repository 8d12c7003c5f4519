// The boxes under SDL's dummy driver: the layout of long texts (wrapped, then cut), the real box
// in its own loop (where it goes, what the game window shows under it, what reaches the
// terminal), and a missing face, which ends the program instead of throwing out of the error path.
#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/application.h"
#include "gui/boxes.h"
#include "gui/error.h"
#include "gui/label.h"
#include "gui/text.h"
#include "gui/window.h"
#include "tests/support/events.h"

namespace {

// Tests gui::Box in two ways. The layout tests build a Box straight from a font and maximum sizes,
// then check its lines, its size and its drawn pixels. The GuiBox tests go through
// Application::show_error: as the box window appears, the fixture's event watch runs the test's
// on_box hook and queues a Return, so the box's own loop ends and the call comes back. The
// Application is one shared instance, so SetUp resets its state before each test and a test puts
// back the box font it changed.
const std::vector<std::string> face{"IPAPGothic"};

// Each digit is one byte and nothing in the run offers a natural break, so the box has to split
// inside it. The result is in the encoding of gui::sjis and must pass through gui::to_utf8 before
// it is compared with a box's lines.
std::string conversion_error(std::size_t digits) {
    return gui::sjis("'") + std::string(digits, '7') + gui::sjis("' は整数ではありません.");
}

// Lines are put together with nothing between them, so the result equals the source text only
// where every break came from wrapping; line breaks of the text itself are lost.
std::string joined(const gui::Box& box) {
    std::string all;
    for (const std::string& line : box.lines()) all += line;
    return all;
}

TEST(GuiBoxLayout, LongTextsAreWrappedToTheWidthAndCutToTheHeight) {
    // The last argument 0 keeps a driver already chosen in the environment. This has to come
    // before initialize(), since SDL reads the variable when its video part starts.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    gui::Application::instance().initialize();
    const auto font = gui::Font::open(face, 13);
    // The three UTF-8 bytes of "…", which is why the checks below take off the last 3 bytes of a
    // line.
    const std::string ellipsis = "\xE2\x80\xA6";
    struct Case {
        const char* name;
        std::string text;
        int max_w, max_h;
        bool cut;
    };
    // The 2,500-byte text stands here twice: whole at 1024 x 768 but cut at 400 x 300, so the cut
    // depends on the room given and not on the length alone. The 200 line breaks reach the cut
    // through height only.
    const Case cases[] = {
        {"one short line", gui::sjis("また遊びに来てくださいね"), 1024, 768, false},
        {"a number of 1,000 bytes", conversion_error(1000), 1024, 768, false},
        {"a number of 2,500 bytes", conversion_error(2500), 1024, 768, false},
        {"a number of 2,500 bytes on a small screen", conversion_error(2500), 400, 300, true},
        {"40,000 bytes", conversion_error(40000), 1024, 768, true},
        {"many short lines", std::string(200, '\n'), 800, 600, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const gui::Box box(gui::BoxKind::error, "NUGAROLL GIRL", c.text, *font, c.max_w, c.max_h);
        EXPECT_LE(box.width(), c.max_w);
        EXPECT_LE(box.height(), c.max_h);
        EXPECT_EQ(box.cut(), c.cut);
        for (const std::string& line : box.lines()) {
            int w = 0;
            TTF_SizeUTF8(font->ttf(), line.c_str(), &w, nullptr);
            EXPECT_LE(w, box.width());
        }
        if (c.cut) {
            EXPECT_EQ(box.lines().back().substr(box.lines().back().size() - 3), ellipsis);
            const std::string shown = joined(box);
            // rfind with position 0 can match only at the very start, so this asks whether the
            // text begins with what is shown, less the "…".
            EXPECT_EQ(gui::to_utf8(c.text).rfind(shown.substr(0, shown.size() - 3), 0), 0u) << "not the text's start";
        } else if (c.text.find('\n') == std::string::npos) {
            EXPECT_EQ(joined(box), gui::to_utf8(c.text)) << "wrapping lost or added text";
        }
        // Drawn into a surface of its size: the text in black, and the blue frame of its button.
        std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> surface(
            SDL_CreateRGBSurfaceWithFormat(0, box.width(), box.height(), 32, SDL_PIXELFORMAT_XRGB8888),
            SDL_FreeSurface);
        ASSERT_TRUE(surface);
        box.draw(surface.get(), false);
        int dark = 0, blue = 0;
        for (int y = 0; y < box.height(); ++y)
            for (int x = 0; x < box.width(); ++x) {
                // The pitch is in bytes and a pixel takes four, so y * pitch / 4 is the index of
                // row y's first pixel, even where rows are padded.
                const auto px = static_cast<const std::uint32_t*>(surface->pixels)[y * surface->pitch / 4 + x];
                dark += (px & 0xFFFFFF) < 0x404040;
                blue += (px & 0xFFFFFF) == 0x0078D7;
            }
        EXPECT_GT(blue, 50);
        if (c.text[0] != '\n') {
            EXPECT_GT(dark, 30);
        }
    }
}

// A text whose last line says what was left out: cut before that line, which still shows whole
// after the "…"; a text that fits, or of one line, is laid out as without it.
TEST(GuiBoxLayout, TheLastLineKeptShowsAfterTheCut) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    gui::Application::instance().initialize();
    const auto font = gui::Font::open(face, 13);
    const std::string ellipsis = "\xE2\x80\xA6";
    const std::string last = "... and 9 more errors";
    std::string many;
    // Every entry ends in a line break, so the text appended after them starts a line of its own.
    for (int n = 1; n <= 200; ++n)
        many += "text/talk1.txt:" + std::to_string(n) + ": error: " + conversion_error(300) + "\n";
    const gui::Box cut(gui::BoxKind::error, "NUGAROLL GIRL", many + last, *font, 800, 600, 1, true);
    EXPECT_TRUE(cut.cut());
    EXPECT_LE(cut.height(), 600);
    // Stops the test before size() - 2 below could wrap round on a box of one line.
    ASSERT_GE(cut.lines().size(), 3u);
    EXPECT_EQ(cut.lines().back(), last);
    const std::string& before = cut.lines()[cut.lines().size() - 2];
    EXPECT_EQ(before.substr(before.size() - 3), ellipsis);
    EXPECT_EQ(cut.lines().front().rfind("text/talk1.txt:1: error: ", 0), 0u);

    // The first text is three short lines and fits. The second is far too long but has a single
    // line, which is also its last, so there is nothing to hold back and it is cut as usual.
    for (const std::string& text : {"a\nb\n" + last, conversion_error(40000)}) {
        const gui::Box kept(gui::BoxKind::error, "NUGAROLL GIRL", text, *font, 800, 600, 1, true);
        const gui::Box plain(gui::BoxKind::error, "NUGAROLL GIRL", text, *font, 800, 600);
        EXPECT_EQ(kept.lines(), plain.lines());
        EXPECT_EQ(kept.cut(), plain.cut());
    }
}

TEST(GuiBoxLayout, TheBoxIsWideEnoughForItsCaption) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    gui::Application::instance().initialize();
    const auto font = gui::Font::open(face, 13);
    // With "OK?" as the text, only the forty wide letters of the caption can make the box this
    // wide.
    const std::string caption(40, 'W');
    int caption_w = 0;
    TTF_SizeUTF8(font->ttf(), caption.c_str(), &caption_w, nullptr);
    const gui::Box box(gui::BoxKind::message, caption, "OK?", *font, 1024, 768);
    EXPECT_GT(box.width(), caption_w + 64);
}

class GuiBox : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        app.initialize();
        app.cancel_terminate();
        app.set_title("NUGAROLL GIRL");
        // With no presenter set, show_error opens a real window, whose SHOWN event the watch waits
        // for.
        app.box_presenter = nullptr;
        app.set_main_window(&window);
        window.add(slot);
        slot.set_color({93, 74, 64});
        window.show();
        window.repaint();
        // Events left from showing the game window are dropped, so that a box's loop does not
        // start on them.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        SDL_AddEventWatch(&GuiBox::watch, this);
    }
    void TearDown() override {
        // The watch holds a pointer to this fixture, so it has to go before the fixture is
        // destroyed.
        SDL_DelEventWatch(&GuiBox::watch, this);
        app.cancel_terminate();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }

    // Runs `on_box` as the box is shown, then dismisses the box with Return, as a user would.
    static int watch(void* self, SDL_Event* event) {
        auto* test = static_cast<GuiBox*>(self);
        // The game window's own SHOWN event is passed over, so the Return goes to boxes only.
        if (event->type != SDL_WINDOWEVENT || event->window.event != SDL_WINDOWEVENT_SHOWN ||
            event->window.windowID == test->window.sdl_id())
            return 0;
        SDL_Window* box = SDL_GetWindowFromID(event->window.windowID);
        if (test->on_box) test->on_box(box);
        // SDL calls the watch while the event is being added, so the key is queued for the box's
        // loop to read later. Without it the loop would go on waiting and show_error would not
        // return.
        test_support::push_key(event->window.windowID, SDLK_RETURN);
        return 0;
    }

    gui::Application& app = gui::Application::instance();
    gui::Window window{"NUGAROLL GIRL", 600, 420};
    gui::Label slot{"Com1", {456, 248, 114, 27}};
    std::function<void(SDL_Window*)> on_box;
};

TEST_F(GuiBox, EveryBoxIsOnTheScreenCentredOnTheGameWindowAndUnderItTheGameIsCurrent) {
    SDL_Rect screen{};
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &screen), 0);
    struct Case {
        const char* name;
        int window_x, window_y;
        std::string text;
        bool cut;
    };
    const Case cases[] = {
        {"a short text", 100, 80, gui::sjis("また遊びに来てくださいね"), false},
        {"a number of 1,000 bytes", 300, 200, conversion_error(1000), false},
        {"a number of 2,500 bytes", 10, 10, conversion_error(2500), false},
        {"40,000 bytes", 300, 200, conversion_error(40000), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SDL_SetWindowPosition(window.sdl_window(), c.window_x, c.window_y);
        // The handler that shows the box has just hidden the slot: the game window shows that.
        slot.set_visible(true);
        // Painted while the slot is still visible: the window keeps the slot's colour after the
        // hiding below, until something repaints it.
        window.repaint();
        slot.set_visible(false);
        // The width stays 0 if on_box never runs, which is how the test tells that no box
        // appeared.
        SDL_Rect at{};
        gui::Color under{};
        on_box = [&](SDL_Window* box) {
            SDL_GetWindowPosition(box, &at.x, &at.y);
            SDL_GetWindowSize(box, &at.w, &at.h);
            // The point lies inside the slot, which covers x 456 to 569 and y 248 to 274.
            under = window.pixel(500, 260);
        };
        testing::internal::CaptureStderr();
        app.show_error(c.text);
        const std::string printed = testing::internal::GetCapturedStderr();

        ASSERT_GT(at.w, 0) << "no box was shown";
        EXPECT_TRUE(at.x >= screen.x && at.y >= screen.y && at.x + at.w <= screen.x + screen.w &&
                    at.y + at.h <= screen.y + screen.h)
            << at.x << "," << at.y << " " << at.w << " x " << at.h;
        // 300 and 210 are half of the 600 x 420 window, so the sums give its centre. With the
        // window at 10,10 the centre is 310,220, and a box 620 wide or 440 high has no room to be
        // centred there; then only staying on the screen is asked for.
        const bool fits_around = at.w < 2 * std::min(c.window_x + 300, screen.w - c.window_x - 300) &&
                                 at.h < 2 * std::min(c.window_y + 210, screen.h - c.window_y - 210);
        if (fits_around) {
            // One pixel of tolerance, as halving an odd width rounds down: 301 / 2 is 150.
            EXPECT_NEAR(at.x + at.w / 2, c.window_x + 300, 1);
            EXPECT_NEAR(at.y + at.h / 2, c.window_y + 210, 1);
        }
        EXPECT_NE(under, (gui::Color{93, 74, 64})) << "the game window still showed the hidden slot";
        // A cut text reaches the terminal whole, in UTF-8.
        EXPECT_EQ(printed, c.cut ? "gui_test: " + gui::to_utf8(c.text) + "\n" : "");
        EXPECT_FALSE(app.terminated());
    }
}

// A fontconfig configuration whose only fonts are DejaVu: no face with Japanese glyphs.
class NoJapaneseFace {
public:
    // The process id in the directory name keeps test programs running at the same time apart.
    NoJapaneseFace() {
        m_dir = std::filesystem::temp_directory_path() / ("nugaroll-fonts-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_dir);
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before FONTCONFIG_FILE names it.
        std::ofstream(m_dir / "fonts.conf") << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                                               "<fontconfig><dir>/usr/share/fonts/truetype/dejavu</dir><cachedir>"
                                            << (m_dir / "cache").string() << "</cachedir></fontconfig>\n";
        // Copied into a string, because the setenv below may make the pointer from getenv invalid.
        if (const char* old = std::getenv("FONTCONFIG_FILE")) m_old = old;
        setenv("FONTCONFIG_FILE", (m_dir / "fonts.conf").c_str(), 1);
    }
    ~NoJapaneseFace() {
        // An empty m_old stands for no earlier value, so the variable is removed instead of being
        // set to nothing.
        if (m_old.empty())
            unsetenv("FONTCONFIG_FILE");
        else
            setenv("FONTCONFIG_FILE", m_old.c_str(), 1);
        // With an error code remove_all reports a failed removal there instead of throwing out of
        // the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }

private:
    std::filesystem::path m_dir;
    std::string m_old;
};

TEST_F(GuiBox, WithoutAJapaneseFaceTheProgramEndsWithItsPackageName) {
    ASSERT_TRUE(std::filesystem::exists("/usr/share/fonts/truetype/dejavu"));
    // Has to outlive both cases, since its destructor gives back the earlier font configuration.
    const NoJapaneseFace fonts;
    const std::string message =
        "gui_test: No Japanese font was found: install the Debian package fonts-ipafont-gothic\n";
    struct Case {
        const char* name;
        std::function<void()> run;
        std::string printed;
    };
    // Faces of heights no other test asks for: each is looked up afresh under this configuration.
    const Case cases[] = {
        {"the game's text, drawn by the loop",
         [&] {
             // The slot needs a face, a caption and to be visible before processmessages, or the
             // loop would have no text to draw.
             slot.set_font(gui::Font::open({"IPAPGothic"}, 31), {255, 255, 255});
             slot.set_caption("1: call");
             slot.set_visible(true);
             app.processmessages();
         },
         message},
        {"the error box's own face",
         [&] {
             app.set_box_font({"IPAPGothic"}, 33);
             // The text is given without a closing full stop and expected with one, so this case
             // also checks that show_error adds it. The text itself is printed first, then the
             // reason no box could show it.
             app.show_error(gui::sjis("'x' は整数ではありません"));
         },
         "gui_test: " + gui::to_utf8(gui::sjis("'x' は整数ではありません.")) + "\n" + message},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case leaves the program failed, and a failed program says nothing more, so
        // without this the second case would print nothing.
        app.cancel_terminate();
        testing::internal::CaptureStderr();
        EXPECT_NO_THROW(c.run());
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.printed);
        EXPECT_TRUE(app.failed());
        EXPECT_TRUE(app.terminated());
        // Once failed, no box is shown and nothing more is said.
        testing::internal::CaptureStderr();
        app.show_error("later");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
    // The Application outlives this test, so the box font must not stay at the face and height set
    // above.
    app.set_box_font({}, 13);
}

}  // namespace

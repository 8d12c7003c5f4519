// The built game in a real X server: an Xvfb of its own, real pointer and key events through
// xdotool, a real window-manager close request, and the screen read back pixel by pixel.
#include "tests/e2e/harness.h"

#include "gui/application.h"

namespace {

using namespace e2e;

// One whole game, start to farewell, by pointer and keys, checking the screen at every step.
TEST_F(EndToEnd, WholeGameFromTitleToFarewell) {
    whole_game_scripts();
    launch();
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(m_x->windows_of(m_game.pid()).size(), 1u);
    EXPECT_EQ(m_x->caption(m_window.id), "NUGAROLL GIRL");
    EXPECT_LE(m_x->off_centre(m_window), 1) << "the window is not centred on the screen";

    // The title picture fills the window, unchanged.
    ASSERT_TRUE(expect_screen("01-title", [&](const Shot& s) { return shows_picture(s, m_title); }));

    // Enter starts the game: the background and the one command "call".
    point(300, 30);
    key("Return");
    ASSERT_TRUE(expect_screen("02-main-stage-0", [&](const Shot& s) {
        return main_screen_of_stage_0(s) && !shows_picture(s, m_title) && !find_frame(s);
    }));

    // A click on the slot runs the call script: the frame, its text, the character, the page cursor.
    click_slot(1);
    ASSERT_TRUE(expect_screen("03-call-script", line_shown(1)));

    // The next click ends it at stage 1: four commands, the frame and its last line stay.
    click(300, 30);
    ASSERT_TRUE(expect_screen("04-stage-1-menu", stage_1_menu));

    // The slot under the pointer turns pink, and dark brown again when the pointer leaves it.
    point(456 + 100, 314 + 20);
    ASSERT_TRUE(expect_screen("05-hover-slot-3", [](const Shot& s) {
        return slot_is(s, 3, hover) && slot_has_text(s, 3) && slot_is(s, 1, panel) && slot_is(s, 2, panel) &&
               slot_is(s, 4, panel);
    }));
    point(300, 30);
    ASSERT_TRUE(expect_screen("06-hover-off", stage_1_menu));

    // Digit 1 talks; Space shows the next line, a choice of two in slots 1 and 2.
    key("1");
    ASSERT_TRUE(expect_screen("07-talk-script", line_shown(2)));
    key("space");
    ASSERT_TRUE(expect_screen("08-choice", [](const Shot& s) {
        const auto frame = find_frame(s);
        return frame && message_text(s, *frame) > 40 && !page_cursor_shown(s, *frame) && slot_is(s, 1, panel) &&
               slot_has_text(s, 1) && slot_is(s, 2, panel) && slot_has_text(s, 2) && slot_absent(s, 3) &&
               slot_absent(s, 4) && s.at(chara_probe.x, chara_probe.y) == chara_colour(2);
    }));

    // Digit 2 takes the second choice: its line (picture ch004, not ch003) is shown at once.
    key("2");
    ASSERT_TRUE(expect_screen("09-choice-2-taken", line_shown(4)));
    click(300, 30);
    ASSERT_TRUE(expect_screen("10-stage-1-menu-again", stage_1_menu));

    // Goodbye: its line, then the ending picture over everything, slots and frame included.
    click_slot(4);
    ASSERT_TRUE(expect_screen("11-goodbye", line_shown(5)));
    key("Return");
    ASSERT_TRUE(expect_screen("12-ending", [&](const Shot& s) { return shows_picture(s, m_nuga); }));
    EXPECT_EQ(m_x->windows_of(m_game.pid()).size(), 1u);

    // A click on the ending brings the farewell box, a second window of the game, over it.
    click(100, 100);
    XServer::TopWindow box{};
    const auto end = Clock::now() + patience;
    while (Clock::now() < end && !box.id) {
        for (const auto& w : m_x->windows_of(m_game.pid()))
            if (w.id != m_window.id) box = w;
        std::this_thread::sleep_for(15ms);
    }
    ASSERT_NE(box.id, 0u) << "no farewell box appeared";
    EXPECT_EQ(m_x->caption(box.id), "NUGAROLL GIRL");
    EXPECT_LE(XServer::off_centre(box, m_window), 1) << "the box is not centred on the game window";
    // The box: white, with its dark text, a grey band below and the blue frame of its OK button.
    std::optional<Shot> shown;
    const auto box_end = Clock::now() + patience;
    do {
        const Shot s = m_x->grab(box.x, box.y, box.w, box.h);
        int dark = 0, button = 0;
        for (const Rgb c : s.px) {
            dark += c.r < 100 && c.g < 100 && c.b < 100;
            button += c == Rgb{0, 120, 215};
        }
        if (s.at(2, 2) == white && s.at(2, box.h - 3) == (Rgb{240, 240, 240}) && dark > 30 && button > 50)
            shown = s;
        else
            std::this_thread::sleep_for(15ms);
    } while (!shown && Clock::now() < box_end);
    ASSERT_TRUE(shown) << "the farewell box was never drawn";
    save_png(shots() / "13-farewell-box.png", *shown);
    // Only the box is new: the ending stays around it.
    const Shot around = screen();
    save_png(shots() / "13-farewell-screen.png", m_x->grab(0, 0, 1024, 768));
    EXPECT_EQ(around.at(3, 3), m_nuga.at(3, 3));
    EXPECT_EQ(around.at(596, 416), m_nuga.at(596, 416));
    EXPECT_TRUE(m_game.running());

    // Return, with the pointer on the box, dismisses it, and the game ends with exit code 0.
    xdotool({"mousemove", std::to_string(box.x + box.w / 2), std::to_string(box.y + 10)});
    key("Return");
    const auto status = m_game.wait(patience);
    ASSERT_TRUE(status) << "the game did not end after the farewell box";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << describe_status(*status);
}

// A close, by the window manager or by a signal, that comes while a line of 4,000 bytes is being
// revealed (12 s of reveal) ends the game at once with exit code 0 and no farewell box.
class CloseDuringAReveal : public EndToEnd, public ::testing::WithParamInterface<std::string> {};

TEST_P(CloseDuringAReveal, EndsTheGameAtOnceWithoutABox) {
    std::string long_line = "ch001「";
    for (int k = 0; k < 1995; ++k) long_line += std::array{"あ", "い", "う", "え", "お"}[k % 5];
    scripts("call", 3, {long_line + "」", "end"});
    launch();
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(m_x->speaks_delete_window(m_window.id)) << "the window does not take WM_DELETE_WINDOW";
    ASSERT_NO_FATAL_FAILURE(title_to_main_screen());

    // The click starts the reveal; once its first letters show, the close follows.
    click_slot(1);
    ASSERT_TRUE(expect_screen("03-reveal-running", [](const Shot& s) {
        const auto frame = find_frame(s);
        return frame && message_text(s, *frame) > 0 && !page_cursor_shown(s, *frame);
    }));
    const auto asked = Clock::now();
    if (GetParam() == "window manager")
        m_x->request_close(m_window.id);
    else
        kill(m_game.pid(), GetParam() == "SIGTERM" ? SIGTERM : SIGINT);

    std::vector<Window> others;
    const auto status = m_game.wait(patience + 10s, [&] {
        for (const auto& w : m_x->windows_of(m_game.pid()))
            if (w.id != m_window.id && std::find(others.begin(), others.end(), w.id) == others.end())
                others.push_back(w.id);
    });
    ASSERT_TRUE(status) << "the game did not end after the close";
    // Half a second on an idle machine; the bound leaves room for a loaded one, far below the reveal.
    EXPECT_LT(Clock::now() - asked, 3s * slow_build) << "the game ended only after the reveal";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << describe_status(*status);
    EXPECT_TRUE(others.empty()) << "a box appeared on closing";
}

INSTANTIATE_TEST_SUITE_P(ByEveryWay, CloseDuringAReveal, ::testing::Values("window manager", "SIGTERM", "SIGINT"),
                         [](const auto& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

// The reveal runs on the main loop's timer: the window keeps drawing and taking input while a long
// line comes out; a click, Space or Enter meanwhile is dropped, not kept for later, so the line
// revealed stays until the next click after the reveal, which shows the next one.
TEST_F(EndToEnd, InputDuringARevealIsDroppedAndTheLineStays) {
    std::string long_line = "ch001「";
    for (int k = 0; k < 300; ++k) long_line += std::array{"か", "き", "く", "け", "こ"}[k % 5];
    scripts("call", 3, {long_line + "」", "ch002「にばんめのぎょうです」", "end"});
    launch();
    ASSERT_FALSE(HasFailure());
    ASSERT_NO_FATAL_FAILURE(title_to_main_screen());
    click_slot(1);
    ASSERT_TRUE(expect_screen("03-reveal-running", [](const Shot& s) {
        const auto frame = find_frame(s);
        return frame && message_text(s, *frame) > 0 && !page_cursor_shown(s, *frame);
    }));
    click(300, 30);
    key("space");
    key("Return");
    // The reveal goes on to its end with her first picture, and the page cursor then shows.
    ASSERT_TRUE(expect_screen("04-revealed", [](const Shot& s) {
        const auto frame = find_frame(s);
        return frame && page_cursor_shown(s, *frame) && s.at(chara_probe.x, chara_probe.y) == chara_colour(1);
    }));
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(screen().at(chara_probe.x, chara_probe.y), chara_colour(1)) << "an input during the reveal was kept";
    click(300, 30);
    EXPECT_TRUE(expect_screen("05-next-line", line_shown(2)));
}

// Without a display the game says so on one line and ends at once with exit code 1; SDL's
// offscreen driver, which would run it for ever with no window, is never chosen by itself.
TEST_F(EndToEnd, NoDisplayEndsAtOnceWithOneLine) {
    int free_display = 140;
    while (fs::exists("/tmp/.X11-unix/X" + std::to_string(free_display))) ++free_display;
    const fs::path runtime = dir() / "runtime";
    fs::create_directories(runtime);
    struct Case {
        std::vector<std::string> env;
        std::string why;
    };
    const Case cases[] = {
        {{"DISPLAY=:" + std::to_string(free_display), "SDL_VIDEODRIVER", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR"},
         "x11: cannot connect to the X server at DISPLAY=:" + std::to_string(free_display) +
             "; wayland: XDG_RUNTIME_DIR is not set"},
        {{"DISPLAY", "SDL_VIDEODRIVER", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR=" + runtime.string()},
         "x11: DISPLAY is not set; wayland: cannot connect to a Wayland compositor"},
        {{"SDL_VIDEODRIVER=wayland", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR"}, "wayland: XDG_RUNTIME_DIR is not set"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        fs::remove(dir() / "game.log");
        const auto start = Clock::now();
        // In a sanitized build the leak checker would add its list of suppressions to the output.
        std::vector<std::string> env = c.env;
        env.push_back("LSAN_OPTIONS=print_suppressions=0");
        Child game = Child::start({NUGAROLL_BINARY}, dir(), dir() / "game.log", env);
        const auto status = game.wait(patience);
        ASSERT_TRUE(status) << "the game is still running without a display";
        EXPECT_LT(Clock::now() - start, 5s * slow_build);
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << describe_status(*status);
        EXPECT_EQ(game_output(), "nugaroll: no display could be opened (" + c.why + ")\n");
    }
}

// With no Japanese face installed, the first text drawn ends the game: the system's plain box
// says what is missing and which package has it, so does the terminal, and the exit code is 1.
TEST_F(EndToEnd, NoJapaneseFontEndsTheGameWithItsPackageName) {
    launch_without_japanese_face();
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(expect_screen("01-title", [&](const Shot& s) { return shows_picture(s, m_title); }));
    point(300, 30);
    key("Return");  // the main screen: the first text of the game

    // SDL's own box is a window of the game's process that names no process: any new window.
    std::optional<Window> box;
    const auto end = Clock::now() + patience;
    while (!box && Clock::now() < end && m_game.running()) {
        for (const Window w : titled_windows())
            if (w != m_window.id) box = w;
        std::this_thread::sleep_for(15ms);
    }
    const std::string message = "No Japanese font was found: install the Debian package fonts-ipafont-gothic";
    EXPECT_EQ(game_output(), "nugaroll: " + message + "\n");
    ASSERT_TRUE(box) << "no box appeared";
    XWindowAttributes a;
    XGetWindowAttributes(m_x->display(), *box, &a);
    save_png(shots() / "02-no-font-box.png", m_x->grab(0, 0, m_x->width(), m_x->height()));
    EXPECT_TRUE(m_x->on_screen({*box, a.x, a.y, a.width, a.height})) << "the box is not wholly on the screen";
    m_x->request_close(*box);
    const auto status = m_game.wait(patience);
    ASSERT_TRUE(status) << "the game did not end after the box";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << describe_status(*status);
}

// The error of a 2,500-byte number: the box fits the screen, centred on the game window, and with
// no window manager it takes the keyboard and gives it back to the game window when it closes.
TEST_F(EndToEnd, ALongErrorBoxFitsAndGivesTheKeyboardBack) {
    scripts("call", 3, {"ch001「いち」goto" + std::string(2500, '7') + ".", "ch002「に」", "end"});
    launch();
    ASSERT_FALSE(HasFailure());
    ASSERT_NO_FATAL_FAILURE(title_to_main_screen());
    click_slot(1);
    const auto box = wait_for_box();
    ASSERT_TRUE(box) << "no error box appeared";
    save_png(shots() / "03-error-screen.png", m_x->grab(0, 0, m_x->width(), m_x->height()));
    EXPECT_TRUE(m_x->on_screen(*box)) << box->x << "," << box->y << " " << box->w << " x " << box->h;
    EXPECT_LE(XServer::off_centre(*box, m_window), 1) << "the box is not centred on the game window";
    EXPECT_GT(box->h, 200) << "the number is not wrapped";
    EXPECT_EQ(m_x->property(box->id, "WM_TRANSIENT_FOR"), std::vector<unsigned long>{m_window.id});

    // Return, the pointer still on the game window, goes to the box; then the keyboard is the game's.
    key("Return");
    const auto end = Clock::now() + patience;
    while (Clock::now() < end && (m_x->windows_of(m_game.pid()).size() > 1 || m_x->input_focus() != m_window.id))
        std::this_thread::sleep_for(15ms);
    EXPECT_EQ(m_x->windows_of(m_game.pid()).size(), 1u) << "the box is still shown";
    EXPECT_EQ(m_x->input_focus(), m_window.id) << "the keyboard did not come back to the game window";
    key("Return");
    ASSERT_TRUE(expect_screen("04-next-line", line_shown(2)));
}

// Under a window manager the box is the game window's dialog: transient for it, modal, of the
// dialog type, without maximise or minimise, with the game's icon; closed, it leaves the game
// window active.
TEST_F(EndToEnd, TheBoxIsADialogOfTheGameWindow) {
    Child wm = start_window_manager();
    ASSERT_FALSE(HasFailure());
    scripts("call", 3, {"ch001「いち」goto1x.", "ch002「に」", "end"});
    launch();
    ASSERT_FALSE(HasFailure());
    ASSERT_NO_FATAL_FAILURE(title_to_main_screen());
    click_slot(1);
    const auto box = wait_for_box();
    ASSERT_TRUE(box) << "no error box appeared";
    // The window manager has taken the box in once it lists what the box may do.
    const auto end = Clock::now() + patience;
    while (Clock::now() < end && m_x->property(box->id, "_NET_WM_ALLOWED_ACTIONS").empty())
        std::this_thread::sleep_for(15ms);
    save_png(shots() / "03-box-screen.png", m_x->grab(0, 0, m_x->width(), m_x->height()));

    auto has = [&](const char* name, const char* value) {
        const auto items = m_x->property(box->id, name);
        return std::find(items.begin(), items.end(), m_x->atom(value)) != items.end();
    };
    EXPECT_EQ(m_x->property(box->id, "WM_TRANSIENT_FOR"), std::vector<unsigned long>{m_window.id});
    EXPECT_TRUE(has("_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DIALOG"));
    EXPECT_TRUE(has("_NET_WM_STATE", "_NET_WM_STATE_MODAL"));
    // Motif hints: functions move and close only; decorations border, title and menu, no buttons
    // to maximise or minimise. Openbox keeps minimise for every dialog, whatever it is told.
    EXPECT_EQ(m_x->property(box->id, "_MOTIF_WM_HINTS"), (std::vector<unsigned long>{3, 4 | 32, 2 | 8 | 16, 0, 0}));
    EXPECT_TRUE(has("_NET_WM_ALLOWED_ACTIONS", "_NET_WM_ACTION_CLOSE"));
    for (const char* action : {"_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT", "_NET_WM_ACTION_RESIZE"})
        EXPECT_FALSE(has("_NET_WM_ALLOWED_ACTIONS", action)) << action;
    const auto icon = m_x->property(box->id, "_NET_WM_ICON");
    EXPECT_FALSE(icon.empty());
    EXPECT_EQ(icon, m_x->property(m_window.id, "_NET_WM_ICON"));
    EXPECT_EQ(m_x->property(m_x->root(), "_NET_ACTIVE_WINDOW"), std::vector<unsigned long>{box->id});

    key("Return");
    const auto closed = Clock::now() + patience;
    while (Clock::now() < closed && m_x->windows_of(m_game.pid()).size() > 1) std::this_thread::sleep_for(15ms);
    const auto active = Clock::now() + patience;
    while (Clock::now() < active &&
           m_x->property(m_x->root(), "_NET_ACTIVE_WINDOW") != std::vector<unsigned long>{m_window.id})
        std::this_thread::sleep_for(15ms);
    EXPECT_EQ(m_x->property(m_x->root(), "_NET_ACTIVE_WINDOW"), std::vector<unsigned long>{m_window.id});
    key("Return");
    ASSERT_TRUE(expect_screen("04-next-line", line_shown(2)));
}

// The toolkit's X error handler, in the test's own process on its own server: a message sent to a
// window already closed is dropped (SDL's wake-up message can meet the farewell box just closed);
// any other error still reaches the handler that was there before.
int g_errors_by_request[256];
int count_x_error(Display*, XErrorEvent* error) {
    ++g_errors_by_request[error->request_code];
    return 0;
}

TEST(X11Errors, AMessageToAClosedWindowIsDroppedAndOtherErrorsGoOn) {
    XServer x;
    ASSERT_NE(x.display(), nullptr) << "no Xvfb";
    XSetErrorHandler(count_x_error);
    setenv("DISPLAY", x.name().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    auto& app = gui::Application::instance();
    app.initialize();

    Display* d = x.display();
    const Window gone = XCreateSimpleWindow(d, x.root(), 0, 0, 10, 10, 0, 0, 0);
    XDestroyWindow(d, gone);
    auto send_to_gone = [&] {
        XEvent message{};
        message.xclient.type = ClientMessage;
        message.xclient.window = gone;
        message.xclient.format = 32;
        XSendEvent(d, gone, False, NoEventMask, &message);
    };
    send_to_gone();
    XMapWindow(d, gone);
    XSync(d, False);
    EXPECT_EQ(g_errors_by_request[X_SendEvent], 0);
    EXPECT_EQ(g_errors_by_request[X_MapWindow], 1);

    // SDL_Quit puts back the handler it found, and SDL's own wake-up error may only be reported
    // then, as it closes its connections: the message is still dropped after it.
    app.shutdown();
    send_to_gone();
    XSync(d, False);
    EXPECT_EQ(g_errors_by_request[X_SendEvent], 0);
}

}  // namespace

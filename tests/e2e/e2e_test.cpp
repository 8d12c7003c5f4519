// The built game in a real X server: an Xvfb of its own, real pointer and key events through
// xdotool, a real window-manager close request, and the screen read back pixel by pixel.
#include "tests/e2e/harness.h"

#include "gui/application.h"

namespace {

using namespace e2e;

// One whole game, start to farewell, by pointer and keys, checking the screen at every step.
TEST_F(EndToEnd, WholeGameFromTitleToFarewell) {
    script("call1", {"ch001「はじめまして！kg0よろしくね。」story=1.", "end"});
    script("call2", {"ch001「はじめまして！kg0よろしくね。」story=1.", "end"});
    script("call3", {"ch001「はじめまして！kg0よろしくね。」story=1.", "end"});
    scripts("talk", 10,
            {"ch002「ねえ、どっちがすき？」", "slctいぬ/5.ねこ", "ch003「いぬなんだ！」", "end",
             "ch004「ねこなんだ！」", "end"});
    scripts("sayonara", 3, {"ch005「またね。」story=99.", "end"});
    script("sugusayonara", {"ch006「もう帰るの？」story=99.", "end"});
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
    EXPECT_LE(m_x->off_centre(box), 1) << "the box is not centred on the screen";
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

// The window manager's close, sent while a long line is still being revealed, ends the game with
// exit code 0 and no farewell box.
TEST_F(EndToEnd, CloseRequestDuringARevealEndsTheGameWithoutABox) {
    std::string long_line = "ch001「";
    for (int row = 0; row < 3; ++row) {
        for (int k = 0; k < 110; ++k) long_line += std::array{"あ", "い", "う", "え", "お"}[(row + k) % 5];
        long_line += row < 2 ? "kg0" : "」";
    }
    scripts("call", 3, {long_line, "end"});
    launch();
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(m_x->speaks_delete_window(m_window.id)) << "the window does not take WM_DELETE_WINDOW";
    ASSERT_TRUE(expect_screen("01-title", [&](const Shot& s) { return shows_picture(s, m_title); }));
    point(300, 30);
    key("Return");
    ASSERT_TRUE(expect_screen("02-main-stage-0", main_screen_of_stage_0));

    // The click starts the reveal; once its first letters show, the close request follows.
    click_slot(1);
    ASSERT_TRUE(expect_screen("03-reveal-running", [](const Shot& s) {
        const auto frame = find_frame(s);
        return frame && message_text(s, *frame) > 0 && !page_cursor_shown(s, *frame);
    }));
    m_x->request_close(m_window.id);

    std::vector<Window> others;
    const auto status = m_game.wait(patience + 10s, [&] {
        for (const auto& w : m_x->windows_of(m_game.pid()))
            if (w.id != m_window.id && std::find(others.begin(), others.end(), w.id) == others.end())
                others.push_back(w.id);
    });
    ASSERT_TRUE(status) << "the game did not end after the close request";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << describe_status(*status);
    EXPECT_TRUE(others.empty()) << "a box appeared on closing";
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

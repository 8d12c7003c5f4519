// Speech: the built game against a speech service of the test's own (tests/support/ssip.h), which
// records what the game sends over the Speech Synthesis Interface Protocol: what is spoken and in
// which order, the cancels, a service that never answers or answers nonsense, none at all, speech
// left off, and what an author's try says.
#include "tests/e2e/harness.h"
#include "tests/support/a11y_bus.h"
#include "tests/support/ssip.h"

namespace {

using namespace e2e;
using test_support::SpeechService;
using Record = std::vector<std::string>;

// Where `entry` is in the record from `from` on, or the record's size.
std::size_t find(const Record& r, const std::string& entry, std::size_t from = 0) {
    return static_cast<std::size_t>(std::find(r.begin() + std::min(from, r.size()), r.end(), entry) - r.begin());
}

std::string dump(const Record& r) {
    std::string out;
    for (const std::string& e : r) out += "\n  " + e;
    return out;
}

// Whether UTF-8 `text` holds a kanji of the common block (U+4E00 to U+9FFF), which a Japanese voice
// cannot read: three bytes, E4 B8 80 to E9 BF BF.
bool holds_kanji(std::string_view text) {
    for (std::size_t at = 0; at + 1 < text.size(); ++at) {
        const auto lead = static_cast<unsigned char>(text[at]), next = static_cast<unsigned char>(text[at + 1]);
        if ((lead > 0xE4 && lead <= 0xE9) || (lead == 0xE4 && next >= 0xB8)) return true;
    }
    return false;
}

// Whether the game has a library mapped whose file name holds `name`.
bool maps(pid_t pid, const std::string& name) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/maps");
    for (std::string line; std::getline(in, line);)
        if (line.find(name) != std::string::npos) return true;
    return false;
}

// The most memory the game has held so far, in KiB.
long peak_kib(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.starts_with("VmHWM:")) return std::stol(line.substr(6));
    return -1;
}

class Speech : public EndToEnd {
protected:
    void SetUp() override {
        EndToEnd::SetUp();
        whole_game_scripts();
    }

    fs::path socket() const { return dir() / "speechd.sock"; }
    void launch_speaking(const std::vector<std::string>& args = {"--speak"}) {
        launch(NUGAROLL_BINARY, {}, {"SPEECHD_ADDRESS=unix_socket:" + socket().string()}, args);
    }

    // Waits until the service has been asked to speak `text`.
    void expect_spoken(const SpeechService& service, const std::string& text) {
        EXPECT_TRUE(service.wait_for([&](const Record& r) { return find(r, "speak " + text) < r.size(); }, patience))
            << "never spoken: " << text << "; the service heard:" << dump(service.record());
    }

    // Waits until the game has written `text` on its error stream.
    bool wait_for_output(const std::string& text) {
        const auto end = Clock::now() + patience;
        do {
            if (game_output().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(20ms);
        } while (Clock::now() < end);
        return false;
    }

    // The window closed, and the game ended by it with status 0.
    void close_normally() {
        m_x->request_close(m_window.id);
        const auto status = m_game.wait(patience);
        ASSERT_TRUE(status) << "the game did not end after the close";
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << describe_status(*status);
    }

    // The farewell box, found and dismissed by Return; then the game ends.
    void dismiss_farewell_box() {
        const auto box = wait_for_box();
        ASSERT_TRUE(box) << "no farewell box appeared";
        xdotool({"mousemove", std::to_string(box->x + box->w / 2), std::to_string(box->y + 10)});
        key("Return");
    }
};

// The whole game with speech on: the title, each line as it begins, the menus, a slot under the
// pointer, the choices, the farewell box; each click, key or choice cancels what is still said, and
// the close cancels and leaves the service.
TEST_F(Speech, SaysTheGameInItsOrderAndEachInputCancels) {
    SpeechService service(socket());
    ASSERT_TRUE(service.listening());
    launch_speaking();
    ASSERT_FALSE(HasFailure());

    const std::string title =
        "speak ヌガロールガール。クリック、エンター、スペース で はじめます。エフワン で ヘルプ。";
    expect_spoken(service, "ヌガロールガール。クリック、エンター、スペース で はじめます。エフワン で ヘルプ。");
    ASSERT_NO_FATAL_FAILURE(title_to_main_screen());
    expect_spoken(service, "1 よぶ");
    click_slot(1);
    ASSERT_TRUE(expect_screen("03-call-script", line_shown(1)));
    expect_spoken(service, "はじめまして！よろしくね。");
    click(300, 30);
    ASSERT_TRUE(expect_screen("04-stage-1-menu", stage_1_menu));
    expect_spoken(service, "1 はなす, 2 よぶ, 3 さわる, 4 さよなら");
    point(456 + 100, 314 + 20);
    expect_spoken(service, "3 さわる");
    point(300, 30);
    key("1");
    ASSERT_TRUE(expect_screen("05-talk-script", line_shown(2)));
    expect_spoken(service, "ねえ、どっちがすき？");
    key("space");
    expect_spoken(service, "1 いぬ, 2 ねこ");
    key("2");
    ASSERT_TRUE(expect_screen("06-choice-2-taken", line_shown(4)));
    expect_spoken(service, "ねこなんだ！");
    click(300, 30);
    ASSERT_TRUE(expect_screen("07-stage-1-menu-again", stage_1_menu));
    click_slot(4);
    ASSERT_TRUE(expect_screen("08-goodbye", line_shown(5)));
    key("Return");
    ASSERT_TRUE(expect_screen("09-ending", [&](const Shot& s) { return shows_picture(s, m_nuga); }));
    click(100, 100);
    expect_spoken(service, "またあそびにきてくださいね");
    ASSERT_NO_FATAL_FAILURE(dismiss_farewell_box());
    const auto status = m_game.wait(patience);
    ASSERT_TRUE(status) << "the game did not end after the farewell box";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << describe_status(*status);
    EXPECT_TRUE(service.wait_for([](const Record& r) { return find(r, "close") < r.size(); }, patience));

    // In order, each input's cancel before what follows from it.
    const Record r = service.record();
    const std::vector<std::string> order = {"connect",
                                            "language ja",
                                            title,
                                            "cancel",  // Return on the title
                                            "speak 1 よぶ",
                                            "cancel",  // the call taken
                                            "speak はじめまして！よろしくね。",
                                            "cancel",  // a click during her line
                                            "speak 1 はなす, 2 よぶ, 3 さわる, 4 さよなら",
                                            "cancel",  // the pointer onto slot 3
                                            "speak 3 さわる",
                                            "cancel",  // digit 1
                                            "speak ねえ、どっちがすき？",
                                            "cancel",  // Space
                                            "speak 1 いぬ, 2 ねこ",
                                            "cancel",  // the choice taken
                                            "speak ねこなんだ！",
                                            "cancel",  // the click on the ending
                                            "speak またあそびにきてくださいね",
                                            "cancel",  // the close, then goodbye
                                            "close"};
    std::size_t at = 0;
    for (const std::string& entry : order) {
        const std::size_t found = find(r, entry, at);
        ASSERT_LT(found, r.size()) << "'" << entry << "' missing, or out of order; the service heard:" << dump(r);
        at = found + 1;
    }
    EXPECT_EQ(service.connections(), 1);
}

// What is said and cancelled, in order: the rest of the record left out.
Record said(const SpeechService& service) {
    Record out;
    for (const std::string& e : service.record())
        if (e == "cancel" || e.starts_with("speak ")) out.push_back(e);
    return out;
}

// Only what the game takes cuts her short. Return during a long line's reveal is dropped and the
// line goes on; so do a digit with no slot, Space at the choices with no focus, and V off and on,
// which then says what is on the screen again: her line and the choices. What the game takes (the
// click after the line, a digit with its slot) cancels before what follows from it.
TEST_F(Speech, OnlyWhatTheGameTakesCutsSpeechShort) {
    SpeechService service(socket());
    ASSERT_TRUE(service.listening());
    std::string long_line;
    for (int i = 0; i < 30; ++i) long_line += "ながいおはなしです。";
    scripts("call", 3, {"ch001「" + long_line + "」story=1.", "end"});
    launch_speaking();
    ASSERT_FALSE(HasFailure());
    ASSERT_NO_FATAL_FAILURE(title_to_main_screen());
    expect_spoken(service, "1 よぶ");
    key("1");
    expect_spoken(service, long_line);
    // 600 bytes two at a time, 6 ms apart: the reveal runs for seconds yet.
    key("Return");
    key("3");
    ASSERT_TRUE(expect_screen("03-long-line", line_shown(1)));
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(line_shown(1)(screen())) << "the Return during the reveal was taken";
    click(300, 30);
    ASSERT_TRUE(expect_screen("04-stage-1-menu", stage_1_menu));
    key("1");
    ASSERT_TRUE(expect_screen("05-talk-script", line_shown(2)));
    key("space");
    expect_spoken(service, "1 いぬ, 2 ねこ");
    key("space");
    key("4");
    key("v");
    key("v");
    expect_spoken(service, "よみあげ オン");
    key("2");
    ASSERT_TRUE(expect_screen("06-choice-2-taken", line_shown(4)));
    expect_spoken(service, "ねこなんだ！");
    EXPECT_EQ(said(service),
              (Record{"speak ヌガロールガール。クリック、エンター、スペース で はじめます。エフワン で ヘルプ。",
                      "cancel",                  // Return on the title
                      "speak 1 よぶ", "cancel",  // the call taken
                      "speak " + long_line,
                      "cancel",                                                  // the click after the line
                      "speak 1 はなす, 2 よぶ, 3 さわる, 4 さよなら", "cancel",  // digit 1
                      "speak ねえ、どっちがすき？", "cancel",                    // Space
                      "speak 1 いぬ, 2 ねこ", "speak よみあげ オフ", "speak よみあげ オン",
                      "speak ねえ、どっちがすき？", "speak 1 いぬ, 2 ねこ",
                      "cancel",  // the choice taken
                      "speak ねこなんだ！"}))
        << dump(service.record());
}

// The history as drawn over the scene: the panel in the message window's colour at its four
// corners, with the line read in white at its foot.
bool history_shown(const Shot& s) {
    for (const Point p : {Point{30, 30}, Point{569, 30}, Point{30, 389}, Point{569, 389}})
        if (s.at(p.x, p.y) != panel) return false;
    return count_text(s, 44, 304, 512, 64) > 40;
}

// R says the screen again, her line and the choices; PageUp opens the history over the scene on her
// newest line, Up and Down say one line at a time (the oldest said again at the end), PageDown past
// the newest closes it, and the screen is as it was to the pixel, and said again. The wheel turned
// up opens it too, and a click closes it.
TEST_F(Speech, RepeatsTheScreenAndReadsTheHistoryALineAtATime) {
    SpeechService service(socket());
    ASSERT_TRUE(service.listening());
    launch_speaking();
    ASSERT_FALSE(HasFailure());
    ASSERT_NO_FATAL_FAILURE(title_to_main_screen());
    key("1");
    ASSERT_TRUE(expect_screen("03-call-script", line_shown(1)));
    click(300, 30);
    ASSERT_TRUE(expect_screen("04-stage-1-menu", stage_1_menu));
    key("1");
    ASSERT_TRUE(expect_screen("05-talk-script", line_shown(2)));
    key("space");
    expect_spoken(service, "1 いぬ, 2 ねこ");
    const auto before = expect_screen("06-choices", [](const Shot& s) {
        return slot_has_text(s, 1) && slot_has_text(s, 2) && slot_absent(s, 3) && find_frame(s);
    });
    ASSERT_TRUE(before);
    const std::size_t from = said(service).size();

    key("r");
    key("Prior");
    ASSERT_TRUE(expect_screen("07-history-open", history_shown));
    key("Up");
    key("Up");
    key("Down");
    key("Next");
    const auto after = expect_screen("08-history-closed", [](const Shot& s) { return !history_shown(s); });
    ASSERT_TRUE(after);
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(screen().px == before->px) << "the screen after the history is not the one before it";
    auto wheel = to(300, 30);
    wheel.insert(wheel.end(), {"click", "4"});
    xdotool(wheel);
    ASSERT_TRUE(expect_screen("09-history-by-the-wheel", history_shown));
    click(300, 30);
    ASSERT_TRUE(expect_screen("10-history-closed-by-a-click", [](const Shot& s) { return !history_shown(s); }));

    const std::string line = "speak ねえ、どっちがすき？", choices = "speak 1 いぬ, 2 ねこ",
                      first = "speak はじめまして！よろしくね。";
    const Record expected = {"cancel", line,  choices,   // R
                             "cancel", line,             // PageUp: the newest
                             "cancel", first,            // Up
                             "cancel", first,            // Up at the oldest: said again
                             "cancel", line,             // Down
                             "cancel", line,  choices,   // PageDown past the newest: closed
                             "cancel", line,             // the wheel up
                             "cancel", line,  choices};  // a click
    EXPECT_TRUE(
        service.wait_for([&](const Record&) { return said(service).size() >= from + expected.size(); }, patience));
    const Record all = said(service);
    EXPECT_EQ(Record(all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())), all.end()), expected)
        << dump(all);
}

// Nothing that matters is silent: an error box is said with its button, and closing it cuts it
// short and says her line still shown under it; the ending picture's words are said as it shows;
// the farewell box names its button after her words, and closing it cuts them short.
TEST_F(Speech, BoxesNameTheirButtonAndTheEndingSaysItsWords) {
    SpeechService service(socket());
    ASSERT_TRUE(service.listening());
    scripts("call", 3, {"ch001「はじめまして」", "ch002「あ」story=x.", "ch003「またね」story=99.", "end"});
    launch_speaking();
    ASSERT_FALSE(HasFailure());
    ASSERT_NO_FATAL_FAILURE(title_to_main_screen());
    key("1");
    ASSERT_TRUE(expect_screen("03-first-line", line_shown(1)));
    expect_spoken(service, "はじめまして");
    const std::size_t from = said(service).size() - 1;
    click(300, 30);
    ASSERT_TRUE(wait_for_box()) << "no error box came";
    ASSERT_TRUE(service.wait_for(
        [](const Record& r) {
            return std::any_of(r.begin(), r.end(),
                               [](const std::string& e) { return e.ends_with(" オーケー ボタン"); });
        },
        patience))
        << dump(service.record());
    ASSERT_NO_FATAL_FAILURE(dismiss_farewell_box());
    expect_spoken(service, "はじめまして");
    ASSERT_TRUE(expect_screen("04-after-the-box", [](const Shot& s) { return find_frame(s).has_value(); }));
    click(300, 30);
    ASSERT_TRUE(expect_screen("05-last-line", line_shown(3)));
    click(300, 30);
    ASSERT_TRUE(expect_screen("06-ending", [&](const Shot& s) { return shows_picture(s, m_nuga); }));
    expect_spoken(service, "だいすき");
    click(100, 100);
    ASSERT_TRUE(wait_for_box()) << "no farewell box came";
    expect_spoken(service, "オーケー ボタン");
    ASSERT_NO_FATAL_FAILURE(dismiss_farewell_box());
    const auto status = m_game.wait(patience);
    ASSERT_TRUE(status) << "the game did not end after the farewell box";

    const Record all = said(service);
    ASSERT_GE(all.size(), from + 13) << dump(all);
    Record seen(all.begin() + static_cast<std::ptrdiff_t>(from), all.begin() + static_cast<std::ptrdiff_t>(from + 13));
    const std::string error = seen[2];
    EXPECT_TRUE(error.starts_with("speak ") && error.find("'x'") != error.npos && error.ends_with(" オーケー ボタン"))
        << error;
    seen[2] = "the error box";
    EXPECT_EQ(seen, (Record{"speak はじめまして",
                            "cancel",  // the click taken: the box comes
                            "the error box",
                            "cancel",  // the box closed
                            "speak はじめまして",
                            "cancel",  // the click
                            "speak またね", "cancel", "speak だいすき",
                            "cancel",  // the click on the ending
                            "speak またあそびにきてくださいね", "speak オーケー ボタン", "cancel"}))  // the box closed
        << dump(all);
}

// F1 says the keys of the screen shown, cutting short what was said, and shows them in a box; the
// box dismissed cuts the help short. The title ends with how to hear them. In the English edition
// the same in English.
TEST_F(Speech, F1SaysAndShowsTheKeysOfTheScreenShown) {
    const auto help_shown_and_dismissed = [&] {
        const auto box = wait_for_box();
        ASSERT_TRUE(box) << "no help box appeared";
        xdotool({"mousemove", std::to_string(box->x + box->w / 2), std::to_string(box->y + 10)});
        key("Return");
        const auto end = Clock::now() + patience;
        while (Clock::now() < end && m_x->windows_of(m_game.pid()).size() > 1) std::this_thread::sleep_for(15ms);
        EXPECT_EQ(m_x->windows_of(m_game.pid()).size(), 1u) << "the help box stayed";
    };
    const auto expect_in_order = [&](const SpeechService& service, const Record& order) {
        EXPECT_TRUE(service.wait_for(
            [&](const Record& r) {
                std::size_t at = 0;
                for (const std::string& entry : order)
                    if ((at = find(r, entry, at) + 1) > r.size()) return false;
                return true;
            },
            patience))
            << "the service heard:" << dump(service.record());
    };
    {
        SpeechService service(socket());
        ASSERT_TRUE(service.listening());
        launch_speaking();
        ASSERT_FALSE(HasFailure());
        ASSERT_TRUE(expect_screen("01-title", [&](const Shot& s) { return shows_picture(s, m_title); }));
        point(300, 30);
        key("F1");
        ASSERT_NO_FATAL_FAILURE(help_shown_and_dismissed());
        const std::string title_help =
            "speak タイトルです。クリック、エンター、スペース で はじめます。ブイ で よみあげの オンと オフ、アール で "
            "もういちど きけます。エフじゅういち で ぜんがめん、エフワン で この ヘルプです。パッドわ エー で "
            "はじめ、ワイ で よみあげ、エックス で もういちど、バック で ヘルプです。";
        expect_in_order(service,
                        {"speak ヌガロールガール。クリック、エンター、スペース で はじめます。エフワン で ヘルプ。",
                         "cancel", title_help, "cancel"});
        ASSERT_NO_FATAL_FAILURE(title_to_main_screen());
        key("F1");
        ASSERT_NO_FATAL_FAILURE(help_shown_and_dismissed());
        expect_in_order(service,
                        {title_help, "cancel", "speak 1 よぶ", "cancel",
                         "speak メニューです。1 から 4 か、クリックで コマンドを えらびます。うえと したか "
                         "タブ で えらんで、エンター か スペース で きめます。アール で もういちど、ページアップ か "
                         "ホイールで いままでの せりふを きけます。ブイ で よみあげ、エフじゅういち で ぜんがめん、"
                         "エフワン で この ヘルプです。パッドわ じゅうじキーで えらび、エー で きめ、エックス で "
                         "もういちど、エル ボタンで いままでの せりふ、ワイ で よみあげです。",
                         "cancel"});
        ASSERT_NO_FATAL_FAILURE(close_normally());
    }
    SpeechService service(socket());
    ASSERT_TRUE(service.listening());
    launch_speaking({"--speak", "--lang", "en"});
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(expect_screen("01-title", [&](const Shot& s) { return shows_picture(s, m_title); }));
    point(300, 30);
    key("F1");
    ASSERT_NO_FATAL_FAILURE(help_shown_and_dismissed());
    expect_in_order(service,
                    {"speak NUGAROLL GIRL. Click, Enter or Space to start. F1 for help.", "cancel",
                     "speak The title. Click, Enter or Space to start. V turns speech on and off; R says it again. "
                     "F11 for fullscreen, F1 for this help. Controller: A to start, Y for speech, X to say it again, "
                     "Back for help.",
                     "cancel"});
    ASSERT_NO_FATAL_FAILURE(close_normally());
}

// A picture that is not there: its box is said with the file's name, not its folders, and the
// system's reason in the edition's words.
TEST_F(Speech, AMissingFilesBoxIsSaidByItsNameAndReason) {
    SpeechService service(socket());
    ASSERT_TRUE(service.listening());
    scripts("call", 3, {"ch009「だれ？」story=1.", "end"});
    launch_speaking();
    ASSERT_FALSE(HasFailure());
    ASSERT_NO_FATAL_FAILURE(title_to_main_screen());
    click_slot(1);
    ASSERT_TRUE(wait_for_box()) << "no error box came";
    expect_spoken(service, "ファイル \"ch009.bmp\" わひらけません。その ファイルわ ありません。 オーケー ボタン");
    for (const std::string& entry : service.record())
        EXPECT_EQ(entry.find(dir().string()), std::string::npos) << "a folder said: " << entry;
}

// A screen reader running starts the game speaking as --speak does, once the bus has answered;
// --speak and --no-speak decide over it; none running, a launcher that never answers, or no bus at
// all, and the game starts silent. The first frame never waits for the answer.
TEST_F(Speech, AScreenReaderRunningStartsSpeechUnlessAnOptionSaysOtherwise) {
    using Manner = test_support::AccessibilityBus::Manner;
    struct Case {
        const char* name;
        bool bus, screen_reader;
        Manner manner;
        std::vector<std::string> args;
        bool speaks;
    };
    const std::vector<Case> cases = {
        {"screen reader", true, true, Manner::answers, {}, true},
        {"screen reader, --no-speak", true, true, Manner::answers, {"--no-speak"}, false},
        {"--speak, then --no-speak", true, true, Manner::answers, {"--speak", "--no-speak"}, false},
        {"none", true, false, Manner::answers, {}, false},
        {"none, --speak", true, false, Manner::answers, {"--speak"}, true},
        {"a launcher that never answers", true, true, Manner::hangs, {}, false},
        {"no bus", false, false, Manner::answers, {}, false},
    };
    const std::string title =
        "speak ヌガロールガール。クリック、エンター、スペース で はじめます。エフワン で ヘルプ。";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpeechService service(socket());
        ASSERT_TRUE(service.listening());
        std::optional<test_support::AccessibilityBus> bus;
        if (c.bus) {
            bus.emplace(dir(), c.screen_reader, c.manner);
            ASSERT_TRUE(bus->ready()) << "no session bus of the test's own; see " << dir() / "session-bus.log";
        }
        launch(NUGAROLL_BINARY, {},
               {"SPEECHD_ADDRESS=unix_socket:" + socket().string(),
                "DBUS_SESSION_BUS_ADDRESS=" + (bus ? bus->address() : "unix:path=" + (dir() / "none").string())},
               c.args);
        ASSERT_TRUE(expect_screen("01-title", [&](const Shot& s) { return shows_picture(s, m_title); }));
        if (c.speaks) {
            expect_spoken(service, title.substr(6));
        } else {
            // Asked and answered (or not), then a moment for speech that must not come.
            if (bus && c.args.empty()) {
                EXPECT_TRUE(service.wait_for([&](const Record&) { return bus->questions() > 0; }, patience))
                    << "the bus was never asked";
            }
            std::this_thread::sleep_for(300ms);
            EXPECT_EQ(service.record(), Record{}) << "spoke:" << dump(service.record());
        }
        ASSERT_NO_FATAL_FAILURE(close_normally());
        if (bus && !c.args.empty()) {
            EXPECT_EQ(bus->questions(), 0) << "asked though an option decided";
        }
        EXPECT_EQ(game_output(), "");
    }
}

// The built-in scripts are said in their readings, in kana: the title with its keys as words, her
// line, the menu. A player's own script is said as written, kanji and all, even where its line
// stands in a built-in line's place with that line's words.
TEST_F(Speech, BuiltInTextIsSaidInItsReadingAndAPlayersOwnAsWritten) {
    SpeechService service(socket());
    ASSERT_TRUE(service.listening());
    fs::remove_all(dir() / "text");
    launch_speaking();
    ASSERT_FALSE(HasFailure());
    expect_spoken(service, "ヌガロールガール。クリック、エンター、スペース で はじめます。エフワン で ヘルプ。");
    ASSERT_NO_FATAL_FAILURE(title_to_main_screen());
    expect_spoken(service, "1 よぶ");
    click_slot(1);
    // One of the three calls, by chance.
    const std::vector<std::string> calls = {"speak はーい、よんだ？ わたしわヌガロール！ よろしくね！",
                                            "speak よんでくれてありがとう！ヌガロールだよ。なかよくね！",
                                            "speak はじめまして！ わたしわヌガロール。あまいんだよ！"};
    EXPECT_TRUE(service.wait_for(
        [&](const Record& r) {
            return std::any_of(calls.begin(), calls.end(), [&](const std::string& c) { return find(r, c) < r.size(); });
        },
        patience))
        << "no call said in its reading; the service heard:" << dump(service.record());
    ASSERT_NO_FATAL_FAILURE(close_normally());
    for (const std::string& entry : service.record()) EXPECT_FALSE(holds_kanji(entry)) << "a kanji said: " << entry;

    SpeechService own(socket());
    ASSERT_TRUE(own.listening());
    fs::create_directories(dir() / "text");
    // Each call in its own place, with the built-in one's words.
    script("call1", {"ch001「はーい、呼んだ？　わたしはkg0ヌガロール！　よろしくね！」story=1.", "end"});
    script("call2", {"ch001「呼んでくれてありがとう！kg0ヌガロールだよ。仲良くね！」story=1.", "end"});
    script("call3", {"ch001「はじめまして！　わたしはkg0ヌガロール。あまいんだよ！」story=1.", "end"});
    launch_speaking();
    ASSERT_FALSE(HasFailure());
    ASSERT_NO_FATAL_FAILURE(title_to_main_screen());
    click_slot(1);
    const std::vector<std::string> written = {"speak はーい、呼んだ？ わたしはヌガロール！ よろしくね！",
                                              "speak 呼んでくれてありがとう！ヌガロールだよ。仲良くね！",
                                              "speak はじめまして！ わたしはヌガロール。あまいんだよ！"};
    EXPECT_TRUE(own.wait_for(
        [&](const Record& r) {
            return std::any_of(written.begin(), written.end(),
                               [&](const std::string& c) { return find(r, c) < r.size(); });
        },
        patience))
        << "the player's own call not said as written; the service heard:" << dump(own.record());
    ASSERT_NO_FATAL_FAILURE(close_normally());
}

// Speech off: the service never hears from the game, through the title, a key and a line. V turns
// it on, saying so, and off again, saying that; nothing after. No client library is ever loaded:
// the game speaks the protocol itself.
TEST_F(Speech, OffUntilVThenOnAndOffAgain) {
    SpeechService service(socket());
    ASSERT_TRUE(service.listening());
    launch_speaking({});
    ASSERT_FALSE(HasFailure());
    ASSERT_NO_FATAL_FAILURE(title_to_main_screen());
    click_slot(1);
    ASSERT_TRUE(expect_screen("03-call-script", line_shown(1)));
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(service.record(), Record{}) << "speech off, yet the game spoke to the service";

    key("v");
    expect_spoken(service, "よみあげ オン");
    EXPECT_FALSE(maps(m_game.pid(), "libspeechd")) << "speech on, and a client library is loaded";
    click(300, 30);
    ASSERT_TRUE(expect_screen("04-stage-1-menu", stage_1_menu));
    expect_spoken(service, "1 はなす, 2 よぶ, 3 さわる, 4 さよなら");
    key("v");
    expect_spoken(service, "よみあげ オフ");
    key("1");
    ASSERT_TRUE(expect_screen("05-talk-script", line_shown(2)));
    std::this_thread::sleep_for(300ms);
    const Record r = service.record();
    EXPECT_EQ(find(r, "speak ねえ、どっちがすき？"), r.size()) << "spoken with speech off:" << dump(r);
    EXPECT_EQ(service.connections(), 1);
}

// What the slots show is kept while speech is off: V turns it on over a menu shown in silence, and
// the slot the pointer then comes onto is said with its words.
TEST_F(Speech, ASlotShownInSilenceIsSaidWithItsWordsOnceOn) {
    SpeechService service(socket());
    ASSERT_TRUE(service.listening());
    launch_speaking({});
    ASSERT_FALSE(HasFailure());
    ASSERT_NO_FATAL_FAILURE(title_to_main_screen());
    click_slot(1);
    ASSERT_TRUE(expect_screen("03-call-script", line_shown(1)));
    click(300, 30);
    ASSERT_TRUE(expect_screen("04-stage-1-menu", stage_1_menu));
    key("v");
    expect_spoken(service, "よみあげ オン");
    point(456 + 100, 314 + 20);
    expect_spoken(service, "3 さわる");
}

// A service that takes the connection and never answers holds nothing of the game: the title
// gives way, a line is revealed to its end, the menu takes a click, and a close ends the game at
// once (half a second on an idle machine; the bound leaves room for a loaded one).
TEST_F(Speech, AServiceThatNeverAnswersHoldsNothing) {
    SpeechService service(socket(), SpeechService::Manner::hangs);
    ASSERT_TRUE(service.listening());
    launch_speaking();
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(service.wait_for([](const Record& r) { return !r.empty(); }, patience)) << "the game never connected";
    ASSERT_NO_FATAL_FAILURE(title_to_main_screen());
    click_slot(1);
    ASSERT_TRUE(expect_screen("03-call-script", line_shown(1)));
    click(300, 30);
    ASSERT_TRUE(expect_screen("04-stage-1-menu", stage_1_menu));
    key("1");
    ASSERT_TRUE(expect_screen("05-talk-script", line_shown(2)));

    const auto asked = Clock::now();
    m_x->request_close(m_window.id);
    const auto status = m_game.wait(patience);
    ASSERT_TRUE(status) << "the game did not end after the close";
    EXPECT_LT(Clock::now() - asked, 3s * slow_build) << "the close waited on the service";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << describe_status(*status);
}

// A service that dies in the middle of the game takes nothing with it: what the game says next
// goes to a closed connection, and the game plays on and ends as it should.
TEST_F(Speech, AServiceThatDiesLeavesTheGamePlaying) {
    auto service = std::make_unique<SpeechService>(socket());
    ASSERT_TRUE(service->listening());
    launch_speaking();
    ASSERT_FALSE(HasFailure());
    expect_spoken(*service, "ヌガロールガール。クリック、エンター、スペース で はじめます。エフワン で ヘルプ。");
    service.reset();
    ASSERT_NO_FATAL_FAILURE(title_to_main_screen());
    click_slot(1);
    ASSERT_TRUE(expect_screen("03-call-script", line_shown(1)));
    click(300, 30);
    ASSERT_TRUE(expect_screen("04-stage-1-menu", stage_1_menu));
    point(456 + 100, 314 + 20);
    key("1");
    ASSERT_TRUE(expect_screen("05-talk-script", line_shown(2)));
    m_x->request_close(m_window.id);
    const auto status = m_game.wait(patience);
    ASSERT_TRUE(status) << "the game did not end after the close";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << describe_status(*status);
}

// No service at all: one line says so, and the game plays on in silence.
TEST_F(Speech, NoServiceIsOneLineAndTheGamePlaysOn) {
    launch_speaking();
    ASSERT_FALSE(HasFailure());
    ASSERT_NO_FATAL_FAILURE(title_to_main_screen());
    click_slot(1);
    ASSERT_TRUE(expect_screen("03-call-script", line_shown(1)));
    click(300, 30);
    ASSERT_TRUE(expect_screen("04-stage-1-menu", stage_1_menu));
    m_x->request_close(m_window.id);
    const auto status = m_game.wait(patience);
    ASSERT_TRUE(status) << "the game did not end after the close";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << describe_status(*status);

    const std::string output = game_output();
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
    EXPECT_TRUE(output.starts_with("nugaroll: no speech: cannot reach the speech service")) << output;
}

// A service that answers nonsense ends the talk, never the game, and holds nothing of it.
struct Nonsense {
    const char* name;
    SpeechService::Manner manner;
    friend void PrintTo(const Nonsense& n, std::ostream* out) { *out << n.name; }
};

class SpeechNonsense : public Speech, public ::testing::WithParamInterface<Nonsense> {};

// Speech turned on with V against the service: one line says why there is no speech, the game
// drops the connection, its memory stays where it was, it plays on through the title, a line and
// the menu, and it ends by a close with status 0.
TEST_P(SpeechNonsense, IsOneLineAndTheGamePlaysOn) {
    SpeechService service(socket(), GetParam().manner);
    ASSERT_TRUE(service.listening());
    launch_speaking({});
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(expect_screen("01-title", [&](const Shot& s) { return shows_picture(s, m_title); }));
    const long before = peak_kib(m_game.pid());

    key("v");
    ASSERT_TRUE(wait_for_output("nugaroll: no speech: ")) << "no line says why: " << game_output();
    EXPECT_TRUE(service.wait_for([](const Record& r) { return find(r, "close") < r.size(); }, patience))
        << "the game kept the connection:" << dump(service.record());
    // A service that sends without end has had a second more to fill the game.
    std::this_thread::sleep_for(1s);
    EXPECT_LT(peak_kib(m_game.pid()) - before, 8 * 1024) << "the service's reply grew the game";

    ASSERT_NO_FATAL_FAILURE(title_to_main_screen());
    click_slot(1);
    ASSERT_TRUE(expect_screen("03-call-script", line_shown(1)));
    click(300, 30);
    ASSERT_TRUE(expect_screen("04-stage-1-menu", stage_1_menu));
    ASSERT_NO_FATAL_FAILURE(close_normally());

    const std::string output = game_output();
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
    EXPECT_TRUE(output.starts_with("nugaroll: no speech: ")) << output;
    EXPECT_EQ(service.connections(), 1);
}

INSTANTIATE_TEST_SUITE_P(Replies, SpeechNonsense,
                         ::testing::Values(Nonsense{"EmptyLine", SpeechService::Manner::empty_line},
                                           Nonsense{"Garbage", SpeechService::Manner::garbage},
                                           Nonsense{"CutOffAndClosed", SpeechService::Manner::cut_off},
                                           Nonsense{"EndlessLines", SpeechService::Manner::endless_lines},
                                           Nonsense{"BytesWithNoLineEnd", SpeechService::Manner::endless_bytes}),
                         [](const ::testing::TestParamInfo<Nonsense>& info) { return std::string(info.param.name); });

// Speech lost to nonsense comes back when V turns it off and on again, against a service that
// now answers as it should.
TEST_F(Speech, VTriesAgainAfterNonsense) {
    SpeechService service(socket(), SpeechService::Manner::garbage);
    ASSERT_TRUE(service.listening());
    launch_speaking();
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(wait_for_output("nugaroll: no speech: ")) << game_output();
    service.answer_as(SpeechService::Manner::answers);
    ASSERT_NO_FATAL_FAILURE(title_to_main_screen());
    key("v");
    key("v");
    expect_spoken(service, "よみあげ オン");
    click_slot(1);
    ASSERT_TRUE(expect_screen("03-call-script", line_shown(1)));
    expect_spoken(service, "はじめまして！よろしくね。");
    ASSERT_NO_FATAL_FAILURE(close_normally());
    EXPECT_EQ(service.connections(), 2);
    const std::string output = game_output();
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
}

// An author's try with --watch says what is on the screen: the script's line, never the title nor
// the menu it passes through on its way there; each save cancels what the last version was saying
// before the new one speaks, and a save that no longer checks says its error box.
TEST_F(Speech, TryAndWatchSayWhatIsShownAndEachSaveCancels) {
    SpeechService service(socket());
    ASSERT_TRUE(service.listening());
    script("talk1", {"ch001「いちばんめの版です。」", "end"});
    launch_speaking({"--speak", "--try", "talk1", "--watch"});
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(expect_screen("01-first", line_shown(1)));
    expect_spoken(service, "いちばんめの版です。");
    key("Return");
    ASSERT_TRUE(expect_screen("02-ended", stage_1_menu));
    expect_spoken(service, "1 はなす, 2 よぶ, 3 さわる, 4 さよなら");
    script("talk1", {"ch002「にばんめの版です。」", "end"});
    ASSERT_TRUE(expect_screen("03-saved", line_shown(2)));
    expect_spoken(service, "にばんめの版です。");
    script("talk1", {"ch001「あ」story=x.", "end"});
    ASSERT_TRUE(wait_for_box()) << "no error box came";
    ASSERT_TRUE(service.wait_for(
        [](const Record& r) {
            return std::any_of(r.begin(), r.end(), [](const std::string& e) { return e.find("error") != e.npos; });
        },
        patience))
        << "the error box was never said:" << dump(service.record());

    Record said;
    for (const std::string& e : service.record())
        if (e == "cancel" || e.starts_with("speak ")) said.push_back(e);
    ASSERT_EQ(said.size(), 8u) << dump(said);
    EXPECT_EQ(Record(said.begin(), said.end() - 1),
              (Record{"cancel", "speak いちばんめの版です。", "cancel", "speak 1 はなす, 2 よぶ, 3 さわる, 4 さよなら",
                      "cancel", "speak にばんめの版です。", "cancel"}))
        << dump(said);
    EXPECT_NE(said.back().find("text/talk1.txt:1: error: 'x' は整数ではありません"), std::string::npos) << said.back();
}

}  // namespace

namespace {

// The real speech-dispatcher, with its espeak-ng module, in folders of the test's own: no sound
// card is needed for it to take the text, which its log at level 5 shows as it comes in.
TEST_F(Speech, TheRealSpeechDispatcherTakesTheTitle) {
    const fs::path modules = "/usr/lib/speech-dispatcher-modules/sd_espeak-ng";
    if (std::system("command -v speech-dispatcher > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "speech-dispatcher is not installed (tools/install-deps test)";
    if (!fs::exists(modules) && !fs::exists("/usr/lib/x86_64-linux-gnu/speech-dispatcher-modules/sd_espeak-ng"))
        GTEST_SKIP() << "speech-dispatcher's espeak-ng module is not installed (speech-dispatcher-espeak-ng)";
    fs::create_directories(dir() / "sd" / "home");
    fs::create_directories(dir() / "sd" / "run");
    fs::create_directories(dir() / "sd" / "log");
    fs::copy("/etc/speech-dispatcher", dir() / "sd" / "conf", fs::copy_options::recursive);
    std::ofstream(dir() / "sd" / "conf" / "speechd.conf", std::ios::app) << "\nDefaultModule espeak-ng\n";
    const fs::path home = dir() / "sd" / "home";
    Child service =
        Child::start({"speech-dispatcher", "--run-single", "--timeout", "0", "--communication-method", "unix_socket",
                      "--socket-path", socket().string(), "--log-dir", (dir() / "sd" / "log").string(), "--log-level",
                      "5", "--config-dir", (dir() / "sd" / "conf").string()},
                     dir() / "sd", dir() / "sd" / "out.log",
                     {"HOME=" + home.string(), "XDG_RUNTIME_DIR=" + (dir() / "sd" / "run").string(),
                      "XDG_CONFIG_HOME=" + (home / ".config").string()});
    const auto end = Clock::now() + patience;
    while (Clock::now() < end && service.running() && !fs::exists(socket())) std::this_thread::sleep_for(20ms);
    if (!fs::exists(socket())) GTEST_SKIP() << "speech-dispatcher could not start here; see " << dir() / "sd";

    launch_speaking();
    ASSERT_FALSE(HasFailure());
    const fs::path log = dir() / "sd" / "log" / "speech-dispatcher.log";
    auto heard = [&](const std::string& text) {
        const auto until = Clock::now() + patience;
        do {
            std::ifstream in(log);
            for (std::string line; std::getline(in, line);)
                if (line.find("Incoming text") != std::string::npos && line.find(text) != std::string::npos)
                    return true;
            std::this_thread::sleep_for(50ms);
        } while (Clock::now() < until);
        return false;
    };
    EXPECT_TRUE(heard("ヌガロールガール")) << "the title never reached speech-dispatcher; its log is " << log;
    // In its reading: the keys as words, and no kanji, which the voice would call "Chinese letter".
    EXPECT_TRUE(heard("クリック、エンター、スペース で はじめます")) << "the title's reading never reached it; " << log;
    EXPECT_TRUE(heard("エフワン で ヘルプ")) << "how to hear the keys never reached it; " << log;
    ASSERT_NO_FATAL_FAILURE(title_to_main_screen());
    EXPECT_TRUE(heard("1 よぶ")) << "the menu never reached speech-dispatcher";
    {
        std::ifstream in(log);
        for (std::string line; std::getline(in, line);)
            if (line.find("Incoming text") != std::string::npos) {
                EXPECT_FALSE(holds_kanji(line)) << line;
            }
    }
    m_x->request_close(m_window.id);
    const auto status = m_game.wait(patience);
    ASSERT_TRUE(status) << "the game did not end after the close";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << describe_status(*status);
    EXPECT_EQ(game_output().find("no speech"), std::string::npos) << game_output();
    service.stop(SIGTERM);
}

// With no address named, the user's own service is started on demand at the socket under the
// runtime folder, and the game talks to it.
TEST_F(Speech, TheUsersOwnServiceIsStartedOnDemand) {
    if (std::system("command -v speech-dispatcher > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "speech-dispatcher is not installed (tools/install-deps test)";
    const fs::path run = dir() / "run", home = dir() / "home";
    fs::create_directories(run);
    fs::create_directories(home);
    fs::permissions(run, fs::perms::owner_all);
    launch(NUGAROLL_BINARY, {},
           {"SPEECHD_ADDRESS", "XDG_RUNTIME_DIR=" + run.string(), "HOME=" + home.string(),
            "XDG_CONFIG_HOME=" + (home / ".config").string()},
           {"--speak"});
    ASSERT_FALSE(HasFailure());
    const fs::path socket = run / "speech-dispatcher" / "speechd.sock";
    const auto end = Clock::now() + patience;
    while (Clock::now() < end && !fs::exists(socket)) std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(fs::exists(socket)) << "no service was started at " << socket;
    ASSERT_NO_FATAL_FAILURE(title_to_main_screen());
    ASSERT_NO_FATAL_FAILURE(close_normally());
    EXPECT_EQ(game_output().find("no speech"), std::string::npos) << game_output();
    // The service started for the test's folders ends with the test: without a sound card it may
    // hang on its way out, so it is not asked.
    std::ifstream pid_file(run / "speech-dispatcher" / "pid" / "speech-dispatcher.pid");
    if (pid_t pid = 0; pid_file >> pid && pid > 0) ::kill(pid, SIGKILL);
}

}  // namespace

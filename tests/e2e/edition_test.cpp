// The editions played whole in a real X server, on the built-in scripts: with LANG=en_US.UTF-8 and
// no --lang (a locale this machine need not have) the English edition, with LANG=C the Japanese game
// as it always was. Each line's rows are measured on the screen, in the game's face, against the
// text the edition shows: every row inside the message area, as wide as the text it should be.
#include "tests/e2e/harness.h"

#include <SDL_ttf.h>

#include <algorithm>

namespace {

using namespace e2e;

struct EditionCase {
    std::string name;
    std::string lang;  // the LANG the game is started with
    // The first line of each of the three call scripts (one is drawn), row by row, UTF-8.
    std::vector<std::vector<std::string>> calls;
    std::vector<std::string> menu;  // the four slots of stage 1, with their numbers
    std::vector<std::string> leaving, choices, sorry, again;
    std::string ending;  // the ending picture's file in content/pictures
};

const std::vector<EditionCase>& edition_cases() {
    static const std::vector<EditionCase> cases = {
        {"English",
         "en_US.UTF-8",
         {{"Hi there! Did you call me?", "I'm Nugaroll! Nice to meet you!"},
          {"Thanks for calling me!", "I'm Nugaroll. Let's be friends!"},
          {"Hi, nice to meet you!", "I'm Nugaroll. I'm extra sweet!"}},
         {"1: Talk", "2: Call", "3: Touch", "4: Goodbye"},
         {"Whaaat? But you just got here!"},
         {"1: Yeah, I'm off", "2: Just kidding"},
         {"Oh... Sorry for making a fuss."},
         {"Call me again sometime, okay?"},
         "nuga-en.dib"},
        {"Japanese",
         "C",
         {{"「はーい、呼んだ？　わたしは", "  ヌガロール！　よろしくね！」"},
          {"「呼んでくれてありがとう！", "  ヌガロールだよ。仲良くね！」"},
          {"「はじめまして！　わたしは", "  ヌガロール。あまいんだよ！」"}},
         {"1: はなす", "2: よぶ", "3: さわる", "4: さよなら"},
         {"「ええっ、来たばかりなのに！？」"},
         {"1: うん、帰るね", "2: うそだよ"},
         {"「そっか……さわいでごめんね。」"},
         {"「よかったら、また呼んでね。」"},
         "nuga.dib"},
    };
    return cases;
}

// The game's text face, at 13 pixels, as the game opens it.
const gui::Font& face() {
    static const auto font = gui::Font::open({"ＭＳ Ｐゴシック", "MS PGothic", "IPAPGothic"}, 13);
    return *font;
}

// A text as the game draws it, white, in its face: the coverage of each pixel.
struct Ink {
    int w = 0, h = 0;
    std::vector<std::uint8_t> alpha;
    std::uint8_t at(int x, int y) const { return alpha[static_cast<std::size_t>(y) * w + x]; }
};

Ink ink(const std::string& utf8) {
    Ink out;
    SDL_Surface* drawn = TTF_RenderUTF8_Blended(face().ttf(), utf8.c_str(), SDL_Color{255, 255, 255, 255});
    if (!drawn) return out;
    out.w = drawn->w;
    out.h = drawn->h;
    out.alpha.resize(static_cast<std::size_t>(out.w) * out.h);
    for (int y = 0; y < out.h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(drawn->pixels) +
                                                                 std::ptrdiff_t{y} * drawn->pitch);
        for (int x = 0; x < out.w; ++x) out.alpha[static_cast<std::size_t>(y) * out.w + x] = row[x] >> 24;
    }
    SDL_FreeSurface(drawn);
    return out;
}

// Whether a pixel of the screen is of white text on the panel: white at more than half its
// coverage is lighter than this in every channel, and the panel darker.
bool text_pixel(const Shot& s, int x, int y) { return count_text(s, x, y, 1, 1) > 0; }

// Where `text` is drawn with its top-left corner within `slack` pixels of (x, y), pixel for pixel
// but for the few at half coverage; its corner, or nothing.
std::optional<Point> drawn_near(const Shot& s, const std::string& text, int x, int y, int slack_x, int slack_y) {
    const Ink letters = ink(text);
    int inked = 0;
    for (const std::uint8_t a : letters.alpha) inked += a >= 128;
    if (inked == 0) return std::nullopt;
    for (int dy = -slack_y; dy <= slack_y; ++dy)
        for (int dx = -slack_x; dx <= slack_x; ++dx) {
            int wrong = 0;
            for (int v = 0; v < letters.h && wrong <= 2; ++v)
                for (int u = 0; u < letters.w; ++u) {
                    const std::uint8_t a = letters.at(u, v);
                    const bool shown = text_pixel(s, x + dx + u, y + dy + v);
                    wrong += (a >= 150 && !shown) || (a <= 100 && shown);
                }
            if (wrong <= 2) return Point{x + dx, y + dy};
        }
    return std::nullopt;
}

// Whether the message text shows `rows` (UTF-8) and nothing else: the whole message area, 220 x 50
// pixels, as the game draws the rows one under the other (a letter hanging below its row into the
// next), pixel for pixel but for the few at half coverage; and each row within the 220 pixels.
bool shows_rows(const Shot& s, const std::vector<std::string>& rows) {
    const auto frame = find_frame(s);
    if (!frame) return false;
    constexpr int w = 220, h = 50;
    const int skip = face().line_skip();
    std::vector<std::uint8_t> expected(static_cast<std::size_t>(w) * h);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (face().width(sjis(rows[r])) > w) return false;
        const Ink letters = ink(rows[r]);
        for (int v = 0; v < letters.h; ++v)
            for (int u = 0; u < letters.w && u < w; ++u) {
                const int y = static_cast<int>(r) * skip + v;
                if (y < h)
                    expected[static_cast<std::size_t>(y) * w + u] =
                        std::max(expected[static_cast<std::size_t>(y) * w + u], letters.at(u, v));
            }
    }
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            int wrong = 0;
            for (int v = 0; v < h && wrong <= 2; ++v)
                for (int u = 0; u < w; ++u) {
                    const std::uint8_t a = expected[static_cast<std::size_t>(v) * w + u];
                    const bool shown = text_pixel(s, frame->x + 10 + dx + u, frame->y + 10 + dy + v);
                    wrong += (a >= 150 && !shown) || (a <= 100 && shown);
                }
            if (wrong <= 2) return true;
        }
    return false;
}

// Whether slot k shows `caption` (UTF-8) in its slot, after the slot's ideographic space.
bool slot_shows(const Shot& s, int k, const std::string& caption) {
    return drawn_near(s, "　" + caption, 456 + 6, 248 + 33 * (k - 1) + 7, 6, 7).has_value();
}

class EditionPlay : public EndToEnd, public ::testing::WithParamInterface<EditionCase> {};

// Title, the call, the menu, goodbye at once (the script that asks whether you are leaving), its
// choice, its last lines, the ending picture and the farewell box: all in the edition's language.
TEST_P(EditionPlay, FromTheTitleThroughAChoiceToTheEnding) {
    const EditionCase& c = GetParam();
    // The fixture's scripts folder is empty: every script is the built-in one.
    launch(NUGAROLL_BINARY, {}, {"LANG=" + c.lang, "LANGUAGE=", "LC_ALL=", "LC_MESSAGES="});
    ASSERT_FALSE(HasFailure());
    ASSERT_NO_FATAL_FAILURE(title_to_main_screen());
    // Stage 0 offers only the call, in slot 1.
    const std::string call_slot = "1" + c.menu[1].substr(1);
    ASSERT_TRUE(expect_screen("03-call-slot", [&](const Shot& s) { return slot_shows(s, 1, call_slot); }));

    click_slot(1);
    ASSERT_TRUE(expect_screen("04-call", [&](const Shot& s) {
        return line_shown(2)(s) &&
               std::any_of(c.calls.begin(), c.calls.end(), [&](const auto& rows) { return shows_rows(s, rows); });
    }));
    click(300, 30);
    ASSERT_TRUE(expect_screen("05-menu", [&](const Shot& s) {
        if (!stage_1_menu(s)) return false;
        for (int k = 1; k <= 4; ++k)
            if (!slot_shows(s, k, c.menu[static_cast<std::size_t>(k - 1)])) return false;
        return true;
    }));

    click_slot(4);
    ASSERT_TRUE(
        expect_screen("06-leaving", [&](const Shot& s) { return line_shown(5)(s) && shows_rows(s, c.leaving); }));
    click(300, 30);
    ASSERT_TRUE(expect_screen("07-choice", [&](const Shot& s) {
        return shows_rows(s, c.leaving) && slot_is(s, 1, panel) && slot_shows(s, 1, c.choices[0]) &&
               slot_is(s, 2, panel) && slot_shows(s, 2, c.choices[1]) && slot_absent(s, 3) && slot_absent(s, 4);
    }));
    key("1");
    ASSERT_TRUE(expect_screen("08-sorry", [&](const Shot& s) { return line_shown(8)(s) && shows_rows(s, c.sorry); }));
    click(300, 30);
    ASSERT_TRUE(expect_screen("09-again", [&](const Shot& s) { return line_shown(1)(s) && shows_rows(s, c.again); }));
    click(300, 30);
    const Shot ending = load_dib(fs::path(NUGAROLL_SOURCE_DIR) / "content/pictures" / c.ending);
    ASSERT_EQ(ending.w, client_w);
    ASSERT_TRUE(expect_screen("10-ending", [&](const Shot& s) {
        for (int y = 0; y < client_h; ++y)
            for (int x = 0; x < client_w; ++x)
                if (s.at(x, y) != ending.at(x, y)) return false;
        return true;
    }));

    click(100, 100);
    const auto box = wait_for_box();
    ASSERT_TRUE(box) << "no farewell box appeared";
    xdotool({"mousemove", std::to_string(box->x + box->w / 2), std::to_string(box->y + 10)});
    key("Return");
    const auto status = m_game.wait(patience);
    ASSERT_TRUE(status) << "the game did not end after the farewell box";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << describe_status(*status);
}

INSTANTIATE_TEST_SUITE_P(Editions, EditionPlay, ::testing::ValuesIn(edition_cases()),
                         [](const auto& info) { return info.param.name; });

// The pixels tell the editions apart: no English line is drawn where its Japanese is.
TEST(EditionMeasures, TellTheEditionsApart) {
    const EditionCase& english = edition_cases()[0];
    const EditionCase& japanese = edition_cases()[1];
    Shot shot;
    shot.w = 240;
    shot.h = 40;
    const auto drawn = [&](const std::string& text) {
        shot.px.assign(static_cast<std::size_t>(shot.w) * shot.h, panel);
        const Ink letters = ink(text);
        for (int v = 0; v < letters.h; ++v)
            for (int u = 0; u < letters.w; ++u)
                if (letters.at(u, v) >= 128) shot.px[static_cast<std::size_t>(v + 5) * shot.w + u + 5] = white;
        return shot;
    };
    for (const auto& [e, j] : {std::pair{english.leaving[0], japanese.leaving[0]},
                               {english.sorry[0], japanese.sorry[0]},
                               {english.again[0], japanese.again[0]},
                               {english.calls[0][0], japanese.calls[0][0]},
                               {english.menu[1], japanese.menu[1]}}) {
        EXPECT_TRUE(drawn_near(drawn(e), e, 5, 5, 1, 1)) << e;
        EXPECT_FALSE(drawn_near(drawn(j), e, 5, 5, 1, 1)) << e;
        EXPECT_FALSE(drawn_near(drawn(e), j, 5, 5, 1, 1)) << j;
    }
}

}  // namespace

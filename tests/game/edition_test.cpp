// The English edition: which edition the locale chooses, the catalogue msgfmt compiles, and the
// game showing a built-in script's lines, choices, menu and farewell in English while an override
// script is shown as written.
#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "app/check.h"
#include "app/edition.h"
#include "app/layout.h"
#include "app/speech.h"
#include "base/message.h"
#include "gui/resources.h"
#include "script/check.h"
#include "script/error.h"
#include "tests/game/harness.h"

using namespace game_test;

namespace {

std::string english_catalogue_path() {
    return std::string(NUGAROLL_BUILD_DIR) + "/share/locale/en/LC_MESSAGES/nugaroll.mo";
}

std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(Edition, FollowsTheLocaleAsGettextReadsIt) {
    using E = app::Edition;
    struct Case {
        std::map<std::string, std::string> env;
        std::optional<std::string> lang;
        E edition;
        bool named;
    };
    const std::vector<Case> cases = {
        {{}, {}, E::japanese, false},
        {{{"LANG", "C"}}, {}, E::japanese, false},
        {{{"LANG", "C.UTF-8"}}, {}, E::japanese, false},
        {{{"LC_ALL", "POSIX"}}, {}, E::japanese, false},
        {{{"LANG", ""}}, {}, E::japanese, false},
        {{{"LANG", "ja_JP.UTF-8"}}, {}, E::japanese, true},
        {{{"LANG", "ja"}}, {}, E::japanese, true},
        {{{"LANG", "en_US.UTF-8"}}, {}, E::english, true},
        {{{"LANG", "de_DE.UTF-8"}}, {}, E::english, true},
        {{{"LANG", "fr_FR@euro"}}, {}, E::english, true},
        // LC_ALL over LC_MESSAGES over LANG; an empty one does not count.
        {{{"LC_ALL", "ja_JP.UTF-8"}, {"LC_MESSAGES", "en_GB"}, {"LANG", "en_US"}}, {}, E::japanese, true},
        {{{"LC_ALL", ""}, {"LC_MESSAGES", "en_GB"}, {"LANG", "ja_JP"}}, {}, E::english, true},
        {{{"LC_ALL", "C"}, {"LANG", "en_US.UTF-8"}}, {}, E::japanese, false},
        // LANGUAGE first: its first entry with an edition wins.
        {{{"LANGUAGE", "fr:ja"}, {"LANG", "de_DE.UTF-8"}}, {}, E::japanese, true},
        {{{"LANGUAGE", "fr:en_GB:ja"}, {"LANG", "ja_JP.UTF-8"}}, {}, E::english, true},
        {{{"LANGUAGE", "fr"}, {"LANG", "de_DE.UTF-8"}}, {}, E::english, true},
        {{{"LANGUAGE", "fr"}, {"LANG", "ja_JP.UTF-8"}}, {}, E::japanese, true},
        {{{"LANGUAGE", "en"}, {"LANG", "C.UTF-8"}}, {}, E::english, true},
        // ... but gettext reads no LANGUAGE in the plain C locale.
        {{{"LANGUAGE", "en"}, {"LANG", "C"}}, {}, E::japanese, false},
        {{{"LANGUAGE", "fr:ja"}}, {}, E::japanese, false},
        {{{"LANGUAGE", "en"}}, {}, E::japanese, false},
        // --lang over everything.
        {{{"LANGUAGE", "ja"}, {"LC_ALL", "ja_JP.UTF-8"}}, "en", E::english, true},
        {{{"LANGUAGE", "en"}, {"LC_ALL", "en_US.UTF-8"}}, "ja", E::japanese, true},
        {{}, "en", E::english, true},
    };
    for (const Case& c : cases) {
        std::string said;
        for (const auto& [name, value] : c.env) said += name + "=" + value + " ";
        if (c.lang) said += "--lang " + *c.lang;
        bool named = false;
        const E edition = app::choose_edition(
            c.lang,
            [&](const char* name) {
                const auto found = c.env.find(name);
                return found == c.env.end() ? nullptr : found->second.c_str();
            },
            &named);
        EXPECT_EQ(edition, c.edition) << said;
        EXPECT_EQ(named, c.named) << said;
    }
}

TEST(Edition, ReadsTheCatalogueMsgfmtCompiled) {
    app::Catalogue catalogue;
    ASSERT_TRUE(catalogue.load(english_catalogue_path()));
    EXPECT_GE(catalogue.size(), 84u);
    EXPECT_EQ(catalogue.find("menu", "よぶ").value_or(""), "Call");
    EXPECT_EQ(catalogue.find("talk1:7", "「そっか……ほかのお菓子も\nおいしいもんね。」").value_or(""),
              "Oh... Well, other sweets\nare tasty too, I guess.");
    // The context is part of the key; an original not there has no translation.
    EXPECT_FALSE(catalogue.find("farewell", "よぶ"));
    EXPECT_FALSE(catalogue.find("menu", "よばない"));

    // Whatever is not a whole catalogue is refused, never read past its end.
    const std::string bytes = file_text(english_catalogue_path());
    for (const std::size_t cut : {std::size_t{0}, std::size_t{19}, std::size_t{40}, bytes.size() - 1}) {
        app::Catalogue part;
        EXPECT_FALSE(part.read(std::string_view(bytes).substr(0, cut))) << cut;
        EXPECT_EQ(part.size(), 0u);
    }
    std::string wrong = bytes;
    wrong[0] ^= 1;
    EXPECT_FALSE(app::Catalogue().read(wrong));
    EXPECT_FALSE(app::Catalogue().load("no-such-catalogue.mo"));
}

// A catalogue in the .mo format, written as msgfmt writes one (without its hash table): each entry
// its context and original, and its translation.
std::string mo_bytes(std::vector<std::pair<std::string, std::string>> entries) {
    std::sort(entries.begin(), entries.end());
    const auto n = static_cast<std::uint32_t>(entries.size());
    std::string out;
    const auto put = [&out](std::uint32_t w) { out.append(reinterpret_cast<const char*>(&w), 4); };
    put(0x950412de);
    put(0);
    put(n);
    put(28);
    put(28 + 8 * n);
    put(0);
    put(28 + 16 * n);
    std::uint32_t at = 28 + 16 * n;
    std::string strings;
    for (const bool translations : {false, true})
        for (const auto& e : entries) {
            const std::string& text = translations ? e.second : e.first;
            put(static_cast<std::uint32_t>(text.size()));
            put(at + static_cast<std::uint32_t>(strings.size()));
            strings += text + '\0';
        }
    return out + strings;
}

class EnglishEdition : public Game {
protected:
    void SetUp() override {
        app::Catalogue catalogue;
        ASSERT_TRUE(catalogue.load(english_catalogue_path()));
        app::set_edition(app::Edition::english, std::move(catalogue));
        Game::SetUp();
    }
    void TearDown() override {
        Game::TearDown();
        app::set_edition(app::Edition::japanese);
    }
};

TEST_F(EnglishEdition, ShowsTheBuiltInScriptsLinesChoicesMenuAndFarewellInEnglish) {
    start();
    EXPECT_EQ(slot_caption(1), S("　1: Call"));
    begin("talk1", {}, 1);
    EXPECT_EQ(rows(), std::vector<std::string>{"Hey, do you like Nugarolls?"});
    click();
    EXPECT_EQ(state().selectmode, Selectmode::sentaku);
    EXPECT_EQ(slot_caption(1), S("　1: Love them!"));
    EXPECT_EQ(slot_caption(2), S("　2: Not really"));
    EXPECT_EQ(slot_caption(3), S("　3: Prefer others"));
    click_slot(3);
    // Two rows, set without the indent the game gives the rows after a 「.
    EXPECT_EQ(rows(), (std::vector<std::string>{"Oh... Well, other sweets", "are tasty too, I guess."}));
    while (state().gamemode == Gamemode::mes) click();
    EXPECT_EQ(slot_caption(1), S("　1: Talk"));
    EXPECT_EQ(slot_caption(2), S("　2: Call"));
    EXPECT_EQ(slot_caption(3), S("　3: Touch"));
    EXPECT_EQ(slot_caption(4), S("　4: Goodbye"));
    // The ending picture says it in English: "Love you!" where the Japanese says だいすき.
    script("bye", {"story=99.end"});
    begin("bye");
    ASSERT_EQ(state().gamemode, Gamemode::end);
    form->view.form.repaint();
    const gui::Bitmap english = gui::Bitmap::from_dib(gui::find_resource("BITMAP", "nuga_en"));
    const gui::Bitmap japanese = gui::Bitmap::from_dib(gui::find_resource("BITMAP", "nuga"));
    std::size_t differ = 0;
    for (int y = 300; y < 380; y += 3)
        for (int x = 100; x < 500; x += 3) {
            ASSERT_EQ(form->view.form.pixel(x, y), english.pixel(x, y)) << x << "," << y;
            differ += english.pixel(x, y) != japanese.pixel(x, y);
        }
    EXPECT_GT(differ, 200u);
    click();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().kind, gui::BoxKind::message);
    EXPECT_EQ(boxes.back().text, S("Come back and play again soon!"));
}

TEST_F(EnglishEdition, ShowsAnOverrideScriptAsWritten) {
    // The same words as the built-in line have no translation when they come from text/.
    script("talk1", {"「ねえ、ヌガロールは好き？」", "slct大好き/3.好きじゃない/3.", "end"});
    begin("talk1", {}, 1);
    EXPECT_EQ(rows()[0], S("「ねえ、ヌガロールは好き？」"));
    click();
    EXPECT_EQ(slot_caption(1), S("　1: 大好き"));
    EXPECT_EQ(slot_caption(2), S("　2: 好きじゃない"));
}

// A bad override script: its error in English, naming the same number or path as the Japanese,
// and the game goes on with the next line, shown as written.
TEST_F(EnglishEdition, ABadOverrideScriptShowsItsErrorInEnglishAndTheGameGoesOn) {
    struct Case {
        std::vector<std::string> lines;
        std::string japanese, english;
    };
    const std::vector<Case> cases = {
        {{"「い」flag51=1.", "「ろ」", "end"},
         "フラグ番号 51 は 1 から 50 の範囲にありません.",
         "Flag number 51 is not between 1 and 50."},
        {{"「い」goto1a.", "「ろ」", "end"}, "'1a' は整数ではありません.", "'1a' is not an integer."},
        {{"chzzz「い」", "「ろ」", "end"}, "", "Cannot open the file \"%PATH%\". No such file or directory."},
    };
    const auto write_script = [](const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& line : lines) text += (text.empty() ? "" : "\r\n") + S(line);
        std::ofstream("text/talk2.txt", std::ios::binary) << text;
    };
    for (const Case& c : cases) {
        new_game();
        write_script(c.lines);
        // What the Japanese edition says of it, with its number or path.
        app::set_edition(app::Edition::japanese);
        begin("talk2", {}, 1);
        const std::vector<std::string> japanese = error_texts();
        ASSERT_EQ(japanese.size(), 1u) << c.lines[0];
        if (!c.japanese.empty()) {
            EXPECT_EQ(japanese[0], S(c.japanese));
        }

        // The same script started again in the English edition.
        app::Catalogue catalogue;
        ASSERT_TRUE(catalogue.load(english_catalogue_path()));
        app::set_edition(app::Edition::english, std::move(catalogue));
        boxes.clear();
        begin("talk2", {}, 1);
        const std::vector<std::string> english = error_texts();
        ASSERT_EQ(english.size(), 1u) << c.lines[0];
        std::string expected = c.english;
        if (const std::size_t at = expected.find("%PATH%"); at != std::string::npos) {
            // The path as the Japanese message names it.
            const std::string j = gui::to_utf8(japanese[0]);
            const std::size_t open = j.find('"'), close = j.rfind('"');
            expected.replace(at, 6, j.substr(open + 1, close - open - 1));
            EXPECT_NE(j.find("/files/chzzz.bmp"), std::string::npos) << j;
        }
        EXPECT_EQ(gui::to_utf8(english[0]), expected);
        // The game goes on: the next line, shown as written, as the script is an override.
        click();
        EXPECT_EQ(rows()[0], S("「ろ」")) << c.lines[0];
        EXPECT_EQ(error_texts().size(), 1u);
    }
}

// A message is worded from its form, what it holds put in byte for byte; a reason of the system's
// own, or a message without its translation, is shown as it came.
TEST(EditionMessages, AMessageIsWordedFromItsForm) {
    using base::MessageId;
    app::Catalogue catalogue;
    ASSERT_TRUE(catalogue.load(english_catalogue_path()));
    app::set_edition(app::Edition::english, std::move(catalogue));
    EXPECT_EQ(app::shown_message({MessageId::flag_out_of_range, {"7x"}}), "Flag number 7x is not between 1 and 50");
    // A path may hold the words the message says after it.
    EXPECT_EQ(app::shown_message({MessageId::file_not_opened, {S("/a\" は開けません。b"), "x"}}),
              S("Cannot open the file \"/a\" は開けません。b\". x"));
    EXPECT_EQ(app::shown_message({MessageId::system, {S("フラグ番号 7 は範囲外")}}), S("フラグ番号 7 は範囲外"));
    EXPECT_EQ(app::shown_message({MessageId::no_display, {"x11: none"}}), "no display could be opened (x11: none)");
    app::set_edition(app::Edition::japanese);
    EXPECT_EQ(app::shown_message({MessageId::no_choices}), S("選択肢の行に選択肢がありません"));
}

// What the game says aloud of its own comes from the catalogue in the English edition.
TEST(EditionSpeech, TheGamesOwnWordsAreSaidInTheEdition) {
    EXPECT_EQ(app::speech_on_words(), "読み上げ オン");
    app::Catalogue catalogue;
    ASSERT_TRUE(catalogue.load(english_catalogue_path()));
    app::set_edition(app::Edition::english, std::move(catalogue));
    EXPECT_EQ(app::title_words(), "NUGAROLL GIRL. Click, Enter or Space to start.");
    EXPECT_EQ(app::speech_on_words(), "speech on");
    EXPECT_EQ(app::speech_off_words(), "speech off");
    EXPECT_EQ(app::ending_words(), "Love you!");
    EXPECT_EQ(app::ok_button_words(), "OK button");
    app::set_edition(app::Edition::japanese);
    EXPECT_EQ(app::speech_off_words(), "読み上げ オフ");
}

// --check --lang en: the built-in scripts' English measured as the Japanese is, and each English
// line held to one row more than its Japanese, three at most.
TEST_F(EnglishEdition, TheCheckerMeasuresTheEnglishOfEachBuiltInScript) {
    std::string out, note;
    CheckTotals totals = check_english([&](const std::string& line) { out += line; }, note);
    EXPECT_EQ(totals.scripts, 27);
    EXPECT_EQ(totals.errors + totals.warnings, 0) << out;
    EXPECT_EQ(note, "");

    const std::string wide = "Mmm, Nugarolls are wonderfully, amazingly sweet!";
    app::Catalogue catalogue;
    ASSERT_TRUE(catalogue.read(mo_bytes({
        {"talk1:1\x04「ねえ、ヌガロールは好き？」", wide},
        {"talk1:3\x04「わあっ、ほんと？　うれしい！」", "Wow!\nReally?\nYay!"},
        {"talk1:2:choice1\x04大好き", "I love them so very much"},
        {"call1:1\x04「はーい、呼んだ？　わたしは\nヌガロール！　よろしくね！」", "Hi!\nI'm\nNugaroll!\nHello!"},
    })));
    app::set_edition(app::Edition::english, std::move(catalogue));
    out.clear();
    totals = check_english([&](const std::string& line) { out += line; }, note);
    const int wide_px = text_font()->width(wide);
    const int caption_px = text_font()->width(S("　1: I love them so very much"));
    ASSERT_GT(wide_px, 220);
    const int shown_rows = meswin_bounds.h / text_font()->line_skip();
    EXPECT_EQ(out, "call1 (English):1: warning: the text has 4 rows; the message area shows " +
                       std::to_string(shown_rows) +
                       "\n"
                       "call1 (English):1: warning: the English has 4 rows; a line of 2 rows may have 3 in English\n"
                       "talk1 (English):1: warning: row 1 is " +
                       std::to_string(wide_px) +
                       " px wide; the message area is 220 px\n"
                       "talk1 (English):2:5: warning: choice 1 is " +
                       std::to_string(caption_px) +
                       " px wide with its number; the slot is 114 px and cuts it off\n"
                       "talk1 (English):3: warning: the English has 3 rows; a line of 1 row may have 2 in English\n");
    EXPECT_EQ(totals.warnings, 5);
    EXPECT_EQ(totals.errors, 0);
}

// Every message has its Japanese, byte for byte the game's own, and its translation in the
// catalogue of the language its form is not written in, with as many "%s".
TEST(EditionMessages, EveryMessageHasItsJapaneseAndItsEnglish) {
    using base::MessageId;
    const std::map<MessageId, std::string> forms = {
        {MessageId::flag_out_of_range, "フラグ番号 %s は 1 から 50 の範囲にありません"},
        {MessageId::no_choices, "選択肢の行に選択肢がありません"},
        {MessageId::text_too_large, "文字列の大きさがメモの制限を越えました"},
        {MessageId::endless_tests, "%s 行目から先の条件ジャンプが終わりません"},
        {MessageId::bad_picture_name, "画像の名前 \"%s\" は使えません"},
        {MessageId::not_an_integer, "'%s' は整数ではありません"},
        {MessageId::file_not_opened, "ファイル \"%s\" は開けません。%s"},
        {MessageId::jpeg_error, "JPEG エラー #%s"},
        {MessageId::bitmap_invalid, "ビットマップイメージが不正です"},
        {MessageId::stream_read_error, "ストリームからの読み込みエラー"},
        {MessageId::picture_format_unknown, "拡張子 .%s の画像形式は処理できません"},
        {MessageId::font_settings_unread, "フォントの設定を読み込めません"},
        {MessageId::font_not_opened, "フォント %s を開けません"},
        {MessageId::resource_not_found, "%s リソースが見つかりません"},
        {MessageId::no_display, "no display could be opened (%s)"},
        {MessageId::no_japanese_face, "No Japanese font was found: install the Debian package fonts-ipafont-gothic"},
    };
    app::Catalogue english, japanese;
    ASSERT_TRUE(english.load(english_catalogue_path()));
    ASSERT_TRUE(japanese.load(std::string(NUGAROLL_BUILD_DIR) + "/share/locale/ja/LC_MESSAGES/nugaroll.mo"));
    for (std::size_t k = 0; k < static_cast<std::size_t>(MessageId::system); ++k) {
        const auto id = static_cast<MessageId>(k);
        ASSERT_TRUE(forms.contains(id)) << k;
        const std::string& form = forms.at(id);
        SCOPED_TRACE(form);
        EXPECT_EQ(base::form_of(id), S(form));
        const bool ascii = std::all_of(form.begin(), form.end(), [](char c) { return c > 0; });
        const auto translation = (ascii ? japanese : english).find("error", form);
        ASSERT_TRUE(translation);
        EXPECT_EQ(std::count(translation->begin(), translation->end(), '%'), std::count(form.begin(), form.end(), '%'));
    }
    // A reason the system gave is shown as it gave it.
    EXPECT_EQ(base::japanese({MessageId::system, {"x%sy"}}), "x%sy");
}

// Every sentence of the checker has its Japanese, with as many "%s", in characters that Shift-JIS
// has: the checker fills it in Shift-JIS and writes it to the terminal in UTF-8.
TEST(EditionMessages, EveryCheckerSentenceHasItsJapanese) {
    app::Catalogue japanese;
    ASSERT_TRUE(japanese.load(std::string(NUGAROLL_BUILD_DIR) + "/share/locale/ja/LC_MESSAGES/nugaroll.mo"));
    for (std::size_t k = 0; k < static_cast<std::size_t>(script::Says::count_); ++k) {
        const std::string english = gui::to_utf8(script::english(static_cast<script::Says>(k)));
        SCOPED_TRACE(english);
        const auto translation = japanese.find("check", english);
        ASSERT_TRUE(translation);
        EXPECT_EQ(gui::to_utf8(gui::sjis(*translation)), *translation);
        EXPECT_EQ(std::count(translation->begin(), translation->end(), '%'),
                  std::count(english.begin(), english.end(), '%'));
    }
}

}  // namespace

// The readings the Japanese voice says: every text of the built-in scripts as the game shows it
// (found by the script reader and the game, not by the tool that writes the catalogue), the menu's
// words, the farewell and the game's own words, each found in the compiled readings with no kanji
// left in what is said; the rows joined as each language joins them, and the decoration left out.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/reading.h"
#include "app/speech.h"
#include "base/message.h"
#include "script/reader.h"
#include "tests/game/builtin_texts.h"

using namespace game_test;

namespace {

// The code points of UTF-8 text.
std::vector<char32_t> code_points(std::string_view text) {
    std::vector<char32_t> out;
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length && at + k < text.size(); ++k)
            c = (c << 6) | (static_cast<unsigned char>(text[at + k]) & 0x3F);
        out.push_back(c);
        at += length;
    }
    return out;
}

// Whether `c` is a kanji: the CJK Unified Ideographs, their extensions and the compatibility ones.
bool kanji(char32_t c) {
    return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0x20000 && c <= 0x3134F) || (c >= 0x2F800 && c <= 0x2FA1F);
}

std::string kanji_in(std::string_view text) {
    std::string out;
    std::size_t at = 0;
    for (const char32_t c : code_points(text)) {
        const std::size_t length = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
        if (kanji(c)) out += std::string(text.substr(at, length));
        at += length;
    }
    return out;
}

// The marks that phrase a line, in order: a reading keeps them as the line has them.
std::string phrasing(std::string_view text) {
    static const std::vector<std::string_view> marks = {"。", "、", "？", "！", "…", "「", "」", "\n"};
    std::string out;
    for (std::size_t at = 0; at < text.size(); ++at)
        for (const std::string_view mark : marks)
            if (text.substr(at).starts_with(mark)) out += mark;
    return out;
}

std::string utf8(std::string_view sjis) { return gui::to_utf8(sjis); }

std::filesystem::path built_readings() { return app::readings_path(NUGAROLL_BUILD_DIR "/share/locale"); }

}  // namespace

class Readings : public BuiltInTexts {
protected:
    void SetUp() override {
        Game::SetUp();
        app::set_edition(app::Edition::japanese);
        app::Catalogue readings;
        ASSERT_TRUE(readings.load(built_readings())) << built_readings() << ": " << readings.error();
        app::set_readings(std::move(readings));
    }
    void TearDown() override {
        app::set_readings({});
        app::set_edition(app::Edition::japanese);
        Game::TearDown();
    }

    // Checks that `said`, the reading of `japanese` in `where` as the voice is given it, holds no
    // kanji and keeps the line's phrasing.
    void expect_readable(const std::string& where, const std::string& japanese,
                         const std::optional<std::string>& reading) {
        ++m_checked;
        if (!reading) {
            ADD_FAILURE() << "no reading for " << where << " \"" << japanese << "\"";
            return;
        }
        const std::string said = app::without_decoration(app::spoken_text(*reading));
        EXPECT_EQ(kanji_in(said), "") << where << ": " << said;
        EXPECT_EQ(phrasing(*reading), phrasing(japanese)) << where << ": " << *reading;
        EXPECT_FALSE(said.empty()) << where;
    }

    int m_checked = 0;
};

TEST_F(Readings, EveryBuiltInSpokenTextHasOneWithoutKanji) {
    int lines = 0, choices = 0;
    for_each_builtin_line([&](const std::string& where, const script::LineAlone& alone) {
        bool offers = false;
        for (const script::Action& a : alone.advance.actions) {
            if (a.kind != script::Action::Kind::choice) continue;
            const std::string context = where + ":choice" + std::to_string(a.number);
            expect_readable(context, utf8(a.text), app::reading(context, utf8(a.text)));
            offers = true;
            ++choices;
        }
        if (offers) return;
        // The rows as the game shows them, the indent after a 「 and the empty rows included.
        const std::vector<std::string> rows(alone.advance.text.begin(), alone.advance.text.end());
        if (std::all_of(rows.begin(), rows.end(), [](const std::string& r) { return r.empty(); })) return;
        expect_readable(where, app::catalogue_key(rows), app::line_reading(where, rows));
        ++lines;
    });
    EXPECT_EQ(lines, 61);
    EXPECT_EQ(choices, 18);

    // The menu of each story stage, as the game sets it.
    for (const std::int32_t stage : {0, 1})
        for (const std::string& word : menu_at(stage))
            expect_readable("menu", utf8(word), app::reading("menu", utf8(word)));
    // The farewell, as the click on the ending picture shows it.
    const std::string bye = utf8(farewell());
    ASSERT_FALSE(bye.empty());
    expect_readable("farewell", bye, app::reading("farewell", bye));
    EXPECT_EQ(app::reading("farewell", bye), "またあそびにきてくださいね");

    // The game's own words; the keys said as words.
    const std::string title = app::title_words();
    EXPECT_EQ(title, "ヌガロールガール。クリック、エンター、スペース で はじめます。");
    for (const std::string& own :
         {title, app::speech_on_words(), app::speech_off_words(), app::ending_words(), app::ok_button_words()})
        EXPECT_EQ(kanji_in(own), "") << own;
    EXPECT_EQ(app::ok_button_words(), "オーケー ボタン");
    // Every text once: the lines, the choices, the menus (よぶ alone at stage 0, four words at stage 1)
    // and the farewell.
    EXPECT_EQ(m_checked, 61 + 18 + 1 + 4 + 1);
}

// The help of every screen (F1) and the title's word on it have their readings, the keys said as words.
TEST_F(Readings, TheHelpOfEveryScreenHasOneWithoutKanji) {
    using app::HelpScreen;
    for (const HelpScreen screen :
         {HelpScreen::title, HelpScreen::menu, HelpScreen::line, HelpScreen::choices, HelpScreen::ending}) {
        const std::string japanese = app::help_text(screen);
        expect_readable("keys", japanese, app::reading("keys", japanese));
        EXPECT_EQ(app::spoken_help(screen), app::spoken_text(app::reading("keys", japanese).value_or("")));
        EXPECT_NE(app::spoken_help(screen).find("エフワン"), std::string::npos) << app::spoken_help(screen);
    }
    EXPECT_EQ(app::help_hint_words(), "エフワン で ヘルプ。");
    EXPECT_EQ(m_checked, 5);
}

// Each of the game's messages in Japanese has a reading with no kanji, filled with what the message
// holds; the program's own English ones and a reason in the system's words have none.
TEST_F(Readings, EveryMessageOfTheGameHasOneFilledAsItsFormIs) {
    for (std::size_t k = 0; k < static_cast<std::size_t>(base::MessageId::count_); ++k) {
        const auto id = static_cast<base::MessageId>(k);
        const std::string form = utf8(base::form_of(id));
        const std::vector<std::string> held(std::count(form.begin(), form.end(), '%'), gui::sjis("名前"));
        const auto read = app::message_reading({id, held});
        if (id == base::MessageId::system || id == base::MessageId::no_display ||
            id == base::MessageId::no_japanese_face) {
            EXPECT_EQ(read, std::nullopt) << form;
            continue;
        }
        ASSERT_TRUE(read) << form;
        // What the message holds is said as it is, each "名前" in its place; the rest in kana.
        std::string names;
        for (std::size_t n = 0; n < held.size(); ++n) names += "名前";
        EXPECT_EQ(kanji_in(utf8(*read)), names) << utf8(*read);
    }
    EXPECT_EQ(app::message_reading({base::MessageId::flag_out_of_range, {"51"}}),
              gui::sjis("フラグばんごう 51 わ 1 から 50 のはんいにありません"));
}

// A file that cannot be opened is said by its name alone, with the system's reason in the edition's
// words; a reason the game has no words for is left out in Japanese and kept in English.
TEST_F(Readings, AFileThatCannotBeOpenedIsSaidByItsNameAndReason) {
    struct Case {
        std::string path;  // Shift-JIS, as the message holds it
        int error;
        std::string japanese, english;
    };
    const std::vector<Case> cases = {
        {"/home/p/game/files/ch009.bmp", ENOENT, "ファイル \"ch009.bmp\" わひらけません。その ファイルわ ありません。",
         "Cannot open the file \"ch009.bmp\". There is no such file."},
        // ソ's second byte is a backslash, which parts nothing on a POSIX path; a drive's path is
        // parted at its backslashes.
        {gui::sjis("/ソフト/files/ソ.bmp"), EACCES, "ファイル \"ソ.bmp\" わひらけません。よむ きょかが ありません。",
         "Cannot open the file \"ソ.bmp\". Reading it is not permitted."},
        {gui::sjis("C:\\ゲーム\\files\\ch001.bmp"), EISDIR, "ファイル \"ch001.bmp\" わひらけません。フォルダーです。",
         "Cannot open the file \"ch001.bmp\". It is a folder."},
        {"text/talk1.txt", EFBIG, "ファイル \"talk1.txt\" わひらけません。おおきすぎます。",
         "Cannot open the file \"talk1.txt\". It is too large."},
        {"/a/b", EMFILE, "ファイル \"b\" わひらけません。",
         std::string("Cannot open the file \"b\". ") + std::strerror(EMFILE)},
    };
    app::Catalogue english;
    ASSERT_TRUE(english.load(app::catalogue_path(NUGAROLL_BUILD_DIR "/share/locale", app::Edition::english)));
    for (const Case& c : cases) {
        const base::Message message{base::MessageId::file_not_opened, {c.path, std::strerror(c.error)}};
        app::set_edition(app::Edition::japanese);
        EXPECT_EQ(app::spoken_message(message), c.japanese) << c.path;
        app::set_edition(app::Edition::english, english);
        EXPECT_EQ(app::spoken_message(message), c.english) << c.path;
        // The box shows the whole path, as before.
        EXPECT_EQ(app::shown_message(message), "Cannot open the file \"" + c.path + "\". " + std::strerror(c.error));
    }
}

// Only the Japanese edition reads: the English says its own words, and a text the readings do not
// hold has none.
TEST_F(Readings, AreTheJapaneseEditionsAlone) {
    EXPECT_EQ(app::reading("menu", "よぶ"), "よぶ");
    EXPECT_EQ(app::reading("talk1:1", "「ねえ、ヌガロールは好き？」"), "「ねえ、ヌガロールわすき？」");
    EXPECT_EQ(app::reading("talk1:2", "「ねえ、ヌガロールは好き？」"), std::nullopt) << "another place";
    EXPECT_EQ(app::reading("talk1:1", "「ねえ、ヌガロールは嫌い？」"), std::nullopt) << "another text";
    app::Catalogue english;
    ASSERT_TRUE(english.load(app::catalogue_path(NUGAROLL_BUILD_DIR "/share/locale", app::Edition::english)));
    app::set_edition(app::Edition::english, std::move(english));
    EXPECT_EQ(app::reading("talk1:1", "「ねえ、ヌガロールは好き？」"), std::nullopt);
    EXPECT_EQ(app::title_words(), "NUGAROLL GIRL. Click, Enter or Space to start.");
}

// Readings that cannot be read are said once, on the error stream, and the texts are said as
// written; the English edition never reads them.
TEST_F(Readings, ThatCannotBeReadAreSaidOnceAndTheTextIsSaidAsWritten) {
    const std::string missing = std::filesystem::current_path() / "no-locale";
    app::set_readings_folder(missing);
    app::set_edition(app::Edition::english);
    testing::internal::CaptureStderr();
    EXPECT_EQ(app::reading("menu", "よぶ"), std::nullopt);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    app::set_edition(app::Edition::japanese);
    testing::internal::CaptureStderr();
    EXPECT_EQ(app::title_words(), "ヌガロールガール。クリック、Enter、Space で始めます。");
    EXPECT_EQ(app::reading("farewell", "また遊びに来てくださいね"), std::nullopt);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "nugaroll: cannot read the readings " + app::readings_path(missing) + ": No such file or directory\n");
    app::set_readings_folder("");
    testing::internal::CaptureStderr();
    EXPECT_EQ(app::reading("menu", "よぶ"), std::nullopt);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "nugaroll: cannot read the readings: no folder of catalogues was found beside the program\n");
}

// What is said of rows: joined without a space in Japanese and with one in English, the brackets
// gone, the blanks between words one space; the decoration left out in both.
TEST_F(Readings, RowsJoinAsTheLanguageWritesThemAndDecorationIsNotSaid) {
    struct Case {
        app::Edition edition;
        std::vector<std::string> rows;  // Shift-JIS as the game shows them
        std::string said;
    };
    const std::vector<Case> cases = {
        {app::Edition::japanese,
         {gui::sjis("「わたしのこと、ヌガちゃんって"), gui::sjis("  呼んでくれたら。」")},
         "わたしのこと、ヌガちゃんって呼んでくれたら。"},
        {app::Edition::japanese, {gui::sjis("「はーい！　なあに？」"), "", ""}, "はーい！ なあに？"},
        {app::Edition::japanese, {gui::sjis("「えへへっ♪」")}, "えへへっ"},
        {app::Edition::english, {"Call me", "  Nuga-chan,  please."}, "Call me Nuga-chan, please."},
        {app::Edition::english, {"Hehe\x81\xf4"}, "Hehe"},  // ♪ in Shift-JIS
        {app::Edition::english, {gui::sjis("☆Wow★"), gui::sjis("  ♪")}, "Wow"},
    };
    for (const Case& c : cases) {
        app::set_edition(c.edition);
        EXPECT_EQ(app::spoken_line(c.rows), c.said);
    }
    app::set_edition(app::Edition::japanese);
    EXPECT_EQ(app::spoken_text("「ヌガロール、\nいっぱいたべてね！」"), "ヌガロール、いっぱいたべてね！");
    EXPECT_EQ(app::without_decoration("♥♡❤★☆♫♬♩"), "");
}

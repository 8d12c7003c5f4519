// The English catalogue, po/en.po, against the game itself: an entry for every line the built-in
// scripts show, every choice they offer, the menu's words and the farewell, found here by the
// script reader and the game rather than by the tool that writes the catalogue; and every English
// row measured in the game's own face against the message area, every caption against its slot.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/authoring.h"
#include "app/edition.h"
#include "app/layout.h"
#include "app/speech.h"
#include "script/reader.h"
#include "tests/game/builtin_texts.h"
#include "tests/support/text.h"

using namespace game_test;

namespace {

namespace fs = std::filesystem;

struct PoEntry {
    std::string context, msgid, msgstr;
    bool fuzzy = false;
};

// One PO string: the text between its quotes, with \n, \t, \" and \\ taken.
std::string unquote(std::string_view s) {
    const std::size_t open = s.find('"'), close = s.rfind('"');
    std::string out;
    if (open == std::string_view::npos || close <= open) return out;
    for (std::size_t i = open + 1; i < close; ++i) {
        if (s[i] == '\\' && i + 1 < close) {
            const char c = s[++i];
            out += c == 'n' ? '\n' : c == 't' ? '\t' : c;
        } else {
            out += s[i];
        }
    }
    return out;
}

// The entries of a PO text, in order, without its header and without obsolete entries (#~).
std::vector<PoEntry> parse_po(const std::string& text) {
    std::vector<PoEntry> out;
    PoEntry entry;
    std::string* field = nullptr;
    bool any = false;
    const auto finish = [&] {
        if (any && !(entry.msgid.empty() && entry.context.empty())) out.push_back(entry);
        entry = {};
        field = nullptr;
        any = false;
    };
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.empty()) {
            finish();
        } else if (line.starts_with("#,")) {
            if (line.find("fuzzy") != std::string::npos) entry.fuzzy = true;
        } else if (line.starts_with("#")) {
            continue;
        } else if (line.starts_with("msgctxt ")) {
            field = &entry.context;
        } else if (line.starts_with("msgid ")) {
            field = &entry.msgid;
            any = true;
        } else if (line.starts_with("msgstr ")) {
            field = &entry.msgstr;
        }
        if (field && (line.starts_with("msg") || line.starts_with("\""))) *field += unquote(line);
    }
    finish();
    return out;
}

std::vector<PoEntry> english_catalogue() {
    std::ifstream in(fs::path(NUGAROLL_SOURCE_DIR) / "po" / "en.po", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return parse_po(text.str());
}

// A text the player reads in Japanese, in UTF-8 as the catalogue keys it.
struct Shown {
    std::string context, japanese;
    bool caption = false;  // drawn in a command slot: one row, the slot's width
};

std::string utf8(std::string_view sjis) { return gui::to_utf8(sjis); }

// What the game shows of each line of the built-in scripts, as the reader takes the line: its rows
// joined by "\n" without the indent the game puts before the rows after a 「, and each choice.
std::vector<Shown> builtin_shown_texts() {
    std::vector<Shown> out;
    for_each_builtin_line([&](const std::string& where, const script::LineAlone& alone) {
        bool choices = false;
        for (const script::Action& a : alone.advance.actions) {
            if (a.kind == script::Action::Kind::fail) ADD_FAILURE() << where << ": " << utf8(a.text);
            if (a.kind != script::Action::Kind::choice) continue;
            out.push_back({where + ":choice" + std::to_string(a.number), utf8(a.text), true});
            choices = true;
        }
        if (choices) return;
        // Every row after the one that holds 「 is indented, the empty rows after the last kg0 too.
        std::vector<std::string_view> rows;
        bool bracket = false;
        for (std::string_view row : alone.advance.text) {
            if (bracket && row.starts_with("  ")) row.remove_prefix(2);
            bracket = bracket || row.find("\x81u") != std::string_view::npos;  // 「
            rows.push_back(row);
        }
        while (!rows.empty() && rows.back().empty()) rows.pop_back();
        if (rows.empty()) return;
        std::string text;
        for (std::size_t k = 0; k < rows.size(); ++k) text += (k > 0 ? "\n" : "") + utf8(rows[k]);
        out.push_back({where, text});
    });
    return out;
}

// Where an English text breaks the rules of the edition, or "": drawable in Shift-JIS, as every
// label draws; set without corner brackets and without "&", which a label takes as a mnemonic;
// rows neither empty nor edged with spaces, each within `width` pixels of `prefix` (the slot
// number before a caption); at most one row more than the Japanese, never more than three.
std::string english_fault(const std::string& english, const std::string& japanese, const gui::Font& font, int width,
                          const std::string& prefix = "", std::size_t most_rows = 3) {
    if (english.empty()) return "untranslated";
    if (utf8(gui::sjis(english)) != english) return "a character Shift-JIS lacks";
    if (english.find("「") != std::string::npos || english.find("」") != std::string::npos) return "corner brackets";
    if (english.find('&') != std::string::npos) return "an ampersand, drawn as a mnemonic";
    const std::vector<std::string_view> rows = test_support::split(english, "\n");
    const std::size_t most = std::min(test_support::split(japanese, "\n").size() + 1, most_rows);
    if (rows.size() > most) return std::to_string(rows.size()) + " rows; at most " + std::to_string(most);
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const std::string row = "row " + std::to_string(k + 1);
        if (rows[k].empty()) return row + " empty";
        if (rows[k].front() == ' ' || rows[k].back() == ' ') return "a space at the edge of " + row;
        const int w = font.width(prefix + gui::sjis(rows[k]));
        if (w > width) return row + " " + std::to_string(w) + " px wide, over " + std::to_string(width);
    }
    return "";
}

}  // namespace

class EnglishCatalogue : public BuiltInTexts {
protected:
    // The menu's words as the game sets them at story stages 0 and 1, each once.
    std::vector<std::string> menu_words() {
        std::vector<std::string> words;
        for (std::int32_t stage : {0, 1})
            for (const std::string& sjis : menu_at(stage))
                if (const std::string word = utf8(sjis); std::find(words.begin(), words.end(), word) == words.end())
                    words.push_back(word);
        return words;
    }
    // What the game draws in a slot before its word: the slot's number.
    std::string slot_prefix() {
        const std::vector<std::string> words = menu_at(0);
        const std::string caption = form->view.Com1.caption();
        const std::string word = words.empty() ? "" : words[0];
        EXPECT_TRUE(!word.empty() && caption.ends_with(word)) << utf8(caption);
        return caption.substr(0, caption.size() - word.size());
    }
};

TEST_F(EnglishCatalogue, HasEveryTextThePlayerReadsAndNothingElse) {
    std::vector<Shown> shown = builtin_shown_texts();
    std::size_t lines = 0, captions = 0;
    for (const Shown& s : shown) ++(s.caption ? captions : lines);
    // The 61 utterances of the scripts and their 18 choices: none is passed over unread.
    EXPECT_EQ(lines, 61u);
    EXPECT_EQ(captions, 18u);
    const std::vector<std::string> words = menu_words();
    EXPECT_EQ(words, (std::vector<std::string>{"よぶ", "はなす", "さわる", "さよなら"}));
    for (const std::string& word : words) shown.push_back({"menu", word, true});
    shown.push_back({"farewell", utf8(farewell())});
    EXPECT_EQ(shown.back().japanese, "また遊びに来てくださいね");
    // What the game says aloud of its own, as the Japanese edition says it.
    app::set_edition(app::Edition::japanese);
    for (const std::string& words : {app::title_words(), app::speech_on_words(), app::speech_off_words(),
                                     app::ending_words(), app::ok_button_words(), app::help_hint_words()})
        shown.push_back({"speech", words});
    // The reasons a file cannot be read, as a box about one is said.
    for (const int error : {ENOENT, EACCES, EISDIR, EFBIG, ENAMETOOLONG, EIO}) {
        const std::string said = app::spoken_message({base::MessageId::file_not_opened, {"x", std::strerror(error)}});
        const std::string opening = "ファイル \"x\" は開けません。";
        ASSERT_TRUE(said.starts_with(opening)) << said;
        shown.push_back({"reason", said.substr(opening.size())});
    }
    // The keys of each screen, shown by F1.
    for (const app::HelpScreen screen : {app::HelpScreen::title, app::HelpScreen::menu, app::HelpScreen::line,
                                         app::HelpScreen::choices, app::HelpScreen::ending})
        shown.push_back({"keys", app::help_text(screen)});

    const std::vector<PoEntry> catalogue = english_catalogue();
    std::map<std::pair<std::string, std::string>, const PoEntry*> keyed;
    for (const PoEntry& e : catalogue)
        EXPECT_TRUE(keyed.emplace(std::pair(e.context, e.msgid), &e).second) << e.context;
    for (const Shown& s : shown) {
        const auto found = keyed.find({s.context, s.japanese});
        if (found == keyed.end()) {
            ADD_FAILURE() << "no entry for " << s.context << " \"" << s.japanese << "\"";
            continue;
        }
        EXPECT_FALSE(found->second->fuzzy) << s.context;
        EXPECT_NE(found->second->msgstr, "") << s.context;
        keyed.erase(found);
    }
    // What is left are the messages, which the edition's own test finds the game giving.
    for (const auto& [key, entry] : keyed)
        if (key.first != "error") ADD_FAILURE() << "an entry for nothing the game shows: " << key.first;
}

TEST_F(EnglishCatalogue, EveryRowFitsTheMessageAreaAndEveryCaptionItsSlot) {
    const auto font = text_font(gui::Font::Reading::mapped);
    const std::string prefix = slot_prefix();
    ASSERT_EQ(utf8(prefix), "　1: ");
    const int slot_width = form->view.Com1.bounds().w;
    std::map<std::pair<std::string, std::string>, std::string> english;
    for (const PoEntry& e : english_catalogue()) english[{e.context, e.msgid}] = e.msgstr;

    std::vector<Shown> shown = builtin_shown_texts();
    for (const std::string& word : menu_words()) shown.push_back({"menu", word, true});
    ASSERT_EQ(shown.size(), 83u);
    for (const Shown& s : shown) {
        const std::string& e = english[{s.context, s.japanese}];
        if (s.caption)
            EXPECT_EQ(english_fault(e, s.japanese, *font, slot_width, prefix, 1), "") << s.context << ": " << e;
        else
            EXPECT_EQ(english_fault(e, s.japanese, *font, meswin_bounds.w), "") << s.context << ": " << e;
    }
    const std::string& goodbye = english[{"farewell", "また遊びに来てくださいね"}];
    EXPECT_EQ(english_fault(goodbye, "", *font, 600, "", 1), "") << goodbye;
}

// The rules above must be able to fail: each text here breaks one of them.
TEST_F(EnglishCatalogue, TheRulesCatchEachFault) {
    const auto font = text_font(gui::Font::Reading::mapped);
    const std::string prefix = slot_prefix();
    const std::string one_row = "「うん。」", two_rows = "「うん。\n  そう。」", three_rows = "「あ\nい\nう」";
    struct Case {
        std::string english, japanese;
        bool caption;
        std::string fault;
    };
    const std::string wide = "Mmm, Nugarolls are wonderfully sweet!";
    const std::vector<Case> cases = {
        {"Yep! What's up?", one_row, false, ""},
        {"Oh, hehe...\nYou're making me blush.", one_row, false, ""},
        {"", one_row, false, "untranslated"},
        {"Café au lait", one_row, false, "a character Shift-JIS lacks"},
        {"「Hi there!」", one_row, false, "corner brackets"},
        {"Salt & pepper", one_row, false, "an ampersand, drawn as a mnemonic"},
        {"One\ntwo\nthree", one_row, false, "3 rows; at most 2"},
        {"One\ntwo\nthree", two_rows, false, ""},
        {"One\ntwo\nthree\nfour", three_rows, false, "4 rows; at most 3"},
        {"One\n\nthree", two_rows, false, "row 2 empty"},
        {"One \ntwo", two_rows, false, "a space at the edge of row 1"},
        {"Hi!\n" + wide, two_rows, false, "row 2 " + std::to_string(font->width(wide)) + " px wide, over 220"},
        {"Love them!", "大好き", true, ""},
        {"Love\nthem!", "大好き", true, "2 rows; at most 1"},
        {"Not really, no thanks", "きらい", true,
         "row 1 " + std::to_string(font->width(prefix + "Not really, no thanks")) + " px wide, over 114"},
    };
    ASSERT_GT(font->width(wide), meswin_bounds.w);
    for (const Case& c : cases) {
        const int width = c.caption ? form->view.Com1.bounds().w : meswin_bounds.w;
        EXPECT_EQ(english_fault(c.english, c.japanese, *font, width, c.caption ? prefix : "", c.caption ? 1 : 3),
                  c.fault)
            << c.english;
    }
}

TEST(EnglishCatalogueReading, TakesContextsContinuedStringsEscapesAndFuzzyMarks) {
    const std::string po =
        "msgid \"\"\nmsgstr \"\"\n\"Language: en\\n\"\n\n"
        "#. a note\n#: content/scripts/talk1.txt:3\nmsgctxt \"talk1:3\"\nmsgid \"\"\n\"「あ\\n\"\n\"い」\"\n"
        "msgstr \"\"\n\"Say \\\"hi\\\"\\n\"\n\"back\\\\\"\n\n"
        "#, fuzzy\nmsgctxt \"menu\"\nmsgid \"よぶ\"\nmsgstr \"Call\"\n\n"
        "#~ msgctxt \"talk9:1\"\n#~ msgid \"old\"\n#~ msgstr \"gone\"\n";
    const std::vector<PoEntry> entries = parse_po(po);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].context, "talk1:3");
    EXPECT_EQ(entries[0].msgid, "「あ\nい」");
    EXPECT_EQ(entries[0].msgstr, "Say \"hi\"\nback\\");
    EXPECT_FALSE(entries[0].fuzzy);
    EXPECT_EQ(entries[1].context, "menu");
    EXPECT_TRUE(entries[1].fuzzy);
}

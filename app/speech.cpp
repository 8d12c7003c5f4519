// The game's voice: the speaker made when speech is first turned on, the words the game says of its
// own in the edition's language, and a line's text made ready to speak.
#include "app/speech.h"

#include <cstdio>
#include <optional>
#include <string_view>
#include <utility>

#include "app/edition.h"
#include "app/form.h"
#include "app/reading.h"
#include "gui/text.h"

namespace app {

namespace {

bool english() { return edition() == Edition::english; }

// The game's own words (UTF-8), in the edition's language: the catalogue's, context "speech"; in
// Japanese as the voice reads them.
std::string spoken(std::string_view japanese) {
    if (!english()) return reading("speech", japanese).value_or(std::string(japanese));
    const auto found = catalogue().find("speech", japanese);
    return std::string(found ? *found : japanese);
}

// The length of the decoration symbol that `text` begins with, or 0.
std::size_t decoration_at(std::string_view text) {
    for (const std::string_view symbol : decoration_symbols())
        if (text.starts_with(symbol)) return symbol.size();
    return 0;
}

// A slot's words (UTF-8) as they are said: a built-in choice's or a menu word's reading where it has one.
std::string spoken_words(const std::string& where, std::int32_t k, const std::string& words, bool builtin) {
    if (where != "menu" && !builtin) return words;
    return reading(where == "menu" ? where : where + ":choice" + std::to_string(k), words).value_or(words);
}

}  // namespace

std::string edition_language() { return edition_code(edition()); }

std::string title_words() { return spoken("ヌガロールガール。クリック、Enter、Space で始めます。"); }

std::string speech_on_words() { return spoken("読み上げ オン"); }

std::string speech_off_words() { return spoken("読み上げ オフ"); }

std::string spoken_line(const std::vector<std::string>& rows) {
    std::string joined;
    for (const std::string& row : rows) joined += gui::to_utf8(row) + '\n';
    return spoken_text(joined);
}

std::string spoken_text(std::string_view rows) {
    // UTF-8 never holds one character's bytes inside another's: the brackets and the ideographic
    // spaces are found where they are. The blanks between words are one space, none at either end;
    // a row's end, with the indentation and the blanks about it, is a space between English words
    // and nothing in Japanese, which is written without spaces between words.
    const bool rows_apart = english();
    std::string text;
    bool blank = false, row_end = false;
    for (std::size_t at = 0; at < rows.size();) {
        const std::string_view rest = rows.substr(at);
        if (rest.starts_with("「") || rest.starts_with("」")) {
            at += std::string_view("「").size();
        } else if (rest[0] == '\n') {
            row_end = true;
            ++at;
        } else if (rest.starts_with("　") || rest[0] == ' ' || rest[0] == '\t') {
            blank = true;
            at += rest[0] == ' ' || rest[0] == '\t' ? 1 : std::string_view("　").size();
        } else if (const auto symbol = decoration_at(rest)) {
            // A decoration is not said: it parts the words about it as a blank would.
            blank = true;
            at += symbol;
        } else {
            if ((row_end ? rows_apart : blank) && !text.empty()) text += ' ';
            blank = row_end = false;
            text += rest[0];
            ++at;
        }
    }
    return text;
}

void Voice::set_on(bool on) {
    m_on = on;
    if (!on || (m_speaker && !m_speaker->failed())) return;
    // Each time speech is asked for and cannot be had, one line says why; the game plays on silent.
    m_speaker = std::make_unique<platform::Speaker>(
        "nugaroll", [](const std::string& why) { std::fprintf(stderr, "nugaroll: no speech: %s\n", why.c_str()); });
}

void Voice::say(const std::string& text) {
    if (!m_on || !m_speaker) return;
    // A voice would say a decoration by its name ("eighth note").
    const std::string said = without_decoration(text);
    if (!said.empty()) m_speaker->say(said, edition_language());
}

void Voice::say_sjis(const std::string& text) {
    if (m_on) say(gui::to_utf8(text));
}

void Voice::cancel() {
    if (m_on && m_speaker) m_speaker->cancel();
}

void Voice::end() {
    if (m_speaker) m_speaker->quit();
}

}  // namespace app

// The form's side: what each effect says, and the player's switch.

void TForm1::set_speaking(bool on, bool say_title) {
    m_voice.set_on(on);
    if (on && say_title && core.state().gamemode == game::Gamemode::title) m_voice.say(app::title_words());
}

void TForm1::speak_box(const std::string& text) {
    m_voice.cancel();
    m_voice.say_sjis(text);
}

void TForm1::toggle_speaking() {
    if (!m_voice.on()) {
        m_voice.set_on(true);
        m_voice.say(app::speech_on_words());
    } else {
        m_voice.cancel();
        m_voice.say(app::speech_off_words());
        m_voice.set_on(false);
    }
}

void TForm1::speak_slot(std::int32_t k) {
    const game::State& state = core.state();
    if (!m_voice.on() || k < 1 || k > 4 || !state.offered[static_cast<std::size_t>(k)]) return;
    m_voice.cancel();
    m_voice.say(std::to_string(k) + " " +
                app::spoken_words(m_commands_where, k, gui::to_utf8(m_slot_words[static_cast<std::size_t>(k)]),
                                  m_builtin_script));
}

void TForm1::speak(const game::Effect& e) {
    using Kind = game::Effect::Kind;
    // Where the slots on the screen stand, for a slot said as the pointer comes onto it.
    if (e.kind == Kind::commands) m_commands_where = e.text;
    if (!m_voice.on()) return;
    switch (e.kind) {
    case Kind::background:
        if (e.text == "title") m_voice.say(app::title_words());
        break;
    case Kind::reveal: {
        // A built-in line in its reading; an override's as written.
        const auto read = m_builtin_script ? app::line_reading(e.text, e.rows) : std::nullopt;
        m_voice.say(read ? app::spoken_text(*read) : app::spoken_line(shown_rows(e)));
        break;
    }
    case Kind::commands: {
        // The menu, or the choices: each slot's digit and words ("1 よぶ, 2 はなす").
        m_slot_spoken = 0;
        std::string list;
        for (const game::Effect::Slot& slot : e.slots) {
            if (!list.empty()) list += ", ";
            list += std::to_string(slot.number) + " " +
                    app::spoken_words(e.text, slot.number, gui::to_utf8(shown_words(e.text, slot)), m_builtin_script);
        }
        m_voice.say(list);
        break;
    }
    case Kind::message_box:
        m_voice.say(app::reading("farewell", gui::to_utf8(e.text)).value_or(gui::to_utf8(shown_box(e))));
        break;
    case Kind::error_box: m_voice.say_sjis(app::message_reading(e.message).value_or(shown_box(e))); break;
    case Kind::close: m_voice.end(); break;
    default: break;
    }
}

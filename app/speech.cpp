// The game's voice: the speaker made when speech is first turned on, the words the game says of its
// own in the edition's language, and a line's text made ready to speak.
#include "app/speech.h"

#include <cstdio>
#include <optional>
#include <string_view>
#include <utility>

#include "app/edition.h"
#include "app/form.h"
#include "gui/text.h"

namespace app {

namespace {

// The game's own words (UTF-8), in the edition's language: the catalogue's, context "speech".
std::string spoken(std::string_view japanese) {
    const auto found = edition() == Edition::japanese ? std::nullopt : catalogue().find("speech", japanese);
    return std::string(found ? *found : japanese);
}

}  // namespace

std::string edition_language() { return edition_code(edition()); }

std::string title_words() { return spoken("ヌガロールガール。クリック、Enter、Space で始めます。"); }

std::string speech_on_words() { return spoken("読み上げ オン"); }

std::string speech_off_words() { return spoken("読み上げ オフ"); }

std::string spoken_line(const std::vector<std::string>& rows) {
    std::string joined;
    for (const std::string& row : rows) joined += gui::to_utf8(row) + ' ';
    // UTF-8 never holds one character's bytes inside another's: the brackets and the ideographic
    // spaces are found where they are. The rows' indentation and the blanks that pad them are one
    // space between words, none at either end.
    std::string text;
    bool blank = false;
    for (std::size_t at = 0; at < joined.size();) {
        const std::string_view rest = std::string_view(joined).substr(at);
        if (rest.starts_with("「") || rest.starts_with("」")) {
            at += std::string_view("「").size();
        } else if (rest.starts_with("　") || rest[0] == ' ' || rest[0] == '\t') {
            blank = true;
            at += rest[0] == ' ' || rest[0] == '\t' ? 1 : std::string_view("　").size();
        } else {
            if (blank && !text.empty()) text += ' ';
            blank = false;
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
    if (m_on && m_speaker && !text.empty()) m_speaker->say(text, edition_language());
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
    m_voice.say(std::to_string(k) + " " + gui::to_utf8(m_slot_words[static_cast<std::size_t>(k)]));
}

void TForm1::speak(const game::Effect& e) {
    if (!m_voice.on()) return;
    using Kind = game::Effect::Kind;
    switch (e.kind) {
    case Kind::background:
        if (e.text == "title") m_voice.say(app::title_words());
        break;
    case Kind::reveal: m_voice.say(app::spoken_line(shown_rows(e))); break;
    case Kind::commands: {
        // The menu, or the choices: each slot's digit and words ("1 よぶ, 2 はなす").
        m_slot_spoken = 0;
        std::string list;
        for (const game::Effect::Slot& slot : e.slots) {
            if (!list.empty()) list += ", ";
            list += std::to_string(slot.number) + " " + gui::to_utf8(shown_words(e.text, slot));
        }
        m_voice.say(list);
        break;
    }
    case Kind::message_box:
    case Kind::error_box: m_voice.say_sjis(shown_box(e)); break;
    case Kind::close: m_voice.end(); break;
    default: break;
    }
}

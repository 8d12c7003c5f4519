// What each effect says, the player's switch, and the slots said as they are pointed at.
#include "app/narrator.h"

#include "app/reading.h"
#include "gui/text.h"

namespace app {

Narrator::Narrator(const Library& library, const game::Game& core) : m_library(library), m_core(core) {}

void Narrator::set_speaking(bool on, bool say_title) {
    m_voice.set_on(on);
    if (on && say_title && m_core.state().gamemode == game::Gamemode::title) speak_title();
}

// The title, ending with how to hear the keys: one utterance, the sentences joined as rows are
// (with a space in English, none in Japanese).
void Narrator::speak_title() {
    m_voice.say(title_words() + (edition_language() == "en" ? " " : "") + help_hint_words());
}

void Narrator::speak_help(HelpScreen screen) {
    m_voice.cancel();
    m_voice.say(spoken_help(screen));
}

void Narrator::speak_box(const std::string& text) {
    m_voice.cancel();
    m_voice.say_sjis(text);
}

void Narrator::toggle_speaking() {
    if (!m_voice.on()) {
        m_voice.set_on(true);
        m_voice.say(speech_on_words());
    } else {
        m_voice.cancel();
        m_voice.say(speech_off_words());
        m_voice.set_on(false);
    }
}

void Narrator::speak_slot(std::int32_t k) {
    const game::State& state = m_core.state();
    if (!m_voice.on() || k < 1 || k > 4 || !state.offered[static_cast<std::size_t>(k)]) return;
    m_voice.cancel();
    m_voice.say(std::to_string(k) + " " +
                spoken_words(m_commands_where, k, gui::to_utf8(m_slot_words[static_cast<std::size_t>(k)]),
                             m_library.builtin_script()));
}

void Narrator::point(std::int32_t k) {
    if (k == 0 || k != m_slot_spoken) {
        m_slot_spoken = k;
        if (k != 0) speak_slot(k);
    }
}

void Narrator::speak(const game::Effect& e) {
    using Kind = game::Effect::Kind;
    // The slots' words are kept while speech is off, for a slot pointed at once it is on.
    if (e.kind == Kind::commands) speak_commands(e);
    if (!m_voice.on()) return;
    switch (e.kind) {
    case Kind::background:
        if (e.text == "title") speak_title();
        break;
    case Kind::reveal: {
        // A built-in line in its reading; an override's as written.
        const auto read = m_library.builtin_script() ? line_reading(e.text, e.rows) : std::nullopt;
        m_voice.say(read ? spoken_text(*read) : spoken_line(m_library.shown_rows(e)));
        break;
    }
    case Kind::message_box:
        m_voice.say(reading("farewell", gui::to_utf8(e.text)).value_or(gui::to_utf8(shown_box(e))));
        break;
    case Kind::error_box: m_voice.say(spoken_message(e.message)); break;
    case Kind::close: m_voice.end(); break;
    default: break;
    }
}

// The menu, or the choices: each slot's digit and words ("1 よぶ, 2 はなす"). Where the slots stand
// and their words are kept, for a slot said as the pointer comes onto it.
void Narrator::speak_commands(const game::Effect& e) {
    m_commands_where = e.text;
    std::string list;
    for (const game::Effect::Slot& slot : e.slots) {
        const std::string words = m_library.shown_words(e.text, slot);
        if (slot.number >= 1 && slot.number <= 4) m_slot_words[static_cast<std::size_t>(slot.number)] = words;
        if (!list.empty()) list += ", ";
        list += std::to_string(slot.number) + " " +
                spoken_words(e.text, slot.number, gui::to_utf8(words), m_library.builtin_script());
    }
    if (!m_voice.on()) return;
    m_slot_spoken = 0;
    m_voice.say(list);
}

}  // namespace app

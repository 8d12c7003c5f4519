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

// An error box is said as one text with its button, which the player closes it by.
void Narrator::speak_box(const std::string& text) {
    m_voice.cancel();
    if (m_voice.on()) m_voice.say(gui::to_utf8(text) + " " + ok_button_words());
}

void Narrator::box_closed(bool say_screen) {
    m_voice.cancel();
    if (say_screen) speak_screen();
}

// The switch changes nothing on the screen, so it cuts nothing short: what is being said is said
// to its end, and speech back on says what the player missed.
void Narrator::toggle_speaking() {
    if (!m_voice.on()) {
        m_voice.set_on(true);
        m_voice.say(speech_on_words());
        speak_screen();
    } else {
        m_voice.say(speech_off_words());
        m_voice.set_on(false);
    }
}

void Narrator::speak_screen() {
    if (!m_voice.on()) return;
    if (m_scene == "title") return speak_title();
    if (m_scene == "nuga") return m_voice.say(ending_words());
    if (m_line) m_voice.say(line_words(*m_line));
    if (const std::string slots = slots_words(); !slots.empty()) m_voice.say(slots);
}

void Narrator::speak_line(const SaidLine& line) {
    m_voice.cancel();
    m_voice.say(line_words(line));
}

std::string Narrator::line_words(const SaidLine& line) const {
    // A built-in line in its reading; an override's as written.
    const auto read = line.builtin ? line_reading(line.where, line.rows) : std::nullopt;
    return read ? spoken_text(*read) : spoken_line(line.shown);
}

std::string Narrator::slots_words() const {
    std::string list;
    for (std::int32_t k = 1; k <= 4; ++k) {
        if (!m_core.state().offered[static_cast<std::size_t>(k)]) continue;
        if (!list.empty()) list += ", ";
        list += std::to_string(k) + " " +
                spoken_words(m_commands_where, k, gui::to_utf8(m_slot_words[static_cast<std::size_t>(k)]),
                             m_library.builtin_script());
    }
    return list;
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
    // What the screen shows is kept while speech is off: the slots' words, for a slot pointed at
    // once it is on, and the scene and her line, for speech turned back on.
    if (e.kind == Kind::commands) speak_commands(e);
    if (e.kind == Kind::background) m_scene = e.text;
    if (e.kind == Kind::reveal) m_line = said_line(m_library, e);
    if (e.kind == Kind::message_clear) m_line.reset();
    if (!m_voice.on()) return;
    switch (e.kind) {
    case Kind::background:
        if (e.text == "title") speak_title();
        // The ending picture's words of affection, which only the picture shows.
        if (e.text == "nuga") m_voice.say(ending_words());
        break;
    case Kind::reveal: m_voice.say(line_words(*m_line)); break;
    // Her farewell whole, as her lines are, then the box's button; an error with its button.
    case Kind::message_box:
        m_voice.say(reading("farewell", gui::to_utf8(e.text)).value_or(gui::to_utf8(shown_box(e))));
        m_voice.say(ok_button_words());
        break;
    case Kind::error_box: m_voice.say(spoken_message(e.message) + " " + ok_button_words()); break;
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

// The narrator: speech as a second reader of the game's effects. The form hands it each effect that
// stays on the screen, before the view does it; it says the title, each line as its reveal begins,
// the menu and the choices, every box, and owns the voice.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "app/history.h"
#include "app/library.h"
#include "app/speech.h"
#include "game/game.h"

namespace app {

class Narrator {
public:
    // What is said of the scripts comes from `library`; what is offered, from `core`.
    Narrator(const Library& library, const game::Game& core);

    // Turned on by --speak, and the screen shown said (the title, unless `say_title` is false: an
    // author's try never shows it); V turns it on and off, saying so, and back on says what is on
    // the screen. Neither cuts short what is being said.
    void set_speaking(bool on, bool say_title = true);
    void toggle_speaking();
    bool speaking() const { return m_voice.on(); }
    // What is said stops, and the box (Shift-JIS) that the authors' tools show is said, with its
    // button.
    void speak_box(const std::string& text);
    // The box shown has been closed: what it said stops; with `say_screen`, what the game shows
    // under it is said.
    void box_closed(bool say_screen);
    // Says command slot k, as the pointer or the keyboard's focus comes onto it.
    void speak_slot(std::int32_t k);
    // The pointer came onto slot k (said once until it leaves), or left the slots (0).
    void point(std::int32_t k);
    // The keys and buttons of `screen`, said at once: what is being said stops.
    void speak_help(HelpScreen screen);
    // What is still being said stops: the player goes on.
    void cancel() { m_voice.cancel(); }
    // Says what is on the screen, after what is being said: the title, the ending's words, or her
    // line still shown and the slots offered.
    void speak_screen();
    // What is said stops, and `line` of the history is said.
    void speak_line(const SaidLine& line);

    // What an effect says aloud, before it is done.
    void speak(const game::Effect& e);

private:
    void speak_title();
    void speak_commands(const game::Effect& e);
    // The words of her line as the voice says them: a built-in line in its reading.
    std::string line_words(const SaidLine& line) const;
    // The slots offered, each with its digit ("1 よぶ, 2 はなす").
    std::string slots_words() const;

    const Library& m_library;
    const game::Game& m_core;
    Voice m_voice;
    std::int32_t m_slot_spoken = 0;           // the slot under the pointer, said already
    std::array<std::string, 5> m_slot_words;  // [1..4]: the words each slot shows, after its number
    std::string m_commands_where;             // where the slots shown stand: "menu", or a choice line ("talk1:2")
    std::string m_scene;                      // the scene's picture: "title", "back" or "nuga"
    std::optional<SaidLine> m_line;           // her line in the message window, while it shows one
};

}  // namespace app

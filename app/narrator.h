// The narrator: speech as a second reader of the game's effects. The form hands it each effect that
// stays on the screen, before the view does it; it says the title, each line as its reveal begins,
// the menu and the choices, every box, and owns the voice.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "app/library.h"
#include "app/speech.h"
#include "game/game.h"

namespace app {

class Narrator {
public:
    // What is said of the scripts comes from `library`; what is offered, from `core`.
    Narrator(const Library& library, const game::Game& core);

    // Turned on by --speak, and the screen shown said (the title, unless `say_title` is false: an
    // author's try never shows it); V turns it on and off, saying so.
    void set_speaking(bool on, bool say_title = true);
    void toggle_speaking();
    bool speaking() const { return m_voice.on(); }
    // What is said stops, and the box (Shift-JIS) that the authors' tools show is said.
    void speak_box(const std::string& text);
    // Says command slot k, as the pointer or the keyboard's focus comes onto it.
    void speak_slot(std::int32_t k);
    // The pointer came onto slot k (said once until it leaves), or left the slots (0).
    void point(std::int32_t k);
    // The keys and buttons of `screen`, said at once: what is being said stops.
    void speak_help(HelpScreen screen);
    // What is still being said stops: the player goes on.
    void cancel() { m_voice.cancel(); }

    // What an effect says aloud, before it is done.
    void speak(const game::Effect& e);

private:
    void speak_title();
    void speak_commands(const game::Effect& e);

    const Library& m_library;
    const game::Game& m_core;
    Voice m_voice;
    std::int32_t m_slot_spoken = 0;           // the slot under the pointer, said already
    std::array<std::string, 5> m_slot_words;  // [1..4]: the words each slot shows, after its number
    std::string m_commands_where;             // where the slots shown stand: "menu", or a choice line ("talk1:2")
};

}  // namespace app

// TForm1: the game's one window and its controls. It turns the player's input into the game's
// inputs and what the game answers into widgets; the rules are the game's own (game/).
#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "app/speech.h"
#include "game/game.h"
#include "gui/event.h"
#include "gui/label.h"
#include "gui/picture.h"
#include "gui/window.h"

// The game's text face, in its window and its boxes: a proportional Japanese Gothic by the names it
// goes by, 13 pixels high.
const std::vector<std::string>& text_face_families();
constexpr int text_face_height = 13;

class TForm1 : private game::Library {
public:
    // Builds the window and its controls from the layout, then shows the title. The game draws its
    // random numbers from `random`.
    explicit TForm1(game::Random random = game::Random{});
    ~TForm1() override;
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    // The game's rules and state.
    game::Game core;

    // The window and its controls, bottom to top at creation.
    gui::Window form;
    gui::Picture Backimg;
    gui::Label Clicklabel;
    gui::Label Select_label;
    gui::Picture Chara;
    gui::Label Com1, Com2, Com3, Com4;
    gui::Label window;
    gui::Label Meswin;
    gui::Picture Pagecursor;

    // Gives the game one input and shows what follows from it.
    void send(const game::Input& input);

    gui::Label& com(std::int32_t slot);
    const gui::Label& com(std::int32_t slot) const;

    // Speech (speech.cpp): turned on by --speak, and the screen shown said (the title, unless
    // `say_title` is false: an author's try never shows it); V turns it on and off, saying so.
    void set_speaking(bool on, bool say_title = true);
    // What is said stops, and the box (Shift-JIS) that the authors' tools show is said.
    void speak_box(const std::string& text);
    void toggle_speaking();
    bool speaking() const { return m_voice.on(); }
    // Says command slot k, as the pointer or the keyboard's focus comes onto it.
    void speak_slot(std::int32_t k);
    // The keyboard's focus on the command slots (input.cpp): the slot that Enter, Space or a pad's A
    // takes, drawn as the slot under the pointer is; 0 for none.
    std::int32_t focus() const { return m_focus; }
    // Moves the focus onto slot `k`, one of those offered.
    void focus_slot(std::int32_t k);

private:
    // Layout (layout.cpp).
    void build_layout();
    void ComMouseMove(gui::Control& Sender, int X, int Y);
    void ComMouseLeave(gui::Control& Sender);

    // Input (form.cpp): what the player does, as the game's inputs.
    void FormKeyPress(const gui::Event& key);
    void ClicklabelClick(gui::Control& Sender);
    void commandclick(gui::Control& Sender);
    void FormCloseQuery();

    // The focus and the game controller (input.cpp).
    bool FocusKeyPress(const gui::Event& key);
    void FormPad(const gui::Event& pad);
    void move_focus(int step);
    void refocus();
    void set_focus(std::int32_t k);
    void clear_focus();
    void press_enter();

    // The game's effects, done on the widgets (form.cpp).
    void apply(const game::Effects& effects);
    void apply(const game::Effect& effect);
    void show_commands(const std::string& where, const std::vector<game::Effect::Slot>& slots);
    // What the player reads of an effect in the edition (form.cpp): shown and spoken alike.
    std::vector<std::string> shown_rows(const game::Effect& e) const;
    // A slot's words, without its number, where the slots stand.
    std::string shown_words(const std::string& where, const game::Effect::Slot& slot) const;
    std::string shown_box(const game::Effect& e) const;
    // What an effect says aloud, before it is done (speech.cpp).
    void speak(const game::Effect& effect);

    // The reveal (form.cpp): a timer of the main loop, two bytes a step.
    void reveal(const std::vector<std::string>& rows);
    void reveal_step();

    // Where the game reads its scripts and pictures (library.cpp).
    std::optional<base::Message> load_script(const std::string& storyname, LineBuffer& into) override;
    PicturesRead read_pictures(const std::vector<std::string>& names) override;
    void new_line() override;

    // The picture files read for the line being read: a line may name the same picture many times,
    // and reads its file once.
    std::set<std::string> m_read;
    // Reads her pictures and holds the one named last, which she takes; never shown itself.
    gui::Picture m_reader{"reader", {}};

    std::string m_background;      // the name of the scene's picture
    bool m_builtin_script = true;  // whether the script loaded last is the built-in one, not an override
    std::string m_commands_where;  // where the slots shown stand: "menu", or a choice line ("talk1:2")

    struct Reveal {
        std::vector<std::string> text;  // the rows to reveal
        std::vector<std::string> shown;
        std::size_t row = 0, at = 0;  // the next two bytes
    };
    Reveal m_reveal;

    app::Voice m_voice;
    std::int32_t m_slot_spoken = 0;           // the slot under the pointer, said already
    std::array<std::string, 5> m_slot_words;  // [1..4]: the words each slot shows, after its number
    std::int32_t m_focus = 0;
    bool m_focus_moved = false;  // whether the player has moved the focus, by keys or a pad
    std::int32_t m_pointed = 0;  // the slot under the pointer, 0 for none
    int m_stick = 0;             // the way the left stick is held: -1 up, 1 down, 0 at rest
};

// TForm1: the game's form. It owns the core (game/), the library the core reads through, the view
// and the narrator, and routes the player's input: clicks, keys, the pad and the keyboard's focus
// on the command slots become the game's inputs, and each effect the game answers goes to the
// narrator and then to the view.
#pragma once

#include <cstdint>

#include "app/history.h"
#include "app/library.h"
#include "app/narrator.h"
#include "app/view.h"
#include "game/game.h"
#include "gui/event.h"

class TForm1 {
public:
    // Builds the window and its controls, then shows the title. The game draws its random numbers
    // from `random`.
    explicit TForm1(game::Random random = game::Random{});
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    // Where the game reads its scripts and pictures.
    app::Library library;
    // The game's rules and state.
    game::Game core;
    // The window and its controls.
    app::View view;
    // What is said aloud.
    app::Narrator narrator;
    // The lines she has said, for the player to read again.
    app::History history;

    // Gives the game one input and shows what follows from it.
    void send(const game::Input& input);

    // The keyboard's focus on the command slots (input.cpp): the slot that Enter, Space or a pad's A
    // takes, drawn as the slot under the pointer is; 0 for none.
    std::int32_t focus() const { return m_focus; }
    // Moves the focus onto slot `k`, one of those offered.
    void focus_slot(std::int32_t k);

private:
    // The controls' handlers, wired to the routes below.
    void wire();

    // Input (form.cpp): what the player does, as the game's inputs.
    void FormKeyPress(const gui::Event& key);
    void ClicklabelClick(gui::Control& Sender);
    void commandclick(gui::Control& Sender);
    void FormCloseQuery();

    // F1 and a pad's Back (help.cpp): the keys of the screen shown, said and shown in a box.
    void help();

    // The pointer on the slots, the focus and the game controller (input.cpp).
    void ComMouseMove(gui::Control& Sender, int X, int Y);
    void ComMouseLeave(gui::Control& Sender);
    bool FocusKeyPress(const gui::Event& key);
    void FormPad(const gui::Event& pad);
    void move_focus(int step);
    void refocus();
    void set_focus(std::int32_t k);
    void clear_focus();
    void press_enter();

    // What she said, again (review.cpp): R says what is on the screen; the history opens over the
    // scene and holds the game where it is until it closes.
    bool ReviewKeyPress(const gui::Event& key);
    bool ReviewPad(const gui::Event& pad);
    void FormWheel(const gui::Event& wheel);
    void repeat_screen();
    void open_history();
    void move_history(app::History::Move move);
    void close_history(bool say_screen = true);

    // The game's effects: each said by the narrator if it stays on the screen, then done by the view.
    void apply(const game::Effects& effects);

    std::int32_t m_focus = 0;
    bool m_focus_moved = false;  // whether the player has moved the focus, by keys or a pad
    std::int32_t m_pointed = 0;  // the slot under the pointer, 0 for none
    int m_stick = 0;             // the way the left stick is held: -1 up, 1 down, 0 at rest
};

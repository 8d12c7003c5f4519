// The view: the game's one window and its controls, laid out, and the game's effects done on them,
// the reveal run by the main loop's timer. It holds no rule and reads no input: the form wires the
// controls' handlers.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/history.h"
#include "app/library.h"
#include "game/game.h"
#include "gui/label.h"
#include "gui/picture.h"
#include "gui/text.h"
#include "gui/window.h"

namespace app {

class View {
public:
    // Builds the window and its controls from the layout (layout.cpp). What the player reads of
    // the scripts comes from `library`.
    explicit View(const Library& library);
    // The reveal's timer calls back into the view: it goes with it.
    ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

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
    // The history over the scene: a click anywhere closes it (Historyclick), the panel in the
    // message window's colours, the lines before the one read, the line read, its place.
    gui::Label Historyclick;
    gui::Label Historywin;
    gui::Label Historyolder;
    gui::Label Historyline;
    gui::Label Historyplace;

    gui::Label& com(std::int32_t slot);
    const gui::Label& com(std::int32_t slot) const;
    // Command slot `slot` drawn in the hover colour (`lit`), or in the panel colour.
    void light(std::int32_t slot, bool lit);

    // Does one of the game's effects on the widgets.
    void apply(const game::Effect& e);
    // Called when the last step of a reveal has had its pause.
    std::function<void()> on_revealed;

    // The history drawn over the scene at the line the player reads, or taken away.
    void show_history(const History& history);
    void hide_history();
    // A reveal running stops where it is, and goes on from there: the history holds the game still.
    void pause_reveal();
    void resume_reveal();

private:
    void build_layout();
    void show_background(const std::string& name);
    void show_commands(const std::string& where, const std::vector<game::Effect::Slot>& slots);

    // The reveal: a timer of the main loop, two bytes a step.
    void reveal(const std::vector<std::string>& rows);
    void reveal_step();

    const Library& m_library;
    std::string m_background;  // the name of the scene's picture

    struct Reveal {
        std::vector<std::string> text;  // the rows to reveal
        std::vector<std::string> shown;
        std::size_t row = 0, at = 0;  // the next two bytes
        bool running = false;         // its timer set
        bool paused = false;
    };
    Reveal m_reveal;
    std::shared_ptr<gui::Font> m_history_font;  // its text's, asked how many rows fit
    bool m_history_added = false;               // its controls on the window
};

}  // namespace app

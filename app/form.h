// TForm1: the game's one window, every field of its state, and every method of the game.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "gui/label.h"
#include "gui/picture.h"
#include "gui/window.h"
#include "script/linebuffer.h"
#include "script/reader.h"

// The game's modes, by the names the game gives them.
enum class Gamemode { title, main, mes, end };
// Whether choices are on offer ("sentaku"); `none` is the game's empty select mode.
enum class Selectmode { none, sentaku };
// The game's name of a mode: "title", "main", "mes", "end"; "sentaku", or "" for none.
const char* mode_name(Gamemode mode);
const char* mode_name(Selectmode mode);

// The game's text face, in its window and its boxes: a proportional Japanese Gothic by the names it
// goes by, 13 pixels high.
const std::vector<std::string>& text_face_families();
constexpr int text_face_height = 13;

class TForm1 {
public:
    // Builds the window and its controls from the layout, then runs FormCreate.
    TForm1();
    ~TForm1();
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    // Game state, in the order the game declares it.
    std::int32_t mesline = 0;  // last script line read, from 1; 0 = the next advance reads line 1
    std::int32_t story = 0;    // story stage: 0 before the call, 1 she is there, 99 goodbye
    std::int32_t place = 0;    // set by scripts, read by nothing
    std::int32_t mesbusy = 0;  // 1 while an advance runs
    std::string storyname;     // the script to load next
    Gamemode gamemode = Gamemode::title;
    Selectmode selectmode = Selectmode::none;  // sentaku while choices are on offer
    bool storyloaded = false;                  // whether the line buffer has ever held a script
    std::array<std::int32_t, 5> comid{};       // comid[1..4]; [0] unused so numbers match the slots
    std::array<std::string, 5> comtext{};      // comtext[1..4]
    script::Flags flag{};                      // flag[1..50]; [0] unused so numbers match scripts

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
    LineBuffer Memo1;  // the loaded script; never shown

    // Creation, modes and input (form.cpp).
    void FormCreate();
    void FormKeyPress(char& Key);
    void ClicklabelClick(gui::Control& Sender);
    void gamestart();
    void koudouon();
    void mesmodeon();
    void mesmodeoff();
    void gameclose();

    // The command menu (menu.cpp).
    void maincommand();
    void showcommand();
    void clearcommand();
    void commandclick(gui::Control& Sender);
    void commanddecide(std::int32_t slot);
    void maincommandclick(std::int32_t action);

    // Layout and presentation (layout.cpp).
    void setmeswin();
    void ComMouseMove(gui::Control& Sender, int X, int Y);
    void ComMouseLeave(gui::Control& Sender);

    // Scripts (form_script.cpp): the script library decides what a line does, the form does it.
    void messagestart();
    void clickmes();
    void readstory(std::string& line);

    gui::Label& com(std::int32_t slot);
    const gui::Label& com(std::int32_t slot) const;

    // Why the game is not in a state it may rest in between inputs, or the empty text when it is:
    // the busy mark released; title, main, mes or end, with choices on offer only in mes; each
    // command slot enabled exactly when its text is set and it is shown, and live only on the
    // main screen or while choices are on offer, slot 1 always among the choices. Checked after
    // every input in debug builds.
    std::string idle_fault() const;

private:
    void build_layout();
    // Handlers and advances running, nested ones included. In debug builds the state is checked
    // once the outermost has ended, if it was a handler: the handlers nested in a reveal meet the
    // advance still running. Counted by scope, so that a handler that fails is checked too.
    class Running {
    public:
        Running(TForm1& form, bool input);
        ~Running();
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;

    private:
        TForm1& m_form;
        bool m_input;
    };
    int m_running = 0;
    // A handler of the form as the window calls it.
    template <class Handler>
    auto input(Handler handler);

    void load_script();
    bool apply(const std::vector<script::Action>& actions);
    void show_pictures(std::span<const script::Action> run, std::set<std::string>& read);
    void reveal(const std::array<std::string, script::Advance::rows>& text);
};

// TForm1: the game's one window, every field of its state, and every method of the game.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "gui/label.h"
#include "gui/picture.h"
#include "gui/window.h"
#include "script/linebuffer.h"

class TForm1 {
public:
    // Builds the window and its controls from the layout, then runs FormCreate.
    TForm1();
    ~TForm1();
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    // Game state, in the order the game declares it.
    std::int32_t mesline = 0;              // last script line read, from 1; 0 = the next advance reads line 1
    std::int32_t story = 0;                // story stage: 0 before the call, 1 she is there, 99 goodbye
    std::int32_t place = 0;                // set by scripts, read by nothing
    std::int32_t mesbusy = 0;              // 1 while an advance runs
    std::string storyname;                 // the script to load next
    std::string gamemode;                  // "title", "main", "mes" or "end"
    std::string selectmode;                // "sentaku" while choices are on offer, else empty
    bool storyloaded = false;              // whether the line buffer has ever held a script
    std::array<std::int32_t, 5> comid{};   // comid[1..4]; [0] unused so numbers match the slots
    std::array<std::string, 5> comtext{};  // comtext[1..4]
    std::array<std::int32_t, 51> flag{};   // flag[1..50]; [0] unused so numbers match scripts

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

    // Scripts (script/loader.cpp, script/interpreter.cpp).
    void messagestart();
    void clickmes();
    void readstory(std::string& line);

    gui::Label& com(std::int32_t slot);

private:
    void build_layout();
};

// The single instance, set while a TForm1 exists.
extern TForm1* Form1;

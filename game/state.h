// The game's whole state, by the names the game gives it. The standard library and the script
// language only: nothing here knows of a window.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "script/linebuffer.h"
#include "script/parse.h"

namespace game {

// The game's modes, by the names the game gives them.
enum class Gamemode { title, main, mes, end };
// Whether choices are on offer ("sentaku"); `none` is the game's empty select mode.
enum class Selectmode { none, sentaku };
// The game's name of a mode: "title", "main", "mes", "end"; "sentaku", or "" for none.
const char* mode_name(Gamemode mode);
const char* mode_name(Selectmode mode);

struct State {
    // In the order the game declares it.
    std::int32_t mesline = 0;  // last script line read, from 1; 0 = the next advance reads line 1
    std::int32_t story = 0;    // story stage: 0 before the call, 1 she is there, 99 goodbye
    std::int32_t place = 0;    // set by scripts, read by nothing
    bool mesbusy = false;      // set while an advance runs, its reveal included
    std::string storyname;     // the script to load next
    Gamemode gamemode = Gamemode::title;
    Selectmode selectmode = Selectmode::none;  // sentaku while choices are on offer
    bool storyloaded = false;                  // whether the line buffer has ever held a script
    std::array<std::int32_t, 5> comid{};       // comid[1..4]; [0] unused so numbers match the slots
    std::array<std::string, 5> comtext{};      // comtext[1..4]
    script::Flags flag{};                      // flag[1..50]; [0] unused so numbers match scripts
    // Which command slots are shown and take input, [1..4]: a slot is shown and enabled together.
    std::array<bool, 5> offered{};
    LineBuffer Memo1;  // the loaded script; never shown
};

// Why the game is not in a state it may rest in between inputs, or the empty text when it is: the
// busy mark released; title, main, mes or end, with choices on offer only in mes; each command
// slot offered only with its text set, and only on the main screen or while choices are on offer,
// slot 1 always among the choices.
std::string idle_fault(const State& state);

}  // namespace game

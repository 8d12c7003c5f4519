// The scripts the command menu draws from, and the story stage the menu plays each at: the one
// list of them, which the rules draw from and the authors' tools name, export and check.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace game {

// A command's group of scripts: `stem` and a number from 1 to `count`, drawn by the menu's
// command `action` (its comid) at story stage `stage`.
struct ScriptGroup {
    std::string_view stem;
    std::int32_t count;
    std::int32_t action;
    std::int32_t stage;
};

// In the order the game's menu reaches them: the call, then the four commands of stage 1.
inline constexpr std::array<ScriptGroup, 5> script_groups = {{
    {"call", 3, 1, 0},
    {"name", 5, 3, 1},
    {"talk", 10, 2, 1},
    {"touch", 5, 4, 1},
    {"sayonara", 3, 9, 1},
}};

// The goodbye said before she was ever spoken to, at stage 1 as the other goodbyes.
inline constexpr std::string_view goodbye_at_once = "sugusayonara";

// Every script the menu can draw, group by group, `goodbye_at_once` last.
const std::vector<std::string>& script_names();
bool is_script(std::string_view name);
// The names in short, for messages: "call1-3, name1-5, talk1-10, touch1-5, sayonara1-3 and
// sugusayonara".
std::string script_list();
// The story stage the menu plays `name` at: 0 for the call scripts, which come before she is
// there, 1 for every other.
std::int32_t starting_stage(std::string_view name);

}  // namespace game

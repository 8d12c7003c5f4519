// The folders the system gives the game: its own, the player's, and the way to them.
#pragma once

#include <string>

namespace platform {

// The running program's own path, links resolved; empty when unknown.
std::string program_path();

// The path with its links resolved; empty when nothing is there.
std::string real_path(const std::string& path);

// Whether programs on this system keep their own data in their own folder, beside them, as
// Windows programs do, as well as in the folders an install lays out.
bool keeps_data_beside_program();

// A path as this system shows it to the player. The game's paths have "/" between names; on
// Windows a path is shown from its drive with \, as the system writes it.
std::string shown_path(std::string path);

// The working folder; empty when it cannot be told.
std::string working_folder();

// The player's data folder for a game: $XDG_DATA_HOME/<game>, or ~/.local/share/<game> when
// XDG_DATA_HOME is unset, empty or not absolute (the home from HOME, else the account's entry);
// empty when there is no home either.
std::string player_data_folder(const std::string& game);

// Whether no one but the player and the system can change what a folder holds: it and each
// folder above it belong to the player or to the system, and none of them can be written by
// others, but for a folder above it in which each entry can be moved only by its owner (such as
// /tmp). False when it is not a folder.
bool only_player_can_change(const std::string& folder);

}  // namespace platform

// Where the game's data files are found. A game path names a file relative to a data folder,
// "files/ch001.bmp" or "text/talk1.txt"; the working folder comes first, so a game folder works
// as it always has.
#pragma once

#include <string>

// The folders looked in after the working folder: the player's own (every game path) and the
// one installed with the game (pictures only, "files/"). An empty one is skipped; both are empty
// until set.
void set_data_folders(std::string player, std::string installed);

// The player's data folder for a game: $XDG_DATA_HOME/<game>, or ~/.local/share/<game> when
// XDG_DATA_HOME is unset, empty or not absolute; empty when there is no home either.
std::string player_data_folder(const std::string& game);

// The installed data folder, `from_program` taken from the folder the running program lies in,
// so that an installed tree may be moved, with its links resolved, when the program lies in a
// folder named "bin" or "games", as an install puts it; else, or when that tree has no pictures'
// folder, on a system whose programs keep their data beside them (Windows), the program's own
// folder. Empty unless the pictures' folder in it is there and can be changed by no one but the
// player and the system (platform/folders.h); empty too when the program's own path is unknown.
std::string installed_data_folder(const std::string& from_program);

// The folder of the game's documents, `from_program` taken from the running program's folder as
// for the data: where the guide to the script language, SCRIPTING.md, lies. Empty when it is not
// there, and then the program's own folder where the system's programs keep their data beside
// them. Only named, never read, so it needs no such care as the pictures' folder.
std::string guide_folder(const std::string& from_program);

// The path to open for a game path: the first folder in which it is a file, else the game path
// itself, in the working folder, so that a file found nowhere is reported there.
std::string data_path(const std::string& game_path);

// The folder of the translation catalogues, `from_program` taken from the running program's folder
// as for the data (<folder>/<lang>/LC_MESSAGES/nugaroll.mo), else locale/ in the program's own
// folder where the system's programs keep their data beside them; empty when neither is there. A
// catalogue only changes the words shown, so it needs no such care as the pictures' folder.
std::string locale_folder(const std::string& from_program);

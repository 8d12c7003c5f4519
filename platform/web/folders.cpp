// Folders in the browser: the page's own files, laid out as an install is (the program in
// /games, its data in /share), read-only for the player; no folder of the player's own, since the
// page writes nothing anywhere.
#include "platform/folders.h"

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

namespace platform {

std::string program_path() { return "/games/nugaroll"; }

std::string real_path(const std::string& path) {
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

// The page's files are its own: nothing lies beside the program.
bool keeps_data_beside_program() { return false; }

std::string shown_path(std::string path) { return path; }

std::string working_folder() {
    char folder[PATH_MAX];
    return ::getcwd(folder, sizeof folder) ? std::string(folder) : std::string();
}

std::string player_data_folder(const std::string&) { return {}; }

// Nobody but the page puts files into its files.
bool only_player_can_change(const std::string&) { return true; }

}  // namespace platform

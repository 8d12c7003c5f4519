// Where the game's data files are found.
#include "app/paths.h"

#include <string_view>
#include <utility>

#include "gui/files.h"
#include "platform/files.h"
#include "platform/folders.h"

namespace {

std::string g_player;
std::string g_installed;

// The program's folder with `from_program` after it, each of its leading "../" taking one folder
// off; empty when the program's own path is unknown.
std::string beside_program(const std::string& from_program, std::string* program_folder = nullptr) {
    const std::string program = platform::program_path();
    const std::size_t slash = program.rfind('/');
    if (slash == std::string::npos || slash == 0) return {};
    std::string folder = program.substr(0, slash);
    if (program_folder) *program_folder = folder;
    std::string rest = from_program;
    while (rest.starts_with("../") && !folder.empty()) {
        folder.erase(folder.rfind('/'));
        rest.erase(0, 3);
    }
    return platform::real_path(folder + "/" + rest);
}

// The program's own folder, where the system's programs keep their data beside them (Windows):
// `inside` in it, if it is there; else empty.
std::string in_program_folder(const std::string& inside) {
    if (!platform::keeps_data_beside_program()) return {};
    const std::string program = platform::program_path();
    const std::size_t slash = program.rfind('/');
    if (slash == std::string::npos || slash == 0) return {};
    return platform::real_path(program.substr(0, slash) + inside);
}

}  // namespace

void set_data_folders(std::string player, std::string installed) {
    g_player = std::move(player);
    g_installed = std::move(installed);
}

std::string player_data_folder(const std::string& game) { return platform::player_data_folder(game); }

std::string installed_data_folder(const std::string& from_program) {
    std::string folder;
    std::string installed = beside_program(from_program, &folder);
    if (folder.empty()) return {};
    // Only a program where an install puts it looks in the tree above itself: one copied anywhere
    // else, say to the temporary folder, would read whatever pictures someone left in the folder
    // above.
    const std::string_view lies_in = std::string_view(folder).substr(folder.rfind('/') + 1);
    if (lies_in != "bin" && lies_in != "games") installed.clear();
    // Else its own folder, where the system's programs keep their data.
    if (installed.empty() || platform::kind_of(installed + "/files") != platform::Kind::folder)
        installed = in_program_folder("");
    // The pictures are read from files/ in it.
    return !installed.empty() && platform::only_player_can_change(installed + "/files") ? installed : std::string();
}

std::string guide_folder(const std::string& from_program) {
    for (const std::string& folder : {beside_program(from_program), in_program_folder("")})
        if (!folder.empty() && gui::file_exists(folder + "/SCRIPTING.md")) return folder;
    return {};
}

std::string locale_folder(const std::string& from_program) {
    const std::string folder = beside_program(from_program);
    return !folder.empty() ? folder : in_program_folder("/locale");
}

std::string data_path(const std::string& game_path) {
    if (gui::file_exists(game_path)) return game_path;
    if (!g_player.empty() && gui::file_exists(g_player + "/" + game_path)) return g_player + "/" + game_path;
    if (!g_installed.empty() && game_path.starts_with("files/") && gui::file_exists(g_installed + "/" + game_path))
        return g_installed + "/" + game_path;
    return game_path;
}

// Where the game's data files are found.
#include "app/paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <utility>
#include <vector>

#include "gui/files.h"

namespace {

std::string g_player;
std::string g_installed;

std::string home_folder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) return entry->pw_dir;
    return {};
}

}  // namespace

void set_data_folders(std::string player, std::string installed) {
    g_player = std::move(player);
    g_installed = std::move(installed);
}

std::string player_data_folder(const std::string& game) {
    // A relative XDG_DATA_HOME is to be ignored, as if it were unset.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && data[0] == '/') return std::string(data) + "/" + game;
    const std::string home = home_folder();
    return home.empty() ? std::string() : home + "/.local/share/" + game;
}

std::string installed_data_folder(const std::string& from_program) {
    std::vector<char> buffer(4096);
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) return {};
        if (static_cast<std::size_t>(n) < buffer.size()) {
            const std::string program(buffer.data(), static_cast<std::size_t>(n));
            const std::size_t slash = program.rfind('/');
            if (slash == std::string::npos) return {};
            // Each leading "../" of from_program takes one folder off the program's.
            std::string folder = program.substr(0, slash);
            std::string rest = from_program;
            while (rest.starts_with("../") && !folder.empty()) {
                folder.erase(folder.rfind('/'));
                rest.erase(0, 3);
            }
            return folder + "/" + rest;
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::string data_path(const std::string& game_path) {
    if (gui::file_exists(game_path)) return game_path;
    if (!g_player.empty() && gui::file_exists(g_player + "/" + game_path)) return g_player + "/" + game_path;
    if (!g_installed.empty() && game_path.starts_with("files/") && gui::file_exists(g_installed + "/" + game_path))
        return g_installed + "/" + game_path;
    return game_path;
}

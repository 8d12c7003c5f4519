// Where the game's data files are found.
#include "app/paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string_view>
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

// The running program's own path, links resolved; empty when unknown.
std::string own_program() {
    std::vector<char> buffer(4096);
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) return {};
        if (static_cast<std::size_t>(n) < buffer.size()) return std::string(buffer.data(), static_cast<std::size_t>(n));
        buffer.resize(buffer.size() * 2);
    }
}

// The path with its links resolved; empty when it is not there.
std::string real_path(const std::string& path) {
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    return real ? std::string(real.get()) : std::string();
}

// Whether no one but the player and the system can change what a folder holds: it and each folder
// above it belong to the player or to root, and none of them can be written by others, but for a
// folder above it with the sticky bit (such as /tmp), in which each entry can be moved only by its
// owner.
bool safe_folder(const std::string& folder) {
    std::string path = real_path(folder);
    if (path.empty()) return false;
    const uid_t player = ::geteuid();
    for (bool own = true;; own = false) {
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
        if (st.st_uid != player && st.st_uid != 0) return false;
        if ((st.st_mode & S_IWOTH) && (own || !(st.st_mode & S_ISVTX))) return false;
        if (path == "/") return true;
        path.erase(std::max<std::size_t>(path.rfind('/'), 1));
    }
}

// The program's folder with `from_program` after it, each of its leading "../" taking one folder
// off; empty when the program's own path is unknown.
std::string beside_program(const std::string& from_program, std::string* program_folder = nullptr) {
    const std::string program = own_program();
    const std::size_t slash = program.rfind('/');
    if (slash == std::string::npos || slash == 0) return {};
    std::string folder = program.substr(0, slash);
    if (program_folder) *program_folder = folder;
    std::string rest = from_program;
    while (rest.starts_with("../") && !folder.empty()) {
        folder.erase(folder.rfind('/'));
        rest.erase(0, 3);
    }
    return real_path(folder + "/" + rest);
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
    std::string folder;
    const std::string installed = beside_program(from_program, &folder);
    if (folder.empty()) return {};
    // Only a program where an install puts it looks beside itself: one copied anywhere else, say to
    // the temporary folder, would read whatever pictures someone left in the folder above.
    const std::string_view lies_in = std::string_view(folder).substr(folder.rfind('/') + 1);
    if (lies_in != "bin" && lies_in != "games") return {};
    // The pictures are read from files/ in it.
    return !installed.empty() && safe_folder(installed + "/files") ? installed : std::string();
}

std::string guide_folder(const std::string& from_program) {
    const std::string folder = beside_program(from_program);
    return !folder.empty() && gui::file_exists(folder + "/SCRIPTING.md") ? folder : std::string();
}

std::string locale_folder(const std::string& from_program) { return beside_program(from_program); }

std::string data_path(const std::string& game_path) {
    if (gui::file_exists(game_path)) return game_path;
    if (!g_player.empty() && gui::file_exists(g_player + "/" + game_path)) return g_player + "/" + game_path;
    if (!g_installed.empty() && game_path.starts_with("files/") && gui::file_exists(g_installed + "/" + game_path))
        return g_installed + "/" + game_path;
    return game_path;
}

// The folders of the game on Linux: /proc for its own path, XDG and the account for the player's.
#include "platform/folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <vector>

namespace platform {

namespace {

std::string home_folder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) return entry->pw_dir;
    return {};
}

}  // namespace

std::string program_path() {
    std::vector<char> buffer(4096);
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) return {};
        if (static_cast<std::size_t>(n) < buffer.size()) return std::string(buffer.data(), static_cast<std::size_t>(n));
        buffer.resize(buffer.size() * 2);
    }
}

std::string real_path(const std::string& path) {
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    return real ? std::string(real.get()) : std::string();
}

// An install lays out the program's data in its own tree (share/games/<game>), never beside it.
bool keeps_data_beside_program() { return false; }

std::string shown_path(std::string path) { return path; }

std::string working_folder() {
    std::vector<char> cwd(4096);
    while (!::getcwd(cwd.data(), cwd.size())) {
        if (errno != ERANGE) return {};
        cwd.resize(cwd.size() * 2);
    }
    return cwd.data();
}

std::string player_data_folder(const std::string& game) {
    // A relative XDG_DATA_HOME is to be ignored, as if it were unset.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && data[0] == '/') return std::string(data) + "/" + game;
    const std::string home = home_folder();
    return home.empty() ? std::string() : home + "/.local/share/" + game;
}

bool only_player_can_change(const std::string& folder) {
    std::string path = real_path(folder);
    if (path.empty()) return false;
    const uid_t player = ::geteuid();
    for (bool own = true;; own = false) {
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
        if (st.st_uid != player && st.st_uid != 0) return false;
        // The sticky bit (as on /tmp): each entry can be moved only by its owner.
        if ((st.st_mode & S_IWOTH) && (own || !(st.st_mode & S_ISVTX))) return false;
        if (path == "/") return true;
        path.erase(std::max<std::size_t>(path.rfind('/'), 1));
    }
}

}  // namespace platform

// Saves on Windows are not watched yet: the watch says so once, and never counts a save.
#include "platform/watch.h"

namespace platform {

struct SaveWatch::State {
    std::function<void(const std::string& path, const std::string& why)> unwatched;
    bool told = false;
};

SaveWatch::SaveWatch(std::function<void()>,
                     std::function<void(const std::string& path, const std::string& why)> unwatched)
    : m(std::make_unique<State>()) {
    m->unwatched = std::move(unwatched);
}

SaveWatch::~SaveWatch() = default;

void SaveWatch::watch(const std::vector<std::string>& paths) {
    if (paths.empty() || m->told) return;
    m->told = true;
    if (m->unwatched) m->unwatched({}, "saves are not watched on this system");
}

bool SaveWatch::take_saved() { return false; }

}  // namespace platform

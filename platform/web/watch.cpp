// Saves in the browser: the page's files are never saved, so there is nothing to watch.
#include "platform/watch.h"

namespace platform {

struct SaveWatch::State {};

SaveWatch::SaveWatch(std::function<void()>, std::function<void(const std::string&, const std::string&)>)
    : m(std::make_unique<State>()) {}

SaveWatch::~SaveWatch() = default;

void SaveWatch::watch(const std::vector<std::string>&) {}

bool SaveWatch::take_saved() { return false; }

}  // namespace platform

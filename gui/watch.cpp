// Files watched for saving: the platform's watch, its news brought to the main loop as an event.
#include "gui/watch.h"

#include <SDL.h>

#include <atomic>

#include "gui/text.h"
#include "platform/watch.h"

namespace gui {

namespace {

std::uint32_t save_event_type() {
    static const std::uint32_t type = SDL_RegisterEvents(1);
    return type;
}

}  // namespace

struct FileWatch::State {
    std::function<void()> saved;
    std::atomic<bool> queued = false;  // the news is on the main loop's queue
    std::unique_ptr<platform::SaveWatch> system;
};

FileWatch::FileWatch(std::function<void()> saved, std::function<void(const std::string& why)> unwatched)
    : m(std::make_unique<State>()) {
    m->saved = std::move(saved);
    save_event_type();
    State* state = m.get();
    m->system = std::make_unique<platform::SaveWatch>(
        [state] {
            // Told once until the main loop has heard.
            if (state->queued.exchange(true)) return;
            SDL_Event event{};
            event.type = save_event_type();
            event.user.data1 = state;
            if (SDL_PushEvent(&event) != 1) state->queued = false;
        },
        [unwatched = std::move(unwatched)](const std::string& path, const std::string& why) {
            if (unwatched) unwatched(path.empty() ? why : path_utf8(path) + ": " + why);
        });
}

FileWatch::~FileWatch() {
    m->system.reset();
    // News of this watch still queued must not reach it.
    SDL_FlushEvent(save_event_type());
}

void FileWatch::watch(const std::vector<std::string>& paths) { m->system->watch(paths); }

bool FileWatch::is_save(const SDL_Event& event) { return event.type == save_event_type(); }

void FileWatch::requeue(void* source) {
    SDL_Event event{};
    event.type = save_event_type();
    event.user.data1 = source;
    SDL_PushEvent(&event);
}

void FileWatch::deliver(void* source) {
    auto* state = static_cast<State*>(source);
    state->queued = false;
    if (!state->system->take_saved()) return;
    state->saved();
}

}  // namespace gui

// Files watched for saving, through inotify and a thread that waits on it.
#include "gui/watch.h"

#include <SDL.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace gui {

namespace {

// The events of a save: written and closed, or renamed onto the name.
constexpr std::uint32_t save_mask = IN_CLOSE_WRITE | IN_MOVED_TO;

// After a save, how long the watch waits for the next before it tells: an editor's write and
// rename, or a few files saved at once, are one save.
constexpr int quiet_ms = 40;

std::uint32_t save_event_type() {
    static const std::uint32_t type = SDL_RegisterEvents(1);
    return type;
}

}  // namespace

struct FileWatch::State {
    std::function<void()> saved;
    int inotify = -1, stop = -1;
    std::thread waiter;
    std::mutex lock;
    std::map<int, std::pair<std::string, std::set<std::string>>> folders;  // by watch: the folder, the names in it
    bool seen = false;                                                     // a save of a file watched, not yet told
    std::atomic<bool> queued = false;                                      // the news is on the main loop's queue

    // The thread: waits on the kernel, and on the stop; costs nothing while nothing is saved.
    void wait() {
        alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
        bool pending = false;
        for (;;) {
            pollfd fds[2] = {{inotify, POLLIN, 0}, {stop, POLLIN, 0}};
            const int n = ::poll(fds, 2, pending ? quiet_ms : -1);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 || (fds[1].revents & POLLIN)) return;
            if (n == 0) {
                // Quiet since the last save: tell the main loop, once until it has heard.
                pending = false;
                if (!queued.exchange(true)) {
                    SDL_Event event{};
                    event.type = save_event_type();
                    event.user.data1 = this;
                    if (SDL_PushEvent(&event) != 1) queued = false;
                }
                continue;
            }
            const ssize_t got = ::read(inotify, buffer, sizeof buffer);
            if (got <= 0) continue;
            std::lock_guard guard(lock);
            for (ssize_t at = 0; at < got;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
                if (!(e->mask & save_mask) || e->len == 0) continue;
                const auto folder = folders.find(e->wd);
                if (folder != folders.end() && folder->second.second.count(e->name)) {
                    seen = true;
                    pending = true;
                }
            }
        }
    }
};

FileWatch::FileWatch(std::function<void()> saved) : m(std::make_unique<State>()) {
    m->saved = std::move(saved);
    save_event_type();
    m->inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    m->stop = ::eventfd(0, EFD_CLOEXEC);
    if (m->inotify >= 0 && m->stop >= 0) m->waiter = std::thread([state = m.get()] { state->wait(); });
}

FileWatch::~FileWatch() {
    if (m->waiter.joinable()) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(m->stop, &one, sizeof one);
        m->waiter.join();
    }
    if (m->inotify >= 0) ::close(m->inotify);
    if (m->stop >= 0) ::close(m->stop);
    // News of this watch still queued must not reach it.
    SDL_FlushEvent(save_event_type());
}

void FileWatch::watch(const std::vector<std::string>& paths) {
    if (m->inotify < 0) return;
    std::map<std::string, std::set<std::string>> wanted;
    for (const std::string& path : paths) {
        const std::filesystem::path p(path);
        const std::string folder = p.has_parent_path() ? p.parent_path().string() : ".";
        wanted[folder].insert(p.filename().string());
    }
    std::lock_guard guard(m->lock);
    for (const auto& [wd, entry] : m->folders) ::inotify_rm_watch(m->inotify, wd);
    m->folders.clear();
    for (auto& [folder, names] : wanted) {
        const int wd = ::inotify_add_watch(m->inotify, folder.c_str(), save_mask | IN_ONLYDIR);
        if (wd < 0) continue;
        auto& entry = m->folders[wd];
        entry.first = folder;
        entry.second.insert(names.begin(), names.end());
    }
}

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
    {
        std::lock_guard guard(state->lock);
        if (!state->seen) return;
        state->seen = false;
    }
    state->saved();
}

}  // namespace gui

// Files watched for saving on Linux: inotify, and a thread that waits on it.
#include "platform/watch.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace platform {

namespace {

// The events of a save: written and closed, or renamed onto the name.
constexpr std::uint32_t save_mask = IN_CLOSE_WRITE | IN_MOVED_TO;
// Of a folder above one that is not there: a folder made in it, or renamed into it.
constexpr std::uint32_t step_mask = IN_CREATE | IN_MOVED_TO;
// Of every folder watched: it is removed, or renamed away.
constexpr std::uint32_t self_mask = IN_DELETE_SELF | IN_MOVE_SELF;

// After a save, how long the watch waits for the next before it tells: an editor's write and
// rename, or a few files saved at once, are one save.
constexpr int quiet_ms = 40;

}  // namespace

struct SaveWatch::State {
    // What one watch of the kernel stands for: the folders wanted that it is, the names saved in
    // them, and, on a folder above one that is not there, the names of the steps down towards it.
    struct Watched {
        std::set<std::string> folders, names, steps;
    };

    std::function<void()> quiet;
    std::function<void(const std::string&, const std::string&)> unwatched;
    int inotify = -1, stop = -1;
    std::thread waiter;
    std::mutex lock;
    std::map<std::string, std::set<std::string>> wanted;  // the folders, each with the names in it
    std::map<int, Watched> watches;                       // by watch
    std::set<std::string> present;                        // the folders wanted that are watched themselves
    std::set<std::string> said;                           // why watching failed, each told once
    bool seen = false;                                    // a save of a file watched, not yet told

    void tell_unwatched(const std::string& why, const std::string& path = {}) {
        if (said.insert(path + '\0' + why).second && unwatched) unwatched(path, why);
    }

    // Watches each folder wanted where it is there, else the nearest folder above it that is, for
    // the step towards it; drops the watches no longer needed. With `arrivals`, a folder watched
    // now that was not before, holding a file watched, counts as that file saved (it came with the
    // folder, or was saved before the folder was watched). Whether it did. Called with the lock.
    bool plan(bool arrivals) {
        std::map<int, Watched> now;
        std::set<std::string> there;
        for (const auto& [folder, names] : wanted) {
            std::string at = folder, step;
            // A folder made between the failed watch on it and the watch on its parent would go
            // unseen: once the parent is watched the step is looked for again, and if it has come
            // meanwhile the walk starts over from the folder wanted (a few times at most, should
            // folders come and go faster than that).
            for (int tries = 0;;) {
                const std::uint32_t mask = step.empty() ? save_mask | self_mask : step_mask | self_mask;
                // Added to what the kernel has for the folder already: it may be wanted and a step at once.
                const int wd = ::inotify_add_watch(inotify, at.c_str(), mask | IN_ONLYDIR | IN_MASK_ADD);
                if (wd >= 0) {
                    Watched& w = now[wd];
                    if (step.empty()) {
                        w.folders.insert(folder);
                        w.names.insert(names.begin(), names.end());
                        there.insert(folder);
                    } else {
                        w.steps.insert(step);
                        struct stat st {};
                        if (++tries < 4 && ::stat((std::filesystem::path(at) / step).c_str(), &st) == 0 &&
                            S_ISDIR(st.st_mode)) {
                            at = folder;
                            step.clear();
                            continue;
                        }
                    }
                    break;
                }
                const int why = errno;
                if (why == ENOSPC)
                    tell_unwatched("the system's inotify watches have run out (fs.inotify.max_user_watches)");
                else if (why != ENOENT && why != ENOTDIR)
                    tell_unwatched(std::strerror(why), at);
                if (why != ENOENT && why != ENOTDIR) break;
                const std::filesystem::path p(at);
                const std::string up = p.has_parent_path() ? p.parent_path().string() : ".";
                if (up == at || at == ".") break;
                step = p.filename().string();
                at = up;
            }
        }
        for (const auto& [wd, entry] : watches)
            if (!now.count(wd)) ::inotify_rm_watch(inotify, wd);
        watches = std::move(now);
        bool came = false;
        if (arrivals)
            for (const std::string& folder : there) {
                if (present.count(folder)) continue;
                for (const std::string& name : wanted[folder]) {
                    struct stat st {};
                    if (::stat((std::filesystem::path(folder) / name).c_str(), &st) == 0) came = true;
                }
            }
        present = std::move(there);
        return came;
    }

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
                // Quiet since the last save: tell.
                pending = false;
                quiet();
                continue;
            }
            const ssize_t got = ::read(inotify, buffer, sizeof buffer);
            if (got <= 0) continue;
            std::lock_guard guard(lock);
            bool moved = false;
            for (ssize_t at = 0; at < got;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
                if (e->mask & IN_Q_OVERFLOW) {
                    // Events were lost: any file may have been saved, any folder moved.
                    seen = pending = moved = true;
                    continue;
                }
                const auto found = watches.find(e->wd);
                // A watch dropped, whose last events are still coming.
                if (found == watches.end()) continue;
                Watched& w = found->second;
                if (e->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT)) {
                    // The folder is gone from its name: whatever is made there next is new.
                    for (const std::string& folder : w.folders) present.erase(folder);
                    moved = true;
                    continue;
                }
                if (e->len == 0) continue;
                if ((e->mask & step_mask) && (e->mask & IN_ISDIR) && w.steps.count(e->name)) moved = true;
                if ((e->mask & save_mask) && w.names.count(e->name)) seen = pending = true;
            }
            if (moved && plan(true)) seen = pending = true;
        }
    }
};

SaveWatch::SaveWatch(std::function<void()> quiet,
                     std::function<void(const std::string& path, const std::string& why)> unwatched)
    : m(std::make_unique<State>()) {
    m->quiet = std::move(quiet);
    m->unwatched = std::move(unwatched);
    m->inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m->inotify < 0)
        m->tell_unwatched(errno == EMFILE
                              ? "the system's inotify instances have run out (fs.inotify.max_user_instances)"
                              : std::string("inotify: ") + std::strerror(errno));
    m->stop = ::eventfd(0, EFD_CLOEXEC);
    if (m->inotify >= 0 && m->stop >= 0) m->waiter = std::thread([state = m.get()] { state->wait(); });
}

SaveWatch::~SaveWatch() {
    if (m->waiter.joinable()) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(m->stop, &one, sizeof one);
        m->waiter.join();
    }
    if (m->inotify >= 0) ::close(m->inotify);
    if (m->stop >= 0) ::close(m->stop);
}

void SaveWatch::watch(const std::vector<std::string>& paths) {
    if (m->inotify < 0) return;
    std::map<std::string, std::set<std::string>> wanted;
    for (const std::string& path : paths) {
        const std::filesystem::path p(path);
        const std::string folder = p.has_parent_path() ? p.parent_path().string() : ".";
        wanted[folder].insert(p.filename().string());
    }
    std::lock_guard guard(m->lock);
    m->wanted = std::move(wanted);
    m->plan(false);
}

bool SaveWatch::take_saved() {
    std::lock_guard guard(m->lock);
    const bool seen = m->seen;
    m->seen = false;
    return seen;
}

}  // namespace platform

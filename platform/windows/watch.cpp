// Files watched for saving on Windows: ReadDirectoryChangesW on the folders, and a thread that waits
// on them. Windows tells of a file's every write rather than of its close: the quiet moment after
// the last makes the writes of one save one save. Each folder wanted is watched itself for its
// files, and from the folder above it for its own name, so that a folder removed, renamed away or
// made again is seen as the steps towards a folder not yet there are.
#include "platform/watch.h"

#include <windows.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/windows/seam.h"

namespace platform {

using windows::wide;

namespace {

// After a save, how long the watch waits for the next before it tells (as on other systems).
constexpr DWORD quiet_ms = 40;
// What ReadDirectoryChangesW is asked for: names made, removed and renamed, files written.
constexpr DWORD change_filter = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME |
                                FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_SIZE;
// The thread waits on its stop and its new plan besides the folders, in one wait of the system's.
constexpr std::size_t most_folders = MAXIMUM_WAIT_OBJECTS - 2;

// Names compare as Windows compares them: without case.
std::wstring folded(std::wstring name) {
    if (!name.empty()) CharLowerBuffW(name.data(), static_cast<DWORD>(name.size()));
    return name;
}

std::size_t last_separator(const std::string& path) { return path.find_last_of("/\\"); }

// The folder a path is in, and its name there: "." for a bare name.
std::pair<std::string, std::string> split(const std::string& path) {
    const std::size_t at = last_separator(path);
    if (at == std::string::npos) return {".", path};
    std::string folder = path.substr(0, at);
    if (folder.empty() || folder.back() == ':') folder += '/';
    return {folder, path.substr(at + 1)};
}

// The folder above `folder`, or nothing at the top (a drive, the root, the working folder).
bool step_up(const std::string& folder, std::string& up, std::string& step) {
    if (folder == "." || folder.empty() || folder.back() == '/' || folder.back() == '\\' || folder.back() == ':')
        return false;
    std::tie(up, step) = split(folder);
    return !step.empty() && step != "." && step != "..";
}

// The full path of a folder, so that each folder has one name however it was reached ("." and "..",
// either separator); as it was where the system cannot tell.
std::string full(const std::string& folder) {
    const std::wstring w = wide(folder);
    const DWORD n = GetFullPathNameW(w.c_str(), 0, nullptr, nullptr);
    if (n == 0) return folder;
    std::wstring out(n, L'\0');
    const DWORD got = GetFullPathNameW(w.c_str(), n, out.data(), nullptr);
    if (got == 0 || got >= n) return folder;
    out.resize(got);
    while (out.size() > 3 && (out.back() == L'\\' || out.back() == L'/')) out.pop_back();
    return windows::utf8(out);
}

bool is_folder(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(wide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool exists(const std::string& path) { return GetFileAttributesW(wide(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

// A path as Windows compares it: without case, "\\" as "/".
std::wstring key(const std::string& path) {
    std::wstring k = folded(wide(path));
    for (wchar_t& c : k)
        if (c == L'\\') c = L'/';
    return k;
}

// Whether `path` is `top` or a folder in it, however deep.
bool under(const std::string& path, const std::wstring& top) {
    const std::wstring k = key(path);
    return k.compare(0, top.size(), top) == 0 && (k.size() == top.size() || k[top.size()] == L'/');
}

// One folder open for its changes, with the read of them the system has in hand.
struct Folder {
    HANDLE handle = INVALID_HANDLE_VALUE;
    HANDLE done = nullptr;
    OVERLAPPED overlapped{};
    // FILE_NOTIFY_INFORMATION records, aligned as they must be.
    std::unique_ptr<DWORD[]> buffer = std::make_unique<DWORD[]>(16 * 1024);
    static constexpr DWORD buffer_bytes = 16 * 1024 * sizeof(DWORD);
    bool reading = false;
    bool stale = false;  // its name may lead elsewhere now
    std::string path;
    // The folders wanted that this is, the names saved in it, and the names of folders in it that
    // matter: one on the way to a folder wanted, or a folder wanted itself.
    std::set<std::string> folders;
    std::set<std::wstring> names, steps;

    ~Folder() {
        if (reading) {
            CancelIoEx(handle, &overlapped);
            DWORD bytes = 0;
            GetOverlappedResult(handle, &overlapped, &bytes, TRUE);
        }
        if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
        if (done) CloseHandle(done);
    }

    // Asks for the next changes; whether the system took the request.
    bool read() {
        ResetEvent(done);
        overlapped = OVERLAPPED{};
        overlapped.hEvent = done;
        reading = ReadDirectoryChangesW(handle, buffer.get(), buffer_bytes, FALSE, change_filter, nullptr, &overlapped,
                                        nullptr) != 0;
        return reading;
    }
};

}  // namespace

struct SaveWatch::State {
    std::function<void()> quiet;
    std::function<void(const std::string&, const std::string&)> unwatched;
    HANDLE stop = nullptr, replan = nullptr;
    std::thread waiter;
    std::mutex lock;
    std::condition_variable planned;
    std::map<std::string, std::set<std::string>> wanted;  // the folders, each with the names in it
    unsigned long asked = 0, done = 0;                    // the plans asked for and made
    std::set<std::string> said;                           // why watching failed, each told once
    bool seen = false;                                    // a save of a file watched, not yet told
    bool over = false;                                    // the thread has ended

    // The thread's own: the folders open, by path, and the folders wanted that are watched.
    std::map<std::string, std::unique_ptr<Folder>> open;
    std::set<std::string> present;

    void tell_unwatched(const std::string& why, const std::string& path = {}) {
        bool tell = false;
        {
            std::lock_guard guard(lock);
            tell = said.insert(path + '\0' + why).second;
        }
        if (tell && unwatched) unwatched(path, why);
    }

    // The folder at `path` open for its changes, the one open already if it is; null where it
    // cannot be (`gone` says whether for want of it).
    Folder* open_folder(std::map<std::string, std::unique_ptr<Folder>>& now, const std::string& path, bool& gone) {
        gone = false;
        if (const auto found = now.find(path); found != now.end()) return found->second.get();
        std::unique_ptr<Folder> folder;
        if (const auto found = open.find(path);
            found != open.end() && found->second->reading && !found->second->stale) {
            folder = std::move(found->second);
            open.erase(found);
            folder->folders.clear();
            folder->names.clear();
            folder->steps.clear();
        } else {
            if (!is_folder(path)) {
                gone = true;
                return nullptr;
            }
            folder = std::make_unique<Folder>();
            folder->path = path;
            folder->handle = CreateFileW(wide(path).c_str(), FILE_LIST_DIRECTORY,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                         FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
            const DWORD code = GetLastError();
            folder->done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
            if (folder->handle == INVALID_HANDLE_VALUE || !folder->done || !folder->read()) {
                const DWORD why = folder->handle == INVALID_HANDLE_VALUE ? code : GetLastError();
                gone = why == ERROR_FILE_NOT_FOUND || why == ERROR_PATH_NOT_FOUND || why == ERROR_DIRECTORY;
                if (!gone) tell_unwatched(std::strerror(windows::errno_of(why)), path);
                return nullptr;
            }
        }
        if (now.size() >= most_folders) {
            tell_unwatched("too many folders to watch at once");
            return nullptr;
        }
        return (now[path] = std::move(folder)).get();
    }

    // Watches each folder wanted where it is there (and the folder above it for its name), else
    // the nearest folder above it that is, for the step towards it; closes the folders no longer
    // needed. With `arrivals`, a folder watched now that was not before, holding a file watched,
    // counts as that file saved. Whether it did. On the thread.
    bool plan(bool arrivals) {
        std::map<std::string, std::set<std::string>> folders;
        {
            std::lock_guard guard(lock);
            folders = wanted;
        }
        std::map<std::string, std::unique_ptr<Folder>> now;
        std::set<std::string> there;
        for (const auto& [wanted_folder, names] : folders) {
            std::string at = wanted_folder, step;
            for (int tries = 0;;) {
                bool gone = false;
                Folder* folder = open_folder(now, at, gone);
                if (folder && step.empty()) {
                    folder->folders.insert(wanted_folder);
                    for (const std::string& name : names) folder->names.insert(folded(wide(name)));
                    there.insert(wanted_folder);
                    // Its own name, from the folder above, for its going away.
                    std::string up, own;
                    bool up_gone = false;
                    if (step_up(wanted_folder, up, own))
                        if (Folder* parent = open_folder(now, up, up_gone)) parent->steps.insert(folded(wide(own)));
                    break;
                }
                if (folder) {
                    folder->steps.insert(folded(wide(step)));
                    // A folder made before the watch above it began is looked for again.
                    if (++tries < 4 && is_folder(at + "/" + step)) {
                        at = wanted_folder;
                        step.clear();
                        continue;
                    }
                    break;
                }
                if (!gone) break;
                std::string up;
                if (!step_up(at, up, step)) break;
                at = up;
            }
        }
        open = std::move(now);
        bool came = false;
        if (arrivals)
            for (const std::string& folder : there) {
                if (present.count(folder)) continue;
                for (const std::string& name : folders[folder])
                    if (exists(folder + "/" + name)) came = true;
            }
        present = std::move(there);
        return came;
    }

    // What one folder's read brought: whether a file watched was saved, whether a folder that
    // matters came or went.
    void take(Folder& folder, bool& saved, bool& moved) {
        DWORD bytes = 0;
        folder.reading = false;
        if (!GetOverlappedResult(folder.handle, &folder.overlapped, &bytes, FALSE)) {
            // The folder is gone (removed, or no longer readable): whatever is made there is new.
            for (const std::string& f : folder.folders) present.erase(f);
            moved = true;
            return;
        }
        if (bytes == 0) {
            // More changed than the buffer held: any file may have been saved, any folder moved.
            saved = moved = true;
        }
        for (DWORD at = 0; bytes > 0;) {
            const auto* record = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(
                reinterpret_cast<const char*>(folder.buffer.get()) + at);
            const std::wstring name = folded(std::wstring(record->FileName, record->FileNameLength / sizeof(WCHAR)));
            const DWORD action = record->Action;
            if (folder.names.count(name) && (action == FILE_ACTION_ADDED || action == FILE_ACTION_MODIFIED ||
                                             action == FILE_ACTION_RENAMED_NEW_NAME))
                saved = true;
            if (folder.steps.count(name)) {
                // What stood at that name is another folder now, or none: what was open below it
                // is opened again by its name.
                moved = true;
                const std::wstring top = key(folder.path) + L"/" + name;
                for (auto& [path, other] : open)
                    if (under(path, top)) {
                        other->stale = true;
                        for (const std::string& f : other->folders) present.erase(f);
                    }
            }
            if (record->NextEntryOffset == 0) break;
            at += record->NextEntryOffset;
        }
        if (!folder.read()) {
            for (const std::string& f : folder.folders) present.erase(f);
            moved = true;
        }
    }

    // The thread: waits on the folders, the stop and a new plan; costs nothing while nothing is saved.
    void wait() {
        run();
        // A watch asked for after this is waited for no more.
        std::lock_guard guard(lock);
        over = true;
        planned.notify_all();
    }

    void run() {
        bool pending = false;
        for (;;) {
            std::vector<HANDLE> handles{stop, replan};
            std::vector<Folder*> waited;
            for (const auto& [path, folder] : open)
                if (folder->reading) {
                    handles.push_back(folder->done);
                    waited.push_back(folder.get());
                }
            const DWORD n = WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE,
                                                   pending ? quiet_ms : INFINITE);
            if (n == WAIT_TIMEOUT) {
                // Quiet since the last save: tell.
                pending = false;
                quiet();
                continue;
            }
            if (n == WAIT_OBJECT_0 || n == WAIT_FAILED) return;
            if (n == WAIT_OBJECT_0 + 1) {
                unsigned long asked_now;
                {
                    std::lock_guard guard(lock);
                    asked_now = asked;
                }
                plan(false);
                {
                    std::lock_guard guard(lock);
                    done = asked_now;
                }
                planned.notify_all();
                continue;
            }
            bool saved = false, moved = false;
            // This folder, and every other whose changes have come meanwhile.
            for (std::size_t i = n - WAIT_OBJECT_0 - 2; i < waited.size(); ++i)
                if (i == n - WAIT_OBJECT_0 - 2 || WaitForSingleObject(waited[i]->done, 0) == WAIT_OBJECT_0)
                    take(*waited[i], saved, moved);
            if (moved && plan(true)) saved = true;
            if (saved) {
                std::lock_guard guard(lock);
                seen = pending = true;
            }
        }
    }
};

SaveWatch::SaveWatch(std::function<void()> quiet,
                     std::function<void(const std::string& path, const std::string& why)> unwatched)
    : m(std::make_unique<State>()) {
    m->quiet = std::move(quiet);
    m->unwatched = std::move(unwatched);
    m->stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    m->replan = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!m->stop || !m->replan) {
        m->tell_unwatched(std::strerror(windows::last_errno()));
        return;
    }
    m->waiter = std::thread([state = m.get()] { state->wait(); });
}

SaveWatch::~SaveWatch() {
    if (m->waiter.joinable()) {
        SetEvent(m->stop);
        m->waiter.join();
    }
    m->open.clear();
    if (m->stop) CloseHandle(m->stop);
    if (m->replan) CloseHandle(m->replan);
}

void SaveWatch::watch(const std::vector<std::string>& paths) {
    if (!m->waiter.joinable()) return;
    std::map<std::string, std::set<std::string>> wanted;
    for (const std::string& path : paths) {
        auto [folder, name] = split(path);
        wanted[full(folder)].insert(name);
    }
    // The thread opens the folders (their reads are its own), and is waited for: a save that comes
    // once this has returned is seen.
    std::unique_lock guard(m->lock);
    m->wanted = std::move(wanted);
    const unsigned long ask = ++m->asked;
    SetEvent(m->replan);
    m->planned.wait(guard, [&] { return m->done >= ask || m->over; });
}

bool SaveWatch::take_saved() {
    std::lock_guard guard(m->lock);
    const bool seen = m->seen;
    m->seen = false;
    return seen;
}

}  // namespace platform

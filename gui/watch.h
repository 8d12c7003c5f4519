// Files watched for saving: the system tells (platform/watch.h) when one of them is written and
// closed, or when a file is renamed onto its name, as editors that save into a new file and rename
// it do. The news reaches the main loop as an event of its own, and the handler runs there, between the
// handlers of input, never inside one. A folder is followed as it comes and goes: while it is not
// there the folder above it is watched for it to be made or renamed into place.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

union SDL_Event;

namespace gui {

class FileWatch {
public:
    // `saved` runs on the main loop after a save of any file watched; saves close together (an
    // editor's write, then its rename) come as one. `unwatched` is told why, once for each reason,
    // when saves cannot be watched (the system's watches have run out, a
    // folder may not be read); it may be told on the thread that waits for saves.
    explicit FileWatch(std::function<void()> saved, std::function<void(const std::string& why)> unwatched = {});
    ~FileWatch();
    FileWatch(const FileWatch&) = delete;
    FileWatch& operator=(const FileWatch&) = delete;

    // The files to watch from now on, in place of those before. A file need not be there yet:
    // its folder is watched, and a file made there by that name counts as saved. A folder that is
    // not there yet, or is removed or renamed away, is watched for from the nearest folder above
    // it that is there; once it is there again a file watched in it counts as saved.
    void watch(const std::vector<std::string>& paths);

    // For the event door: whether `event` is the news of a save, from the watch it names.
    static bool is_save(const ::SDL_Event& event);
    // For the application's loop: runs the handler of the watch that sent the news. Boxes end when
    // one comes and queue it again, so that the game meets it.
    static void deliver(void* source);
    static void requeue(void* source);

private:
    struct State;
    std::unique_ptr<State> m;
};

}  // namespace gui

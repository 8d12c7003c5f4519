// Files watched for saving: the system tells when one of them is written and closed, or when a
// file is renamed onto its name, as editors that save into a new file and rename it do. A folder
// is followed as it comes and goes: while it is not there the folder above it is watched for it to
// be made or renamed into place.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class SaveWatch {
public:
    // `quiet` is called on the watch's own thread once saves have been quiet for a moment (an
    // editor's write, then its rename, or a few files saved at once, are one save): take_saved()
    // then says so. `unwatched` is told why, once for each reason, when saves cannot be watched
    // (the system's watches have run out, a folder may not be read: `path` names it, else it is
    // empty); it may be told on the watch's thread.
    SaveWatch(std::function<void()> quiet,
              std::function<void(const std::string& path, const std::string& why)> unwatched);
    // Stops the thread: `quiet` is called no more once this has returned.
    ~SaveWatch();
    SaveWatch(const SaveWatch&) = delete;
    SaveWatch& operator=(const SaveWatch&) = delete;

    // The files to watch from now on, in place of those before. A file need not be there yet:
    // its folder is watched, and a file made there by that name counts as saved. A folder that is
    // not there yet, or is removed or renamed away, is watched for from the nearest folder above
    // it that is there; once it is there again a file watched in it counts as saved.
    void watch(const std::vector<std::string>& paths);

    // Whether a file watched has been saved since the last time it was asked.
    bool take_saved();

private:
    struct State;
    std::unique_ptr<State> m;
};

}  // namespace platform

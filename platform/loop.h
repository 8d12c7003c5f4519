// The main loop, as the platform runs it: the toolkit gives a step, the platform decides when it
// runs and waits between.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace platform {

using Deadline = std::optional<std::chrono::steady_clock::time_point>;

struct Loop {
    // Handles what has come, runs what is due and repaints; returns when it is next due (nothing:
    // not until input comes). Never waits.
    std::function<Deadline()> step;
    // Waits for input or for the deadline, whichever comes first, and keeps what came for the next
    // step: the toolkit's door, which knows the display's connection and the pads.
    std::function<void(Deadline)> wait;
    // Whether the loop is over.
    std::function<bool()> over;
    // A file dropped onto the window where the system lets a program take one (a browser's page),
    // put for this run where the game reads such a file: its path relative to the working folder,
    // "text/<name>.txt", "files/<name>.bmp", else "dropped/<name>". Between steps.
    std::function<void(const std::string& game_path)> dropped;
};

// Runs the loop until it is over: a step, then the wait for what it said, and again. Where the
// system owns the loop (a browser) the step is run from the system's own callbacks instead, and
// this returns at once.
void run_loop(const Loop& loop);

}  // namespace platform

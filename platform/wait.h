// The wait for what comes next: input on the display's connection or on a device, or a deadline.
#pragma once

#include <chrono>
#include <cstddef>

namespace platform {

// A reading end of its own on an input device (a game pad's file), for the wait to wake on; -1
// where the system gives none. Read without blocking.
int open_device(const char* path);
// Reads away what the device has told (its own reader has the same input from its own end).
void drain_device(int handle);
void close_device(int handle);

// A handle waited on, and what the wait found of it.
struct Waited {
    int handle = -1;
    bool readable = false;  // it has something to read
    bool gone = false;      // it is closed or broken, and will say nothing more
};

enum class Woke { input, time_up, interrupted, failed };

// Waits at most `most` (to the nanosecond) for any of the `count` handles to have input or be
// gone, and tells which. `interrupted`: a signal came first; `failed`: the system could not wait.
Woke wait_for_input(Waited* handles, std::size_t count, std::chrono::nanoseconds most);

// Sleeps until `deadline`, for what the system's own wait cannot count.
void sleep_until(std::chrono::steady_clock::time_point deadline);

}  // namespace platform

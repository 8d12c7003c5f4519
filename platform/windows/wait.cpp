// The wait on Windows: SDL's own wait for the window's messages (SDL_WaitEventTimeout), since the
// system gives the game no handle of the display to wait on; pads are read by SDL itself.
#include "platform/wait.h"

#include <thread>

namespace platform {

int open_device(const char*) { return -1; }

void drain_device(int) {}

void close_device(int) {}

Woke wait_for_input(Waited*, std::size_t, std::chrono::nanoseconds) { return Woke::failed; }

void sleep_until(std::chrono::steady_clock::time_point deadline) { std::this_thread::sleep_until(deadline); }

}  // namespace platform

// Waiting in the browser: there are no devices to wait on (the pads come through the page), and a
// page never sleeps; the loop waits between its steps (loop.cpp).
#include "platform/wait.h"

namespace platform {

int open_device(const char*) { return -1; }

void drain_device(int) {}

void close_device(int) {}

Woke wait_for_input(Waited*, std::size_t, std::chrono::nanoseconds) { return Woke::failed; }

void sleep_until(std::chrono::steady_clock::time_point) {}

}  // namespace platform

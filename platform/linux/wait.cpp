// The wait on Linux: ppoll, to the nanosecond, on the X connection and the pads' event devices.
#include "platform/wait.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <thread>
#include <vector>

namespace platform {

// Non-blocking, because drain_device reads until a read fails; on a blocking handle that loop
// would hang once the queue is empty.
int open_device(const char* path) { return ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC); }

void drain_device(int handle) {
    char buffer[512];
    // An empty queue (EAGAIN), end of file and a real error all end the loop alike.
    while (::read(handle, buffer, sizeof buffer) > 0) {
    }
}

void close_device(int handle) { ::close(handle); }

Woke wait_for_input(Waited* handles, std::size_t count, std::chrono::nanoseconds most) {
    std::vector<pollfd> waited(count);
    for (std::size_t i = 0; i < count; ++i) waited[i] = pollfd{handles[i].handle, POLLIN, 0};
    // ppoll refuses a negative time, so one becomes 0: look once and return. 1,500,000,000 ns
    // splits into 1 s and 500,000,000 ns.
    const auto ns = most.count() > 0 ? most.count() : 0;
    const timespec wait{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
    const int ready = ::ppoll(waited.data(), waited.size(), &wait, nullptr);
    for (std::size_t i = 0; i < count; ++i) {
        // Written for each handle even on time-up or failure, so no flag from an earlier wait
        // survives. Both can be set at once.
        handles[i].readable = ready > 0 && (waited[i].revents & POLLIN);
        handles[i].gone = ready > 0 && (waited[i].revents & (POLLERR | POLLHUP | POLLNVAL));
    }
    if (ready > 0) return Woke::input;
    if (ready == 0) return Woke::time_up;
    return errno == EINTR ? Woke::interrupted : Woke::failed;
}

void sleep_until(std::chrono::steady_clock::time_point deadline) { std::this_thread::sleep_until(deadline); }

}  // namespace platform

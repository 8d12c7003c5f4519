// Ctrl+C, Ctrl+Break, the console closed and the system logging off or shutting down: the
// console's control handler, which the system calls on a thread of its own, queues SDL_QUIT and
// gives the loops a moment before the program is ended. The window's own WM_ENDSESSION is taken
// in platform/windows/window.cpp.
#include "platform/signals.h"

#include <windows.h>

#include <mutex>

#include "platform/stop_queue.h"
#include "platform/windows/seam.h"

namespace platform {

namespace {

constexpr DWORD grace_ms = 400;
constexpr DWORD ending_ms = 5000;

BOOL WINAPI on_control(DWORD type) {
    if (stop_queue::note_stop(static_cast<int>(type) + 1) != 0) ExitProcess(STATUS_CONTROL_C_EXIT);
    Sleep(grace_ms);
    if (stop_queue::ending()) Sleep(ending_ms);
    ExitProcess(STATUS_CONTROL_C_EXIT);
}

}  // namespace

void watch_stop_signals() {
    static std::once_flag once;
    std::call_once(once, [] { SetConsoleCtrlHandler(on_control, TRUE); });
}

// The system calls the console's handler on a thread of its own: there is no thread of ours to start.
void take_stop_signals() {}

void windows::note_stop_signal() { stop_queue::note_stop(1); }

}  // namespace platform

// Ctrl+C, Ctrl+Break, the console closed and the system logging off or shutting down: the
// console's control handler, which the system calls on a thread of its own, queues SDL_QUIT and
// gives the loops a moment before the program is ended. The window's own WM_ENDSESSION is taken
// in platform/windows/window.cpp.
#include "platform/signals.h"

#include <SDL.h>
#include <windows.h>

#include <atomic>
#include <mutex>

#include "platform/windows/seam.h"

namespace platform {

namespace {

constexpr DWORD grace_ms = 400;
constexpr DWORD ending_ms = 5000;

std::atomic<int> g_signal{0};
std::mutex g_queue;
bool g_queue_up = false;
std::atomic<bool> g_ending{false};

void queue_quit() {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}

BOOL WINAPI on_control(DWORD type) {
    if (g_signal.exchange(static_cast<int>(type) + 1) != 0) ExitProcess(STATUS_CONTROL_C_EXIT);
    {
        const std::lock_guard lock(g_queue);
        if (g_queue_up) queue_quit();
    }
    Sleep(grace_ms);
    if (g_ending) Sleep(ending_ms);
    ExitProcess(STATUS_CONTROL_C_EXIT);
}

}  // namespace

void watch_stop_signals() {
    static std::once_flag once;
    std::call_once(once, [] { SetConsoleCtrlHandler(on_control, TRUE); });
}

// The system calls the console's handler on a thread of its own: there is no thread of ours to start.
void take_stop_signals() {}

void windows::note_stop_signal() {
    g_signal = 1;
    const std::lock_guard lock(g_queue);
    if (g_queue_up) queue_quit();
}

void set_event_queue_up(bool up) {
    const std::lock_guard lock(g_queue);
    g_queue_up = up;
    if (!up) g_ending = true;
    if (up && g_signal != 0) queue_quit();
}

bool stop_signalled() { return g_signal != 0; }

}  // namespace platform

// A stop signal taken as SDL_QUIT: the same on every system that has them.
#include "platform/stop_queue.h"

#include <SDL.h>

#include <atomic>
#include <mutex>

#include "platform/signals.h"

namespace platform {

namespace {

std::atomic<int> g_signal{0};
// SDL's queue is started and stopped on the main thread, and must not stop while a push is on
// its way into it.
std::mutex g_queue;
bool g_queue_up = false;
std::atomic<bool> g_ending{false};

void queue_quit() {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // Wakes a loop waiting in SDL_WaitEvent, as any event pushed from another thread does.
    SDL_PushEvent(&quit);
}

}  // namespace

int stop_queue::note_stop(int which) {
    const int before = g_signal.exchange(which);
    const std::lock_guard lock(g_queue);
    if (g_queue_up) queue_quit();
    return before;
}

bool stop_queue::ending() { return g_ending; }

void set_event_queue_up(bool up) {
    const std::lock_guard lock(g_queue);
    g_queue_up = up;
    if (!up) g_ending = true;
    if (up && g_signal != 0) queue_quit();
}

bool stop_signalled() { return g_signal != 0; }

}  // namespace platform

// SIGINT and SIGTERM, taken by a thread of their own: queued as SDL_QUIT (platform/stop_queue.h),
// then a deadline.
#include "platform/signals.h"

#include <SDL.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <mutex>
#include <thread>

#include "platform/stop_queue.h"

namespace platform {

namespace {

// How long the loops have to end the program once a signal is queued: every loop of ours takes
// SDL_QUIT within a few milliseconds, and the program ends well within half a second.
constexpr long grace_ms = 400;
// Once the loops are over and the program is on its way out (its queue stopped), what is left is
// letting go of the display and the memory; that is given longer before the signal cuts it short.
constexpr long ending_ms = 5000;

sigset_t g_watched;
pid_t g_program = 0;
// Whether the signals are blocked and wait for the thread that takes them.
bool g_blocked = false;

// In a child just forked: the signals as a program started afresh has them, and an end together
// with the program, which could otherwise leave the system's plain box on the screen behind it.
void after_fork_in_child() {
    pthread_sigmask(SIG_UNBLOCK, &g_watched, nullptr);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != g_program) _exit(1);
}

// Waits up to ms milliseconds for another of the watched signals.
void wait_for_another(long ms) {
    timespec end{};
    clock_gettime(CLOCK_MONOTONIC, &end);
    end.tv_sec += ms / 1000;
    end.tv_nsec += ms % 1000 * 1'000'000;
    if (end.tv_nsec >= 1'000'000'000) {
        end.tv_sec += 1;
        end.tv_nsec -= 1'000'000'000;
    }
    for (;;) {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        long long left = (end.tv_sec - now.tv_sec) * 1'000'000'000LL + (end.tv_nsec - now.tv_nsec);
        if (left <= 0) return;
        const timespec rest{static_cast<time_t>(left / 1'000'000'000), static_cast<long>(left % 1'000'000'000)};
        if (sigtimedwait(&g_watched, nullptr, &rest) > 0 || errno != EINTR) return;
    }
}

// The signal's default action: the program ends as if it had never been caught.
[[noreturn]] void end_by(int sig) {
    signal(sig, SIG_DFL);
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, sig);
    pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
    raise(sig);
    _exit(128 + sig);
}

void watch() {
    int sig = 0;
    while (sigwait(&g_watched, &sig) != 0) {
    }
    stop_queue::note_stop(sig);
    wait_for_another(grace_ms);
    if (stop_queue::ending()) wait_for_another(ending_ms);
    end_by(sig);
}

}  // namespace

void watch_stop_signals() {
    static std::once_flag once;
    std::call_once(once, [] {
        sigemptyset(&g_watched);
        for (const int sig : {SIGINT, SIGTERM}) {
            // A signal ignored by whoever started us (nohup, a background job) stays ignored.
            struct sigaction now {};
            if (sigaction(sig, nullptr, &now) == 0 && now.sa_handler != SIG_IGN) sigaddset(&g_watched, sig);
        }
        if (sigisemptyset(&g_watched)) return;
        // SDL's own handlers would never run with the signals blocked.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        g_program = getpid();
        pthread_atfork(nullptr, nullptr, after_fork_in_child);
        pthread_sigmask(SIG_BLOCK, &g_watched, nullptr);
        g_blocked = true;
    });
}

void take_stop_signals() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (g_blocked) std::thread(watch).detach();
    });
}

}  // namespace platform

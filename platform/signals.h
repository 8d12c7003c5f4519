// SIGINT and SIGTERM: they end the program wherever it is, in a loop of ours or not.
#pragma once

namespace platform {

// Takes SIGINT and SIGTERM (those not ignored when the program started) from every thread and
// gives them to one thread of their own. The first that comes is queued as SDL_QUIT, which every
// event loop of ours takes as the end; a loop that cannot see it (the system's plain box, a long
// piece of work) is cut short 0.4 s later, or at a second signal, by the signal's own default
// action. Call before SDL and before any other thread starts, so that no thread takes them.
// Processes forked after (SDL's plain box is one) start with both signals unblocked and end with
// the program. The signals are blocked at once; the thread that takes them starts at
// take_stop_signals, and a signal that comes before waits for it.
void watch_stop_signals();

// Starts the thread that takes the signals, once; nothing before watch_stop_signals. Called once
// the first frame is up and before any wait for input or box: while the program has one thread
// the C library takes no locks (reading X's Compose table character by character is a good part
// of the window's start).
void take_stop_signals();

// Told by the application when SDL's event queue has started and before it stops: a signal
// between the two is queued as SDL_QUIT, one that came before is queued as it starts. Once the
// queue has stopped the program is ending by itself, and a signal waits 5 s more for it.
void set_event_queue_up(bool up);

// Whether a stop signal has come.
bool stop_signalled();

}  // namespace platform

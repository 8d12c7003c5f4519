// What the systems' stop signals share: a stop noted, and SDL_QUIT queued for the event loops
// while SDL's queue is up (set_event_queue_up and stop_signalled of platform/signals.h are here).
#pragma once

namespace platform::stop_queue {

// Notes a stop (`which`, not 0, the system's own number for it) and queues SDL_QUIT if the queue
// is up; one noted before the queue starts is queued as it starts. Safe on any thread. Returns
// the stop noted before, 0 if there was none.
int note_stop(int which);

// Whether the queue has stopped: the program is ending by itself.
bool ending();

}  // namespace platform::stop_queue

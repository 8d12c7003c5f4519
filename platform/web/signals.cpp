// Stop signals in the browser: a page gets none; closing its tab ends it.
#include "platform/signals.h"

namespace platform {

void watch_stop_signals() {}

void take_stop_signals() {}

void set_event_queue_up(bool) {}

bool stop_signalled() { return false; }

}  // namespace platform

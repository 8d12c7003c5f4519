// Stop signals in the browser: a page gets none; closing its tab ends it. Its event queue's start
// and stop are told to platform/stop_queue.cpp, which never has a stop to queue here.
#include "platform/signals.h"

namespace platform {

void watch_stop_signals() {}

void take_stop_signals() {}

}  // namespace platform

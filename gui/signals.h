// SIGINT and SIGTERM, as the platform takes them (platform/signals.h).
#pragma once

#include "platform/signals.h"

namespace gui {

using platform::set_event_queue_up;
using platform::stop_signalled;
using platform::watch_stop_signals;

}  // namespace gui

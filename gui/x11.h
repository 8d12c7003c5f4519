// The desktop's part of the toolkit's windows, as the platform provides it (platform/window.h).
#pragma once

#include "platform/window.h"

namespace gui {

using platform::ask_fixed_size_frame;
using platform::connection_fd;
using platform::drop_events_sent_to_closed_windows;
using platform::frame_extents;
using platform::FrameExtents;
using platform::make_dialog;

}  // namespace gui

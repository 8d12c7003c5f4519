// What the toolkit does with the X Window System itself, beside SDL.
#pragma once

namespace gui {

// Under X11: an event sent to a window that has just been closed is dropped instead of ending the
// program (see x11.cpp). Every other X error goes on to the handler installed before.
void drop_events_sent_to_closed_windows();

}  // namespace gui

// What the toolkit does with the X Window System itself, beside SDL.
#pragma once

#include <optional>

#include "gui/control.h"

struct SDL_Window;

namespace gui {

// Under X11: an event sent to a window that has just been closed is dropped instead of ending the
// program (see x11.cpp). Every other X error goes on to the handler installed before.
void drop_events_sent_to_closed_windows();

// Under X11, before `box` is first shown: tells the window manager that it is a dialog of `owner`
// (transient for it and modal, of the dialog type, with neither maximise nor minimise) and gives
// it the owner's icon. Elsewhere it does nothing.
void make_dialog(SDL_Window* box, SDL_Window* owner);

// Under X11: asks the window manager for the frame of a window of fixed size, with a title, a
// window menu, minimise and close, but no maximise and no resizing. Elsewhere it does nothing.
void ask_fixed_size_frame(SDL_Window* window);

// Under X11: the size the window has on the X server, as {0, 0, w, h}. SDL takes a window to have
// the size it asked for even where nobody grants it (fullscreen with no window manager leaves the
// window as it was). Elsewhere nothing.
std::optional<Rect> actual_size(SDL_Window* window);

// Under X11: the file descriptor of the connection to the X server the window is on; -1 elsewhere.
int connection_fd(SDL_Window* window);

// The frame a window manager puts around a window, in pixels on each side.
struct FrameExtents {
    int left = 0, right = 0, top = 0, bottom = 0;
    friend bool operator==(const FrameExtents&, const FrameExtents&) = default;
};

// Under X11, for a window not yet shown: the frame the window manager will put around it, as it
// answers _NET_REQUEST_FRAME_EXTENTS, waiting a moment for the answer. Nothing where no window
// manager answers.
std::optional<FrameExtents> frame_extents(SDL_Window* window);

}  // namespace gui
